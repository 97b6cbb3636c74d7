/*
 * Reusable building blocks for template recipes on a fixed 1920 × 1080 frame. They declare a
 * movie's image assets, make layers for the starting picture and the photo slots, and give the
 * starting picture exit animations. They also add framed photos, drifting backdrops and
 * circle-like mask paths. Each exit helper replaces the layer's whole transform with one centred
 * on the frame plus tweens, and ends the layer one frame after t1. The group helpers return a null
 * layer whose index the child layers take as parent, so moving the null moves the whole group.
 */
#include "pieces.h"

#include <QRandomGenerator>
#include <cmath>

namespace kvm::templates {

using namespace lottie;

QString slotId(int k) { return QStringLiteral("picture_%1").arg(k); }

void declarePictures(Movie& m, const std::vector<QSize>& slotSizes) {
    // picture_0 is read from ../../pic/ relative to the movie; slot pictures are read from the
    // movie's own folder.
    m.addImage(QStringLiteral("picture_0"), 1920, 1080, QStringLiteral("../../pic/"), QStringLiteral("picture_0.rar"));
    for (size_t i = 0; i < slotSizes.size(); ++i) {
        // An empty slot size becomes a 1920 × 1080 asset; photo() applies the same rule, so the
        // layer and the asset agree.
        const QSize s = slotSizes[i].isEmpty() ? QSize(1920, 1080) : slotSizes[i];
        // Slots are numbered from 1, so slotSizes[0] becomes picture_1.
        const int k = static_cast<int>(i) + 1;
        m.addImage(slotId(k), s.width(), s.height(), QString(), slotId(k) + QStringLiteral(".rar"));
    }
}

Layer& startPicture(Movie& m) {
    Layer& l = m.image(QStringLiteral("picture_0"), 1920, 1080);
    Transform t;
    // Anchor and position both sit at the frame centre: the picture stays in place, and later
    // scaling or rotation pivots around the centre.
    t.anchor = fixed({kW / 2, kH / 2, 0});
    t.position = fixed({kW / 2, kH / 2, 0});
    l.transform(t).name(QStringLiteral("picture_0"));
    return l;
}

Layer& photo(Movie& m, int k, QSize size, QPointF centre) {
    const QSize s = size.isEmpty() ? QSize(1920, 1080) : size;
    Layer& l = m.image(slotId(k), s.width(), s.height());
    Transform t;
    t.anchor = fixed({s.width() / 2.0, s.height() / 2.0, 0});
    t.position = fixed({centre.x(), centre.y(), 0});
    l.transform(t).name(slotId(k));
    return l;
}

namespace {

Transform centred() {
    Transform t;
    t.anchor = fixed({kW / 2, kH / 2, 0});
    t.position = fixed({kW / 2, kH / 2, 0});
    return t;
}

// Moves the centre a whole frame beyond the edge plus a margin. For example, Left gives x = −960 −
// 80 = −1040, which puts the right edge at −80, fully off screen. The return after the switch
// gives the centre.
QPointF offscreen(Side side, double margin = 80) {
    switch (side) {
        case Side::Left: return {-kW / 2 - margin, kH / 2};
        case Side::Right: return {kW * 1.5 + margin, kH / 2};
        case Side::Top: return {kW / 2, -kH / 2 - margin};
        case Side::Bottom: return {kW / 2, kH * 1.5 + margin};
    }
    return {kW / 2, kH / 2};
}

}  // namespace

void fadeOut(Layer& l, double t0, double t1, double zoomTo) {
    Transform t = centred();
    // With the default zoomTo of 100 the scale tween stays level, so this is a plain fade.
    t.opacity = tween(t0, {100}, t1, {0});
    t.scale = tween(t0, {100, 100, 100}, t1, {zoomTo, zoomTo, 100});
    // The span ends at t1 + 1, so the layer disappears after its last frame; before t0 the tweens
    // hold their first values.
    l.transform(t).span(0, t1 + 1);
}

void slideOut(Layer& l, Side side, double t0, double t1) {
    Transform t = centred();
    const QPointF end = offscreen(side);
    t.position = tween(t0, {kW / 2, kH / 2, 0}, t1, {end.x(), end.y(), 0}, kIn);
    l.transform(t).span(0, t1 + 1);
}

void spinAway(Layer& l, double t0, double t1, double turns) {
    Transform t = centred();
    t.rotation = tween(t0, {0}, t1, {360 * turns}, kIn);
    t.scale = tween(t0, {100, 100, 100}, t1, {0, 0, 100}, kIn);
    l.transform(t).span(0, t1 + 1);
}

void shrinkTo(Layer& l, QPointF corner, double t0, double t1) {
    Transform t = centred();
    t.position = tween(t0, {kW / 2, kH / 2, 0}, t1, {corner.x(), corner.y(), 0}, kIn);
    t.scale = tween(t0, {100, 100, 100}, t1, {0, 0, 100}, kIn);
    // Opacity falls only over the last 6 frames: with t1 = 30, it fades from frame 24.
    t.opacity = tween(t1 - 6, {100}, t1, {0});
    l.transform(t).span(0, t1 + 1);
}

void flipOutX(Layer& l, double t0, double t1) {
    Transform t = centred();
    // Width shrinks to 0 while height only dips to 96 %, so the picture looks as if it turns
    // edge-on.
    t.scale = tween(t0, {100, 100, 100}, t1, {0, 96, 100}, kIn);
    l.transform(t).span(0, t1 + 1);
}

void doors(Movie& m, bool vertical, double t0, double t1) {
    for (int half = 0; half < 2; ++half) {
        Layer& l = startPicture(m);
        // Each copy keeps one half of the picture through a mask; half 0 is the top or left half.
        const QRectF keep = vertical ? QRectF(0, half * kH / 2, kW, kH / 2) : QRectF(half * kW / 2, 0, kW / 2, kH);
        l.addMask(mask(pathProperty(rectPath(keep))));
        Transform t = centred();
        const double dir = half == 0 ? -1 : 1;
        // Each half moves 0.6 of the frame. For example, the left half (x 0..960) moves by −1152
        // and ends at −1152..−192, fully off screen.
        const QPointF end = vertical ? QPointF(kW / 2, kH / 2 + dir * kH * 0.6) : QPointF(kW / 2 + dir * kW * 0.6, kH / 2);
        t.position = tween(t0, {kW / 2, kH / 2, 0}, t1, {end.x(), end.y(), 0}, kIn);
        l.transform(t).span(0, t1 + 1);
    }
}

// Position is where the photo's centre goes, moving linearly from `from` to `to`; zoom is in
// percent.
Transform kenBurns(QPointF from, QPointF to, double zoomFrom, double zoomTo, double t0, double t1) {
    Transform t;
    t.anchor = fixed({kW / 2, kH / 2, 0});
    t.position = tween(t0, {from.x(), from.y(), 0}, t1, {to.x(), to.y(), 0}, kLinear);
    t.scale = tween(t0, {zoomFrom, zoomFrom, 100}, t1, {zoomTo, zoomTo, 100}, kLinear);
    return t;
}

Layer& framedPhoto(Movie& m, int k, QSize size, double border, const QColor& frame) {
    Layer& group = m.null();
    // Example: an 800 × 600 photo with border 18 gives an 836 × 636 card.
    const QSizeF outer(size.width() + 2 * border, size.height() + 2 * border);
    // The shadow is added before the paper, so it is drawn below it, offset by (16, 22) from the
    // group origin.
    Layer& shadow = m.rect(outer, QColor(0, 0, 0, 90), 6);
    Transform ts;
    ts.position = fixed({16, 22, 0});
    shadow.transform(ts).parent(group.index());
    Layer& paper = m.rect(outer, frame, 4);
    paper.parent(group.index());
    Layer& pic = photo(m, k, size, {0, 0});
    pic.parent(group.index());
    return group;
}

Layer& instantPrint(Movie& m, int k, QSize size) {
    Layer& group = m.null();
    const double side = 26, bottom = 110;
    const QSizeF outer(size.width() + 2 * side, size.height() + side + bottom);
    // The paper is taller at the bottom. Shifting it down by (110 − 26) / 2 = 42 leaves 26 px
    // above the photo and 110 px below it while the photo stays centred on the group origin.
    const double shiftY = (bottom - side) / 2;
    Layer& shadow = m.rect(outer, QColor(0, 0, 0, 80), 4);
    Transform ts;
    ts.position = fixed({14, shiftY + 20, 0});
    shadow.transform(ts).parent(group.index());
    Layer& paper = m.rect(outer, QColor(0xfb, 0xf9, 0xf4), 3);
    Transform tp;
    tp.position = fixed({0, shiftY, 0});
    paper.transform(tp).parent(group.index());
    photo(m, k, size, {0, 0}).parent(group.index());
    return group;
}

void backdrop(Movie& m, const QColor& base, const QColor& glow, int seed) {
    m.solid(base, 1920, 1080);
    // A generator with a fixed seed gives the same circles on every run for the same seed.
    QRandomGenerator gen(static_cast<quint32>(seed));
    for (int i = 0; i < 6; ++i) {
        // Diameters run from 260 to 679 and alpha from 0.10 up to below 0.24.
        const double r = 260 + gen.bounded(420);
        QColor c = glow;
        c.setAlphaF(0.10 + gen.bounded(0.14));
        Layer& l = m.ellipse(QSizeF(r, r), c);
        const double x = gen.bounded(1920), y = gen.bounded(1080);
        const double dx = gen.bounded(240) - 120, dy = gen.bounded(160) - 80;
        Transform t;
        // Each circle drifts linearly over the whole movie, by at most ±120 px across and ±80 px
        // down.
        t.position = tween(0, {x, y, 0}, m.frames(), {x + dx, y + dy, 0}, kLinear);
        l.transform(t);
    }
}

lottie::Path circlePath(QPointF centre, double radius, int sides) {
    lottie::Path p;
    for (int i = 0; i < sides; ++i) {
        // Vertex i sits at angle 2π·i/sides, so the default of 48 sides puts a point every 7.5°.
        const double a = 2 * M_PI * i / sides;
        p.points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return p;
}

}  // namespace kvm::templates
