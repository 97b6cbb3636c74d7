/*
 * Paints the rows being dragged as a floating strip. setRows stores the rows and sets the height
 * to 17 pixels per row, and paintEvent draws each row's cells from left to right.
 */
#include "panels/drag_strip.h"

#include <QPainter>

namespace kvm::panels {

namespace {
constexpr int kRowHeight = 17;
}

// Mouse events pass through to the widgets below, and the strip stays hidden until it is shown.
DragStrip::DragStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel_tuodong"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    hide();
}

void DragStrip::setRows(const std::vector<QStringList>& rows) {
    rows_ = rows;
    resize(width(), kRowHeight * static_cast<int>(rows_.size()));
    update();
}

void DragStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(64, 64, 64));
    p.setPen(Qt::yellow);
    const int columns = 8;
    // Cell 0 is 36 pixels wide. Every other cell is width/8 but never under 40, so a 400-pixel
    // strip gives 50-pixel cells. Drawing stops once x reaches the right edge.
    const int columnWidth = std::max(40, width() / columns);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const int y = static_cast<int>(r) * kRowHeight;
        int x = 4;
        for (int c = 0; c < rows_[r].size() && x < width(); ++c) {
            const int w = c == 0 ? 36 : columnWidth;
            p.drawText(QRect(x, y, w - 4, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(rows_[r].at(c), Qt::ElideRight, w - 4));
            x += w;
        }
    }
}

}  // namespace kvm::panels
