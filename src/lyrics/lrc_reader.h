#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kvm {
class Board;
class Table;
}  // namespace kvm

namespace kvm::audio {

// One row of the timed lyric table: a stamp exactly as written between the
// brackets ("01:02.50"), or a tag name ("ti", "ar", "al", "by", "offset"),
// and its text.
struct LrcRow {
    QString stamp;
    QString text;
    bool operator==(const LrcRow& o) const { return stamp == o.stamp && text == o.text; }
};

// The table `ListView_LRC_3` holds: the start row ("00:00", empty), the timed
// rows in the order the lines produce them (not sorted), then the tag rows
// in file order.
using LrcTable = std::vector<LrcRow>;

inline const QString kTimedLyricTable = QStringLiteral("ListView_LRC_3");

// Reads LRC text (already decoded). Lines end at LF or CR LF; a lone CR is
// dropped. Only time stamps ("[mm:ss]", "[mm:ss.xx]", "[mm:ss:xx]") and the
// tags LRC editors write (ti, ar, al, by, offset, length, re, ve, au) are
// markup; other bracketed text belongs to the line. Each stamp takes the text
// up to the next markup, side-by-side stamps share the text after them, and
// a stamp with no text is a row with empty text (a break in the singing).
// Stamps in doubled brackets ("[[00:12.00]]") are stamps too. Word stamps
// "<mm:ss.xx>", and angle brackets shaped like them that hold no time, are
// taken out of the text; text of nothing but blanks is empty. The tags ti,
// ar, al, by and offset, in any letter case, become tag rows named in lower
// case; other lines are dropped.
LrcTable parseLrc(const QString& text);

// `text` without its word stamps: "<mm:ss.xx>" times and whatever else is
// written like one ("<-00:01.00>", "<ab:cd.ef>"); with `keepTimes`, only the
// ones that are no time go.
QString removeWordStamps(QString text, bool keepTimes);

// Lyric files larger than this are refused unread: real ones are a few
// kilobytes, and the readers and the production keep whole files in memory.
constexpr qint64 kMaxLyricFileBytes = 4 * 1024 * 1024;

// Reads an LRC file in UTF-8 (with or without BOM), UTF-16 with a BOM or
// GB18030. When the file cannot be opened or is larger than
// kMaxLyricFileBytes the table is empty and `error` names the file.
bool readLrcFile(const QString& path, LrcTable* table, QString* error);

// A message naming the file when its table holds nothing but the start row
// (an empty file, or text no rule reads); empty otherwise.
QString lrcEmptyMessage(const QString& path, const LrcTable& table);

// Milliseconds of a time stamp as written ("01:02.5" is 62 500, "01:02:50"
// and "01:02.50" are 62 500 too); -1 for anything that is not a time.
long long lrcStampMilliseconds(const QString& stamp);

// Replaces the board's timed lyric table with these rows (caption = stamp,
// sub-item 0 = text).
void fillTimedLyricTable(Board& board, const LrcTable& table);

}  // namespace kvm::audio
