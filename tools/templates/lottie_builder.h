#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <initializer_list>
#include <deque>
#include <vector>

namespace kvm::lottie {

// A cubic-bezier ease between two keyframes (out tangent of the first,
// in tangent of the second), as Lottie stores it.
struct Ease {
    double ox, oy, ix, iy;
};
inline constexpr Ease kLinear{0.0, 0.0, 1.0, 1.0};
inline constexpr Ease kSmooth{0.42, 0.0, 0.58, 1.0};
inline constexpr Ease kOut{0.16, 1.0, 0.3, 1.0};
inline constexpr Ease kIn{0.7, 0.0, 0.84, 0.0};

// One keyframe: time in frames, value, ease towards the next keyframe.
struct Key {
    double t;
    std::vector<double> v;
    Ease ease = kSmooth;
};

// A property: a fixed value or keyframes.
QJsonObject fixed(std::initializer_list<double> v);
QJsonObject fixed(double v);
QJsonObject animated(const std::vector<Key>& keys);

// Shortcuts for two-point animations.
QJsonObject tween(double t0, std::vector<double> from, double t1, std::vector<double> to, Ease ease = kSmooth);

struct Transform {
    QJsonObject anchor = fixed({0, 0, 0});
    QJsonObject position = fixed({0, 0, 0});
    QJsonObject scale = fixed({100, 100, 100});
    QJsonObject rotation = fixed(0);
    QJsonObject opacity = fixed(100);
    QJsonObject toJson() const;
};

// A closed path for masks and shapes.
struct Path {
    std::vector<QPointF> points;
    QJsonObject toJson() const;
};
Path rectPath(const QRectF& r);

// A mask that keeps (add) or cuts (subtract) what a path covers; the path
// may be animated.
QJsonObject mask(const QJsonObject& pathProperty, bool subtract = false, double feather = 0);
QJsonObject pathProperty(const Path& p);
QJsonObject animatedPath(const std::vector<std::pair<double, Path>>& keys, Ease ease = kSmooth);

class Layer {
public:
    Layer& name(const QString& n);
    Layer& transform(const Transform& t);
    Layer& span(double in, double out);
    Layer& parent(int index);
    Layer& addMask(const QJsonObject& m);
    Layer& blendMode(int mode);
    int index() const { return json_.value(QStringLiteral("ind")).toInt(); }
    QJsonObject json_;
};

class Movie {
public:
    Movie(int frames, int width = 1920, int height = 1080, int rate = 25);

    int frames() const { return frames_; }
    QSizeF size() const { return QSizeF(width_, height_); }

    // An image asset read from `folder` + `file` relative to the movie.
    void addImage(const QString& id, int w, int h, const QString& folder, const QString& file);

    // Layers are stacked in the order they are added: the first added is
    // drawn at the bottom.
    Layer& image(const QString& assetId, int w, int h);
    Layer& solid(const QColor& color, int w, int h);
    // A rounded rectangle centred on the layer's origin, filled and
    // optionally stroked.
    Layer& rect(QSizeF size, const QColor& fill, double radius = 0, const QColor& stroke = QColor(),
                double strokeWidth = 0);
    // An ellipse centred on the layer's origin.
    Layer& ellipse(QSizeF size, const QColor& fill);
    // A transparent null layer to parent others to.
    Layer& null();

    QJsonObject toJson() const;

private:
    Layer& add(QJsonObject layer);
    int frames_, width_, height_, rate_;
    QJsonArray assets_;
    std::deque<Layer> layers_;  // stable addresses: callers keep Layer& while adding more
};

QJsonArray colorArray(const QColor& c);

}  // namespace kvm::lottie
