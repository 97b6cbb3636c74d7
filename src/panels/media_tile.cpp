/*
 * Paints one tile's picture and passes every hover and mouse event of the tile to its MediaArea,
 * which does all selection, drag and open handling. The picture is read on the first paint after
 * construction, setFile or releasePicture, and is kept until one of those two clears it.
 */
#include "panels/media_tile.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "panels/media_area.h"

namespace kvm::panels {

MediaTile::MediaTile(MediaArea* area, int index, const QString& file, QWidget* parent)
    : QWidget(parent), area_(area), index_(index), file_(file) {
    setMouseTracking(true);
    // The tile does not always cover its whole rectangle (a small picture or none), so the
    // parent's background must show around it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MediaTile::setFile(const QString& file) {
    file_ = file;
    releasePicture();
    update();
}

void MediaTile::releasePicture() {
    picture_ = QImage();
    loaded_ = false;
}

void MediaTile::paintEvent(QPaintEvent*) {
    if (!loaded_) {
        // Set before reading, so a file that fails to read is not tried again on every paint; only
        // setFile or releasePicture reset it.
        loaded_ = true;
        // The tile pictures are PNG whatever their extension; a file that
        // cannot be read leaves the tile empty and the others go on.
        if (!file_.isEmpty()) {
            QImageReader reader(file_, "png");
            picture_ = reader.read();
        }
    }
    if (picture_.isNull()) return;
    QPainter p(this);
    // A larger picture is cropped to its top-left part, not scaled. A 300x200 picture in a 200x180
    // tile shows its 200x180 corner at (0,0). A smaller one is centred: 100x80 in 200x180 is drawn
    // at (50,50).
    const QSize s = picture_.size().boundedTo(size());
    const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.drawImage(target, picture_, QRect(QPoint(0, 0), s));
}

void MediaTile::enterEvent(QEnterEvent*) { area_->tileEntered(this); }
void MediaTile::leaveEvent(QEvent*) { area_->tileLeft(this); }
void MediaTile::mousePressEvent(QMouseEvent* e) { area_->tilePressed(this, e); }
void MediaTile::mouseMoveEvent(QMouseEvent* e) { area_->tileMoved(this, e); }
void MediaTile::mouseReleaseEvent(QMouseEvent* e) { area_->tileReleased(this, e); }
void MediaTile::mouseDoubleClickEvent(QMouseEvent* e) { area_->tileDoubleClicked(this, e); }

}  // namespace kvm::panels
