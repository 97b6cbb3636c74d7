#pragma once

#include <QString>

namespace kvm::content {

// Fills the ten effect frame folders: preview frames "N.png" (513 × 289) and
// production frames "2_N.png" (1920 × 1080), N = 1 … 120, all with alpha.
bool writeEffectFrames(const QString& programDir, QString* error);

// Relative folder of effect k (1 … 10).
QString effectFolder(int k);

}  // namespace kvm::content
