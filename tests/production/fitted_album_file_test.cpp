/*
 * Runs the batch program twice as child processes against one program folder. The first run builds
 * an album from two photos and a 14-second song with the length taken from the music, saves the
 * album file and renders its frames into one folder. The second run reopens that file and renders
 * into another folder, and the printed tables and the SHA-1 of every frame file must match. A
 * third run reopens the same file with the length set back to the photos, and the frame count must
 * drop to the templates' length.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <map>

#include "batch/batch_run.h"
#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace {

// Maps each regular file's name to the SHA-1 of its bytes; a file that cannot be opened is left
// out, so a missing frame shows up as a smaller map, not an error. std::map orders by name, so two
// maps are equal only when both folders hold the same names with the same contents.
std::map<QString, QByteArray> frameDigests(const QString& folder) {
    std::map<QString, QByteArray> digests;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) digests[name] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return digests;
}

}  // namespace

// The album's length from its songs is an album setting: saved with the
// album, and the album opened from the file is the same album, frame by frame.
TEST(FittedAlbumFile, OpenedAlbumKeepsItsLengthFromTheSongAndItsFrames) {
    test::ProgramFolder pf;
    // runBatch uses this as its working area, so it is created before the first run.
    const QString runtime = pf.path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    test::writeSmallAlbumContent(pf);
    QStringList photos;
    // The two photos have different colours, so frames from one photo do not hash like frames from
    // the other.
    for (int i = 0; i < 2; ++i) {
        photos << pf.path(QStringLiteral("in/photo%1.jpg").arg(i));
        test::writeFile(photos.back(), test::makeJpeg(QSize(1600, 900), test::JpegKind::Baseline, 1,
                                                      i ? Qt::blue : Qt::red, Qt::darkGray));
    }
    const QString song = pf.path(QStringLiteral("in/song.mp3"));
    ASSERT_TRUE(test::writeMp3(song.toStdString(), 14.0));
    // The songs' lengths are kept in the user's cache: here, in the test's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child processes get this variable; the test process keeps its own environment.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), pf.path(QStringLiteral("cache")));
    auto batch = [&](const QStringList& args) {
        // Every run shares the program folder, the runtime folder and this environment, so a later
        // run sees the cache written by an earlier one.
        return test::runBatch(QStringList{"--program-folder", pf.path()} + args, runtime, 120000, env);
    };
    const QString album = pf.path(QStringLiteral("fitted.kvmalbum"));
    const test::BatchRun made =
        batch(QStringList{"--seed", "5", "--photos"} + photos +
              QStringList{"--music", song, "--length", "music", "--save-album", album, "--print-tables", "--kind", "XLTP",
                          "--size", "320x176", "--out", pf.path(QStringLiteral("before"))});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("# 模板时间"))) << made.out.toStdString();

    const test::BatchRun opened = batch({"--open-album", album, "--print-tables", "--kind", "XLTP", "--size", "320x176",
                                         "--out", pf.path(QStringLiteral("after"))});
    ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
    // Only the tables after the heading are compared, and only up to the first mention of the
    // output folder, because each run prints its own folder path there.
    EXPECT_EQ(opened.out.section(QStringLiteral("# 模板时间"), 1, 1).section(pf.path(QStringLiteral("after")), 0, 0),
              made.out.section(QStringLiteral("# 模板时间"), 1, 1).section(pf.path(QStringLiteral("before")), 0, 0));
    const auto before = frameDigests(pf.path(QStringLiteral("before")));
    const auto after = frameDigests(pf.path(QStringLiteral("after")));
    // Fourteen seconds of song, not the two templates' 300 frames.
    EXPECT_NEAR(double(before.size()), 14 * 25, 2);
    EXPECT_TRUE(before == after) << before.size() << " frames before, " << after.size() << " after";

    // Back to the photos' length, the same file makes the plain album.
    const test::BatchRun plain = batch({"--open-album", album, "--length", "photo", "--kind", "XLTP", "--size", "320x176",
                                        "--out", pf.path(QStringLiteral("plain"))});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    // An explicit photo length on the command line overrides the music length saved in the file,
    // giving the plain 300 frames.
    EXPECT_NEAR(double(frameDigests(pf.path(QStringLiteral("plain"))).size()), 300, 2);
}

}  // namespace kvm
