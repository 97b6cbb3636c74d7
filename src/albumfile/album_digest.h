#pragma once

#include <QByteArray>

#include "albumfile/album_data.h"

namespace kvm::albumfile {

// A digest of the boards' fields, tables and lists: equal for two captures
// exactly when a save would write the same rows and settings.
QByteArray boardsDigest(const AlbumData& data);

}  // namespace kvm::albumfile
