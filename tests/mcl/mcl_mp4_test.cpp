/*
 * Checks the MP4 output of the conversion layer. Mp4Run ties a handle's video, audio and error
 * callbacks to two lists of files and converts into one named output, and the fixture writes the
 * test JPEGs. Each test reads the result back through probeMedia and probeMp4. They cover the
 * profile, level, colour space and box order for several systems and sizes, and how constant
 * quality drives file size. They also cover an H.264 encoder name that cannot be found, and the
 * level chosen for each size and rate.
 */
#include "mcl/mcl.h"
#include "mcl/mcl_mp4_probe.h"
#include "mcl/mcl_profile.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvm;

namespace {

// One conversion of JPEG frames and songs, answered from two lists.
struct Mp4Run {
    // Each run owns its handle and frees it in the destructor.
    MclHandle h = MclCreate();
    std::vector<std::string> video, audio;
    std::vector<int> errors;

    // The callbacks receive this as their user pointer, so the run must stay at this address until
    // the conversion ends.
    Mp4Run() {
        MclAssignVideoSource(h, &videoSource, this);
        MclAssignAudioSource(h, &audioSource, this);
        MclAssignError(h, &error, this);
    }
    ~Mp4Run() { MclFree(h); }
    // Any index outside the list answers "finished": with 10 entries, index 10 ends the source,
    // and so does a negative one.
    static void answer(MclSource s, int index, const std::vector<std::string>& list) {
        if (index >= 0 && size_t(index) < list.size()) MclSourceSetFile(s, list[size_t(index)].c_str());
        else MclSourceFinished(s);
    }
    static void videoSource(MclSource s, int i, void* user) { answer(s, i, static_cast<Mp4Run*>(user)->video); }
    static void audioSource(MclSource s, int i, void* user) { answer(s, i, static_cast<Mp4Run*>(user)->audio); }
    // Records every code and leaves the result as the layer passed it in.
    static void error(MclHandle, int code, int*, void* user) { static_cast<Mp4Run*>(user)->errors.push_back(code); }

    // Video and audio get the same name so both streams go into one file.
    bool convert(const std::string& out) {
        MclVideoSetFileName(h, out.c_str());
        MclAudioSetFileName(h, out.c_str());
        return MclConvert(h) == kMclTrue;
    }
};

// Puts the usual H.264 encoder back whatever a test did.
struct H264EncoderGuard {
    // The encoder name is set without a handle, so it holds across tests. As a local, this guard
    // restores it even when an ASSERT leaves the test early.
    ~H264EncoderGuard() { MclSetH264Encoder("libx264"); }
};

class MclMp4 : public ::testing::Test {
protected:
    kvm::test::ProgramFolder pf;
    std::string path(const QString& name) const { return pf.path(name).toStdString(); }
    // Plain frames step the hue by 37 degrees, so f0 is hue 0 and f1 is hue 37. Noise frames are
    // 640x368. The n and f prefixes keep both sets apart in one folder.
    std::vector<std::string> frames(int n, bool noise = false) const {
        std::vector<std::string> list;
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("%1%2.jpg").arg(noise ? "n" : "f").arg(i);
            if (noise) EXPECT_TRUE(kvm::test::writeNoiseJpeg(pf.path(name), 640, 368));
            else EXPECT_TRUE(kvm::test::writeJpeg(pf.path(name), QColor::fromHsv((i * 37) % 360, 200, 220)));
            list.push_back(path(name));
        }
        return list;
    }
};

}  // namespace

TEST_F(MclMp4, H264HighAndAacAtTheSizeRateAndLengthWithTheIndexFirst) {
    struct Case {
        const char* name;
        int system;
        int width, height;
        // Ten entries of 1/25 s make 0.4 s. At 25 fps that is 10 frames; at 30000/1001 it is 0.4 ×
        // 29.97 ≈ 11.99, so 12.
        int frames;  // from 10 entries of 1/25 s
        int level;
    };
    const Case cases[] = {
        {"PAL 480p", kMclSystemPal, 854, 480, 10, 30},
        {"NTSC 480p", kMclSystemNtsc, 854, 480, 12, 31},
        {"PAL 1080p", kMclSystemPal, 1920, 1080, 10, 40},
    };
    const std::vector<std::string> entries = frames(10);
    ASSERT_TRUE(kvm::test::writeMp3(path("song.mp3"), 2.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mp4Run run;
        run.video = entries;
        run.audio = {path("song.mp3")};
        ASSERT_EQ(MclSetFormatPreset(run.h, kMclFormatMp4, c.system), kMclTrue);
        MclAudioSetTruncateToVideo(run.h, kMclTrue);
        MclVideoSetFormat(run.h, 1920, 1080, 32);
        MclVideoSetOutputSize(run.h, c.width, c.height);
        // The preset decides the container, whatever the name says.
        const std::string out = path(QStringLiteral("%1.mpg").arg(c.name));
        ASSERT_TRUE(run.convert(out)) << MclGetErrorStr();

        const kvm::test::MediaInfo m = kvm::test::probeMedia(out);
        ASSERT_TRUE(m.opened);
        EXPECT_EQ(m.container.find("mp4") != std::string::npos, true) << m.container;
        EXPECT_EQ(m.videoCodec, "h264");
        EXPECT_EQ(m.audioCodec, "aac");
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.frames, c.frames);
        // The frame count follows the rate, so the length is 0.4 s for every system.
        EXPECT_NEAR(m.videoSeconds(), 0.4, 0.001);
        EXPECT_EQ(m.sampleRate, 48000);
        // The two-second song is cut where the video ends.
        EXPECT_NEAR(m.audioSeconds(), m.videoSeconds(), 0.03);
        // Entry 0 has hue 0. The slack of 10 levels allows for the lossy JPEG and H.264 steps.
        const QColor first = QColor::fromHsv(0, 200, 220);
        EXPECT_NEAR(m.firstColour.red(), first.red(), 10);
        EXPECT_NEAR(m.firstColour.green(), first.green(), 10);
        EXPECT_NEAR(m.firstColour.blue(), first.blue(), 10);

        const kvm::test::Mp4Facts f = kvm::test::probeMp4(out);
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(f.videoProfile, FF_PROFILE_H264_HIGH);
        EXPECT_EQ(f.videoLevel, c.level);
        EXPECT_EQ(f.pixelFormat, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(f.colorSpace, AVCOL_SPC_SMPTE170M);
        EXPECT_EQ(f.audioProfile, FF_PROFILE_AAC_LOW);
        EXPECT_EQ(f.audioChannels, 2);
        // About 192 kb/s, with 20 kb/s either way.
        EXPECT_NEAR(double(f.audioBitRate), 192000.0, 20000.0);
        // The index comes before the media, so a download plays at once.
        ASSERT_GE(f.boxIndex("moov"), 0);
        ASSERT_GE(f.boxIndex("mdat"), 0);
        // moov must appear at a lower index than mdat in the box list.
        EXPECT_LT(f.boxIndex("moov"), f.boxIndex("mdat"));
    }
}

TEST_F(MclMp4, ConstantQualityDecidesTheSizeOfTheFile) {
    const std::vector<std::string> entries = frames(6, true);
    qint64 bytes[2] = {};
    // With x264, a higher CRF means lower quality, so 24 should give the smaller file.
    const int crf[2] = {20, 24};
    for (int i = 0; i < 2; ++i) {
        Mp4Run run;
        run.video = entries;
        MclSetFormatPreset(run.h, kMclFormatMp4, kMclSystemPal);
        ASSERT_EQ(MclVideoSetQuality(run.h, crf[i]), kMclTrue);
        const std::string out = path(QStringLiteral("crf%1.mp4").arg(crf[i]));
        ASSERT_TRUE(run.convert(out)) << MclGetErrorStr();
        bytes[i] = QFileInfo(QString::fromStdString(out)).size();
    }
    // Noise costs every bit the quality allows: CRF 24 needs clearly fewer.
    EXPECT_LT(double(bytes[1]), 0.9 * double(bytes[0])) << bytes[0] << " " << bytes[1];
    // A fresh handle: 52 and -1 are both refused, but only the first refusal's error code is
    // checked.
    MclHandle h = MclCreate();
    EXPECT_EQ(MclVideoSetQuality(h, 52), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorArgument);
    EXPECT_EQ(MclVideoSetQuality(h, -1), kMclFalse);
    MclFree(h);
}

TEST_F(MclMp4, WithoutTheH264EncoderNothingIsWrittenAndTheOtherKindsStillWork) {
    H264EncoderGuard restore;
    EXPECT_EQ(MclFormatAvailable(kMclFormatMp4), kMclTrue);
    EXPECT_EQ(MclFormatAvailable(kMclFormatMp4 + 1), kMclFalse);
    // An empty name is refused outright.
    EXPECT_EQ(MclSetH264Encoder(""), kMclFalse);
    // An unknown name is accepted here. The failure shows only through MclFormatAvailable, whose
    // error text names the encoder.
    ASSERT_EQ(MclSetH264Encoder("kalvimo_no_such_h264"), kMclTrue);
    EXPECT_EQ(MclFormatAvailable(kMclFormatMp4), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorEncoder);
    EXPECT_NE(std::string(MclGetErrorStr()).find("kalvimo_no_such_h264"), std::string::npos);

    const std::vector<std::string> entries = frames(3);
    {
        Mp4Run run;
        run.video = entries;
        MclSetFormatPreset(run.h, kMclFormatMp4, kMclSystemPal);
        // The conversion fails before anything is written: no file, and exactly one error
        // callback.
        EXPECT_FALSE(run.convert(path("none.mp4")));
        EXPECT_EQ(MclGetError(), kMclErrorEncoder);
        EXPECT_EQ(run.errors, std::vector<int>{kMclErrorEncoder});
        EXPECT_FALSE(QFile::exists(pf.path(QStringLiteral("none.mp4"))));
    }
    // DVD output does not depend on the H.264 encoder name and still converts all three entries.
    EXPECT_EQ(MclFormatAvailable(kMclFormatDvd), kMclTrue);
    Mp4Run dvd;
    dvd.video = entries;
    MclSetFormatPreset(dvd.h, kMclFormatDvd, kMclSystemPal);
    ASSERT_TRUE(dvd.convert(path("dvd.mpg"))) << MclGetErrorStr();
    EXPECT_EQ(kvm::test::probeMedia(path("dvd.mpg")).frames, 3);
}

TEST(MclMp4Level, TheLowestLevelThatHoldsTheSizeAndRate) {
    struct Case {
        mcl::Size size;
        AVRational rate;
        int level;
    };
    // NTSC is given as the exact 30000/1001.
    const AVRational pal{25, 1}, ntsc{30000, 1001};
    // The expected level is level_idc, e.g. 31 for 3.1. 0 stands where no level in the table holds
    // 8192x8192.
    const Case cases[] = {
        {{320, 176}, pal, 30},    {{854, 480}, pal, 30},     {{854, 480}, ntsc, 31},  {{1280, 720}, pal, 31},
        {{1280, 720}, ntsc, 31},  {{1920, 1080}, pal, 40},   {{1920, 1080}, ntsc, 40}, {{1920, 1080}, {60, 1}, 42},
        {{3840, 2160}, pal, 51},  {{8192, 8192}, pal, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mcl::h264LevelFor(c.size, c.rate), c.level) << c.size.width << "x" << c.size.height << "@"
                                                               << c.rate.num << "/" << c.rate.den;
}
