#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvm::audio {

// One lyric line being timed. The text is written as karaoke files write it
// (a bracketed word is one unit); the LRC line shows it without brackets.
struct DraftLine {
    QString text;
    qint64 startMs = -1;       // -1: not stamped yet
    qint64 endMs = -1;         // karaoke: the end of the last unit; -1: words not timed
    std::vector<int> unitMs;   // karaoke: one duration per unit, empty until timed
    bool stamped() const { return startMs >= 0; }
    bool wordsTimed() const { return endMs >= 0 && !unitMs.empty(); }
};

// The lyric of one song as the lyric maker edits it.
struct LyricDraft {
    QString title;    // [ti:]
    QString artist;   // [ar:]
    QString album;    // [al:]
    QString author;   // [by:]
    std::vector<DraftLine> lines;
};

// "mm:ss.xx" (hundredths, rounded; minutes as many digits as needed).
QString formatStamp(qint64 ms);
// Reads "m:ss", "mm:ss.x", "mm:ss.xx" or "mm:ss.xxx"; nothing for anything else.
std::optional<qint64> parseStamp(const QString& text);

// A plain text: one lyric line per text line, blank lines and surrounding
// blanks dropped.
LyricDraft draftFromText(const QString& text);
// An LRC text: its tags, and one line per stamp in time order (a line with
// several stamps is sung several times); lines without a stamp are kept
// unstamped at the end.
LyricDraft draftFromLrc(const QString& text);
// Reads a .lrc (by its extension) or a plain text file in UTF-8, UTF-16 with
// a BOM or GB18030; false with a message naming the file when it cannot be
// read, is too large, or holds no lyric line.
bool readDraftFile(const QString& path, LyricDraft* draft, QString* error);

// The LRC text of the stamped lines in time order, with the tags first.
QString lrcText(const LyricDraft& draft);
// The LRC text with word stamps: like lrcText, and every line whose words
// are timed carries "<mm:ss.xx>" before each unit and after the last one,
// which the karaoke window reads as karaoke lines.
QString wordTimedLrcText(const LyricDraft& draft);
// The karaoke text of the lines whose words are timed: karaoke.add lines the
// karaoke reader reads back to the same text, times and durations.
QString kscText(const LyricDraft& draft);
// Writes text as UTF-8 beside the file and renames it into place, so a
// failed write leaves an older file as it was; false with a message.
bool writeLyricFile(const QString& path, const QString& text, QString* error);

}  // namespace kvm::audio
