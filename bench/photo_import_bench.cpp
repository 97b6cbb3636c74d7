// Imports 50 photos of 12 megapixels through the photo import and, in the
// same run, decodes the same files once at full size with libjpeg-turbo;
// prints photos per second of both and their ratio.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString programFolder = app.arguments().size() > 1 ? app.arguments().at(1)
                                                             : kvm::bench::builtProgramDir();
    const int count = 50;
    QTemporaryDir photosDir;
    QStringList files;
    std::printf("writing %d photos of 4000 x 3000...\n", count);
    const QImage base = kvm::templates::samplePhoto(QSize(4000, 3000), 1);
    for (int i = 0; i < count; ++i) {
        QImage img = i % 4 == 3 ? base.transformed(QTransform().rotate(90)) : base;
        {
            QPainter p(&img);
            p.fillRect(QRect(50 * i, 50, 300, 300), QColor::fromHsv(i * 7 % 360, 200, 220));
        }
        const QString path = photosDir.path() + QStringLiteral("/photo_%1.jpg").arg(i);
        img.save(path, "JPG", 92);
        files << path;
    }

    QElapsedTimer t;
    t.start();
    tjhandle tj = tjInitDecompress();
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        int w = 0, h = 0, ss = 0, cs = 0;
        tjDecompressHeader3(tj, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), &w, &h, &ss, &cs);
        QImage full(w, h, QImage::Format_RGB32);
        tjDecompress2(tj, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), full.bits(), w,
                      full.bytesPerLine(), h, TJPF_BGRA, 0);
    }
    tjDestroy(tj);
    const double decodeSeconds = t.nsecsElapsed() / 1e9;

    // The import works on a copy of the program folder's library.
    kvm::Board main(QStringLiteral("TForm1"));
    kvm::Board window(QStringLiteral("TMainForm"));
    kvm::defineMainBoard(main);
    kvm::defineAddPhotosBoard(window);
    kvm::WorkPaths paths(programFolder, &main);
    kvm::library::load(main, paths);
    kvm::RandomDraws draws(1);
    kvm::photos::PhotoImport import(main, window, paths, draws, kvm::photos::CropSettings{});
    t.restart();
    const auto result = import.run(files);
    const double importSeconds = t.nsecsElapsed() / 1e9;
    kvm::cleanWorkingTreeAtExit(paths);
    if (result.added != count) {
        std::fprintf(stderr, "only %d photos imported: %s\n", result.added, qPrintable(result.message()));
        return 1;
    }
    std::printf("full-size decode: %.1f photos/s\n", count / decodeSeconds);
    std::printf("photo import:     %.1f photos/s\n", count / importSeconds);
    std::printf("import time / full decode time: %.2f\n", importSeconds / decodeSeconds);
    return 0;
}
