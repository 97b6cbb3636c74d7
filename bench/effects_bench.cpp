// Production speed with effects: the same album made without effects and
// with two text effects and two picture effects, through
// the whole production path (frame renderer, overlays, conversion run,
// DVD encoder). Each variant is made several times, alternating, and the
// fastest run of each counts, so a busy machine disturbs the ratio less.
//
//   effects_bench [photos=6] [runs=2] [program folder]
//
// The program folder (default: the build's own) must hold the shipped
// effect frames; its working folders are cleaned as every start does.

#include "core/board.h"
#include "core/main_board.h"
#include "core/single_instance.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "effects/picture_effect_rows.h"
#include "effects/text_effect_rows.h"
#include "mcl/mcl.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "production/album_overlays.h"
#include "production/conversion_run.h"
#include "production/production_run.h"
#include "ui/fonts.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench_paths.h"

using namespace kvm;

namespace {

bool writePhotos(const QString& dir, int count, QStringList* paths) {
    for (int i = 0; i < count; ++i) {
        QImage photo(2000, 1500, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, photo.height());
        sky.setColorAt(0, QColor::fromHsv(40 * i % 360, 120, 200));
        sky.setColorAt(1, QColor::fromHsv((40 * i + 150) % 360, 90, 90));
        p.fillRect(photo.rect(), sky);
        p.end();
        const QString path = QStringLiteral("%1/photo_%2.jpg").arg(dir).arg(i + 1);
        if (!photo.save(path, "JPG", 90)) return false;
        *paths << path;
    }
    return true;
}

enum class Effects { None, Once, Throughout };

// Two text effects and two picture effects (a full-frame glow and a
// particle effect). `Once`: each plays once near the start, as an album
// maker would place them — the captions at 2 s and 5 s, the pictures at
// 3 s and 7 s, overlapping for a while. `Throughout`: every five seconds
// each starts again (a picture effect plays 4.8 s, a caption crosses the
// frame in about as long), so at nearly every frame two captions move and
// two effect pictures are drawn: the cost while effects play.
void addEffects(Board& main, Effects kind, int albumSeconds) {
    Table& text = main.table(effects::kEffectTable);
    text.captions = effects::effectTableCaptions();
    Table& pictures = main.table(effects::picture::kEffectTable);
    pictures.captions = effects::picture::effectTableCaptions();
    const int motions = int(effects::offeredEffectNames().size());
    const int numbers[2] = {0, 8};
    const int every = kind == Effects::Throughout ? 5 : albumSeconds + 1;
    for (int start = 0; start < albumSeconds; start += every) {
        for (int i = 0; i < 2; ++i) {
            const int textAt = kind == Effects::Throughout ? start : 2 + 3 * i;
            const int pictureAt = kind == Effects::Throughout ? start : 3 + 4 * i;
            effects::TextEffectInput in;
            in.text = i == 0 ? QStringLiteral("我们的相册") : QStringLiteral("甜蜜的回忆 2017");
            in.minute = textAt / 60;
            in.second = textAt % 60;
            in.effect = i % std::max(1, motions);
            in.font = QStringLiteral("黑体");
            in.size = 28;
            QString problem;
            if (!effects::addTextEffect(text, in, &problem))
                std::fprintf(stderr, "text effect not added: %s\n", qPrintable(problem));

            effects::picture::PictureEffectInput picture;
            picture.minute = pictureAt / 60;
            picture.second = pictureAt % 60;
            picture.effect = numbers[i];
            effects::picture::addPictureEffect(pictures, picture, nullptr);
        }
    }
}

// Makes the album once; seconds, or -1 when it failed. The effects are
// placed over `albumSeconds`.
double makeAlbum(const QString& folder, const QStringList& photos, Effects kind, int albumSeconds, const QString& out,
                 int* frames) {
    Board main(QStringLiteral("TForm1"));
    Board window(QStringLiteral("TMainForm"));
    defineMainBoard(main);
    defineAddPhotosBoard(window);
    WorkPaths paths(folder, &main);
    library::load(main, paths);
    if (!cleanWorkingTreeAtStart(paths).isEmpty()) return -1;
    RandomDraws draws(2017);
    photos::PhotoImport import(main, window, paths, draws, photos::CropSettings{});
    if (import.run(photos).added != photos.size()) return -1;
    photos::copyFirstPhotoToExportFolders(main, paths);
    if (kind != Effects::None) addEffects(main, kind, albumSeconds);
    main.setText(QStringLiteral("Edit_VCDSVCDDVD_leixing"), QStringLiteral("DVD"));

    Board production(QStringLiteral("TfrmMain"));
    std::vector<std::unique_ptr<FrameOverlay>> overlays;
    ProductionRun::Hooks hooks;
    hooks.pump = [] { QCoreApplication::processEvents(); };
    hooks.prepareOverlays = [&](std::vector<FrameOverlay*>& list) {
        QStringList problems;
        overlays = makeAlbumOverlays(main, production, paths, QStringLiteral("shiyong_lrc"), &problems);
        for (const QString& p : problems) std::fprintf(stderr, "overlays: %s\n", qPrintable(p));
        for (auto& o : overlays) list.push_back(o.get());
    };
    ConversionSettings settings;
    settings.kind = QStringLiteral("DVD");
    settings.tvSystem = QStringLiteral("PAL");
    settings.quality = QStringLiteral("gaoqing_huazhi");
    settings.chosenSize = QSize(1920, 1080);
    ProductionRun run(main, production, paths, hooks);
    QElapsedTimer clock;
    clock.start();
    const bool ok = run.run(settings, out);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *frames = run.budget();
    cleanWorkingTreeAtExit(paths);
    if (!ok) {
        std::fprintf(stderr, "the album was not made: %s\n", qPrintable(run.error()));
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int photoCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const QString folder =
        argc > 3 ? QDir(QString::fromLocal8Bit(argv[3])).absolutePath() : kvm::bench::builtProgramDir();
    if (!QFileInfo(WorkPaths(folder).path(effects::picture::effectFolder(8))).isDir()) {
        std::fprintf(stderr, "the effect frames are missing from %s\n", qPrintable(folder));
        return 1;
    }
    SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "Kalvimo2017 is running; close it first.\n");
        return 3;
    }
    mapChineseFontFaces();
    ConversionRun::libraryLogToTerminal = false;
    MclSetLibraryLog(nullptr, nullptr);

    QTemporaryDir dir;
    QStringList photos;
    if (!dir.isValid() || !writePhotos(dir.path(), photoCount, &photos)) return 1;
    double best[3] = {1e300, 1e300, 1e300};
    const char* names[3] = {"without effects:", "effects once:", "effects throughout:"};
    int frames = 0;
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 3; ++k) {
            int made = 0;
            // The album without effects is made first, so its length is known.
            const double s = makeAlbum(folder, photos, Effects(k), frames / 25 + 1,
                                       dir.path() + QStringLiteral("/album.mpg"), &made);
            if (s <= 0) return 1;
            frames = made;
            std::printf("  run %d %-20s %6.1f s\n", r + 1, names[k], s);
            std::fflush(stdout);
            best[k] = std::min(best[k], s);
        }
    }
    std::printf("DVD 1920x1080 PAL, %d photos, %d frames (%.1f s of album)\n", photoCount, frames, frames / 25.0);
    std::printf("  without effects: %7.2f frames/s\n", frames / best[0]);
    std::printf("  2 text + 2 picture effects, each once: %7.2f frames/s, slow-down %+.1f %% (goal: below 15 %%)\n",
                frames / best[1], 100.0 * (best[1] - best[0]) / best[0]);
    std::printf("  the same effects playing at every frame: %7.2f frames/s, slow-down %+.1f %%\n", frames / best[2],
                100.0 * (best[2] - best[0]) / best[0]);
    return 0;
}
