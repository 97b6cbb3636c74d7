/*
 * Chooses where the automatic crop places a photo on its slot. placeBySubject makes a copy of the
 * photo at a fixed longer side and times the face detector on it. If the detector finishes in time
 * and its boxes are plausible, the boxes are scaled to drawn-picture pixels and the window is
 * placed on the faces. Otherwise per-column and per-row detail profiles of the copy place the
 * window along each axis that has room. Either way the corner is clamped so the canvas stays
 * inside the drawn picture, and it is returned negated as the origin.
 */
#include "photos/subject_crop.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "photos/face_detector.h"
#include "photos/subject_frame.h"

namespace kvm::photos {

namespace {

// Seconds of processor time used by the calling thread; only the difference between two readings
// is used.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The same length for every photo: a small photo is enlarged, so its faces
// are as large to the detector as those of a large one.
QImage searchCopy(const QImage& decoded) {
    const int longer = std::max(decoded.width(), decoded.height());
    // A copy already at the side is returned as it is; otherwise 4000 x 3000 becomes 800 x 600,
    // and 400 x 300 is enlarged to 800 x 600.
    if (longer == kSubjectPictureSide) return decoded;
    return decoded.scaled(decoded.size().scaled(kSubjectPictureSide, kSubjectPictureSide, Qt::KeepAspectRatio),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How much detail each column and each row of the picture holds: the
// brightness steps to the right and downwards, above a floor that leaves out
// noise, grain and the soft gradients of sky and water.
void detailProfiles(const QImage& picture, std::vector<double>* columns, std::vector<double>* rows) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    columns->assign(size_t(w), 0.0);
    rows->assign(size_t(h), 0.0);
    constexpr int kFloor = 12;
    for (int y = 0; y + 1 < h; ++y) {
        const uchar* line = gray.constScanLine(y);
        const uchar* next = gray.constScanLine(y + 1);
        for (int x = 0; x + 1 < w; ++x) {
            // Horizontal plus vertical difference at each pixel; the last column and the last row
            // are never visited, so their profile entries stay 0.
            const int step = std::abs(line[x + 1] - line[x]) + std::abs(next[x] - line[x]);
            if (step <= kFloor) continue;
            // Only the excess over the floor counts: a step of 20 adds 8.
            const double v = step - kFloor;
            (*columns)[size_t(x)] += v;
            (*rows)[size_t(y)] += v;
        }
    }
}

}  // namespace

SubjectPlace placeBySubject(const QImage& decoded, const CropPlan& plan, double searchLimit) {
    SubjectPlace place;
    const QSize drawn = plan.drawn, canvas = plan.canvas;
    const bool acrossFree = drawn.width() > canvas.width(), downFree = drawn.height() > canvas.height();
    // With neither axis free the default place is returned: origin (0, 0), no faces, not too long.
    if (decoded.isNull() || drawn.isEmpty() || (!acrossFree && !downFree)) return place;
    const QImage small = searchCopy(decoded);
    if (small.isNull()) return place;
    // Factors from copy pixels to drawn pixels: drawn 1600 x 1200 over a copy of 800 x 600 gives
    // fx = fy = 2.
    const double fx = double(drawn.width()) / small.width(), fy = double(drawn.height()) / small.height();

    const double started = threadSeconds();
    const std::vector<QRect> found = detectFaces(small);
    // Set even when faces were found; an over-long search then falls back to the detail profiles.
    place.tooLong = threadSeconds() - started > searchLimit;
    QPoint at;
    if (!place.tooLong && !found.empty() && plausibleFaces(small.size(), found)) {
        std::vector<QRect> faces;
        for (const QRect& f : found)
            faces.push_back(QRect(int(std::lround(f.x() * fx)), int(std::lround(f.y() * fy)),
                                  int(std::lround(f.width() * fx)), int(std::lround(f.height() * fy))));
        at = placeOnFaces(drawn, canvas, faces);
        place.faces = int(faces.size());
    } else {
        std::vector<double> columns, rows;
        detailProfiles(small, &columns, &rows);
        if (acrossFree) {
            // The canvas width in copy samples: a canvas 600 wide with fx = 2 gives a window of
            // 300 columns.
            const int window = int(std::lround(canvas.width() / fx));
            at.setX(int(std::lround(placeOnInterest(columns, window) * fx)));
        }
        if (downFree) {
            const int window = int(std::lround(canvas.height() / fy));
            at.setY(int(std::lround(placeOnInterest(rows, window) * fy)));
        }
    }
    // For an axis with no room the upper bound is 0, so that coordinate stays 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, drawn.width() - canvas.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, drawn.height() - canvas.height())));
    // `at` is the canvas's corner on the drawn picture; the origin is the drawn picture's corner
    // on the canvas, hence the sign.
    place.origin = -at;
    return place;
}

QString faceSearchTooLongNote(const QString& fileName) {
    return QStringLiteral("相片“%1”的人脸搜索超过 %2 秒，已不按人脸剪裁。").arg(fileName).arg(kFaceSearchSeconds);
}

}  // namespace kvm::photos
