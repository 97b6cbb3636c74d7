#include "lyrics/lrc_reader.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "core/board.h"
#include "test_support.h"

namespace kvm::audio {

void PrintTo(const LrcRow& row, std::ostream* os) {
    *os << "(" << row.stamp.toStdString() << ", " << row.text.toStdString() << ")";
}

namespace {

const LrcRow kStart{QStringLiteral("00:00"), QString()};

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
        {"a blank between stamps is text", "[00:01.00] [00:02.00]x", withStart({{"00:02.00", "x"}, {"00:01.00", " "}})},
        {"rows in file order, not sorted", "[00:20.00]b\n[00:10.00]a",
         withStart({{"00:20.00", "b"}, {"00:10.00", "a"}})},
        {"stamps kept as written", "[1:02.00]x\n[01:02:50]y", withStart({{"1:02.00", "x"}, {"01:02:50", "y"}})},
        {"text in front of the first stamp is ignored", "intro[00:03.00]x", withStart({{"00:03.00", "x"}})},
        {"a stamp on its own is dropped", "[00:10.00]\n[00:11.00]next", withStart({{"00:11.00", "next"}})},
        {"text ending in ] is a tag candidate and dropped", "[00:12.00]Hello [x]\n[00:13.00]ok",
         withStart({{"00:13.00", "ok"}})},
        {"no stamps", "just words\n\n", withStart({})},
        {"CR LF ends a line, a lone CR is dropped", "[00:01.00]a\r\n[00:02.00]b\rc\r\n",
         withStart({{"00:01.00", "a"}, {"00:02.00", "bc"}})},
        {"tags after the timed rows; others dropped",
         "[ti:Song]\n[ar:Singer]\n[00:01.00]x\n[al:Album]\n[by:Maker]\n[offset:500]\n[ti]",
         withStart(
             {{"00:01.00", "x"}, {"ti", "Song"}, {"ar", "Singer"}, {"al", "Album"}, {"by", "Maker"}, {"ti", ""}})},
        {"tag names are case-sensitive", "[TI:Song]\n[Ar:Singer]", withStart({})},
        {"a tag followed by a blank is read as a stamp and moved back", "[ti:Song] ", withStart({{"ti", "Song"}})},
        {"moved tags come after the others, ti then ar, al, by", "[by:B] \n[ti:T] \n[ar:A]\n[00:01.00]x",
         withStart({{"00:01.00", "x"}, {"ar", "A"}, {"ti", "T"}, {"by", "B"}})},
        {"Chinese text", "[00:04.80]翻开那一本旧相册\n[ti:甜蜜蜜]",
         withStart({{"00:04.80", "翻开那一本旧相册"}, {"ti", "甜蜜蜜"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLrc(QString::fromUtf8(c.text)), c.rows);
    }
}

// Tags written with a blank after them come back from the timed rows; with
// many of them that must stay one pass over the rows, in the same order.
TEST(LrcReader, ManyTagLinesKeepTheirOrder) {
    constexpr int kEach = 70000;
    QString text;
    for (int i = 0; i < kEach; ++i)
        text += QStringLiteral("[by:B%1] \n[00:01.00]x%1\n[ti:T%1] \n").arg(i);
    const LrcTable rows = parseLrc(text);
    ASSERT_EQ(rows.size(), size_t(1 + 3 * kEach));
    EXPECT_EQ(rows[1], (LrcRow{QStringLiteral("00:01.00"), QStringLiteral("x0")}));
    EXPECT_EQ(rows[kEach], (LrcRow{QStringLiteral("00:01.00"), QStringLiteral("x%1").arg(kEach - 1)}));
    EXPECT_EQ(rows[kEach + 1], (LrcRow{QStringLiteral("ti"), QStringLiteral("T0")}));
    EXPECT_EQ(rows[2 * kEach], (LrcRow{QStringLiteral("ti"), QStringLiteral("T%1").arg(kEach - 1)}));
    EXPECT_EQ(rows[2 * kEach + 1], (LrcRow{QStringLiteral("by"), QStringLiteral("B0")}));
    EXPECT_EQ(rows.back(), (LrcRow{QStringLiteral("by"), QStringLiteral("B%1").arg(kEach - 1)}));
}

TEST(LrcLookup, FindsTheFirstRowWhoseStampStartsWithTheKey) {
    const LrcTable table =
        parseLrc(QStringLiteral("[00:00.50]early\n[00:12.34]Hello\n[00:12.90]later\n[1:02.00]one digit\n"
                                "[01:02]short\n[01:03:50]colons\n[ti:Title]\n"));
    const struct {
        const char* key;
        std::optional<QString> text;
    } cases[] = {
        {"00:00", QString()},  // the start row blanks the first second
        {"00:12", QStringLiteral("Hello")},
        {"00:13", std::nullopt},  // the caller keeps showing Hello
        {"01:02", QStringLiteral("short")},
        {"01:03", QStringLiteral("colons")},
        {"TI", QStringLiteral("Title")},  // letter case ignored
    };
    Board board(QStringLiteral("TForm1"));
    fillTimedLyricTable(board, table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(lookupLyric(table, QString::fromLatin1(c.key)), c.text);
        EXPECT_EQ(lookupLyric(board.table(kTimedLyricTable), QString::fromLatin1(c.key)), c.text);
    }
}

TEST(LrcLookup, BoardTableHoldsTheRowsInOrder) {
    Board board(QStringLiteral("TForm1"));
    board.table(kTimedLyricTable).addRow({QStringLiteral("old"), QStringLiteral("row")});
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
    const QString text = QStringLiteral("[ti:甜蜜蜜]\r\n[00:04.80]翻开那一本旧相册\r\n");
    QStringEncoder gb("GB18030");
    folder.write(QStringLiteral("gb.lrc"), gb.encode(text));
    folder.write(QStringLiteral("utf8.lrc"), text.toUtf8());
    folder.write(QStringLiteral("bom.lrc"), "\xEF\xBB\xBF" + text.toUtf8());
    folder.write(QStringLiteral("utf16le.lrc"), QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text));
    folder.write(QStringLiteral("utf16be.lrc"), QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text));
    const LrcTable expected = withStart({{"00:04.80", "翻开那一本旧相册"}, {"ti", "甜蜜蜜"}});
    for (const char* name : {"gb.lrc", "utf8.lrc", "bom.lrc", "utf16le.lrc", "utf16be.lrc"}) {
        SCOPED_TRACE(name);
        LrcTable table;
        QString error;
        ASSERT_TRUE(readLrcFile(folder.path(QString::fromLatin1(name)), &table, &error));
        EXPECT_EQ(table, expected);
    }
    LrcTable table = expected;
    QString error;
    EXPECT_FALSE(readLrcFile(folder.path(QStringLiteral("不在.lrc")), &table, &error));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(error.contains(QStringLiteral("不在.lrc"))) << error.toStdString();
}

TEST(LrcReader, FilesAbove4MegabytesAreRefusedByNameAndEmptyOnesAreNamed) {
    test::ProgramFolder folder;
    const QByteArray stamp("[00:01.00]");
    folder.write(QStringLiteral("limit.lrc"), stamp + QByteArray(int(kMaxLyricFileBytes) - stamp.size(), 'a'));
    folder.write(QStringLiteral("大.lrc"), stamp + QByteArray(int(kMaxLyricFileBytes) - stamp.size() + 1, 'a'));
    LrcTable table;
    QString error;
    ASSERT_TRUE(readLrcFile(folder.path(QStringLiteral("limit.lrc")), &table, &error)) << error.toStdString();
    EXPECT_EQ(table.size(), 2u);
    EXPECT_TRUE(lrcEmptyMessage(QStringLiteral("limit.lrc"), table).isEmpty());
    EXPECT_FALSE(readLrcFile(folder.path(QStringLiteral("大.lrc")), &table, &error));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(error.contains(QStringLiteral("大.lrc")) && error.contains(QStringLiteral("太大"))) << error.toStdString();

    for (const QByteArray& nothing : {QByteArray(), QByteArray("\xFF\xFE", 2), QByteArray("just words\n")}) {
        SCOPED_TRACE(nothing.toHex().toStdString());
        folder.write(QStringLiteral("空.lrc"), nothing);
        ASSERT_TRUE(readLrcFile(folder.path(QStringLiteral("空.lrc")), &table, &error));
        EXPECT_TRUE(lrcEmptyMessage(folder.path(QStringLiteral("空.lrc")), table).contains(QStringLiteral("空.lrc")));
    }
}

}  // namespace
}  // namespace kvm::audio
