// Imports 50 photos of 12 megapixels through the photo import, with one
// worker and with one per core, and, in the same run, decodes the same files
// once at full size with libjpeg-turbo; prints photos per second of each,
// the ratios of import time to decode time and the machine's load.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <turbojpeg.h>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "photos/photo_import.h"
#include "sample_pictures.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "bench_paths.h"

namespace {

// The machine's load, printed with the figures: on a shared machine they
// mean little without it.
QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    // Keeps the first three space-separated fields of /proc/loadavg, the 1, 5 and 15 minute
    // averages, and drops the task counts and last PID; where the file is absent, as off Linux,
    // "?" is printed.
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the QGuiApplication is built, so QPainter and the image work run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An optional first argument names the program folder whose template library every import
    // loads.
    const QString programFolder = app.arguments().size() > 1 ? app.arguments().at(1)
                                                             : kvm::bench::builtProgramDir();
    const int count = 50;
    QTemporaryDir photosDir;
    QStringList files;
    std::printf("writing %d photos of 4000 x 3000...\n", count);
    const QImage base = kvm::templates::samplePhoto(QSize(4000, 3000), 1);
    for (int i = 0; i < count; ++i) {
        // Every fourth photo (i = 3, 7, 11 and so on) is turned 90 degrees to 3000 x 4000, so both
        // orientations are imported.
        QImage img = i % 4 == 3 ? base.transformed(QTransform().rotate(90)) : base;
        {
            QPainter p(&img);
            // A square at a different place and hue in each photo makes every file differ (photo
            // 10: x = 500, hue 70); the painter's scope closes before the save so painting has
            // ended.
            p.fillRect(QRect(50 * i, 50, 300, 300), QColor::fromHsv(i * 7 % 360, 200, 220));
        }
        const QString path = photosDir.path() + QStringLiteral("/photo_%1.jpg").arg(i);
        img.save(path, "JPG", 92);
        files << path;
    }

    const QString loadBefore = loadAverage();
    QElapsedTimer t;
    t.start();
    // The reference decode runs on one thread with a single handle for all files, and its clock
    // includes reading each file and allocating each target image.
    tjhandle tj = tjInitDecompress();
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        int w = 0, h = 0, ss = 0, cs = 0;
        // The header gives width, height, subsampling and colourspace, so the target image can be
        // sized before the full decode.
        tjDecompressHeader3(tj, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), &w, &h, &ss, &cs);
        QImage full(w, h, QImage::Format_RGB32);
        // TJPF_BGRA matches the byte order of Format_RGB32 on little-endian machines; flags 0
        // decodes at full size into rows of bytesPerLine.
        tjDecompress2(tj, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), full.bits(), w,
                      full.bytesPerLine(), h, TJPF_BGRA, 0);
    }
    tjDestroy(tj);
    const double decodeSeconds = t.nsecsElapsed() / 1e9;

    // Each import starts from an empty album over the program folder's library.
    auto importSeconds = [&](int workers, bool bySubject, double* seconds) {
        kvm::Board main(QStringLiteral("TForm1"));
        kvm::Board window(QStringLiteral("TMainForm"));
        kvm::defineMainBoard(main);
        kvm::defineAddPhotosBoard(window);
        kvm::WorkPaths paths(programFolder, &main);
        kvm::library::load(main, paths);
        kvm::RandomDraws draws(1);
        kvm::photos::CropSettings crop;
        crop.bySubject = bySubject;
        kvm::photos::PhotoImport import(main, window, paths, draws, crop);
        import.workers = workers;
        QElapsedTimer timer;
        timer.start();
        const auto result = import.run(files);
        *seconds = timer.nsecsElapsed() / 1e9;
        // Comes before the count check, so the working tree is cleared even when the import fell
        // short.
        kvm::cleanWorkingTreeAtExit(paths);
        if (result.added != count) {
            std::fprintf(stderr, "only %d photos imported: %s\n", result.added, qPrintable(result.message()));
            return false;
        }
        return true;
    };
    const int cores = QThread::idealThreadCount();
    double oneWorker = 0, allWorkers = 0, oneSearching = 0, allSearching = 0;
    // The four imports run in this order and || stops at the first failure, which exits with 1
    // before any figure is printed.
    if (!importSeconds(1, false, &oneWorker) || !importSeconds(0, false, &allWorkers) ||
        !importSeconds(1, true, &oneSearching) || !importSeconds(0, true, &allSearching))
        return 1;
    std::printf("full-size decode:            %.1f photos/s\n", count / decodeSeconds);
    std::printf("photo import, 1 worker:      %.1f photos/s\n", count / oneWorker);
    std::printf("photo import, %d workers:     %.1f photos/s\n", cores, count / allWorkers);
    // Ratios below 1 mean the import was faster than a plain decode: 2.0 s of import against 4.0 s
    // of decode prints 0.50.
    std::printf("import time / full decode time: %.2f with 1 worker, %.2f with %d (goal 0.6, at most 1.0)\n",
                oneWorker / decodeSeconds, allWorkers / decodeSeconds, cores);
    // The crop by faces and subject searches a 1000-pixel copy of every photo.
    std::printf("with the crop by faces and subject: %.1f photos/s with 1 worker, %.1f with %d\n", count / oneSearching,
                count / allSearching, cores);
    std::printf("import time / full decode time, crop by faces and subject: %.2f with 1 worker, %.2f with %d "
                "(goal 0.25)\n",
                oneSearching / decodeSeconds, allSearching / decodeSeconds, cores);
    // The load read before the decode and the one read now bracket every timed part of the run.
    std::printf("load average before / after: %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
