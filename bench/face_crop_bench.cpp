// How often the automatic crop cuts a face, with the crop at the top-left
// corner and with the crop by faces and subject: the photos of people that
// dlib's Debian package ships (examples/faces, with the face boxes of its
// XML files), imported with six seeds into the built program's templates.
// A face counts as cut when less than 90 % of its box lies in the slot.
// Prints the shares and writes example pictures (faces yellow, the corner
// crop red, the crop by subject green) into the folder given as second
// argument, if any.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <cstdio>
#include <map>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "bench_paths.h"

namespace {

const QString kFaces = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/");

// The face boxes of the package's XML files, by file name.
std::map<QString, std::vector<QRect>> labelledFaces() {
    // Each box is filed under the file name of the most recent image element before it, so a name
    // that appears in both XML files collects the boxes of both; the hand-boxed entry after the
    // loop replaces whatever the files gave for that name.
    std::map<QString, std::vector<QRect>> faces;
    for (const char* name : {"training.xml", "testing.xml"}) {
        QFile f(kFaces + QString::fromLatin1(name));
        // A file that cannot be opened is skipped without a message, so the map may hold only the
        // other file's boxes, or only the hand-boxed photo.
        if (!f.open(QIODevice::ReadOnly)) continue;
        QXmlStreamReader xml(&f);
        QString image;
        while (!xml.atEnd()) {
            // Only start elements carry the attributes needed; end tags, text and document markers
            // are passed over.
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("image")) image = a.value(QLatin1String("file")).toString();
            if (xml.name() == QLatin1String("box"))
                faces[image].push_back(QRect(a.value(QLatin1String("left")).toInt(), a.value(QLatin1String("top")).toInt(),
                                             a.value(QLatin1String("width")).toInt(),
                                             a.value(QLatin1String("height")).toInt()));
        }
    }
    // Not in the files: a close-up portrait, boxed by hand from brow to chin.
    faces[QStringLiteral("Tom_Cruise_avp_2014_4.jpg")] = {QRect(90, 300, 370, 380)};
    return faces;
}

// Cut means less than 90 % of the face's area lies inside the frame, tested in integers as inside
// × 10 < face × 9; 64-bit products keep large photos from overflowing.
bool cuts(QRect frame, QRect face) {
    const QRect inside = frame.intersected(face);
    // Example: a 100 × 100 face has 10000 px; 100 × 89 inside gives 89000 < 90000, cut; 100 × 90
    // gives 90000, not cut. A frame that misses the face leaves an empty intersection of area 0,
    // which always counts as cut.
    return qint64(inside.width()) * inside.height() * 10 < qint64(face.width()) * face.height() * 9;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the program runs and can paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An empty first argument also falls back to the built program, so an examples folder can be
    // given without naming a program folder.
    const QString programFolder = app.arguments().size() > 1 && !app.arguments().at(1).isEmpty()
                                      ? app.arguments().at(1)
                                      : kvm::bench::builtProgramDir();
    // Without a second argument no pictures are drawn.
    const QString examples = app.arguments().size() > 2 ? app.arguments().at(2) : QString();
    const auto faces = labelledFaces();
    QStringList files;
    // Only photos present on disk are imported, in the map's order of file names.
    for (const auto& [name, boxes] : faces)
        if (QFileInfo(kFaces + name).isFile()) files << kFaces + name;
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photos under %s (scripts/install-deps.sh installs libdlib19.1)\n", qPrintable(kFaces));
        return 1;
    }
    int slotCount = 0, cornerCut = 0, subjectCut = 0, faceCount = 0, cornerFacesCut = 0, subjectFacesCut = 0;
    int drawnExamples = 0;
    // Each seed builds fresh boards and a fresh library, so the imports of one seed never add rows
    // to the next.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        kvm::Board main(QStringLiteral("TForm1"));
        kvm::Board window(QStringLiteral("TMainForm"));
        kvm::defineMainBoard(main);
        kvm::defineAddPhotosBoard(window);
        kvm::WorkPaths paths(programFolder, &main);
        kvm::library::load(main, paths);
        kvm::RandomDraws draws(seed);
        // Both crops start from the same default settings and differ only in bySubject, so the
        // shares compare just that choice.
        kvm::photos::CropSettings corner;
        const auto result = kvm::photos::PhotoImport(main, window, paths, draws, corner).run(files);
        // A partial import would skew the shares, so any missing photo ends the run.
        if (result.added != files.size()) {
            std::fprintf(stderr, "seed %u: %s\n", seed, qPrintable(result.message()));
            return 1;
        }
        kvm::photos::CropSettings bySubject = corner;
        bySubject.bySubject = true;
        const kvm::Table& photos = main.table(kvm::photos::kPhotoTable);
        for (int r = 0; r < photos.count(); ++r) {
            // The row's file name is the key the file list was built from, so faces.at finds the
            // boxes.
            const QString name = QFileInfo(photos.cell(r, kvm::photos::kPath)).fileName();
            QString error;
            const auto a = kvm::photos::automaticCropFrame(photos, r, corner, &error);
            const auto b = kvm::photos::automaticCropFrame(photos, r, bySubject, &error);
            if (!a || !b) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
                return 1;
            }
            int cutA = 0, cutB = 0;
            for (const QRect& f : faces.at(name)) {
                cutA += cuts(*a, f);
                cutB += cuts(*b, f);
            }
            ++slotCount;
            faceCount += int(faces.at(name).size());
            cornerFacesCut += cutA;
            subjectFacesCut += cutB;
            // A slot counts once however many of its faces are cut.
            cornerCut += cutA > 0;
            subjectCut += cutB > 0;
            std::printf("seed %u  %-28s slot %4sx%-4s  corner %s cuts %d  by subject %s cuts %d\n", seed, qPrintable(name),
                        qPrintable(photos.cell(r, kvm::photos::kSlotWidth)),
                        qPrintable(photos.cell(r, kvm::photos::kSlotHeight)),
                        qPrintable(kvm::photos::frameText(*a)), cutA, qPrintable(kvm::photos::frameText(*b)), cutB);
            // Examples come only from seed 1, only where the corner crop cuts, and at most six are
            // drawn.
            if (!examples.isEmpty() && seed == 1 && cutA > 0 && drawnExamples < 6) {
                QImage picture(photos.cell(r, kvm::photos::kPath));
                // Converted so QPainter can paint on it whatever format the file loaded in.
                picture = picture.convertToFormat(QImage::Format_RGB32);
                QPainter p(&picture);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Qt::yellow, 2));
                for (const QRect& f : faces.at(name)) p.drawRect(f);
                p.setPen(QPen(Qt::red, 3, Qt::DashLine));
                // The two frames are inset by different amounts so red and green both stay visible
                // when the crops coincide.
                p.drawRect(a->adjusted(1, 1, -2, -2));
                p.setPen(QPen(Qt::green, 3));
                p.drawRect(b->adjusted(2, 2, -3, -3));
                p.end();
                QDir().mkpath(examples);
                picture.save(QDir(examples).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".png")));
                ++drawnExamples;
            }
        }
        // Each seed's working tree is cleaned before the next seed builds its own.
        kvm::cleanWorkingTreeAtExit(paths);
    }
    std::printf("photo-slots that cut or lose a face: corner crop %d of %d (%.0f %%), by faces and subject %d of %d (%.0f %%)\n",
                cornerCut, slotCount, 100.0 * cornerCut / slotCount, subjectCut, slotCount, 100.0 * subjectCut / slotCount);
    std::printf("faces cut or lost: corner crop %d of %d, by faces and subject %d of %d\n", cornerFacesCut, faceCount,
                subjectFacesCut, faceCount);
    return 0;
}
