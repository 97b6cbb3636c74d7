#include "production/movie_hold.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kvm {

namespace {

// moving[f]: frames f and f + 1 differ.
struct Motion {
    std::vector<char> moving;
    double origin = 0;  // composition time of movie frame 0

    // Something changes continuously over composition times (a, b).
    void over(double a, double b) {
        for (size_t f = 0; f < moving.size(); ++f) {
            const double t0 = origin + double(f), t1 = t0 + 1;
            if (a < t1 && b > t0) moving[f] = 1;
        }
    }
    // Something jumps at composition time t (shown from frame ceil(t)).
    void at(double t) {
        for (size_t f = 0; f < moving.size(); ++f) {
            const double t0 = origin + double(f);
            if (t > t0 && t <= t0 + 1) moving[f] = 1;
        }
    }
};

struct LayerTime {
    double start = 0;
    double stretch = 1;
    double toComposition(double t) const { return start + t * stretch; }
};

void collectKeyframes(const QJsonValue& value, const LayerTime& time, Motion* motion);

void keyframes(const QJsonArray& keys, const LayerTime& time, Motion* motion) {
    for (int i = 0; i + 1 < keys.size(); ++i) {
        const QJsonObject key = keys[i].toObject();
        const QJsonObject next = keys[i + 1].toObject();
        const QJsonValue from = key.value(QStringLiteral("s"));
        // Old movies give each keyframe its end value; newer ones take the
        // next keyframe's start.
        const QJsonValue to = key.contains(QStringLiteral("e")) ? key.value(QStringLiteral("e"))
                                                               : next.value(QStringLiteral("s"));
        if (from == to) continue;
        const double a = time.toComposition(key.value(QStringLiteral("t")).toDouble());
        const double b = time.toComposition(next.value(QStringLiteral("t")).toDouble());
        if (key.value(QStringLiteral("h")).toInt() == 1)
            motion->at(b);
        else
            motion->over(a, b);
    }
}

void collectKeyframes(const QJsonValue& value, const LayerTime& time, Motion* motion) {
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) collectKeyframes(v, time, motion);
        return;
    }
    if (!value.isObject()) return;
    const QJsonObject o = value.toObject();
    const QJsonValue k = o.value(QStringLiteral("k"));
    if (o.value(QStringLiteral("a")).toInt() == 1 && k.isArray() && !k.toArray().isEmpty() &&
        k.toArray().first().isObject() && k.toArray().first().toObject().contains(QStringLiteral("t"))) {
        keyframes(k.toArray(), time, motion);
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) collectKeyframes(it.value(), time, motion);
}

bool hasExpression(const QJsonValue& value) {
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (hasExpression(v)) return true;
        return false;
    }
    if (!value.isObject()) return false;
    const QJsonObject o = value.toObject();
    if (o.value(QStringLiteral("x")).isString()) return true;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (hasExpression(it.value())) return true;
    return false;
}

}  // namespace

MovieHold findMovieHold(const QJsonObject& movie, int shownFrames) {
    MovieHold hold;
    const int handOver = shownFrames >= 2 ? shownFrames - 2 : 0;
    if (handOver < 1) return hold;
    Motion motion;
    motion.origin = movie.value(QStringLiteral("ip")).toDouble(0);
    motion.moving.assign(size_t(handOver), 0);
    const double end = movie.value(QStringLiteral("op")).toDouble(motion.origin);
    QJsonObject precomps;
    for (const QJsonValue& a : movie.value(QStringLiteral("assets")).toArray()) {
        const QJsonObject asset = a.toObject();
        if (asset.contains(QStringLiteral("layers"))) precomps.insert(asset.value(QStringLiteral("id")).toString(), asset);
    }
    for (const QJsonValue& l : movie.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject layer = l.toObject();
        const double in = layer.value(QStringLiteral("ip")).toDouble(motion.origin);
        const double out = layer.value(QStringLiteral("op")).toDouble(end);
        motion.at(in);
        motion.at(out);
        LayerTime time{layer.value(QStringLiteral("st")).toDouble(0), layer.value(QStringLiteral("sr")).toDouble(1)};
        if (time.stretch == 0) time.stretch = 1;
        const bool opaque = precomps.contains(layer.value(QStringLiteral("refId")).toString()) ||
                            layer.contains(QStringLiteral("tm")) || hasExpression(layer);
        if (opaque)
            motion.over(in, out);
        else
            collectKeyframes(layer, time, &motion);
    }
    // Frames past the movie's last one repeat it.
    const int movieFrames = int(std::ceil(end - motion.origin));
    for (int f = std::max(0, movieFrames - 1); f < handOver; ++f) motion.moving[size_t(f)] = 0;

    int runFrom = 0;
    for (int f = 0; f <= handOver; ++f) {
        // A run of still pairs from runFrom to f - 1 covers frames runFrom .. f.
        if (f == handOver || motion.moving[size_t(f)]) {
            const int length = f - runFrom + 1;
            if (length > hold.length) hold = {runFrom, length};
            runFrom = f + 1;
        }
    }
    if (hold.length < 2) hold = {};
    return hold;
}

MovieHold movieHoldOf(const QString& path, int shownFrames) {
    static QMutex mutex;
    static std::map<QByteArray, MovieHold> known;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray json = f.readAll();
    const QByteArray key = QCryptographicHash::hash(json, QCryptographicHash::Sha1) + QByteArray::number(shownFrames);
    {
        QMutexLocker lock(&mutex);
        const auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const MovieHold hold = doc.isObject() ? findMovieHold(doc.object(), shownFrames) : MovieHold{};
    QMutexLocker lock(&mutex);
    known[key] = hold;
    return hold;
}

}  // namespace kvm
