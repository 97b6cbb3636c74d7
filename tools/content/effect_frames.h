#pragma once

#include <QString>

namespace kvm::content {

// Fills the ten effect frame folders: preview frames "N.png" (shown at
// 513 × 289) and production frames "2_N.png" (shown at 1920 × 1080),
// N = 1 … 120, all with alpha, each holding its drawn part at a reduced
// scale (effects/effect_frame_format.h).
bool writeEffectFrames(const QString& programDir, QString* error);

// Relative folder of effect k (1 … 10).
QString effectFolder(int k);

}  // namespace kvm::content
