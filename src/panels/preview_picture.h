#pragma once

#include <QImage>
#include <QSize>

#include "panels/area_member.h"

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::panels {

// Size of a picture fitted into a box: a landscape picture is fitted to the
// box's width first and to its height when that is too tall; a portrait
// picture the other way round.
QSize fitPreview(QSize picture, QSize box, bool landscape);

// The thumbnail preview of an item: for photos the photo file itself, for
// music and lyrics the item's tile picture, scaled into `box`. A null image
// when the file is missing or unreadable.
QImage previewPicture(const Board& main, const WorkPaths& paths, Area area, int row, QSize box);

}  // namespace kvm::panels
