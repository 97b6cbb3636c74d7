/*
 * For SIGTERM and then SIGINT, starts a DVD production of six photos and waits until its .part
 * working file appears beside the output. It then sends the signal and checks that the process
 * died by the signal, leaving neither a working file nor the output.
 */
#include <QDir>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

// A production ended from outside (SIGTERM, Ctrl+C) leaves no half-made
// album beside the output.
TEST(BatchTermination, AnEndedProductionLeavesNoWorkingFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        test::ProgramFolder pf;
        test::writeSmallAlbumContent(pf);
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
        QDir().mkpath(pf.path(QStringLiteral("out")));
        QStringList photos;
        for (int i = 0; i < 6; ++i) {
            photos << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(photos.back(), test::makeJpeg(QSize(1600, 900), test::JpegKind::Baseline, 1, Qt::blue, Qt::red));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pf.path(QStringLiteral("runtime")));
        p.setProcessEnvironment(env);
        const QString out = pf.path(QStringLiteral("out/album.mpg"));
        p.start(test::builtProgramFile(QStringLiteral("kalvimo-batch")),
                QStringList{"--program-folder", pf.path(), "--seed", "2", "--photos"} + photos +
                    QStringList{"--kind", "DVD", "--size", "320x176", "--out", out});
        ASSERT_TRUE(p.waitForStarted());
        const QDir folder(pf.path(QStringLiteral("out")));
        auto working = [&] { return folder.entryList({QStringLiteral("album.mpg.part*")}, QDir::Files); };
        // Waiting also ends if the process stops, so a production that finishes early does not
        // make the wait run out its 120 s.
        ASSERT_TRUE(test::waitUntil([&] { return !working().isEmpty() || p.state() == QProcess::NotRunning; }, 120000));
        // If the production had already ended, the signal would test nothing.
        ASSERT_EQ(p.state(), QProcess::Running) << "the production ended before it could be stopped";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        // Qt reports death by a signal as CrashExit, so the tool must not turn the signal into a
        // normal exit.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(working().isEmpty()) << working().join(' ').toStdString();
        // The unfinished album must never be moved into place under the output name.
        EXPECT_FALSE(QFile::exists(out));
    }
}

}  // namespace kvm
