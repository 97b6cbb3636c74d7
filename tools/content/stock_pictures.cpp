/*
 * Paints the stock tile pictures with QPainter into transparent images and writes them out. card
 * is the shared background for all three tile kinds; it takes the gradient colours and the height
 * where the name band starts. The music and lyric overlays add a shadowed emblem (a disc with a
 * note, or a sheet of lyrics) and finish with gloss. noteShape supplies a note on a 100 × 100 grid
 * that callers scale with a QTransform. writeStockPictures renders all six images and stores each
 * as PNG bytes through writePackage under smxcwjj/tp_0.
 */
#include "stock_pictures.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "ui/skin_palette.h"
#include "content_files.h"
#include "templates/layered_package.h"

namespace kvm::content {

namespace {

constexpr int kPhotoTile = 180;
constexpr int kMediaTile = 150;
// The tile's name is written from this height down in white.
constexpr int kNameBand = 132;

// Starting transparent means any pixel a drawing leaves unpainted stays see-through when the tile
// is composed.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The shared card of every tile: the title strip's blue, a soft light behind
// the middle, a darker band for the name and a fine light edge.
QImage card(int size, const QColor& top, const QColor& bottom, int nameBand) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    QRadialGradient light(QPointF(size * 0.5, size * 0.42), size * 0.55);
    light.setColorAt(0, QColor(255, 255, 255, 46));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);
    QLinearGradient band(0, nameBand, 0, size);
    band.setColorAt(0, QColor(0, 0, 0, 0));
    band.setColorAt(0.3, QColor(8, 20, 40, 120));
    band.setColorAt(1, QColor(8, 20, 40, 150));
    // The fill starts 6 above nameBand, but gradient padding repeats the transparent first stop
    // there, so nothing shows above nameBand.
    p.fillRect(QRectF(0, nameBand - 6, size, size - nameBand + 6), band);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel line on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    return image;
}

// Gloss over the upper half of a media tile and an orange rule above the name.
void gloss(QPainter& p, int size) {
    QLinearGradient sheen(0, 0, 0, size * 0.5);
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath top;
    top.addRoundedRect(QRectF(3, 3, size - 6, size * 0.48), 6, 6);
    p.fillPath(top, sheen);
    // A 2-pixel rule 4 above the name band, spanning the middle 60%: from 30 to 120 on a 150 tile.
    p.fillRect(QRectF(size * 0.2, kNameBand - 4, size * 0.6, 2), skin::accent());
}

QPainterPath noteShape() {
    // Two beamed quavers, the usual sign for music, on a 100 × 100 grid.
    QPainterPath path;
    path.addEllipse(QPointF(28, 78), 15, 11);
    path.addEllipse(QPointF(76, 70), 15, 11);
    path.addRect(QRectF(39, 18, 7, 61));
    path.addRect(QRectF(87, 10, 7, 61));
    QPainterPath beam;
    beam.moveTo(39, 18);
    beam.lineTo(94, 10);
    beam.lineTo(94, 24);
    beam.lineTo(39, 32);
    beam.closeSubpath();
    path.addPath(beam);
    // WindingFill makes the overlapping heads, stems and beam count as one area. simplified then
    // merges them into a single outline, so the shadow and the fill do not darken where the parts
    // overlap.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

void drawShadowed(QPainter& p, const QPainterPath& shape, const QBrush& brush) {
    // The shadow goes down first, 3 pixels lower, and the shape is painted over it.
    p.fillPath(shape.translated(0, 3), QColor(0, 0, 0, 70));
    p.fillPath(shape, brush);
}

}  // namespace

QImage drawPhotoTileBackground() {
    // The photo tile's name band starts 20 above its bottom edge, at 160.
    return card(kPhotoTile, skin::titleLight(), skin::titleDark(), kPhotoTile - 20);
}

QImage drawPhotoTileFrame() {
    // The frame is stretched round thumbnails of any shape and the thumbnail
    // is drawn over its middle, so only an even border of about ten pixels
    // shows: a white mount, lighter at the top, with a fine edge.
    const int size = 172;
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient mount(0, 0, 0, size);
    mount.setColorAt(0, QColor(255, 255, 255));
    mount.setColorAt(1, QColor(226, 232, 241));
    p.setPen(QPen(skin::panelBorder(), 1));
    p.setBrush(mount);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 5, 5);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(QColor(60, 70, 90));
    // The dark inner rectangle leaves a 10-pixel mount all round; on a 172 frame it is 151 across.
    p.drawRect(QRectF(10.5, 10.5, size - 21, size - 21));
    return image;
}

QImage drawMusicTileBackground() { return card(kMediaTile, QColor(0x44, 0x7c, 0xb8), skin::titleDark(), kNameBand); }

QImage drawMusicTileOverlay() {
    QImage image = blank(kMediaTile, kMediaTile);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(75, 64);
    QRadialGradient disc(centre - QPointF(12, 14), 52);
    disc.setColorAt(0, skin::accent().lighter(125));
    disc.setColorAt(1, skin::accent().darker(115));
    QPainterPath circle;
    circle.addEllipse(centre, 44, 44);
    drawShadowed(p, circle, disc);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.drawEllipse(centre, 44, 44);
    QTransform t;
    // At scale 0.54 the note is 54 wide, so shifting left by 27 centres it horizontally on the
    // disc.
    t.translate(centre.x() - 27, centre.y() - 28);
    t.scale(0.54, 0.54);
    drawShadowed(p, t.map(noteShape()), Qt::white);
    gloss(p, kMediaTile);
    return image;
}

QImage drawLyricTileBackground() { return card(kMediaTile, QColor(0x3c, 0x8a, 0xa0), QColor(0x1b, 0x3d, 0x5c), kNameBand); }

QImage drawLyricTileOverlay() {
    QImage image = blank(kMediaTile, kMediaTile);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of lyrics with a dog-ear, lines of text and a small orange note.
    const QRectF sheet(42, 18, 66, 88);
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - 18, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + 18);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    QLinearGradient paper(sheet.topLeft(), sheet.bottomLeft());
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(226, 234, 244));
    drawShadowed(p, page, paper);
    QPainterPath ear;
    ear.moveTo(sheet.right() - 18, sheet.top());
    ear.lineTo(sheet.right() - 18, sheet.top() + 18);
    ear.lineTo(sheet.right(), sheet.top() + 18);
    ear.closeSubpath();
    p.fillPath(ear, QColor(196, 210, 228));
    p.setPen(QPen(QColor(90, 120, 160), 3, Qt::SolidLine, Qt::RoundCap));
    const double widths[] = {30, 44, 38, 46, 26};
    // Five text lines spaced 12 apart, starting 26 below the top of the sheet, with widths that
    // vary like real lyrics.
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(sheet.left() + 10, sheet.top() + 26 + i * 12),
                                           QPointF(sheet.left() + 10 + widths[i], sheet.top() + 26 + i * 12));
    QTransform t;
    // At scale 0.36 the note is 36 across, tucked into the sheet's lower-right corner.
    t.translate(sheet.right() - 26, sheet.bottom() - 34);
    t.scale(0.36, 0.36);
    QPainterPath note = t.map(noteShape());
    p.setPen(Qt::NoPen);
    drawShadowed(p, note, skin::accent());
    gloss(p, kMediaTile);
    return image;
}

bool writeStockPictures(const QString& programDir, QString* error) {
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"tp_slt_tp_0.rar", drawPhotoTileFrame()},      {"tp_slt_tp_0_1.rar", drawPhotoTileBackground()},
        {"tp_slt_0_0.rar", drawMusicTileBackground()},  {"tp_slt_0_1.rar", drawMusicTileOverlay()},
        {"tp_slt_1_0.rar", drawLyricTileBackground()},  {"tp_slt_1_1.rar", drawLyricTileOverlay()},
    };
    const QDir folder(QDir(programDir).filePath(QStringLiteral("smxcwjj/tp_0")));
    // The loop stops at the first failed write and returns false, but pictures already written
    // stay on disk.
    for (const auto& picture : pictures) {
        if (!writePackage(folder.filePath(QLatin1String(picture.name)), pngBytes(picture.image),
                          package::kStockPictureDepth, error))
            return false;
    }
    return true;
}

}  // namespace kvm::content
