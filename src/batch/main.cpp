// kalvimo-batch: makes an album from files named on the command line, through
// the same code as the window program.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QFileInfo>
#include <algorithm>
#include <QGuiApplication>
#include <cstdio>
#include <numeric>

#include "core/board.h"
#include "ui/fonts.h"
#include "core/main_board.h"
#include "core/single_instance.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "media/lyric_import.h"
#include "media/music_import.h"
#include "album/karaoke_rows.h"
#include "album/photo_columns.h"
#include "batch/batch_album_length.h"
#include "production/album_plan.h"
#include "batch/batch_effects.h"
#include "albumfile/album_capture.h"
#include "albumfile/album_file.h"
#include "albumfile/album_open.h"
#include "batch/batch_frame_at.h"
#include "batch/batch_options.h"
#include "batch/batch_photo_edits.h"
#include "batch/batch_print_crops.h"
#include "batch/batch_templates.h"
#include "batch/diagnostics.h"
#include "mcl/mcl.h"
#include "production/conversion_run.h"
#include "production/album_overlays.h"
#include "production/disc_standard.h"
#include "production/frame_renderer.h"
#include "production/make_output.h"
#include "production/production_table.h"
#include "production/output_sizes.h"
#include "production/partial_file.h"
#include "production/disc_image.h"
#include "production/production_run.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "core/native_path.h"

namespace {

// Shown for either lock when it is held by another process; main then exits with 3.
const QString kBusyMessage = QStringLiteral("Kalvimo2017 或另一个批处理正在使用这个程序文件夹，请等它结束后再试。");

// Makes the album the options ask for, as the make commands do; the log
// goes to standard error and the output path to standard output.
int makeAlbum(const kvm::batch::Options& options, kvm::Board& main, const kvm::WorkPaths& paths) {
    // Checked first, so nothing is set on the board or written when no encoder exists for this
    // kind.
    const QString missingEncoder = kvm::missingEncoderMessage(options.kind);
    if (!missingEncoder.isEmpty()) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(missingEncoder));
        return 1;
    }
    // Every size the kind offers at any quality, plus the disc-standard size for the system; this
    // tells a size the kind never has (exit 2 with the list) from one it has but the quality caps.
    std::vector<QSize> kindSizes = kvm::outputSizesFor(options.kind).sizes;
    if (const auto disc = kvm::discStandardSize(options.kind, options.system)) kindSizes.push_back(*disc);
    const kvm::QualitySizes given = kvm::outputSizesFor(options.kind, options.quality, options.system);
    const std::vector<QSize>& sizes = given.sizes.sizes;
    // The quality's default size, used when no --size is given.
    QSize size = sizes[static_cast<size_t>(given.sizes.defaultIndex)];
    if (options.size.isValid()) {
        if (std::find(kindSizes.begin(), kindSizes.end(), options.size) == kindSizes.end()) {
            QStringList offered;
            for (const QSize& s : kindSizes) offered << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
            std::fprintf(stderr, "kalvimo-batch: %s\n",
                         qPrintable(QStringLiteral("%1 没有 %2x%3 这个尺寸，可选的尺寸：%4")
                                        .arg(options.kind)
                                        .arg(options.size.width())
                                        .arg(options.size.height())
                                        .arg(offered.join(QStringLiteral("、")))));
            return 2;
        }
        // A size above what the quality gives would come out smaller without a word.
        if (std::find(sizes.begin(), sizes.end(), options.size) == sizes.end()) {
            std::fprintf(stderr, "kalvimo-batch: %s\n",
                         qPrintable(QStringLiteral("%1 在 %2 画质下最大为 %3x%4，不能是 %5x%6；请用 --quality gaoqing_huazhi")
                                        .arg(options.kind, options.quality)
                                        .arg(given.cap.width())
                                        .arg(given.cap.height())
                                        .arg(options.size.width())
                                        .arg(options.size.height())));
            return 2;
        }
        // Only a size that passed both checks replaces the default.
        size = options.size;
    }
    // Derived from the final size, so an explicit --size can turn the disc-standard label and
    // settings on or off.
    const bool disc = kvm::isDiscStandardSize(options.kind, options.system, size);
    std::fprintf(stderr, "kalvimo-batch: %s\n",
                 qPrintable(QStringLiteral("以 %1x%2 编码 %3%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(options.kind, disc ? QStringLiteral("（影碟机光盘）") : QString())));
    // The disc image checks run before any field is set or any file written: a bad name ends with
    // 2, an album too long for the disc with 1.
    if (options.discImage) {
        const QString badName = kvm::discImageNameProblem(options.kind, QDir(options.out).absolutePath());
        if (!badName.isEmpty()) {
            std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(badName));
            return 2;
        }
        const std::vector<int> frames = kvm::templateFrameCounts(main);
        // When the plan's timeline is fitted its frame count is used; otherwise the template
        // frames are summed, e.g. templates of 250 and 300 frames give 550 plus kExtraFrames.
        const kvm::AlbumTimeline fitted = kvm::planAlbum(main, paths, kvm::FrameRenderer::kExtraFrames).timeline;
        const QString tooLong = kvm::discTooLongMessage(
            options.kind, fitted.fitted() ? fitted.frameCount()
                                          : std::accumulate(frames.begin(), frames.end(), 0LL) + kvm::FrameRenderer::kExtraFrames);
        if (!tooLong.isEmpty()) {
            std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(tooLong));
            return 1;
        }
    }
    // The chosen kind, system and quality go into the main board's fields, as the window's edits
    // would hold them, before the output is prepared from that board.
    main.setText(QStringLiteral("Edit_VCDSVCDDVD_leixing"), options.kind);
    main.setText(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), options.system);
    main.setText(QStringLiteral("Edit_huanmian_zhiliang"), options.quality);
    const kvm::MakeOutput output = kvm::prepareMakeOutput(main, paths, {options.kind, QDir(options.out).absolutePath(), options.format});
    if (!output.ok()) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(output.message));
        return 1;
    }
    kvm::ConversionSettings settings;
    settings.kind = options.kind;
    settings.tvSystem = options.system;
    settings.quality = options.quality;
    settings.chosenSize = size;
    settings.discStandard = disc;
    kvm::ProductionRun::Hooks hooks;
    hooks.lineAdded = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    hooks.pump = [] { QCoreApplication::processEvents(); };
    // A separate board for the production run, shared by the overlays and the run.
    kvm::Board production(QStringLiteral("TfrmMain"));
    // Owns the overlays the run is handed as raw pointers; prepareOverlays fills it when the run
    // asks, and it is declared before the run, so it outlives the run.
    std::vector<std::unique_ptr<kvm::FrameOverlay>> overlays;
    hooks.prepareOverlays = [&](std::vector<kvm::FrameOverlay*>& list) {
        QStringList problems;
        overlays = kvm::makeAlbumOverlays(main, production, paths, options.lyricType, &problems);
        for (auto& o : overlays) list.push_back(o.get());
        for (const QString& p : problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(p));
    };
    kvm::ProductionRun run(main, production, paths, hooks);
    run.writeFrameFile = options.writeFrameFile;
    run.makeDiscImage = options.discImage;
    if (!run.run(settings, output.outputPath)) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(QStringLiteral("相册没有制作成功：%1").arg(run.error())));
        return 1;
    }
    // Standard output carries only the album path and then the image's files, so a script can read
    // them apart from the log on standard error.
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(output.outputPath)));
    // The image's files follow the album's, one a line.
    for (const QString& file : run.discImage().written) std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
    // A failed image is an error for the exit code only when none of its files were written;
    // otherwise the problem is reported and the run still returns 0.
    if (!run.discImage().ok()) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(run.discImage().problem));
        // The album is made and stays; the image asked for is not.
        if (run.discImage().written.isEmpty()) return 1;
    }
    return 0;
}

// --open-album: the album file becomes the album the rest of the command
// line works on. 0, or the exit code when the file cannot be opened.
int openAlbumFile(const QString& file, const kvm::albumfile::AlbumBoards& album, const kvm::WorkPaths& paths,
                  kvm::photos::CropSettings* crop) {
    // Nothing is changed on the boards when the file cannot be loaded.
    kvm::albumfile::AlbumData data;
    QString error;
    if (!kvm::albumfile::loadAlbumFile(file, &data, &error)) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(error));
        return 1;
    }
    *crop = kvm::albumfile::savedCropSettings(data, QStringLiteral("TForm17"));
    // Media are located from the album file's place, with an empty list of extra places.
    const kvm::albumfile::MediaPlaces places = kvm::albumfile::locateMedia(data, file, {});
    kvm::albumfile::OpenHooks hooks;
    hooks.pump = [] { QCoreApplication::processEvents(); };
    const kvm::albumfile::OpenOutcome outcome = kvm::albumfile::openAlbum(data, places, album, paths, hooks);
    if (!outcome.ok) {
        std::fprintf(stderr, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("相册文件“%1”没有打开：%2")
                                    .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), outcome.error)));
        return 1;
    }
    // Media left out and other problems are warnings only; the album is still open and 0 is
    // returned.
    for (const QString& gone : outcome.leftOut)
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(QStringLiteral("找不到文件，已从相册中略去：%1").arg(gone)));
    for (const QString& problem : outcome.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(problem));
    return 0;
}

}  // namespace

// Runs in a fixed order: options, reader dumps, the program-folder check, both locks, boards and
// template library, working folders, the album file, imports, edits, saving, printing, making and
// the single frame; the first failing step's code is the exit code.
int main(int argc, char** argv) {
    // Tiles are drawn with fonts, which needs a GUI application; no window
    // is ever shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outside a desktop session there is no runtime folder; give Qt a private
    // one instead of a warning on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/kalvimo-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QGuiApplication app(argc, argv);
    // A run ended from outside leaves no half-made album behind.
    kvm::removePartialFileOnTermination();
    // Taken from the bytes as given (Qt has removed its own options): a file
    // name that is not UTF-8 must still name its file.
    QStringList args;
    // args holds every argument after the program name, converted from its native bytes.
    for (int i = 1; i < argc; ++i) args << kvm::pathFromNative(QByteArray(argv[i]));
    kvm::batch::Options options;
    kvm::batch::TemplateOptions templateOptions;
    QString error;
    // Template options are taken out of args first; their library-only flag is passed on to
    // parseOptions, and a failure of either prints the error and both usages and exits with 2.
    const bool templateOptionsTaken = kvm::batch::takeTemplateOptions(args, &templateOptions, &error);
    options.libraryOnly = templateOptions.libraryOnly();
    if (!templateOptionsTaken || !kvm::batch::parseOptions(args, &options, &error)) {
        std::fprintf(stderr, "kalvimo-batch: %s\n%s%s", qPrintable(error), qPrintable(kvm::batch::usage()),
                     qPrintable(kvm::batch::templateUsage()));
        return 2;
    }
    // FFmpeg's warnings belong in the conversion log, not between our lines.
    kvm::ConversionRun::libraryLogToTerminal = options.verbose;
    // Without --verbose the library log is switched off and kept off the terminal.
    if (!options.verbose) kvm::MclSetLibraryLog(nullptr, nullptr);
    // The reader dumps need no program folder and take no lock.
    if (!options.dumpLrc.isEmpty()) return kvm::batch::dumpLrc(options.dumpLrc, options.lookups, stdout, stderr);
    if (!options.dumpKsc.isEmpty()) return kvm::batch::dumpKsc(options.dumpKsc, options.traditional, stdout, stderr);

    // The program folder is the executable's own unless --program-folder names another, made
    // absolute.
    const QString folder = options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : QDir(options.programFolder).absolutePath();
    // A mistyped folder must not be created and worked in: it has no templates.
    if (!QFileInfo(QDir(folder).filePath(kvm::library::kDescriptionFolder)).isDir() ||
        !QFileInfo(QDir(folder).filePath(kvm::library::kMovieFolder)).isDir()) {
        std::fprintf(stderr, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("%1 不是本软件的程序文件夹（其中没有模板文件夹 %2）")
                                    .arg(QDir::toNativeSeparators(folder), kvm::library::kDescriptionFolder)));
        return 2;
    }
    // The run-wide lock and the program-folder lock must both be taken: a folder that cannot be
    // written ends with 1, a busy one with 3.
    kvm::SingleInstance instance;
    if (!instance.acquire()) {
        if (instance.problem() == kvm::SingleInstance::Problem::CannotWrite) {
            std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(instance.cannotWriteMessage()));
            return 1;
        }
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(kBusyMessage));
        return 3;
    }
    // Two runs with different runtime folders still share this folder's working folders.
    kvm::SingleInstance folderInstance(kvm::SingleInstance::programFolderLockPath(folder));
    if (!folderInstance.acquire()) {
        if (folderInstance.problem() == kvm::SingleInstance::Problem::CannotWrite) {
            std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(folderInstance.cannotWriteMessage()));
            return 1;
        }
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(kBusyMessage));
        return 3;
    }
    kvm::mapChineseFontFaces();

    kvm::Board main(QStringLiteral("TForm1"));
    kvm::Board window(QStringLiteral("TMainForm"));
    kvm::defineMainBoard(main);
    kvm::defineAddPhotosBoard(window);
    // Working paths are tied to the program folder and the main board.
    const kvm::WorkPaths paths(folder, &main);
    // User template changes are made before the library is loaded; their status is the exit code
    // of a library-only run.
    const int templatesChanged = kvm::batch::changeUserTemplates(templateOptions, stdout, stderr);
    const kvm::library::Report report = kvm::library::load(main, paths);
    for (const QString& problem : report.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(problem));
    if (templateOptions.listTemplates) kvm::batch::printTemplates(main, stdout);
    // A library-only run with no photos and no album file ends here, before the working folders
    // are touched.
    if (templateOptions.libraryOnly() && options.photos.isEmpty() && options.openAlbum.isEmpty()) return templatesChanged;
    // Working folders are cleaned and made; the first one that cannot be created ends the run with
    // 1.
    const QStringList failed = kvm::cleanWorkingTreeAtStart(paths);
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(QStringLiteral("无法创建工作文件夹：%1").arg(failed.first())));
        return 1;
    }

    // A new album crops by faces and subject, as the program does by
    // default; the choices are saved with the album as the window's are.
    kvm::Board otherSettings(QStringLiteral("TForm17"));
    // These three crop fields start as "True" and are read into crop below; an opened album's
    // saved settings then replace them.
    for (const QString& field : {kvm::photos::kLandscapeFullScreenField, kvm::photos::kPortraitZoomedField,
                                 kvm::photos::kBySubjectField})
        otherSettings.define(field, QStringLiteral("True"));
    kvm::photos::CropSettings crop = kvm::photos::cropSettingsFrom(otherSettings);
    const kvm::albumfile::AlbumBoards album{&main, &window, &otherSettings};
    if (!options.openAlbum.isEmpty()) {
        const int opened = openAlbumFile(options.openAlbum, album, paths, &crop);
        if (opened != 0) return opened;
    }
    // A given --seed repeats the same random draws; otherwise the current time in milliseconds
    // seeds them.
    kvm::RandomDraws draws(options.seed ? *options.seed : static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    kvm::photos::PhotoImport import(main, window, paths, draws, crop);
    // With no photos named, the import is not run and its result is empty.
    const kvm::photos::ImportResult result =
        options.photos.isEmpty() ? kvm::photos::ImportResult{} : import.run(options.photos);
    // The decoder's own words follow the Chinese reason, in brackets.
    for (int i = 0; i < result.skipped.size(); ++i) {
        // value(i) reads as empty when there are fewer details than skipped files, so no brackets
        // are printed for those.
        const QString detail = result.skippedDetails.value(i);
        std::fprintf(stderr, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("已跳过 %1").arg(result.skipped[i]) +
                                (detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(detail))));
    }
    for (const QString& line : result.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(line));
    // The first photo is copied only when this run added at least one.
    if (result.added > 0) kvm::photos::copyFirstPhotoToExportFolders(main, paths);

    // Songs and lyric files go in as "添加音乐" and "添加歌词" put them: measured,
    // tiled, and paired with each other by position.
    auto reportImport = [](const kvm::audio::MediaImportResult& r) {
        for (const QString& line : r.skipped) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(QStringLiteral("已跳过 %1").arg(line)));
        for (const QString& line : r.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(line));
    };
    if (!options.music.isEmpty()) reportImport(kvm::audio::MusicImport(main, paths).run(options.music));
    if (!options.lrc.isEmpty()) reportImport(kvm::audio::LyricImport(main, paths).run(options.lrc));
    // KSC files are not read here: each existing file adds a row numbered one past the current
    // count, and a missing one is skipped.
    kvm::Table& karaoke = main.table(kvm::audio::kKaraokeTable);
    for (const QString& file : options.ksc) {
        // Reported as the lyric import reports an LRC file it cannot open.
        if (!kvm::nativeFileInfo(file).isFile) {
            std::fprintf(stderr, "kalvimo-batch: %s\n",
                         qPrintable(QStringLiteral("已跳过 无法打开卡拉OK文件：%1").arg(kvm::readablePath(file))));
            continue;
        }
        karaoke.addRow(kvm::audio::kscRowCells(karaoke.count() + 1, file));
    }

    // An album with no photos after opening and importing ends with 1; each step below runs only
    // while code is still 0.
    int code = main.table(kvm::photos::kPhotoTable).count() > 0 ? 0 : 1;
    if (code == 0) code = kvm::batch::applyPhotoEdits(options, main, paths, draws, stderr, crop.bySubject);
    if (code == 0) code = kvm::batch::applyTemplateChanges(templateOptions, main, paths, draws, crop, stderr);
    if (code == 0) code = kvm::batch::applyEffects(options, main, paths, stderr);
    if (code == 0) code = kvm::batch::applyAlbumLength(options, main, paths, stderr);
    // Saving happens after every edit step has succeeded, so the saved album holds them all.
    if (code == 0 && !options.saveAlbum.isEmpty()) {
        QString error;
        const QString target = QDir(options.saveAlbum).absolutePath();
        if (!kvm::albumfile::writeAlbumFile(target, kvm::albumfile::captureAlbum(album, paths, target, true), &error)) {
            std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(error));
            code = 1;
        }
    }
    // Tables and the plan are printed even when an earlier step failed.
    if (options.printTables) kvm::batch::printAlbumTables(main, stdout);
    if (options.printTables) kvm::batch::printAlbumPlan(main, paths, stdout);
    // A failed crop print sets 1 only when no earlier step has set a code.
    if (options.printCrops && kvm::batch::printCrops(main, crop, stdout, stderr) != 0 && code == 0) code = 1;
    // An album is made only when --kind is given and every earlier step succeeded.
    if (code == 0 && !options.kind.isEmpty()) code = makeAlbum(options, main, paths);
    if (code == 0 && options.frameAtMs)
        code = kvm::batch::writeFrameAt(main, paths, *options.frameAtMs, options.size, options.lyricType, options.out,
                                        stderr);
    // The working folders are kept or removed whatever the exit code.
    if (options.keepWorkingFolders)
        std::fprintf(stderr, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("工作文件夹保留在 %1")
                                    .arg(QDir::toNativeSeparators(paths.path(QStringLiteral("smxcwjj"))))));
    else
        kvm::cleanWorkingTreeAtExit(paths);
    return code;
}
