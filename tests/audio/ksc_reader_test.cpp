/*
 * Tests the karaoke (KSC) lyric reader end to end: parseKsc turns script text into KscLine records
 * plus a list of skipped lines, and readKscFile adds file decoding and size limits.
 * measureKscUnits and the fill functions lay those records out as Board tables and grids, and
 * kscTextFromWordTimedLrc writes word-timed LRC back as karaoke script. Frames are 40 milliseconds
 * each, so durations are checked through framesForMilliseconds as well as the line records. Line
 * cases are built with kscLine, and where one good line is expected it is checked with onlyLine.
 */
#include "lyrics/ksc_reader.h"
#include "lyrics/word_timed_lrc.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "core/board.h"
#include "lyrics/chinese_script.h"
#include "lyrics/ksc_tables.h"
#include "lyrics/lrc_reader.h"
#include "test_support.h"

namespace kvm::audio {
namespace {

// Builds one karaoke.add call from its four fields without doubling any quote, so a field holding
// a quote makes a malformed line unless the caller doubles it.
QString kscLine(const char* start, const char* end, const char* text, const char* durations) {
    return QStringLiteral("karaoke.add('%1', '%2', '%3', '%4');")
        .arg(QString::fromUtf8(start), QString::fromUtf8(end), QString::fromUtf8(text), QString::fromUtf8(durations));
}

// Parses text that must give exactly one good line and nothing skipped; if it gives none, a
// default KscLine is returned so the caller's later checks report failures instead of reading
// front() of an empty list.
KscLine onlyLine(const QString& text, ChineseScript script = ChineseScript::Simplified) {
    const KscFile file = parseKsc(text, script);
    EXPECT_EQ(file.lines.size(), 1u);
    EXPECT_TRUE(file.skipped.empty());
    return file.lines.empty() ? KscLine() : file.lines.front();
}

// File lines count from 1, the brackets make Hi a single unit and are left out of the processed
// text, and the three durations become frames at 40 ms each: 500 is 12.5, 280 is 7 and 400 is 10.
TEST(KscReader, ReadsTheExampleLine) {
    const KscLine line = onlyLine(QStringLiteral("karaoke.add('00:27.280', '00:31.133', '[Hi]你好', '500,280,400');"));
    EXPECT_EQ(line.fileLine, 1);
    EXPECT_EQ(line.start, QStringLiteral("00:27.280"));
    EXPECT_EQ(line.end, QStringLiteral("00:31.133"));
    EXPECT_EQ(line.text, QStringLiteral("[Hi]你好"));
    EXPECT_EQ(line.durations, QStringLiteral("500,280,400"));
    EXPECT_EQ(line.appearKey, QStringLiteral("00:26"));
    EXPECT_EQ(line.hideKey, QStringLiteral("00:32"));
    EXPECT_EQ(line.scrollKey, QStringLiteral("00:27"));
    EXPECT_EQ(line.displayLine, QLatin1Char('A'));
    EXPECT_EQ(line.units, QStringList({"Hi", "你", "好"}));
    EXPECT_EQ(line.frames, std::vector<int>({12, 7, 10}));  // 12.5 rounds to even
    EXPECT_EQ(line.processedText, QStringLiteral("Hi你好"));
}

// A bracketed span is one unit and every other code point is its own unit, even one outside the
// basic plane, while frames follow the duration entries one per entry, whether there are more or
// fewer entries than units.
TEST(KscReader, UnitsAndFramesOfBracketedWords) {
    const struct {
        const char* text;
        const char* durations;
        QStringList units;
        std::vector<int> frames;
    } cases[] = {
        {"[Good]bye", "800,100,100,100", {"Good", "b", "y", "e"}, {20, 2, 2, 2}},  // 2.5 frames round to 2
        {"甜[蜜蜜]", "140,60", {"甜", "蜜蜜"}, {4, 2}},                            // 3.5 -> 4, 1.5 -> 2
        {"a𠀀b", "100,200", {"a", "𠀀", "b"}, {2, 5}},                             // fewer entries than units
        {"ab", "0,10,21,500", {"a", "b"}, {0, 0, 1, 12}},  // an entry under half a frame takes none
        {"[]x", "100,100", {"", "x"}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const KscLine line = onlyLine(kscLine("00:01.000", "00:02.000", c.text, c.durations));
        EXPECT_EQ(line.units, c.units);
        EXPECT_EQ(line.frames, c.frames);
        // durationEntries keeps the entries as the raw comma-split text.
        EXPECT_EQ(line.durationEntries, QString::fromLatin1(c.durations).split(QLatin1Char(',')));
    }
}

// Frames are milliseconds over 40 rounded half to even: 20 ms is 0.5 and gives 0, 60 ms is 1.5 and
// gives 2, 540 ms is 13.5 and gives 14, and 100000 ms gives 2500.
TEST(KscReader, FramesRoundHalvesToEven) {
    const struct {
        long long ms;
        int frames;
    } cases[] = {{0, 0},   {19, 0},  {20, 0},   {21, 1},   {60, 2},   {100, 2},
                 {140, 4}, {280, 7}, {400, 10}, {500, 12}, {540, 14}, {100000, 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(framesForMilliseconds(c.ms), c.frames);
    }
}

// In every case the appear key is the start's whole second less one but never below 00:00, the
// hide key is the end's whole second plus one, and the scroll key is the start's whole second;
// 02:05.900 hides at 02:06 and 00:59.500 at 01:00.
TEST(KscReader, AppearHideAndScrollKeys) {
    const struct {
        const char* start;
        const char* end;
        const char* appear;
        const char* hide;
        const char* scroll;
    } cases[] = {
        {"02:00.500", "02:05.900", "01:59", "02:06", "02:00"},
        {"00:00.300", "00:03.000", "00:00", "00:04", "00:00"},  // starts in the first second
        {"00:01.000", "00:59.500", "00:00", "01:00", "00:01"},
        {"01:00.000", "01:01.000", "00:59", "01:02", "01:00"},
        {"75:03.000", "75:09.000", "75:02", "75:10", "75:03"},  // minutes run on past 59
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // One unit with one entry keeps the line valid, so only the times vary.
        const KscLine line = onlyLine(kscLine(c.start, c.end, "x", "100"));
        EXPECT_EQ(line.appearKey, QString::fromLatin1(c.appear));
        EXPECT_EQ(line.hideKey, QString::fromLatin1(c.hide));
        EXPECT_EQ(line.scrollKey, QString::fromLatin1(c.scroll));
    }
}

// Each bad line breaks one rule: a lone quote inside a literal, a missing field, a non-digit or
// one-digit time part, unbalanced or nested brackets, and a duration list with an empty,
// non-numeric or negative entry or with no entry at all.
TEST(KscReader, SkipsMalformedLinesAndReportsThemByNumber) {
    const QString bad[] = {
        QStringLiteral("karaoke.add('00:01.000', '00:02.000', 'it's', '100,100,100,100');"),  // unclosed literal
        QStringLiteral("karaoke.add('00:01.000', '00:02.000', 'abc');"),                      // three fields
        kscLine("0a:01.000", "00:02.000", "x", "100"),
        kscLine("00:01.000", "00:0x.000", "x", "100"),
        kscLine("0:01.000", "00:02.000", "x", "100"),
        kscLine("00:01.000", "00:02.000", "[Good bye", "100"),
        kscLine("00:01.000", "00:02.000", "Good] bye", "100"),
        kscLine("00:01.000", "00:02.000", "[a[b]]", "100"),
        kscLine("00:01.000", "00:02.000", "abc", "100,,100"),
        kscLine("00:01.000", "00:02.000", "abc", ""),
        kscLine("00:01.000", "00:02.000", "abc", "100,1x0,100"),
        kscLine("00:01.000", "00:02.000", "abc", "100,-5,100"),
    };
    for (const QString& line : bad) {
        SCOPED_TRACE(line.toStdString());
        const QString text = QStringLiteral("karaoke.songname := 'x';\r\n") +
                             kscLine("00:01.000", "00:02.000", "a", "100") + QStringLiteral("\r\n") + line +
                             QStringLiteral("\r\n") + kscLine("00:03.000", "00:04.000", "b", "100") +
                             QStringLiteral("\r\n");
        const KscFile file = parseKsc(text, ChineseScript::Simplified);
        ASSERT_EQ(file.lines.size(), 2u);
        EXPECT_EQ(file.lines[0].text, QStringLiteral("a"));
        EXPECT_EQ(file.lines[1].text, QStringLiteral("b"));
        EXPECT_EQ(file.lines[1].fileLine, 4);
        EXPECT_EQ(file.lines[1].displayLine, QLatin1Char('B'));  // the skipped line takes no display line
        ASSERT_EQ(file.skipped.size(), 1u);
        EXPECT_EQ(file.skipped[0].fileLine, 3);
        // The message must hold the file name and the skipped line's number.
        const QString message = kscSkippedMessage(QStringLiteral("/k/歌.ksc"), file);
        EXPECT_TRUE(message.contains(QStringLiteral("歌.ksc")) && message.contains(QStringLiteral("第 3 行")))
            << message.toStdString();
    }
}

// Fields are read as single-quoted literals in which a doubled quote stands for one quote: 'it''s'
// reads as it's, '''' as a single quote, and '' as empty text with no units; spaces between the
// arguments are optional.
TEST(KscReader, FieldsAreTheScriptsStringLiterals) {
    const struct {
        QString line;
        QString text;
        QStringList units;
    } cases[] = {
        {QStringLiteral("karaoke.add('00:01.000', '00:02.000', 'it''s', '100,100,100,100');"), QStringLiteral("it's"),
         {"i", "t", "'", "s"}},
        {QStringLiteral("karaoke.add('00:01.000', '00:02.000', '[don''t] go', '300,100,100,100');"),
         QStringLiteral("[don't] go"), {"don't", " ", "g", "o"}},
        {QStringLiteral("karaoke.add('00:01.000', '00:02.000', '''', '100');"), QStringLiteral("'"), {"'"}},
        {QStringLiteral("karaoke.add('00:01.000', '00:02.000', '', '100');"), QString(), {}},
        {QStringLiteral("karaoke.add('00:01.000','00:02.000','a''''b','1,2,3,4');"), QStringLiteral("a''b"),
         {"a", "'", "'", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const KscLine line = onlyLine(c.line);
        EXPECT_EQ(line.start, QStringLiteral("00:01.000"));
        EXPECT_EQ(line.end, QStringLiteral("00:02.000"));
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.units, c.units);
    }
}

// A NUL ends the text in both lyric readers; what follows on the line and
// the lines after it are read as usual.
TEST(KscReader, NulEndsTheLyricTextInKaraokeAndLrcFiles) {
    QString ksc = kscLine("00:01.000", "00:02.000", "ab", "100,200") + QStringLiteral("\n") +
                  kscLine("00:03.000", "00:04.000", "c", "100") + QStringLiteral("\n");
    // After the NUL comes a doubled quote and a comma, which would shift the fields if they were
    // read; the line must still parse with text ab and two units.
    ksc.replace(QStringLiteral("ab"), QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("x'',y"));
    const KscFile file = parseKsc(ksc, ChineseScript::Simplified);
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_TRUE(file.skipped.empty());
    EXPECT_EQ(file.lines[0].text, QStringLiteral("ab"));
    EXPECT_EQ(file.lines[0].units, QStringList({"a", "b"}));
    // Both entries still count: 100 and 200 ms give 2.5 and 5 frames, with 2.5 rounding to 2.
    EXPECT_EQ(file.lines[0].frames, std::vector<int>({2, 5}));
    EXPECT_EQ(file.lines[1].text, QStringLiteral("c"));

    // The LRC reader also drops the cd after the NUL, and its table still starts with the 00:00
    // row.
    const QString lrc =
        QStringLiteral("[00:01.00]ab") + QChar(u'\0') + QStringLiteral("cd\n[00:02.00]ef\n");
    QStringList rows;
    for (const LrcRow& r : parseLrc(lrc)) rows << r.stamp + QLatin1Char('=') + r.text;
    EXPECT_EQ(rows, QStringList({"00:00=", "00:01.00=ab", "00:02.00=ef"}));
}

TEST(KscReader, UsesOnlyKaraokeLinesAndAlternatesDisplayLines) {
    // Neither the songname assignment nor the indented karaoke.add is read or reported as skipped,
    // so only the six unindented calls count, and their display lines alternate A and B starting
    // from the first.
    QString text =
        QStringLiteral("karaoke.songname := '甜蜜蜜';\n  karaoke.add('00:01.000', '00:02.000', 'x', '1');\n");
    for (int i = 0; i < 6; ++i) text += kscLine("00:01.000", "00:02.000", "x", "100") + QLatin1Char('\n');
    const KscFile file = parseKsc(text, ChineseScript::Simplified);
    ASSERT_EQ(file.lines.size(), 6u);
    EXPECT_TRUE(file.skipped.empty());
    QString letters;
    for (const KscLine& l : file.lines) letters += l.displayLine;
    EXPECT_EQ(letters, QStringLiteral("ABABAB"));
    // A file with no skipped lines gives an empty message.
    EXPECT_TRUE(kscSkippedMessage(QStringLiteral("a.ksc"), file).isEmpty());
}

TEST(KscReader, ConvertsTheProcessedTextCharacterByCharacter) {
    QString error;
    // Conversion needs the character tables; if they are missing the test stops with the loader's
    // error.
    ASSERT_TRUE(chineseScriptTablesAvailable(&error)) << error.toStdString();
    const struct {
        const char* text;
        ChineseScript script;
        const char* converted;
    } cases[] = {
        // Character tables only: 头发 becomes 頭發, not the phrase form 頭髮.
        {"头发后来干了", ChineseScript::Traditional, "頭發後來幹了"},
        {"頭髮後來乾了，颱風裡", ChineseScript::Simplified, "头发后来干了，台风里"},
        {"Hi 甜蜜蜜 123", ChineseScript::Traditional, "Hi 甜蜜蜜 123"},
        {"翻開", ChineseScript::Traditional, "翻開"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // Conversion maps one character at a time, so the result is as long as the input, and text
        // the tables leave alone, such as Latin letters, digits and 翻開 for Traditional, stays as
        // it is.
        const QString converted = convertChineseScript(text, c.script);
        EXPECT_EQ(converted, QString::fromUtf8(c.converted));
        EXPECT_EQ(converted.size(), text.size());
    }
    // The cell value fanti selects the script here, and only the processed text, with its brackets
    // removed, is converted.
    const KscLine line = onlyLine(kscLine("00:01.000", "00:02.000", "[头发]后来", "100,100,100"),
                                  chineseScriptFromCell(QStringLiteral("fanti")));
    EXPECT_EQ(line.processedText, QStringLiteral("頭發後來"));
    EXPECT_EQ(line.units, QStringList({"头发", "后", "来"}));  // units stay as written
    // jianti selects Simplified.
    EXPECT_EQ(chineseScriptFromCell(QStringLiteral("jianti")), ChineseScript::Simplified);
}

TEST(KscReader, ReadsFilesInEveryEncodingAndNamesOnesItCannotOpen) {
    test::ProgramFolder folder;
    // Eight characters with eight entries, so each encoding that is read correctly yields eight
    // units.
    const QString text = kscLine("00:04.800", "00:09.000", "翻开那一本旧相册", "300,300,600,300,300,600,600,1200");
    QStringEncoder gb("GB18030");
    folder.write(QStringLiteral("gb.ksc"), gb.encode(text));
    folder.write(QStringLiteral("bom.ksc"), "\xEF\xBB\xBF" + text.toUtf8());
    folder.write(QStringLiteral("utf16le.ksc"), QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text));
    folder.write(QStringLiteral("utf16be.ksc"), QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text));
    // GB18030 without a mark, UTF-8 with a mark, and UTF-16 in both byte orders with a mark must
    // all decode to the same line.
    for (const char* name : {"gb.ksc", "bom.ksc", "utf16le.ksc", "utf16be.ksc"}) {
        SCOPED_TRACE(name);
        KscFile file;
        QString error;
        ASSERT_TRUE(readKscFile(folder.path(QString::fromLatin1(name)), ChineseScript::Simplified, &file, &error));
        ASSERT_EQ(file.lines.size(), 1u);
        EXPECT_EQ(file.lines[0].units.size(), 8);
    }
    KscFile file;
    QString error;
    // A missing file fails, and the error names it.
    EXPECT_FALSE(readKscFile(folder.path(QStringLiteral("没有.ksc")), ChineseScript::Simplified, &file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有.ksc"))) << error.toStdString();
}

TEST(KscReader, RefusesFilesAbove4MegabytesAndFilesWithoutKaraokeLinesByName) {
    test::ProgramFolder folder;
    const QByteArray line = kscLine("00:01.000", "00:02.000", "啊", "1000").toUtf8() + "\n";
    // limit.ksc pads the line with blanks to exactly kMaxLyricFileBytes, and 大.ksc is one byte
    // longer.
    folder.write(QStringLiteral("limit.ksc"), line + QByteArray(int(kMaxLyricFileBytes) - line.size(), ' '));
    folder.write(QStringLiteral("大.ksc"), line + QByteArray(int(kMaxLyricFileBytes) - line.size() + 1, ' '));
    // A UTF-16 file without its mark is told by its NULs and read.
    folder.write(QStringLiteral("无标记.ksc"), QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(line)));
    folder.write(QStringLiteral("零.ksc"), QByteArray());
    // file and error are reused across calls, so the refusals below also check that a failed read
    // leaves no lines behind.
    KscFile file;
    QString error;
    for (const char* name : {"limit.ksc", "无标记.ksc"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(readKscFile(folder.path(QString::fromUtf8(name)), ChineseScript::Simplified, &file, &error));
        ASSERT_EQ(file.lines.size(), 1u);
    }
    // file holds the last successful read here, the unmarked UTF-16 one.
    EXPECT_EQ(file.lines[0].text, QStringLiteral("啊"));
    // A file that is too large and an empty file both fail, and each error names the file.
    for (const char* name : {"大.ksc", "零.ksc"}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(readKscFile(folder.path(QString::fromUtf8(name)), ChineseScript::Simplified, &file, &error));
        EXPECT_TRUE(file.lines.empty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(name))) << error.toStdString();
    }
}

TEST(KscTables, LineTableKeyListsAndUnitGrids) {
    // The first line has three units and three entries; the second has four units but only two
    // entries.
    const QString text = kscLine("00:27.280", "00:31.133", "[Hi]你好", "500,280,400") + QLatin1Char('\n') +
                         kscLine("00:32.000", "00:35.000", "[Good]bye", "800,100") + QLatin1Char('\n');
    const KscFile file = parseKsc(text, ChineseScript::Simplified);
    // Widths of 10 pixels per character; 1000 display ticks per second.
    const UnitWidth width = [](const QString& unit) { return 10 * int(unit.size()); };

    // Widths add up into xEnds, pixels per frame are width over frames (40 / 20 and 10 / 2, and 0
    // for a unit with no entry), and display ticks are each entry scaled to 1000 ticks per second.
    const KscUnitMeasures m = measureKscUnits(file.lines[1], width, 1000);
    EXPECT_EQ(m.widths, std::vector<int>({40, 10, 10, 10}));
    EXPECT_EQ(m.xEnds, std::vector<int>({40, 50, 60, 70}));
    EXPECT_EQ(m.pixelsPerFrame, std::vector<int>({2, 5, 0, 0}));  // 40 / 20, 10 / 2; no entries for y and e
    EXPECT_EQ(m.displayTicks, std::vector<int>({800, 100, 0, 0}));
    // At 62 ticks per second, each entry is multiplied by 62 and divided by 1000, then rounded to
    // the nearest whole tick.
    EXPECT_EQ(measureKscUnits(file.lines[0], width, 62).displayTicks, std::vector<int>({31, 17, 25}));  // 17.36, 24.8

    Board board(QStringLiteral("TForm47"));
    fillKscLineTable(board, file);
    fillKscUnitGrids(board, file, width, 1000);
    const Table& lines = board.table(kKscLineTable);
    ASSERT_EQ(lines.count(), 2);
    // Row columns are the four fields, then the appear, hide and scroll keys, the display letter,
    // the processed text, and three more cells that start at 0.
    EXPECT_EQ(lines.row(0), QStringList({"00:27.280", "00:31.133", "[Hi]你好", "500,280,400", "00:26", "00:32", "00:27",
                                         "A", "Hi你好", "0", "0", "0"}));
    EXPECT_EQ(lines.cell(1, 7), QStringLiteral("B"));
    // The second line's keys sit in row 1 of the separate key tables: a start of 00:32.000 appears
    // at 00:31, and an end of 00:35.000 hides at 00:36.
    EXPECT_EQ(board.table(kKscAppearKeys).cell(1, 0), QStringLiteral("00:31"));
    EXPECT_EQ(board.table(kKscHideKeys).cell(1, 0), QStringLiteral("00:36"));

    // Grids start with 100 rows and a caption column followed by one column per lyric line; row 0
    // holds each line's entry count, row n its nth entry, and cells past its last entry hold 0.
    const Table& frames = board.table(kKscFramesGrid);
    ASSERT_EQ(frames.count(), 100);
    EXPECT_EQ(frames.row(0).size(), 101);
    EXPECT_EQ(frames.cell(0, 0), QStringLiteral("1"));  // row captions count from 1
    EXPECT_EQ(frames.cell(0, 2), QStringLiteral("2"));  // line 2 has two entries
    EXPECT_EQ(frames.cell(1, 2), QStringLiteral("20"));
    EXPECT_EQ(frames.cell(3, 1), QStringLiteral("10"));
    EXPECT_EQ(frames.cell(3, 2), QStringLiteral("0"));
    // The duration, unit text, x-end and tick grids share that layout, except that row 0 of the
    // unit text grid counts units, not entries.
    EXPECT_EQ(board.table(kKscDurationGrid).cell(2, 1), QStringLiteral("280"));
    EXPECT_EQ(board.table(kKscUnitTextGrid).cell(0, 2), QStringLiteral("4"));
    EXPECT_EQ(board.table(kKscUnitTextGrid).cell(1, 2), QStringLiteral("Good"));
    EXPECT_EQ(board.table(kKscXEndGrid).cell(4, 2), QStringLiteral("70"));
    EXPECT_EQ(board.table(kKscTicksGrid).cell(2, 1), QStringLiteral("280"));
}

TEST(KscTables, GridsGrowForLongFilesAndLines) {
    QString text;
    // 130 short lines plus one line of 150 units go past the 100 rows and 100 line columns the
    // grids start with.
    for (int i = 0; i < 130; ++i) text += kscLine("00:01.000", "00:02.000", "x", "100") + QLatin1Char('\n');
    const QString longText = QString(150, QLatin1Char('a'));
    text += kscLine("00:03.000", "00:04.000", longText.toUtf8().constData(), "40") + QLatin1Char('\n');
    const KscFile file = parseKsc(text, ChineseScript::Simplified);
    ASSERT_EQ(file.lines.size(), 131u);
    Board board(QStringLiteral("TForm47"));
    // Every unit is 3 pixels wide here, so the 150th unit of the long line ends at x 450.
    fillKscUnitGrids(
        board, file, [](const QString&) { return 3; }, 1000);
    const Table& texts = board.table(kKscUnitTextGrid);
    // 150 unit rows plus the count row, and 131 line columns plus the caption column.
    ASSERT_EQ(texts.count(), 151);
    EXPECT_EQ(texts.row(0).size(), 132);
    EXPECT_EQ(texts.cell(0, 131), QStringLiteral("150"));
    EXPECT_EQ(texts.cell(150, 131), QStringLiteral("a"));
    EXPECT_EQ(board.table(kKscXEndGrid).cell(150, 131), QStringLiteral("450"));
}

// Word-timed LRC lines as the karaoke lines they describe.
TEST(KscReader, WordTimedLrcBecomesKaraokeLines) {
    const struct {
        const char* name;
        const char* lrc;
        const char* ksc;
    } cases[] = {
        {"a closing stamp ends the last word", "[00:12.00]<00:12.00>Hel<00:12.50>lo<00:13.25>",
         "karaoke.add('00:12.000', '00:13.250', '[Hel][lo]', '500,750');\n"},
        {"words before the first stamp start with the line; the next line ends the last word",
         "[00:01.00]你<00:01.40>好\n[00:01.90]\n",
         "karaoke.add('00:01.000', '00:01.900', '[你][好]', '400,500');\n"},
        {"an unclosed last word lasts a second at most", "[00:01.00]<00:01.00>a<00:01.50>b\n[01:00.00]x",
         "karaoke.add('00:01.000', '00:02.500', '[a][b]', '500,1000');\n"},
        {"the offset applies; brackets and quotes stay text", "[offset:500]\n[00:02.00]<00:02.00>[it's]<00:02.20>",
         "karaoke.add('00:01.500', '00:01.700', '[it''s]', '200');\n"},
        {"lines without word stamps give nothing", "[00:01.00]plain\n[ti:x]", ""},
        {"word stamps that are no time are dropped, not units",
         "[00:01.00]<00:01.00>a<-00:01.00>b<00:01.50>c<99999:00.00><ab:cd.ef><00:02.00>",
         "karaoke.add('00:01.000', '00:02.000', '[ab][c]', '500,500');\n"},
        {"a case-insensitive offset", "[oFfSeT: 75]\n[00:02.00]<00:02.00>a<00:02.20>",
         "karaoke.add('00:01.925', '00:02.125', '[a]', '200');\n"},
    };
    // Each word becomes a bracketed unit with its own duration; the line starts at its stamp less
    // any offset and ends where its last word ends, quotes in the text are doubled in the script
    // output, and lines without word stamps add nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kscTextFromWordTimedLrc(QString::fromUtf8(c.lrc)), QString::fromUtf8(c.ksc));
    }
}

}  // namespace
}  // namespace kvm::audio
