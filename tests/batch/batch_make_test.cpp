/*
 * Runs whole productions through the batch tool on one 1600 x 900 photo and the small album
 * content, then checks the results by probing or decoding the output. The runs cover a DVD with
 * music, an AVI at a chosen size, picture sequences, a DVD disc image read back by lsdvd, and
 * working folders that are kept or cleared. Each run uses seed 1, and the helper trims standard
 * output, which names the files made. Refused sizes and kinds must exit with code 2. A missing
 * disc-image tool gives code 1, and the album is still written.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

namespace kvm {

// Whole productions through the batch tool, checked by decoding the output.
class BatchMake : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString photo = pf.path(QStringLiteral("in/photo.jpg"));

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        test::writeFile(photo, test::makeJpeg({1600, 900}));
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
    }
    using Run = test::BatchRun;
    Run batch(const QStringList& args) {
        Run r = test::runBatch(QStringList{"--program-folder", pf.path(), "--seed", "1", "--photos", photo} + args,
                               pf.path(QStringLiteral("runtime")));
        r.out = r.out.trimmed();
        return r;
    }
};

TEST_F(BatchMake, DvdWithMusicHasEveryFrameAndTheMusicCutToTheAlbum) {
    const std::string song = pf.path(QStringLiteral("in/song.mp3")).toStdString();
    // A 3 s song against an 8 s album.
    ASSERT_TRUE(test::writeMp3(song, 3.0));
    const QString out = pf.path(QStringLiteral("out/album.mpg"));
    QDir().mkpath(pf.path(QStringLiteral("out")));
    // A name typed with its extension keeps one.
    const Run r = batch({"--music", QString::fromStdString(song), "--kind", "DVD", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The one output line is the album path in native separators.
    EXPECT_EQ(r.out, QDir::toNativeSeparators(out));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Conversion ended.")));
    // By default a DVD is the disc player's stream; no image unless asked.
    EXPECT_TRUE(r.err.contains(QStringLiteral("以 720x576 编码 DVD（影碟机光盘）"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("out/album.iso"))));
    const test::MediaInfo info = test::probeMedia(out.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.videoCodec, "mpeg2video");
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 576);
    EXPECT_EQ(info.frames, 200);  // opening picture, 100 template frames, 99 of the ending
    EXPECT_FALSE(info.audioCodec.empty());
    EXPECT_NEAR(info.audioSeconds(), 8.0, 0.2);  // silence after the song, cut at the album's end
}

TEST_F(BatchMake, AviAtAChosenSizeAndImageSequences) {
    // No extension is given here, so .avi is appended.
    const QString avi = pf.path(QStringLiteral("album"));
    const Run a = batch({"--kind", "AVI", "--size", "640x368", "--quality", "yiban_huazhi", "--out", avi});
    ASSERT_EQ(a.code, 0) << a.err.toStdString();
    EXPECT_TRUE(a.err.contains(QStringLiteral("以 640x368 编码 AVI"))) << a.err.toStdString();
    const test::MediaInfo info = test::probeMedia((avi + QStringLiteral(".avi")).toStdString());
    EXPECT_EQ(info.container, "avi");
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 368);
    EXPECT_EQ(info.frames, 200);
    // Without --music there is no audio stream.
    EXPECT_TRUE(info.audioCodec.empty());

    const QString folder = pf.path(QStringLiteral("frames"));
    const Run s = batch({"--kind", "XLTP", "--format", "BMP", "--size", "320x176", "--out", folder});
    ASSERT_EQ(s.code, 0) << s.err.toStdString();
    const QStringList pictures = QDir(folder).entryList(QDir::Files);
    // One picture per frame, with names numbered from 01 upward.
    EXPECT_EQ(pictures.size(), 200);
    EXPECT_TRUE(pictures.contains(QStringLiteral("01.BMP")));
    // The folder now exists: a second run refuses it.
    const Run again = batch({"--kind", "XLTP", "--out", folder});
    EXPECT_NE(again.code, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("输入的文件名存在")));
    // Not a VCD size: the sizes VCD offers are listed.
    const Run notOffered = batch({"--kind", "VCD", "--size", "1920x1080", "--out", avi});
    EXPECT_EQ(notOffered.code, 2);
    EXPECT_TRUE(notOffered.err.contains(QStringLiteral("1280x720"))) << notOffered.err.toStdString();
    EXPECT_TRUE(notOffered.err.contains(QStringLiteral("352x288"))) << notOffered.err.toStdString();
    EXPECT_TRUE(notOffered.err.contains(QStringLiteral("可选的尺寸"))) << notOffered.err.toStdString();
    // Normal quality stops at 1280 x 720: a larger size is refused, not shrunk.
    const Run capped = batch({"--kind", "AVI", "--size", "1920x1080", "--quality", "yiban_huazhi", "--out", avi});
    EXPECT_EQ(capped.code, 2);
    EXPECT_TRUE(capped.err.contains(QStringLiteral("最大为 1280x720"))) << capped.err.toStdString();
}

TEST_F(BatchMake, DiscImageIsWrittenBesideTheAlbumAtTheDiscSizeOnly) {
    QDir().mkpath(pf.path(QStringLiteral("out")));
    // A name with a space and non-ASCII letters; the image takes the same stem with .iso.
    const QString out = pf.path(QStringLiteral("out/相册 1.mpg"));
    const Run r = batch({"--kind", "DVD", "--disc-image", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString iso = pf.path(QStringLiteral("out/相册 1.iso"));
    // Standard output lists the album, the folder ending in _DVD and the image, one per line.
    EXPECT_EQ(r.out.split(QLatin1Char('\n')),
              (QStringList{out, pf.path(QStringLiteral("out/相册 1_DVD")), iso}));
    // The title is the album: 200 frames of 25 a second in one chapter (one
    // template; the ending that follows it starts none).
    QProcess lsdvd;
    // lsdvd -c prints each title's length and chapter count; the pattern below takes the seconds
    // of title 01 and its number of chapters.
    lsdvd.start(QStringLiteral("lsdvd"), {QStringLiteral("-c"), iso});
    ASSERT_TRUE(lsdvd.waitForFinished(30000));
    const QString title = QString::fromUtf8(lsdvd.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Title: 01, Length: 00:00:([\\d.]+) Chapters: (\\d+)")).match(title);
    ASSERT_TRUE(m.hasMatch()) << title.toStdString();
    // 200 frames at 25 a second is 8 s, with one second of slack.
    EXPECT_NEAR(m.captured(1).toDouble(), 8.0, 1.0);
    EXPECT_EQ(m.captured(2).toInt(), 1);

    // Only the disc sizes of the disc kinds make an image.
    const Run avi = batch({"--kind", "AVI", "--disc-image", "--out", pf.path(QStringLiteral("out/a"))});
    EXPECT_EQ(avi.code, 2);
    EXPECT_TRUE(avi.err.contains(QStringLiteral("--disc-image 只能用于 --kind VCD、SVCD 或 DVD"))) << avi.err.toStdString();
    // A DVD at any size other than 720x576 cannot make an image.
    const Run big = batch({"--kind", "DVD", "--size", "1920x1080", "--disc-image", "--out", pf.path(QStringLiteral("out/b"))});
    EXPECT_EQ(big.code, 2);
    EXPECT_TRUE(big.err.contains(QStringLiteral("需要 DVD PAL 光盘的大小 720x576"))) << big.err.toStdString();

    // Without the image tools the album is still made, and the message
    // names the package to install.
    QProcessEnvironment noTools = QProcessEnvironment::systemEnvironment();
    // PATH holds only the runtime folder, so no image tool can be found.
    noTools.insert(QStringLiteral("PATH"), pf.path(QStringLiteral("runtime")));
    const QString vcd = pf.path(QStringLiteral("out/v.mpg"));
    const Run missing = test::runBatch(QStringList{"--program-folder", pf.path(), "--seed", "1", "--photos", photo,
                                                   "--kind", "VCD", "--system", "NTSC", "--disc-image", "--out", vcd},
                                       pf.path(QStringLiteral("runtime")), 300000, noTools);
    // Code 1 with the album still named on standard output: only the image step failed.
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("本机没有安装软件包 vcdimager"))) << missing.err.toStdString();
    EXPECT_EQ(missing.out.trimmed(), vcd);
    const test::MediaInfo made = test::probeMedia(vcd.toStdString());
    // An NTSC VCD is 352 x 240.
    EXPECT_EQ(made.width, 352);
    EXPECT_EQ(made.height, 240);
    // No .bin image is left behind.
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("out/v.bin"))));
}

TEST_F(BatchMake, KeepWorkingFoldersLeavesThemForALook) {
    const QString folder = pf.path(QStringLiteral("frames"));
    const Run kept = batch({"--kind", "XLTP", "--size", "320x176", "--out", folder, "--keep-working-folders"});
    ASSERT_EQ(kept.code, 0) << kept.err.toStdString();
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1")));
    // A run without --keep-working-folders, here one that only prints tables, removes the folders
    // left by the previous run.
    const Run cleaned = batch({"--print-tables"});
    ASSERT_EQ(cleaned.code, 0) << cleaned.err.toStdString();
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1")));
}

}  // namespace kvm
