/*
 * One area for photos, music or lyrics, shaped by its AreaMember. Tiles for the master table's
 * rows sit on a content panel that scrolls inside the frame, with hover and selection frames,
 * three scroll pieces and a list over the board table named by listView. The area's selection
 * lives in its board field: selectItem writes it, the field's change handler calls showSelection,
 * and showSelection places the frame, aligns the list and reports changes. Tile and list gestures
 * act only while the double-click field holds qita_caozuo. Outer code acts through the on…
 * callbacks.
 */
#include "panels/media_area.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

#include "core/board.h"
#include "core/work_paths.h"
#include "panels/media_tile.h"
#include "panels/row_drag_list.h"
#include "panels/scroll_piece.h"
#include "ui/table_model.h"
#include "panels/tile_swap.h"
#include "ui/skin_palette.h"

namespace kvm::panels {

namespace {

// This one field is shared by all three areas and tells whether the last gesture was a
// double-click open or anything else. gesturesAllowed reads it.
const QString kDoubleClickField = QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo");
const QString kOtherGestures = QStringLiteral("qita_caozuo");
const QString kDoubleClickOpen = QStringLiteral("shuangji_yulan");

// Cells of a list row that the drag strip shows: the number and the values.
int stripColumns(Area area) {
    // Photos use 8 cells, music 5 and lyrics 11. The final return only covers a value outside the
    // enum.
    switch (area) {
        case Area::Photos: return 8;
        case Area::Music: return 5;
        case Area::Lyrics: return 11;
    }
    return 1;
}

// Board field names of the music and lyric areas carry this suffix and photo fields carry none.
// For example, Edit_Height_chazhi becomes Edit_Height_chazhi_yinyue for music.
QString suffix(Area area) {
    switch (area) {
        case Area::Photos: return QString();
        case Area::Music: return QStringLiteral("_yinyue");
        case Area::Lyrics: return QStringLiteral("_geci");
    }
    return {};
}

// The frame ignores the mouse and stays hidden until it is placed. Its style sheet selects by
// object name, so it styles only this frame.
QFrame* makeFrame(const QString& name, const QColor& colour, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid %2; background: transparent; }")
                         .arg(name, colour.name()));
    f->hide();
    return f;
}

// A 180 x 180 stand-in picture for a photo that is not there yet.
void paintPlaceholder(QPainter& p, const QRect& frame) {
    // Rows stand 180 apart: a small margin keeps them from touching.
    const QRect r = frame.adjusted(0, 4, 0, -4);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The picture box is inset 40 on each side, 38 from the top and 62 from the bottom of the
    // rect. This leaves room for the caption, which is drawn 50 pixels above the bottom.
    const QRectF pic = QRectF(r).adjusted(40, 38, -40, -62);
    p.setPen(QPen(QColor(205, 205, 205), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pic, 4, 4);
    QPolygonF hills;
    hills << QPointF(pic.left() + 6, pic.bottom() - 6) << QPointF(pic.left() + 36, pic.top() + 40)
          << QPointF(pic.left() + 56, pic.bottom() - 26) << QPointF(pic.left() + 70, pic.top() + 52)
          << QPointF(pic.right() - 6, pic.bottom() - 6);
    p.setBrush(QColor(225, 225, 225));
    p.setPen(Qt::NoPen);
    p.drawPolygon(hills);
    p.drawEllipse(QPointF(pic.right() - 24, pic.top() + 22), 9, 9);
    p.setPen(QColor(170, 170, 170));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRect(r.left(), r.bottom() - 50, r.width(), 20), Qt::AlignCenter, QStringLiteral("添加相片"));
}

}  // namespace

// The content panel: holds the tiles and, while the photo area is empty,
// shows the placeholder grid.
class ContentPanel : public QWidget {
public:
    ContentPanel(MediaArea* area, QWidget* parent) : QWidget(parent), area_(area) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, skin::panelBackground());
        setPalette(pal);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Only an empty photo area paints the placeholder grid. Music and lyric areas paint
        // nothing here.
        if (area_->tileCount() != 0 || area_->area() != Area::Photos) return;
        QPainter p(this);
        area_->paintPlaceholders(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press on the empty panel clears the selection.
        if (e->button() == Qt::LeftButton) area_->clearSelection();
    }

private:
    MediaArea* area_;
};

// The frames are children of the content panel, so they move with it when it scrolls. The scroll
// pieces are children of the area itself and stay in place.
MediaArea::MediaArea(Area area, Board& main, const WorkPaths& paths, QWidget* parent)
    : QFrame(parent), member_(areaMember(area)), main_(main), paths_(paths) {
    setObjectName(member_.panel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::panelBackground());
    setPalette(pal);
    setAttribute(Qt::WA_NoSystemBackground, false);

    content_ = new ContentPanel(this, this);
    content_->setObjectName(member_.content);
    hoverFrame_ = makeFrame(member_.hoverFrame, QColor(255, 170, 60), content_);
    selectionFrame_ = makeFrame(member_.selectionFrame, skin::titleDark(), content_);
    const ScrollPiece::Kind kinds[3] = {ScrollPiece::TopCap, ScrollPiece::Thumb, ScrollPiece::BottomCap};
    for (int i = 0; i < 3; ++i) {
        pieces_[static_cast<size_t>(i)] = new ScrollPiece(this, kinds[i], this);
        pieces_[static_cast<size_t>(i)]->setObjectName(member_.scrollImages[i]);
        pieces_[static_cast<size_t>(i)]->hide();
    }

    // The list shows the board table named by listView, not the master table. Its drag strip shows
    // stripColumns(area) cells per row.
    Table& listTable = main_.table(member_.listView);
    list_ = new RowDragList(listTable, stripColumns(area), this);
    list_->setObjectName(member_.listView);
    list_->setModel(new TableModel(listTable, list_));
    list_->gesturesAllowed = [this] { return gesturesAllowed(); };
    list_->onMouseMove = [this] { main_.setText(kDoubleClickField, kOtherGestures); };
    list_->onDrop = [this](const std::vector<int>& order) {
        if (onReorder) onReorder(order);
    };
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // rowAt gives -1 below the last row, so a right click on empty list space reports row -1.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int row = list_->rowAt(pos.y());
        if (onContextMenu) onContextMenu(row, list_->viewport()->mapToGlobal(pos));
    });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { listSelectionChanged(); });
    // A reset (the table changed) empties the list's selection; the area's
    // selection outlives it when its row is still there.
    connect(list_->model(), &QAbstractItemModel::modelReset, this, [this] {
        showSelection();
        list_->resizeColumnsToContents();
    });
    // The board keeps this handler. The QPointer becomes null when the area is destroyed, so the
    // handler then does nothing.
    QPointer<MediaArea> self(this);
    main_.onChange(member_.selectedField, [self](const QString&) {
        if (self) self->showSelection();
    });
    // Marking the open gesture blocks tile and list gestures until a later mouse move writes
    // qita_caozuo back.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        main_.setText(kDoubleClickField, kDoubleClickOpen);
        if (onOpen) onOpen(index.row());
    });
    list_->hide();
}

MediaArea::~MediaArea() = default;

MediaTile* MediaArea::tile(int index) const {
    return index >= 0 && index < tileCount() ? tiles_[static_cast<size_t>(index)] : nullptr;
}

bool MediaArea::gesturesAllowed() const { return main_.text(kDoubleClickField) == kOtherGestures; }

// dragTile_ is cleared before the tiles are deleted, so no pointer to a deleted tile is kept. The
// count field goes to "0" and the hover name to empty.
void MediaArea::freeTiles() {
    dragTile_ = nullptr;
    for (MediaTile* t : tiles_) delete t;
    tiles_.clear();
    hoverFrame_->hide();
    selectionFrame_->hide();
    main_.setText(member_.countField, QStringLiteral("0"));
    main_.setText(member_.hoveredField, QString());
}

// Creates one tile per master-table row: tile i is named prefix + i and shows thumbnail number i +
// 1. Tiles are sized first, placed by arrange and only then shown.
void MediaArea::rebuildTiles() {
    freeTiles();
    const int count = main_.table(member_.masterTable).count();
    main_.setText(member_.countField, QString::number(count));
    const QSize size = tileSize(main_, member_.area);
    tiles_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* t = new MediaTile(this, i, thumbnailFile(paths_, member_.area, i + 1), content_);
        t->setObjectName(member_.tilePrefix + QString::number(i));
        t->resize(size);
        tiles_.push_back(t);
    }
    arrange();
    for (MediaTile* t : tiles_) t->show();
}

// Keeps the existing tiles and their indexes and only re-reads each tile's picture file.
void MediaArea::reloadTiles() {
    for (MediaTile* t : tiles_) t->setFile(thumbnailFile(paths_, member_.area, t->index() + 1));
}

// Both frames are hidden because the grid can move every tile, and showSelection at the end puts
// the selection frame back. Setting the content geometry at y 0 scrolls back to the top. With no
// tiles, the content fills the frame for the placeholder paint and the scroll pieces hide.
// Otherwise the grid's travel and overflow go to the area's board fields.
void MediaArea::arrange() {
    hoverFrame_->hide();
    selectionFrame_->hide();
    grid_ = arrangeTiles(tileCount(), size(), tileSize(main_, member_.area));
    if (tiles_.empty()) {
        content_->setGeometry(0, 0, width(), height());
        for (ScrollPiece* p : pieces_) p->hide();
        content_->update();
        return;
    }
    content_->setGeometry(0, 0, grid_.content.width(), grid_.content.height());
    for (size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->move(grid_.topLefts[i]);
    const QString s = suffix(member_.area);
    main_.setText(QStringLiteral("Edit_Height_chazhi") + s, QString::number(grid_.travel));
    main_.setText(QStringLiteral("Edit_Panel_xianshikuang_daxiao") + s, QString::number(grid_.overflow));
    placeScrollPieces(scrollbarForContent(size(), grid_, 0));
    for (ScrollPiece* p : pieces_) p->setVisible(grid_.scrollbarVisible);
    releaseFarPictures();
    showSelection();
}

// The pieces are raised above the content panel. A visible list is then raised above them.
void MediaArea::placeScrollPieces(const ScrollbarPieces& pieces) {
    pieces_[0]->setGeometry(pieces.topCap);
    pieces_[1]->setGeometry(pieces.thumb);
    pieces_[2]->setGeometry(pieces.bottomCap);
    for (ScrollPiece* p : pieces_) p->raise();
    if (list_->isVisible()) list_->raise();
}

int MediaArea::contentTop() const { return content_->y(); }

// Every scroll path ends here. scrolledContentTop with zero delta clamps the top against the
// overflow, then the scrollbar follows and far pictures are released.
void MediaArea::setContentTop(int top) {
    const int clamped = scrolledContentTop(top, 0, grid_.overflow);
    content_->move(0, clamped);
    placeScrollPieces(scrollbarForContent(size(), grid_, clamped));
    releaseFarPictures();
}

void MediaArea::scrollBy(int delta) {
    // There is nothing to scroll when there are no tiles or when the content fits.
    if (tiles_.empty() || grid_.overflow <= 0) return;
    setContentTop(scrolledContentTop(contentTop(), delta, grid_.overflow));
}

void MediaArea::scrollRows(int direction) {
    if (tiles_.empty() || grid_.overflow <= 0) return;
    // One row step is the tile height plus kTileGap.
    const int pitch = tileSize(main_, member_.area).height() + kTileGap;
    setContentTop(rowStepContentTop(contentTop(), direction, pitch, grid_.overflow));
}

void MediaArea::releaseFarPictures() {
    // Pictures of tiles more than one screen away from the view are
    // dropped; they are read again when they come back into view.
    const QRect keep(0, -contentTop() - height(), width(), 3 * height());
    for (MediaTile* t : tiles_)
        if (!t->geometry().intersects(keep)) t->releasePicture();
}

void MediaArea::paintPlaceholders(QPainter& p) {
    for (const QPoint& at : placeholderGrid(size()))
        paintPlaceholder(p, QRect(at, QSize(kPlaceholderSize, kPlaceholderSize)));
}

void MediaArea::setListVisible(bool visible) {
    if (visible) {
        // When shown, the list covers the whole frame and sits above the tiles and pieces.
        list_->setGeometry(0, 0, width(), height());
        list_->show();
        list_->raise();
        list_->resizeColumnsToContents();
    } else {
        list_->hide();
        // Several rows picked in the list become the one the tiles can show.
        if (list_->selectedRowNumbers().size() > 1) selectListRow(selectedItem());
    }
}

bool MediaArea::listVisible() const { return list_->isVisible(); }

void MediaArea::selectItem(int row) {
    // Any negative row is stored as "wu". When the field already holds the text, showSelection is
    // called directly, so the frame and list are refreshed even without a change.
    const QString text = row < 0 ? QStringLiteral("wu") : QString::number(row);
    if (main_.text(member_.selectedField) == text) showSelection();
    else main_.setText(member_.selectedField, text);  // the field's handler shows it
}

int MediaArea::selectedItem() const { return panels::selectedItem(main_, member_.area); }

// List rows at or beyond the master table's count are dropped. If none remain, the single area
// selection is used, so the result is empty only when nothing is selected.
std::vector<int> MediaArea::selectedItems() const {
    const int count = main_.table(member_.masterTable).count();
    std::vector<int> rows;
    for (int r : list_->selectedRowNumbers())
        if (r < count) rows.push_back(r);
    const int row = selectedItem();
    if (rows.empty() && row >= 0) rows.push_back(row);
    return rows;
}

void MediaArea::showSelection() {
    const int row = selectedItem();
    // A field that no longer names a valid row, and is not already "wu", is set to "wu". The
    // method then returns without placing the frame.
    if (row < 0 && main_.text(member_.selectedField) != QLatin1String("wu")) {
        // A row that went with its table: nothing is selected any more.
        main_.setText(member_.selectedField, QStringLiteral("wu"));
        return;
    }
    // A row with no grid position hides the frame.
    if (row >= 0 && row < static_cast<int>(grid_.topLefts.size())) {
        selectionFrame_->setGeometry(QRect(grid_.topLefts[static_cast<size_t>(row)],
                                           tileSize(main_, member_.area)));
        selectionFrame_->raise();
        selectionFrame_->show();
    } else {
        selectionFrame_->hide();
    }
    const std::vector<int> listRows = list_->selectedRowNumbers();
    // When several list rows are selected, containing the row counts as agreement, so a multi-row
    // list selection is kept.
    const bool listAgrees = row < 0 ? listRows.empty()
                                    : std::find(listRows.begin(), listRows.end(), row) != listRows.end();
    if (!listAgrees) selectListRow(row);
    // onSelectionChanged fires only when the row differs from the last one reported.
    if (row != reportedRow_) {
        reportedRow_ = row;
        if (onSelectionChanged) onSelectionChanged(row);
    }
}

// syncingList_ keeps listSelectionChanged from feeding this change back into selectItem. The
// current index moves without changing the selection.
void MediaArea::selectListRow(int row) {
    if (!list_->selectionModel()) return;
    syncingList_ = true;
    if (row < 0 || row >= list_->model()->rowCount()) {
        list_->clearSelection();
    } else {
        const QModelIndex index = list_->model()->index(row, 0);
        list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    syncingList_ = false;
}

void MediaArea::listSelectionChanged() {
    if (syncingList_) return;
    const std::vector<int> rows = list_->selectedRowNumbers();
    int row = -1;
    // For example, rows {1, 4, 6} with current index 4 select 4, while current index 2 selects 1.
    if (!rows.empty()) {
        // Of several rows the one the user touched last counts.
        const int current = list_->currentIndex().row();
        row = std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.front();
    }
    selectItem(row);
}

void MediaArea::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    if (list_->isVisible()) list_->setGeometry(0, 0, width(), height());
    arrange();
}

void MediaArea::wheelEvent(QWheelEvent* e) {
    int delta = 0;
    // Pixel deltas scroll by their own size. Angle deltas scroll half a row pitch per 120-unit
    // notch, so a 180-pixel tile moves (180 + kTileGap) / 2 per notch.
    if (!e->pixelDelta().isNull()) delta = -e->pixelDelta().y();
    else delta = -e->angleDelta().y() * (tileSize(main_, member_.area).height() + kTileGap) / 2 / 120;
    scrollBy(delta);
    e->accept();
}

void MediaArea::contextMenuEvent(QContextMenuEvent* e) {
    // Right-clicking the empty panel offers the same menu, with nothing selected.
    if (onContextMenu) onContextMenu(-1, e->globalPos());
}

QPoint MediaArea::cursorInArea(QMouseEvent* e) const { return mapFromGlobal(e->globalPosition().toPoint()); }

void MediaArea::tileEntered(MediaTile* t) {
    // Hover is ignored during a drag. onTileHovered fires only when the hovered name changes, but
    // the hover frame is placed every time.
    if (dragTile_) return;
    main_.setText(kDoubleClickField, kOtherGestures);
    const QString name = t->objectName();
    if (main_.text(member_.hoveredField) != name) {
        main_.setText(member_.hoveredField, name);
        if (onTileHovered) onTileHovered(t->index());
    }
    hoverFrame_->setGeometry(t->geometry());
    hoverFrame_->raise();
    hoverFrame_->show();
}

void MediaArea::tileLeft(MediaTile* t) {
    // When the dragged tile itself leaves, the hover state is kept.
    if (dragTile_ == t) return;
    main_.setText(member_.hoveredField, QString());
    hoverFrame_->hide();
    if (onTileLeft) onTileLeft();
}

void MediaArea::select(MediaTile* t) { selectItem(t->index()); }

// A left press starts a possible drag: grab_ is the press point inside the tile and dragStart_ is
// its grid position. Both left and right presses select the tile.
void MediaArea::tilePressed(MediaTile* t, QMouseEvent* e) {
    if (!gesturesAllowed()) return;
    if (e->button() == Qt::LeftButton) {
        dragTile_ = t;
        grab_ = e->position().toPoint();
        dragStart_ = t->pos();
        tileMoved_ = false;
        select(t);
    } else if (e->button() == Qt::RightButton) {
        select(t);
    }
}

void MediaArea::tileMoved(MediaTile* t, QMouseEvent* e) {
    // Each move re-allows gestures, even when no drag is running.
    main_.setText(kDoubleClickField, kOtherGestures);
    if (dragTile_ != t || !(e->buttons() & Qt::LeftButton)) return;
    const QPoint inArea = cursorInArea(e);
    if (!rect().contains(inArea)) {
        // Outside the area the tile stays where it was last shown.
        return;
    }
    // The new top-left in content coordinates is the cursor minus the grab offset, minus
    // contentTop to undo scrolling. The tile only moves after a Manhattan distance of 4 from the
    // start, so 2 right and 1 down does nothing.
    const QPoint to = inArea - grab_ - QPoint(0, contentTop());
    if (!tileMoved_ && (to - dragStart_).manhattanLength() < 4) return;
    tileMoved_ = true;
    hoverFrame_->hide();
    t->move(to);
    t->raise();
}

void MediaArea::tileReleased(MediaTile* t, QMouseEvent* e) {
    // A right release selects the tile and opens the context menu with its index.
    if (e->button() == Qt::RightButton) {
        if (!gesturesAllowed()) return;
        select(t);
        if (onContextMenu) onContextMenu(t->index(), e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton || dragTile_ != t) return;
    dragTile_ = nullptr;
    const bool moved = tileMoved_;
    tileMoved_ = false;
    // Only a real move looks for a partner, so a plain click never swaps. The tile always returns
    // to dragStart_, and the exchange itself is left to onSwap.
    const int partner = moved && gesturesAllowed() ? swapPartner(grid_.topLefts, t->index(), t->pos()) : -1;
    t->move(dragStart_);
    hoverFrame_->setGeometry(selectionFrame_->geometry());
    hoverFrame_->raise();
    hoverFrame_->show();
    if (partner >= 0 && onSwap) {
        // The dragged item now stands in its partner's place; it stays selected.
        onSwap(t->index(), partner);
        selectItem(partner);
    }
}

void MediaArea::tileDoubleClicked(MediaTile* t, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // onTileLeft is called first. Then the open gesture is marked, which blocks further gestures
    // until the next move.
    if (onTileLeft) onTileLeft();
    main_.setText(kDoubleClickField, kDoubleClickOpen);
    if (onOpen) onOpen(t->index());
}

void MediaArea::scrollPressed(QMouseEvent* e) {
    scrolling_ = true;
    // scrollGrab_ is the cursor's offset from the thumb's top, so the thumb keeps its place under
    // the cursor while dragging. The mouse-down field reads anxia until release sets taiqi.
    scrollGrab_ = cursorInArea(e).y() - pieces_[1]->y();
    const QString s = suffix(member_.area);
    main_.setText(QStringLiteral("Edit_MouseDown_kaiguan") + s, QStringLiteral("anxia"));
}

void MediaArea::scrollMoved(QMouseEvent* e) {
    if (!scrolling_ || !(e->buttons() & Qt::LeftButton)) return;
    // The thumb is placed from the cursor first. The content top is then derived from the thumb
    // through travel and overflow, the reverse of the path setContentTop takes.
    const ScrollbarPieces p = placeScrollbar(size(), grid_.thumbHeight, cursorInArea(e).y() - scrollGrab_);
    const int top = contentTopFor(size(), p, grid_.travel, grid_.overflow);
    content_->move(0, top);
    placeScrollPieces(p);
    releaseFarPictures();
}

void MediaArea::scrollReleased() {
    scrolling_ = false;
    main_.setText(QStringLiteral("Edit_MouseDown_kaiguan") + suffix(member_.area), QStringLiteral("taiqi"));
}

}  // namespace kvm::panels
