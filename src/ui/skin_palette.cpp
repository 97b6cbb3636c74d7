/*
 * Fixed skin colours and painters for the title strip, the title-button glyphs and the program
 * icon. The glyph painters share buttonBackground, which fills nothing in the normal state, the
 * hot colour on hover and that colour darkened by 130 when pressed. Each painter then draws a
 * white glyph inside glyphBox, a centred square a third of the button's smaller side. The glyph
 * and icon painters save and restore the painter around their pen and hint changes, so the
 * caller's painter state is kept.
 */
#include "ui/skin_palette.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace kvm::skin {

QColor titleDark() { return QColor(0x1d, 0x3b, 0x63); }
QColor titleLight() { return QColor(0x3a, 0x6e, 0xa8); }
QColor dialogBackground() { return QColor(0xee, 0xf2, 0xf7); }
QColor panelBackground() { return QColor(0xf7, 0xf9, 0xfc); }
QColor panelBorder() { return QColor(0xa9, 0xbc, 0xd4); }
QColor accent() { return QColor(0xff, 0x80, 0x00); }

void paintTitleStrip(QPainter& p, const QRect& r) {
    // The vertical gradient runs from light at the top edge to dark at the bottom.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, titleLight());
    g.setColorAt(1, titleDark());
    p.fillRect(r, g);
}

namespace {

void buttonBackground(QPainter& p, const QRect& r, bool hover, bool pressed, const QColor& hot) {
    // A pressed button takes the pressed colour even while hovered.
    if (pressed) p.fillRect(r, hot.darker(130));
    else if (hover) p.fillRect(r, hot);
}

QRect glyphBox(const QRect& r) {
    // For example, a 36 × 36 rectangle at the origin gives s = 12 and centre (17, 17), so the box
    // is (11, 11, 12, 12).
    const int s = std::min(r.width(), r.height()) / 3;
    return QRect(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
}

}  // namespace

void paintCloseGlyph(QPainter& p, const QRect& r, bool hover, bool pressed) {
    // The close glyph is an antialiased white cross from corner to corner of the glyph box.
    buttonBackground(p, r, hover, pressed, QColor(0xd9, 0x3b, 0x3b));
    const QRect g = glyphBox(r);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
    p.restore();
}

void paintFullScreenGlyph(QPainter& p, const QRect& r, bool hover, bool pressed) {
    buttonBackground(p, r, hover, pressed, titleLight().lighter(130));
    p.save();
    p.setPen(QPen(Qt::white, 2));
    // The full-screen glyph is a square outline the size of the glyph box.
    p.drawRect(glyphBox(r));
    p.restore();
}

void paintRestoreGlyph(QPainter& p, const QRect& r, bool hover, bool pressed) {
    buttonBackground(p, r, hover, pressed, titleLight().lighter(130));
    const QRect g = glyphBox(r);
    p.save();
    p.setPen(QPen(Qt::white, 1.5));
    // These are two overlapping squares, each 3 pixels smaller than the box: one in the top-right
    // corner and one in the bottom-left. A 12-pixel box gives two 9-pixel squares.
    p.drawRect(g.adjusted(3, 0, 0, -3));
    p.drawRect(g.adjusted(0, 3, -3, 0));
    p.restore();
}

void paintStartGlyph(QPainter& p, const QRect& r, bool hover, bool pressed) {
    buttonBackground(p, r, hover, pressed, titleLight().lighter(130));
    const QRect g = glyphBox(r);
    p.save();
    p.setPen(QPen(Qt::white, 2));
    // The start-layout glyph is a single line along the bottom edge of the box.
    p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
    p.restore();
}

void paintProgramIcon(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, accent().lighter(120));
    g.setColorAt(1, accent().darker(120));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The corner radii are a fifth of each side. The pen stays off here, so neither the photo nor
    // the hill is outlined.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.width() / 5.0, r.height() / 5.0);
    // A film frame with a photo mountain: the album maker's emblem.
    const QRectF photo = QRectF(r).adjusted(r.width() * 0.2, r.height() * 0.25, -r.width() * 0.2, -r.height() * 0.25);
    p.setBrush(Qt::white);
    p.drawRect(photo);
    QPainterPath hill;
    // The hill runs from the photo's bottom-left corner over three points to its bottom-right
    // corner and closes along the bottom edge.
    hill.moveTo(photo.left(), photo.bottom());
    hill.lineTo(photo.left() + photo.width() * 0.4, photo.top() + photo.height() * 0.35);
    hill.lineTo(photo.left() + photo.width() * 0.65, photo.top() + photo.height() * 0.7);
    hill.lineTo(photo.left() + photo.width() * 0.8, photo.top() + photo.height() * 0.5);
    hill.lineTo(photo.right(), photo.bottom());
    hill.closeSubpath();
    p.setBrush(titleLight());
    p.drawPath(hill);
    p.restore();
}

}  // namespace kvm::skin
