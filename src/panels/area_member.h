#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::panels {

// The photo, music and lyric areas are one design with three members; this
// is what differs between them.
enum class Area { Photos = 0, Music = 1, Lyrics = 2 };

struct AreaMember {
    Area area;
    QString panel;         // the area panel
    QString content;       // the content panel holding the tiles
    QString listView;      // the visible list
    QString masterTable;   // the album table the list shows
    QString tilePrefix;    // tile i is named prefix + i
    QString countField;    // number of tiles
    QString hoveredField;  // name of the tile under the mouse
    QString selectedField;  // the area's selected item, "wu" for none
    QString hoverFrame, selectionFrame;
    QString scrollImages[3];  // top cap, thumb, bottom cap
    QString thumbnailBase;    // relative to the program folder, + n
    QString previewCaption;
    QSize defaultTile;
    QString noSelection;  // what a command says when nothing is selected
    QString tileHintName;  // the hint window that shows a tile's details
};

const AreaMember& areaMember(Area area);

// Tile size: the photo area reads it from the board fields
// `Edit_xiangpian_Width` / `_Height`, the others are fixed.
QSize tileSize(const Board& main, Area area);

// The tile picture of row `number` (1-based) on disk; empty when there is none.
QString thumbnailFile(const WorkPaths& paths, Area area, int number);

// The selected row of an area (its own selection, core/area_selection.h),
// -1 when nothing valid is selected.
int selectedItem(const Board& main, Area area);

// Defines the hidden fields of the three areas on the main board.
void defineAreaFields(Board& main);

}  // namespace kvm::panels
