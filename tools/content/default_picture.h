#pragma once

#include <QImage>
#include <QString>

namespace kvm::content {

// The album's opening picture, 1920 × 1080.
QImage drawDefaultPicture();
// Written as JPEG (quality 90) in a layered package of depth 17.
bool writeDefaultPicture(const QString& programDir, QString* error);

}  // namespace kvm::content
