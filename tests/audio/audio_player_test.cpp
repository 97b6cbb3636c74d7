#include "player/audio_player.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "media/mp3_length.h"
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
    const auto start = std::chrono::steady_clock::now();
    player.play();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const qint64 position = player.positionMs();
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(double(position), elapsed, elapsed * 0.02);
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
        ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }, 10000));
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
    ASSERT_TRUE(test::waitUntil([&] { return player.decodingDone(); }, 10000));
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

}  // namespace
}  // namespace kvm::audio
