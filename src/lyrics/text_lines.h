#pragma once

#include <QString>
#include <QStringList>

namespace kvm::audio {

// Lines of a lyric file: a line ends at LF or CR LF and a lone CR is
// dropped, as the lyric formats were written on systems that ended lines
// with CR LF. A final line break does not start another line.
QStringList splitTextLines(const QString& text);

// Characters from 1-based position `from` to position `to` inclusive,
// counting characters (code points), not UTF-16 units; empty when to < from.
QString charRange(const QString& text, int from, int to);

}  // namespace kvm::audio
