/*
 * Loads an album file through readAlbumFile and absurdValues, reads back the crop choices it was
 * saved with, and makes its data the current album. openAlbum checks every photo row's template
 * against the library before anything is cleared, so a refused album leaves the working folders as
 * they were. Only then does it empty the working tree, apply the boards, write the stored tiles
 * back and drop those isSoundTile rejects. It then expands template instances, draws each photo's
 * slot picture and draws song and lyric tiles that were not stored. Last, it deletes rows whose
 * media are missing, from the highest row down. Progress and event pumping go through the optional
 * hooks.
 */
#include "albumfile/album_open.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "albumfile/album_file.h"
#include "albumfile/album_values.h"
#include "albumfile/tile_repair.h"
#include "album/karaoke_rows.h"
#include "album/media_lists.h"
#include "album/photo_columns.h"
#include "core/board.h"
#include "core/working_tree.h"
#include "core/work_paths.h"
#include "media/media_deletion.h"
#include "media/media_tiles.h"
#include "photos/chosen_crop.h"
#include "photos/crop_frame.h"
#include "photos/photo_deletion.h"
#include "photos/photo_import.h"
#include "templates/matching.h"
#include "templates/template_library.h"
#include "core/native_path.h"

namespace kvm::albumfile {

using namespace kvm::photos;

namespace {

// Slot pictures of photos that are gone are drawn black, so the template
// instance they share with other photos still plays.
void drawBlankSlot(const Table& photos, int row, const WorkPaths& paths) {
    // A width or height cell that is not a positive number becomes 1, so the picture is never
    // empty; "0" and "abc" both give 1.
    const QSize slot(std::max(1, photos.cell(row, kSlotWidth).toInt()), std::max(1, photos.cell(row, kSlotHeight).toInt()));
    // boundedTo caps each side at 4096 and keeps the smaller one, so a saved 5000 x 300 slot
    // becomes 4096 x 300.
    QImage blank(slot.boundedTo(QSize(4096, 4096)), QImage::Format_RGB32);
    blank.fill(Qt::black);
    blank.save(photos::slotPicturePath(photos, row, paths), "JPG", 90);
}

}  // namespace

// The file is read into a local first, so `data` keeps its old contents when either the read or
// the value check rejects the file.
bool loadAlbumFile(const QString& path, AlbumData* data, QString* error) {
    AlbumData read;
    if (!readAlbumFile(path, &read, error)) return false;
    // absurdValues gives a non-empty reason when a value cannot be used; that reason follows the
    // file's name in the message.
    const QString absurd = absurdValues(read);
    if (!absurd.isEmpty()) {
        *error = QStringLiteral("相册文件“%1”已损坏：%2。")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), absurd);
        return false;
    }
    *data = std::move(read);
    return true;
}

// A missing board leaves every choice at CropSettings' defaults.
photos::CropSettings savedCropSettings(const AlbumData& data, const QString& otherSettingsBoard) {
    photos::CropSettings settings;
    const auto board = data.boards.find(otherSettingsBoard);
    if (board == data.boards.end()) return settings;
    const auto& fields = board->second.fields;
    const auto landscape = fields.find(photos::kLandscapeFullScreenField);
    const auto portrait = fields.find(photos::kPortraitZoomedField);
    const auto bySubject = fields.find(photos::kBySubjectField);
    // Any stored text other than exactly "False" turns the choice on, so "True" or "1" both give
    // true; an absent field keeps the default.
    if (landscape != fields.end()) settings.landscapeFullScreen = landscape->second != QLatin1String("False");
    if (portrait != fields.end()) settings.portraitZoomed = portrait->second != QLatin1String("False");
    // Files from before the crop by subject keep the pictures they were made with.
    settings.bySubject = bySubject != fields.end() && bySubject->second != QLatin1String("False");
    return settings;
}

OpenOutcome openAlbum(const AlbumData& data, const MediaPlaces& places, const AlbumBoards& boards,
                      const WorkPaths& paths, const OpenHooks& hooks) {
    OpenOutcome outcome;
    // pump does nothing when no hook is set, so callers may leave it out.
    auto pump = [&] {
        if (hooks.pump) hooks.pump();
    };
    // Templates come from the library only: a row names one, and the
    // library's own file of that name is expanded. Checked before anything
    // is cleared, so an album that cannot open leaves the current one.
    std::vector<QString> movies;
    {
        std::set<QString> absent;
        const auto saved = data.boards.find(boards.main->windowName());
        const std::vector<QStringList>* rows = nullptr;
        // A saved main board with no photo table leaves `rows` null: no template is checked and
        // `movies` stays empty.
        if (saved != data.boards.end() && saved->second.tables.count(kPhotoTable)) rows = &saved->second.tables.at(kPhotoTable);
        if (rows) {
            const Table& library = boards.main->table(library::kTemplateTable);
            for (const QStringList& row : *rows) {
                QString named = row.value(kMoviePackage);
                // A name saved under the program-folder mark is rebuilt on the current program
                // folder before the library is searched.
                if (named.startsWith(kProgramFolderMark)) named = paths.folder() + named.mid(kProgramFolderMark.size());
                // `movies` gets one entry per saved row, in row order, empty where the library has
                // no match; they are written back by index once the boards are applied.
                movies.push_back(libraryMovie(library, named));
                // The set drops repeated names and sorts them; each is cut to 100 characters for
                // the message.
                if (movies.back().isEmpty()) absent.insert(readableFileName(named).left(100));
            }
        }
        if (!absent.empty()) {
            const QStringList names(absent.begin(), absent.end());
            outcome.error = QStringLiteral("相册用到的模板不在本软件的模板库中：%1").arg(names.join(QStringLiteral("，")));
            return outcome;
        }
    }
    // cleanWorkingTreeAtStart returns what it could not remove; only the first is shown, and from
    // here on the working folders have been emptied.
    const QStringList failed = cleanWorkingTreeAtStart(paths, hooks.pump);
    if (!failed.isEmpty()) {
        outcome.error = QStringLiteral("无法清空工作文件夹：%1").arg(QDir::toNativeSeparators(failed.first()));
        return outcome;
    }
    applyAlbum(data, boards, paths, places);
    Board& main = *boards.main;
    Table& photosTable = main.table(kPhotoTable);
    // Bounded by both counts, so photo rows past the saved ones keep the package cell applyAlbum
    // gave them.
    for (int r = 0; r < photosTable.count() && r < int(movies.size()); ++r) photosTable.setCell(r, kMoviePackage, movies[size_t(r)]);
    const std::set<QString> missing(places.missing.begin(), places.missing.end());

    // The tiles come back as they were saved, so the areas show at once.
    std::set<QString> tilesWritten;
    // A tile counts as written only when the whole picture reached the disk; a failed open or a
    // short write leaves it out, so it is drawn again later.
    for (const auto& [relative, bytes] : data.tiles) {
        const QString file = paths.path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) tilesWritten.insert(relative);
    }
    // A tile that does not decode, or is larger than a tile, would show as
    // an empty gap: it is drawn again below, from its photo or medium.
    const QString photoTiles = QStringLiteral("smxcwjj/tp_wj/tp_slt_1/");
    // Photo tiles are checked against the board's photo width, at least 1; song and lyric tiles
    // against kMediaTileWidth.
    const int photoSide = std::max(1, main.text(QStringLiteral("Edit_xiangpian_Width")).toInt());
    // erase returns the next element, so the loop advances either by erasing or by ++it, never
    // both.
    for (auto it = tilesWritten.begin(); it != tilesWritten.end();) {
        if (isSoundTile(paths.path(*it), it->startsWith(photoTiles) ? photoSide : audio::kMediaTileWidth)) {
            ++it;
            continue;
        }
        // The file is removed as well as its name, so the redraw tests below treat it as never
        // stored.
        QFile::remove(paths.path(*it));
        it = tilesWritten.erase(it);
    }

    Table& music = main.table(audio::kMusicTable);
    Table& lyrics = main.table(audio::kLyricTable);
    // One step per photo, song and lyric row plus one for the template step; 3 photos, 2 songs and
    // 1 lyric give 7, and advance is called exactly that often.
    const int steps = photosTable.count() + music.count() + lyrics.count() + 1;
    int step = 0;
    auto advance = [&] {
        ++step;
        if (hooks.progress) hooks.progress(std::min(step, steps), steps);
        pump();
    };
    if (hooks.progress) hooks.progress(0, steps);

    // Template instances are expanded again from the library, in the rows'
    // own order and with their own template: no new draw.
    if (photosTable.count() > 0 && boards.importWindow) {
        // Every row is marked not done before the template folders are prepared; each row is set
        // done again after its slot is drawn.
        for (int r = 0; r < photosTable.count(); ++r) photosTable.setCell(r, kTileState, kNotDone);
        boards.importWindow->setText(matching::kFirstImport, QStringLiteral("kai"));
        outcome.problems << matching::prepareTemplateFolders(main, *boards.importWindow, paths, hooks.pump);
    }
    advance();

    // The crop choices are read from the settings window's board, or from the board "TForm17" when
    // there is no such window.
    const photos::CropSettings crop = savedCropSettings(data, boards.otherSettings ? boards.otherSettings->windowName()
                                                                                   : QStringLiteral("TForm17"));
    // Photos added to the album later are cropped as its own were.
    if (boards.otherSettings)
        boards.otherSettings->setText(photos::kBySubjectField,
                                      crop.bySubject ? QStringLiteral("True") : QStringLiteral("False"));
    const QString prefix = slotFolderPrefix(paths);
    // The import window gets the slot folder prefix only when there are photos; otherwise it is
    // cleared.
    if (boards.importWindow) boards.importWindow->setText(matching::kFolderPrefix, photosTable.count() > 0 ? prefix : QString());
    std::vector<int> goneRows;
    // The automatic crops are drawn on the photo workers meanwhile; crops
    // chosen by hand change their rows and tiles, so they stay on this thread.
    std::vector<int> automaticRows;
    // The same two tests as the loop below pick these rows, so AutomaticCrops works on exactly the
    // rows that reach take().
    for (int r = 0; r < photosTable.count(); ++r)
        if (!missing.count(photosTable.cell(r, kPath)) && !photos::chosenFrame(photosTable, r, crop))
            automaticRows.push_back(r);
    photos::AutomaticCrops automatic(main, prefix, paths, automaticRows, crop);
    for (int r = 0; r < photosTable.count(); ++r) {
        QString error;
        bool drawn = false;
        if (missing.count(photosTable.cell(r, kPath))) {
            drawBlankSlot(photosTable, r, paths);
            goneRows.push_back(r);
        } else if (const auto frame = photos::chosenFrame(photosTable, r, crop)) {
            drawn = photos::applyChosenCrop(main, paths, r, *frame, crop, &error);
        } else {
            // take gives the row's result as an error text, empty when the crop was drawn.
            error = automatic.take(r, hooks.pump);
            drawn = error.isEmpty();
            QString tileError;
            // The photo tile is drawn again only when its stored file did not survive; row 0 looks
            // for the name ending tp_slt_1_1.png.
            if (drawn && !tilesWritten.count(photoTiles + QStringLiteral("tp_slt_1_%1.png").arg(r + 1)) &&
                !redrawPhotoTile(main, paths, r, &tileError))
                outcome.problems << tileError;
        }
        // A failure that gives a reason is handled like a missing photo: black slot, row listed
        // for deletion or refill. A false result with no reason leaves the row as it is.
        if (!drawn && !error.isEmpty()) {
            outcome.problems << error;
            drawBlankSlot(photosTable, r, paths);
            goneRows.push_back(r);
        }
        photosTable.setCell(r, kTileState, kDone);
        photosTable.setCell(r, kCropState, kDone);
        advance();
    }
    photos::rebuildPhotoList(main);

    // Songs and lyrics whose tiles were not in the file get them drawn.
    for (auto [table, kind, nameColumn] :
         {std::tuple{&music, audio::TileKind::Music, static_cast<int>(audio::kMusicName)},
          std::tuple{&lyrics, audio::TileKind::Lyric, static_cast<int>(audio::kLyricName)}}) {
        std::unique_ptr<audio::MediaTileMaker> maker;
        for (int r = 0; r < table->count(); ++r) {
            // A tile is stored when a written name equals the base or starts with it and a dot, so
            // row 1's tile does not match row 10's.
            const QString base = audio::tileBaseName(kind, r + 1);
            const bool stored = std::any_of(tilesWritten.begin(), tilesWritten.end(),
                                            [&](const QString& t) { return t.startsWith(base + QLatin1Char('.')) || t == base; });
            if (!stored) {
                // The tile maker is made only for the first row whose tile must be drawn, once per
                // table.
                if (!maker) maker = std::make_unique<audio::MediaTileMaker>(paths, kind);
                maker->compose(r + 1, table->cell(r, nameColumn));
            }
            advance();
        }
    }

    // What was not found goes as the user's own deletion would take it.
    QString problem;
    // Rows are removed from the last to the first, so rows not yet visited keep their indices;
    // column 3 is compared with the missing paths.
    for (int r = music.count() - 1; r >= 0; --r)
        if (missing.count(music.cell(r, 3)) && !audio::deleteSong(main, paths, r, &problem)) outcome.problems << problem;
    for (int r = lyrics.count() - 1; r >= 0; --r)
        if (missing.count(lyrics.cell(r, 3)) && !audio::deleteLyric(main, paths, r, &problem)) outcome.problems << problem;
    Table& karaoke = main.table(audio::kKaraokeTable);
    for (int r = karaoke.count() - 1; r >= 0; --r)
        if (missing.count(karaoke.cell(r, audio::kKscPath))) karaoke.deleteRow(r);
    // goneRows was filled in ascending order, so walking it backwards deletes the highest row
    // first.
    for (auto it = goneRows.rbegin(); it != goneRows.rend(); ++it) {
        const int r = *it;
        if (photos::deletionNeed(main, r) == photos::DeletionNeed::RemovesInstance) {
            if (!photos::deletePhotos(main, paths, {r}, &problem)) outcome.problems << problem;
        } else {
            const std::vector<int> candidates = photos::refillCandidates(main, r);
            // The first candidate that is not itself gone refills the slot; when none remains, or
            // the refill fails, the slot stays black and the user is told.
            const auto usable = std::find_if(candidates.begin(), candidates.end(), [&](int c) {
                return std::find(goneRows.begin(), goneRows.end(), c) == goneRows.end();
            });
            if (usable == candidates.end() ||
                !photos::refillFromAlbumPhoto(main, paths, r, *usable, &problem, crop.bySubject))
                outcome.problems << QStringLiteral("相片“%1”找不到了，它在模板中的位置显示为黑色。")
                                        .arg(readableFileName(photosTable.cell(r, kPath)));
        }
    }
    // Every path in places.missing is listed, whether or not a row used it.
    for (const QString& file : places.missing) outcome.leftOut << readablePath(file);
    photos::rebuildPhotoList(main);
    // ok is true even when problems were collected; only `error` means nothing opened.
    outcome.ok = true;
    return outcome;
}

}  // namespace kvm::albumfile
