#pragma once

#include <QStringList>
#include <cstdio>

namespace kvm {
class Board;
class WorkPaths;
}  // namespace kvm

namespace kvm::batch {

// Checks every --picture-effect value ("NAME@mm:ss", NAME as the editor
// lists it), then adds them in order to the main window's picture-effect
// table as the editor does. Returns 0, or 2 after naming the bad value on
// err (nothing is added then).
int applyPictureEffects(const QStringList& values, Board& main, const WorkPaths& paths, std::FILE* err);

}  // namespace kvm::batch
