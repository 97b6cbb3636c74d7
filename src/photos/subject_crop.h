#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include "photos/crop_geometry.h"

namespace kvm::photos {

// The search runs on a copy of the photo this long, which finds faces down
// to about a tenth of the photo's longer side in a few hundredths of a
// second; a 1000-pixel copy finds a few more small faces in a group at
// half as much again of the time, which the import cannot spare.
constexpr int kSubjectPictureSide = 800;
// A search that takes longer than this (processor time of its thread, so a
// busy machine does not change the outcome) is not used.
constexpr double kFaceSearchSeconds = 2.0;

struct SubjectPlace {
    // Where plan.drawn's top-left corner goes on the canvas (x, y <= 0).
    QPoint origin;
    int faces = 0;         // faces the place was chosen by; 0: by the detail
    bool tooLong = false;  // the face search ran over kFaceSearchSeconds
};

// Where the automatic crop puts the photo on its slot so that the slot keeps
// the people's faces, or with none the part with the most detail. `decoded`
// is the upright photo at any size of its proportions, as drawSlotPicture
// takes it. A plan with no room to move keeps its origin. `searchLimit` is
// the time the face search may take, in seconds.
SubjectPlace placeBySubject(const QImage& decoded, const CropPlan& plan, double searchLimit = kFaceSearchSeconds);

// The line for the log when the face search ran over its time.
QString faceSearchTooLongNote(const QString& fileName);

}  // namespace kvm::photos
