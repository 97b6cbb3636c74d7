// The five particle effects. Every particle that crosses the frame does so a
// whole number of times per loop, so its position after 120 frames is where
// it started; particles that stay put fade in and out on their own clocks.
#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "effect.h"

namespace kvm::content {
namespace {

// Extra travel above and below the frame, so particles enter and leave out of sight instead of
// popping in.
constexpr double kMargin = 110;

// Height on screen of a particle that falls (or, with `rising`, climbs) right
// through the frame `cycles` times per loop.
double travel(double phase, int cycles, double offset, bool rising) {
    // The span is 1080 + 220 = 1300 px; a falling particle runs from −110 to 1190, a rising one
    // the other way. With u = 0.5 a falling particle sits at 540, mid-frame, and a whole cycles
    // count gives the same u at phase 1 as at phase 0.
    const double u = wrap01(offset + cycles * phase);
    const double span = kFrameHeight + 2 * kMargin;
    return rising ? kFrameHeight + kMargin - u * span : -kMargin + u * span;
}

// One record shared by hearts, petals, snow and bubbles. Each effect reads some fields its own
// way: spin is a rocking angle in degrees for hearts but a turning direction of ±1 for petals and
// crystals, and Bubbles uses spinCycles as its wobble count. sway is the horizontal swing in frame
// pixels, and offset (0 … 1) sets both the starting point of the fall clock and the phase of the
// sway.
struct Drifter {
    double x;
    double size;
    int cycles;
    double offset;
    double sway;
    int swayCycles;
    double spin;
    int spinCycles;
    QColor colour;
    double alpha;
};

// Dividing by 32 shrinks the curve to about one unit wide (x within ±0.5), and negating y puts the
// point at the bottom in Qt's downward y axis.
QPainterPath heartPath() {
    // The classic parametric heart, sampled finely enough for the largest size.
    QPainterPath path;
    // The 97th sample lands on the first point again; closeSubpath then seals the outline.
    for (int i = 0; i <= 96; ++i) {
        const double t = kTau * i / 96;
        const double s = std::sin(t);
        const QPointF v(16 * s * s * s, -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)));
        i == 0 ? path.moveTo(v / 32) : path.lineTo(v / 32);
    }
    path.closeSubpath();
    return path;
}

class Hearts : public Effect {
    std::vector<Drifter> hearts_;
    QPainterPath shape_ = heartPath();

public:
    Hearts() {
        Dice d(214);
        const std::vector<QColor> colours = {QColor(255, 92, 138), QColor(240, 48, 92), QColor(255, 140, 170),
                                             QColor(255, 120, 120), QColor(228, 70, 150)};
        for (int i = 0; i < 38; ++i) {
            const double size = d.uniform(26, 84);
            // Hearts larger than 64 rise through the frame twice a loop, so the bigger ones move
            // faster; each rocks by 8 to 20 degrees once a loop.
            hearts_.push_back({d.uniform(40, kFrameWidth - 40), size, size > 64 ? 2 : 1, d.uniform(0, 1), d.uniform(20, 60),
                               d.range(1, 2), d.uniform(8, 20), 1, d.pick(colours), d.uniform(0.75, 0.95)});
        }
        // Smaller hearts behind larger ones.
        std::sort(hearts_.begin(), hearts_.end(), [](const Drifter& a, const Drifter& b) { return a.size < b.size; });
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Drifter& h : hearts_) {
            p.save();
            p.translate(h.x + h.sway * wave(phase, h.swayCycles, h.offset), travel(phase, h.cycles, h.offset, true));
            // The rocking wave is a quarter period behind the sway, so a heart leans most while it
            // passes the middle of its swing.
            p.rotate(h.spin * wave(phase, h.spinCycles, h.offset + 0.25));
            // A pulse of ±6 % four times a loop, scaled along with the heart's size.
            const double beat = 1 + 0.06 * wave(phase, 4, h.offset);
            p.scale(h.size * beat, h.size * beat);
            // The gradient is set in the scaled unit coordinates of the heart, so the highlight
            // stays upper left at every size.
            QRadialGradient g(QPointF(-0.18, -0.2), 0.75);
            g.setColorAt(0.0, withAlpha(h.colour.lighter(135), h.alpha));
            g.setColorAt(0.6, withAlpha(h.colour, h.alpha));
            g.setColorAt(1.0, withAlpha(h.colour.darker(125), h.alpha));
            p.setBrush(g);
            p.drawPath(shape_);
            p.setBrush(QColor(255, 255, 255, 110));
            p.drawEllipse(QPointF(-0.24, -0.2), 0.09, 0.06);
            p.restore();
        }
    }
};

QPainterPath petalPath() {
    // Narrow at the stalk, wide with a small notch at the tip.
    QPainterPath path;
    path.moveTo(0, -0.5);
    path.cubicTo(0.42, -0.28, 0.46, 0.32, 0.13, 0.5);
    path.lineTo(0, 0.41);
    path.lineTo(-0.13, 0.5);
    path.cubicTo(-0.46, 0.32, -0.42, -0.28, 0, -0.5);
    path.closeSubpath();
    return path;
}

class Petals : public Effect {
    std::vector<Drifter> petals_;
    std::vector<double> windX_;
    QPainterPath shape_ = petalPath();

public:
    Petals() {
        Dice d(315);
        const std::vector<QColor> colours = {QColor(255, 214, 228), QColor(255, 196, 214), QColor(252, 228, 236)};
        for (int i = 0; i < 56; ++i) {
            // Petals start as far left as −300 because the wind below pushes each one up to 420 px
            // right. Thirty percent fall twice a loop, and spin picks the turning direction.
            petals_.push_back({d.uniform(-300, kFrameWidth), d.uniform(30, 64), d.chance(0.3) ? 2 : 1, d.uniform(0, 1),
                               d.uniform(30, 90), d.range(1, 2), d.chance(0.5) ? 1.0 : -1.0, d.range(1, 2), d.pick(colours),
                               d.uniform(0.8, 0.96)});
            // windX_ runs parallel to petals_: index i belongs to petal i.
            windX_.push_back(d.uniform(200, 420));
        }
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (size_t i = 0; i < petals_.size(); ++i) {
            const Drifter& f = petals_[i];
            // The wind carries each petal to the right while it falls.
            const double u = wrap01(f.offset + f.cycles * phase);
            p.save();
            p.translate(f.x + windX_[i] * u + f.sway * wave(phase, f.swayCycles, f.offset),
                        travel(phase, f.cycles, f.offset, false));
            // spinCycles whole turns per loop, so the angle at phase 1 matches phase 0; offset
            // sets the starting angle.
            p.rotate(f.spin * 360 * f.spinCycles * phase + f.offset * 360);
            // Tumbling: the petal turns over, showing its edge in between.
            p.scale(f.size * std::cos(kTau * (f.swayCycles * phase + f.offset * 2)), f.size);
            // The gradient runs from the stalk at y = −0.5, a deeper pink, to the notched tip at
            // +0.5.
            QLinearGradient g(0, -0.5, 0, 0.5);
            g.setColorAt(0.0, withAlpha(QColor(236, 120, 160), f.alpha));
            g.setColorAt(0.45, withAlpha(f.colour, f.alpha));
            g.setColorAt(1.0, withAlpha(f.colour.lighter(104), f.alpha));
            p.setBrush(g);
            p.drawPath(shape_);
            p.restore();
        }
    }
};

class Snow : public Effect {
    std::vector<Drifter> flakes_;
    std::vector<Drifter> crystals_;

    // Six arms 60° apart, each with two side branches starting at 55 % of its length. Six turns of
    // 60° bring the painter back to its starting angle, and the pen width is 7 % of the size.
    static void crystal(QPainter& p, double size, const QColor& c) {
        p.setPen(QPen(c, size * 0.07, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 6; ++k) {
            p.drawLine(QPointF(0, 0), QPointF(0, -size));
            p.drawLine(QPointF(0, -size * 0.55), QPointF(size * 0.22, -size * 0.78));
            p.drawLine(QPointF(0, -size * 0.55), QPointF(-size * 0.22, -size * 0.78));
            p.rotate(60);
        }
    }

public:
    Snow() {
        Dice d(1225);
        // Far, middle and near layers: nearer flakes are larger and fall faster.
        for (int i = 0; i < 150; ++i)
            flakes_.push_back({d.uniform(0, kFrameWidth), d.uniform(2, 4), 1, d.uniform(0, 1), d.uniform(8, 25), 1, 0, 1,
                               Qt::white, d.uniform(0.45, 0.7)});
        // Middle layer: brighter, larger flakes with wider sway.
        for (int i = 0; i < 80; ++i)
            flakes_.push_back({d.uniform(0, kFrameWidth), d.uniform(4.5, 8), 1, d.uniform(0, 1), d.uniform(20, 50), d.range(1, 2),
                               0, 1, Qt::white, d.uniform(0.7, 0.9)});
        // Near layer: the largest flakes cross twice a loop but stay faint, as soft blurs.
        for (int i = 0; i < 18; ++i)
            flakes_.push_back({d.uniform(0, kFrameWidth), d.uniform(10, 18), 2, d.uniform(0, 1), d.uniform(30, 70), 1, 0, 1,
                               Qt::white, d.uniform(0.45, 0.6)});
        for (int i = 0; i < 12; ++i)
            crystals_.push_back({d.uniform(0, kFrameWidth), d.uniform(16, 30), 1, d.uniform(0, 1), d.uniform(30, 60), 1,
                                 d.chance(0.5) ? 1.0 : -1.0, 1, QColor(245, 250, 255), d.uniform(0.75, 0.95)});
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Drifter& f : flakes_) {
            const QPointF c(f.x + f.sway * wave(phase, f.swayCycles, f.offset), travel(phase, f.cycles, f.offset, false));
            // The brush fades to fully transparent at the rim, so every flake is a soft dot; no
            // transform is used, so no save or restore is needed.
            QRadialGradient g(c, f.size);
            g.setColorAt(0.0, withAlpha(f.colour, f.alpha));
            g.setColorAt(0.5, withAlpha(f.colour, f.alpha * 0.8));
            g.setColorAt(1.0, withAlpha(f.colour, 0));
            p.setBrush(g);
            p.drawEllipse(c, f.size, f.size);
        }
        for (const Drifter& f : crystals_) {
            p.save();
            p.translate(f.x + f.sway * wave(phase, f.swayCycles, f.offset), travel(phase, f.cycles, f.offset, false));
            p.rotate(f.spin * 60 * phase + f.offset * 60);  // a sixth of a turn is a whole one for a six-armed flake
            crystal(p, f.size, withAlpha(f.colour, f.alpha));
            p.restore();
        }
    }
};

class Sparkles : public Effect {
    // A glint stays in place and flashes `cycles` times a loop; tilt is its base angle in degrees.
    struct Glint {
        QPointF at;
        double size;
        int cycles;
        double offset;
        QColor colour;
        double tilt;
    };
    // drift is the whole distance a dust mote moves over one loop.
    struct Dust {
        QPointF start;
        QPointF drift;
        double size;
        double offset;
    };
    std::vector<Glint> glints_;
    std::vector<Dust> dust_;

    // Four long points; the control points at 15 % of width, near the centre, pinch the sides into
    // thin rays.
    static void star(QPainter& p, double length, double width, const QColor& c) {
        QPainterPath path;
        path.moveTo(0, -length);
        path.quadTo(width * 0.15, -width * 0.15, length, 0);
        path.quadTo(width * 0.15, width * 0.15, 0, length);
        path.quadTo(-width * 0.15, width * 0.15, -length, 0);
        path.quadTo(-width * 0.15, -width * 0.15, 0, -length);
        p.setBrush(c);
        p.drawPath(path);
    }

public:
    Sparkles() {
        Dice d(777);
        const std::vector<QColor> colours = {QColor(255, 255, 255), QColor(255, 222, 140), QColor(255, 214, 232),
                                             QColor(200, 228, 255)};
        for (int i = 0; i < 70; ++i)
            glints_.push_back({QPointF(d.uniform(20, kFrameWidth - 20), d.uniform(20, kFrameHeight - 20)), d.uniform(14, 46),
                               d.range(1, 3), d.uniform(0, 1), d.pick(colours), d.uniform(0, 45)});
        for (int i = 0; i < 60; ++i)
            dust_.push_back({QPointF(d.uniform(0, kFrameWidth), d.uniform(0, kFrameHeight)), QPointF(d.uniform(40, 120), d.uniform(60, 180)),
                             d.uniform(2, 4.5), d.uniform(0, 1)});
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Dust& s : dust_) {
            // Each mote moves along its drift once a loop and then jumps back, but at that moment
            // lifeEnvelope(u) is zero, so the jump is invisible.
            const double u = wrap01(phase + s.offset);
            const QPointF c = s.start + s.drift * u;
            QRadialGradient g(c, s.size * 2);
            g.setColorAt(0, withAlpha(QColor(255, 230, 160), 0.85 * lifeEnvelope(u)));
            g.setColorAt(1, withAlpha(QColor(255, 230, 160), 0));
            p.setBrush(g);
            p.drawEllipse(c, s.size * 2, s.size * 2);
        }
        for (const Glint& s : glints_) {
            const double u = wrap01(s.cycles * phase + s.offset);
            // Cubing keeps the flash brief: an envelope of 0.5 gives only 0.125. Glints under 0.01
            // (envelope below about 0.22) are skipped entirely.
            const double b = std::pow(lifeEnvelope(u), 3);
            if (b < 0.01) continue;
            p.save();
            p.translate(s.at);
            // The glint turns 30° over its flash; it wraps back to its base angle when its
            // brightness is zero.
            p.rotate(s.tilt + 30 * u);
            QRadialGradient glow(QPointF(0, 0), s.size * 1.3);
            glow.setColorAt(0, withAlpha(s.colour, 0.55 * b));
            glow.setColorAt(1, withAlpha(s.colour, 0));
            p.setBrush(glow);
            p.drawEllipse(QPointF(0, 0), s.size * 1.3, s.size * 1.3);
            // The main star grows from half to full size as it brightens; the smaller white star
            // turned 45° makes the flash eight-pointed.
            star(p, s.size * (0.5 + 0.5 * b), s.size, withAlpha(s.colour, b));
            p.rotate(45);
            star(p, s.size * 0.45 * b, s.size * 0.6, withAlpha(Qt::white, 0.8 * b));
            p.restore();
        }
    }
};

class Bubbles : public Effect {
    std::vector<Drifter> bubbles_;

public:
    Bubbles() {
        Dice d(4242);
        for (int i = 0; i < 42; ++i) {
            const double r = d.uniform(14, 62);
            // Bubbles under radius 30 rise twice a loop half the time. The wobble below runs three
            // times a loop.
            bubbles_.push_back({d.uniform(30, kFrameWidth - 30), r, r < 30 && d.chance(0.5) ? 2 : 1, d.uniform(0, 1),
                                d.uniform(15, 45), d.range(2, 3), 0, 3, Qt::white, d.uniform(0.8, 1.0)});
        }
        // Sorted by size so the larger bubbles are drawn last, over the smaller ones.
        std::sort(bubbles_.begin(), bubbles_.end(), [](const Drifter& a, const Drifter& b) { return a.size < b.size; });
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        for (const Drifter& b : bubbles_) {
            p.save();
            p.translate(b.x + b.sway * wave(phase, b.swayCycles, b.offset), travel(phase, b.cycles, b.offset, true));
            // A rising bubble wobbles between wide and tall.
            const double wobble = 0.045 * wave(phase, b.spinCycles, b.offset * 2);
            // The wobble stretches one axis and squeezes the other by the same ±4.5 %.
            p.scale(b.size * (1 + wobble), b.size * (1 - wobble));
            const double a = b.alpha;
            // Almost clear in the middle and brightest at 0.93, just inside the rim, which gives
            // the thin lit edge.
            QRadialGradient body(QPointF(0, 0), 1);
            body.setColorAt(0.0, withAlpha(QColor(255, 255, 255), 0.03 * a));
            body.setColorAt(0.72, withAlpha(QColor(200, 232, 255), 0.09 * a));
            body.setColorAt(0.93, withAlpha(QColor(225, 242, 255), 0.42 * a));
            body.setColorAt(1.0, withAlpha(QColor(255, 255, 255), 0.12 * a));
            p.setPen(Qt::NoPen);
            p.setBrush(body);
            p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
            // The soap film's colours along the rim.
            QConicalGradient film(QPointF(0, 0), 360 * b.offset);
            film.setColorAt(0.00, withAlpha(QColor(255, 150, 220), 0.45 * a));
            film.setColorAt(0.25, withAlpha(QColor(150, 220, 255), 0.45 * a));
            film.setColorAt(0.50, withAlpha(QColor(180, 255, 200), 0.45 * a));
            film.setColorAt(0.75, withAlpha(QColor(255, 240, 150), 0.45 * a));
            film.setColorAt(1.00, withAlpha(QColor(255, 150, 220), 0.45 * a));
            p.setBrush(Qt::NoBrush);
            // The pen width is in unit coordinates, so the coloured rim scales with the bubble.
            p.setPen(QPen(QBrush(film), 0.06));
            p.drawEllipse(QPointF(0, 0), 0.96, 0.96);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Qt::white, 0.85 * a));
            p.save();
            // The main glint sits upper left and the faint one lower right, as reflections of one
            // light.
            p.translate(-0.38, -0.42);
            p.rotate(-35);
            p.drawEllipse(QPointF(0, 0), 0.2, 0.11);
            p.restore();
            p.setBrush(withAlpha(Qt::white, 0.35 * a));
            p.drawEllipse(QPointF(0.42, 0.45), 0.08, 0.05);
            p.restore();
        }
    }
};

}  // namespace

// Each constructor seeds its own Dice with a fixed number, so every call builds the same
// particles.
std::unique_ptr<Effect> makeHearts() { return std::make_unique<Hearts>(); }
std::unique_ptr<Effect> makePetals() { return std::make_unique<Petals>(); }
std::unique_ptr<Effect> makeSnow() { return std::make_unique<Snow>(); }
std::unique_ptr<Effect> makeSparkles() { return std::make_unique<Sparkles>(); }
std::unique_ptr<Effect> makeBubbles() { return std::make_unique<Bubbles>(); }

}  // namespace kvm::content
