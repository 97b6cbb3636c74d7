#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kvm::photos {

// All sizes are integer pixels: products first, then truncating division.

// The picture size inside a square thumbnail box: photos larger than the
// box are scaled into it, smaller ones keep their size.
QSize thumbnailSize(QSize photo, int box = 150);

// Where a captured thumbnail of `picture` size sits in a tile of side
// `tile`, and where the frame picture is drawn around it.
struct TilePlacement {
    QRect picture;
    QRect frame;
};
TilePlacement tilePlacement(QSize picture, int tile = 180);

// The user's choices for whole-frame slots.
struct CropSettings {
    bool landscapeFullScreen = true;  // "横照片剪裁成全屏效果", else the template's default
    bool portraitZoomed = true;       // "竖照片剪裁成局部放大效果", else the template's default
    // "按人脸和主体剪裁": the photo is moved on its slot so that the slot keeps
    // the faces (or the detail) instead of the top-left part; sizes stay.
    bool bySubject = false;
};

// How a photo goes into a slot: drawn at `drawn` size at `origin` on a black
// canvas of `canvas` size (what exceeds it is cut). `upscale` says the photo
// is smaller than a sized slot and is first enlarged to `drawn`. cropPlan
// puts the photo at (0, 0); the crop by subject moves it.
struct CropPlan {
    QSize drawn;
    QSize canvas;
    bool upscale = false;
    QPoint origin;
};
// `slot` 0 x 0 means a whole-frame slot.
CropPlan cropPlan(QSize photo, QSize slot, const CropSettings& settings);

}  // namespace kvm::photos
