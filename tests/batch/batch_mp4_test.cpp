/*
 * Makes an NTSC MP4 album from one photo and a 12-second song with the batch tool, then reads the
 * file back. It checks the codecs, picture size, frame count and length, that the audio is cut to
 * the video, the H.264 and AAC profiles, and that the index box comes before the media data.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "mcl/mcl_mp4_probe.h"
#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

// An MP4 album with a song, made by the batch tool and read back.
TEST(BatchMp4, NtscAlbumWithMusicIsH264HighAndAacCutToThePictures) {
    test::ProgramFolder pf;
    test::writeSmallAlbumContent(pf);
    const QString photo = pf.path(QStringLiteral("in/photo.jpg"));
    test::writeFile(photo, test::makeJpeg({1600, 900}));
    const std::string song = pf.path(QStringLiteral("in/song.mp3")).toStdString();
    ASSERT_TRUE(test::writeMp3(song, 12.0));
    QDir().mkpath(pf.path(QStringLiteral("runtime")));
    const QString out = pf.path(QStringLiteral("out/album"));
    QDir().mkpath(pf.path(QStringLiteral("out")));

    // The output is named without an extension. The tool adds ".mp4", which the checks below
    // expect, and prints the resulting path on standard output.
    const test::BatchRun r = test::runBatch(
        {"--program-folder", pf.path(), "--seed", "1", "--photos", photo, "--music", QString::fromStdString(song),
         "--kind", "MP4", "--system", "NTSC", "--quality", "yiban_huazhi", "--size", "1280x720", "--out", out},
        pf.path(QStringLiteral("runtime")));
    // runBatch returns code -1 when the tool did not finish in time, so a hang is reported on its
    // own rather than as a wrong exit code.
    ASSERT_NE(r.code, -1) << "the batch tool did not finish";
    const QString& err = r.err;
    ASSERT_EQ(r.code, 0) << err.toStdString();
    const QString file = out + QStringLiteral(".mp4");
    // The printed path uses the platform's separators, so the expected path is converted the same
    // way.
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(file));
    EXPECT_TRUE(err.contains(QStringLiteral("以 1280x720 编码 MP4"))) << err.toStdString();

    const test::MediaInfo m = test::probeMedia(file.toStdString());
    ASSERT_TRUE(m.opened);
    EXPECT_EQ(m.videoCodec, "h264");
    EXPECT_EQ(m.audioCodec, "aac");
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 720);
    // 200 entries of 1/25 s at 29.97 frames a second.
    EXPECT_EQ(m.frames, 240);
    // 240 frames at 29.97 a second last about 8.008 s, within 0.01 of 8.0.
    EXPECT_NEAR(m.videoSeconds(), 8.0, 0.01);
    EXPECT_EQ(m.sampleRate, 48000);
    EXPECT_NEAR(m.audioSeconds(), m.videoSeconds(), 0.03);  // the 12 s song is cut
    const test::Mp4Facts f = test::probeMp4(file.toStdString());
    EXPECT_EQ(f.videoProfile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(f.videoLevel, 31);
    EXPECT_EQ(f.audioProfile, FF_PROFILE_AAC_LOW);
    // With both box indexes below, moov must sit ahead of mdat. The check that follows also
    // requires moov to be found at all, since the comparison alone could hold when moov is absent.
    EXPECT_LT(f.boxIndex("moov"), f.boxIndex("mdat"));
    EXPECT_GE(f.boxIndex("moov"), 0);
}

}  // namespace kvm
