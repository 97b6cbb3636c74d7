#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "lyrics/chinese_script.h"

namespace kvm::audio {

// One karaoke line of a KSC file, a row of the line table `suiListView_KSC_2`
// with the per-unit values of the unit tables.
struct KscLine {
    int fileLine = 0;  // 1-based line number in the file
    // Fields 1-4 as written.
    QString start;
    QString end;
    QString text;
    QString durations;
    // "mm:ss" keys the karaoke clock is compared with.
    QString appearKey;  // the second before the start
    QString hideKey;    // the second after the end
    QString scrollKey;  // the start's second
    long long startMs = 0;  // the start to the millisecond: the line colours from here
    QChar displayLine;  // 'A' (upper) for lines 1, 3, 5 ..., 'B' for 2, 4, 6 ...
    // A unit is one character or a bracketed word, brackets dropped.
    QStringList units;
    // Duration entries as written, their milliseconds and their frames at
    // 25 per second (halves to even); an entry shorter than half a frame
    // takes no frame at all, so the units after it keep their time.
    QStringList durationEntries;
    std::vector<int> milliseconds;
    std::vector<int> frames;
    // The units joined, in the row's simplified or traditional characters.
    QString processedText;
};

struct KscSkippedLine {
    int fileLine = 0;
    QString reason;
};

struct KscFile {
    std::vector<KscLine> lines;
    // Used lines ("karaoke.add ...") that could not be read; the rest plays.
    std::vector<KscSkippedLine> skipped;
};

// Reads decoded KSC text. Only lines starting with "karaoke.add" are used;
// its fields (start, end, text, durations) are the script's string literals
// in single quotes, where a doubled quote is one apostrophe and a NUL ends
// the field's text. A used line with an unclosed literal, fewer than four fields, a time whose minute or second
// digits are not digits, unbalanced brackets, or an empty or non-numeric
// duration entry is skipped and listed. There is no limit on lines or units.
KscFile parseKsc(const QString& text, ChineseScript script);

// Reads a KSC file in UTF-8, UTF-16 with a BOM or GB18030; false, with a
// message naming it, when it cannot be opened, is larger than
// kMaxLyricFileBytes, or holds no "karaoke.add" line at all. An LRC file
// whose lines time their words (see word_timed_lrc.h) reads as the karaoke
// lines it describes.
bool readKscFile(const QString& path, ChineseScript script, KscFile* file, QString* error);

// One message for the user about the skipped lines of a file, naming the file
// and every line; empty when nothing was skipped.
QString kscSkippedMessage(const QString& path, const KscFile& file);

// The keys of a line from its time fields (minutes in characters 1-2,
// seconds in 4-5; minutes are not wrapped). A line starting within the first
// second appears at "00:00".
QString kscAppearKey(const QString& start);
QString kscHideKey(const QString& end);
QString kscScrollKey(const QString& start);
// Milliseconds of a time field "mm:ss.fff" (a fraction of one, two or three
// digits, or none); -1 when the minute or second digits are not digits.
long long kscTimeMilliseconds(const QString& field);

// numerator / denominator to the nearest whole number, halves to the even
// neighbour (12.5 -> 12, 2.5 -> 2, 3.5 -> 4). denominator > 0.
long long roundHalfEven(long long numerator, long long denominator);

// Frames of a duration entry: ms / 40 rounded, halves to even.
int framesForMilliseconds(long long milliseconds);

// Splits a karaoke text into units; false, with the reason, for a "[" without
// "]", a "]" without "[" or a "[" inside a bracketed word.
bool splitKscUnits(const QString& text, QStringList* units, QString* reason);

}  // namespace kvm::audio
