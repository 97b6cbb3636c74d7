/*
 * Runs one make command: checks photos, encoder and plan, asks for the output size, refuses albums
 * a disc cannot hold, asks for the output place and lyric type, then has the production window
 * make the album. Each failed check reports once and returns before anything is written. The
 * overlays are created inside the production window's prepareOverlays callback but owned by a
 * local vector, so they live exactly as long as this command. Afterwards every caption and picture
 * effect is put back to waiting. The save dialog helpers build the file filter and proposed name
 * for each kind.
 */
#include "production/make_command.h"

#include <QDir>
#include <QFileDialog>

#include <numeric>

#include <memory>
#include <tuple>
#include <vector>

#include "album/karaoke_rows.h"
#include "album/lyric_type.h"
#include "core/board.h"
#include "album/photo_columns.h"
#include "production/conversion_run.h"
#include "production/disc_standard.h"
#include "production/album_plan.h"
#include "production/frame_renderer.h"
#include "production/production_table.h"
#include "drawing/frame_overlay.h"
#include "effects/picture_effect_rows.h"
#include "effects/text_effect_rows.h"
#include "effects/text_motion.h"
#include "production/album_overlays.h"
#include "production/lyric_type_dialog.h"
#include "production/make_output.h"
#include "production/production_window.h"
#include "production/settings_dialogs.h"

namespace kvm {

namespace {

// A caption or picture effect still playing when the album ends would stay
// marked as playing in the album's tables, a change nobody made: the
// next production and the editors take every effect as waiting anyway.
void restEffects(Board& main) {
    // Each entry names a table, its state column and the state it is put back to.
    const std::tuple<QString, int, QString> tables[] = {
        {effects::kEffectTable, effects::column::kState, effects::kWaiting},
        {effects::picture::kEffectTable, effects::picture::column::kState, effects::picture::kWaiting}};
    for (const auto& [name, column, waiting] : tables) {
        // An absent table is skipped rather than created.
        if (!main.findTable(name)) continue;
        Table& table = main.table(name);
        for (int r = 0; r < table.count(); ++r)
            if (table.cell(r, column) != waiting) table.setCell(r, column, waiting);
    }
}

}  // namespace

void runMakeCommand(Board& main, const WorkPaths& paths, const QString& kind, const MakeWindows& windows,
                    const ChooseOutput& chooseOutput, const std::function<void(const QString&)>& report) {
    // Without both required windows the command does nothing and reports nothing.
    if (!windows.outputSize || !windows.production) return;
    if (main.table(photos::kPhotoTable).count() == 0) {
        report(QStringLiteral("没有添加相片文件！"));
        return;
    }
    const QString missingEncoder = missingEncoderMessage(kind);
    if (!missingEncoder.isEmpty()) {
        report(missingEncoder);
        return;
    }
    // Songs the photos cannot fill are said before any dialog.
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames);
    if (!plan.ok) {
        report(plan.error);
        return;
    }
    // Made, but at the photos' length: said, not left to be noticed.
    if (!plan.notice.isEmpty()) report(plan.notice);
    // Stored before the size dialog opens, which may read it.
    main.setText(QStringLiteral("Edit_VCDSVCDDVD_leixing"), kind);
    if (!windows.outputSize->ask(kind)) return;
    // A disc that cannot hold the album is said before anything is made.
    const QString tvSystem = main.text(QStringLiteral("Edit_VCDSVCDDVD_zhishi"));
    if (isDiscStandardSize(kind, tvSystem, windows.outputSize->chosenSize())) {
        const std::vector<int> frames = templateFrameCounts(main);
        // Without a fitted timeline the length is every template's frames plus the ending's,
        // summed as long long, e.g. 250 + 300 + 100 = 650.
        const QString tooLong = discTooLongMessage(
            kind, plan.timeline.fitted() ? plan.timeline.frameCount()
                                         : std::accumulate(frames.begin(), frames.end(), 0LL) + FrameRenderer::kExtraFrames);
        if (!tooLong.isEmpty()) {
            report(tooLong);
            return;
        }
    }
    // Only an image sequence has a picture format; other kinds pass an empty one.
    const QString format = kind == QLatin1String("XLTP") ? windows.outputSize->chosenFormat() : QString();
    const QString chosen = chooseOutput ? chooseOutput(kind, format) : QString();
    // An empty answer, including a missing chooseOutput, means the user cancelled.
    if (chosen.isEmpty()) return;
    const MakeOutput output = prepareMakeOutput(main, paths, MakeChoice{kind, chosen, format});
    if (!output.ok()) {
        report(output.message);
        return;
    }
    // With songs and karaoke files the user chooses which lyrics to show.
    QString lyricType = audio::kUseBoth;
    // Without the dialog, or when asksLyricType says no, both lyric kinds stay allowed.
    if (windows.lyricType && audio::asksLyricType(main.table(QStringLiteral("ListView_daoru_yinyue")).count(),
                                                  main.table(audio::kKaraokeTable).count()))
        lyricType = windows.lyricType->ask();
    // The overlays live as long as this production.
    std::vector<std::unique_ptr<FrameOverlay>> albumOverlays;
    // Captures locals by reference, so it is cleared below, after make() returns, before they go
    // out of scope.
    windows.production->prepareOverlays = [&](std::vector<FrameOverlay*>& overlays) {
        QStringList problems;
        albumOverlays = makeAlbumOverlays(main, windows.production->board(), paths, lyricType, &problems);
        for (auto& o : albumOverlays) overlays.push_back(o.get());
        if (!problems.isEmpty()) report(problems.join(QLatin1Char('\n')));
    };
    ConversionSettings settings;
    settings.kind = kind;
    settings.tvSystem = main.text(QStringLiteral("Edit_VCDSVCDDVD_zhishi"));
    settings.quality = main.text(QStringLiteral("Edit_huanmian_zhiliang"));
    // With no album length dialog the album is made at the photos' length.
    settings.photoLength = !windows.albumLength || windows.albumLength->photoLengthChecked();
    settings.chosenSize = windows.outputSize->chosenSize();
    settings.discStandard = isDiscStandardSize(kind, settings.tvSystem, settings.chosenSize);
    const ProductionWindow::Result result = windows.production->make(settings, output.outputPath, output.shownName);
    // Runs whether the album succeeded, failed or was stopped.
    restEffects(main);
    windows.production->prepareOverlays = nullptr;
    if (!result.error.isEmpty()) report(QStringLiteral("相册没有制作成功：\n%1").arg(result.error));
    else if (!result.stopped && !result.discImageProblem.isEmpty())
        report(result.discImageProblem + QStringLiteral("\n相册文件已保存：%1").arg(QDir::toNativeSeparators(output.outputPath)));
}

std::unique_ptr<QFileDialog> makeAlbumSaveDialog(QWidget* parent, const QString& startFolder, const QString& kind,
                                                 const QString& format) {
    QString filter;
    // An image sequence filters by its picture format; VCD, SVCD and DVD fall through to the .mpg
    // filter.
    if (kind == QLatin1String("XLTP")) filter = QStringLiteral("生成 %1 序列图片 (*.%1)").arg(format);
    else if (kind == QLatin1String("AVI")) filter = QStringLiteral("AVI 格式相册 (*.avi)");
    else if (kind == QLatin1String("MP4")) filter = QStringLiteral("MP4 格式相册 (*.mp4)");
    else filter = QStringLiteral("%1 格式相册 (*.mpg)").arg(kind);
    // Not "保存相册": that saves the album file; this one writes the video.
    const QString title = kind == QLatin1String("XLTP") ? QStringLiteral("保存序列图片")
                                                        : QStringLiteral("保存 %1 视频").arg(kind);
    auto dialog = std::make_unique<QFileDialog>(parent, title, startFolder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // An image sequence goes into a new folder; the make command refuses one that exists.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, kind == QLatin1String("XLTP"));
    dialog->selectFile(proposedAlbumName(startFolder, kind));
    return dialog;
}

QString askAlbumOutput(QWidget* parent, const QString& startFolder, const QString& kind, const QString& format) {
    const std::unique_ptr<QFileDialog> dialog = makeAlbumSaveDialog(parent, startFolder, kind, format);
    // A cancelled dialog, or one with no selected file, gives an empty string, which
    // runMakeCommand treats as cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return QString();
    return dialog->selectedFiles().first();
}

}  // namespace kvm
