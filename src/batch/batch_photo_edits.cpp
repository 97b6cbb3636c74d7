/*
 * Runs the batch photo edits on the imported album, deletions first and crops after, each stopping
 * at its first problem with an exit code. deletePhotos checks the refill choice and the rows,
 * turns the rows 0-based and hands them, with a callback that answers from --refill, to
 * photos::deleteSelectedPhotos. applyCrops parses every --crop value and checks it against the
 * photo's size and its slot's proportions, then applies them in order through
 * photos::applyChosenCrop. Every message goes to err after the "kalvimo-batch:" prefix.
 */
#include "batch/batch_photo_edits.h"

#include <QRegularExpression>
#include <vector>

#include "core/board.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "album/photo_columns.h"
#include "photos/photo_deletion.h"

namespace kvm::batch {

namespace {

// --delete-photos with --refill: the rows are the album's before any
// deletion; a photo that shares its template is refilled with a random
// album photo ("确定删除") or kept ("取消").
int deletePhotos(const Options& options, Board& main, const WorkPaths& paths, DrawSource& draws, bool bySubject,
                 std::FILE* err) {
    // With no rows asked for, --refill is not looked at either, so a bad refill value alone is not
    // an error.
    if (options.deletePhotos.isEmpty()) return 0;
    // The refill value is checked before the rows, so it is reported first when both are wrong.
    if (options.refill != QLatin1String("random") && options.refill != QLatin1String("none")) {
        std::fprintf(err, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("--refill 只能是 random 或 none，不能是 %1").arg(options.refill)));
        return 2;
    }
    const Table& photos = main.table(photos::kPhotoTable);
    // Every row is checked against the count before anything is deleted, so one bad row deletes
    // nothing. Example: "1,3" on a three-photo album gives rows 0 and 2, while "4" returns 2.
    // Duplicate rows are not filtered here; they are passed on as given.
    std::vector<int> rows;
    for (int row : options.deletePhotos) {
        if (row < 1 || row > photos.count()) {
            std::fprintf(err, "kalvimo-batch: %s\n",
                         qPrintable(QStringLiteral("--delete-photos：没有第 %1 张相片（相册共有 %2 张）").arg(row).arg(photos.count())));
            return 2;
        }
        rows.push_back(row - 1);
    }
    const bool random = options.refill == QLatin1String("random");
    QStringList keptNames;
    // The callback answers every question the same way, from --refill. With none it also records
    // the photo's name plus extension, read from the table at the time of the call, so the kept
    // photos can be named after the deletion.
    auto ask = [&](int row) {
        photos::RefillAnswer answer;
        answer.kind = random ? photos::RefillAnswer::Random : photos::RefillAnswer::Keep;
        if (!random) keptNames << photos.cell(row, photos::kName) + photos.cell(row, photos::kExtension);
        return answer;
    };
    // The deletion's own messages are printed first and the kept names after, and both are printed
    // even when the report says it failed.
    const photos::DeletionReport report = photos::deleteSelectedPhotos(main, paths, draws, rows, ask, bySubject);
    for (const QString& m : report.messages) std::fprintf(err, "kalvimo-batch: %s\n", qPrintable(m));
    for (const QString& name : keptNames)
        std::fprintf(err, "kalvimo-batch: %s\n",
                     qPrintable(QStringLiteral("保留了 %1：它与别的相片共用模板，而 --refill 是 none").arg(name)));
    if (report.failed) return 1;
    return 0;
}

// --crop ROW:X,Y,W,H, each one checked before any is applied, so a bad value
// leaves the album as the imports and deletions made it. A rectangle off the
// slot's proportions by more than a pixel is refused rather than adjusted:
// the caller would not get the part of the photo they named.
int applyCrops(const Options& options, Board& main, const WorkPaths& paths, std::FILE* err) {
    if (options.crops.isEmpty()) return 0;
    const Table& table = main.table(photos::kPhotoTable);
    const photos::CropSettings settings;
    struct Crop {
        int row;
        QRect frame;
    };
    std::vector<Crop> crops;
    // The row is one to nine digits, so toInt always fits in an int. The rest goes to
    // parseFrameText, so a missing colon and an unreadable rectangle give the same format message.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}):(.*)$"));
    for (const QString& value : options.crops) {
        auto bad = [&](const QString& why) {
            std::fprintf(err, "kalvimo-batch: --crop %s: %s\n", qPrintable(value), qPrintable(why));
            return 2;
        };
        const QRegularExpressionMatch m = form.match(value);
        const std::optional<QRect> frame = m.hasMatch() ? photos::parseFrameText(m.captured(2)) : std::nullopt;
        if (!frame) return bad(QStringLiteral("格式应为 ROW:X,Y,W,H（相片行从 1 数起，矩形以相片像素计）"));
        // The row becomes 0-based, so "0:..." gives -1 and is refused like a row past the end.
        const int row = m.captured(1).toInt() - 1;
        if (row < 0 || row >= table.count())
            return bad(QStringLiteral("没有第 %1 行相片；相册共有 %2 张相片")
                           .arg(m.captured(1))
                           .arg(table.count()));
        const QSize photo = photos::photoSizeOf(table, row);
        // The whole rectangle must lie inside the photo. Example: on a 4000x3000 photo,
        // 3500,0,1000,1000 reaches x=4499 and is refused.
        if (!QRect(QPoint(0, 0), photo).contains(*frame))
            return bad(QStringLiteral("矩形不在 %1x%2 像素的相片之内")
                           .arg(photo.width())
                           .arg(photo.height()));
        // The slot size comes from default CropSettings, the same settings later used to apply the
        // crop.
        const QSize slot = photos::slotPictureSize(table, row, settings);
        // The message works out the height the width needs, in 64 bits so the product cannot
        // overflow. Example: a 720x576 slot with width 1000 gives 1000*576/720 = 800.
        if (!photos::frameFits(*frame, photo, slot))
            return bad(QStringLiteral("矩形与模板图片 %1x%2 的比例不符"
                                      "（宽为 %3 时高应为 %4）")
                           .arg(slot.width())
                           .arg(slot.height())
                           .arg(frame->width())
                           .arg(qint64(frame->width()) * slot.height() / slot.width()));
        crops.push_back({row, *frame});
    }
    // The crops are applied in the order given. A failure returns 1 and leaves the crops before it
    // applied.
    for (const Crop& c : crops) {
        QString error;
        if (!photos::applyChosenCrop(main, paths, c.row, c.frame, settings, &error)) {
            std::fprintf(err, "kalvimo-batch: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Deletions run before crops, so --crop rows count the album after the deletions. Any nonzero code
// from the deletions skips the crops.
int applyPhotoEdits(const Options& options, Board& main, const WorkPaths& paths, DrawSource& draws, std::FILE* err,
                    bool bySubject) {
    if (const int code = deletePhotos(options, main, paths, draws, bySubject, err)) return code;
    return applyCrops(options, main, paths, err);
}

}  // namespace kvm::batch
