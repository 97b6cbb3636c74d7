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

// Whether Chinese bytes are Big5 (Taiwan, Hong Kong) rather than GBK: both
// read without error as GB18030, but Big5's common characters lie where
// GB2312 keeps kana, Greek and the rare extension characters, while GBK text
// keeps to GB2312's characters. True only when the bytes also read as Big5
// without error.
bool readsAsBig5(const QByteArray& bytes);

}  // namespace kvm
