#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvm {

// What a disc image is made from: a finished disc stream (the disc
// standard's MPEG of a "VCD", "SVCD" or "DVD" album).
struct DiscImageRequest {
    QString kind;
    QString tvSystem;                 // "PAL", "NTSC"
    QString mpegPath;                 // ends in ".mpg"
    std::vector<int> chapterStarts;   // DVD: in album frames, 25 a second
    bool wide = true;                 // DVD: the stream is flagged 16:9
};

struct DiscImageResult {
    QStringList written;    // the image's files and folders
    QString problem;        // for the user; empty when the image was made
    QString missingPackage; // the Debian package whose program was missing
    QStringList log;        // what the tools said, warnings included
    bool ok() const { return problem.isEmpty(); }
};

// Where the image goes, beside the MPEG "NAME.mpg": DVD "NAME_DVD/VIDEO_TS"
// and "NAME.iso"; VCD and SVCD "NAME.bin" with "NAME.cue".
struct DiscImageNames {
    QString dvdFolder;
    QString iso;
    QString bin;
    QString cue;
};
DiscImageNames discImageNames(const QString& kind, const QString& mpegPath);

// The disc's volume name from the album's name: A-Z, 0-9 and "_", at most
// 32 characters, "ALBUM" when nothing is left.
QString discVolumeLabel(const QString& mpegPath);

// Why an album of this name cannot get its disc image, empty when it can:
// the CUE sheet of a VCD or SVCD names its bin file in quotes, on one line,
// so a name with a quote or a line break would break it.
QString discImageNameProblem(const QString& kind, const QString& mpegPath);

// How long one tool may take for a stream of `bytes`: a minute, plus the
// time to read and write it at 2 MB/s.
int discToolTimeoutMs(qint64 bytes);

// Makes the disc image with the Debian tools dvdauthor and genisoimage for
// DVD, vcdimager for VCD and SVCD, each started with a
// fixed argument list and a time-out. Works in a folder beside the MPEG and
// moves the finished files into place; leaves the MPEG as it is, whatever
// happens.
class DiscImageMaker {
public:
    // Where the tools are looked for; empty: the PATH.
    QStringList toolFolders;
    std::function<void()> pump;
    std::function<bool()> cancelled;

    DiscImageResult make(const DiscImageRequest& request) const;

private:
    QString findTool(const QString& name) const;
    bool runStep(const QString& program, const QStringList& arguments, const QString& workingFolder,
                 const QString& tvSystem, int timeoutMs, DiscImageResult& result) const;
    bool makeDvd(const DiscImageRequest& request, const QString& work, DiscImageResult& result) const;
    bool makeCd(const DiscImageRequest& request, const QString& work, DiscImageResult& result) const;
};

}  // namespace kvm
