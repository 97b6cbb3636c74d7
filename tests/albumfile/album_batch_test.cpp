/*
 * Runs the batch tool against a scratch program folder. It checks that an album saved to a file
 * and opened again gives the same printed tables and the same frames. It also checks that opening
 * an album leaves out missing photos and rejects a malformed file. Before each test the fixture
 * writes the album content, three JPEG photos, a three-second MP3 and a two-line LRC into the
 * folder's in/ directory. batch adds the program folder to every command line.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace {

// Name -> digest of every frame of an image-sequence album.
std::map<QString, QByteArray> frameDigests(const QString& folder) {
    // Frames are keyed by file name in an ordered map, so comparing two maps checks names and
    // contents regardless of listing order. Files that cannot be opened are skipped.
    std::map<QString, QByteArray> digests;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) digests[name] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return digests;
}

}  // namespace

// Albums saved and opened by the batch tool: an opened album is the album
// that was saved, down to its frames.
class AlbumBatch : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString runtime = pf.path(QStringLiteral("runtime"));
    QStringList photos;
    QString song = pf.path(QStringLiteral("in/song.mp3"));
    QString lrc = pf.path(QStringLiteral("in/song.lrc"));

    void SetUp() override {
        QDir().mkpath(runtime);
        test::writeSmallAlbumContent(pf);
        const QColor colours[] = {Qt::red, Qt::blue, Qt::yellow};
        for (int i = 0; i < 3; ++i) {
            photos << pf.path(QStringLiteral("in/photo%1.jpg").arg(i));
            // The middle photo is a 600 × 900 portrait; the other two are 1600 × 900, and each
            // gets its own colour from colours.
            test::writeFile(photos.back(), test::makeJpeg(i == 1 ? QSize(600, 900) : QSize(1600, 900), test::JpegKind::Baseline,
                                                          1, colours[i], Qt::darkGray));
        }
        ASSERT_TRUE(test::writeMp3(song.toStdString(), 3.0));
        test::writeFile(lrc, "[00:00.50]第一行\n[00:02.00]second line\n");
    }
    test::BatchRun batch(const QStringList& args) {
        return test::runBatch(QStringList{"--program-folder", pf.path()} + args, runtime, 120000);
    }
};

TEST_F(AlbumBatch, AnOpenedAlbumMakesTheSameTablesAndFrames) {
    const QString album = pf.path(QStringLiteral("albums/mine.kvmalbum"));
    QDir().mkpath(pf.path(QStringLiteral("albums")));
    const test::BatchRun made =
        batch(QStringList{"--seed", "5", "--print-tables", "--photos"} + photos +
              QStringList{"--music", song, "--lrc", lrc, "--crop", "1:100,0,1200,675", "--text-effect",
                          "你好@00:01@congzuoxiangyou@colour=#FF00FF", "--save-album", album, "--kind", "XLTP", "--size",
                          "320x176", "--out", pf.path(QStringLiteral("before"))});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    ASSERT_TRUE(QFile::exists(album));

    const test::BatchRun opened = batch({"--open-album", album, "--print-tables", "--kind", "XLTP", "--size", "320x176",
                                         "--out", pf.path(QStringLiteral("after"))});
    ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
    // The printed tables come before the path of the album made.
    EXPECT_EQ(opened.out.section(pf.path(QStringLiteral("after")), 0, 0),
              made.out.section(pf.path(QStringLiteral("before")), 0, 0));
    const auto before = frameDigests(pf.path(QStringLiteral("before")));
    const auto after = frameDigests(pf.path(QStringLiteral("after")));
    // The size check stops two empty or nearly empty output folders from passing the equality
    // below.
    ASSERT_GT(before.size(), 300u);
    EXPECT_TRUE(before == after) << before.size() << " frames before, " << after.size() << " after";

    // Saved again from the opened album, the file opens to the same album.
    const QString again = pf.path(QStringLiteral("albums/again.kvmalbum"));
    const test::BatchRun resaved = batch({"--open-album", album, "--save-album", again, "--print-tables"});
    ASSERT_EQ(resaved.code, 0) << resaved.err.toStdString();
    // This run has no --out, so its whole output is compared with the table part of the first run.
    EXPECT_EQ(resaved.out, made.out.section(pf.path(QStringLiteral("before")), 0, 0));
}

TEST_F(AlbumBatch, MissingPhotosAreLeftOutAndNamedAndBadFilesExitOne) {
    const QString album = pf.path(QStringLiteral("mine.kvmalbum"));
    ASSERT_EQ(batch(QStringList{"--seed", "5", "--photos"} + photos + QStringList{"--save-album", album}).code, 0);
    // The third photo is deleted only after the album was saved, so the album still names it when
    // opened.
    QFile::remove(photos[2]);
    const test::BatchRun opened = batch({"--open-album", album, "--print-tables"});
    ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.err.contains(QStringLiteral("找不到文件，已从相册中略去"))) << opened.err.toStdString();
    // The missing path must appear in native form on the error stream and nowhere in the printed
    // tables, while the first photo's path still appears there.
    EXPECT_TRUE(opened.err.contains(QDir::toNativeSeparators(photos[2])));
    EXPECT_FALSE(opened.out.contains(photos[2]));
    EXPECT_TRUE(opened.out.contains(photos[0]));

    const QString junk = pf.path(QStringLiteral("junk.kvmalbum"));
    // A file that is not an album, made of five plain bytes, must make the tool exit with 1 and
    // name the file.
    test::writeFile(junk, "hello");
    const test::BatchRun bad = batch({"--open-album", junk, "--print-tables"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QDir::toNativeSeparators(junk))) << bad.err.toStdString();
}

}  // namespace kvm
