/*
 * Tests FrameRenderer with the small template library. prepare builds the production table, the
 * budget and the video and audio lists, and writes the opening picture into the frame file.
 * loadNextTemplate must then succeed before renderFrame is called once for each frame of the
 * budget. A counting overlay shows when overlays are stepped and painted and when they are left
 * out, and the production board's fields report the frame count, the time and the switch to the
 * ending.
 */
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/frame_renderer.h"
#include "templates/lottie_json.h"
#include "production/production_table.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

// A counting overlay: a red square in the corner while visible.
struct Marker : FrameOverlay {
    // One step call is expected per rendered frame, so a 200-frame budget must leave 200.
    int steps = 0;
    // A red 40×40 square in the top-left corner, where the tests read pixel (10, 10).
    void paint(QPainter& p) override { p.fillRect(0, 0, 40, 40, Qt::red); }
    void step(int) override { ++steps; }
};

// The format is chosen from the bytes, not the file name, so a file named without an image suffix,
// such as picture_0, can still be read.
QImage read(const QString& path) {
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    return r.read();
}

}  // namespace

class FrameRendererTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    Board production{QStringLiteral("TfrmMain")};
    // Takes the address of main, which is declared above it and so is built first.
    WorkPaths paths{pf.path(), &main};

    void SetUp() override {
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        test::writeSmallAlbumContent(pf);
        library::load(main, paths);
        // The small content provides exactly one template, and the budget arithmetic below rests
        // on that.
        ASSERT_EQ(main.table(library::kTemplateTable).count(), 1);
    }
    void importPhotos(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(files.last(), test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, Qt::blue, Qt::blue));
        }
        RandomDraws draws(1);
        photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run(files);
    }
};

TEST_F(FrameRendererTest, OneTemplateMakesItsFramesPlusTheOpeningAndTheEnding) {
    importPhotos(1);
    FrameRenderer r(main, production, paths);
    Marker marker;
    r.overlays.push_back(&marker);
    ASSERT_TRUE(r.prepare()) << r.error().toStdString();
    // One template instance of 100 frames plus 100 more frames.
    EXPECT_EQ(r.budget(), 100 + 100);
    ASSERT_EQ(r.videoList().size(), 200);
    // The first video entry is the frame file itself, which holds the opening picture before any
    // frame is rendered.
    EXPECT_EQ(r.videoList().front(), r.frameFile());
    EXPECT_TRUE(r.audioList().isEmpty());
    // Before the first frame, the frame file holds the opening picture.
    EXPECT_GT(read(r.frameFile()).pixelColor(960, 540).green(), 80);
    ASSERT_TRUE(r.loadNextTemplate()) << r.error().toStdString();

    for (int call = 1; call <= r.budget(); ++call) {
        ASSERT_TRUE(r.renderFrame()) << call << ": " << r.error().toStdString();
        // The ending switch on the production board must be set from call 100 on, exactly when the
        // template's 100 frames are done, and never before.
        const bool ending = production.is(QStringLiteral("Edit_zuihoumoban_kaiguan"), QStringLiteral("tongguo"));
        ASSERT_EQ(ending, call >= 100) << call;
        if (call == 100) {
            // The hand-over picture has no overlays: the corner is the movie's.
            const QImage handOver = read(paths.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2));
            ASSERT_EQ(handOver.size(), QSize(1920, 1080));
            // A red minus green below 100 at (10, 10) shows that the marker's red square is not in
            // the hand-over picture.
            EXPECT_LT(handOver.pixelColor(10, 10).red() - handOver.pixelColor(10, 10).green(), 100);
        }
    }
    EXPECT_EQ(production.text(QStringLiteral("Edit_Num")), QStringLiteral("200"));
    // 200 frames at 25 frames a second is 8 seconds.
    EXPECT_EQ(production.text(QStringLiteral("Edit_shijian")), QStringLiteral("00:08"));
    EXPECT_EQ(marker.steps, 200);
    const QImage last = read(r.frameFile());
    EXPECT_EQ(last.size(), QSize(1920, 1080));
    EXPECT_GT(last.pixelColor(10, 10).red(), 200);  // overlays are back after the hand-over
}

TEST_F(FrameRendererTest, ProductionTableFollowsTheTemplateFoldersAndMusic) {
    importPhotos(3);
    // The music rows name files that do not exist; prepare still succeeds and copies their paths
    // into the audio list.
    main.table(QStringLiteral("ListView_daoru_yinyue")).addRow({"1", "a", ".mp3", "/music/a.mp3"});
    main.table(QStringLiteral("ListView_daoru_yinyue")).addRow({"2", "b", ".mp3", "/music/b.mp3"});
    FrameRenderer r(main, production, paths);
    ASSERT_TRUE(r.prepare());
    const Table& t = production.table(kProductionTableCopy);
    ASSERT_EQ(t.count(), 3);
    // Each photo gets its own numbered template folder; row 2 belongs to folder 3 and names that
    // folder's movie archive.
    EXPECT_EQ(t.cell(2, kProductionFolder), QStringLiteral("3"));
    EXPECT_EQ(t.cell(2, kProductionMovie), paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_3/w_j_3.rar")));
    // Three instances of 100 frames plus 100 more frames.
    EXPECT_EQ(r.budget(), 3 * 100 + 100);
    EXPECT_EQ(r.audioList(), (QStringList{"/music/a.mp3", "/music/b.mp3"}));

    // A later production without music has an empty audio list.
    main.table(QStringLiteral("ListView_daoru_yinyue")).clear();
    // prepare can run again on the same renderer, and it rebuilds the audio list from the current
    // music table.
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.audioList().isEmpty());
}

TEST_F(FrameRendererTest, BrokenTemplateStopsWithAnErrorInsteadOfWaiting) {
    importPhotos(1);
    // With the template's picture archive removed, prepare still succeeds; the failure only
    // appears at loadNextTemplate.
    QFile::remove(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1/picture_1.rar")));
    FrameRenderer r(main, production, paths);
    // A 2 s limit keeps the test short if loading waits instead of failing.
    r.loadTimeoutMs = 2000;
    ASSERT_TRUE(r.prepare());
    EXPECT_FALSE(r.loadNextTemplate());
    EXPECT_FALSE(r.error().isEmpty());
    // The user reads Chinese; the reason stays for the log.
    EXPECT_FALSE(test::hasEnglishProse(r.error())) << r.error().toStdString();
    EXPECT_FALSE(r.errorDetail().isEmpty());
    // After the failed load, renderFrame refuses as well.
    EXPECT_FALSE(r.renderFrame());
}

}  // namespace kvm
