#include "production/frame_compose.h"

#include <QPainter>

#include "drawing/frame_size.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kvm {

namespace {

// One row of a premultiplied picture laid over black: the colours as they
// are, the alpha opaque. Four pixels at a time; the compiler leaves the
// plain loop scalar, and this pass runs over every pixel of every frame.
void copyOpaque(const QRgb* from, QRgb* to, int count) {
    int x = 0;
#ifdef __SSE2__
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(p, opaque));
    }
#endif
    for (; x < count; ++x) to[x] = from[x] | 0xff000000u;
}

}  // namespace

void composeFrame(const QImage& movie, const std::vector<FrameOverlay*>& overlays, QImage& composite) {
    if (movie.size() == composite.size() && movie.format() == QImage::Format_ARGB32_Premultiplied) {
        // A premultiplied picture laid over black keeps its colour values
        // as they are; only the alpha becomes opaque. One pass over the
        // rows does what a fill and a blend would do in two.
        const int width = composite.width();
        for (int y = 0; y < composite.height(); ++y)
            copyOpaque(reinterpret_cast<const QRgb*>(movie.constScanLine(y)),
                       reinterpret_cast<QRgb*>(composite.scanLine(y)), width);
    } else {
        QPainter p(&composite);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(composite.rect(), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(composite.rect(), movie);
    }
    bool anyShown = false;
    for (FrameOverlay* o : overlays) anyShown = anyShown || o->visible;
    if (!anyShown) return;
    QPainter p(&composite);
    if (composite.size() != QSize(kFrameWidth, kFrameHeight)) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(double(composite.width()) / kFrameWidth, double(composite.height()) / kFrameHeight);
    }
    for (FrameOverlay* o : overlays)
        if (o->visible) o->paint(p);
}

}  // namespace kvm
