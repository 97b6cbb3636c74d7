#include <QDir>
#include <QImageReader>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/effect_overlays.h"
#include "production/frame_renderer.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace pe = effects::picture;

namespace {

// Production frames of an effect: frame n is an opaque square at (x, 300)
// with red n and the given green, cropped to its place by the PNG offset.
void writeProductionFrames(const test::ProgramFolder& pf, int number, int x, int green) {
    QDir().mkpath(pf.path(pe::effectFolder(number)));
    for (int n = 1; n <= pe::kFrameCount; ++n) {
        QImage frame(80, 60, QImage::Format_ARGB32);
        frame.fill(QColor(n, green, 255));
        frame.setOffset(QPoint(x, 300));
        ASSERT_TRUE(frame.save(pf.path(pe::effectFolder(number) + QStringLiteral("/2_%1.png").arg(n))));
    }
}

// The effect frame a composed picture shows in the square at x, 0 for none.
int shownFrame(const QImage& picture, int x, int green) {
    const QColor c = picture.pixelColor(x + 40, 330);
    if (c.green() != green || c.blue() != 255) return 0;
    return c.red();
}

}  // namespace

class PictureEffectOverlayTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    Board production{QStringLiteral("TfrmMain")};
    WorkPaths paths{pf.path(), &main};

    void SetUp() override {
        test::makeOnePhotoAlbum(pf, main, window, paths);
    }
    void schedule(int minute, int second, int number) {
        pe::PictureEffectInput in;
        in.minute = minute;
        in.second = second;
        in.effect = number;
        ASSERT_TRUE(pe::addPictureEffect(main.table(pe::kEffectTable), in, nullptr));
    }
};

TEST_F(PictureEffectOverlayTest, EffectsPlayEveryFrameFromTheFrameAfterTheirStartAndStayOutOfHandOvers) {
    writeProductionFrames(pf, 0, 200, 90);
    writeProductionFrames(pf, 4, 600, 170);
    // Effect 5 plays across the template's end (frame 100); effect 1 starts
    // at 00:10, during the ending template. A row whose folder is missing
    // runs without showing anything, and one left running by a stopped
    // production waits for its time like the others.
    schedule(0, 2, 4);
    schedule(0, 10, 0);
    schedule(0, 1, 8);
    main.table(pe::kEffectTable).setCell(1, pe::column::kState, pe::kRunning);

    QStringList problems;
    auto owned = makePictureEffectOverlays(main, production, paths, &problems);
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_TRUE(problems.isEmpty());
    FrameRenderer r(main, production, paths);
    for (auto& o : owned) r.overlays.push_back(o.get());
    ASSERT_TRUE(r.prepare()) << r.error().toStdString();
    ASSERT_TRUE(r.loadNextTemplate()) << r.error().toStdString();

    std::vector<int> early(400, 0), late(400, 0);
    for (int call = 1; call < 400; ++call) {
        ASSERT_TRUE(r.renderFrame()) << call << ": " << r.error().toStdString();
        if (call == 100) {
            // The hand-over picture: composed with every overlay hidden.
            const QImage handOver = r.composite();
            EXPECT_EQ(shownFrame(handOver, 600, 170), 0);
            QImageReader reader(paths.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2));
            const QImage picture = reader.read();
            ASSERT_FALSE(picture.isNull());
            // The effect's frame 50 would read (50, 170, 255), within JPEG loss.
            const QColor c = picture.pixelColor(640, 330);
            const int distance = std::abs(c.red() - 50) + std::abs(c.green() - 170) + std::abs(c.blue() - 255);
            EXPECT_GT(distance, 60) << "effect in the hand-over picture";
            continue;
        }
        // The picture composed by this call went to the encoder.
        early[size_t(call)] = shownFrame(r.composite(), 600, 170);
        late[size_t(call)] = shownFrame(r.composite(), 200, 90);
    }
    // Call k composes what the steps after call k - 1 set up; the clock
    // reads 00:02 after 50 frames, 00:10 after 250.
    for (int call = 1; call < 400; ++call) {
        if (call == 100) continue;
        const int wantEarly = call >= 51 && call <= 170 ? call - 50 : 0;
        const int wantLate = call >= 251 && call <= 370 ? call - 250 : 0;
        EXPECT_EQ(early[size_t(call)], wantEarly) << "call " << call;
        EXPECT_EQ(late[size_t(call)], wantLate) << "call " << call;
    }
    // The square sits at its offset: left of it the picture is the album's.
    EXPECT_EQ(shownFrame(r.composite(), 100, 90), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(main.table(pe::kEffectTable).cell(row, pe::column::kState), pe::kWaiting) << row;
}

TEST_F(PictureEffectOverlayTest, NoRowsNoOverlays) {
    EXPECT_TRUE(makePictureEffectOverlays(main, production, paths, nullptr).empty());
}

}  // namespace kvm
