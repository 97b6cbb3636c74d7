/*
 * Prepares the benchmark album and makes it through the production run. prepareAlbum fills an
 * Album's two boards and creates its working paths from a program folder. albumSettings supplies
 * the conversion settings. makeAlbum writes those settings into the main board, adds lyric
 * overlays and times the run in wall and CPU seconds. prepareAlbum has to succeed before makeAlbum
 * is called, because makeAlbum dereferences album.paths. The remaining helpers name dumped frames,
 * read process CPU time and peak memory, and list a folder's pictures.
 */
#include "bench_album.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <ctime>
#include <cstdio>
#include <vector>

#include "album/karaoke_rows.h"
#include "core/main_board.h"
#include "core/working_tree.h"
#include "media/lyric_import.h"
#include "media/music_import.h"
#include "photos/photo_import.h"
#include "production/lyric_overlays.h"
#include "production/make_output.h"
#include "production/production_run.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"

namespace kvm::bench {

bool prepareAlbum(Album& album, const QString& folder, const QStringList& photos) {
    defineMainBoard(album.main);
    defineAddPhotosBoard(album.window);
    // The boards are defined before WorkPaths is built on the main board, and the Album keeps
    // ownership of the paths.
    album.paths = std::make_unique<WorkPaths>(folder, &album.main);
    const library::Report report = library::load(album.main, *album.paths);
    // Library problems are only printed; they do not make the preparation fail.
    for (const QString& problem : report.problems) std::fprintf(stderr, "library: %s\n", qPrintable(problem));
    // Any message returned by the start-up cleaning counts as failure.
    if (!cleanWorkingTreeAtStart(*album.paths).isEmpty()) return false;
    // The draws use a fixed seed of 2017.
    RandomDraws draws(2017);
    photos::PhotoImport import(album.main, album.window, *album.paths, draws, photos::CropSettings{});
    // Every photo must be added; a single one short makes the preparation fail.
    if (import.run(photos).added != photos.size()) return false;
    photos::copyFirstPhotoToExportFolders(album.main, *album.paths);
    // The sample song is expected as 甜蜜蜜.mp3, .lrc and .ksc under yinyuegeci/. Only the .mp3 is
    // checked to exist.
    const QString songs = folder + QStringLiteral("/yinyuegeci/");
    const QString song = songs + QStringLiteral("甜蜜蜜");
    if (!QFile::exists(song + QStringLiteral(".mp3"))) {
        std::fprintf(stderr, "the sample song is missing from %s\n", qPrintable(songs));
        return false;
    }
    // The results of the music and lyric imports are not checked.
    audio::MusicImport(album.main, *album.paths).run({song + QStringLiteral(".mp3")});
    audio::LyricImport(album.main, *album.paths).run({song + QStringLiteral(".lrc")});
    Table& karaoke = album.main.table(audio::kKaraokeTable);
    karaoke.addRow(audio::kscRowCells(1, song + QStringLiteral(".ksc")));
    return true;
}

ConversionSettings albumSettings(const QString& kind) {
    ConversionSettings settings;
    settings.kind = kind;
    settings.tvSystem = QStringLiteral("PAL");
    settings.quality = QStringLiteral("gaoqing_huazhi");
    settings.chosenSize = QSize(1920, 1080);
    return settings;
}

Made makeAlbum(Album& album, const ConversionSettings& settings, const QString& out, const QString& dumpDir,
               const QString& format, const std::function<void()>& afterFrame) {
    // The settings reach the production through these text fields on the main board, so they are
    // set before the run.
    album.main.setText(QStringLiteral("Edit_VCDSVCDDVD_leixing"), settings.kind);
    album.main.setText(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), settings.tvSystem);
    album.main.setText(QStringLiteral("Edit_huanmian_zhiliang"), settings.quality);
    Board production(QStringLiteral("TfrmMain"));
    std::vector<std::unique_ptr<FrameOverlay>> overlays;
    ProductionRun::Hooks hooks;
    hooks.pump = [] { QCoreApplication::processEvents(); };
    // The list receives raw pointers while the vector in this function owns the overlays, so they
    // stay alive for the whole of run.run.
    hooks.prepareOverlays = [&](std::vector<FrameOverlay*>& list) {
        QStringList problems;
        overlays = makeLyricOverlays(album.main, production, QStringLiteral("shiyong_lrcksc"), &problems);
        for (const QString& p : problems) std::fprintf(stderr, "lyrics: %s\n", qPrintable(p));
        for (auto& o : overlays) list.push_back(o.get());
    };
    const QString frameFile = album.paths->path(QStringLiteral("smxcwjj/tp_load/tp_load_1"), 2);
    int dumped = 0;
    // When dumping, both hooks copy the current frame file to the next number, counting up from
    // frame_00000. In that case afterFrame is not used.
    if (!dumpDir.isEmpty()) {
        // The opening picture is the first entry; each render after an entry
        // writes the next one.
        hooks.enableStop = [&] { QFile::copy(frameFile, dumpName(dumpDir, dumped++)); };
        hooks.activity = [&] { QFile::copy(frameFile, dumpName(dumpDir, dumped++)); };
    } else if (afterFrame) {
        hooks.activity = afterFrame;
    }
    // The make command's own file steps: the output name (for an image
    // sequence, the first picture's file in a new folder).
    const MakeOutput output = prepareMakeOutput(album.main, *album.paths, {settings.kind, out, format});
    Made made;
    // On failure the returned Made keeps its defaults: -1 seconds, 0 frames and an empty path.
    if (!output.ok()) {
        std::fprintf(stderr, "the album cannot be made: %s\n", qPrintable(output.message));
        return made;
    }
    made.outputPath = output.outputPath;
    ProductionRun run(album.main, production, *album.paths, hooks);
    // The frame file is written only when frames are being dumped.
    run.writeFrameFile = !dumpDir.isEmpty();
    QElapsedTimer clock;
    // The CPU reading is taken just before the clock starts, so both measure the same span.
    const double cpuBefore = processCpuSeconds();
    clock.start();
    const bool ok = run.run(settings, output.outputPath);
    made.seconds = clock.nsecsElapsed() / 1e9;
    made.cpuSeconds = processCpuSeconds() - cpuBefore;
    if (!ok) {
        std::fprintf(stderr, "the album was not made: %s\n%s\n", qPrintable(run.error()),
                     qPrintable(run.log().lines().join(QLatin1Char('\n'))));
        // A failed run reports -1 for both times, but frames is still filled from the budget.
        made.seconds = made.cpuSeconds = -1;
    }
    made.frames = run.budget();
    return made;
}

QString dumpName(const QString& dir, int i) {
    // For example, dumpName("/tmp/d", 42) gives "/tmp/d/frame_00042.jpg".
    return QStringLiteral("%1/frame_%2.jpg").arg(dir).arg(i, 5, 10, QLatin1Char('0'));
}

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double peakRssMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    // Returns 0 when the file cannot be read or has no VmHWM line.
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QStringList photosIn(const QString& folder, int count) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.JPG"),
                                    QStringLiteral("*.png")},
                                   QDir::Files, QDir::Name);
    QStringList out;
    for (const QFileInfo& f : files) {
        // The listing stops at count entries; a count of 0 or less returns an empty list.
        if (out.size() >= count) break;
        out << f.absoluteFilePath();
    }
    return out;
}

}  // namespace kvm::bench
