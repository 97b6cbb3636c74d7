#include "photos/subject_frame.h"

#include <algorithm>
#include <cmath>

namespace kvm::photos {

namespace {

// One face seen along one axis: the part the face itself covers and the
// part the window must cover to keep it with its room around it.
struct Span {
    double face0, face1;
    double need0, need1;
    double weight;
};

Span spanOf(double start, double size, double before, double after, int length, int window, double weight) {
    Span s{start, start + size, start - before, start + size + after, weight};
    if (s.need1 - s.need0 > window) {
        // No room for all the room: the face itself and as much above it as fits.
        s.need0 = std::min(s.face0, s.face1 - window);
        s.need1 = s.need0 + window;
        if (s.face1 - s.face0 > window) {
            // A face larger than the window: its middle.
            s.need0 = (s.face0 + s.face1 - window) / 2;
            s.need1 = s.need0 + window;
        }
    }
    // Room beyond the picture's edge is not there to keep.
    s.need0 = std::max(s.need0, 0.0);
    s.need1 = std::min(s.need1, double(length));
    return s;
}

// The start of the window along one axis.
int placeAlong(int length, int window, const std::vector<Span>& spans) {
    const int last = length - window;
    if (last <= 0) return 0;
    if (spans.empty()) return last / 2;
    constexpr double kSlack = 0.5;
    double bestScore = -1e300, bestDistance = 1e300;
    int best = 0;
    for (int s = 0; s <= last; ++s) {
        const double w0 = s, w1 = double(s) + window;
        double score = 0, kept0 = 1e300, kept1 = -1e300;
        for (const Span& f : spans) {
            if (f.need0 >= w0 - kSlack && f.need1 <= w1 + kSlack) {
                score += f.weight;
                kept0 = std::min(kept0, f.need0);
                kept1 = std::max(kept1, f.need1);
            } else if (f.face0 >= w0 - kSlack && f.face1 <= w1 + kSlack) {
                score += f.weight / 2;  // the face, without all its room
            } else if (f.face0 < w1 && f.face1 > w0) {
                score -= f.weight;  // a face cut by the edge looks worse than none
            }
        }
        const double middle = kept0 <= kept1 ? (kept0 + kept1) / 2 : length / 2.0;
        const double distance = std::abs(middle - (w0 + w1) / 2);
        const double tolerance = 1e-9 * std::max(1.0, std::abs(bestScore));
        if (score > bestScore + tolerance) {
            bestScore = score;
            bestDistance = distance;
            best = s;
        } else if (score >= bestScore - tolerance && distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

double centrality(double centre, int length) {
    const double half = length / 2.0;
    return half > 0 ? std::max(0.0, 1 - std::abs(centre - half) / half) : 1;
}

}  // namespace

bool plausibleFaces(QSize picture, const std::vector<QRect>& faces) {
    if (int(faces.size()) > kMaxFaces || picture.isEmpty()) return false;
    const QRect whole(QPoint(0, 0), picture);
    for (const QRect& f : faces) {
        if (f.isEmpty()) return false;
        // The detector's boxes may pass an edge a little for a face at the edge.
        const QRect inside = f.intersected(whole);
        if (qint64(inside.width()) * inside.height() * 4 < qint64(f.width()) * f.height() * 3) return false;
    }
    return true;
}

QPoint placeOnFaces(QSize picture, QSize window, const std::vector<QRect>& faces) {
    std::vector<Span> across, down;
    for (const QRect& f : faces) {
        const QRect box = f.intersected(QRect(QPoint(0, 0), picture));
        if (box.isEmpty()) continue;
        const double w = box.width(), h = box.height();
        // Larger faces weigh more, and of two alike the more central one.
        const double weight = w * h * (1 + centrality(box.x() + w / 2, picture.width()) +
                                        centrality(box.y() + h / 2, picture.height()));
        across.push_back(spanOf(box.x(), w, kFaceSideRoom * w, kFaceSideRoom * w, picture.width(), window.width(), weight));
        down.push_back(spanOf(box.y(), h, kFaceHeadroom * h, 0, picture.height(), window.height(), weight));
    }
    return QPoint(placeAlong(picture.width(), window.width(), across),
                  placeAlong(picture.height(), window.height(), down));
}

int placeOnInterest(const std::vector<double>& interest, int window) {
    const int n = int(interest.size());
    const int last = n - window;
    if (last <= 0 || window <= 0) return 0;
    double total = 0;
    for (double v : interest) total += std::max(0.0, v);
    if (!(total > 0) || !std::isfinite(total)) return last / 2;
    // The window's middle counts fully and its edges half: detail at an
    // edge of the slot is half lost anyway.
    std::vector<double> weight(static_cast<size_t>(window));
    for (int t = 0; t < window; ++t) weight[size_t(t)] = 1 - 0.5 * std::abs(2 * (t + 0.5) / window - 1);
    double bestScore = -1;
    int best = last / 2;
    for (int s = 0; s <= last; ++s) {
        double held = 0;
        for (int t = 0; t < window; ++t) held += std::max(0.0, interest[size_t(s + t)]) * weight[size_t(t)];
        // A photographer centres the subject more often than not, and a
        // strip of a landscape is better across its middle (the horizon)
        // than on the busy ground at its edge.
        const double pull = 1 - 0.35 * std::abs(s - last / 2.0) / (last / 2.0 > 0 ? last / 2.0 : 1);
        const double score = held / total * pull;
        if (score > bestScore + 1e-12) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

}  // namespace kvm::photos
