#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "photos/crop_geometry.h"

namespace kvm {
class Board;
class Table;
class WorkPaths;
}

namespace kvm::photos {

// "相片剪裁": a rectangle of the photo chosen by hand instead of the automatic
// crop. It is kept in the photo row (column kChosenCrop), so it moves with
// the row when photos are reordered, deleted or refilled.

// The upright photo size recorded in the row.
QSize photoSizeOf(const Table& photos, int row);
// The size of the row's slot picture, which fixes the frame's proportions:
// the slot's own size, or for a whole-frame slot the picture the automatic
// crop makes under `settings`.
QSize slotPictureSize(const Table& photos, int row, const CropSettings& settings);
// The slot picture file of the row.
QString slotPicturePath(const Table& photos, int row, const WorkPaths& paths);

// The frame kept in the row, when it still fits the photo and the slot;
// nothing means the automatic crop.
std::optional<QRect> chosenFrame(const Table& photos, int row, const CropSettings& settings);

// The frame the automatic crop of the row keeps, in upright photo pixels.
// With the crop by subject this reads and searches the photo as the import
// does, so it finds the same place; nothing, with a message, when the photo
// cannot be read.
std::optional<QRect> automaticCropFrame(const Table& photos, int row, const CropSettings& settings, QString* error);
// The same for the photo `jpeg` in a slot of `slot` size (0 x 0: whole
// frame); `faces` gets the number of faces the place was chosen by.
std::optional<QRect> automaticCropFrame(const QByteArray& jpeg, QSize slot, const CropSettings& settings, QString* error,
                                        int* faces = nullptr);

// Draws `frame` (upright photo pixels) of the photo at exactly `picture`
// size, decoding no more of the photo than that needs.
QImage drawFrame(const QByteArray& jpeg, QRect frame, QSize picture, QString* error);

// Re-crops the slot picture of `row` from `frame`, redraws its tile picture
// from the same part and keeps the frame in the row. False with a message
// for the user; the files and the row are then as they were.
bool applyChosenCrop(Board& main, const WorkPaths& paths, int row, QRect frame, const CropSettings& settings,
                     QString* error);

}  // namespace kvm::photos
