#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvm {
class Board;
class Table;
}  // namespace kvm

namespace kvm::audio {

// One row of the timed lyric table: a stamp exactly as written between the
// brackets ("01:02.50"), or a tag name ("ti", "ar", "al", "by"), and its text.
struct LrcRow {
    QString stamp;
    QString text;
    bool operator==(const LrcRow& o) const { return stamp == o.stamp && text == o.text; }
};

// The table `ListView_LRC_3` holds: the start row ("00:00", empty), the timed
// rows in the order the lines produce them (not sorted), then the tag rows.
using LrcTable = std::vector<LrcRow>;

inline const QString kTimedLyricTable = QStringLiteral("ListView_LRC_3");

// Reads LRC text (already decoded). Lines end at LF or CR LF; a lone CR is
// dropped. A line ending in "]" is a tag candidate, any other line may carry
// stamps; stamps pair with closing brackets from the right, side-by-side
// stamps share the text after them, and timed rows whose stamp starts with
// ti/ar/al/by become tags. Lines that fit no rule are dropped silently.
LrcTable parseLrc(const QString& text);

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

// Lyric lookup for a play-time key "mm:ss": the text of the first row, from
// the top, whose stamp begins with the key, letter case ignored; nothing
// when no row matches (the caller keeps showing what it showed).
std::optional<QString> lookupLyric(const LrcTable& table, const QString& key);
std::optional<QString> lookupLyric(const Table& table, const QString& key);

// Replaces the board's timed lyric table with these rows (caption = stamp,
// sub-item 0 = text).
void fillTimedLyricTable(Board& board, const LrcTable& table);

}  // namespace kvm::audio
