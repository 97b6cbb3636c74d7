/*
 * Loads pictures by their content, then either writes a resized copy of one open picture or paints
 * pictures, text and a tile name onto a single canvas and saves it as PNG. open and resizeAndSave
 * share openPath_ and open_; openCanvas fills canvas_, which every drawing call and save then use,
 * so openCanvas comes first.
 */
#include "photos/image_processor.h"

#include "photos/tile_name.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace kvm {

namespace {
// The format is taken from the bytes, not the suffix, so a photo with the wrong extension still
// loads; a null image means it could not be read.
QImage readByContent(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}
}  // namespace

bool ImageProcessor::open(const QString& path) {
    openPath_ = path;
    open_ = readByContent(path);
    return !open_.isNull();
}

bool ImageProcessor::resizeAndSave(const QString& folder, int width, int height) {
    if (open_.isNull() || width <= 0 || height <= 0) return false;
    const QImage resized = open_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString target = QDir(folder).filePath(QFileInfo(openPath_).fileName());
    // The output format follows the open file's suffix: "png" in any letter case gives PNG,
    // anything else JPG at quality 95.
    const QByteArray format = QFileInfo(openPath_).suffix().toLower() == QLatin1String("png") ? "PNG" : "JPG";
    return resized.save(target, format.constData(), 95);
}

bool ImageProcessor::openCanvas(const QString& path, QSize fallback) {
    canvas_ = readByContent(path);
    const bool ok = !canvas_.isNull();
    if (!ok) {
        // The fallback canvas is not null, so the drawing calls work on it even though openCanvas
        // returned false.
        canvas_ = QImage(fallback, QImage::Format_ARGB32_Premultiplied);
        canvas_.fill(QColor(0x30, 0x34, 0x3c));
    }
    return ok;
}

void ImageProcessor::prepare() {
    // Every drawing call passes through here; after the first conversion the check finds the
    // format already set and no copy is made.
    if (canvas_.format() != QImage::Format_ARGB32_Premultiplied)
        canvas_ = canvas_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ImageProcessor::drawPicture(const QString& path, int x, int y, int width, int height) {
    const QImage picture = readByContent(path);
    if (picture.isNull() || canvas_.isNull()) return false;
    prepare();
    QPainter p(&canvas_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(x, y, width, height), picture);
    return true;
}

void ImageProcessor::drawText(int x, int y, const QString& text) {
    if (canvas_.isNull()) return;
    prepare();
    QPainter p(&canvas_);
    QFont f(XTextFont);
    f.setPixelSize(XTextSize);
    p.setFont(f);
    p.setPen(XTextColor);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The caller's y is the top of the text, while QPainter places text on its baseline, so the
    // font's ascent is added.
    p.drawText(QPoint(x, y + QFontMetrics(f).ascent()), text);
}

void ImageProcessor::drawTileName(const QString& name) {
    if (canvas_.isNull()) return;
    prepare();
    QPainter p(&canvas_);
    kvm::drawTileName(p, canvas_.size(), name);
}

bool ImageProcessor::save(const QString& basePath) const {
    return !canvas_.isNull() && canvas_.save(basePath + QStringLiteral(".png"), "PNG");
}

}  // namespace kvm
