/*
 * Builds Lottie JSON for the templates. Free functions turn values, keyframes, paths and masks
 * into property objects. Layer setters overwrite keys in one layer's JSON in place and return the
 * layer so calls can be chained. Movie gathers image assets and layers and serialises them.
 * Movie::add gives every new layer a default index, timing and transform, so callers adjust a
 * layer only through the setters afterwards. Layers are kept in the order they were added and
 * written out in reverse.
 */
#include "lottie_builder.h"

#include "templates/lottie_movie.h"

namespace kvm::lottie {

namespace {

// Copies each double in order; an empty vector gives an empty array.
QJsonArray numbers(const std::vector<double>& v) {
    QJsonArray a;
    for (double d : v) a.append(d);
    return a;
}

// Each tangent coordinate is wrapped in a one-element array, the form used for the "o" and "i"
// handles below.
QJsonObject point(double x, double y) { return QJsonObject{{"x", QJsonArray{x}}, {"y", QJsonArray{y}}}; }

}  // namespace

// "a" 0 marks a property that is not animated; the list form is for multi-component values such as
// anchor, position and scale.
QJsonObject fixed(std::initializer_list<double> v) { return QJsonObject{{"a", 0}, {"k", numbers(v)}}; }

// Scalar form, for rotation, opacity, radius and feather.
QJsonObject fixed(double v) { return QJsonObject{{"a", 0}, {"k", v}}; }

QJsonObject animated(const std::vector<Key>& keys) {
    // Every keyframe but the last carries its end value and ease, the form
    // every Lottie reader understands.
    QJsonArray k;
    // Example: keys {0, {100}} and {20, {0}} give a first frame with s [100], e [0] and the first
    // key's ease, and a last frame holding only t and s. An empty vector gives an empty "k"; a
    // single key gives one frame with no "e".
    for (size_t i = 0; i < keys.size(); ++i) {
        QJsonObject frame{{"t", keys[i].t}, {"s", numbers(keys[i].v)}};
        if (i + 1 < keys.size()) {
            frame.insert("e", numbers(keys[i + 1].v));
            frame.insert("o", point(keys[i].ease.ox, keys[i].ease.oy));
            frame.insert("i", point(keys[i].ease.ix, keys[i].ease.iy));
        }
        k.append(frame);
    }
    return QJsonObject{{"a", 1}, {"k", k}};
}

// Both keys get the same ease, but only the first key's ease is written, because the last frame
// carries none.
QJsonObject tween(double t0, std::vector<double> from, double t1, std::vector<double> to, Ease ease) {
    return animated({{t0, std::move(from), ease}, {t1, std::move(to), ease}});
}

QJsonObject Transform::toJson() const {
    return QJsonObject{{"a", anchor}, {"p", position}, {"s", scale}, {"r", rotation}, {"o", opacity}};
}

QJsonObject Path::toJson() const {
    QJsonArray v, zeros;
    // All tangents are zero, so every segment is straight; "c" true joins the last point back to
    // the first.
    for (const QPointF& p : points) {
        v.append(QJsonArray{p.x(), p.y()});
        zeros.append(QJsonArray{0, 0});
    }
    return QJsonObject{{"i", zeros}, {"o", zeros}, {"v", v}, {"c", true}};
}

// Corners are taken clockwise on screen (y grows downwards): top-left, top-right, bottom-right,
// bottom-left.
Path rectPath(const QRectF& r) {
    return Path{{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}};
}

QJsonObject pathProperty(const Path& p) { return QJsonObject{{"a", 0}, {"k", p.toJson()}}; }

// Same frame layout as animated, but each path is wrapped in a one-element array and a single ease
// is shared by every segment.
QJsonObject animatedPath(const std::vector<std::pair<double, Path>>& keys, Ease ease) {
    QJsonArray k;
    for (size_t i = 0; i < keys.size(); ++i) {
        QJsonObject frame{{"t", keys[i].first}, {"s", QJsonArray{keys[i].second.toJson()}}};
        if (i + 1 < keys.size()) {
            frame.insert("e", QJsonArray{keys[i + 1].second.toJson()});
            frame.insert("o", point(ease.ox, ease.oy));
            frame.insert("i", point(ease.ix, ease.iy));
        }
        k.append(frame);
    }
    return QJsonObject{{"a", 1}, {"k", k}};
}

// "s" subtracts the path's area and "a" adds it; mask opacity is fixed at 100 and the feather goes
// in "x".
QJsonObject mask(const QJsonObject& path, bool subtract, double feather) {
    return QJsonObject{{"inv", false},
                       {"mode", subtract ? "s" : "a"},
                       {"pt", path},
                       {"o", fixed(100)},
                       {"x", fixed(feather)},
                       {"nm", "mask"}};
}

// Channels run from 0 to 1, with alpha as the fourth.
QJsonArray colorArray(const QColor& c) { return QJsonArray{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

Layer& Layer::name(const QString& n) {
    json_.insert("nm", n);
    return *this;
}

Layer& Layer::transform(const Transform& t) {
    json_.insert("ks", t.toJson());
    return *this;
}

Layer& Layer::span(double in, double out) {
    json_.insert("ip", in);
    json_.insert("op", out);
    return *this;
}

Layer& Layer::parent(int index) {
    json_.insert("parent", index);
    return *this;
}

Layer& Layer::addMask(const QJsonObject& m) {
    // Appends to any masks already present, so repeated calls stack masks in the order they were
    // added; hasMask is set every time.
    QJsonArray masks = json_.value("masksProperties").toArray();
    masks.append(m);
    json_.insert("masksProperties", masks);
    json_.insert("hasMask", true);
    return *this;
}

Layer& Layer::blendMode(int mode) {
    json_.insert("bm", mode);
    return *this;
}

Movie::Movie(int frames, int width, int height, int rate) : frames_(frames), width_(width), height_(height), rate_(rate) {}

// "e" 0 means the image is not embedded: a player loads it from folder "u" plus file "p".
void Movie::addImage(const QString& id, int w, int h, const QString& folder, const QString& file) {
    assets_.append(QJsonObject{{"id", id}, {"w", w}, {"h", h}, {"u", folder}, {"p", file}, {"e", 0}});
}

Layer& Movie::add(QJsonObject layer) {
    // Indices start at 1 and follow the order layers are added. index() reads this value, and
    // parent(int) expects it.
    const int index = static_cast<int>(layers_.size()) + 1;
    layer.insert("ind", index);
    layer.insert("ddd", 0);
    layer.insert("sr", 1);
    layer.insert("ao", 0);
    layer.insert("st", 0);
    layer.insert("bm", 0);
    layer.insert("ip", 0);
    layer.insert("op", frames_);
    // Defaults: shown over the whole movie, normal blend and an identity transform. Because insert
    // replaces existing keys, any of these keys in the layer passed in are overwritten.
    layer.insert("ks", Transform().toJson());
    // A deque keeps references to earlier layers valid when more are pushed back, so returned
    // Layer& can be held across later adds.
    layers_.push_back(Layer{layer});
    return layers_.back();
}

Layer& Movie::image(const QString& assetId, int w, int h) {
    Layer& l = add(QJsonObject{{"ty", 2}, {"refId", assetId}, {"nm", assetId}});
    Transform t;
    // With the anchor at the image centre, position places the image's centre, and scaling and
    // rotation pivot around it.
    t.anchor = fixed({w / 2.0, h / 2.0, 0});
    l.transform(t);
    return l;
}

Layer& Movie::solid(const QColor& color, int w, int h) {
    // color.name() gives #rrggbb, so the solid drops the colour's alpha.
    return add(QJsonObject{{"ty", 1}, {"sc", color.name()}, {"sw", w}, {"sh", h}, {"nm", "solid"}});
}

// Items are ordered rectangle, optional stroke, fill, then the group transform. The rectangle sits
// at 0,0, so it is centred on the layer origin, and fill and stroke opacity are alpha × 100.
Layer& Movie::rect(QSizeF size, const QColor& fill, double radius, const QColor& stroke, double strokeWidth) {
    QJsonArray items;
    items.append(QJsonObject{{"ty", "rc"}, {"d", 1}, {"s", fixed({size.width(), size.height()})},
                             {"p", fixed({0, 0})}, {"r", fixed(radius)}, {"nm", "rect"}});
    // A stroke is added only for a valid colour with a positive width; the default arguments give
    // none.
    if (stroke.isValid() && strokeWidth > 0)
        items.append(QJsonObject{{"ty", "st"}, {"c", QJsonObject{{"a", 0}, {"k", colorArray(stroke)}}},
                                 {"o", fixed(stroke.alphaF() * 100)}, {"w", fixed(strokeWidth)}, {"lc", 2}, {"lj", 2},
                                 {"nm", "stroke"}});
    items.append(QJsonObject{{"ty", "fl"}, {"c", QJsonObject{{"a", 0}, {"k", colorArray(fill)}}},
                             {"o", fixed(fill.alphaF() * 100)}, {"r", 1}, {"nm", "fill"}});
    items.append(QJsonObject{{"ty", "tr"}, {"p", fixed({0, 0})}, {"a", fixed({0, 0})}, {"s", fixed({100, 100})},
                             {"r", fixed(0)}, {"o", fixed(100)}});
    QJsonArray shapes{QJsonObject{{"ty", "gr"}, {"it", items}, {"nm", "group"}}};
    return add(QJsonObject{{"ty", 4}, {"shapes", shapes}, {"nm", "rect"}});
}

Layer& Movie::ellipse(QSizeF size, const QColor& fill) {
    QJsonArray items;
    items.append(QJsonObject{{"ty", "el"}, {"d", 1}, {"s", fixed({size.width(), size.height()})},
                             {"p", fixed({0, 0})}, {"nm", "ellipse"}});
    items.append(QJsonObject{{"ty", "fl"}, {"c", QJsonObject{{"a", 0}, {"k", colorArray(fill)}}},
                             {"o", fixed(fill.alphaF() * 100)}, {"r", 1}, {"nm", "fill"}});
    items.append(QJsonObject{{"ty", "tr"}, {"p", fixed({0, 0})}, {"a", fixed({0, 0})}, {"s", fixed({100, 100})},
                             {"r", fixed(0)}, {"o", fixed(100)}});
    QJsonArray shapes{QJsonObject{{"ty", "gr"}, {"it", items}, {"nm", "group"}}};
    return add(QJsonObject{{"ty", 4}, {"shapes", shapes}, {"nm", "ellipse"}});
}

Layer& Movie::null() { return add(QJsonObject{{"ty", 3}, {"nm", "null"}}); }

QJsonObject Movie::toJson() const {
    QJsonArray layers;
    // Lottie draws the first layer on top; we add bottom first.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) layers.append(it->json_);
    // Frame rate and length come from the constructor. The marker entry uses the name and value
    // constants from the movie header.
    return QJsonObject{{"v", "5.7.4"},
                       {"fr", rate_},
                       {"ip", 0},
                       {"op", frames_},
                       {"w", width_},
                       {"h", height_},
                       {"nm", "template"},
                       {"ddd", 0},
                       {"assets", assets_},
                       {"layers", layers},
                       {movie::kMarkerKey,
                        QJsonObject{{"name", movie::kMarkerVariable}, {"value", movie::kMarkerValue}}}};
}

}  // namespace kvm::lottie
