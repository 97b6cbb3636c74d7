#include "karaoke/lyric_draft.h"
#include "karaoke/lyric_timing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "lyrics/ksc_reader.h"
#include "lyrics/word_timed_lrc.h"
#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "test_support.h"

namespace kvm::audio {

namespace {

LyricDraft linesOf(std::initializer_list<const char*> texts) {
    LyricDraft d;
    for (const char* t : texts) d.lines.push_back({QString::fromUtf8(t)});
    return d;
}

std::vector<qint64> starts(const LyricDraft& d) {
    std::vector<qint64> s;
    for (const DraftLine& l : d.lines) s.push_back(l.startMs);
    return s;
}

TEST(LyricDraft, StampsFormatAndParse) {
    const struct {
        qint64 ms;
        const char* text;
    } formatted[] = {{0, "00:00.00"}, {1234, "00:01.23"}, {1235, "00:01.24"}, {61999, "01:02.00"},
                     {6000000, "100:00.00"}, {-20, "00:00.00"}};
    for (const auto& c : formatted) EXPECT_EQ(formatStamp(c.ms), QString::fromLatin1(c.text)) << c.ms;

    const struct {
        const char* text;
        std::optional<qint64> ms;
    } parsed[] = {{"01:02.50", 62500}, {"1:02", 62000}, {"00:03.5", 3500}, {"00:03.456", 3456},
                  {" 02:00:25 ", 120250}, {"00:60.00", std::nullopt}, {"ab:cd", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : parsed) EXPECT_EQ(parseStamp(QString::fromLatin1(c.text)), c.ms) << c.text;
}

TEST(LyricDraft, ImportsTextAndLrcFiles) {
    test::ProgramFolder pf;
    // A plain text in GB18030 with blank lines and blanks around lines.
    QStringEncoder gb("GB18030");
    pf.write(QStringLiteral("a.txt"), gb(QStringLiteral("  翻开那一本旧相册 \r\n\r\n每一页都是[sunshine]\n\n")));
    LyricDraft d;
    QString error;
    ASSERT_TRUE(readDraftFile(pf.path(QStringLiteral("a.txt")), &d, &error)) << error.toStdString();
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].text, QStringLiteral("翻开那一本旧相册"));
    EXPECT_EQ(d.lines[1].text, QStringLiteral("每一页都是[sunshine]"));
    EXPECT_FALSE(d.lines[0].stamped());

    // An LRC keeps its tags and stamps; lines come in time order, a line
    // with two stamps twice.
    pf.write(QStringLiteral("b.lrc"),
             QByteArray("\xEF\xBB\xBF[ti:Song]\n[ar:Singer]\n[00:20.00]second\n[00:05.50][00:30.00]first\n"));
    ASSERT_TRUE(readDraftFile(pf.path(QStringLiteral("b.lrc")), &d, &error)) << error.toStdString();
    EXPECT_EQ(d.title, QStringLiteral("Song"));
    EXPECT_EQ(d.artist, QStringLiteral("Singer"));
    EXPECT_EQ(starts(d), (std::vector<qint64>{5500, 20000, 30000}));
    EXPECT_EQ(d.lines[2].text, QStringLiteral("first"));

    // Nothing to time, a missing file: named, and the draft stays.
    pf.write(QStringLiteral("empty.txt"), "\n \n");
    EXPECT_FALSE(readDraftFile(pf.path(QStringLiteral("empty.txt")), &d, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("empty.txt"))) << error.toStdString();
    EXPECT_FALSE(readDraftFile(pf.path(QStringLiteral("gone.lrc")), &d, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.lrc"))) << error.toStdString();
    EXPECT_EQ(d.lines.size(), 3u);
}

TEST(LyricDraft, LineTimingRules) {
    LyricDraft d = linesOf({"a", "b", "c"});
    LineTiming t(&d);
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<qint64> starts;
        int current;
    } steps[] = {
        {"stamp", [&] { t.stamp(1000); }, {1000, -1, -1}, 1},
        {"stamp", [&] { t.stamp(2500); }, {1000, 2500, -1}, 2},
        {"undo clears the last stamp", [&] { t.undo(); }, {1000, -1, -1}, 1},
        {"stamp again", [&] { t.stamp(2600); }, {1000, 2600, -1}, 2},
        {"nudge +0.1 s", [&] { t.nudge(1, 100); }, {1000, 2700, -1}, 2},
        {"nudge an unstamped line: nothing", [&] { t.nudge(2, 100); }, {1000, 2700, -1}, 2},
        {"shift all back; stamps stop at 0", [&] { t.shiftAll(-1500); }, {0, 1200, -1}, 2},
        {"last stamp", [&] { t.stamp(9000); }, {0, 1200, 9000}, 3},
        {"no line left", [&] { EXPECT_FALSE(t.stamp(9500)); }, {0, 1200, 9000}, 3},
        {"replay from line 2", [&] { t.setCurrent(1); }, {0, 1200, 9000}, 1},
        {"stamp overwrites", [&] { t.stamp(1300); }, {0, 1300, 9000}, 2},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(starts(d), s.starts) << s.what;
        EXPECT_EQ(t.current(), s.current) << s.what;
    }
    QString problem;
    EXPECT_TRUE(t.setStampText(0, QStringLiteral("00:04.25"), &problem));
    EXPECT_FALSE(t.setStampText(1, QStringLiteral("4.25"), &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(t.setStampText(2, QString(), &problem));
    EXPECT_EQ(starts(d), (std::vector<qint64>{4250, 1300, -1}));
    LineTiming first(&d);
    EXPECT_FALSE(first.undo());
}

// A timing session as a person does it, with a made-up clock: lines tapped,
// then the words of one line pressed and released, one tapped.
TEST(LyricDraft, TimedSessionRoundTripsThroughTheReaders) {
    LyricDraft d = linesOf({"每一页都是[sunshine]", "it's ok", "再见"});
    d.title = QStringLiteral("甜蜜蜜");
    d.artist = QStringLiteral("O'Neil");
    LineTiming lines(&d);
    for (qint64 at : {9600, 14400, 19200}) lines.stamp(at);

    WordTiming words;
    QString problem;
    ASSERT_TRUE(words.begin(&d.lines[0], &problem)) << problem.toStdString();
    EXPECT_EQ(words.units().size(), 6);
    // Five characters and one bracketed word: held from press to release;
    // the pause between units belongs to the unit before.
    qint64 clock = 9600;
    for (int u = 0; u < 6; ++u) {
        words.press(clock + 50);
        EXPECT_TRUE(words.release(clock + 300));
        clock += 400;
    }
    EXPECT_TRUE(words.finished());
    EXPECT_FALSE(words.release(clock));
    EXPECT_EQ(d.lines[0].endMs, 9600 + 5 * 400 + 300);
    EXPECT_EQ(d.lines[0].unitMs, (std::vector<int>{450, 400, 400, 400, 400, 250}));

    // Tapping at each unit's end of "it's ok" (units i t ' s space o k).
    ASSERT_TRUE(words.begin(&d.lines[1], &problem));
    qint64 at = 14400;
    for (int u = 0; u < words.units().size(); ++u) words.tap(at += 200);
    EXPECT_TRUE(words.undo());
    EXPECT_EQ(d.lines[1].endMs, -1);
    words.tap(at + 100);
    ASSERT_TRUE(words.finished());

    // The LRC reads back to the same lines at the same hundredths.
    const LrcTable lrc = parseLrc(lrcText(d));
    const LrcTimeline timeline = lrcTimeline(lrc);
    EXPECT_EQ(lrcLinesAt(timeline, 9599), QStringList());
    EXPECT_EQ(lrcLinesAt(timeline, 9600), QStringList{QStringLiteral("每一页都是sunshine")});
    EXPECT_EQ(lrcLinesAt(timeline, 14400), QStringList{QStringLiteral("it's ok")});
    EXPECT_EQ(lrcLinesAt(timeline, 19200), QStringList{QStringLiteral("再见")});
    EXPECT_TRUE(std::find(lrc.begin(), lrc.end(), LrcRow{QStringLiteral("ti"), QStringLiteral("甜蜜蜜")}) != lrc.end());
    const LyricDraft again = draftFromLrc(lrcText(d));
    EXPECT_EQ(starts(again), starts(d));
    EXPECT_EQ(again.artist, d.artist);

    // The karaoke text reads back to the same lines, units and durations;
    // the line whose words were not timed is left out.
    const KscFile ksc = parseKsc(kscText(d), ChineseScript::Simplified);
    EXPECT_TRUE(ksc.skipped.empty());
    ASSERT_EQ(ksc.lines.size(), 2u);
    EXPECT_EQ(ksc.lines[0].text, d.lines[0].text);
    EXPECT_EQ(ksc.lines[0].units.last(), QStringLiteral("sunshine"));
    EXPECT_EQ(ksc.lines[0].start, QStringLiteral("00:09.600"));
    EXPECT_EQ(ksc.lines[0].end, QStringLiteral("00:11.900"));
    EXPECT_EQ(ksc.lines[0].milliseconds, d.lines[0].unitMs);
    EXPECT_EQ(ksc.lines[1].text, QStringLiteral("it's ok"));
    EXPECT_EQ(ksc.lines[1].milliseconds, d.lines[1].unitMs);

    // The word-timed LRC shows the same lines and, read as karaoke, gives
    // the same karaoke lines as the KSC text (its units shown without
    // brackets, so "sunshine" is one bracketed unit again).
    const QString wordTimed = wordTimedLrcText(d);
    EXPECT_TRUE(wordTimed.contains(QStringLiteral("[00:09.60]<00:09.60>每<00:10.05>一"))) << wordTimed.toStdString();
    const LrcTimeline shown = lrcTimeline(parseLrc(wordTimed));
    EXPECT_EQ(lrcLinesAt(shown, 9600), QStringList{QStringLiteral("每一页都是sunshine")});
    EXPECT_EQ(lrcLinesAt(shown, 19200), QStringList{QStringLiteral("再见")});
    const KscFile fromLrc = parseKsc(kscTextFromWordTimedLrc(wordTimed), ChineseScript::Simplified);
    ASSERT_EQ(fromLrc.lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fromLrc.lines[i].processedText, ksc.lines[i].processedText);
        EXPECT_EQ(fromLrc.lines[i].units, ksc.lines[i].units);
        EXPECT_EQ(fromLrc.lines[i].start, ksc.lines[i].start);
        EXPECT_EQ(fromLrc.lines[i].end, ksc.lines[i].end);
        EXPECT_EQ(fromLrc.lines[i].milliseconds, ksc.lines[i].milliseconds);
    }

    // Unbalanced brackets cannot be timed word by word.
    DraftLine broken{QStringLiteral("a[b")};
    EXPECT_FALSE(words.begin(&broken, &problem));
}

TEST(LyricDraft, AFailedWriteSaysSoAndKeepsTheOldFile) {
    test::ProgramFolder pf;
    pf.write(QStringLiteral("old.lrc"), "[00:01.00]old\n");
    QString error;
    // Its folder is a file: nothing can be written there.
    pf.write(QStringLiteral("blocker"), "x");
    EXPECT_FALSE(writeLyricFile(pf.path(QStringLiteral("blocker/new.lrc")), QStringLiteral("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("new.lrc"))) << error.toStdString();
    ASSERT_TRUE(writeLyricFile(pf.path(QStringLiteral("old.lrc")), QStringLiteral("[00:02.00]新\n"), &error)) << error.toStdString();
    QFile f(pf.path(QStringLiteral("old.lrc")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[00:02.00]新\n"));
}

}  // namespace

}  // namespace kvm::audio
