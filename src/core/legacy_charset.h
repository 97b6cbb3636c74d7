#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// The single-byte European code page (Windows-1252, Windows-1250, a
// Cyrillic or Greek page) these bytes are in, when a charset detector names
// one and the bytes do not read as pairs of common Chinese characters;
// empty otherwise, and the text is Chinese. Lyric files from Western Windows
// systems come in such code pages, and read as GB18030 their quotes and
// accented letters become Chinese characters ("can’t" as "can抰").
QString europeanCodePage(const QByteArray& bytes);

}  // namespace kvm
