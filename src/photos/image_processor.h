#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace kvm {

// Composes tile pictures and enlarges small photos: one open picture and one
// canvas at a time, driven by calls in the order the callers give.
class ImageProcessor {
public:
    // The picture that resizeAndSave works on.
    bool open(const QString& path);
    // Writes the open picture, resized to exactly width x height, into
    // `folder` under the open picture's own file name.
    bool resizeAndSave(const QString& folder, int width, int height);

    // The canvas that drawing works on; a file that cannot be read gives a
    // black canvas of `fallback` size so a tile is still made.
    bool openCanvas(const QString& path, QSize fallback = QSize(180, 180));
    void prepare();
    int canvasWidth() const { return canvas_.width(); }
    int canvasHeight() const { return canvas_.height(); }

    // Draws a picture file scaled to exactly width x height at (x, y).
    bool drawPicture(const QString& path, int x, int y, int width, int height);
    // Draws text with its top-left corner at (x, y).
    void drawText(int x, int y, const QString& text);
    // Draws a tile's name on its band at the canvas's foot (photos/tile_name.h).
    void drawTileName(const QString& name);
    QString XTextFont = QStringLiteral("宋体");
    int XTextSize = 12;
    QColor XTextColor = Qt::white;

    // Writes the canvas as PNG to basePath + ".png".
    bool save(const QString& basePath) const;

    const QImage& canvas() const { return canvas_; }

private:
    QString openPath_;
    QImage open_;
    QImage canvas_;
};

}  // namespace kvm
