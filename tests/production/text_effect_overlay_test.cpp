#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/effect_overlays.h"
#include "production/frame_renderer.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

namespace col = effects::column;

void addEffect(Board& main, const QString& text, const QString& start, effects::Motion motion, int size = 10) {
    effects::TextEffectInput in;
    in.text = text;
    in.minute = start.left(2).toInt();
    in.second = start.mid(3).toInt();
    in.effect = int(motion);
    in.font = QStringLiteral("黑体");
    in.size = size;
    in.colourName = QStringLiteral("clRed");
    in.colourNumber = 255;
    ASSERT_TRUE(effects::addTextEffect(main.table(effects::kEffectTable), in, nullptr));
}

bool isRed(QColor c) { return c.red() > 170 && c.green() < 80 && c.blue() < 80; }

// The rectangle of caption-red pixels in a picture; null when none.
QRect redArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixelColor(x, y))) area |= QRect(x, y, 1, 1);
    return area;
}

QRect paintedArea(FrameOverlay& overlay) {
    QImage frame(FrameRenderer::kWidth, FrameRenderer::kHeight, QImage::Format_RGB32);
    frame.fill(Qt::black);
    if (overlay.visible) {
        QPainter p(&frame);
        overlay.paint(p);
    }
    return redArea(frame);
}

}  // namespace

TEST(TextEffectOverlay, StartsAtItsSecondAndMovesOncePerFrameOnTheScaledPlaces) {
    Board main(QStringLiteral("TForm1"));
    Board production(QStringLiteral("TfrmMain"));
    production.setText(QStringLiteral("Edit_wenzizhuangshi_num"), QStringLiteral("30"));
    addEffect(main, QStringLiteral("II"), QStringLiteral("00:02"), effects::Motion::LeftToRight, 20);
    addEffect(main, QStringLiteral("二"), QStringLiteral("00:02"), effects::Motion::TopToBottom, 20);
    addEffect(main, QStringLiteral("Qyg"), QStringLiteral("00:02"), effects::Motion::RightToLeft, 40);
    Table& table = main.table(effects::kEffectTable);
    table.setCell(1, col::kState, effects::kMoving);  // left over from an earlier album
    QStringList problems;
    auto overlays = makeTextEffectOverlays(main, production, &problems);
    ASSERT_EQ(overlays.size(), 3u);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(table.cell(1, col::kState), effects::kWaiting);
    for (int frame = 1; frame < 50; ++frame)
        for (auto& o : overlays) o->step(frame);
    for (auto& o : overlays) {
        EXPECT_FALSE(o->visible);
        EXPECT_FALSE(o->started());
    }
    for (auto& o : overlays) o->step(50);  // 00:02
    EXPECT_TRUE(overlays[0]->visible && overlays[0]->started());
    EXPECT_EQ(table.cell(0, col::kState), effects::kMoving);
    const QRect across1 = paintedArea(*overlays[0]);
    const QRect down1 = paintedArea(*overlays[1]);
    for (auto& o : overlays) o->step(51);
    const QRect across2 = paintedArea(*overlays[0]);
    const QRect down2 = paintedArea(*overlays[1]);
    ASSERT_FALSE(across1.isNull() || across2.isNull() || down1.isNull() || down2.isNull());
    // The step is scaled like the places: 30 panel pixels are 112 frame
    // pixels across and down.
    EXPECT_NEAR(across2.right() - across1.right(), 30 * 1920.0 / 513, 1.0);
    EXPECT_EQ(across2.top(), across1.top());
    // Row 256 of the 289-pixel panel is row 956 of the frame.
    EXPECT_GE(across1.top(), 956);
    EXPECT_LT(across1.top(), 956 + 60);
    EXPECT_NEAR(down2.bottom() - down1.bottom(), 30 * 1080.0 / 289, 1.0);
    // Column 144 of the 513-pixel panel is column 538 of the frame.
    EXPECT_GE(down1.left(), 538);
    EXPECT_LT(down1.left(), 538 + 30);
    // The font is scaled with the frame: 20 points on the panel, 74 here.
    EXPECT_GT(across1.height(), 50);
    // A large caption on the low row is lifted so that its letters below the
    // line stay in the frame.
    for (int frame = 52; frame < 60; ++frame) overlays[2]->step(frame);
    const QRect large = paintedArea(*overlays[2]);
    ASSERT_FALSE(large.isNull());
    EXPECT_GT(large.height(), 100);
    EXPECT_LT(large.bottom(), FrameRenderer::kHeight - 1);
    // Across the right edge after its second: waiting again. (Within its
    // second it starts over each time it crosses.)
    for (int frame = 52; frame < 120; ++frame) overlays[0]->step(frame);
    EXPECT_EQ(table.cell(0, col::kState), effects::kWaiting);
    EXPECT_FALSE(overlays[0]->started());
}

// Rows come from album files too: a size beyond the editor's 10 to 40
// points is drawn at the nearest of them, not at whatever it multiplies to.
TEST(TextEffectOverlay, ASizeOutsideTheEditorsRangeIsHeldToIt) {
    Board main(QStringLiteral("TForm1"));
    Board production(QStringLiteral("TfrmMain"));
    addEffect(main, QStringLiteral("二"), QStringLiteral("00:00"), effects::Motion::LeftToRight, 40);
    addEffect(main, QStringLiteral("二"), QStringLiteral("00:00"), effects::Motion::LeftToRight, 40);
    main.table(effects::kEffectTable).setCell(1, col::kSize, QStringLiteral("16777215"));
    auto overlays = makeTextEffectOverlays(main, production, nullptr);
    ASSERT_EQ(overlays.size(), 2u);
    // Both start off the left edge and move in together.
    for (int frame = 1; frame <= 30; ++frame)
        for (auto& o : overlays) o->step(frame);
    const QRect normal = paintedArea(*overlays[0]);
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(paintedArea(*overlays[1]).size(), normal.size());
}

TEST(TextEffectOverlay, NoRowsNoOverlays) {
    Board main(QStringLiteral("TForm1"));
    Board production(QStringLiteral("TfrmMain"));
    EXPECT_TRUE(makeTextEffectOverlays(main, production, nullptr).empty());
}

TEST(TextEffectOverlay, HandOverPictureHasNoCaptionAndTheNextFrameHasIt) {
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    Board production{QStringLiteral("TfrmMain")};
    WorkPaths paths{pf.path(), &main};
    test::makeOnePhotoAlbum(pf, main, window, paths);

    // 5 panel pixels (19 frame pixels) a frame from 00:01 (frame 25): in the
    // middle of the frame when the template ends at frame 100.
    production.setText(QStringLiteral("Edit_wenzizhuangshi_num"), QStringLiteral("5"));
    addEffect(main, QStringLiteral("III"), QStringLiteral("00:01"), effects::Motion::LeftToRight, 40);
    FrameRenderer r(main, production, paths);
    auto overlays = makeTextEffectOverlays(main, production, nullptr);
    for (auto& o : overlays) r.overlays.push_back(o.get());
    ASSERT_TRUE(r.prepare()) << r.error().toStdString();
    ASSERT_TRUE(r.loadNextTemplate()) << r.error().toStdString();
    QRect before;
    for (int call = 1; call <= 101; ++call) {
        ASSERT_TRUE(r.renderFrame()) << call << ": " << r.error().toStdString();
        if (call == 99) before = redArea(r.composite());
        if (call == 100) {
            QImageReader reader(paths.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2));
            reader.setDecideFormatFromContent(true);
            const QImage handOver = reader.read();
            ASSERT_EQ(handOver.size(), QSize(1920, 1080));
            EXPECT_TRUE(redArea(handOver).isNull()) << redArea(handOver).width();
        }
    }
    const QRect after = redArea(r.composite());
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    EXPECT_NEAR(after.right() - before.right(), 2 * 5 * 1920.0 / 513, 1.5);
}

}  // namespace kvm
