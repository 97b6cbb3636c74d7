/*
 * Tests the LRC reader and the timeline built on it: parseLrc turns text into an LrcTable of stamp
 * and text rows, which in every case here begins with a 00:00 row, lists timed rows in file order
 * and then the tags it keeps. lrcTimeline and lrcLinesAt turn those rows into what shows at a
 * given millisecond. fillTimedLyricTable copies a table onto a Board, and readLrcFile adds
 * decoding, size limits and errors that name the file.
 */
#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "core/board.h"
#include "test_support.h"

namespace kvm::audio {

// Lets googletest print an LrcRow as (stamp, text) in failure output; it lives in the rows' own
// namespace so argument-dependent lookup finds it.
void PrintTo(const LrcRow& row, std::ostream* os) {
    *os << "(" << row.stamp.toStdString() << ", " << row.text.toStdString() << ")";
}

namespace {

// The row parseLrc puts first: stamp 00:00 with empty text.
const LrcRow kStart{QStringLiteral("00:00"), QString()};

// Expected table: the start row followed by the given rows.
LrcTable withStart(std::initializer_list<LrcRow> rows) {
    LrcTable t{kStart};
    t.insert(t.end(), rows);
    return t;
}

TEST(LrcReader, ReadsLinesAsDescribed) {
    const struct {
        const char* name;
        const char* text;
        LrcTable rows;
    } cases[] = {
        {"each stamp takes the text up to the next", "[00:01.00]abc[00:02.00]def",
         withStart({{"00:02.00", "def"}, {"00:01.00", "abc"}})},
        {"side-by-side stamps share the text", "[00:01.00][00:05.00]abc",
         withStart({{"00:05.00", "abc"}, {"00:01.00", "abc"}})},
        {"both kinds in one line", "[00:01.00][00:02.00]abc[00:03.00]def",
         withStart({{"00:03.00", "def"}, {"00:02.00", "abc"}, {"00:01.00", "abc"}})},
        {"blanks alone are an empty line", "[00:01.00] [00:02.00]x\n[00:03.00]   \t",
         withStart({{"00:02.00", "x"}, {"00:01.00", ""}, {"00:03.00", ""}})},
        {"a stamp in doubled brackets", "[[00:12.00]] text", withStart({{"00:12.00", " text"}})},
        {"word stamps that are no time are dropped too", "[00:01.00]a<-00:01.00>b<99999:00.00>c<ab:cd.ef>d",
         withStart({{"00:01.00", "abcd"}})},
        {"rows in file order, not sorted", "[00:20.00]b\n[00:10.00]a",
         withStart({{"00:20.00", "b"}, {"00:10.00", "a"}})},
        {"stamps kept as written", "[1:02.00]x\n[01:02:50]y", withStart({{"1:02.00", "x"}, {"01:02:50", "y"}})},
        {"text in front of the first stamp is ignored", "intro[00:03.00]x", withStart({{"00:03.00", "x"}})},
        {"a stamp on its own is a break", "[00:10.00]\n[00:11.00]next",
         withStart({{"00:10.00", ""}, {"00:11.00", "next"}})},
        {"text ending in ] keeps its text", "[00:12.00]Hello [x]\n[00:13.00]ok",
         withStart({{"00:12.00", "Hello [x]"}, {"00:13.00", "ok"}})},
        {"brackets that are no stamp or tag are text", "[00:01.00]Oh [Chorus] yeah\n[00:02.00][Verse 2]",
         withStart({{"00:01.00", "Oh [Chorus] yeah"}, {"00:02.00", "[Verse 2]"}})},
        {"word stamps are not text", "[00:12.00]<00:12.00>Hel<00:12.50>lo <00:13.1>you",
         withStart({{"00:12.00", "Hello you"}})},
        {"a line of brackets and no stamp is dropped", "[Chorus]\n[00:01.00]x", withStart({{"00:01.00", "x"}})},
        {"no stamps", "just words\n\n", withStart({})},
        {"CR LF ends a line, a lone CR is dropped", "[00:01.00]a\r\n[00:02.00]b\rc\r\n",
         withStart({{"00:01.00", "a"}, {"00:02.00", "bc"}})},
        {"tags after the timed rows; other tags dropped",
         "[ti:Song]\n[ar:Singer]\n[00:01.00]x\n[al:Album]\n[by:Maker]\n[offset:500]\n[length:03:20]\n[ti]",
         withStart({{"00:01.00", "x"},
                    {"ti", "Song"},
                    {"ar", "Singer"},
                    {"al", "Album"},
                    {"by", "Maker"},
                    {"offset", "500"}})},
        {"tag names in any letter case", "[TI:Song]\n[Ar:Singer]\n[oFfSeT: 75]",
         withStart({{"ti", "Song"}, {"ar", "Singer"}, {"offset", " 75"}})},
        {"a tag followed by a blank is a tag", "[ti:Song] ", withStart({{"ti", "Song"}})},
        {"tags in file order", "[by:B] \n[ti:T] \n[ar:A]\n[00:01.00]x",
         withStart({{"00:01.00", "x"}, {"by", "B"}, {"ti", "T"}, {"ar", "A"}})},
        {"Chinese text", "[00:04.80]翻开那一本旧相册\n[ti:甜蜜蜜]",
         withStart({{"00:04.80", "翻开那一本旧相册"}, {"ti", "甜蜜蜜"}})},
    };
    // Within one line the rows come out last stamp first, so def at 00:02 precedes abc at 00:01;
    // tags follow all timed rows in file order, with names lowercased and only ti, ar, al, by and
    // offset kept, and values kept as written, leading blank included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLrc(QString::fromUtf8(c.text)), c.rows);
    }
}

// Many tag lines among the timed ones stay one pass over the lines, in file
// order.
TEST(LrcReader, ManyTagLinesKeepTheirOrder) {
    // 70000 rounds of three lines give 210000 rows plus the start row.
    constexpr int kEach = 70000;
    QString text;
    for (int i = 0; i < kEach; ++i)
        text += QStringLiteral("[by:B%1] \n[00:01.00]x%1\n[ti:T%1] \n").arg(i);
    const LrcTable rows = parseLrc(text);
    ASSERT_EQ(rows.size(), size_t(1 + 3 * kEach));
    // Timed rows fill indexes 1 to kEach; after them the by and ti tags alternate from kEach + 1
    // to the end, in file order.
    EXPECT_EQ(rows[1], (LrcRow{QStringLiteral("00:01.00"), QStringLiteral("x0")}));
    EXPECT_EQ(rows[kEach], (LrcRow{QStringLiteral("00:01.00"), QStringLiteral("x%1").arg(kEach - 1)}));
    EXPECT_EQ(rows[kEach + 1], (LrcRow{QStringLiteral("by"), QStringLiteral("B0")}));
    EXPECT_EQ(rows[kEach + 2], (LrcRow{QStringLiteral("ti"), QStringLiteral("T0")}));
    EXPECT_EQ(rows[3 * kEach - 1], (LrcRow{QStringLiteral("by"), QStringLiteral("B%1").arg(kEach - 1)}));
    EXPECT_EQ(rows.back(), (LrcRow{QStringLiteral("ti"), QStringLiteral("T%1").arg(kEach - 1)}));
}

// What shows when, for small files of the kinds people have: `at` lists
// moments in milliseconds and the lines shown then ("" for nothing, lines
// shown together joined by " / ").
TEST(LrcTimeline, ShowsEveryLineFromItsExactTime) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::pair<long long, const char*>> at;
    } cases[] = {
        {"to the millisecond, first second included", "[00:00.50]early\n[00:12.34]Hello\n[00:12.90]later",
         {{0, ""}, {499, ""}, {500, "early"}, {12339, "early"}, {12340, "Hello"}, {12899, "Hello"}, {12900, "later"}}},
        {"a line stays through seconds without stamps", "[00:01.00]a\n[00:09.00]b", {{8999, "a"}, {9000, "b"}}},
        {"lines sharing a second each show", "[00:03.10]one\n[00:03.60]two", {{3100, "one"}, {3600, "two"}}},
        {"rows out of time order", "[00:20.00]b\n[00:10.00]a", {{10000, "a"}, {20000, "b"}}},
        {"repeated lines with side-by-side stamps", "[00:01.00][00:05.00]la", {{1000, "la"}, {5000, "la"}}},
        {"fractions of one, two and three digits; colon fractions", "[00:01.5]a\n[00:02.25]b\n[00:03.125]c\n[00:04:50]d",
         {{1499, ""}, {1500, "a"}, {2250, "b"}, {3124, "b"}, {3125, "c"}, {4500, "d"}}},
        {"minutes of one digit", "[1:02.00]x", {{61999, ""}, {62000, "x"}}},
        {"a positive offset shows lines earlier", "[offset:500]\n[00:10.00]a", {{9499, ""}, {9500, "a"}}},
        {"a negative offset later", "[offset:-250]\n[00:10.00]a", {{10249, ""}, {10250, "a"}}},
        {"an offset in any letter case", "[oFfSeT: 75]\n[00:10.00]a", {{9924, ""}, {9925, "a"}}},
        {"an offset never goes before the start", "[offset:+5000]\n[00:01.00]a\n[00:08.00]b",
         {{0, "a"}, {2999, "a"}, {3000, "b"}}},
        {"a stamp on its own clears the line", "[00:01.00]a\n[00:05.00]\n[00:09.00]b",
         {{4999, "a"}, {5000, ""}, {8999, ""}, {9000, "b"}}},
        {"a line of blanks clears it as well", "[00:01.00]a\n[00:05.00]   \n[00:09.00]b", {{4999, "a"}, {5000, ""}}},
        {"lines with the same stamp show together", "[00:01.00]Hello\n[00:01.00]你好\n[00:02.00]Bye\n[00:02.00]再见",
         {{1000, "Hello / 你好"}, {2000, "Bye / 再见"}}},
        {"a break stamped alike adds nothing", "[00:01.00]\n[00:01.00]x", {{1000, "x"}}},
        {"word stamps are never shown", "[00:12.00]<00:12.00>Hel<00:12.50>lo", {{12000, "Hello"}}},
        {"brackets in the text stay", "[00:01.00]Oh [Chorus] yeah\n[00:02.00]Hello [x]",
         {{1000, "Oh [Chorus] yeah"}, {2000, "Hello [x]"}}},
        {"tags never show", "[ti:Title]\n[ar:Me]", {{0, ""}, {60000, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A positive offset shows lines earlier (500 shows 00:10.00 from 9500 ms), a negative one
        // later, and no time goes below 0, so +5000 shows 00:01.00 at 0 and 00:08.00 at 3000.
        // Fractions of one, two and three digits read as tenths, hundredths and thousandths, and a
        // colon fraction such as 04:50 reads as 4500 ms.
        const LrcTimeline timeline = lrcTimeline(parseLrc(QString::fromUtf8(c.text)));
        // lrcLinesAt gives every line shown at that moment; joining them gives one string to
        // compare.
        for (const auto& [ms, shown] : c.at)
            EXPECT_EQ(lrcLinesAt(timeline, ms).join(QStringLiteral(" / ")), QString::fromUtf8(shown)) << ms << " ms";
    }
}

TEST(LrcLookup, BoardTableHoldsTheRowsInOrder) {
    Board board(QStringLiteral("TForm1"));
    // A stale row left in the table must be gone after the fill.
    board.table(kTimedLyricTable).addRow({QStringLiteral("old"), QStringLiteral("row")});
    // Side-by-side stamps give two rows in reverse order, followed by the ar tag.
    fillTimedLyricTable(board, parseLrc(QStringLiteral("[00:01.00][00:02.00]a\n[ar:Me]")));
    const Table& t = board.table(kTimedLyricTable);
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.row(0), QStringList({"00:00", ""}));
    EXPECT_EQ(t.row(1), QStringList({"00:02.00", "a"}));
    EXPECT_EQ(t.row(2), QStringList({"00:01.00", "a"}));
    EXPECT_EQ(t.row(3), QStringList({"ar", "Me"}));
}

TEST(LrcReader, ReadsFilesInEveryEncodingAndNamesOnesItCannotOpen) {
    test::ProgramFolder folder;
    // One tag and one timed line, each ending in CR LF, are written in five encodings below.
    const QString text = QStringLiteral("[ti:甜蜜蜜]\r\n[00:04.80]翻开那一本旧相册\r\n");
    QStringEncoder gb("GB18030");
    folder.write(QStringLiteral("gb.lrc"), gb.encode(text));
    folder.write(QStringLiteral("utf8.lrc"), text.toUtf8());
    folder.write(QStringLiteral("bom.lrc"), "\xEF\xBB\xBF" + text.toUtf8());
    folder.write(QStringLiteral("utf16le.lrc"), QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text));
    folder.write(QStringLiteral("utf16be.lrc"), QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text));
    // Every encoding must decode to the start row, then the timed row, then the tag.
    const LrcTable expected = withStart({{"00:04.80", "翻开那一本旧相册"}, {"ti", "甜蜜蜜"}});
    for (const char* name : {"gb.lrc", "utf8.lrc", "bom.lrc", "utf16le.lrc", "utf16be.lrc"}) {
        SCOPED_TRACE(name);
        LrcTable table;
        QString error;
        ASSERT_TRUE(readLrcFile(folder.path(QString::fromLatin1(name)), &table, &error));
        EXPECT_EQ(table, expected);
    }
    // The table starts full, so the failed read is seen to empty it.
    LrcTable table = expected;
    QString error;
    EXPECT_FALSE(readLrcFile(folder.path(QStringLiteral("不在.lrc")), &table, &error));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(error.contains(QStringLiteral("不在.lrc"))) << error.toStdString();
}

TEST(LrcReader, FilesAbove4MegabytesAreRefusedByNameAndEmptyOnesAreNamed) {
    test::ProgramFolder folder;
    const QByteArray stamp("[00:01.00]");
    // limit.lrc is exactly kMaxLyricFileBytes long, and 大.lrc is one byte longer.
    folder.write(QStringLiteral("limit.lrc"), stamp + QByteArray(int(kMaxLyricFileBytes) - stamp.size(), 'a'));
    folder.write(QStringLiteral("大.lrc"), stamp + QByteArray(int(kMaxLyricFileBytes) - stamp.size() + 1, 'a'));
    LrcTable table;
    QString error;
    ASSERT_TRUE(readLrcFile(folder.path(QStringLiteral("limit.lrc")), &table, &error)) << error.toStdString();
    // The start row and the one timed row.
    EXPECT_EQ(table.size(), 2u);
    // A table with a timed row gives no empty-file message.
    EXPECT_TRUE(lrcEmptyMessage(QStringLiteral("limit.lrc"), table).isEmpty());
    EXPECT_FALSE(readLrcFile(folder.path(QStringLiteral("大.lrc")), &table, &error));
    EXPECT_TRUE(table.empty());
    // The refusal must hold the file name and 太大.
    EXPECT_TRUE(error.contains(QStringLiteral("大.lrc")) && error.contains(QStringLiteral("太大"))) << error.toStdString();

    // A zero-byte file, a byte-order mark alone, and text without stamps all read successfully,
    // yet lrcEmptyMessage reports each one with the file named.
    for (const QByteArray& nothing : {QByteArray(), QByteArray("\xFF\xFE", 2), QByteArray("just words\n")}) {
        SCOPED_TRACE(nothing.toHex().toStdString());
        folder.write(QStringLiteral("空.lrc"), nothing);
        ASSERT_TRUE(readLrcFile(folder.path(QStringLiteral("空.lrc")), &table, &error));
        EXPECT_TRUE(lrcEmptyMessage(folder.path(QStringLiteral("空.lrc")), table).contains(QStringLiteral("空.lrc")));
    }
}

}  // namespace
}  // namespace kvm::audio
