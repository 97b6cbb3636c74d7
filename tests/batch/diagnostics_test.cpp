/*
 * Runs the batch tool's `--dump-lrc` and `--dump-ksc` modes, which need no program folder, and
 * compares their stdout with the exact expected text. `batch()` passes an empty runtime folder and
 * a 30-second limit. The tests cover timed lines, tags, offsets, lookups, KSC units, the `--fanti`
 * option, NUL bytes in lyrics, and unreadable input.
 */
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "test_support.h"

namespace kvm {

namespace {

using Outcome = test::BatchRun;

// An empty runtime folder: these runs use neither the program folder nor its lock.
Outcome batch(const QStringList& args) { return test::runBatch(args, QString(), 30000); }

}  // namespace

TEST(BatchDiagnostics, DumpLrcPrintsTheTimedTableTheOffsetAndLookups) {
    test::ProgramFolder pf;
    pf.write("song.lrc",
             "[ti:Song]\r\n[ar:Singer]\r\n[00:01.00]abc[00:02.00]def\r\n[00:03.00][00:05.00]ghi\r\n[offset:500]\r\n"
             "plain line\r\n[00:07.00]end]x\r\n[00:08.00]ends in a bracket]\r\n[00:09.00]Hello\r\n[00:09.00]你好\r\n");
    // Lines show 500 ms early; lookups name the moment to the hundredth.
    const Outcome r = batch({"--dump-lrc", pf.path("song.lrc"), "--lookup", "00:00.49", "--lookup", "00:00.50", "--lookup",
                             "00:04", "--lookup", "00:07.50", "--lookup", "00:09"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A line with several stamps is listed from its last stamp back, and a line without a stamp is
    // dropped. A `]` keeps its text as a lyric when the line has a stamp. Tags follow the lines,
    // and then the offset actually applied.
    EXPECT_EQ(r.out,
              "00:00\t\n"
              "00:02.00\tdef\n"
              "00:01.00\tabc\n"
              "00:05.00\tghi\n"
              "00:03.00\tghi\n"
              "00:07.00\tend]x\n"
              "00:08.00\tends in a bracket]\n"
              "00:09.00\tHello\n"
              "00:09.00\t你好\n"
              "ti\tSong\n"
              "ar\tSinger\n"
              "offset\t500\n"
              "offset applied\t500\n"
              "lookup 00:00.49\t-\n"
              "lookup 00:00.50\tabc\n"
              "lookup 00:04\tghi\n"
              "lookup 00:07.50\tends in a bracket]\n"
              "lookup 00:09\tHello / 你好\n");

    const Outcome bad = batch({"--dump-lrc", pf.path("song.lrc"), "--lookup", "soon"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--lookup 应为 mm:ss 或 mm:ss.xx，不能是 soon"))) << bad.err.toStdString();
}

TEST(BatchDiagnostics, DumpKscPrintsLinesUnitsAndSkippedLines) {
    test::ProgramFolder pf;
    pf.write("song.ksc",
             "karaoke.add('00:27.280', '00:31.133', '[Hi]你好', '500,280,400');\r\n"
             "karaoke.add('02:00.500', '02:05.900', '[Good]bye', '800,100,100,100');\r\n"
             "karaoke.add('00:3x.000', '00:40.000', 'bad', '100,100,100');\r\n"
             "not a karaoke line\r\n"
             "karaoke.add('00:41.000', '00:42.000', '一二三', '500');\r\n");
    const Outcome r = batch({"--dump-ksc", pf.path("song.ksc")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // After the four input fields come three times: the start's whole second minus one (00:27.280
    // gives 00:26), the end's whole second plus one (00:31.133 gives 00:32), and the start's whole
    // second. Then comes a letter alternating A and B per shown line, and the text without
    // brackets. Units turn milliseconds into 40 ms frames, rounded down: 500 gives 12, 280 gives
    // 7, 100 gives 2. A bracketed group is one unit.
    EXPECT_EQ(r.out,
              "00:27.280\t00:31.133\t[Hi]你好\t500,280,400\t00:26\t00:32\t00:27\tA\tHi你好\n"
              "unit\tHi\t12\n"
              "unit\t你\t7\n"
              "unit\t好\t10\n"
              "02:00.500\t02:05.900\t[Good]bye\t800,100,100,100\t01:59\t02:06\t02:00\tB\tGoodbye\n"
              "unit\tGood\t20\n"
              "unit\tb\t2\n"
              "unit\ty\t2\n"
              "unit\te\t2\n"
              // Units beyond the duration entries last 0 frames.
              "00:41.000\t00:42.000\t一二三\t500\t00:40\t00:43\t00:41\tA\t一二三\n"
              "unit\t一\t12\n"
              "unit\t二\t0\n"
              "unit\t三\t0\n");
    // The line with a bad time is skipped, and its file and line number are named on stderr.
    EXPECT_TRUE(r.err.contains(QStringLiteral("song.ksc:3"))) << r.err.toStdString();

    pf.write("trad.ksc", "karaoke.add('00:01.000', '00:02.000', '旧相册', '100,100,100');\n");
    const Outcome t = batch({"--dump-ksc", pf.path("trad.ksc"), "--fanti"});
    // `--fanti` changes only the last column to traditional characters; the text field stays as
    // written.
    EXPECT_TRUE(t.out.startsWith(QStringLiteral("00:01.000\t00:02.000\t旧相册\t100,100,100\t00:00\t00:03\t00:01\tA\t舊相冊\n")))
        << t.out.toStdString();
}

TEST(BatchDiagnostics, NulInLyricTextEndsTheTextAndNoDumpLine) {
    test::ProgramFolder pf;
    // The length is given because the literal holds a NUL, which would otherwise end the array at
    // `ab`.
    pf.write("nul.lrc", QByteArray("[00:01.00]ab\0cd\n[00:02.00]ef\n", 29));
    const Outcome l = batch({"--dump-lrc", pf.path("nul.lrc")});
    ASSERT_EQ(l.code, 0) << l.err.toStdString();
    // Text stops at the NUL, so `ab` is kept and `cd` is lost while the next line still reads.
    // Without an offset tag the applied offset is 0.
    EXPECT_EQ(l.out, "00:00\t\n00:01.00\tab\n00:02.00\tef\noffset applied\t0\n");

    pf.write("nul.ksc", QByteArray("karaoke.add('00:01.000', '00:02.000', 'a\0b', '100');\n"
                                   "karaoke.add('00:03.000', '00:04.000', 'c', '100');\n",
                                   104));
    const Outcome k = batch({"--dump-ksc", pf.path("nul.ksc")});
    ASSERT_EQ(k.code, 0) << k.err.toStdString();
    // In KSC too the text stops at the NUL: `a` is one unit of 2 frames, and the next line gets
    // letter B.
    EXPECT_EQ(k.out,
              "00:01.000\t00:02.000\ta\t100\t00:00\t00:03\t00:01\tA\ta\n"
              "unit\ta\t2\n"
              "00:03.000\t00:04.000\tc\t100\t00:02\t00:05\t00:03\tB\tc\n"
              "unit\tc\t2\n");
}

TEST(BatchDiagnostics, UnreadableFilesFailWithAMessage) {
    for (const char* option : {"--dump-lrc", "--dump-ksc"}) {
        const Outcome r = batch({QString::fromLatin1(option), QStringLiteral("/nonexistent/file")});
        EXPECT_NE(r.code, 0) << option;
        EXPECT_TRUE(r.err.contains(QStringLiteral("/nonexistent/file"))) << option;
    }
    // A file of used lines none of which can be read has no lines to show.
    test::ProgramFolder pf;
    // One line has a bad time and the other an unclosed bracket, so no line can be shown.
    pf.write("bad.ksc", "karaoke.add('00:3x.000', '00:40.000', 'bad', '100');\n"
                        "karaoke.add('00:41.000', '00:42.000', '[ab', '100');\n");
    const Outcome k = batch({"--dump-ksc", pf.path("bad.ksc")});
    // Code 1, nothing on stdout, the second bad line named, and a message that there is no line to
    // show.
    EXPECT_EQ(k.code, 1);
    EXPECT_TRUE(k.out.isEmpty()) << k.out.toStdString();
    EXPECT_TRUE(k.err.contains(QStringLiteral("bad.ksc:2"))) << k.err.toStdString();
    EXPECT_TRUE(k.err.contains(QStringLiteral("没有可以显示的卡拉OK歌词行"))) << k.err.toStdString();
}

}  // namespace kvm
