/*
 * Works out the size a picture takes inside a preview box, and reads an item's preview already
 * scaled to that size. For photos the file comes from the photo table's path column. For music and
 * lyrics it is the item's tile picture. A missing table, row, file or unreadable size gives a null
 * image.
 */
#include "panels/preview_picture.h"

#include <QFile>
#include <QImageReader>

#include "core/board.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "core/native_path.h"

namespace kvm::panels {

QSize fitPreview(QSize picture, QSize box, bool landscape) {
    // Widened to long long so that h * W and w * H cannot overflow int for large pictures and
    // boxes.
    const long long w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || box.isEmpty()) return {};
    const long long W = box.width(), H = box.height();
    QSize byWidth(static_cast<int>(W), static_cast<int>(h * W / w));
    QSize byHeight(static_cast<int>(w * H / h), static_cast<int>(H));
    // 4000x3000 landscape into 200x200: byWidth is 200x150, and 150 fits, so 200x150. 3000x4000
    // portrait: byHeight is 150x200, and 150 fits, so 150x200.
    if (landscape) return byWidth.height() > H ? byHeight : byWidth;
    return byHeight.width() > W ? byWidth : byHeight;
}

QImage previewPicture(const Board& main, const WorkPaths& paths, Area area, int row, QSize box) {
    const Table* table = main.findTable(areaMember(area).masterTable);
    if (!table || row < 0 || row >= table->count()) return {};
    QString file;
    QByteArray format;
    if (area == Area::Photos) {
        file = table->cell(row, photos::kPath);
    } else {
        // Thumbnail files are numbered from 1, table rows from 0.
        file = thumbnailFile(paths, area, row + 1);
        format = "png";
    }
    if (file.isEmpty()) return {};
    QImageReader reader;
    QFile photo;
    if (area == Area::Photos) {
        // Opened by its bytes: the photo's name need not be UTF-8.
        if (!openNativeForReading(photo, file)) return {};
        reader.setDevice(&photo);
    } else {
        reader.setFileName(file);
        reader.setFormat(format);
    }
    // Photos are shown the way the camera held them.
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid()) return {};
    // size() is the stored size; a 90-degree turn swaps it to the size as shown, which the fit
    // must use.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    // For photos the orientation column decides, not the pixel shape.
    const bool landscape = area == Area::Photos ? table->cell(row, photos::kOrientation) != photos::kPortrait
                                                : size.width() >= size.height();
    const QSize fitted = fitPreview(size, box, landscape);
    if (fitted.isEmpty()) return {};
    // JPEG decoding scales down on the way in, so a large photo costs little.
    QSize readSize = fitted;
    // The scaled size is given in the file's stored orientation, so the fitted, displayed size is
    // swapped back when the picture is turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) readSize.transpose();
    reader.setScaledSize(readSize);
    return reader.read();
}

}  // namespace kvm::panels
