#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace kvm {

// The name at the foot of every tile picture (photos, songs, lyrics). It
// stands on a dark band of its own, so that it reads the same on a dark
// photo, a light one and the white frame around a portrait photo, and the
// whole line (letters below the line included) stays inside the tile.

struct TileNamePlace {
    QRect band;       // the dark band behind the name
    QPoint baseline;  // where the text's baseline starts
    int textWidth;    // room for the text; longer names are elided
};

// Pure geometry: a `tile` wide and high, a font of `ascent` and `descent`,
// a name `textWidth` pixels wide.
TileNamePlace tileNamePlace(QSize tile, int textWidth, int ascent, int descent);

// Draws `name` (宋体, 12 pixels, white) on its band at the foot of a tile
// of size `tile` whose top-left corner is the painter's origin.
void drawTileName(QPainter& p, QSize tile, const QString& name);

}  // namespace kvm
