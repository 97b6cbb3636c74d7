#pragma once

#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace kvm {
class Table;
}

namespace kvm::panels {

class DragStrip;

// A report list whose selected rows can be picked up and dropped before
// another row or below the last one. It only works out the new order and
// hands it to `onDrop`; the owner changes the tables (and whatever files
// follow the rows) and rebuilds the list.
class RowDragList : public QTableView {
    Q_OBJECT
public:
    // `list` is the visible table this view shows; `stripColumns` how many
    // of its cells the drag strip shows per row.
    RowDragList(Table& list, int stripColumns, QWidget* parent);
    ~RowDragList() override;

    // Where the strip floats and the rectangle (in its coordinates) that a
    // drag must stay inside; by default the view's own window and bounds.
    void setStripHost(QWidget* host);

    // Called with the new order (old index of the row at each position).
    std::function<void(const std::vector<int>& order)> onDrop;
    // Presses and releases count only while this says so (the main window
    // ignores the release that ends a double-click).
    std::function<bool()> gesturesAllowed;
    // Called on every mouse move over the list.
    std::function<void()> onMouseMove;

    std::vector<int> selectedRowNumbers() const;
    bool dragging() const { return dragging_; }
    bool stripVisible() const;
    DragStrip* strip() const { return strip_; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRect referenceRect() const;  // the view in the strip host's coordinates
    void cancelDrag();

    Table& list_;
    int stripColumns_;
    QPointer<QWidget> host_;
    DragStrip* strip_ = nullptr;
    bool dragging_ = false;
    bool pendingSingleSelect_ = false;
    int pressRow_ = -1;
    QPoint pressPos_;
};

}  // namespace kvm::panels
