#pragma once

#include <QImage>
#include <QString>

namespace kvm::content {

// The stock pictures the tile compositions start from: the photo tile's
// background (180 × 180) and the frame drawn round each thumbnail, and the
// 150 × 150 background and overlay of the music and lyric tiles.
QImage drawPhotoTileBackground();
QImage drawPhotoTileFrame();
QImage drawMusicTileBackground();
QImage drawMusicTileOverlay();
QImage drawLyricTileBackground();
QImage drawLyricTileOverlay();

// Each as PNG in a layered package of depth 14 under smxcwjj/tp_0/.
bool writeStockPictures(const QString& programDir, QString* error);

}  // namespace kvm::content
