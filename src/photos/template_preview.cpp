/*
 * Prepares, and later removes, the copy of one album template instance that the single-photo
 * preview plays, with small helpers for the preview window. photoFacts checks a photo row and
 * collects what the window shows. build() copies the ending movie and the instance movie and
 * writes the slot pictures shrunk to the preview size. writeStartPicture puts the opening picture
 * in place before each playback. build() removes any earlier preview first and again on every
 * failure, so a failed build leaves no half-made folder.
 */
#include "photos/template_preview.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include "core/board.h"
#include "core/folder_ops.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "templates/layered_package.h"

namespace kvm::photos::preview {

namespace {

// remove() deletes from this root, which takes the two nested folders of the same name along with
// it.
const QString kPreviewRoot = QStringLiteral("smxcwjj/wj_yl_xg_1/");
const QString kPreviewFolder = kPreviewRoot + QStringLiteral("wj_yl_xg_1/wj_yl_xg_1/");
// The album's own instance folders, which the preview only reads.
const QString kAlbumInstances = QStringLiteral("smxcwjj/tp_wjj/tp_wjj/");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Sets the message only when the caller gave a place for it, and returns false, so each failure is
// a single return.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// The folder number names folders on disk: only a plain positive number is
// taken, so a damaged row cannot point the copies anywhere else.
bool isFolderNumber(const QString& n) {
    // Accepts 1 through 999999999, with no leading zero, sign, space or path character; nine
    // digits also stay within int range.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return digits.match(n).hasMatch();
}

bool copyInto(const QString& from, const QString& to) {
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeJpeg(const QImage& image, const QString& path) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

}  // namespace

// Each side is scaled by the frame-to-area ratio with integer division. For example, 1920x1080
// becomes 800x450 and 600x900 becomes 250x375.
QSize pictureSize(QSize slotPicture) {
    const int w = slotPicture.width() * kAreaWidth / kFrameWidth;
    const int h = slotPicture.height() * kAreaHeight / kFrameHeight;
    return QSize(std::max(1, w), std::max(1, h));
}

// Negative elapsed time counts as zero, and long long keeps the product from overflowing. For
// example, 1000 ms after frame 10 gives 10 + 25 = 35, then clamped to last.
int dueFrame(long long elapsedMs, int first, int last) {
    const long long due = first + std::max(0LL, elapsedMs) * kFramesPerSecond / 1000;
    return int(std::min<long long>(due, last));
}

QString folder(const WorkPaths& paths) { return paths.path(kPreviewFolder); }

QString startPicture(const WorkPaths& paths) { return paths.path(kPreviewFolder + QStringLiteral("pic/picture_0"), 2); }

QString instanceFolder(const WorkPaths& paths, const QString& n) {
    return paths.path(kPreviewFolder + QStringLiteral("tp_wjj/wj_yl_xg%1/").arg(n));
}

QString instanceMovie(const WorkPaths& paths, const QString& n) {
    return paths.path(kPreviewFolder + QStringLiteral("tp_wjj/wj_yl_xg%1/wj_yl_xg_%1").arg(n), 1);
}

QString endingMovie(const WorkPaths& paths) {
    return paths.path(kPreviewFolder + QStringLiteral("tp_wjj/wj_yl_xg_zuihou/wj_yl_xg_zuihou"), 1);
}

// An absent or empty table and an out-of-range row give different messages. The folder must be a
// plain number and the photo count an integer from 1 to kMostSlots. facts is written only on
// success.
bool photoFacts(const Board& main, int row, PhotoFacts* facts, QString* error) {
    const Table* table = main.findTable(kPhotoTable);
    if (!table || table->count() == 0) return fail(error, QStringLiteral("没有找到相片文件，不能预览效果！"));
    if (row < 0 || row >= table->count()) return fail(error, QStringLiteral("没有选中相片文件！"));
    PhotoFacts f;
    f.row = row;
    f.name = table->cell(row, kName);
    // Any orientation other than kPortrait is shown as landscape.
    f.orientation = table->cell(row, kOrientation) == kPortrait ? QStringLiteral("竖照相片") : QStringLiteral("横照相片");
    f.type = table->cell(row, kExtension).toUpper();
    f.number = QString::number(row + 1);
    f.size = table->cell(row, kWidth) + QLatin1Char('*') + table->cell(row, kHeight);
    f.folder = table->cell(row, kFolder).trimmed();
    bool ok = false;
    f.photoCount = table->cell(row, kTemplatePhotoCount).trimmed().toInt(&ok);
    if (!isFolderNumber(f.folder) || !ok || f.photoCount < 1 || f.photoCount > kMostSlots)
        return fail(error, QStringLiteral("相片“%1”没有可以预览的模板。").arg(f.name));
    *facts = f;
    return true;
}

bool build(const WorkPaths& paths, const PhotoFacts& facts, QString* error, const std::function<void()>& pump) {
    remove(paths);
    auto abandon = [&](const QString& text) {
        remove(paths);
        return fail(error, text);
    };
    const QString p = folder(paths);
    // The folder, pic/ and tp_wjj/ are created in turn; the first one that cannot be made abandons
    // the build.
    for (const QString& sub : {QString(), QStringLiteral("pic/"), QStringLiteral("tp_wjj/")})
        if (!createFolderPatiently(p + sub, 20, pump))
            return abandon(QStringLiteral("无法创建预览文件夹：%1").arg(native(p + sub)));

    // The ending movie comes from the album's own ending folder; without it nothing could follow
    // the instance.
    const QString ending = paths.path(kAlbumInstances + QStringLiteral("tp_wjj_zuihou/w_j_zuihou"), 1);
    if (!QFileInfo(ending).isFile())
        return abandon(QStringLiteral("找不到结束模板，不能预览效果：%1").arg(native(ending)));
    if (!QDir().mkpath(QFileInfo(endingMovie(paths)).path()) || !copyInto(ending, endingMovie(paths)))
        return abandon(QStringLiteral("无法写入预览文件：%1").arg(native(endingMovie(paths))));

    const QString n = facts.folder;
    const QString album = paths.path(kAlbumInstances + QStringLiteral("tp_wjj_%1/").arg(n));
    if (!QFileInfo(album).isDir())
        return abandon(QStringLiteral("找不到相片所在的模板文件夹，不能预览效果：%1").arg(native(album)));
    const QString movie = album + QStringLiteral("w_j_%1").arg(n) + paths.extension(1);
    if (!QFileInfo(movie).isFile())
        return abandon(QStringLiteral("找不到相片所用的模板文件，不能预览效果：%1").arg(native(movie)));
    if (!createFolderPatiently(instanceFolder(paths, n), 20, pump) || !copyInto(movie, instanceMovie(paths, n)))
        return abandon(QStringLiteral("无法写入预览文件：%1").arg(native(instanceMovie(paths, n))));

    // One picture per photo of the instance, picture_1 to picture_photoCount, each read from the
    // album folder. pump runs before each one so the caller can serve events between reads.
    for (int k = 1; k <= facts.photoCount; ++k) {
        if (pump) pump();
        const QString name = QStringLiteral("picture_%1").arg(k) + paths.extension(2);
        QImageReader reader(album + name);
        // The image format is judged from the data, not from the file name.
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (picture.isNull())
            return abandon(QStringLiteral("模板图片丢失或已损坏，不能预览效果：%1").arg(native(album + name)));
        // Both sides shrink by the frame's ratios, so the picture keeps its share of the smaller
        // frame. It is converted to RGB32 before the JPEG is written.
        QImage scaled = picture.scaled(pictureSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
        if (!writeJpeg(scaled, instanceFolder(paths, n) + name))
            return abandon(QStringLiteral("无法写入预览文件：%1").arg(native(instanceFolder(paths, n) + name)));
    }
    return true;
}

// Expands the shipped opening picture into pic/picture_0. If expansion fails, or the result cannot
// be read as an image, a black 1920x1080 JPEG is written instead. Only a failed black write is an
// error.
bool writeStartPicture(const WorkPaths& paths, QString* error) {
    const QString target = startPicture(paths);
    QDir().mkpath(QFileInfo(target).path());
    // Removed first, so a stale picture from an earlier run cannot pass the canRead check.
    QFile::remove(target);
    const bool expanded = package::expandFile(paths.path(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar")),
                                              target, package::kDefaultPictureDepth, nullptr);
    if (expanded && QImageReader(target).canRead()) return true;
    // The preview still plays without the shipped opening picture.
    QImage black(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    black.fill(Qt::black);
    if (writeJpeg(black, target)) return true;
    return fail(error, QStringLiteral("无法写入预览文件：%1").arg(native(target)));
}

// The preview's folders are nested three deep under a folder of their own;
// all of it goes, so nothing of the preview is left between openings.
void remove(const WorkPaths& paths) { removeTree(paths.path(kPreviewRoot)); }

}  // namespace kvm::photos::preview
