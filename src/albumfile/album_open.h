#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "albumfile/album_capture.h"
#include "albumfile/album_values.h"
#include "photos/crop_geometry.h"

namespace kvm::albumfile {

// readAlbumFile, then absurdValues: false with a message naming the file.
bool loadAlbumFile(const QString& path, AlbumData* data, QString* error);

// The crop choices the album was saved with (the defaults when the file
// has none). A file without the crop by subject was saved before it
// existed: its photos keep the crop they had.
photos::CropSettings savedCropSettings(const AlbumData& data, const QString& otherSettingsBoard);

struct OpenHooks {
    // (step, steps) after every photo and medium.
    std::function<void(int, int)> progress;
    std::function<void()> pump;
};

struct OpenOutcome {
    bool ok = false;
    QString error;         // why nothing opened
    QStringList leftOut;   // media that were not found, left out of the album
    QStringList problems;  // what else the user should know
};

// Makes the album of `data` the current one: the working folders are
// emptied as at start, the boards take the file's rows, the tile pictures
// are written back, template instances are expanded and slot pictures are
// drawn again from the photos (with the crops chosen by hand), and rows
// whose media are in `places.missing` are deleted as the user would.
OpenOutcome openAlbum(const AlbumData& data, const MediaPlaces& places, const AlbumBoards& boards,
                      const WorkPaths& paths, const OpenHooks& hooks);

}  // namespace kvm::albumfile
