/*
 * Builds the catalogue of photo-transition templates as animated movies and describes them. Each
 * Recipe holds a type name, category, orientation, per-slot photo sizes, a frame count and a build
 * function. movie() creates the Movie, declares the slot pictures and then runs build, which adds
 * layers through the helpers from pieces.h. description() flattens the same fields into
 * pipe-delimited strings. catalogue() joins three recipe groups (whole-frame, framed on a
 * backdrop, several photos), and endingMovie() builds a closing movie with no slots.
 */
#include "catalogue.h"

#include <cmath>

#include "pieces.h"

namespace kvm::templates {

using namespace lottie;

// Declares the slot pictures from slotSizes before build runs. build receives the recipe itself,
// so a build function can read slotSizes instead of repeating its sizes.
lottie::Movie Recipe::movie() const {
    Movie m(frames);
    declarePictures(m, slotSizes);
    build(m, *this);
    return m;
}

// Every list begins and ends with '|' and has one entry per slot. For two 860×560 slots, widths
// becomes "|860|860|", orientations "|heng|heng|" and pictureNames holds slotId(1) and slotId(2)
// between pipes. An empty slot size is written as 0, so a whole-frame recipe gives widths "|0|"
// and heights "|0|". With no slots each list is just "|".
TemplateDescription Recipe::description() const {
    TemplateDescription d;
    d.type = type;
    d.category = category;
    d.slotCount = QString::number(slotSizes.size());
    QString w = QStringLiteral("|"), h = QStringLiteral("|"), o = QStringLiteral("|"), n = QStringLiteral("|");
    for (size_t i = 0; i < slotSizes.size(); ++i) {
        w += QString::number(slotSizes[i].isEmpty() ? 0 : slotSizes[i].width()) + QLatin1Char('|');
        h += QString::number(slotSizes[i].isEmpty() ? 0 : slotSizes[i].height()) + QLatin1Char('|');
        o += orientation + QLatin1Char('|');
        n += slotId(static_cast<int>(i) + 1) + QLatin1Char('|');
    }
    d.widths = w;
    d.heights = h;
    d.orientations = o;
    d.pictureNames = n;
    d.frameCount = QString::number(frames);
    return d;
}

namespace {

// A default QSize is invalid (-1×-1), so isEmpty() is true and description() reports it as 0×0.
const QSize kWhole;  // whole-frame slot

// Whole-frame photo with a slow zoom, from frame t0 to the end.
Layer& wholePhoto(Movie& m, int k, double t0, QPointF drift = {0, 0}, double zoomFrom = 100, double zoomTo = 112) {
    // Runs a Ken Burns move from the frame centre to the centre plus drift, zooming
    // zoomFrom→zoomTo between t0 and the movie's last frame. With drift {-40,-20} the photo ends
    // 40 left and 20 up of centre.
    Layer& l = photo(m, k, kWhole);
    l.transform(kenBurns({kW / 2, kH / 2}, {kW / 2 + drift.x(), kH / 2 + drift.y()}, zoomFrom, zoomTo, t0, m.frames()));
    return l;
}

// Every recipe made here has the whole-frame category and exactly one kWhole slot.
Recipe whole(QString type, QString orientation, int frames, std::function<void(Movie&, const Recipe&)> build) {
    return Recipe{std::move(type), QStringLiteral("单张全屏"), std::move(orientation), {kWhole}, frames, std::move(build)};
}

// Moves a group (null layer) from `from` to `to` with a turn, settling at t1.
void arrive(Layer& group, QPointF from, QPointF to, double t0, double t1, double rotFrom, double rotTo,
            double scaleFrom = 100, double scaleTo = 100) {
    // Position, rotation and scale all ease out over the same t0..t1 span. The third scale
    // component stays at 100, so only x and y scale.
    Transform t;
    t.position = tween(t0, {from.x(), from.y(), 0}, t1, {to.x(), to.y(), 0}, kOut);
    t.rotation = tween(t0, {rotFrom}, t1, {rotTo}, kOut);
    t.scale = tween(t0, {scaleFrom, scaleFrom, 100}, t1, {scaleTo, scaleTo, 100}, kOut);
    group.transform(t);
}

// A drifting hold after an arrival: the group keeps moving a little.
void arriveAndDrift(Layer& group, QPointF from, QPointF to, QPointF drift, double t0, double t1, double end,
                    double rotFrom, double rotTo) {
    // Position eases out to `to` by t1, then moves linearly to to+drift by `end`. Rotation settles
    // at rotTo by t1 and keeps turning linearly to 60% of it, so rotTo -2 reaches -1.2 at `end`.
    Transform t;
    t.position = animated({{t0, {from.x(), from.y(), 0}, kOut},
                           {t1, {to.x(), to.y(), 0}, kLinear},
                           {end, {to.x() + drift.x(), to.y() + drift.y(), 0}, kLinear}});
    t.rotation = animated({{t0, {rotFrom}, kOut}, {t1, {rotTo}, kLinear}, {end, {rotTo * 0.6}, kLinear}});
    group.transform(t);
}

// Fades the start-picture layer from frame 0 to t1 while zooming it to `zoom`.
void leaveByFade(Movie& m, double t1 = 24, double zoom = 118) { fadeOut(startPicture(m), 0, t1, zoom); }

// --- whole-frame single photos -------------------------------------------

std::vector<Recipe> wholeFrameRecipes() {
    // None of these build functions reads the Recipe, because the single slot is always kWhole.
    std::vector<Recipe> r;
    r.push_back(whole("柔光渐显", "shuheng", 150, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {-40, -20});
        leaveByFade(m, 30, 108);
    }));
    r.push_back(whole("左推进场", "heng", 160, [](Movie& m, const Recipe&) {
        Layer& p = photo(m, 1, kWhole);
        Transform t;
        t.anchor = fixed({kW / 2, kH / 2, 0});
        // The new photo enters from kW*1.5, one half-width past the right edge, and reaches the
        // centre at 26. It then drifts 60 left and grows to 110% by 160.
        t.position = animated({{0, {kW * 1.5, kH / 2, 0}, kSmooth}, {26, {kW / 2, kH / 2, 0}, kLinear}, {160, {kW / 2 - 60, kH / 2, 0}, kLinear}});
        t.scale = animated({{0, {100, 100, 100}, kLinear}, {26, {100, 100, 100}, kLinear}, {160, {110, 110, 100}, kLinear}});
        p.transform(t);
        Layer& old = startPicture(m);
        Transform o;
        o.anchor = fixed({kW / 2, kH / 2, 0});
        o.position = tween(0, {kW / 2, kH / 2, 0}, 26, {-kW / 2, kH / 2, 0}, kSmooth);
        // The old picture leaves to -kW/2 in the same 26 frames. The span of 0..27 hides it once
        // it is off-screen.
        old.transform(o).span(0, 27);
    }));
    r.push_back(whole("右滑揭开", "shu", 150, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {30, 0}, 108, 100);
        slideOut(startPicture(m), Side::Right, 0, 28);
    }));
    r.push_back(whole("向上揭开", "shuheng", 140, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {0, -30});
        slideOut(startPicture(m), Side::Top, 2, 30);
    }));
    r.push_back(whole("旋转离场", "heng", 170, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {50, 20}, 104, 116);
        spinAway(startPicture(m), 0, 32, 0.75);
    }));
    r.push_back(whole("左右开门", "shuheng", 160, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {0, 0}, 118, 100);
        doors(m, false, 4, 34);
    }));
    r.push_back(whole("上下开门", "heng", 150, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {-30, 0}, 100, 110);
        doors(m, true, 4, 32);
    }));
    r.push_back(whole("角落收起", "shu", 140, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {0, 20}, 106, 100);
        shrinkTo(startPicture(m), {120, 90}, 0, 30);
    }));
    r.push_back(whole("卡片翻转", "shuheng", 160, [](Movie& m, const Recipe&) {
        // The dark solid fills the gap behind both pictures while each is squashed edge-on.
        m.solid(QColor(0x10, 0x14, 0x1c), 1920, 1080);
        Layer& p = photo(m, 1, kWhole);
        Transform t;
        t.anchor = fixed({kW / 2, kH / 2, 0});
        t.position = fixed({kW / 2, kH / 2, 0});
        // The horizontal scale opens from 0 while the vertical scale goes from 96 to 100. This
        // starts at 16, the frame where flipOutX finishes closing the old picture, and the span
        // keeps the new photo hidden before then.
        t.scale = animated({{16, {0, 96, 100}, kOut}, {32, {100, 100, 100}, kLinear}, {160, {108, 108, 100}, kLinear}});
        p.transform(t).span(16, 160);
        flipOutX(startPicture(m), 0, 16);
    }));
    r.push_back(whole("百叶窗", "heng", 150, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {0, 0}, 100, 108);
        // The old picture closes in six slats, each shrinking to its middle.
        const int slats = 6;
        // Each slat is a separate start-picture layer masked to one band of height kH/6. Its mask
        // collapses to a 0.5-high strip at the band's middle.
        const double h = kH / slats;
        for (int i = 0; i < slats; ++i) {
            Layer& l = startPicture(m);
            // Slats start 3 frames apart, so slat 0 closes over 2..22 and slat 5 over 17..37. The
            // mask overhangs each side by 10 so the edges never show.
            const double top = i * h, mid = top + h / 2, t0 = 2 + i * 3, t1 = t0 + 20;
            l.addMask(mask(animatedPath({{t0, rectPath(QRectF(-10, top, kW + 20, h))},
                                         {t1, rectPath(QRectF(-10, mid, kW + 20, 0.5))}})));
            l.span(0, t1 + 1);
        }
    }));
    r.push_back(whole("圆形展开", "shu", 150, [](Movie& m, const Recipe&) {
        Layer& old = startPicture(m);
        Transform o;
        o.anchor = fixed({kW / 2, kH / 2, 0});
        o.position = fixed({kW / 2, kH / 2, 0});
        // The old picture shrinks to 90% over 34 frames and stays until 36 behind the opening
        // circle.
        o.scale = tween(0, {100, 100, 100}, 34, {90, 90, 100});
        old.transform(o).span(0, 36);
        Layer& p = wholePhoto(m, 1, 0, {0, 0}, 112, 100);
        std::vector<std::pair<double, lottie::Path>> keys;
        // The new photo's mask is a circle at the centre that grows from radius 1 to 1150 over
        // frames 0..34 with smooth easing.
        keys.push_back({0, circlePath({kW / 2, kH / 2}, 1)});
        keys.push_back({34, circlePath({kW / 2, kH / 2}, 1150)});
        p.addMask(mask(animatedPath(keys, kSmooth)));
    }));
    r.push_back(whole("横向擦除", "shuheng", 140, [](Movie& m, const Recipe&) {
        Layer& old = startPicture(m);
        Transform o;
        o.anchor = fixed({kW / 2, kH / 2, 0});
        // The old picture slides 200 right while the wipe covers it, and it is dropped after frame
        // 31.
        o.position = tween(0, {kW / 2, kH / 2, 0}, 30, {kW / 2 + 200, kH / 2, 0});
        old.transform(o).span(0, 31);
        Layer& p = wholePhoto(m, 1, 0, {-40, 0}, 104, 112);
        // The mask grows from a 1-pixel strip at x = -40 to the whole frame plus 40 on every side,
        // revealing the photo from left to right.
        p.addMask(mask(animatedPath({{0, rectPath(QRectF(-40, -40, 1, kH + 80))},
                                     {30, rectPath(QRectF(-40, -40, kW + 80, kH + 80))}}), false, 60));
    }));
    r.push_back(whole("马赛克拼出", "heng", 170, [](Movie& m, const Recipe&) {
        // The old picture stays under the tiles until frame 60.
        startPicture(m).span(0, 60);
        const int cols = 4, rows = 3;
        const double w = kW / cols, h = kH / rows;
        // Twelve tiles, each a copy of photo 1 masked to one cell, appear in this order. Cell 5
        // sits at column 5 % 4 = 1, row 5 / 4 = 1, which gives box (w, h, w, h).
        const int order[] = {5, 0, 10, 3, 7, 1, 9, 11, 2, 6, 4, 8};
        for (int i = 0; i < cols * rows; ++i) {
            const int cell = order[i];
            const QRectF box((cell % cols) * w, (cell / cols) * h, w, h);
            Layer& p = photo(m, 1, kWhole);
            // Tile i starts fading in at 2 + 4i, so the last tile (i = 11) starts at 46 and is
            // opaque by 58.
            const double t0 = 2 + i * 4;
            Transform t;
            t.anchor = fixed({kW / 2, kH / 2, 0});
            t.position = fixed({kW / 2, kH / 2, 0});
            t.opacity = tween(t0, {0}, t0 + 12, {100}, kSmooth);
            // Each mask is widened by half a pixel on every side so neighbouring tiles leave no
            // seam.
            p.transform(t).addMask(mask(pathProperty(rectPath(box.adjusted(-0.5, -0.5, 0.5, 0.5)))));
            p.span(t0, 61);
        }
        // At 60 one whole-frame photo takes over. It overlaps the tiles, which end at 61, by one
        // frame so nothing flickers between them.
        wholePhoto(m, 1, 60, {0, 0}, 100, 108).span(60, 170);
    }));
    r.push_back(whole("推近淡出", "shu", 150, [](Movie& m, const Recipe&) {
        wholePhoto(m, 1, 0, {0, 0}, 130, 100);
        // The new photo zooms in from 130 to 100 while the old one fades out zooming up to 160.
        fadeOut(startPicture(m), 0, 26, 160);
    }));
    return r;
}

// --- single photos on a backdrop ------------------------------------------

Recipe sized(QString type, QString orientation, QSize slot, int frames,
             std::function<void(Movie&, const Recipe&)> build) {
    // Every recipe made here has the single-framed-photo category and one slot of the given size.
    return Recipe{std::move(type), QStringLiteral("单张相框"), std::move(orientation), {slot}, frames, std::move(build)};
}

std::vector<Recipe> framedRecipes() {
    std::vector<Recipe> r;
    r.push_back(sized("相框落下", "heng", {1400, 860}, 170, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x1f, 0x3a, 0x5f), QColor(0x9c, 0xc9, 0xff), 11);
        // The build functions size their frames from rc.slotSizes, so a slot size is written only
        // once, in the recipe.
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0]), {kW / 2, -600}, {kW / 2, kH / 2}, {-30, 0}, 8, 40, 170, -12, -2);
        leaveByFade(m, 24, 120);
    }));
    r.push_back(sized("竖框升起", "shu", {660, 900}, 160, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x3b, 0x1f, 0x4a), QColor(0xff, 0xb3, 0xd9), 12);
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0]), {kW / 2, kH + 700}, {kW / 2, kH / 2}, {0, -20}, 6, 38, 160, 8, 3);
        slideOut(startPicture(m), Side::Top, 0, 28);
    }));
    r.push_back(sized("拍立得", "shuheng", {860, 860}, 170, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0xe9, 0xe2, 0xd6), QColor(0xff, 0xff, 0xff), 13);
        arriveAndDrift(instantPrint(m, 1, rc.slotSizes[0]), {kW + 700, kH / 2 + 200}, {kW / 2, kH / 2 - 40}, {-20, 0}, 6, 42, 170, 25, -4);
        spinAway(startPicture(m), 0, 30, -0.5);
    }));
    r.push_back(sized("摇摆相片", "heng", {1200, 800}, 180, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x12, 0x4a, 0x45), QColor(0xa8, 0xff, 0xe0), 14);
        Layer& g = instantPrint(m, 1, rc.slotSizes[0]);
        Transform t;
        t.position = tween(6, {-800, kH / 2 - 40, 0}, 40, {kW / 2, kH / 2 - 40, 0}, kOut);
        // Rotation swings -30, 5, -3, 2, 0, so each swing is smaller than the last until the print
        // rests level at 180.
        t.rotation = animated({{6, {-30}, kOut}, {40, {5}, kSmooth}, {80, {-3}, kSmooth}, {120, {2}, kSmooth}, {180, {0}, kSmooth}});
        g.transform(t);
        slideOut(startPicture(m), Side::Right, 0, 26);
    }));
    r.push_back(sized("从天而降", "shu", {640, 860}, 150, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x5a, 0x2a, 0x1a), QColor(0xff, 0xd0, 0x90), 15);
        arrive(instantPrint(m, 1, rc.slotSizes[0]), {kW / 2 + 100, -700}, {kW / 2, kH / 2 - 40}, 8, 44, 20, -3);
        leaveByFade(m, 22, 90);
    }));
    r.push_back(sized("胶片放映", "heng", {1200, 760}, 200, [](Movie& m, const Recipe& rc) {
        m.solid(QColor(0x16, 0x16, 0x18), 1920, 1080);
        Layer& strip = m.null();
        Transform st;
        // The strip is a null layer that slides linearly from 500 right of centre to 120 left of
        // it over all 200 frames. The band, the holes and the photo are parented to it, so they
        // move together.
        st.position = tween(0, {kW / 2 + 500, kH / 2, 0}, 200, {kW / 2 - 120, kH / 2, 0}, kLinear);
        strip.transform(st);
        Layer& band = m.rect(QSizeF(3400, 940), QColor(0x08, 0x08, 0x0a));
        band.parent(strip.index());
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 24; ++i) {
                Layer& hole = m.rect(QSizeF(56, 38), QColor(0xf2, 0xf0, 0xe8, 230), 8);
                Transform ht;
                // There are 24 holes per row, 146 apart from -1680, so the last sits at -1680 + 23
                // × 146 = 1678. That keeps the row symmetric, and the rows at ±425 lie inside the
                // band's 470 half-height.
                ht.position = fixed({-1680 + i * 146.0, row == 0 ? -425.0 : 425.0, 0});
                hole.transform(ht).parent(strip.index());
            }
        photo(m, 1, rc.slotSizes[0], {0, 0}).parent(strip.index());
        Layer& dim = m.solid(Qt::black, 1920, 1080);
        Transform dt;
        // A black layer holds at 0 until 20, then darkens to 8% opacity by the end.
        dt.opacity = animated({{0, {0}, kSmooth}, {20, {0}, kSmooth}, {200, {8}, kSmooth}});
        dim.transform(dt);
        shrinkTo(startPicture(m), {kW / 2, kH / 2}, 0, 26);
    }));
    r.push_back(sized("聚光竖照", "shu", {720, 1000}, 170, [](Movie& m, const Recipe& rc) {
        m.solid(QColor(0x0c, 0x0c, 0x14), 1920, 1080);
        Layer& glow = m.ellipse(QSizeF(1500, 1500), QColor(0xff, 0xe6, 0xb0, 34));
        Transform gt;
        gt.position = fixed({kW / 2, kH / 2, 0});
        // The warm ellipse widens from 40% to 100% over the first 60 frames.
        gt.scale = tween(0, {40, 40, 100}, 60, {100, 100, 100}, kOut);
        glow.transform(gt);
        // From and to are the same point with no turn, so only the scale moves: 55 up to 96
        // between frames 10 and 50.
        arrive(framedPhoto(m, 1, rc.slotSizes[0], 12), {kW / 2, kH / 2}, {kW / 2, kH / 2}, 10, 50, 0, 0, 55, 96);
        fadeOut(startPicture(m), 0, 20, 70);
    }));
    return r;
}

// --- several photos ----------------------------------------------------------

Recipe multi(QString type, QString orientation, std::vector<QSize> slotSizes, int frames,
             std::function<void(Movie&, const Recipe&)> build) {
    // Exactly two slots gives the two-photo category, and any other count gives the three-photo
    // one.
    const QString category = slotSizes.size() == 2 ? QStringLiteral("双张") : QStringLiteral("三张");
    return Recipe{std::move(type), category, std::move(orientation), std::move(slotSizes), frames, std::move(build)};
}

std::vector<Recipe> multiRecipes() {
    std::vector<Recipe> r;
    r.push_back(multi("双框对飞", "heng", {{860, 560}, {860, 560}}, 180, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x22, 0x2e, 0x50), QColor(0xc0, 0xd8, 0xff), 21);
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0], 14), {-600, 380}, {500, 430}, {10, 0}, 6, 40, 180, -14, -4);
        arriveAndDrift(framedPhoto(m, 2, rc.slotSizes[1], 14), {kW + 600, 700}, {1420, 650}, {-10, 0}, 16, 50, 180, 14, 3);
        leaveByFade(m, 26, 115);
    }));
    r.push_back(multi("上下分屏", "heng", {{1920, 540}, {1920, 540}}, 170, [](Movie& m, const Recipe& rc) {
        m.solid(Qt::white, 1920, 1080);
        Layer& top = photo(m, 1, rc.slotSizes[0]);
        Transform a;
        a.anchor = fixed({960, 270, 0});
        // Under Lottie's rule the layer origin is position minus anchor, so the top photo's origin
        // is y = 268 - 270 = -2. Its 536-high mask covers y -2..534 while the scale is 100.
        a.position = animated({{0, {-kW / 2, 268, 0}, kOut}, {34, {kW / 2, 268, 0}, kLinear}, {170, {kW / 2 - 30, 268, 0}, kLinear}});
        a.scale = animated({{0, {100, 100, 100}, kLinear}, {34, {100, 100, 100}, kLinear}, {170, {104, 104, 100}, kLinear}});
        top.transform(a).addMask(mask(pathProperty(rectPath(QRectF(0, 0, 1920, 536)))));
        Layer& bottom = photo(m, 2, rc.slotSizes[1]);
        Transform b;
        b.anchor = fixed({960, 270, 0});
        b.position = animated({{8, {kW * 1.5, 812, 0}, kOut}, {42, {kW / 2, 812, 0}, kLinear}, {170, {kW / 2 + 30, 812, 0}, kLinear}});
        // The bottom origin is 812 - 270 = 542, and its mask starts at 4, covering 546..1082. That
        // leaves a white band of about 12 pixels at y 534..546 between the halves.
        bottom.transform(b).addMask(mask(pathProperty(rectPath(QRectF(0, 4, 1920, 536)))));
        doors(m, true, 0, 30);
    }));
    r.push_back(multi("双竖斜放", "shu", {{600, 820}, {600, 820}}, 170, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x4a, 0x20, 0x38), QColor(0xff, 0xc2, 0xe0), 22);
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0]), {kW / 2, kH + 700}, {650, 540}, {0, -10}, 6, 40, 170, 20, -6);
        arriveAndDrift(framedPhoto(m, 2, rc.slotSizes[1]), {kW / 2, -700}, {1270, 540}, {0, 10}, 14, 48, 170, -20, 5);
        slideOut(startPicture(m), Side::Left, 0, 28);
    }));
    r.push_back(multi("左右分屏", "shu", {{960, 1080}, {960, 1080}}, 160, [](Movie& m, const Recipe& rc) {
        m.solid(Qt::white, 1920, 1080);
        Layer& left = photo(m, 1, rc.slotSizes[0]);
        Transform a;
        a.anchor = fixed({480, 540, 0});
        // The left origin is x = 478 - 480 = -2, with its mask covering -2..954.
        a.position = animated({{0, {478, -kH / 2, 0}, kOut}, {32, {478, kH / 2, 0}, kLinear}, {160, {478, kH / 2 + 20, 0}, kLinear}});
        left.transform(a).addMask(mask(pathProperty(rectPath(QRectF(0, 0, 956, 1080)))));
        Layer& right = photo(m, 2, rc.slotSizes[1]);
        Transform b;
        b.anchor = fixed({480, 540, 0});
        b.position = animated({{8, {1442, kH * 1.5, 0}, kOut}, {40, {1442, kH / 2, 0}, kLinear}, {160, {1442, kH / 2 - 20, 0}, kLinear}});
        // The right origin is 1442 - 480 = 962, and the mask starting at 4 covers 966..1922. That
        // leaves a white seam at 954..966.
        right.transform(b).addMask(mask(pathProperty(rectPath(QRectF(4, 0, 956, 1080)))));
        doors(m, false, 0, 30);
    }));
    r.push_back(multi("双拍立得", "heng", {{780, 520}, {780, 520}}, 180, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0xdc, 0xe6, 0xe0), QColor(0xff, 0xff, 0xff), 23);
        arrive(instantPrint(m, 1, rc.slotSizes[0]), {-500, 200}, {640, 470}, 4, 40, -25, -7);
        arrive(instantPrint(m, 2, rc.slotSizes[1]), {kW + 500, 900}, {1270, 620}, 30, 66, 25, 6);
        spinAway(startPicture(m), 0, 28, 0.5);
    }));
    r.push_back(multi("双竖胶片", "shu", {{560, 760}, {560, 760}}, 190, [](Movie& m, const Recipe& rc) {
        m.solid(QColor(0x1a, 0x17, 0x14), 1920, 1080);
        Layer& strip = m.null();
        Transform st;
        st.position = tween(0, {kW / 2 + 420, kH / 2, 0}, 190, {kW / 2 - 160, kH / 2, 0}, kLinear);
        strip.transform(st);
        m.rect(QSizeF(3200, 940), QColor(0x0a, 0x09, 0x08)).parent(strip.index());
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 22; ++i) {
                Layer& hole = m.rect(QSizeF(54, 36), QColor(0xef, 0xe8, 0xd8, 230), 8);
                Transform ht;
                // There are 22 holes per row, 148 apart from -1560, so the last sits at 1548.
                ht.position = fixed({-1560 + i * 148.0, row == 0 ? -428.0 : 428.0, 0});
                hole.transform(ht).parent(strip.index());
            }
        // Both photos are children of the strip, offset 320 either side of its centre, so they
        // scroll with it.
        Layer& p1 = photo(m, 1, rc.slotSizes[0], {-320, 0});
        p1.parent(strip.index());
        Layer& p2 = photo(m, 2, rc.slotSizes[1], {320, 0});
        p2.parent(strip.index());
        leaveByFade(m, 26, 80);
    }));
    r.push_back(multi("三框层叠", "heng", {{700, 460}, {700, 460}, {700, 460}}, 200, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x2c, 0x25, 0x1d), QColor(0xff, 0xd8, 0xa0), 31);
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0], 14), {-500, 300}, {520, 320}, {8, 0}, 4, 38, 200, -10, -5);
        arriveAndDrift(framedPhoto(m, 2, rc.slotSizes[1], 14), {kW / 2, kH + 500}, {960, 650}, {0, -8}, 18, 52, 200, 12, 2);
        arriveAndDrift(framedPhoto(m, 3, rc.slotSizes[2], 14), {kW + 500, 300}, {1400, 330}, {-8, 0}, 32, 66, 200, -12, 6);
        leaveByFade(m, 24, 120);
    }));
    r.push_back(multi("三联竖屏", "shu", {{640, 1080}, {640, 1080}, {640, 1080}}, 190, [](Movie& m, const Recipe& rc) {
        m.solid(Qt::white, 1920, 1080);
        // The start picture is added with no animation, under the three columns.
        startPicture(m);
        for (int i = 0; i < 3; ++i) {
            Layer& p = photo(m, i + 1, rc.slotSizes[i]);
            // Columns sit 640 apart and start 12 frames apart. Columns 0 and 2 drop from above,
            // column 1 rises from below, and each ends drifting 14 away from where it entered.
            const double x = 320 + i * 640, t0 = i * 12;
            Transform t;
            t.anchor = fixed({320, 540, 0});
            const double fromY = i % 2 == 0 ? -kH / 2 : kH * 1.5;
            t.position = animated({{t0, {x, fromY, 0}, kOut}, {t0 + 30, {x, kH / 2, 0}, kLinear},
                                   {190, {x, kH / 2 + (i % 2 == 0 ? 14 : -14), 0}, kLinear}});
            // Masks trim 3 pixels from each inner edge. Column 0 shows 0..637, column 1 shows
            // 643..1277 and column 2 shows 1283..1920, so 6-pixel white seams show between them.
            p.transform(t).addMask(mask(pathProperty(rectPath(QRectF(i == 0 ? 0 : 3, 0, i == 2 ? 640 : 637 - (i == 0 ? 0 : 3), 1080)))));
        }
    }));
    r.push_back(multi("三张扇形", "shu", {{520, 700}, {520, 700}, {520, 700}}, 200, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x1e, 0x36, 0x2a), QColor(0xd0, 0xff, 0xc8), 32);
        const double angles[] = {-14, 0, 14};
        const double xs[] = {620, 960, 1300};
        for (int i = 0; i < 3; ++i)
            arrive(instantPrint(m, i + 1, rc.slotSizes[i]), {kW / 2, kH + 700}, {xs[i], 500 + std::abs(angles[i]) * 3}, 6 + i * 10, 44 + i * 10, 0, angles[i]);
        slideOut(startPicture(m), Side::Bottom, 0, 26);
    }));
    r.push_back(multi("主次拼贴", "heng", {{1100, 720}, {640, 420}, {640, 420}}, 210, [](Movie& m, const Recipe& rc) {
        backdrop(m, QColor(0x30, 0x30, 0x3a), QColor(0xe0, 0xe0, 0xff), 33);
        // The main photo arrives first, and the two smaller ones follow at 20 and 34 stacked on
        // the right.
        arriveAndDrift(framedPhoto(m, 1, rc.slotSizes[0], 14), {-700, 540}, {650, 540}, {10, 0}, 4, 40, 210, -6, -1);
        arriveAndDrift(framedPhoto(m, 2, rc.slotSizes[1], 12), {kW + 400, 300}, {1500, 300}, {-6, 0}, 20, 56, 210, 10, 3);
        arriveAndDrift(framedPhoto(m, 3, rc.slotSizes[2], 12), {kW + 400, 800}, {1500, 790}, {-6, 0}, 34, 70, 210, -10, -3);
        fadeOut(startPicture(m), 0, 24, 85);
    }));
    return r;
}

}  // namespace

std::vector<Recipe> catalogue() {
    // The order of the returned vector is whole-frame recipes, then framed ones, then multi-photo
    // ones, each in the order its builder pushes them. Duplicate type names are not checked.
    std::vector<Recipe> all = wholeFrameRecipes();
    for (auto& r : framedRecipes()) all.push_back(std::move(r));
    for (auto& r : multiRecipes()) all.push_back(std::move(r));
    return all;
}

lottie::Movie endingMovie() {
    const int frames = 120;
    Movie m(frames);
    // No slots are declared, so this movie shows only the start picture.
    declarePictures(m, {});
    backdrop(m, QColor(0x14, 0x18, 0x26), QColor(0xff, 0xcf, 0x9a), 41);
    Layer& group = m.null();
    Transform g;
    g.position = fixed({kW / 2, kH / 2, 0});
    // The group stays centred and shrinks to 64% by 45, then to 58% at the end. Over the same
    // spans it tilts to -3° and then -4°.
    g.scale = animated({{0, {100, 100, 100}, kSmooth}, {45, {64, 64, 100}, kLinear}, {frames, {58, 58, 100}, kLinear}});
    g.rotation = animated({{0, {0}, kSmooth}, {45, {-3}, kLinear}, {frames, {-4}, kLinear}});
    group.transform(g);
    // The paper-coloured card is 60 wider and taller than the picture and fades in over 30 frames.
    // As a child of the group it shrinks and tilts with it.
    Layer& frame = m.rect(QSizeF(1920 + 60, 1080 + 60), QColor(0xfa, 0xf7, 0xf0), 6);
    Transform ft;
    ft.opacity = tween(0, {0}, 30, {100});
    frame.transform(ft).parent(group.index());
    Layer& pic = startPicture(m);
    Transform pt;
    // Anchoring the picture at its centre makes it scale and turn around the group's position
    // instead of its corner.
    pt.anchor = fixed({kW / 2, kH / 2, 0});
    pic.transform(pt).parent(group.index());
    Layer& curtain = m.solid(Qt::black, 1920, 1080);
    Transform ct;
    // The black curtain stays clear until 60, is fully opaque by frames - 6 = 114, and holds to
    // the end.
    ct.opacity = animated({{0, {0}, kSmooth}, {60, {0}, kSmooth}, {frames - 6, {100}, kLinear}, {frames, {100}, kLinear}});
    curtain.transform(ct);
    return m;
}

}  // namespace kvm::templates
