#include <QElapsedTimer>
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
    int n = 0;
    for (const std::string& name : test::threadNames()) n += name != "Thread (pooled)";
    return n;
}

std::string threadList() {
    std::string list;
    for (const std::string& name : test::threadNames()) list += name + "; ";
    return list;
}

}  // namespace

class ProductionRunTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    Board production{QStringLiteral("TfrmMain")};
    WorkPaths paths{pf.path(), &main};

    void SetUp() override {
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        test::writeSmallAlbumContent(pf);
        library::load(main, paths);
        const QString photo = pf.path(QStringLiteral("in/0.jpg"));
        test::writeFile(photo, test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, Qt::blue, Qt::blue));
        RandomDraws draws(1);
        photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run({photo});
        ASSERT_EQ(main.table(QStringLiteral("ListView_daoruxiangpian")).count(), 1);
    }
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
        r.setDecideFormatFromContent(true);
        return r.read();
    }
};

TEST_F(ProductionRunTest, StopMidAlbumClosesAPlayableFileAndLeavesNoEncoderThread) {
    for (const bool writeFrameFile : {false, true}) {
        SCOPED_TRACE(writeFrameFile ? "frame file written" : "frames in memory");
        const int before = lastingThreads();
        int encoderThreads = 0;
        QElapsedTimer sinceStop;
        ProductionRun::Hooks hooks;
        ProductionRun* self = nullptr;
        hooks.activity = [&] {
            encoderThreads = std::max(encoderThreads, test::countThreads("mcl-encode"));
            if (self->framesRendered() == 30) {
                sinceStop.start();
                self->stop();
            }
        };
        ProductionRun run(main, production, paths, hooks);
        self = &run;
        run.writeFrameFile = writeFrameFile;
        const QString out = pf.path(QStringLiteral("stopped_%1.mpg").arg(int(writeFrameFile)));
        EXPECT_TRUE(run.run(dvd(), out)) << run.error().toStdString();
        EXPECT_LT(sinceStop.elapsed(), 1000) << "a stop ends the run at once";
        EXPECT_TRUE(run.stopped());
        EXPECT_EQ(run.framesRendered(), 30);
        EXPECT_EQ(encoderThreads, 1);
        EXPECT_EQ(test::countThreads("mcl-encode"), 0);
        // The first production in a process starts lasting pools (the
        // template player's); a thread left behind by a run shows as growth
        // from one production to the next.
        if (writeFrameFile)
            EXPECT_EQ(lastingThreads(), before) << "no encoder or FFmpeg thread is left behind: " << threadList();

        const test::MediaInfo m = test::probeMedia(out.toStdString());
        EXPECT_EQ(m.videoCodec, "mpeg2video");
        EXPECT_EQ(m.frames, 30) << "every entry handed over before the stop is in the file";
        // The frames went over in memory; the frame file holds them only when
        // asked, else it keeps the opening picture it starts with.
        const QImage file = frameFile();
        const QImage opening(paths.path(QStringLiteral("smxcwjj/tp_load/tp_load_0"), 2), "JPG");
        ASSERT_FALSE(file.isNull());
        ASSERT_FALSE(opening.isNull());
        EXPECT_EQ(file.pixel(960, 540) != opening.pixel(960, 540), writeFrameFile);
    }
}

TEST_F(ProductionRunTest, AnEncoderFailureStopsTheRenderAndReachesTheLog) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    QStringList lines;
    ProductionRun::Hooks hooks;
    hooks.lineAdded = [&](const QString& line) { lines << line; };
    ProductionRun run(main, production, paths, hooks);
    // Pictures large enough that the first writes fill the output's buffer.
    ConversionSettings settings = dvd();
    settings.chosenSize = QSize(1280, 720);
    EXPECT_FALSE(run.run(settings, QStringLiteral("/dev/full")));
    EXPECT_EQ(run.error(), QStringLiteral("视频编码失败，请检查保存位置是否可以写入、磁盘空间是否足够。"));
    EXPECT_LT(run.framesRendered(), run.budget()) << "the render stops with the encoder";
    EXPECT_FALSE(lines.filter(QStringLiteral("/dev/full")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Conversion ended."));
    EXPECT_EQ(test::countThreads("mcl-encode"), 0);
}

}  // namespace kvm
