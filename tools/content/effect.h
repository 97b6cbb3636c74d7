#pragma once

#include <QColor>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kvm::content {

// Effects are drawn on the production frame's 1920 × 1080 grid; the preview
// frames scale the painter down.
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
constexpr int kPreviewWidth = 513;
constexpr int kPreviewHeight = 289;
constexpr int kEffectFrames = 120;
constexpr double kTau = 6.283185307179586;

// One animated overlay. `phase` runs from 0 up to (but excluding) 1 over the
// 120 frames; every motion is periodic in it so the last frame leads into
// the first without a jump. `frame` (0 … 119) serves effects that change at
// random from frame to frame.
class Effect {
public:
    virtual ~Effect() = default;
    virtual void paint(QPainter& p, double phase, int frame) const = 0;
};

// Fractional part, so a particle's own clock wraps with the loop.
inline double wrap01(double v) { return v - std::floor(v); }

// A wave with a whole number of periods per loop.
inline double wave(double phase, int cycles, double offset) { return std::sin(kTau * (cycles * phase + offset)); }

// Zero at both ends of a particle's life, one in the middle.
inline double lifeEnvelope(double u) {
    const double s = std::sin(u * kTau / 2);
    return s * s;
}

inline QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// Seeded so every build draws the same frames.
class Dice {
public:
    explicit Dice(quint32 seed) : gen_(seed) {}
    double uniform(double lo, double hi) { return lo + (hi - lo) * gen_.generateDouble(); }
    int range(int lo, int hiInclusive) { return lo + static_cast<int>(gen_.bounded(hiInclusive - lo + 1)); }
    bool chance(double p) { return gen_.generateDouble() < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[gen_.bounded(static_cast<quint32>(items.size()))]; }

private:
    QRandomGenerator gen_;
};

// The five picture effects, then the five particle effects, in folder order.
std::unique_ptr<Effect> makeLightLeaks();
std::unique_ptr<Effect> makeBokeh();
std::unique_ptr<Effect> makeSunRays();
std::unique_ptr<Effect> makeVintageFilm();
std::unique_ptr<Effect> makeLensFlare();
std::unique_ptr<Effect> makeHearts();
std::unique_ptr<Effect> makePetals();
std::unique_ptr<Effect> makeSnow();
std::unique_ptr<Effect> makeSparkles();
std::unique_ptr<Effect> makeBubbles();

}  // namespace kvm::content
