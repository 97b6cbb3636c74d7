#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace kvm::skin {

// The colours and drawn pieces of the window frames, shared by the main
// window and every dialog so they look like one program.
QColor titleDark();
QColor titleLight();
QColor dialogBackground();
QColor panelBackground();
QColor panelBorder();
QColor accent();

void paintTitleStrip(QPainter& p, const QRect& r);
// Close, full-screen, restore and start-layout glyphs of the title buttons.
void paintCloseGlyph(QPainter& p, const QRect& r, bool hover, bool pressed);
void paintFullScreenGlyph(QPainter& p, const QRect& r, bool hover, bool pressed);
void paintRestoreGlyph(QPainter& p, const QRect& r, bool hover, bool pressed);
void paintStartGlyph(QPainter& p, const QRect& r, bool hover, bool pressed);
// The program's icon, drawn at any size.
void paintProgramIcon(QPainter& p, const QRect& r);

}  // namespace kvm::skin
