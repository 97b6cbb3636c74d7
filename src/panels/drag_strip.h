#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

namespace kvm::panels {

// The floating strip that shows the rows being dragged: yellow text on a
// dark band, one 17-pixel line per row, never taking the mouse.
class DragStrip : public QWidget {
    Q_OBJECT
public:
    explicit DragStrip(QWidget* parent);
    void setRows(const std::vector<QStringList>& rows);
    int rowCount() const { return static_cast<int>(rows_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<QStringList> rows_;
};

}  // namespace kvm::panels
