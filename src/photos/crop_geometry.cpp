/*
 * Integer size rules for tiles and slots: thumbnailSize and tilePlacement size and centre a tile
 * picture inside its frame. cropPlan decides, from a photo and its slot, the size the photo is
 * drawn at and the canvas that cuts it.
 */
#include "photos/crop_geometry.h"

#include <algorithm>

namespace kvm::photos {

QSize thumbnailSize(QSize photo, int box) {
    const int w = photo.width(), h = photo.height();
    if (w <= box && h <= box) return photo;
    // A very long photo would round its short side down to nothing.
    if (w >= h) return {box, std::max(1, h * box / w)};
    return {std::max(1, w * box / h), box};
}

TilePlacement tilePlacement(QSize picture, int tile) {
    const int pw = picture.width(), ph = picture.height();
    const int x = tile / 2 - pw / 2, y = tile / 2 - ph / 2;
    TilePlacement t;
    t.picture = QRect(x, y, pw, ph);
    // Frame margins follow orientation: landscape 10 by 8, portrait 8 by 11, square 11 each side.
    if (pw > ph) t.frame = QRect(x - 10, y - 8, pw + 20, ph + 16);
    else if (pw < ph) t.frame = QRect(x - 8, y - 11, pw + 16, ph + 22);
    else t.frame = QRect(x - 11, y - 11, pw + 22, ph + 22);
    return t;
}

namespace {

// Truncating division must not leave a picture without pixels: an empty
// picture cannot be written and would sink the whole import.
QSize atLeastOnePixel(long long w, long long h) { return QSize(int(std::max(1LL, w)), int(std::max(1LL, h))); }

}  // namespace

CropPlan cropPlan(QSize photo, QSize slot, const CropSettings& settings) {
    const long long w = photo.width(), h = photo.height();
    const long long W = slot.width(), H = slot.height();
    CropPlan plan;
    if (W != 0 && H != 0) {
        long long pw, ph;
        // The picture covers the slot: photo 4000x3000 in slot 300x300 is drawn 400x300 and cut to
        // 300x300.
        if (w >= h) {
            ph = H;
            pw = w * H / h;
            if (pw < W) {
                pw = W;
                ph = h * W / w;
            }
        } else {
            pw = W;
            ph = h * W / w;
            if (ph < H) {
                ph = H;
                pw = w * H / h;
            }
        }
        plan.drawn = atLeastOnePixel(pw, ph);
        plan.canvas = QSize(int(W), int(H));
        // upscale is set when either photo side is below the slot's.
        plan.upscale = w < W || h < H;
        return plan;
    }
    // Whole-frame landscape is 1920 wide; full screen puts it on a 1920x1080 canvas, otherwise the
    // height is capped at 1080 and the canvas is the picture.
    if (w >= h) {
        long long pw = 1920, ph = h * 1920 / w;
        if (settings.landscapeFullScreen) {
            plan.drawn = atLeastOnePixel(pw, ph);
            plan.canvas = QSize(1920, 1080);
        } else {
            if (ph > 1080) {
                ph = 1080;
                pw = w * 1080 / h;
            }
            plan.drawn = plan.canvas = atLeastOnePixel(pw, ph);
        }
        return plan;
    }
    long long ph = 1080, pw = w * 1080 / h;
    if (settings.portraitZoomed) {
        // Zoomed portrait is drawn a third taller, 1440, and cut back to 1080.
        const long long ph2 = ph + ph / 3;
        const long long pw2 = pw * ph2 / ph;
        plan.drawn = atLeastOnePixel(pw2, ph2);
        plan.canvas = atLeastOnePixel(pw2, 1080);
    } else {
        if (pw > 1920) {
            pw = 1920;
            ph = h * 1920 / w;
        }
        plan.drawn = plan.canvas = atLeastOnePixel(pw, ph);
    }
    return plan;
}

}  // namespace kvm::photos
