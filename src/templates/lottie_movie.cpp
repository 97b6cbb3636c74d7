/*
 * Loads a Lottie movie from a file or from JSON text, keeps the parsed root object, and lets
 * callers edit it before toJson writes it back. loadJson checks the frame range, size and layers,
 * then derives the frame count, size and rate and collects the picture assets into images_.
 * setAlphaLayerOpacity and replaceImageFile edit root_, and replaceImageFile also updates images_.
 * mayShowImageAt reads root_ and leans to true whenever it cannot tell.
 */
#include "templates/lottie_movie.h"

#include "templates/lottie_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

namespace kvm {

namespace {

// Movies are small; a file far larger than any template is not one.
constexpr qint64 kMaxMovieBytes = 64 * 1024 * 1024;

// Stores the reason only when the caller gave a place for it, and returns false so callers can
// return its result directly.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool LottieMovie::load(const QString& path, QString* error) {
    *this = LottieMovie();
    path_ = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read the movie %1").arg(path));
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (f.size() > kMaxMovieBytes) return fail(error, QStringLiteral("%1 is too large to be a template movie").arg(path));
    return loadJson(f.readAll(), path, error);
}

bool LottieMovie::loadJson(const QByteArray& json, const QString& path, QString* error) {
    *this = LottieMovie();
    path_ = path;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // This rejects both a syntax error and valid JSON whose top level is not an object; in the
    // second case the parse error still reports no error.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(error, QStringLiteral("%1 is not a Lottie movie: %2").arg(QFileInfo(path).fileName(),
                                                                              parseError.errorString()));
    root_ = doc.object();
    // The -1 defaults make a missing or non-numeric ip or op fail the check below.
    const double ip = root_.value(QStringLiteral("ip")).toDouble(-1);
    const double op = root_.value(QStringLiteral("op")).toDouble(-1);
    const int w = root_.value(QStringLiteral("w")).toInt(0);
    const int h = root_.value(QStringLiteral("h")).toInt(0);
    if (ip < 0 || op <= ip || w <= 0 || h <= 0 || !root_.value(QStringLiteral("layers")).isArray())
        return fail(error, QStringLiteral("%1 lacks the frame range, size or layers of a Lottie movie")
                               .arg(QFileInfo(path).fileName()));
    // Example: ip 0 and op 125.4 give 125 frames, and op 125.5 rounds to 126.
    totalFrames_ = static_cast<int>(std::lround(op - ip));
    size_ = QSize(w, h);
    // A missing "fr" counts as 25; 29.97 rounds to 30.
    frameRate_ = static_cast<int>(std::lround(root_.value(QStringLiteral("fr")).toDouble(25)));

    const QDir dir = QFileInfo(path).dir();
    for (const QJsonValue& v : root_.value(QStringLiteral("assets")).toArray()) {
        const QJsonObject a = v.toObject();
        // Skips assets without "p", such as precompositions, and assets with "e" set to 1, which
        // Lottie uses for embedded data instead of a file name.
        if (!a.contains(QStringLiteral("p")) || a.value(QStringLiteral("e")).toInt(0) == 1) continue;
        movie::ImageAsset asset;
        asset.id = a.value(QStringLiteral("id")).toString();
        // "u" is the folder part and "p" the file name; for example, "images/" and "img_0.png"
        // give "images/img_0.png", resolved against the movie's folder with ".." steps cleaned
        // out.
        asset.relativePath = a.value(QStringLiteral("u")).toString() + a.value(QStringLiteral("p")).toString();
        asset.fullPath = QDir::cleanPath(dir.filePath(asset.relativePath));
        asset.declaredSize = QSize(a.value(QStringLiteral("w")).toInt(), a.value(QStringLiteral("h")).toInt());
        // One picture without a size fails the whole load, but root_ and the assets already pushed
        // into images_ stay set.
        if (asset.declaredSize.isEmpty())
            return fail(error, QStringLiteral("picture %1 of %2 has no size").arg(asset.id, QFileInfo(path).fileName()));
        images_.push_back(asset);
    }
    return true;
}

QString LottieMovie::folder() const { return QFileInfo(path_).absolutePath(); }

// Only the single marker object is consulted; a missing marker or a different name gives an empty
// string.
QString LottieMovie::variable(const QString& name) const {
    const QJsonObject marker = root_.value(movie::kMarkerKey).toObject();
    if (marker.value(QStringLiteral("name")).toString() == name) return marker.value(QStringLiteral("value")).toString();
    return QString();
}

bool LottieMovie::setAlphaLayerOpacity(double percent) {
    // The JSON accessors return values rather than references into root_, so each edited level is
    // written back into its parent: ks into layer, layer into layers, and layers into root_.
    QJsonArray layers = root_.value(QStringLiteral("layers")).toArray();
    bool found = false;
    for (int i = 0; i < layers.size(); ++i) {
        QJsonObject layer = layers[i].toObject();
        // Every layer with that name is changed, not just the first.
        if (layer.value(QStringLiteral("nm")).toString() != movie::kAlphaLayer) continue;
        QJsonObject ks = layer.value(QStringLiteral("ks")).toObject();
        // Replaces any animated opacity with a static one: "a" 0 marks it as not animated, and "k"
        // holds the percent.
        ks.insert(QStringLiteral("o"), QJsonObject{{QStringLiteral("a"), 0}, {QStringLiteral("k"), percent}});
        layer.insert(QStringLiteral("ks"), ks);
        layers[i] = layer;
        found = true;
    }
    if (found) root_.insert(QStringLiteral("layers"), layers);
    return found;
}

void LottieMovie::replaceImageFile(const QString& id, const QString& fileName) {
    QJsonArray assets = root_.value(QStringLiteral("assets")).toArray();
    for (int i = 0; i < assets.size(); ++i) {
        QJsonObject a = assets[i].toObject();
        if (a.value(QStringLiteral("id")).toString() != id) continue;
        // Only pictures, as the loader takes them: an asset of the same id
        // that is not a picture must not become one without a size.
        if (!a.contains(QStringLiteral("p")) || a.value(QStringLiteral("e")).toInt(0) == 1) continue;
        // Emptying "u" makes "p" the whole path, so the file is looked up directly in the movie's
        // folder.
        a.insert(QStringLiteral("u"), QString());
        a.insert(QStringLiteral("p"), fileName);
        assets[i] = a;
    }
    // root_ is rewritten even when no asset matched; the array is then unchanged.
    root_.insert(QStringLiteral("assets"), assets);
    // images_ is updated separately so that images() agrees with the edited JSON.
    for (auto& asset : images_) {
        if (asset.id != id) continue;
        asset.relativePath = fileName;
        asset.fullPath = QDir(folder()).filePath(fileName);
    }
}

namespace {

// The first component of a keyframe value ([v, ...] or v).
double firstComponent(const QJsonValue& v, double fallback) {
    // An empty array gives the fallback; for example, [50, 0] gives 50 and a plain 80 gives 80.
    if (v.isArray()) return v.toArray().isEmpty() ? fallback : v.toArray().first().toDouble(fallback);
    return v.toDouble(fallback);
}

// Opacity of an "o" property at time `t`: static, or held at its last
// keyframe's value once that keyframe is reached; -1 while it is still
// animating (not worked out here).
double opacityAt(const QJsonObject& o, double t) {
    // A layer without an "o" property is taken as fully opaque.
    if (o.isEmpty()) return 100;
    const QJsonValue k = o.value(QStringLiteral("k"));
    if (o.value(QStringLiteral("a")).toInt(0) == 0) return firstComponent(k, 100);
    const QJsonArray keys = k.toArray();
    if (keys.isEmpty()) return -1;
    const QJsonObject last = keys.last().toObject();
    // Before the last keyframe the opacity may still be changing, so -1 reports it as unknown.
    if (t < last.value(QStringLiteral("t")).toDouble(0)) return -1;
    // The last keyframe may hold its value in "s"; otherwise the value is the previous keyframe's
    // "e".
    if (last.contains(QStringLiteral("s"))) return firstComponent(last.value(QStringLiteral("s")), -1);
    if (keys.size() >= 2) return firstComponent(keys.at(keys.size() - 2).toObject().value(QStringLiteral("e")), -1);
    return -1;
}

}  // namespace

bool LottieMovie::mayShowImageAt(const QString& id, int frame) const {
    // Movie time is the root in-point plus the 0-based frame; for example, ip 10 and frame 5 give
    // t = 15, on the scale the layers' ip and op use.
    const double t = root_.value(QStringLiteral("ip")).toDouble(0) + frame;
    // Any use of the picture inside a precomposition asset counts as visible, because its timing
    // there is not worked out.
    for (const QJsonValue& asset : root_.value(QStringLiteral("assets")).toArray()) {
        for (const QJsonValue& v : asset.toObject().value(QStringLiteral("layers")).toArray())
            if (v.toObject().value(QStringLiteral("refId")).toString() == id) return true;
    }
    for (const QJsonValue& v : root_.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject layer = v.toObject();
        if (layer.value(QStringLiteral("refId")).toString() != id) continue;
        // A matte source or a matted layer depends on another layer, so the picture is treated as
        // shown.
        if (layer.contains(QStringLiteral("td")) || layer.contains(QStringLiteral("tt"))) return true;
        if (layer.value(QStringLiteral("hd")).toBool(false)) continue;
        // Outside [ip, op) the layer draws nothing; a missing op is treated as never ending.
        if (t < layer.value(QStringLiteral("ip")).toDouble(0) || t >= layer.value(QStringLiteral("op")).toDouble(1e9))
            continue;
        // Keyframe times count from the layer's own start, at its own speed.
        if (layer.value(QStringLiteral("st")).toDouble(0) != 0 || layer.value(QStringLiteral("sr")).toDouble(1) != 1)
            return true;
        const double opacity = opacityAt(layer.value(QStringLiteral("ks")).toObject().value(QStringLiteral("o")).toObject(), t);
        // A negative value means unknown, so only an opacity of exactly 0 hides the layer.
        if (opacity < 0 || opacity > 0) return true;
    }
    // This is reached only when no top-level layer using the picture can show it, including when
    // no layer uses it.
    return false;
}

QByteArray LottieMovie::toJson() const { return writeLottieJson(root_); }

}  // namespace kvm
