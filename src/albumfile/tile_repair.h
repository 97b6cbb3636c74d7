#pragma once

#include <QString>

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::albumfile {

// Whether the tile picture at `file` can be shown: a picture that decodes,
// at most `side` pixels each way (its header is read before the picture).
bool isSoundTile(const QString& file, int side);

// Draws photo row `row`'s tile again from the photo, as adding it did;
// false with a message for the user.
bool redrawPhotoTile(Board& main, const WorkPaths& paths, int row, QString* error);

}  // namespace kvm::albumfile
