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
#include "album/karaoke_rows.h"
#include "album/lyric_type.h"
#include "album/media_rows.h"
#include "drawing/text_label.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/lyric_overlay.h"
#include "production/album_overlays.h"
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

// A 40-point caption moving down that is wider than the frame is drawn
// smaller and, when that is not enough, on more lines, inside the frame.
TEST(TextEffectOverlay, CaptionsNotCrossingSidewaysFitAcrossTheFrame) {
    struct Case {
        const char* text;
        effects::Motion motion;
        bool fits;       // drawn within the frame's edges
        bool moreLines;  // taller than one line of the row's size
    } cases[] = {
        {"长字幕长字幕长字幕长", effects::Motion::TopToBottom, true, false},
        {"这是一条非常长的字幕从上面一直移到下面", effects::Motion::TopToBottom, true, true},
        {"这是一条非常长的字幕从左往右走过画面", effects::Motion::LeftToRight, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Board main(QStringLiteral("TForm1"));
        Board production(QStringLiteral("TfrmMain"));
        addEffect(main, QString::fromUtf8(c.text), QStringLiteral("00:00"), c.motion, 40);
        main.table(effects::kEffectTable).setCell(0, col::kY, QStringLiteral("100"));
        auto overlays = makeTextEffectOverlays(main, production, nullptr);
        ASSERT_EQ(overlays.size(), 1u);
        // Down the middle of the frame, or across it.
        QRect seen, last;
        for (int frame = 1; frame <= 250; ++frame) {
            overlays[0]->step(frame);
            if (frame % 10) continue;
            const QRect area = paintedArea(*overlays[0]);
            if (area.top() <= 200 || area.bottom() >= 880) continue;
            seen |= area;
            last = area;
        }
        ASSERT_FALSE(seen.isNull());
        // Fitted between 10-pixel edges, or running across the whole frame.
        if (c.fits) {
            EXPECT_GE(seen.left(), 10);
            EXPECT_LE(seen.right(), 1909);
        } else {
            EXPECT_GT(seen.width(), 1900);
        }
        const int lineHeight = audio::pixelsForPoints(40 * 1920 / 513);
        EXPECT_EQ(last.height() > lineHeight * 3 / 2, c.moreLines) << last.height();
    }
}

// Captions do not run over the lyric and karaoke lines shown with them:
// while both show the caption is drawn on the nearest row clear of the
// lines; between lines it is back on its own row.
TEST(TextEffectOverlay, CaptionsGiveWayToTheLyricLinesShownWithThem) {
    struct Case {
        const char* what;
        QString lyricType;
    } cases[] = {{"lrc", audio::kUseLrc}, {"karaoke", audio::kUseKaraoke}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramFolder pf;
        Board main{QStringLiteral("TForm1")};
        Board production{QStringLiteral("TfrmMain")};
        WorkPaths paths{pf.path(), &main};
        Table& music = main.table(QStringLiteral("ListView_daoru_yinyue"));
        music.addRow(audio::musicRowCells(1, pf.path("song.mp3"), 20000));
        music.setCell(0, 6, QStringLiteral("t"));
        pf.write("a.lrc", "[00:01.00]甜蜜蜜 - 我的电子相册\n[00:03.00]\n[00:05.00]每一页都是阳光\n");
        Table& lyrics = main.table(QStringLiteral("ListView_daoru_LRC"));
        lyrics.addRow(audio::lyricRowCells(1, pf.path("a.lrc")));
        lyrics.setCell(0, 4, QStringLiteral("t"));
        pf.write("a.ksc", "karaoke.add('00:01.000', '00:02.500', '甜蜜蜜你笑得', '250,250,250,250,250,250');\n"
                          "karaoke.add('00:05.000', '00:06.500', '每一页都是', '300,300,300,300,300');\n");
        if (c.lyricType == audio::kUseKaraoke)
            main.table(audio::kKaraokeTable).addRow(audio::kscRowCells(1, pf.path("a.ksc")));
        // On the bottom row, across the frame.
        addEffect(main, QStringLiteral("字幕从左往右"), QStringLiteral("00:01"), effects::Motion::LeftToRight, 20);
        main.table(effects::kEffectTable).setCell(0, col::kY, QStringLiteral("289"));
        main.table(effects::kEffectTable).setCell(0, col::kX, QStringLiteral("0"));
        QStringList problems;
        auto overlays = makeAlbumOverlays(main, production, paths, c.lyricType, &problems);
        ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        ASSERT_EQ(overlays.size(), 2u);
        const auto lyricAreas = [&] {
            std::vector<QRect> areas;
            if (auto* k = dynamic_cast<KaraokeOverlay*>(overlays[0].get())) areas = k->shownAreas();
            if (auto* l = dynamic_cast<LyricOverlay*>(overlays[0].get())) areas = l->shownAreas();
            return areas;
        };
        std::vector<QRect> linesLater;
        for (int frame = 1; frame <= 150; ++frame) {
            for (auto& o : overlays) o->step(frame);
            if (frame != 45 && frame != 100 && frame != 140) continue;
            const QRect caption = paintedArea(*overlays[1]);
            ASSERT_FALSE(caption.isNull()) << frame;
            const std::vector<QRect> areas = lyricAreas();
            if (areas.empty()) {
                // Between the LRC lines: on its own row at the bottom.
                EXPECT_EQ(frame, 100);
                EXPECT_GT(caption.bottom(), 1000);
                continue;
            }
            ASSERT_FALSE(areas.empty()) << frame;
            if (frame == 140) linesLater = areas;
            for (const QRect& a : areas)
                EXPECT_FALSE(caption.intersects(a)) << frame << ": caption " << caption.top() << "-" << caption.bottom()
                                                    << " over lines " << a.top() << "-" << a.bottom();
        }
        // Its own row is where the lines are: there was something to give way to.
        auto alone = makeTextEffectOverlays(main, production, nullptr);
        for (int frame = 1; frame <= 140; ++frame) alone[0]->step(frame);
        const QRect ownRow = paintedArea(*alone[0]);
        bool shared = false;
        for (const QRect& a : linesLater) shared = shared || (a.top() <= ownRow.bottom() && a.bottom() >= ownRow.top());
        EXPECT_TRUE(shared);
    }
}

}  // namespace kvm
