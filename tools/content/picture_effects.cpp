// The five picture effects: overlays that colour the light of the whole frame
// but keep its middle clear, so the photo underneath stays the subject.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "effect.h"

namespace kvm::content {
namespace {

// Paints a filled circle whose radial gradient runs from the full given alpha at the centre to 60%
// at 0.35 of the radius, 20% at 0.7 and nothing at the rim, so neighbouring discs blend without a
// visible edge. It leaves the painter's pen at none and its brush at the gradient, and later
// drawing in this file inherits that pen.
void softDisc(QPainter& p, QPointF centre, double radius, const QColor& colour, double alpha) {
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, withAlpha(colour, alpha));
    g.setColorAt(0.35, withAlpha(colour, alpha * 0.6));
    g.setColorAt(0.7, withAlpha(colour, alpha * 0.2));
    g.setColorAt(1.0, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// Warm film-burn glows drifting along the edges, and one soft streak that
// crosses the frame once per loop.
class LightLeaks : public Effect {
    // One edge glow. Its centre circles base on an ellipse whose half-axes are orbit.x and
    // orbit.y. It turns turns times per unit of phase, and a negative value runs the other way,
    // starting offset of a turn ahead. radius, colour and alpha go to softDisc, and pulses is
    // passed to wave as its count.
    struct Glow {
        QPointF base;
        QPointF orbit;
        int turns;
        double offset;
        double radius;
        QColor colour;
        double alpha;
        int pulses;
    };
    // The bases sit at or past the frame's borders (x of 40 and 1900, y of -60 and 1120), so each
    // glow's brightest point stays near an edge and the middle keeps clear.
    std::vector<Glow> glows_ = {
        {{40, 320}, {110, 170}, 1, 0.00, 760, QColor(255, 170, 80), 0.92, 1},
        {{1900, 860}, {120, 120}, -1, 0.30, 780, QColor(255, 118, 150), 0.85, 2},
        {{1400, -60}, {220, 70}, 1, 0.55, 560, QColor(255, 222, 140), 0.85, 1},
        {{260, 1120}, {160, 50}, -1, 0.80, 460, QColor(255, 186, 110), 0.65, 2},
    };

public:
    // The frame number is ignored: every glow position and the streak follow phase alone.
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        // Where two glows meet the light adds up instead of one covering the other.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const Glow& g : glows_) {
            // cos and sin share this one angle, so the centre traces an ellipse around base.
            // Adding offset before scaling by kTau shifts where on the ellipse each glow starts.
            const double a = kTau * (g.turns * phase + g.offset);
            const QPointF c = g.base + QPointF(g.orbit.x() * std::cos(a), g.orbit.y() * std::sin(a));
            // Three quarters of the alpha is fixed and only the last quarter follows wave, giving
            // a gentle swell rather than a blink.
            softDisc(p, c, g.radius, g.colour, g.alpha * (0.75 + 0.25 * wave(phase, g.pulses, g.offset)));
        }
        // Plus would otherwise stay on: the streak would add to the glows instead of lying over
        // them, and the caller's later drawing with this painter would be affected too.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The streak enters on the left and has left on the right before the loop restarts.
        const double strength = lifeEnvelope(phase) * 0.30;
        // x runs from -900 at phase 0 to 2800 at phase 1, and is 950 at phase 0.5.
        const double x = -900 + 3700 * phase;
        p.save();
        // The band is built around the origin, so translating first and rotating second tilts it
        // about its own centre at mid-height.
        p.translate(x, kFrameHeight / 2.0);
        p.rotate(18);
        QLinearGradient band(-220, 0, 220, 0);
        band.setColorAt(0.0, withAlpha(QColor(255, 226, 190), 0));
        band.setColorAt(0.5, withAlpha(QColor(255, 226, 190), strength));
        band.setColorAt(1.0, withAlpha(QColor(255, 226, 190), 0));
        // The rectangle reaches 1400 above and below the band's centre. The gradient runs across
        // its 440 width and fades to nothing on both sides.
        p.fillRect(QRectF(-220, -1400, 440, 2800), band);
        // restore drops the translate and rotate, so any drawing after this uses frame coordinates
        // again.
        p.restore();
    }
};

// Large out-of-focus lights floating upwards, each fading in and out on its
// own clock so there are always some on screen.
class Bokeh : public Effect {
    // One floating light: where it starts, how far it rises over its own clock (rise), disc
    // radius, clock offset, sideways sway amplitude, colour and peak alpha.
    struct Light {
        QPointF start;
        double rise;
        double radius;
        double offset;
        double sway;
        QColor colour;
        double alpha;
    };
    std::vector<Light> lights_;

public:
    // All thirty lights are generated once, here. paint only moves and fades them, so the layout
    // stays the same for the effect's whole life.
    Bokeh() {
        Dice d(2017);
        const std::vector<QColor> colours = {QColor(255, 242, 222), QColor(255, 172, 204), QColor(255, 212, 132),
                                             QColor(255, 190, 160), QColor(212, 192, 255)};
        for (int i = 0; i < 30; ++i) {
            // Keep the middle of the frame lighter: most lights sit towards the sides.
            double x = d.uniform(0, kFrameWidth);
            // A draw within 420 of the centre line is moved with chance 0.6, with even odds, to x
            // in 0–540 or 1380–1920. The other 40% stay where they fell, so the middle is thinned
            // rather than emptied.
            if (std::abs(x - kFrameWidth / 2.0) < 420 && d.chance(0.6)) x = d.chance(0.5) ? d.uniform(0, 540) : d.uniform(1380, 1920);
            // Start heights run down to 80 past kFrameHeight, so some lights begin below the
            // bottom edge and rise into view.
            lights_.push_back({QPointF(x, d.uniform(120, kFrameHeight + 80)), d.uniform(140, 340), d.uniform(40, 150),
                               d.uniform(0, 1), d.uniform(10, 40), d.pick(colours), d.uniform(0.18, 0.42)});
        }
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Light& l : lights_) {
            // Each light runs its own clock u from the wrapped sum of phase and offset. That one
            // clock drives its rise, its sway and, through lifeEnvelope, its fade.
            const double u = wrap01(phase + l.offset);
            const double a = l.alpha * lifeEnvelope(u);
            // y falls as u grows, which moves the light up the frame by up to rise. x swings
            // sideways by up to sway.
            const QPointF c(l.start.x() + l.sway * std::sin(kTau * u), l.start.y() - l.rise * u);
            // A disc with a slightly brighter rim, the way a lens renders a defocused light.
            QRadialGradient g(c, l.radius);
            // The stops rise from 55% at the centre through 70% at 0.78 to 95% at 0.92 of the
            // radius, then drop to zero at the edge. The bright band just inside the edge is the
            // lens rim.
            g.setColorAt(0.0, withAlpha(l.colour, a * 0.55));
            g.setColorAt(0.78, withAlpha(l.colour, a * 0.7));
            g.setColorAt(0.92, withAlpha(l.colour, a * 0.95));
            g.setColorAt(1.0, withAlpha(l.colour, 0));
            p.setBrush(g);
            p.drawEllipse(c, l.radius, l.radius);
        }
    }
};

// Rays of sunlight from beyond the top-left corner, swinging gently, with
// dust glinting in them.
class SunRays : public Effect {
    // One ray: the angle of its centre line from origin_ and its width, both in degrees, plus its
    // peak alpha, the offset for its swing and pulse, and its pulse count.
    struct Ray {
        double angle;
        double width;
        double alpha;
        double offset;
        int pulses;
    };
    // One dust mote: start point, drift (its displacement over one cycle of its clock), size and
    // clock offset.
    struct Mote {
        QPointF start;
        QPointF drift;
        double size;
        double offset;
    };
    // origin_ lies above and to the left of the frame's top-left corner, so every ray enters from
    // outside the frame.
    QPointF origin_{-160, -220};
    std::vector<Ray> rays_;
    std::vector<Mote> motes_;

public:
    SunRays() {
        Dice d(88);
        for (int i = 0; i < 14; ++i)
            rays_.push_back({8 + i * 5.6 + d.uniform(-1.5, 1.5), d.uniform(1.6, 4.8), d.uniform(0.10, 0.26), d.uniform(0, 1),
                             d.range(1, 2)});
        for (int i = 0; i < 46; ++i)
            motes_.push_back({QPointF(d.uniform(0, 1300), d.uniform(0, 900)), QPointF(d.uniform(20, 90), d.uniform(30, 120)),
                              d.uniform(2, 5.5), d.uniform(0, 1)});
    }
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor sun(255, 236, 188);
        const double length = 2500;
        for (const Ray& r : rays_) {
            // The swing adds 2.5 × wave degrees to the base angle. Multiplying by kTau / 360 turns
            // degrees into the radians that cos and sin expect.
            const double centre = (r.angle + 2.5 * wave(phase, 1, r.offset)) * kTau / 360;
            // Half the width, in radians. For example, a width of 4° gives a half-angle of 2°, so
            // the wedge spans centre ± 2°.
            const double half = r.width * kTau / 720;
            QPainterPath wedge;
            wedge.moveTo(origin_);
            // The wedge is a thin triangle from origin_ out to two points 2500 away.
            wedge.lineTo(origin_ + length * QPointF(std::cos(centre - half), std::sin(centre - half)));
            wedge.lineTo(origin_ + length * QPointF(std::cos(centre + half), std::sin(centre + half)));
            wedge.closeSubpath();
            const double a = r.alpha * (0.7 + 0.3 * wave(phase, r.pulses, r.offset * 3));
            // The gradient is centred on origin_ with radius equal to length, so each ray dims
            // along its length and has faded out at its tip.
            QRadialGradient g(origin_, length);
            g.setColorAt(0.0, withAlpha(sun, a));
            g.setColorAt(0.25, withAlpha(sun, a * 0.8));
            g.setColorAt(0.6, withAlpha(sun, a * 0.3));
            g.setColorAt(1.0, withAlpha(sun, 0));
            p.setBrush(g);
            p.drawPath(wedge);
        }
        // Drawn after the rays, this glow stands for the sun itself and softens the point where
        // the rays meet.
        softDisc(p, origin_, 1000, QColor(255, 224, 160), 0.6);
        for (const Mote& m : motes_) {
            const double u = wrap01(phase + m.offset);
            // As u goes from 0 to 1, a mote slides in a straight line from start to start + drift,
            // and lifeEnvelope(u) sets its brightness.
            const QPointF c = m.start + m.drift * u;
            softDisc(p, c, m.size * 2.2, QColor(255, 246, 220), 0.8 * lifeEnvelope(u));
        }
    }
};

// An old projector: darkened corners that flicker, a warm cast, scratches
// that run for a few frames and specks of dust.
class VintageFilm : public Effect {
    // One scratch: the frame where it starts, how many frames it lasts, its x, its drift per
    // frame, its pen width, and whether it is drawn light or dark.
    struct Scratch {
        int first;
        int frames;
        double x;
        double drift;
        double width;
        bool light;
    };
    std::vector<Scratch> scratches_;

public:
    VintageFilm() {
        Dice d(1927);
        for (int i = 0; i < 9; ++i)
            scratches_.push_back({d.range(0, kEffectFrames - 1), d.range(6, 28), d.uniform(120, 1800), d.uniform(-1.5, 1.5),
                                  d.uniform(1.0, 2.6), d.chance(0.6)});
    }
    void paint(QPainter& p, double, int frame) const override {
        // The seed is 5000 plus the frame, so flicker, jitter, specks and hairs vary from frame to
        // frame, independent of phase. Every draw below comes from this one d in a fixed order
        // (flicker, scratch jitter, then specks), so adding or moving a draw changes all the
        // values after it.
        Dice d(5000 + frame);
        p.setRenderHint(QPainter::Antialiasing);
        // A warm cast at alpha 24 of 255 over the whole frame.
        p.fillRect(QRectF(0, 0, kFrameWidth, kFrameHeight), QColor(120, 72, 24, 24));
        const double flicker = d.uniform(0.82, 1.0);
        p.save();
        p.translate(kFrameWidth / 2.0, kFrameHeight / 2.0);
        // Scaling y by height over width turns the circular gradient into an ellipse in the
        // frame's proportions, so the darkening hugs the corners evenly.
        p.scale(1.0, double(kFrameHeight) / kFrameWidth);
        QRadialGradient vignette(QPointF(0, 0), 1180);
        vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
        // The stops at 0 and 0.5 are both clear, so the inner half of the radius is untouched and
        // the darkening only starts beyond it.
        vignette.setColorAt(0.5, QColor(0, 0, 0, 0));
        vignette.setColorAt(0.78, withAlpha(QColor(20, 10, 0), 0.28 * flicker));
        vignette.setColorAt(1.0, withAlpha(QColor(20, 10, 0), 0.72 * flicker));
        // In scaled space this square of ±kFrameWidth covers the whole frame once the y scale is
        // applied.
        p.fillRect(QRectF(-kFrameWidth, -kFrameWidth, 2 * kFrameWidth, 2 * kFrameWidth), vignette);
        p.restore();

        for (const Scratch& s : scratches_) {
            // Age is the number of frames since the scratch started, wrapped round the loop.
            // Adding kEffectFrames keeps the operand of % non-negative when frame is before first.
            // For example, first = 5 and frame = 2 give age = kEffectFrames − 3, so the scratch
            // shows only if it lasts longer than that.
            const int age = (frame - s.first + kEffectFrames) % kEffectFrames;
            if (age >= s.frames) continue;
            // The position drifts steadily with age and also jitters by up to 1.5 each frame.
            const double x = s.x + s.drift * age + d.uniform(-1.5, 1.5);
            QPainterPath line;
            line.moveTo(x, -10);
            // The line starts 10 above the top and gets a point every 120 down to 120 past the
            // bottom, each point wobbling by up to 2 sideways.
            for (int y = 120; y <= kFrameHeight + 120; y += 120) line.lineTo(x + d.uniform(-2, 2), y);
            const QColor c = s.light ? QColor(255, 248, 230, d.range(70, 140)) : QColor(30, 18, 6, d.range(80, 150));
            p.setPen(QPen(c, s.width));
            p.setBrush(Qt::NoBrush);
            p.drawPath(line);
        }
        // Between 2 and 9 specks each frame.
        const int specks = d.range(2, 9);
        for (int i = 0; i < specks; ++i) {
            const QPointF c(d.uniform(0, kFrameWidth), d.uniform(0, kFrameHeight));
            const QColor ink = d.chance(0.7) ? QColor(25, 15, 5, d.range(120, 200)) : QColor(255, 250, 235, d.range(100, 180));
            // A quarter of the specks become hairs; the rest are dots.
            if (d.chance(0.25)) {
                // A hair: a thin curl rather than a dot.
                QPainterPath hair;
                hair.moveTo(c);
                // The control points and the end point lie within 30, 40 and 50 of the start, so
                // hairs stay short curls.
                hair.cubicTo(c + QPointF(d.uniform(-30, 30), d.uniform(-30, 30)), c + QPointF(d.uniform(-40, 40), d.uniform(-40, 40)),
                             c + QPointF(d.uniform(-50, 50), d.uniform(-50, 50)));
                p.setPen(QPen(ink, 1.4));
                p.setBrush(Qt::NoBrush);
                p.drawPath(hair);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                // The two radii are drawn separately, so dots come out as small ellipses.
                p.drawEllipse(c, d.uniform(1.5, 5), d.uniform(1.5, 5));
            }
        }
    }
};

// A sun travelling round an ellipse over the top of the frame, its ghosts
// mirrored through the centre as a camera lens throws them.
class LensFlare : public Effect {
    // One ghost: along places it on the line from the sun through the frame centre; it also has a
    // radius, colour and alpha. ring draws an outline only, and otherwise hexagon chooses a
    // hexagon fill over a disc.
    struct Ghost {
        double along;
        double radius;
        QColor colour;
        double alpha;
        bool ring;
        bool hexagon;
    };
    // paint doubles along, so 0.5 would land on the frame centre and 1.0 on the sun mirrored
    // through it. These values run from 0.64 to 3.6 times the sun-to-centre distance.
    std::vector<Ghost> ghosts_ = {
        {0.32, 38, QColor(150, 210, 255), 0.20, false, true},  {0.55, 90, QColor(255, 190, 120), 0.10, false, false},
        {0.78, 26, QColor(190, 255, 200), 0.22, false, true},  {1.05, 140, QColor(140, 180, 255), 0.08, true, false},
        {1.30, 54, QColor(255, 150, 210), 0.14, false, true},  {1.55, 20, QColor(255, 240, 170), 0.25, false, false},
        {1.80, 110, QColor(170, 140, 255), 0.07, false, false},
    };

    // Six vertices at radius r around c, turned by a fixed 0.3 radians so no edge lies flat.
    static QPainterPath hexagon(QPointF c, double r) {
        QPainterPath path;
        for (int k = 0; k < 6; ++k) {
            const QPointF v = c + r * QPointF(std::cos(kTau * k / 6 + 0.3), std::sin(kTau * k / 6 + 0.3));
            // The first vertex starts the path, each later one adds an edge, and closeSubpath adds
            // the sixth edge.
            k == 0 ? path.moveTo(v) : path.lineTo(v);
        }
        path.closeSubpath();
        return path;
    }

public:
    void paint(QPainter& p, double phase, int) const override {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(kFrameWidth / 2.0, kFrameHeight / 2.0);
        // The sun travels on an ellipse centred at (960, 230) with half-axes 640 and 110, starting
        // 2.4 radians round at phase 0.
        const QPointF sun(960 + 640 * std::cos(kTau * phase + 2.4), 230 + 110 * std::sin(kTau * phase + 2.4));
        softDisc(p, sun, 460, QColor(255, 240, 215), 0.75);
        softDisc(p, sun, 90, QColor(255, 255, 255), 1.0);

        // The wide horizontal streak of an anamorphic lens.
        p.save();
        p.translate(sun);
        // Squashing y by 0.014 flattens the 900-radius disc into a streak 1800 wide and about 25
        // tall (2 × 900 × 0.014 = 25.2).
        p.scale(1.0, 0.014);
        QRadialGradient streak(QPointF(0, 0), 900);
        streak.setColorAt(0.0, QColor(215, 232, 255, 200));
        streak.setColorAt(0.4, QColor(170, 200, 255, 70));
        streak.setColorAt(1.0, QColor(170, 200, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(streak);
        p.drawEllipse(QPointF(0, 0), 900, 900);
        p.restore();

        // A slowly turning starburst.
        p.save();
        p.translate(sun);
        // The whole starburst tilts by 20 × wave degrees.
        p.rotate(20 * wave(phase, 1, 0));
        for (int k = 0; k < 8; ++k) {
            // The rotation accumulates inside save/restore, giving eight spikes 45° apart that
            // alternate between 300 and 200 long.
            p.rotate(45);
            QLinearGradient g(0, 0, k % 2 ? 200 : 300, 0);
            g.setColorAt(0, QColor(255, 250, 235, 150));
            g.setColorAt(1, QColor(255, 250, 235, 0));
            p.setBrush(g);
            p.drawPolygon(QPolygonF({QPointF(0, -4), QPointF(k % 2 ? 200 : 300, 0), QPointF(0, 4)}));
        }
        p.restore();

        const QPointF axis = centre - sun;
        for (const Ghost& g : ghosts_) {
            // c = sun + 2 × along × (centre − sun). With along = 1.0 this gives 2 × centre − sun,
            // the sun mirrored through the frame centre.
            const QPointF c = sun + axis * (2 * g.along);
            if (g.ring) {
                p.setBrush(Qt::NoBrush);
                // A ring is a 6-pixel outline at twice the ghost's alpha, since an outline covers
                // far less area than a fill.
                p.setPen(QPen(withAlpha(g.colour, g.alpha * 2), 6));
                p.drawEllipse(c, g.radius, g.radius);
                continue;
            }
            QRadialGradient fill(c, g.radius);
            fill.setColorAt(0.0, withAlpha(g.colour, g.alpha * 0.6));
            // The fill peaks at 0.85 of the radius and is dimmer at the centre and the edge,
            // giving the ghost a bright rim.
            fill.setColorAt(0.85, withAlpha(g.colour, g.alpha));
            fill.setColorAt(1.0, withAlpha(g.colour, g.alpha * 0.3));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            if (g.hexagon) p.drawPath(hexagon(c, g.radius));
            else p.drawEllipse(c, g.radius, g.radius);
        }
    }
};

}  // namespace

// Each factory hands back a new effect through the Effect base. Bokeh, SunRays and VintageFilm
// generate their random layout in the constructor, at this point.
std::unique_ptr<Effect> makeLightLeaks() { return std::make_unique<LightLeaks>(); }
std::unique_ptr<Effect> makeBokeh() { return std::make_unique<Bokeh>(); }
std::unique_ptr<Effect> makeSunRays() { return std::make_unique<SunRays>(); }
std::unique_ptr<Effect> makeVintageFilm() { return std::make_unique<VintageFilm>(); }
std::unique_ptr<Effect> makeLensFlare() { return std::make_unique<LensFlare>(); }

}  // namespace kvm::content
