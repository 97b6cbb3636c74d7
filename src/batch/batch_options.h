#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvm::batch {

// What the command line of kalvimo-batch asks for.
struct Options {
    QString programFolder;       // empty: the folder of the executable
    std::optional<unsigned> seed;
    QStringList photos;
    QString openAlbum;  // --open-album FILE: start from this album file
    QString saveAlbum;  // --save-album FILE: save the album the command line made
    QStringList music;
    QStringList lrc;
    QStringList ksc;
    QString lyricType = QStringLiteral("shiyong_lrcksc");
    // Diagnostics: what the readers make of one file.
    QString dumpLrc;
    QStringList lookups;
    QString dumpKsc;
    bool traditional = false;
    bool printTables = false;
    bool printCrops = false;  // --print-crops: each photo's slot and the part of it the slot shows
    // --length photo|music (empty: as the album has it) and --on-beat.
    QString length;
    bool onBeat = false;
    // Leave the working folders in place at the end, for a look inside.
    bool keepWorkingFolders = false;
    // FFmpeg's own messages to the terminal instead of the conversion log.
    bool verbose = false;
    // Each frame also goes to its frame file on disk, for inspection.
    bool writeFrameFile = false;
    // Making an album (when --kind is given):
    QString kind;      // "VCD", "SVCD", "DVD", "AVI", "MP4" or "XLTP"
    QString format = QStringLiteral("JPG");
    QString system = QStringLiteral("PAL");
    QString quality = QStringLiteral("gaoqing_huazhi");
    QSize size;        // invalid: the kind's default size
    QString out;
    bool discImage = false;  // --disc-image: the disc image beside --out (disc sizes only)
    // --frame-at mm:ss[.xx]: only the album's frame at that time, written to --out as a picture.
    std::optional<long long> frameAtMs;
    // Edits after the imports, through the same code as the window's commands:
    QList<int> deletePhotos;  // --delete-photos I,J,...: 1-based photo rows
    QString refill = QStringLiteral("none");  // --refill random|none: a shared slot's refill choice
    // Set when the command line works on the template library, which needs no album.
    bool libraryOnly = false;
    QStringList crops;           // --crop ROW:X,Y,W,H (repeatable), checked where it is applied
    QStringList textEffects;     // --text-effect "TEXT@mm:ss@EFFECT[@...]" (repeatable), checked where applied
    QStringList pictureEffects;  // --picture-effect "NAME@mm:ss" (repeatable), checked where applied
};

// Parses the arguments (without the program name). False with a message on
// a mistake the user should see with the usage text.
bool parseOptions(const QStringList& args, Options* options, QString* error);

QString usage();

// "mm:ss" or "mm:ss.xx" (hundredths, or fewer or more decimals) as
// milliseconds; nullopt when it is no time.
std::optional<long long> parseAlbumTime(const QString& text);

}  // namespace kvm::batch
