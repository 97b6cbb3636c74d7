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

// moving[f]: frames f and f + 1 differ; busy[f]: something between them
// more than drifts slowly (enters, leaves, fades, moves fast).
struct Motion {
    std::vector<char> moving;
    std::vector<char> busy;
    double origin = 0;  // composition time of movie frame 0

    // Something changes continuously over composition times (a, b).
    void over(double a, double b, bool drifting = false) {
        for (size_t f = 0; f < moving.size(); ++f) {
            const double t0 = origin + double(f), t1 = t0 + 1;
            if (a < t1 && b > t0) {
                moving[f] = 1;
                if (!drifting) busy[f] = 1;
            }
        }
    }
    // Something jumps at composition time t (shown from frame ceil(t)).
    void at(double t) {
        for (size_t f = 0; f < moving.size(); ++f) {
            const double t0 = origin + double(f);
            if (t > t0 && t <= t0 + 1) moving[f] = busy[f] = 1;
        }
    }
};

// Whether a transform property going from `from` to `to` over `frames`
// frames is a slow drift: a picture pausing in it does not look stopped
// in the middle of a movement.
bool slowDrift(const QString& property, const QJsonValue& from, const QJsonValue& to, double frames) {
    double limit = 0;
    if (property == QLatin1String("p") || property == QLatin1String("a"))
        limit = 2.0;  // pixels a frame
    else if (property == QLatin1String("s"))
        limit = 0.25;  // percent a frame
    else if (property == QLatin1String("r"))
        limit = 0.15;  // degrees a frame
    if (limit == 0 || frames <= 0) return false;
    const QJsonArray a = from.isArray() ? from.toArray() : QJsonArray{from};
    const QJsonArray b = to.isArray() ? to.toArray() : QJsonArray{to};
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(b[i].toDouble() - a[i].toDouble()) / frames > limit) return false;
    return true;
}

struct LayerTime {
    double start = 0;
    double stretch = 1;
    double toComposition(double t) const { return start + t * stretch; }
};

void collectKeyframes(const QJsonValue& value, const QString& property, const LayerTime& time, Motion* motion);

void keyframes(const QJsonArray& keys, const QString& property, const LayerTime& time, Motion* motion) {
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
            motion->over(a, b, slowDrift(property, from, to, b - a));
    }
}

void collectKeyframes(const QJsonValue& value, const QString& property, const LayerTime& time, Motion* motion) {
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) collectKeyframes(v, property, time, motion);
        return;
    }
    if (!value.isObject()) return;
    const QJsonObject o = value.toObject();
    const QJsonValue k = o.value(QStringLiteral("k"));
    if (o.value(QStringLiteral("a")).toInt() == 1 && k.isArray() && !k.toArray().isEmpty() &&
        k.toArray().first().isObject() && k.toArray().first().toObject().contains(QStringLiteral("t"))) {
        keyframes(k.toArray(), property, time, motion);
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) collectKeyframes(it.value(), it.key(), time, motion);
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
    motion.busy.assign(size_t(handOver), 0);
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
            collectKeyframes(layer, QString(), time, &motion);
    }
    // Frames past the movie's last one repeat it.
    const int movieFrames = int(std::ceil(end - motion.origin));
    for (int f = std::max(0, movieFrames - 1); f < handOver; ++f) motion.moving[size_t(f)] = motion.busy[size_t(f)] = 0;

    // The longest run of frames over which `pairs` stays clear, not counting
    // one from frame 0: waiting there would put off the change the
    // template's start stands for.
    auto longestRun = [&](const std::vector<char>& pairs) {
        MovieHold best;
        int runFrom = 0;
        for (int f = 0; f <= handOver; ++f) {
            // Clear pairs from runFrom to f - 1 cover frames runFrom .. f.
            if (f == handOver || pairs[size_t(f)]) {
                const int length = f - runFrom + 1;
                if (runFrom > 0 && length > best.length) best = {runFrom, length};
                runFrom = f + 1;
            }
        }
        return best;
    };
    hold = longestRun(motion.moving);
    if (hold.length >= 2) return hold;
    // No still run: the picture may still wait where it only drifts slowly,
    // the drift going on afterwards as it was; such a hold is never cut.
    const MovieHold quiet = longestRun(motion.busy);
    if (quiet.length >= 2) return {quiet.from, 1};
    return {};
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
