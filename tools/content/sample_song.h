#pragma once

#include <QString>

namespace kvm::content {

// The sample song of the open dialogs: yinyuegeci/甜蜜蜜.mp3 with its LRC and
// KSC lyrics, all made from the same score.
bool writeSampleSong(const QString& programDir, QString* error);

}  // namespace kvm::content
