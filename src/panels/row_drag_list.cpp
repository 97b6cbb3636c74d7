/*
 * Sets up a row-selecting report view and runs its own row drag on top of it. A left press on a
 * row, with rows selected, arms a drag and fills a floating strip with the first stripColumns_
 * cells of each selected row. Moves past the start distance show the strip under the cursor while
 * it stays inside the list below its header; leaving that band cancels. A release after a visible
 * drag turns the drop row into a new order through dropOrder, hands it to onDrop, refreshes the
 * model and reselects the moved rows where they landed.
 */
#include "panels/row_drag_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <algorithm>

#include "core/board.h"
#include "panels/drag_strip.h"
#include "album/row_reorder.h"
#include "ui/table_model.h"

namespace kvm::panels {

namespace {
constexpr int kRowHeight = 17;
// Used both as the header's height and as the band at the top that cancels a drag in
// mouseMoveEvent.
constexpr int kHeaderHeight = 22;
}

RowDragList::RowDragList(Table& list, int stripColumns, QWidget* parent)
    : QTableView(parent), list_(list), stripColumns_(stripColumns) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own drag is off; the press, move and release handlers below do the dragging.
    setDragEnabled(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    setWordWrap(false);
}

RowDragList::~RowDragList() {
    // A strip parented to a host or window would outlive the view, so it is deleted here; one
    // parented to the view goes with it as a child.
    if (strip_ && strip_->parent() != this) delete strip_;
}

void RowDragList::setStripHost(QWidget* host) {
    host_ = host;
    if (strip_) {
        // The next press makes a new strip under the new host.
        delete strip_;
        strip_ = nullptr;
    }
}

std::vector<int> RowDragList::selectedRowNumbers() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    // Sorted and without duplicates, so mouseReleaseEvent can binary_search it.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool RowDragList::stripVisible() const { return strip_ && strip_->isVisible(); }

QRect RowDragList::referenceRect() const {
    // The same widget a new strip is parented to in mousePressEvent.
    QWidget* host = strip_ ? strip_->parentWidget() : window();
    return QRect(mapTo(host, QPoint(0, 0)), size());
}

void RowDragList::mousePressEvent(QMouseEvent* e) {
    if (gesturesAllowed && !gesturesAllowed()) {
        QTableView::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    const int row = rowAt(pos.y());
    const bool plain = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier;
    // Pressing one of several selected rows keeps them all selected, so the
    // whole selection can be dragged; a click without a drag selects just
    // that row on release.
    pendingSingleSelect_ = plain && row >= 0 && selectionModel() &&
                           selectionModel()->isRowSelected(row, QModelIndex()) && selectedRowNumbers().size() > 1;
    if (!pendingSingleSelect_) QTableView::mousePressEvent(e);
    dragging_ = false;
    pressRow_ = -1;
    // The default press above has already updated the selection; a drag needs the left button, a
    // row within the table and at least one selected row.
    if (e->button() != Qt::LeftButton || row < 0 || row >= list_.count() || selectedRowNumbers().empty()) return;
    dragging_ = true;
    pressRow_ = row;
    pressPos_ = pos;
    // host_ is a QPointer, so a destroyed host falls back to the window.
    if (!strip_) strip_ = new DragStrip(host_ ? host_.data() : window());
    std::vector<QStringList> rows;
    for (int r : selectedRowNumbers()) {
        QStringList cells;
        for (int c = 0; c < stripColumns_; ++c) cells << list_.cell(r, c);
        rows.push_back(cells);
    }
    strip_->setRows(rows);
    // Kept hidden until the cursor has moved past the start distance.
    strip_->hide();
}

void RowDragList::mouseMoveEvent(QMouseEvent* e) {
    // Called before any early return, so it sees every move.
    if (onMouseMove) onMouseMove();
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    // Small movement (by Manhattan length) before the strip shows does nothing, so a slightly
    // shaky click is not a drag.
    if (!strip_->isVisible() && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    const QRect ref = referenceRect();
    const QPoint inHost = viewport()->mapTo(strip_->parentWidget(), pos);
    // Leaving the list (or entering its header band) ends the drag; the
    // release then changes nothing.
    if (inHost.x() < ref.left() || inHost.x() > ref.right() || inHost.y() <= ref.top() + kHeaderHeight - 1 ||
        inHost.y() > ref.bottom()) {
        cancelDrag();
        return;
    }
    // The strip spans the list's width less 30 (at least 20), starts 10 in from the left and sits
    // 2 pixels below the cursor.
    strip_->setGeometry(ref.left() + 10, inHost.y() + 2, std::max(20, ref.width() - 30), strip_->height());
    strip_->raise();
    strip_->show();
}

void RowDragList::cancelDrag() {
    dragging_ = false;
    if (strip_) strip_->hide();
}

void RowDragList::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Read before the strip is hidden below; a drop only counts if the strip was on screen.
    const bool wasDrag = stripVisible();
    const bool allowed = !gesturesAllowed || gesturesAllowed();
    dragging_ = false;
    if (strip_) strip_->hide();
    if (pendingSingleSelect_) {
        pendingSingleSelect_ = false;
        if (!wasDrag) {
            const int row = rowAt(pos.y());
            // A click without a drag on one of several selected rows leaves just that row
            // selected.
            if (row >= 0) selectRow(row);
        }
    } else {
        QTableView::mouseReleaseEvent(e);
    }
    if (!wasDrag || !allowed || e->button() != Qt::LeftButton) return;
    const std::vector<int> selected = selectedRowNumbers();
    const int count = list_.count();
    int drop = rowAt(pos.y());
    // Dropping below the rows means after the last one.
    if (drop < 0) drop = count;  // below the last row
    const std::vector<int> order = dropOrder(count, selected, pressRow_, drop);
    // An empty order leaves the tables and the selection as they are.
    if (order.empty() || !onDrop) return;
    // Keep the moved rows selected where they landed.
    std::vector<int> landed;
    // Positions whose old row was selected: for a 4-row order [1,2,3,0] with row 0 selected,
    // landed is {3}.
    for (int p = 0; p < static_cast<int>(order.size()); ++p)
        if (std::binary_search(selected.begin(), selected.end(), order[static_cast<size_t>(p)])) landed.push_back(p);
    onDrop(order);
    // Show the new order now, so the selection below lands on it.
    if (auto* tableModel = qobject_cast<TableModel*>(model())) tableModel->refresh();
    if (!selectionModel()) return;
    clearSelection();
    for (int p : landed)
        if (p < model()->rowCount())
            selectionModel()->select(model()->index(p, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace kvm::panels
