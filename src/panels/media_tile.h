#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace kvm::panels {

class MediaArea;

// One picture tile of a media area. The picture is read from its file the
// first time the tile is painted, so only tiles that come into view cost
// memory; the area releases the pictures of tiles far out of view.
class MediaTile : public QWidget {
    Q_OBJECT
public:
    MediaTile(MediaArea* area, int index, const QString& file, QWidget* parent);

    int index() const { return index_; }
    const QString& file() const { return file_; }
    // A new file (or the same file rewritten): the picture is read again.
    void setFile(const QString& file);
    void releasePicture();
    bool pictureLoaded() const { return loaded_ && !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    MediaArea* area_;
    int index_;
    QString file_;
    QImage picture_;
    bool loaded_ = false;
};

}  // namespace kvm::panels
