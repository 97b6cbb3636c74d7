/*
 * Tests the free functions behind picture effects on plain Tables and files in a temporary folder,
 * with no editor window. They cover validating and adding rows, counting installed effect folders
 * and building frame paths, and parsing "name@mm:ss" option strings. They also cover deleting with
 * renumbering, copying with state reset, and stepping one row frame by frame against a clock text.
 * The last tests read frame images with their offset and scale, and check that drawing only the
 * drawn blocks of a frame matches drawing all of it.
 */
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <tuple>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/work_paths.h"
#include "effects/effect_frame_format.h"
#include "effects/picture_effect_rows.h"
#include "test_support.h"

namespace kvm::effects::picture {

namespace {

// Builds an input with every field set. The cases below use -1 for a field left empty and offered
// = false for the case where no effect names are offered.
PictureEffectInput input(int minute, int second, int effect, bool offered = true) {
    PictureEffectInput in;
    in.namesOffered = offered;
    in.minute = minute;
    in.second = second;
    in.effect = effect;
    return in;
}

}  // namespace

// The checks run in a fixed order. With no names offered, that problem is reported even when every
// other field is empty too. After that come minute, second and effect.
TEST(PictureEffectRows, AddChecksInOrderAndWritesTheRow) {
    struct Case {
        PictureEffectInput in;
        const char* problem;
    } cases[] = {
        {input(1, 2, 3, false), "先安装画面特效！没有找到画面特效文件。"},
        {input(-1, -1, -1, false), "先安装画面特效！没有找到画面特效文件。"},
        {input(-1, -1, -1), "(特效出现时间)分钟不能为空！"},
        {input(0, -1, -1), "(特效出现时间)秒数不能为空！"},
        {input(0, 0, -1), "(画面特效)不能为空！"},
        {input(0, 0, 10), "(画面特效)不能为空！"},
    };
    for (const Case& c : cases) {
        Table t;
        QString problem;
        EXPECT_FALSE(addPictureEffect(t, c.in, &problem));
        EXPECT_EQ(problem, QString::fromUtf8(c.problem));
        // A refused add leaves the table untouched.
        EXPECT_EQ(t.count(), 0);
    }
    Table t;
    QString problem;
    ASSERT_TRUE(addPictureEffect(t, input(3, 7, 0), &problem));
    ASSERT_TRUE(addPictureEffect(t, input(59, 59, 9), &problem));
    // Successful adds leave the problem text empty.
    EXPECT_TRUE(problem.isEmpty());
    // Each row holds "120", the start as mm:ss, "暂无", the state, the shown name and the effect
    // index.
    EXPECT_EQ(t.row(0), (QStringList{"120", "03:07", "暂无", "tingzhi", "画面特效1", "0"}));
    EXPECT_EQ(t.row(1), (QStringList{"120", "59:59", "暂无", "tingzhi", "粒子特效10", "9"}));
}

TEST(PictureEffectRows, NamesAreOfferedWhenTheFirstFolderExists) {
    test::ProgramFolder pf;
    const WorkPaths paths(pf.path());
    // An empty program folder has no installed folders and offers no names.
    EXPECT_EQ(installedEffectFolders(paths), 0);
    EXPECT_TRUE(offeredEffectNames(paths).isEmpty());
    // Folder 2 alone does not count: the search stops at the first gap.
    pf.write(effectFolder(1) + QStringLiteral("/1.png"), "x");
    EXPECT_EQ(installedEffectFolders(paths), 0);
    EXPECT_TRUE(offeredEffectNames(paths).isEmpty());
    pf.write(effectFolder(0) + QStringLiteral("/1.png"), "x");
    // With folders 1 and 2 both present, the count runs through both and gives 2.
    EXPECT_EQ(installedEffectFolders(paths), 2);
    const QStringList names = offeredEffectNames(paths);
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names.front(), QStringLiteral("画面特效1"));
    EXPECT_EQ(names.at(4), QStringLiteral("画面特效5"));
    EXPECT_EQ(names.at(5), QStringLiteral("粒子特效6"));
    EXPECT_EQ(names.back(), QStringLiteral("粒子特效10"));
    // Frame paths nest the effect's own folder, numbered from 1, inside the first folder: effect
    // index 9 maps to folder 10 and index 0 to folder 1. Production frames carry a "2_" prefix
    // before the frame number, while preview frames do not.
    EXPECT_TRUE(productionFramePath(paths, 9, 120).endsWith(QStringLiteral("/wj_x_g_c_l_0/wj_x_g_c_l_10/2_120.png")));
    EXPECT_TRUE(previewFramePath(paths, 0, 7).endsWith(QStringLiteral("/wj_x_g_c_l_0/wj_x_g_c_l_1/7.png")));
}

// An accepted value is one of the ten offered names, then "@", then exactly two-digit minute and
// second from 00 to 59, with spaces around either part ignored. A refusal gives no input and a
// non-empty reason.
TEST(PictureEffectRows, BatchOptionValues) {
    struct Case {
        const char* value;
        int minute, second, effect;  // effect -1: refused
    } cases[] = {
        {"画面特效1@00:04", 0, 4, 0},
        {"粒子特效10@59:59", 59, 59, 9},
        {" 粒子特效6 @ 01:30 ", 1, 30, 5},
        {"画面特效1", 0, 0, -1},
        {"画面特效11@00:04", 0, 0, -1},
        {"@00:04", 0, 0, -1},
        {"画面特效1@0:04", 0, 0, -1},
        {"画面特效1@00:60", 0, 0, -1},
        {"画面特效1@60:00", 0, 0, -1},
        {"画面特效1@00:04:00", 0, 0, -1},
        {"画面特效1@", 0, 0, -1},
        {"画面特效1@ab:cd", 0, 0, -1},
    };
    for (const Case& c : cases) {
        QString why;
        const auto in = parsePictureEffectOption(QString::fromUtf8(c.value), &why);
        if (c.effect < 0) {
            EXPECT_FALSE(in) << c.value;
            EXPECT_FALSE(why.isEmpty()) << c.value;
            continue;
        }
        ASSERT_TRUE(in) << c.value << ": " << why.toStdString();
        EXPECT_EQ(in->minute, c.minute) << c.value;
        EXPECT_EQ(in->second, c.second) << c.value;
        EXPECT_EQ(in->effect, c.effect) << c.value;
    }
}

TEST(PictureEffectRows, DeletingRenumbersTheListAndCopyingResetsTheStates) {
    Table effects, list;
    // Five rows at 00:00 to 00:04 with effects 0 to 4.
    for (int i = 0; i < 5; ++i) addPictureEffect(effects, input(0, i, i), nullptr);
    rebuildVisibleList(effects, list);
    // A list row holds the number from 1, the table's first cell, the start, the name and the
    // effect index.
    EXPECT_EQ(list.row(2), (QStringList{"3", "120", "00:02", "画面特效3", "2"}));
    // Duplicate indexes are deleted once and out-of-range ones are ignored, so only rows 1 and 3
    // go and rows 0, 2 and 4 stay.
    deleteRows(effects, list, {3, 1, 3, 99, -1});
    ASSERT_EQ(effects.count(), 3);
    ASSERT_EQ(list.count(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list.cell(r, 0), QString::number(r + 1));
        EXPECT_EQ(list.cell(r, 2), effects.cell(r, column::kStart));
    }
    EXPECT_EQ(effects.cell(1, column::kName), QStringLiteral("画面特效3"));
    EXPECT_EQ(list.cell(2, 3), QStringLiteral("画面特效5"));

    effects.setCell(1, column::kState, kRunning);
    Table copy;
    copy.addRow({"stale"});
    // copyEffects replaces the stale row in copy with all the effect rows, each with its state
    // reset.
    copyEffects(effects, copy);
    ASSERT_EQ(copy.count(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(copy.cell(r, column::kState), kWaiting);
        EXPECT_EQ(copy.cell(r, column::kName), effects.cell(r, column::kName));
    }
}

TEST(PictureEffectRows, AStartedRowShowsEveryFrameOnceThenWaits) {
    Table effects;
    addPictureEffect(effects, input(0, 10, 0), nullptr);
    int counter = 0;
    // Before its time nothing happens; a clock that only passes by later
    // (another minute) does not start it either.
    for (const char* clock : {"00:00", "00:09", "01:09"}) {
        // stepRow starts a row only at its exact start clock. Before that it reports neither a
        // start nor a frame.
        const StepResult s = stepRow(effects, 0, QString::fromLatin1(clock), counter);
        EXPECT_FALSE(s.started);
        EXPECT_EQ(s.frame, 0);
    }
    std::vector<int> frames;
    // The step at the start clock starts the row and shows frame 1.
    StepResult s = stepRow(effects, 0, QStringLiteral("00:10"), counter);
    EXPECT_TRUE(s.started);
    frames.push_back(s.frame);
    int steps = 1;
    // Bounded so that a row that never finishes fails instead of looping forever.
    while (steps < 500) {
        // The clock stays at the start second for 25 steps: that must not
        // start the effect over.
        s = stepRow(effects, 0, steps < 25 ? QStringLiteral("00:10") : QStringLiteral("00:11"), counter);
        ++steps;
        EXPECT_FALSE(s.started);
        if (s.finished) break;
        frames.push_back(s.frame);
    }
    // Frames 1 to 120 come one per step. The step after frame 120 reports finished with frame 0.
    ASSERT_EQ(frames.size(), 120u);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(frames[size_t(i)], i + 1);
    EXPECT_EQ(s.frame, 0);
    // Finishing sets the row back to kWaiting and the counter, passed by reference, back to 0.
    EXPECT_EQ(effects.cell(0, column::kState), kWaiting);
    EXPECT_EQ(counter, 0);
}

TEST(PictureEffectRows, FramesGoAtTheirOffset) {
    test::ProgramFolder pf;
    QImage part(30, 20, QImage::Format_ARGB32);
    part.fill(QColor(255, 0, 255, 128));
    part.setOffset(QPoint(400, 300));
    ASSERT_TRUE(part.save(pf.path(QStringLiteral("a.png"))));
    // The position comes from the PNG offset, and the image is turned into premultiplied ARGB.
    const EffectFrame f = readEffectFrame(pf.path(QStringLiteral("a.png")));
    ASSERT_FALSE(f.image.isNull());
    EXPECT_EQ(f.at, QPoint(400, 300));
    EXPECT_EQ(f.image.size(), QSize(30, 20));
    EXPECT_EQ(f.image.format(), QImage::Format_ARGB32_Premultiplied);
    // A missing file and a file that is not a picture both give a null image.
    EXPECT_TRUE(readEffectFrame(pf.path(QStringLiteral("missing.png"))).image.isNull());
    pf.write(QStringLiteral("broken.png"), "not a picture");
    EXPECT_TRUE(readEffectFrame(pf.path(QStringLiteral("broken.png"))).image.isNull());
}

// A frame stored at a fraction of its shown size covers its whole area
// when drawn: the magnification comes from the PNG's "Scale" text, and a
// value that cannot be honoured leaves the frame at its stored size.
TEST(PictureEffectRows, ScaledFramesCoverTheirShownArea) {
    test::ProgramFolder pf;
    struct Case {
        const char* scale;
        int expected;
    };
    // Only "4" and "2" are honoured among these. An empty text, zero, a negative number, 99 and a
    // word all leave the scale at 1.
    for (const Case& c : {Case{"4", 4}, Case{"2", 2}, Case{"", 1}, Case{"0", 1}, Case{"-2", 1}, Case{"99", 1},
                          Case{"two", 1}}) {
        SCOPED_TRACE(c.scale);
        QImage part(10, 6, QImage::Format_ARGB32);
        part.fill(QColor(0, 255, 0, 255));
        part.setOffset(QPoint(40, 20));
        // An empty case writes no scale text at all.
        if (*c.scale) part.setText(QLatin1String(kFrameScaleKey), QLatin1String(c.scale));
        ASSERT_TRUE(part.save(pf.path(QStringLiteral("s.png"))));
        const EffectFrame f = readEffectFrame(pf.path(QStringLiteral("s.png")));
        ASSERT_FALSE(f.image.isNull());
        EXPECT_EQ(f.scale, c.expected);
        // The area starts at the offset and spans the stored size times the scale, for example 40
        // by 24 pixels for scale 4.
        EXPECT_EQ(f.area(), QRect(40, 20, 10 * c.expected, 6 * c.expected));

        QImage canvas(100, 60, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        drawEffectFrame(p, f);
        p.end();
        // Inside the area (away from the smoothed rim) the frame's colour,
        // outside it nothing.
        const QRect inner = f.area().adjusted(1, 1, -2, -2);
        EXPECT_EQ(canvas.pixel(inner.topLeft()), qRgba(0, 255, 0, 255));
        EXPECT_EQ(canvas.pixel(inner.bottomRight()), qRgba(0, 255, 0, 255));
        // Two pixels past the area's bottom-right corner and left edge, the canvas stays
        // transparent.
        EXPECT_EQ(qAlpha(canvas.pixel(f.area().right() + 2, f.area().bottom() + 2)), 0);
        EXPECT_EQ(qAlpha(canvas.pixel(f.area().left() - 2, f.area().top())), 0);
    }
}

TEST(PictureEffectRows, DrawnPartsAreTheBlocksThatHoldOrTouchPixels) {
    struct Case {
        std::vector<QPoint> pixels;
        std::vector<QRect> parts;
    };
    // The picture is cut into 16-pixel blocks, and any pixel with non-zero alpha marks its block.
    const std::vector<Case> cases = {
        {{}, {}},
        // Blocks of 16 cut to the 40 x 20 picture, joined along a row.
        {{{17, 3}, {39, 5}, {2, 19}}, {QRect(16, 0, 24, 16), QRect(0, 16, 16, 4)}},
        // A pixel at a corner of four blocks touches all of them.
        {{{15, 15}}, {QRect(0, 0, 32, 16), QRect(0, 16, 32, 4)}},
        {{{20, 8}}, {QRect(16, 0, 16, 16)}},
    };
    for (const Case& c : cases) {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (const QPoint& p : c.pixels) image.setPixel(p, qRgba(0, 0, 0, 1));
        EXPECT_EQ(drawnParts(image, 16), c.parts) << c.pixels.size() << " pixels";
    }
    // A picture that is not premultiplied is taken whole.
    QImage plain(40, 20, QImage::Format_ARGB32);
    plain.fill(Qt::transparent);
    EXPECT_EQ(drawnParts(plain, 16), std::vector<QRect>{plain.rect()});
}

// Drawing only the parts shows what drawing the whole frame shows, at every
// scale: the smoothing across the edges of the parts stays the same.
TEST(PictureEffectRows, DrawingThePartsLooksLikeDrawingTheWhole) {
    // Soft gradient circles and one sharp pixel spread over several blocks, so the frame splits
    // into more than one part and block edges cross smoothed pixels.
    QImage stored(96, 54, QImage::Format_ARGB32_Premultiplied);
    stored.fill(Qt::transparent);
    {
        QPainter p(&stored);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const auto& [x, y, r, colour] : {std::tuple{10, 10, 6, QColor(255, 200, 0, 200)},
                                              std::tuple{50, 30, 9, QColor(0, 120, 255, 255)},
                                              std::tuple{90, 50, 4, QColor(255, 255, 255, 90)}}) {
            QRadialGradient g(QPointF(x, y), r);
            g.setColorAt(0, colour);
            g.setColorAt(1, Qt::transparent);
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), r, r);
        }
        p.fillRect(QRect(30, 2, 1, 1), QColor(255, 0, 0));  // a single sharp pixel
    }
    for (int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        EffectFrame f;
        f.image = stored;
        f.at = QPoint(8, 4);
        f.scale = scale;
        f.parts = drawnParts(stored, 16);
        // Ensures the comparison really draws several parts and not one whole image.
        ASSERT_GT(f.parts.size(), 1u);
        // A margin around the area keeps any overspill of smoothing on the canvas.
        const QSize canvasSize = f.area().size() + QSize(16, 8);
        // Both canvases start from the same opaque colour, so blending differences show up as
        // colour differences.
        QImage parts(canvasSize, QImage::Format_RGB32), whole(canvasSize, QImage::Format_RGB32);
        parts.fill(QColor(40, 80, 40));
        whole.fill(QColor(40, 80, 40));
        {
            QPainter p(&parts);
            drawEffectFrame(p, f);
        }
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The reference: the whole image drawn smoothed into the same area.
            p.drawImage(f.area(), f.image);
        }
        int worst = 0;
        for (int y = 0; y < canvasSize.height(); ++y)
            for (int x = 0; x < canvasSize.width(); ++x) {
                const QRgb a = parts.pixel(x, y), b = whole.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
            }
        // At most one step of difference in any colour channel of any pixel is allowed.
        EXPECT_LE(worst, 1);
    }
}

}  // namespace kvm::effects::picture
