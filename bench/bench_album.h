#pragma once

// The album the production benchmarks make: photos, the sample song with its
// LRC and KSC lyrics, imported as the batch tool imports them, then made
// through the production path.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/board.h"
#include "core/work_paths.h"
#include "production/conversion_run.h"

namespace kvm::bench {

struct Album {
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    std::unique_ptr<WorkPaths> paths;
};

// Loads the library of the program folder `folder` (cleaning its working
// folders, as a start does) and imports the photos, the song and its lyrics.
bool prepareAlbum(Album& album, const QString& folder, const QStringList& photos);

struct Made {
    double seconds = -1;     // wall time
    double cpuSeconds = -1;  // CPU time of this process, every thread
    int frames = 0;          // entries the encoder took
    QString outputPath;      // the file written (an image sequence's first picture)
};

// The settings of a 1920 x 1080 PAL album of `kind` at high quality.
ConversionSettings albumSettings(const QString& kind);

// Makes the album as the make command does, into `out` (a file, or for an
// image sequence a new folder of pictures); with dumpDir set, every frame the encoder reads is also
// copied there as frame_NNNNN.jpg (quality 95), outside any clock that matters.
// `format` is the image sequence's picture format; `afterFrame` (if set) runs
// after every frame the renderer makes.
Made makeAlbum(Album& album, const ConversionSettings& settings, const QString& out, const QString& dumpDir = {},
               const QString& format = QStringLiteral("JPG"), const std::function<void()>& afterFrame = {});

QString dumpName(const QString& dir, int i);

// CPU time of this process so far, every thread, in seconds.
double processCpuSeconds();

// Peak resident memory of this process so far, in MiB (Linux).
double peakRssMiB();

// The JPEG and PNG files of a folder, sorted by name; at most `count`.
QStringList photosIn(const QString& folder, int count);

}  // namespace kvm::bench
