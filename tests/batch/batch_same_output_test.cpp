/*
 * Starts two batch productions at once, each from its own program folder with photos of its own
 * colour, both writing the same DVD output path. At least one must succeed. Any run that fails
 * must exit 1 with the message about another production. Afterwards the file under the name must
 * be a readable MPEG-2 album, and no .part working file may remain beside it.
 */
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

// Two productions from two program folders to one output at the same time:
// each writes a working file of its own, so the album that ends up under
// the name is whole, and a run whose album was replaced says so.
TEST(BatchSameOutput, TwoProductionsToOneOutputDoNotShareAWorkingFile) {
    test::ProgramFolder shared;
    const QString out = shared.path(QStringLiteral("album.mpg"));
    // QProcess is a QObject and cannot be moved, so each one is held through a pointer. The
    // folders are held the same way.
    std::vector<std::unique_ptr<test::ProgramFolder>> folders;
    std::vector<std::unique_ptr<QProcess>> runs;
    const QColor colours[] = {Qt::red, Qt::blue};
    for (const QColor& colour : colours) {
        folders.push_back(std::make_unique<test::ProgramFolder>());
        test::ProgramFolder& pf = *folders.back();
        test::writeSmallAlbumContent(pf);
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
        QStringList photos;
        for (int i = 0; i < 3; ++i) {
            photos << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(photos.back(), test::makeJpeg(QSize(1600, 900), test::JpegKind::Baseline, 1, colour, colour));
        }
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pf.path(QStringLiteral("runtime")));
        p->setProcessEnvironment(env);
        // Both processes are started before either is waited on, so the two productions overlap.
        p->start(test::builtProgramFile(QStringLiteral("kalvimo-batch")),
                 QStringList{"--program-folder", pf.path(), "--seed", "4", "--photos"} + photos +
                     QStringList{"--kind", "DVD", "--size", "320x176", "--out", out});
        runs.push_back(std::move(p));
    }
    int made = 0;
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        // Either run may be the one that ends up refused, so both outcomes are accepted for each
        // run.
        if (p->exitCode() == 0) {
            ++made;
        } else {
            EXPECT_EQ(p->exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("另一个制作"))) << err.toStdString();
        }
    }
    EXPECT_GE(made, 1);
    const test::MediaInfo m = test::probeMedia(out.toStdString());
    EXPECT_TRUE(m.opened);
    EXPECT_EQ(m.videoCodec, "mpeg2video");
    // The frame count checks that the file left under the name holds a full album rather than a
    // cut-off piece of one.
    EXPECT_GT(m.frames, 300);
    // Working files are named after the output plus ".part…". None may be left behind, whether a
    // run succeeded or was refused.
    EXPECT_EQ(QDir(shared.path()).entryList({QStringLiteral("album.mpg.part*")}, QDir::Files), QStringList{});
}

}  // namespace kvm
