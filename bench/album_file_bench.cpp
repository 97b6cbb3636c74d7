// Album files at the size of a holiday: imports N photos (default 500, of
// 1600 x 1200), saves the album file, reads it back and opens it (working
// files drawn again from the photos); prints each time beside the import's.
//
//   album_file_bench [N] [PROGRAM_FOLDER]
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "albumfile/album_capture.h"
#include "albumfile/album_file.h"
#include "albumfile/album_open.h"
#include "album/photo_columns.h"
#include "bench_paths.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "photos/photo_import.h"
#include "sample_pictures.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"

int main(int argc, char** argv) {
    // The platform must be set before QGuiApplication is constructed so that it runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric or zero argument makes atoi return 0, so the count is raised to 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const QString programFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : kvm::bench::builtProgramDir();
    QTemporaryDir dir;
    QStringList files;
    std::printf("writing %d photos of 1600 x 1200...\n", count);
    const QImage base = kvm::templates::samplePhoto(QSize(1600, 1200), 1);
    for (int i = 0; i < count; ++i) {
        // Every fourth photo (i = 3, 7, 11, …) is rotated 90 degrees into a 1200 x 1600 portrait.
        QImage img = i % 4 == 3 ? base.transformed(QTransform().rotate(90)) : base;
        {
            QPainter p(&img);
            // The square differs in each photo: x = 3i mod 1300 and hue = 7i mod 360. For i = 500
            // that gives x = 200 and hue = 260.
            p.fillRect(QRect(3 * i % 1300, 50, 300, 300), QColor::fromHsv(i * 7 % 360, 200, 220));
        }
        const QString path = dir.path() + QStringLiteral("/photo_%1.jpg").arg(i);
        img.save(path, "JPG", 90);
        files << path;
    }

    kvm::Board main(QStringLiteral("TForm1"));
    kvm::Board window(QStringLiteral("TMainForm"));
    kvm::defineMainBoard(main);
    kvm::defineAddPhotosBoard(window);
    const kvm::WorkPaths paths(programFolder, &main);
    kvm::library::load(main, paths);
    kvm::cleanWorkingTreeAtStart(paths);
    // Fixed seed 1 for the import's draws.
    kvm::RandomDraws draws(1);
    QElapsedTimer t;
    t.start();
    const auto imported = kvm::photos::PhotoImport(main, window, paths, draws, kvm::photos::CropSettings{}).run(files);
    // The import time is the yardstick that the final ratio divides by.
    const double importSeconds = t.nsecsElapsed() / 1e9;
    // Any shortfall stops the bench, since the open check later compares the photo table against
    // count.
    if (imported.added != count) {
        std::fprintf(stderr, "only %d photos imported: %s\n", imported.added, qPrintable(imported.message()));
        return 1;
    }

    const kvm::albumfile::AlbumBoards boards{&main, &window, nullptr};
    const QString file = dir.path() + QStringLiteral("/bench.kvmalbum");
    QString error;
    // Capturing and writing are timed together as the save.
    t.restart();
    if (!kvm::albumfile::writeAlbumFile(file, kvm::albumfile::captureAlbum(boards, paths, file, true), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double saveSeconds = t.nsecsElapsed() / 1e9;

    // The timer is restarted only here, so tilesSeconds and openSeconds both include the file
    // read. That is why the read is subtracted when printing.
    t.restart();
    kvm::albumfile::AlbumData data;
    if (!kvm::albumfile::loadAlbumFile(file, &data, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double readSeconds = t.nsecsElapsed() / 1e9;
    double tilesSeconds = 0;
    kvm::albumfile::OpenHooks hooks;
    // The first step comes after the tiles are written back: the areas
    // could show them from then on.
    hooks.progress = [&](int step, int) {
        // Only step 0 is recorded; later steps are ignored.
        if (step == 0) tilesSeconds = t.nsecsElapsed() / 1e9;
    };
    const auto outcome = kvm::albumfile::openAlbum(data, kvm::albumfile::locateMedia(data, file, {}), boards, paths, hooks);
    const double openSeconds = t.nsecsElapsed() / 1e9;
    // The working tree is cleaned before the check, so it happens whether or not the open
    // succeeded.
    kvm::cleanWorkingTreeAtExit(paths);
    // Success needs both a good outcome and exactly count rows in the photo table.
    if (!outcome.ok || main.table(kvm::photos::kPhotoTable).count() != count) {
        std::fprintf(stderr, "the album did not open: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("%d photos: import %.2f s\n", count, importSeconds);
    // The size is in decimal megabytes (1e6 bytes).
    std::printf("save:  %.3f s (%.1f MB)\n", saveSeconds, QFileInfo(file).size() / 1e6);
    std::printf("open:  file read %.3f s, tiles back %.3f s, working files drawn again %.2f s\n", readSeconds,
                tilesSeconds, openSeconds - readSeconds);
    // A ratio above 1 means opening took longer than the import.
    std::printf("open time / import time: %.2f\n", openSeconds / importSeconds);
    return 0;
}
