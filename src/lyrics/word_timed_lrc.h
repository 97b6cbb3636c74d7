#pragma once

#include <QString>

namespace kvm::audio {

// Karaoke lines from an LRC file whose lines time their words:
//   [00:12.00]<00:12.00>Hel<00:12.50>lo <00:13.10>
// Each line with word stamps becomes one "karaoke.add" line: the text from
// one word stamp to the next is a unit (a bracketed word), lasting until
// that next stamp; text before the first word stamp starts at the line's
// stamp; the last unit ends at a closing word stamp, else at the next line's
// stamp, and lasts at most kLastWordMs. The file's [offset:N] applies as it
// does to the lines. Lines without word stamps give nothing; the result is
// empty when no line has any.
QString kscTextFromWordTimedLrc(const QString& lrc);

// How long the last word of a line lasts when nothing closes it.
constexpr int kLastWordMs = 1000;

}  // namespace kvm::audio
