#pragma once

#include <QFrame>
#include <array>
#include <functional>
#include <vector>

#include "panels/area_member.h"
#include "panels/tile_grid.h"

namespace kvm {
class Board;
class WorkPaths;
}

namespace kvm::panels {

class MediaTile;
class RowDragList;
class ScrollPiece;

// One media area: the tiles of a collection on a scrolling content panel
// with a three-piece scrollbar (icon view), or its report list (list view).
// The area keeps its board fields up to date and reports what the user did
// through the callbacks; the main window runs the commands.
class MediaArea : public QFrame {
    Q_OBJECT
public:
    MediaArea(Area area, Board& main, const WorkPaths& paths, QWidget* parent);
    ~MediaArea() override;

    Area area() const { return member_.area; }
    const AreaMember& member() const { return member_; }
    RowDragList* listView() const { return list_; }
    QWidget* contentPanel() const { return content_; }

    // The tile set commands: free, count := rows, create and arrange.
    void rebuildTiles();
    void arrange();
    void freeTiles();
    int tileCount() const { return static_cast<int>(tiles_.size()); }
    MediaTile* tile(int index) const;
    // Reads every tile's picture file again (after files were renumbered).
    void reloadTiles();

    // Icon view hides the list; list view shows it over the whole area.
    // The selection goes along: the tile view shows the list's current row,
    // the list the selected tile.
    void setListVisible(bool visible);
    bool listVisible() const;
    // The area's own selection (its board field): the same item in both
    // views. Selecting -1 clears it.
    void selectItem(int row);
    void clearSelection() { selectItem(-1); }
    // The selected item, or -1.
    int selectedItem() const;
    // Every item the list has selected (the list may hold several), else
    // the selected item alone; empty when nothing is selected.
    std::vector<int> selectedItems() const;

    const TileGrid& grid() const { return grid_; }
    int contentTop() const;
    void setContentTop(int top);
    void scrollBy(int delta);
    // One row of tiles towards the end (1) or the start (-1).
    void scrollRows(int direction);
    std::array<ScrollPiece*, 3> scrollPieces() const { return pieces_; }

    // Where the user's gestures go.
    std::function<void(int index)> onTileHovered;
    std::function<void()> onTileLeft;
    std::function<void(int index)> onSelectionChanged;  // the selected item, -1 for none
    std::function<void(int index)> onOpen;        // double-click on a tile or row
    std::function<void(int index, QPoint globalPos)> onContextMenu;
    std::function<void(int a, int b)> onSwap;
    std::function<void(const std::vector<int>& order)> onReorder;

    // Called by the tiles and the scrollbar pieces.
    void tileEntered(MediaTile* tile);
    void tileLeft(MediaTile* tile);
    void tilePressed(MediaTile* tile, class QMouseEvent* e);
    void tileMoved(MediaTile* tile, QMouseEvent* e);
    void tileReleased(MediaTile* tile, QMouseEvent* e);
    void tileDoubleClicked(MediaTile* tile, QMouseEvent* e);
    void scrollPressed(QMouseEvent* e);
    void scrollMoved(QMouseEvent* e);
    void scrollReleased();

protected:
    void resizeEvent(class QResizeEvent*) override;
    void wheelEvent(class QWheelEvent*) override;
    void contextMenuEvent(class QContextMenuEvent*) override;

private:
    bool gesturesAllowed() const;
    void select(MediaTile* tile);
    // Brings the frame and the list in line with the board field.
    void showSelection();
    void selectListRow(int row);
    void listSelectionChanged();
    void placeScrollPieces(const ScrollbarPieces& pieces);
    void releaseFarPictures();
    void paintPlaceholders(class QPainter& p);
    QPoint cursorInArea(QMouseEvent* e) const;

    AreaMember member_;
    Board& main_;
    const WorkPaths& paths_;
    QWidget* content_ = nullptr;
    RowDragList* list_ = nullptr;
    QFrame* hoverFrame_ = nullptr;
    QFrame* selectionFrame_ = nullptr;
    std::array<ScrollPiece*, 3> pieces_{};
    std::vector<MediaTile*> tiles_;
    TileGrid grid_;

    // Tile drag
    MediaTile* dragTile_ = nullptr;
    QPoint grab_;
    QPoint dragStart_;
    bool tileMoved_ = false;
    // Set while the list is brought in line with the field, so that its
    // selection signals do not write the field back.
    bool syncingList_ = false;
    int reportedRow_ = -1;  // the selection onSelectionChanged last heard of
    // Scrollbar drag
    bool scrolling_ = false;
    int scrollGrab_ = 0;

    friend class ContentPanel;
};

}  // namespace kvm::panels
