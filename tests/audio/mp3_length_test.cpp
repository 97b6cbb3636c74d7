#include "media/mp3_length.h"

#include <gtest/gtest.h>
#include <random>

#include <QDir>

#include "album/media_rows.h"
#include "test_support.h"
#include "tone_mp3.h"

namespace kvm::audio {
namespace {

struct LengthCase {
    const char* name;
    test::ToneMp3 tone;
    const char* lengthText;
    long long frames;
};

// Samples per MPEG audio frame: 1152 for MPEG-1 (32 kHz and up), 576 below.
int samplesPerFrame(int sampleRate) { return sampleRate >= 32000 ? 1152 : 576; }

TEST(Mp3Length, CountsTheFramesOfEveryKindOfFile) {
    test::ToneMp3 cbr;
    cbr.seconds = 185.0;
    cbr.sampleRate = 8000;
    cbr.bitRate = 16000;

    test::ToneMp3 stereo;
    stereo.seconds = 59.9;
    stereo.channels = 2;
    stereo.bitRate = 128000;
    stereo.trailingId3v1 = true;

    // No Xing frame, so nothing in the file states the frame count, a large
    // tag in front and frames of very different sizes: any estimate from the
    // bit rate or the file size is far off.
    test::ToneMp3 vbr;
    vbr.seconds = 59.9;
    vbr.sampleRate = 22050;
    vbr.vbrQuality = 2;
    vbr.xingHeader = false;
    vbr.id3v2 = false;
    vbr.leadingTagBytes = 300000;
    vbr.quietThenNoisy = true;

    test::ToneMp3 vbrWithXing = vbr;
    vbrWithXing.seconds = 3.0;
    vbrWithXing.sampleRate = 48000;
    vbrWithXing.xingHeader = true;
    vbrWithXing.leadingTagBytes = 0;
    vbrWithXing.id3v2 = true;

    const LengthCase cases[] = {
        {"3:05 at 8 kHz", cbr, "00:03:05", 4625},
        {"59.9 s stereo with ID3v1", stereo, "00:00:59", 1475},
        {"59.9 s VBR, no Xing, big ID3v2", vbr, "00:00:59", 1475},
        {"3 s VBR at 48 kHz", vbrWithXing, "00:00:03", 75},
    };
    test::ProgramFolder folder;
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path(QStringLiteral("甜蜜蜜 %1.mp3").arg(&c - cases));
        QString error;
        ASSERT_TRUE(test::writeToneMp3(path, c.tone, &error)) << error.toStdString();

        long long ms = -1;
        ASSERT_TRUE(measureMp3Length(path, &ms, &error)) << error.toStdString();
        // The encoder adds its delay and pads the last frame: a few frames at
        // most beyond the samples written.
        const long long written = c.tone.sampleCount() * 1000 / c.tone.sampleRate;
        const long long slack = 4LL * samplesPerFrame(c.tone.sampleRate) * 1000 / c.tone.sampleRate;
        EXPECT_GE(ms, written);
        EXPECT_LE(ms, written + slack);
        EXPECT_EQ(musicLengthText(ms), QString::fromLatin1(c.lengthText));
        EXPECT_EQ(musicFrames(ms), c.frames);
    }
}

TEST(Mp3Length, FilesThatAreNotMp3sGiveAMessageNamingThem) {
    test::ProgramFolder folder;
    QByteArray wav(
        "RIFF\x24\x00\x01\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
        "\x02\x00\x10\x00" "data" "\x00\x00\x01\x00",  // "\x00da" would be one escape
        44);
    wav.append(QByteArray(65536, '\x11'));
    // MPEG-1 Layer II frames (128 kbit/s, 44.1 kHz, 417 bytes each) under an .mp3 name.
    QByteArray layer2;
    for (int i = 0; i < 60; ++i) {
        QByteArray frame(417, '\0');
        frame[0] = '\xFF';
        frame[1] = '\xFD';
        frame[2] = '\x80';
        frame[3] = '\xC0';
        layer2.append(frame);
    }
    std::mt19937 noise(20);
    QByteArray random(80000, '\0');
    for (char& c : random) c = static_cast<char>(noise() & 0xFF);
    const struct {
        const char* file;
        QByteArray content;
    } files[] = {
        {"empty.mp3", QByteArray()},
        {"text.mp3", QByteArray("[00:01.00]这不是音乐\n").repeated(200)},
        {"wave.mp3", wav},
        {"tag only.mp3", test::detail::paddingTag(2000)},
        {"random.mp3", QByteArray(50000, '\xA7')},
        {"noise.mp3", random},
        {"layer two.mp3", layer2},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        folder.write(QString::fromUtf8(f.file), f.content);
        long long ms = -1;
        QString error;
        EXPECT_FALSE(measureMp3Length(folder.path(QString::fromUtf8(f.file)), &ms, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(f.file))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("不是 MP3 歌曲"))) << error.toStdString();
    }
    long long ms = -1;
    QString error;
    EXPECT_FALSE(measureMp3Length(folder.path(QStringLiteral("missing.mp3")), &ms, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.mp3")));
    QDir(folder.path()).mkdir(QStringLiteral("folder.mp3"));
    EXPECT_FALSE(measureMp3Length(folder.path(QStringLiteral("folder.mp3")), &ms, &error));
}

TEST(Mp3Length, ATruncatedSongMeasuresWhatIsLeft) {
    test::ProgramFolder folder;
    test::ToneMp3 tone;
    tone.seconds = 10.0;
    QString error;
    const QString path = folder.path(QStringLiteral("cut.mp3"));
    ASSERT_TRUE(test::writeToneMp3(path, tone, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2 + 37);  // cut in the middle of a frame
    f.close();
    long long ms = -1;
    ASSERT_TRUE(measureMp3Length(path, &ms, &error)) << error.toStdString();
    EXPECT_GT(ms, 4000);
    EXPECT_LT(ms, 6000);
}

}  // namespace
}  // namespace kvm::audio
