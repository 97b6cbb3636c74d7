#include "photos/photo_import.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "core/board.h"
#include "core/board_snapshot.h"
#include "core/folder_ops.h"
#include "core/ini_file.h"
#include "core/native_path.h"
#include "core/working_tree.h"
#include "core/work_paths.h"
#include "photos/jpeg_photo.h"
#include "photos/ordered_jobs.h"
#include "photos/slot_picture.h"
#include "photos/subject_crop.h"
#include "photos/tile_picture.h"
#include "album/photo_columns.h"
#include "templates/draw_source.h"
#include "templates/matching.h"

namespace kvm::photos {

namespace {

const QString kTileFolder = QStringLiteral("smxcwjj/tp_wj/tp_slt_1/");

QString asciiLower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 128) c = c.toLower();
    return out;
}

}  // namespace

CropSettings cropSettingsFrom(const Board& otherSettings) {
    CropSettings s;
    s.landscapeFullScreen = otherSettings.text(kLandscapeFullScreenField) != QLatin1String("False");
    s.portraitZoomed = otherSettings.text(kPortraitZoomedField) != QLatin1String("False");
    s.bySubject = otherSettings.text(kBySubjectField) != QLatin1String("False");
    return s;
}

PhotoImport::PhotoImport(Board& main, Board& window, const WorkPaths& paths, DrawSource& draws, CropSettings crop)
    : main_(main), window_(window), paths_(paths), draws_(draws), crop_(crop) {}

void PhotoImport::step() {
    ++position_;
    if (progress) progress(std::min(position_, maximum_), maximum_);
    if (pump) pump();
}

namespace {

// A worker that has not finished one photo in this time is given up: the
// album stays as it was and the user is told which photo it was.
constexpr int kPhotoTimeoutMs = 180'000;

QString timedOut(const QString& fileName) {
    return QStringLiteral("处理相片“%1”超过 %2 秒仍没有完成，已停止添加。").arg(fileName).arg(kPhotoTimeoutMs / 1000);
}

// The first look at a photo: read and checked from its header; with
// `decode`, also decoded small for its tile, which reads all of its data.
struct CheckedPhoto {
    bool ok = false;
    PhotoHeader header;
    QImage thumbnail;
    QString error;
    QString detail;  // the decoder's own words, for logs
};

CheckedPhoto checkPhoto(const QString& file, int box, bool decode) {
    CheckedPhoto c;
    QByteArray bytes;
    if (!readFileBytes(file, &bytes, &c.error) || !readJpegHeader(bytes, &c.header, &c.error)) return c;
    if (decode) {
        const QSize thumbSize = thumbnailSize(c.header.upright, box);
        const QImage decoded = decodeJpeg(bytes, c.header, thumbSize, &c.error, &c.detail);
        if (decoded.isNull()) return c;
        c.thumbnail = decoded.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    c.ok = true;
    return c;
}

// What a worker needs to draw the working pictures of one photo row: plain
// values taken from the tables on the calling thread. An empty path means
// that picture is not drawn.
struct RowPictures {
    QString file;
    QString name;  // the photo's name in the table, for the tile
    QSize photo;   // upright, as the table records it
    QSize slot;    // 0 x 0 for a whole-frame slot
    CropSettings crop;
    QString slotPicture;
    QImage thumbnail;       // null: made from the slot picture's decode, at thumbnailSize
    QSize thumbnailSize;
    QString tile;
    QString photoBitmap;  // "pictrue/": the thumbnail of a photo larger than it
    QString tileBitmap;   // "tupian/": the same
};

// What a worker did with a row.
struct DrawnRow {
    QString error;            // empty when every picture was written
    bool unreadable = false;  // the photo itself could not be read or decoded:
    QString reason;           // why, without the file's name
    QString detail;           // the decoder's own words, for logs
    QImage thumbnail;
};

QString cannotWriteTile(const RowPictures& job, const QString& file) {
    return QStringLiteral("生成相片“%1”的缩略图时无法写入文件：%2").arg(job.name, readablePath(file));
}

QString cannotWriteSlot(const QString& fileName, const RowPictures& job) {
    return QStringLiteral("裁剪相片“%1”时无法写入文件：%2").arg(fileName, QDir::toNativeSeparators(job.slotPicture));
}

// Decodes the photo once, at the size the largest picture made from it
// needs, and writes the row's pictures from that decode.
DrawnRow drawRowPictures(const RowPictures& job, const TileArtwork* artwork) {
    DrawnRow done;
    done.thumbnail = job.thumbnail;
    const QString fileName = readableFileName(job.file);
    const bool slot = !job.slotPicture.isEmpty();
    const bool thumbnail = !job.tile.isEmpty() && job.thumbnail.isNull();
    QImage decoded;
    CropPlan plan;
    if (slot || thumbnail) {
        QByteArray bytes;
        PhotoHeader header;
        QString error, detail;
        auto unreadable = [&] {
            done.unreadable = true;
            done.reason = error;
            done.detail = detail;
            done.error = QStringLiteral("%1：%2").arg(fileName, error);
            return done;
        };
        if (!readFileBytes(job.file, &bytes, &error) || !readJpegHeader(bytes, &header, &error)) return unreadable();
        plan = cropPlan(header.upright, job.slot.width() && job.slot.height() ? job.slot : QSize(0, 0), job.crop);
        QSize atLeast = slot ? plan.drawn : QSize(0, 0);
        if (thumbnail) atLeast = atLeast.expandedTo(job.thumbnailSize);
        decoded = decodeJpeg(bytes, header, atLeast, &error, &detail);
        if (decoded.isNull()) return unreadable();
        if (thumbnail)
            done.thumbnail = decoded.scaled(job.thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!job.tile.isEmpty()) {
        if (!writeWorkingPicture(artwork->compose(done.thumbnail, job.name), job.tile, "PNG")) {
            done.error = cannotWriteTile(job, job.tile);
            return done;
        }
        for (const QString& bitmap : {job.photoBitmap, job.tileBitmap})
            if (!bitmap.isEmpty() && !writeWorkingPicture(done.thumbnail, bitmap, "BMP")) {
                done.error = cannotWriteTile(job, bitmap);
                return done;
            }
    }
    if (!slot) return done;
    if (job.crop.bySubject) {
        const SubjectPlace place = placeBySubject(decoded, plan);
        plan.origin = place.origin;
        if (place.tooLong) qInfo("%s", qPrintable(faceSearchTooLongNote(fileName)));
    }
    const QByteArray jpeg = encodeJpeg(drawSlotPicture(decoded, plan), 90);
    decoded = QImage();
    QFile out(job.slotPicture);
    if (jpeg.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        done.error = cannotWriteSlot(fileName, job);
    } else if (out.write(jpeg) != jpeg.size()) {
        out.remove();  // a cut picture would fail later, in production
        done.error = cannotWriteSlot(fileName, job);
    }
    return done;
}

RowPictures slotPictureJob(const Table& photos, const QString& folderPrefix, const WorkPaths& paths, int row,
                           const CropSettings& crop) {
    RowPictures job;
    job.file = photos.cell(row, kPath);
    job.name = photos.cell(row, kName);
    job.photo = QSize(photos.cell(row, kWidth).toInt(), photos.cell(row, kHeight).toInt());
    job.slot = QSize(photos.cell(row, kSlotWidth).toInt(), photos.cell(row, kSlotHeight).toInt());
    job.crop = crop;
    job.slotPicture = folderPrefix + photos.cell(row, kFolder) + QLatin1Char('/') + photos.cell(row, kSlotPicture) +
                      paths.extension(2);
    return job;
}

}  // namespace

ImportResult PhotoImport::run(const QStringList& files) {
    ImportResult result;
    Table& processing = main_.table(kProcessingTable);
    Table& photos = main_.table(kPhotoTable);
    processing.clear();
    position_ = 0;
    QThreadPool& pool = photoPool(workers);
    const int box = std::max(1, main_.text(QStringLiteral("Edit_xiangpian_Width")).toInt() - 30);

    // With draws that can be copied, the import draws the templates on a
    // copy before the photos are decoded, and decodes each photo once, for
    // all of its pictures. A photo that turns out damaged is then left out
    // and the draws are made again from the copy's start, so the tables
    // come out as if it had been turned away before drawing. Without a copy
    // every photo is first decoded small, which finds a damaged file before
    // anything is drawn.
    const bool drawAhead = draws_.clone() != nullptr;

    // Why each file is left out, in the order of the files.
    std::vector<QString> refused(size_t(files.size()));
    std::vector<QString> refusedDetails(size_t(files.size()));
    std::vector<PhotoHeader> headers(size_t(files.size()));
    std::map<QString, QImage> thumbnails;
    {
        // Jobs hold copies of what they read: after a time-out one may outlive this call.
        OrderedJobs<CheckedPhoto> checks(pool, int(files.size()),
                                         [files, box, drawAhead](int i) { return checkPhoto(files[i], box, !drawAhead); });
        for (int i = 0; i < files.size(); ++i) {
            if (pump) pump();
            std::optional<CheckedPhoto> checked = checks.take(i, pump, kPhotoTimeoutMs);
            if (!checked) {
                checks.settle(0);
                result.problems << timedOut(readableFileName(files[i]));
                return result;
            }
            if (!checked->ok) {
                refused[size_t(i)] = checked->error;
                refusedDetails[size_t(i)] = checked->detail;
                continue;
            }
            headers[size_t(i)] = checked->header;
            if (!drawAhead) thumbnails[files[i]] = checked->thumbnail;
        }
    }
    QStringList noTemplate;
    auto finish = [&]() -> ImportResult& {
        for (int i = 0; i < files.size(); ++i)
            if (!refused[size_t(i)].isEmpty()) {
                result.skipped << QStringLiteral("%1：%2").arg(readableFileName(files[i]), refused[size_t(i)]);
                result.skippedDetails << refusedDetails[size_t(i)];
            }
        result.skipped << noTemplate;
        for (int i = 0; i < noTemplate.size(); ++i) result.skippedDetails << QString();
        return result;
    };

    // Matching adds the rows before the tiles and crops are written; when a
    // write fails the album goes back to how it was, so no photo stays
    // without the files production needs.
    BoardSnapshot mainBefore(main_, {kPhotoTable, kPhotoList}, {matching::kCounter});
    BoardSnapshot windowBefore(window_, {},
                               {matching::kFirstImport, matching::kScratchCounter, matching::kFolderPrefix});
    // Matching also adds to the fallback tables; drawing again starts from them as they were.
    BoardSnapshot fallbackBefore(main_, {matching::kLandscapeFallback, matching::kPortraitFallback});
    auto abandon = [&](const QStringList& why) -> ImportResult {
        mainBefore.restore();
        windowBefore.restore();
        processing.clear();
        result.added = 0;
        result.problems << why << QStringLiteral("这次添加的相片都没有加入相册，相册保持添加前的样子。");
        return finish();
    };
    // The pictures a round drew for its new rows, and the round's template
    // folders (new ones: a next round expands its own).
    auto removeRoundPictures = [&](const std::vector<RowPictures>& roundJobs) {
        const QString instances = paths_.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_"));
        for (const RowPictures& job : roundJobs) {
            for (const QString& file : {job.tile, job.photoBitmap, job.tileBitmap, job.slotPicture})
                if (!file.isEmpty()) QFile::remove(file);
            const QString folder = QFileInfo(job.slotPicture).absolutePath();
            if (!job.slotPicture.isEmpty() && folder.startsWith(instances)) QDir(folder).removeRecursively();
        }
    };
    const int before = photos.count();
    for (;;) {
        processing.clear();
        for (int i = 0; i < files.size(); ++i) {
            if (!refused[size_t(i)].isEmpty()) continue;
            const QString& file = files[i];
            const QString name = readableFileName(file);
            const QSize s = headers[size_t(i)].upright;
            QStringList row{QString::number(processing.count() + 1), file, name.left(name.size() - 4),
                            QLatin1Char('.') + QFileInfo(name).suffix(), QString::number(s.width()),
                            QString::number(s.height()), s.width() >= s.height() ? kLandscape : kPortrait};
            for (int c = 0; c < 13; ++c) row << QString();
            processing.addRow(row);
        }
        const int n = processing.count();
        if (n == 0) return finish();
        // A second round goes on counting from where the first one stopped.
        maximum_ = position_ + 4 * n;
        if (progress) progress(position_, maximum_);

        std::unique_ptr<DrawSource> ahead = drawAhead ? draws_.clone() : nullptr;
        DrawSource& draws = ahead ? *ahead : draws_;
        if (photos.count() == 0) window_.setText(matching::kFirstImport, QStringLiteral("kai"));
        matching::buildCandidateTables(main_, n);
        noTemplate.clear();
        for (const QString& path : matching::matchPhotos(main_, draws, [this] { step(); }))
            noTemplate << QStringLiteral("%1：没有适合这张相片方向的模板").arg(readableFileName(path));
        // The draws made stay made, also when a write fails below.
        auto keepDraws = [&] {
            if (ahead) draws_.adopt(*ahead);
        };
        // Library movies are checked at start, so a template that cannot be
        // expanded here means its working folder cannot be written.
        const QStringList folderProblems = matching::prepareTemplateFolders(main_, window_, paths_, pump);
        if (!folderProblems.isEmpty()) {
            keepDraws();
            return abandon(QStringList{QStringLiteral("准备模板工作文件夹时出错：")} + folderProblems);
        }
        step();

        // What the workers draw is read from the tables here, on this thread;
        // the tables change only below, in row order.
        std::vector<int> rows;
        auto jobs = std::make_shared<std::vector<RowPictures>>();
        const QString prefix = window_.text(matching::kFolderPrefix);
        const bool photoBitmaps = QFileInfo(paths_.path(QStringLiteral("pictrue"))).isDir();
        const bool tileBitmaps = QFileInfo(paths_.path(QStringLiteral("tupian"))).isDir();
        for (int r = before; r < photos.count(); ++r) {
            const bool tile = photos.cell(r, kTileState) == kNotDone;
            const bool crop = photos.cell(r, kCropState) == kNotDone;
            if (!tile && !crop) continue;
            RowPictures job = slotPictureJob(photos, prefix, paths_, r, crop_);
            if (!crop) job.slotPicture.clear();
            if (tile) {
                const int number = r + 1;
                job.thumbnail = drawAhead ? QImage() : thumbnails[job.file];
                job.thumbnailSize = thumbnailSize(job.photo, box);
                job.tile = paths_.path(kTileFolder + QStringLiteral("tp_slt_1_%1.png").arg(number));
                if (job.photo != job.thumbnailSize) {
                    if (photoBitmaps) job.photoBitmap = paths_.path(QStringLiteral("pictrue/xiangpian_%1pic.bmp").arg(number));
                    if (tileBitmaps) job.tileBitmap = paths_.path(QStringLiteral("tupian/tupian_%1tupian.bmp").arg(number));
                }
            }
            rows.push_back(r);
            jobs->push_back(std::move(job));
        }
        QDir().mkpath(paths_.path(kTileFolder));
        auto artwork = std::make_shared<const TileArtwork>(
            paths_, std::max(1, main_.text(QStringLiteral("Edit_xiangpian_Width")).toInt()));
        OrderedJobs<DrawnRow> drawing(pool, int(jobs->size()),
                                      [jobs, artwork](int i) { return drawRowPictures((*jobs)[size_t(i)], artwork.get()); });
        bool damaged = false;
        QImage lastThumbnail;
        const RowPictures* lastTile = nullptr;
        for (size_t i = 0; i < jobs->size(); ++i) {
            const RowPictures& job = (*jobs)[i];
            const std::optional<DrawnRow> drawn = drawing.take(int(i), pump, kPhotoTimeoutMs);
            if (drawn && drawn->unreadable && drawAhead) {
                // Left out, as the first look would have left it out.
                damaged = true;
                for (int f = 0; f < files.size(); ++f)
                    if (files[f] == job.file) {
                        refused[size_t(f)] = drawn->reason;
                        refusedDetails[size_t(f)] = drawn->detail;
                    }
                continue;
            }
            if (!drawn || !drawn->error.isEmpty()) {
                // Nothing may still be writing when the album is put back.
                const bool settled = drawing.settle(kPhotoTimeoutMs);
                // The tiles and crops already written belong to rows that go
                // (the tile folder is saved whole with the album).
                if (settled) removeRoundPictures(*jobs);
                keepDraws();
                return abandon({drawn && settled ? drawn->error : timedOut(readableFileName(job.file))});
            }
            if (damaged) continue;
            const int r = rows[i];
            if (!job.tile.isEmpty()) {
                photos.setCell(r, kTileState, kDone);
                lastThumbnail = drawn->thumbnail;
                lastTile = &job;
                step();
            }
            if (!job.slotPicture.isEmpty()) {
                photos.setCell(r, kCropState, kDone);
                step();
            }
        }
        if (damaged) {
            // The pictures of this round go; the album and the draws are as
            // they were before it, and the round starts again without the photo.
            drawing.settle(kPhotoTimeoutMs);
            removeRoundPictures(*jobs);
            mainBefore.restore();
            windowBefore.restore();
            fallbackBefore.restore();
            continue;
        }
        keepDraws();
        // The tile folder's capture picture holds the last tile's photo, as it
        // did when the tiles were drawn one after the other through it.
        if (lastTile) {
            const QString capture = paths_.path(kTileFolder + QStringLiteral("tp_slt_1.rar"));
            if (lastThumbnail.isNull() || !writeWorkingPicture(lastThumbnail, capture, "BMP")) {
                removeRoundPictures(*jobs);
                return abandon({cannotWriteTile(*lastTile, capture)});
            }
        }
        break;
    }
    rebuildPhotoList(main_);
    result.added = photos.count() - before;
    return finish();
}

bool writeTilePicture(Board& main, const WorkPaths& paths, int row, const QImage& thumbnail, QString* error) {
    const Table& photos = main.table(kPhotoTable);
    const int tile = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt());
    const QString capture = paths.path(kTileFolder + QStringLiteral("tp_slt_1.rar"));
    RowPictures job;
    job.name = photos.cell(row, kName);
    QDir().mkpath(paths.path(kTileFolder));
    if (thumbnail.isNull() || !writeWorkingPicture(thumbnail, capture, "BMP")) {
        *error = cannotWriteTile(job, capture);
        return false;
    }
    const QString tileFile = paths.path(kTileFolder + QStringLiteral("tp_slt_1_%1.png").arg(row + 1));
    if (!writeWorkingPicture(TileArtwork(paths, tile).compose(thumbnail, job.name), tileFile, "PNG")) {
        *error = cannotWriteTile(job, tileFile);
        return false;
    }
    return true;
}

bool writeAutomaticCrop(const Board& main, const QString& folderPrefix, const WorkPaths& paths, int row,
                        const CropSettings& crop, QString* error) {
    const QString message =
        drawRowPictures(slotPictureJob(*main.findTable(kPhotoTable), folderPrefix, paths, row, crop), nullptr).error;
    if (!message.isEmpty()) *error = message;
    return message.isEmpty();
}

struct AutomaticCrops::Jobs {
    std::map<int, int> index;  // row -> job
    std::shared_ptr<std::vector<RowPictures>> pictures = std::make_shared<std::vector<RowPictures>>();
    std::unique_ptr<OrderedJobs<DrawnRow>> running;
};

AutomaticCrops::AutomaticCrops(const Board& main, const QString& folderPrefix, const WorkPaths& paths,
                               const std::vector<int>& rows, const CropSettings& crop, int workers)
    : jobs_(std::make_unique<Jobs>()) {
    const Table& photos = *main.findTable(kPhotoTable);
    for (int row : rows) {
        jobs_->index[row] = int(jobs_->pictures->size());
        jobs_->pictures->push_back(slotPictureJob(photos, folderPrefix, paths, row, crop));
    }
    // A file that two rows name (a damaged album) is drawn when its row is
    // taken, so the rows write it one after the other, as they always did.
    std::map<QString, int> named;
    for (int r = 0; r < photos.count(); ++r)
        ++named[slotPictureJob(photos, folderPrefix, paths, r, crop).slotPicture];
    for (const RowPictures& job : *jobs_->pictures)
        if (named[job.slotPicture] > 1) return;
    const auto pictures = jobs_->pictures;
    jobs_->running = std::make_unique<OrderedJobs<DrawnRow>>(
        photoPool(workers), int(pictures->size()),
        [pictures](int i) { return drawRowPictures((*pictures)[size_t(i)], nullptr); });
}

AutomaticCrops::~AutomaticCrops() {
    // Nothing may go on writing into working folders the caller moves on to.
    if (jobs_->running) jobs_->running->settle(kPhotoTimeoutMs);
}

QString AutomaticCrops::take(int row, const std::function<void()>& pump) {
    const auto it = jobs_->index.find(row);
    if (it == jobs_->index.end()) return QStringLiteral("相片第 %1 行没有要画的剪裁").arg(row + 1);
    const RowPictures& job = (*jobs_->pictures)[size_t(it->second)];
    if (!jobs_->running) return drawRowPictures(job, nullptr).error;
    const std::optional<DrawnRow> drawn = jobs_->running->take(it->second, pump, kPhotoTimeoutMs);
    return drawn ? drawn->error : timedOut(readableFileName(job.file));
}

void rebuildPhotoList(Board& main) {
    Table& photos = main.table(kPhotoTable);
    Table& list = main.table(kPhotoList);
    list.captions = photoListCaptions();
    photos.captions = photoTableCaptions();
    list.clear();
    for (int r = 0; r < photos.count(); ++r) {
        photos.setCell(r, kNumber, QString::number(r + 1));
        list.addRow({QString::number(r + 1), photos.cell(r, kName), asciiLower(photos.cell(r, kExtension)),
                     photos.cell(r, kWidth), photos.cell(r, kHeight),
                     photos.cell(r, kOrientation) == kLandscape ? QStringLiteral("横照片") : QStringLiteral("竖照片"),
                     QStringLiteral("已绑定"), readablePath(photos.cell(r, kPath))});
    }
}

void copyFirstPhotoToExportFolders(Board& main, const WorkPaths& paths) {
    const Table& photos = main.table(kPhotoTable);
    if (photos.count() == 0) return;
    const QString source = photos.cell(0, kPath);
    const QString fileName = photos.cell(0, kName) + photos.cell(0, kExtension);
    if (!isPlainFileName(fileName)) return;
    if (QFileInfo(paths.path(QStringLiteral("file"))).isDir()) {
        QFile::remove(paths.path(QStringLiteral("file/")) + fileName);
        copyNative(source, paths.path(QStringLiteral("file/")) + fileName);
    }
    if (QFileInfo(paths.path(QStringLiteral("folder"))).isDir()) {
        IniFile ini;
        ini.setValue(QStringLiteral("folder"), QStringLiteral("folder"), photos.cell(0, kName));
        ini.save(paths.path(QStringLiteral("folder/folder.ini")));
        const QString copyFolder = paths.path(QStringLiteral("folder/")) + photos.cell(0, kName);
        if (isPlainFileName(photos.cell(0, kName))) {
            QDir().mkpath(copyFolder);
            QFile::remove(copyFolder + QLatin1Char('/') + fileName);
            copyNative(source, copyFolder + QLatin1Char('/') + fileName);
        }
    }
}

}  // namespace kvm::photos
