/*
 * Runs whole ProductionRun productions over a one-photo album and checks what they leave on disk
 * and in the process: stopped runs, working names beside the output, full-disk failures, refused
 * outputs and stopped image sequences. SetUp builds the album with makeOnePhotoAlbum, and each
 * test steers its run from the activity hook. The hook reaches the run through a self pointer that
 * is set right after the run is constructed, and it reads framesRendered to stop at a chosen
 * frame, capture the partial path or shrink the file-size limit. Results are checked by probing
 * the written media and by counting named threads before and after.
 */
#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <QImageReader>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/frame_renderer.h"
#include "production/production_run.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm::test {
std::vector<std::string> threadNames();  // tests/mcl/mcl_pipeline_test.cpp
int countThreads(const std::string& name);
}  // namespace kvm::test

namespace kvm {

namespace {

// Threads that outlive a production and are not its own: Qt's pool keeps
// idle workers for a while after image work.
int lastingThreads() {
    // Counts every thread except those named "Thread (pooled)", so idle pool workers that linger
    // after image work don't change the count.
    int n = 0;
    for (const std::string& name : test::threadNames()) n += name != "Thread (pooled)";
    return n;
}

// Joins every thread name with "; " for the failure message of the thread check.
std::string threadList() {
    std::string list;
    for (const std::string& name : test::threadNames()) list += name + "; ";
    return list;
}

}  // namespace

// Each test gets a fresh program folder, the three boards a production reads, and work paths
// rooted in that folder that use the main board.
class ProductionRunTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    Board production{QStringLiteral("TfrmMain")};
    // Declared after pf and main because members initialize in declaration order; moving it above
    // them would hand WorkPaths an unconstructed folder or board.
    WorkPaths paths{pf.path(), &main};

    void SetUp() override {
        test::makeOnePhotoAlbum(pf, main, window, paths);
        // Every test below relies on the album holding exactly one imported photo.
        ASSERT_EQ(main.table(QStringLiteral("ListView_daoruxiangpian")).count(), 1);
    }
    // Small PAL DVD settings at 320 x 176 keep each run short; tests change the kind or size on
    // their own copy.
    static ConversionSettings dvd() {
        ConversionSettings s;
        s.kind = QStringLiteral("DVD");
        s.tvSystem = QStringLiteral("PAL");
        s.quality = QStringLiteral("yiban_huazhi");
        s.chosenSize = QSize(320, 176);
        return s;
    }
    QImage frameFile() const {
        QImageReader r(paths.path(QStringLiteral("smxcwjj/tp_load/tp_load_1"), 2));
        // The decoder is chosen from the file's bytes, not from its name.
        r.setDecideFormatFromContent(true);
        return r.read();
    }
};

TEST_F(ProductionRunTest, StopMidAlbumClosesAPlayableFileAndLeavesNoEncoderThread) {
    // Runs once with frames only in memory and once also writing the frame file; both must close a
    // playable file when stopped.
    for (const bool writeFrameFile : {false, true}) {
        SCOPED_TRACE(writeFrameFile ? "frame file written" : "frames in memory");
        // Taken before the run, so growth after it shows a thread left behind.
        const int before = lastingThreads();
        int encoderThreads = 0;
        ProductionRun::Hooks hooks;
        ProductionRun* self = nullptr;
        // Called from inside run(); records the most encoder threads seen at once and asks for a
        // stop when 30 frames are rendered.
        hooks.activity = [&] {
            encoderThreads = std::max(encoderThreads, test::countThreads("mcl-encode"));
            if (self->framesRendered() == 30) self->stop();
        };
        ProductionRun run(main, production, paths, hooks);
        // Set before run(), so the hook, which is only called inside run(), never reads a null
        // pointer.
        self = &run;
        run.writeFrameFile = writeFrameFile;
        const QString out = pf.path(QStringLiteral("stopped_%1.mpg").arg(int(writeFrameFile)));
        // A stop still counts as success: run() returns true, the part is kept under the output
        // name and no partial file remains.
        EXPECT_TRUE(run.run(dvd(), out)) << run.error().toStdString();
        EXPECT_TRUE(run.stopped());
        EXPECT_TRUE(run.partKept());
        EXPECT_FALSE(QFileInfo::exists(run.partialPath()));
        EXPECT_EQ(run.framesRendered(), 30);
        // Exactly one encoder thread while the run went on, none once it returned.
        EXPECT_EQ(encoderThreads, 1);
        EXPECT_EQ(test::countThreads("mcl-encode"), 0);
        // The first production in a process starts lasting pools (the
        // template player's); a thread left behind by a run shows as growth
        // from one production to the next.
        if (writeFrameFile)
            EXPECT_EQ(lastingThreads(), before) << "no encoder or FFmpeg thread is left behind: " << threadList();

        const test::MediaInfo m = test::probeMedia(out.toStdString());
        EXPECT_EQ(m.videoCodec, "mpeg2video");
        // The file holds the 30 frames rendered before the stop took effect.
        EXPECT_EQ(m.frames, 30) << "every entry handed over before the stop is in the file";
        // The frames went over in memory; the frame file holds them only when
        // asked, else it keeps the opening picture it starts with.
        const QImage file = frameFile();
        const QImage opening(paths.path(QStringLiteral("smxcwjj/tp_load/tp_load_0"), 2), "JPG");
        ASSERT_FALSE(file.isNull());
        ASSERT_FALSE(opening.isNull());
        // At the centre pixel, the frame file differs from the opening picture only when
        // writeFrameFile asked for it.
        EXPECT_EQ(file.pixel(960, 540) != opening.pixel(960, 540), writeFrameFile);
    }
}

// Frames go to a working name while the older album stays under the output name, and the working
// file takes that name only when the album is whole.
TEST_F(ProductionRunTest, TheAlbumTakesItsNameOnlyWhenFinishedUnderAWorkingNameOfItsOwn) {
    const QString out = pf.path(QStringLiteral("album.mpg"));
    test::writeFile(out, "an older album the user keeps until the new one is whole");
    // What another production to the same output is writing meanwhile.
    const QString other = out + QStringLiteral(".part.mpg");
    test::writeFile(other, "another production's album");
    QString partial;
    ProductionRun::Hooks hooks;
    ProductionRun* self = nullptr;
    // At frame 20, mid-run, captures the working path and checks that the older album is intact
    // and that the working file exists.
    hooks.activity = [&] {
        if (self->framesRendered() != 20) return;
        partial = self->partialPath();
        QFile older(out);
        EXPECT_TRUE(older.open(QIODevice::ReadOnly));
        EXPECT_TRUE(older.readAll().startsWith("an older album"));
        EXPECT_TRUE(QFileInfo(partial).isFile());
    };
    ProductionRun run(main, production, paths, hooks);
    self = &run;
    ASSERT_TRUE(run.run(dvd(), out)) << run.error().toStdString();
    ASSERT_FALSE(partial.isEmpty());
    // The existing out + ".part.mpg" was not taken over, so two productions to one output don't
    // write the same working file.
    EXPECT_NE(partial, other);
    EXPECT_TRUE(partial.startsWith(out)) << partial.toStdString();
    EXPECT_TRUE(partial.endsWith(QStringLiteral(".mpg"))) << partial.toStdString();
    // A finished run moves the working file onto the output: nothing is kept as a part, and the
    // working path is gone.
    EXPECT_FALSE(run.partKept());
    EXPECT_FALSE(QFileInfo::exists(partial));
    // budget() is the run's planned frame count, and a whole album holds all of it.
    EXPECT_EQ(test::probeMedia(out.toStdString()).frames, run.budget());
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another production's album"));
    EXPECT_EQ(QFileInfo(out).permissions() & QFile::ReadOther, QFile::ReadOther) << "a new file's usual mode";

    // A name so long that a working name beside it would pass the limit of
    // 255 bytes keeps to it.
    const QString longOut = pf.path(QString(246, QLatin1Char('n')) + QStringLiteral(".mpg"));
    // Empty hooks make this a plain full production.
    ProductionRun second(main, production, paths, {});
    ASSERT_TRUE(second.run(dvd(), longOut)) << second.error().toStdString();
    // 246 n's plus ".mpg" is 250 bytes, so any suffix longer than 5 bytes forces the working name
    // to be shortened to stay within 255.
    EXPECT_LE(QFileInfo(second.partialPath()).fileName().toUtf8().size(), 255);
    EXPECT_EQ(test::probeMedia(longOut.toStdString()).frames, second.budget());
}

// A file-size limit stands for a full disk: writes past it fail (EFBIG).
TEST_F(ProductionRunTest, AFullDiskFailsTheRunByNameAndKeepsTheOlderAlbum) {
    const QString out = pf.path(QStringLiteral("full.mpg"));
    test::writeFile(out, "an older album");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ would otherwise end the process when a write passes the limit; ignored, the write
    // fails with EFBIG instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ProductionRun::Hooks hooks;
    ProductionRun* self = nullptr;
    hooks.activity = [&] {
        if (self->framesRendered() != 1) return;
        // After the first frame, only the soft limit drops to 256 KiB and the hard limit stays, so
        // the older album already on disk is untouched while the encoder's growing writes soon
        // fail.
        const rlimit small{256 * 1024, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    };
    QStringList lines;
    hooks.lineAdded = [&](const QString& line) { lines << line; };
    ProductionRun run(main, production, paths, hooks);
    self = &run;
    ConversionSettings settings = dvd();
    // 1280 x 720 frames make the output outgrow 256 KiB well before the album ends.
    settings.chosenSize = QSize(1280, 720);
    const bool made = run.run(settings, out);
    // Restored as soon as run() returns, before the ASSERT below can leave the test early with the
    // limit still lowered.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(made);
    // The error starts with the encode-failure prefix and names the output in native separators.
    EXPECT_TRUE(run.error().startsWith(QStringLiteral("视频编码失败"))) << run.error().toStdString();
    EXPECT_TRUE(run.error().contains(QDir::toNativeSeparators(out))) << run.error().toStdString();
    EXPECT_LT(run.framesRendered(), run.budget()) << "the render stops with the encoder";
    EXPECT_FALSE(lines.filter(QStringLiteral("full.mpg")).isEmpty()) << lines.join('\n').toStdString();
    // Even a failed run ends its log with the usual closing line.
    EXPECT_EQ(lines.last(), QStringLiteral("Conversion ended."));
    EXPECT_EQ(test::countThreads("mcl-encode"), 0);
    QFile older(out);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older album"));
    // The failure leaves no working file behind.
    EXPECT_FALSE(QFileInfo::exists(run.partialPath()));
}

// A directory, and /dev/full where it exists, must be refused up front: no frame is rendered and
// no working name is chosen.
TEST_F(ProductionRunTest, AnOutputThatIsNoFileIsRefusedBeforeAnythingIsWritten) {
    QDir().mkpath(pf.path(QStringLiteral("folder.mpg")));
    QStringList outputs{pf.path(QStringLiteral("folder.mpg"))};
    if (QFile::exists(QStringLiteral("/dev/full"))) outputs << QStringLiteral("/dev/full");
    for (const QString& out : outputs) {
        SCOPED_TRACE(out.toStdString());
        ProductionRun run(main, production, paths, {});
        EXPECT_FALSE(run.run(dvd(), out));
        EXPECT_TRUE(run.error().contains(QDir::toNativeSeparators(out))) << run.error().toStdString();
        EXPECT_EQ(run.framesRendered(), 0);
        EXPECT_TRUE(run.partialPath().isEmpty());
    }
}

TEST_F(ProductionRunTest, AStoppedImageSequenceHoldsOnlyWholeNumberedPictures) {
    const QString folder = pf.path(QStringLiteral("sequence"));
    QDir().mkpath(folder);
    ProductionRun::Hooks hooks;
    ProductionRun* self = nullptr;
    hooks.activity = [&] {
        // Stops at 12 rendered frames; a picture still being written then must not appear half
        // done.
        if (self->framesRendered() == 12) self->stop();
    };
    ProductionRun run(main, production, paths, hooks);
    self = &run;
    ConversionSettings settings = dvd();
    settings.kind = QStringLiteral("XLTP");
    EXPECT_TRUE(run.run(settings, folder + QStringLiteral("/01.JPG"))) << run.error().toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // No more pictures than frames rendered.
    EXPECT_LE(files.size(), 12);
    for (int i = 0; i < files.size(); ++i) {
        // Names run 01.JPG, 02.JPG and so on without gaps, zero-padded to two digits.
        EXPECT_EQ(files[i], QStringLiteral("%1.JPG").arg(i + 1, 2, 10, QLatin1Char('0')));
        // Every file decodes, so none of them is a partial write.
        EXPECT_FALSE(QImage(QDir(folder).filePath(files[i])).isNull()) << files[i].toStdString();
    }
}

}  // namespace kvm
