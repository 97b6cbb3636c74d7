/*
 * For each photo row it takes the slot picture's size, then the frame chosen by hand if the row
 * has one, else the automatic frame. A row with no frame at all is reported on err and still gets
 * its line with "-", and the loop goes on to later rows. Without a photo table nothing is printed
 * and the result is 0.
 */
#include "batch/batch_print_crops.h"

#include <QStringList>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/native_path.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"

namespace kvm::batch {

int printCrops(const Board& main, const photos::CropSettings& settings, std::FILE* out, std::FILE* err) {
    const Table* table = main.findTable(photos::kPhotoTable);
    if (!table) return 0;
    int code = 0;
    for (int r = 0; r < table->count(); ++r) {
        const QSize slot = photos::slotPictureSize(*table, r, settings);
        std::optional<QRect> frame = photos::chosenFrame(*table, r, settings);
        // This is recorded before the fallback below fills `frame`, so "manual" means only a
        // hand-chosen frame.
        const bool manual = frame.has_value();
        QString error;
        // Only this fallback fills `error`, so the message printed below is the automatic crop's.
        if (!frame) frame = photos::automaticCropFrame(*table, r, settings, &error);
        if (!frame) {
            std::fprintf(err, "kalvimo-batch: %s\n", error.toUtf8().constData());
            code = 1;
        }
        // A tab or a line break in a file name would break the line apart.
        QString path = readablePath(table->cell(r, photos::kPath));
        path.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QStringList cells{QString::number(r + 1), path,
                                QStringLiteral("%1x%2").arg(slot.width()).arg(slot.height()),
                                frame ? photos::frameText(*frame) : QStringLiteral("-"),
                                manual ? QStringLiteral("manual") : QStringLiteral("auto")};
        // The line is written as UTF-8 bytes with an explicit length, so non-ASCII paths come out
        // unchanged.
        const QByteArray bytes = (cells.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }
    return code;
}

}  // namespace kvm::batch
