#include "player/audio_player.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "media/mp3_length.h"
#include "counting_output.h"
#include "test_support.h"
#include "tone_mp3.h"

namespace kvm::audio {
namespace {

class AudioPlayerTest : public ::testing::Test {
protected:
    QString tone(const QString& name, const test::ToneMp3& t) {
        const QString path = dir_.filePath(name);
        QString error;
        EXPECT_TRUE(test::writeToneMp3(path, t, &error)) << error.toStdString();
        return path;
    }
    QString tone(const QString& name, double seconds) {
        test::ToneMp3 t;
        t.seconds = seconds;
        return tone(name, t);
    }
    QTemporaryDir dir_;
};

TEST_F(AudioPlayerTest, SilentClockRunsAtRealSpeed) {
    AudioPlayer player(AudioPlayer::Output::Silent);
    QString problem;
    ASSERT_TRUE(player.open(tone("a.mp3", 6.0), &problem)) << problem.toStdString();
    EXPECT_FALSE(player.hasSound());
    // The clock's reading is bracketed by readings of a steady clock taken
    // just before and after, so a busy machine pausing the test anywhere
    // cannot make it look wrong.
    const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    const auto beforePlay = std::chrono::steady_clock::now();
    player.play();
    const auto afterPlay = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto beforeRead = std::chrono::steady_clock::now();
    const qint64 position = player.positionMs();
    const auto afterRead = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GE(double(position), ms(afterPlay, beforeRead) * 0.98 - 5);
    EXPECT_LE(double(position), ms(beforePlay, afterRead) * 1.02 + 5);
    EXPECT_GE(position, 2940);
}

struct DecodeCase {
    const char* name;
    double seconds;
    int sampleRate;
    int channels;
    int vbrQuality;
    bool xing;
};

// The player's PCM is the whole song: as many samples as the MP3 frames
// count, give or take the one frame the encoder's delay and padding move.
TEST_F(AudioPlayerTest, DecodesAsManySamplesAsTheSongMeasures) {
    const DecodeCase cases[] = {
        {"mono 44.1 kHz CBR", 4.0, 44100, 1, -1, true},
        {"stereo 48 kHz VBR", 3.3, 48000, 2, 3, true},
        {"22.05 kHz without Xing frame", 2.5, 22050, 1, -1, false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ToneMp3 t;
        t.seconds = c.seconds;
        t.sampleRate = c.sampleRate;
        t.channels = c.channels;
        t.vbrQuality = c.vbrQuality;
        t.xingHeader = c.xing;
        const QString path = tone(QString::fromUtf8(c.name) + ".mp3", t);
        long long measured = 0;
        QString error;
        ASSERT_TRUE(measureMp3Length(path, &measured, &error)) << error.toStdString();

        AudioPlayer player(AudioPlayer::Output::Silent);
        ASSERT_TRUE(player.open(path, &error)) << error.toStdString();
        EXPECT_EQ(player.lengthMs(), measured);
        ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
        ASSERT_EQ(player.sampleRate(), c.sampleRate);
        const double frameMs = (c.sampleRate >= 32000 ? 1152.0 : 576.0) * 1000.0 / c.sampleRate;
        const double decodedMs = double(player.decodedFrames()) * 1000.0 / c.sampleRate;
        EXPECT_NEAR(decodedMs, double(measured), frameMs);
        // What the clock plays (the PCM handed on) is the same length.
        EXPECT_NEAR(double(player.decodedMs()), double(measured), frameMs + 1);
    }
}

TEST_F(AudioPlayerTest, RefusesFilesItCannotPlayWithAMessage) {
    const QString good = tone("good.mp3", 1.0);
    test::ProgramFolder folder;
    folder.write("empty.mp3", QByteArray());
    folder.write("text.mp3", QByteArray("这不是一首歌\n").repeated(200));
    QByteArray noise;
    for (int i = 0; i < 40000; ++i) noise.append(char((i * 7919) ^ (i >> 3)));
    folder.write("noise.mp3", noise);
    QDir().mkpath(folder.path("folder.mp3"));

    const QString bad[] = {folder.path("missing.mp3"), folder.path("empty.mp3"), folder.path("text.mp3"),
                           folder.path("noise.mp3"), folder.path("folder.mp3"), QString()};
    AudioPlayer player(AudioPlayer::Output::Silent);
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        // A good song open before must not survive a failed open.
        QString problem;
        ASSERT_TRUE(player.open(good, &problem));
        problem.clear();
        EXPECT_FALSE(player.open(path, &problem));
        EXPECT_TRUE(problem.startsWith(QStringLiteral("无法播放音乐文件"))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(path)));
        EXPECT_FALSE(test::hasEnglishProse(problem)) << problem.toStdString();
        EXPECT_FALSE(player.isOpen());
        player.play();
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.positionMs(), 0);
        EXPECT_EQ(player.lengthMs(), 0);
    }
}

TEST_F(AudioPlayerTest, PauseSeekStopAndTheEndFollowTheClock) {
    qint64 now = 1000;
    AudioPlayer player(AudioPlayer::Output::Silent);
    player.setSilentClock([&] { return now; });
    QString problem;
    ASSERT_TRUE(player.open(tone("b.mp3", 2.0), &problem)) << problem.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
    QSignalSpy finished(&player, &AudioPlayer::finished);

    player.play();
    now += 700;
    EXPECT_EQ(player.positionMs(), 700);
    player.pause();
    now += 5000;
    EXPECT_EQ(player.positionMs(), 700);
    EXPECT_FALSE(player.isPlaying());
    player.play();
    now += 100;
    EXPECT_EQ(player.positionMs(), 800);
    player.seek(1500);
    now += 200;
    EXPECT_EQ(player.positionMs(), 1700);
    player.poll();
    EXPECT_EQ(finished.count(), 0);

    now += 5000;  // far past the end: the clock stops there
    EXPECT_EQ(player.positionMs(), player.decodedMs());
    player.poll();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(player.isPlaying());

    // Playing again after the end starts over.
    player.play();
    now += 300;
    EXPECT_EQ(player.positionMs(), 300);
    player.stop();
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_FALSE(player.isPlaying());
}

// The window thread stops answering for 1.5 s (a slow paint, a modal box, a
// busy machine) while a song plays: the device must go on playing without a
// gap, and the clock must show what was heard.
TEST_F(AudioPlayerTest, SoundGoesOnWhileTheWindowThreadIsBlocked) {
    auto output = std::make_unique<test::CountingOutput>();
    test::CountingOutput* device = output.get();
    AudioPlayer player(std::move(output));
    QString problem;
    ASSERT_TRUE(player.open(tone("c.mp3", 6.0), &problem)) << problem.toStdString();
    ASSERT_TRUE(player.hasSound());
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > device->rate() / 2; }));
    const test::CountingOutput::Counts before = device->counts();
    const qint64 positionBefore = player.positionMs();
    const auto blockedAt = std::chrono::steady_clock::now();

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const test::CountingOutput::Counts after = device->counts();
    const qint64 positionAfter = player.positionMs();
    // As long as the window was really held up, however long a busy
    // machine made the sleep.
    const double blocked =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - blockedAt).count();
    const double rate = device->rate();
    EXPECT_LT((after.starved - before.starved) * 1000.0 / rate, 20.0) << "ms of silence while the window was blocked";
    EXPECT_NEAR((after.played - before.played) * 1000.0 / rate, blocked, 60.0);
    EXPECT_NEAR(double(positionAfter - positionBefore), blocked, 60.0);
    EXPECT_EQ(after.opened, 1);
}

// The sound server goes away in the middle of the song: the clock goes on
// from where the sound stopped, the user hears of it once, and the next play
// after the server is back plays through it again.
TEST_F(AudioPlayerTest, AServerThatGoesAwayKeepsTheClockAndIsFoundAgainAtTheNextPlay) {
    auto output = std::make_unique<test::CountingOutput>();
    test::CountingOutput* device = output.get();
    AudioPlayer player(std::move(output));
    QSignalSpy problems(&player, &AudioPlayer::problem);
    QString problem;
    ASSERT_TRUE(player.open(tone("d.mp3", 8.0), &problem)) << problem.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.positionMs() >= 800; }));

    device->goAway();
    const qint64 atLoss = player.positionMs();
    const auto lostAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::waitUntil([&] { return problems.count() > 0; }));
    EXPECT_FALSE(player.hasSound());
    EXPECT_TRUE(player.isPlaying());
    const qint64 told = player.positionMs();
    const auto toldAt = std::chrono::steady_clock::now();
    EXPECT_GE(told, atLoss);
    // The song went on from the loss, not from somewhere else.
    const double sinceLoss = std::chrono::duration<double, std::milli>(toldAt - lostAt).count();
    EXPECT_LT(told, atLoss + sinceLoss + 400);
    // Silently, the clock keeps real time and nobody is told again.
    test::waitUntil([] { return false; }, 700);
    const double waited =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - toldAt).count();
    EXPECT_NEAR(double(player.positionMs() - told), waited, 120.0);
    EXPECT_EQ(problems.count(), 1);
    const QString text = problems.first().first().toString();
    EXPECT_TRUE(text.contains(QStringLiteral("无声"))) << text.toStdString();
    EXPECT_FALSE(test::hasEnglishProse(text));

    // Still gone: playing again stays silent, without a new message.
    player.pause();
    player.play();
    EXPECT_FALSE(player.hasSound());
    player.pause();

    device->comeBack();
    const qint64 pausedAt = player.positionMs();
    const qint64 playedBefore = device->counts().played;
    player.play();
    EXPECT_TRUE(player.hasSound());
    EXPECT_EQ(device->counts().opened, 2);
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > playedBefore + device->rate() / 2; }));
    EXPECT_GE(player.positionMs(), pausedAt + 400);
    EXPECT_EQ(problems.count(), 1);
}

// The message about the lost server waits for the user (a modal box with an
// event loop of its own) while the song ends and the window closes it.
TEST_F(AudioPlayerTest, TheSongMayEndAndCloseWhileTheLossIsBeingTold) {
    auto output = std::make_unique<test::CountingOutput>();
    test::CountingOutput* device = output.get();
    AudioPlayer player(std::move(output));
    qint64 now = 0;
    player.setSilentClock([&] { return now; });
    QString problem;
    ASSERT_TRUE(player.open(tone("e.mp3", 3.0), &problem)) << problem.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
    int told = 0;
    QObject::connect(&player, &AudioPlayer::finished, [&] { player.close(); });
    QObject::connect(&player, &AudioPlayer::problem, [&] {
        ++told;
        now += 60000;  // the box stays open past the song's end
        player.poll();
    });
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > device->rate() / 4; }));
    device->goAway();
    ASSERT_TRUE(test::waitUntil([&] { return told > 0; }));
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());
    player.poll();
    EXPECT_EQ(told, 1);
}

// A server that plays nothing for a few seconds without an error (a busy
// machine) is slow, not lost: the stream stays, nobody is told, and the song
// goes on from where it stood when the server catches up.
TEST_F(AudioPlayerTest, ASlowServerIsWaitedForAndPlaysOn) {
    auto output = std::make_unique<test::CountingOutput>();
    test::CountingOutput* device = output.get();
    AudioPlayer player(std::move(output));
    QSignalSpy problems(&player, &AudioPlayer::problem);
    QString problem;
    ASSERT_TRUE(player.open(tone("f.mp3", 10.0), &problem)) << problem.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }));
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > device->rate() / 2; }));

    device->stall();
    const qint64 heard = device->counts().played;
    ASSERT_TRUE(test::waitUntil([&] { return device->stallSeenMs() >= 3000; }, 30000));
    EXPECT_EQ(problems.count(), 0);
    EXPECT_TRUE(player.hasSound());
    EXPECT_TRUE(player.isPlaying());
    // The clock shows what was heard, not the time that passed.
    EXPECT_LE(player.positionMs(), heard * 1000 / device->rate() + 1000);

    device->resume();
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > heard + device->rate() / 2; }));
    EXPECT_EQ(device->counts().opened, 1);
    EXPECT_EQ(problems.count(), 0);
    EXPECT_TRUE(player.hasSound());
}

}  // namespace
}  // namespace kvm::audio
