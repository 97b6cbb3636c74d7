/*
 * Drives an AudioPreviewWindow over a silent AudioPlayer whose clock reads the fixture's `now`, so
 * lyric lines, position and length texts can be checked at exact milliseconds. SetUp writes an
 * 8-second tone MP3 and two LRC files into a temporary directory. addSong and addLyric put rows
 * for them into the music and lyric tables of a Board, which the window reads. Each test step
 * calls at(), which moves the clock, polls the player and then ticks the window. Further tests
 * cover refusals on entry and on play, reopening clearing the window, and the minutes:seconds
 * text.
 */
#include "player/audio_preview_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "lyrics/lrc_reader.h"
#include "lyrics/lyric_look.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "test_support.h"
#include "tone_mp3.h"

namespace kvm::audio {
namespace {

class AudioPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        test::ToneMp3 tone;
        tone.seconds = 8.0;
        song_ = dir_.filePath("歌.mp3");
        QString error;
        ASSERT_TRUE(test::writeToneMp3(song_, tone, &error)) << error.toStdString();
        // The step tables below depend on these stamps: the first file has lines at 1.50 s and
        // 4.20 s, the second at 2.00 s and 5.00 s.
        first_ = writeLrc("一.lrc", "[ti:测试]\n[00:01.50]第一句\n[00:04.20]第二句\n");
        second_ = writeLrc("二.lrc", "[00:02.00]另一首第一句\n[00:05.00]另一首第二句\n");
    }

    // The QFile closes when it goes out of scope, so the file is complete on disk once the path is
    // returned.
    QString writeLrc(const QString& name, const char* text) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    void addSong(const QString& path) {
        Table& songs = main.table(kMusicTable);
        // The row number is 1-based (count() + 1), and 8000 ms matches the 8-second tone written
        // in SetUp.
        songs.addRow(musicRowCells(songs.count() + 1, path, 8000));
    }
    void addLyric(const QString& path, const LyricLook& look = {}) {
        Table& lyrics = main.table(kLyricTable);
        // storeLyricLook writes the look into the row just added; callers that pass none get a
        // default LyricLook.
        const int row = lyrics.addRow(lyricRowCells(lyrics.count() + 1, path));
        storeLyricLook(lyrics, row, look);
    }
    // A window on a silent player whose clock the test moves.
    std::unique_ptr<AudioPreviewWindow> window(AudioPreviewWindow::Mode mode) {
        // Every message the window would show is collected in `messages`, so tests can compare the
        // exact texts and count them.
        auto w = std::make_unique<AudioPreviewWindow>(mode, main, AudioPlayer::Output::Silent);
        w->message = [this](const QString& text) { messages << text; };
        // The player's clock reads `now`, so time moves only when a test changes it.
        w->player().setSilentClock([this] { return now; });
        return w;
    }
    // The ms value is an offset from `start`. The player is polled before the tick, so a song that
    // has run past its end is finished before the window redraws.
    void at(qint64 ms, AudioPreviewWindow& w) {
        now = start + ms;
        w.player().poll();
        w.tick();
    }
    template <typename T>
    T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QTemporaryDir dir_;
    QString song_, first_, second_;
    Board main{QStringLiteral("TForm1")};
    QStringList messages;
    // The clock starts away from zero, so the expected positions also show that time is counted
    // from the moment play began.
    qint64 now = 50000;
    qint64 start = 50000;
};

// The second lyric gets a look with size 20, colour number 255 and top placement; the checks after
// chooseLyric(1) expect red and a top edge of 10.
TEST_F(AudioPreviewTest, LyricLinesFollowTheClockAndTheChosenLyric) {
    addSong(song_);
    LyricLook big;
    big.size = 20;
    big.colourName = QStringLiteral("clRed");
    big.colourNumber = 255;
    big.vertical = VerticalPlace::Top;
    addLyric(first_);
    addLyric(second_, big);
    auto w = window(AudioPreviewWindow::Mode::Lyric);
    w->prepare();
    w->chooseLyric(0);
    w->chooseSong(0);
    // The two edits show the chosen files' base names, without the extension.
    EXPECT_EQ(child<QLineEdit>(*w, "suiEdit_xuanzhongyinyue")->text(), QStringLiteral("歌"));
    EXPECT_EQ(child<QLineEdit>(*w, "suiEdit_xuanzhonggeci")->text(), QStringLiteral("一"));
    EXPECT_EQ(w->lengthText(), QStringLiteral("00:08"));
    child<QPushButton>(*w, "suiButton1")->click();
    ASSERT_TRUE(w->timerRunning());
    EXPECT_TRUE(messages.contains(QStringLiteral("没有找到声音输出设备，音乐将无声播放。")));

    struct Step {
        qint64 ms;
        const char* position;
        const char* line;
    };
    // Empty before the first line, each line from the exact moment of its
    // stamp (not of its second), held through the seconds without stamps.
    const Step steps[] = {{0, "00:00", ""},          {1499, "00:01", ""},       {1500, "00:01", "第一句"},
                          {2500, "00:02", "第一句"}, {4199, "00:04", "第一句"}, {4200, "00:04", "第二句"}};
    // Each step sets the clock absolutely from `start`, so one step's time never adds to the next.
    for (const Step& s : steps) {
        at(s.ms, *w);
        EXPECT_EQ(w->positionText(), QString::fromUtf8(s.position)) << s.ms;
        EXPECT_EQ(w->lyricText(), QString::fromUtf8(s.line)) << s.ms;
    }
    const LyricLabel firstLook = w->lyricLabel();
    EXPECT_EQ(firstLook.size, scaledLyricSize(10, 679));
    // QRect::bottom() is top + height - 1, hence the + 1: the label's lower edge sits 10 pixels
    // above 390.
    EXPECT_EQ(firstLook.rect.bottom() + 1, 390 - 10);

    // Another lyric while playing: its lines show from the next tick, in
    // its own look.
    w->chooseLyric(1);
    at(4500, *w);
    EXPECT_EQ(w->lyricText(), QStringLiteral("另一首第一句"));
    at(5000, *w);
    EXPECT_EQ(w->lyricText(), QStringLiteral("另一首第二句"));
    // Integer scaling: 20 * 679 = 13580, and 13580 / 513 = 26.
    EXPECT_EQ(w->lyricLabel().size, 20 * 679 / 513);
    EXPECT_EQ(w->lyricLabel().colour, QColor(255, 0, 0));
    EXPECT_EQ(w->lyricLabel().rect.top(), 10);

    // "停止播放" empties the panel and the clock.
    child<QPushButton>(*w, "suiButton2")->click();
    EXPECT_FALSE(w->timerRunning());
    EXPECT_EQ(w->lyricText(), QString());
    EXPECT_EQ(w->positionText(), QStringLiteral("00:00"));
    // Stopping also closes the player, not just the timer.
    EXPECT_FALSE(w->player().isOpen());

    // Playing again starts at the beginning; the end of the song stops it all.
    now = start = 90000;
    w->playCommand();
    at(2100, *w);
    EXPECT_EQ(w->positionText(), QStringLiteral("00:02"));
    // The lyric chosen last is still in effect after the stop: 2100 ms is past its 2.00 s stamp.
    EXPECT_EQ(w->lyricText(), QStringLiteral("另一首第一句"));
    // The clock stops at the decoded length, so decoding must be done before 9000 ms can count as
    // past the 8-second end.
    ASSERT_TRUE(test::waitUntil([&] { return w->player().decodingDone(); }));
    at(9000, *w);
    EXPECT_FALSE(w->timerRunning());
    EXPECT_EQ(w->lyricText(), QString());
    EXPECT_EQ(w->positionText(), QStringLiteral("00:00"));
    EXPECT_EQ(messages.count(QStringLiteral("没有找到声音输出设备，音乐将无声播放。")), 1);
}

// With empty tables, run() refuses in both modes. Once a lyric exists, the lyric preview gives a
// different refusal because there is still no song.
TEST_F(AudioPreviewTest, EntryAndPlayRefusals) {
    auto music = window(AudioPreviewWindow::Mode::Music);
    auto lyric = window(AudioPreviewWindow::Mode::Lyric);
    music->run();
    lyric->run();
    // run() leaves this field of the main board set to "shuangji_yulan".
    EXPECT_EQ(main.text(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo")), QStringLiteral("shuangji_yulan"));
    addLyric(first_);
    lyric->run();
    EXPECT_EQ(messages, (QStringList{"没有添加音乐文件,不能音乐预览！", "没有添加歌词文件,不能歌词预览！",
                                     "没有找到音乐文件,添加音乐文件后再进行歌词预览！"}));
    addSong(song_);
    EXPECT_EQ(music->entryRefusal(), QString());
    EXPECT_EQ(lyric->entryRefusal(), QString());

    messages.clear();
    // Nothing is chosen here. The lyric mode checks its lyric before its song, so its second play
    // only complains about the song.
    music->prepare();
    music->playCommand();
    lyric->prepare();
    lyric->playCommand();
    lyric->chooseLyric(0);
    lyric->playCommand();
    EXPECT_EQ(messages, (QStringList{"没有选择音乐文件！", "没有选择歌词文件！",
                                     "没有选择音乐文件！选择音乐文件后再进行歌词预览"}));
    EXPECT_FALSE(music->timerRunning());
    EXPECT_FALSE(lyric->timerRunning());
}

// The second song and the second lyric are rows whose files were never written.
TEST_F(AudioPreviewTest, OpeningClearsTheWindowAndTheMusicPreviewForgetsOldLines) {
    addSong(song_);
    addSong(dir_.filePath("不见了.mp3"));
    addLyric(first_);
    addLyric(dir_.filePath("不见了.lrc"));
    auto w = window(AudioPreviewWindow::Mode::Music);
    w->prepare();
    w->chooseSong(0);
    w->chooseLyric(0);
    w->playCommand();
    at(1600, *w);  // stamped 00:01.50
    EXPECT_EQ(w->lyricText(), QStringLiteral("第一句"));

    // Reopening stops the song and clears every field and choice.
    w->prepare();
    EXPECT_FALSE(w->timerRunning());
    EXPECT_EQ(w->songChoice(), -1);
    EXPECT_EQ(w->lyricChoice(), -1);
    // The combo boxes keep every row, including the missing file, but show no selection.
    EXPECT_EQ(child<QComboBox>(*w, "suiComboBox_yinyue")->count(), 2);
    EXPECT_EQ(child<QComboBox>(*w, "suiComboBox_yinyue")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(*w, "suiComboBox_geci")->itemText(1), QStringLiteral("不见了"));
    EXPECT_EQ(child<QLineEdit>(*w, "suiEdit_xuanzhonggeci")->text(), QString());
    EXPECT_EQ(w->lengthText(), QStringLiteral("00:00"));
    // The count of timed lines read from the lyric is reset to "0".
    EXPECT_EQ(w->board().text(QStringLiteral("Edit_shijian_lrc_num")), QStringLiteral("0"));
    // The lines read before do not come up over a song played without a lyric.
    EXPECT_EQ(main.table(kTimedLyricTable).count(), 0);
    w->chooseSong(0);
    // The clock is re-based so that at(1200) means 1.2 s into this play.
    start = now;
    w->playCommand();
    at(1200, *w);
    EXPECT_EQ(w->positionText(), QStringLiteral("00:01"));
    EXPECT_EQ(w->lyricText(), QString());

    // A song or lyric that is gone says so and plays nothing.
    messages.clear();
    // Choosing the missing song reports it at once (messages[0]) and starts nothing. Play reports
    // again (messages[1]), and choosing the missing lyric gives messages[2].
    w->chooseSong(1);
    EXPECT_FALSE(w->timerRunning());
    w->playCommand();
    EXPECT_FALSE(w->timerRunning());
    w->chooseLyric(1);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("不见了.mp3"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[2].contains(QStringLiteral("不见了.lrc"))) << messages[2].toStdString();
    EXPECT_EQ(main.table(kTimedLyricTable).count(), 0);
}

// Milliseconds are cut down to whole seconds (59999 gives 00:59), and minutes are not folded into
// hours (3605000 gives 60:05).
TEST(PreviewTimeText, WholeSecondsAsMinutesAndSeconds) {
    EXPECT_EQ(previewTimeText(0), QStringLiteral("00:00"));
    EXPECT_EQ(previewTimeText(59999), QStringLiteral("00:59"));
    EXPECT_EQ(previewTimeText(61000), QStringLiteral("01:01"));
    EXPECT_EQ(previewTimeText(3600000 + 5000), QStringLiteral("60:05"));
}

}  // namespace
}  // namespace kvm::audio
