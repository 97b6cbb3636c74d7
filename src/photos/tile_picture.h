#pragma once

#include <QImage>
#include <QString>

namespace kvm {
class WorkPaths;
}

namespace kvm::photos {

// The stock frame and background a photo tile is drawn with, expanded once
// and then only read, so several workers can draw tiles with one of them.
class TileArtwork {
public:
    // `tileSide` is the tile's side in pixels. A stock picture that cannot be
    // read leaves the background plain and the frame away: a tile is still made.
    TileArtwork(const WorkPaths& paths, int tileSide);

    // The tile of a photo: its thumbnail centred in the frame over the
    // background, the photo's name on the band at its foot.
    QImage compose(const QImage& thumbnail, const QString& name) const;

private:
    QImage background_;  // tile-sized, premultiplied
    QImage frame_;
};

// Writes a working picture (tile or photo bitmap) in the format its name
// asks for, PNG at a low zlib level: it lives for one run. False when it
// cannot be written.
bool writeWorkingPicture(const QImage& picture, const QString& path, const char* format);

}  // namespace kvm::photos
