#pragma once

#include <QByteArray>
#include <QString>

namespace kvm {

// The name of the single-byte European code page (Windows-1252, ISO 8859-2,
// KOI8-R ...) a charset detector is sure these bytes are in; empty when it
// names anything else (a Chinese code page above all) or is unsure. Lyric
// files from Western Windows systems come in such code pages, and read as
// GB18030 their quotes and accented letters become Chinese characters.
QString europeanCodePage(const QByteArray& bytes);

}  // namespace kvm
