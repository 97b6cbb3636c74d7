/*
 * Turns the album's boards into an AlbumData and back again. captureAlbum copies the listed
 * setting fields, each non-program table and line list, and optionally small tile files, storing
 * paths under the program's smxcwjj tree with kProgramFolderMark. mediaFiles reads the media paths
 * from fixed columns of that data. When an album is opened, locateMedia finds where each medium is
 * now, and applyAlbum clears and refills the boards, undoing the mark and swapping in the places
 * found. applyAlbum therefore needs the MediaPlaces that locateMedia built from the same data.
 */
#include "albumfile/album_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <set>

#include "album/karaoke_rows.h"
#include "album/lyric_type.h"
#include "album/media_lists.h"
#include "album/photo_columns.h"
#include "lyrics/lrc_reader.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "photos/photo_import.h"
#include "templates/matching.h"
#include "templates/template_library.h"
#include "core/native_path.h"

namespace kvm::albumfile {

using namespace kvm::photos;
using audio::kLyricTypeField;

namespace {

// The main board's fields that are album settings; the others are the
// window's own state (selection, hover, layout) or constants.
const QStringList& mainAlbumFields() {
    // Only these fields travel with the album; any other field keeps whatever value the board has
    // when an album is applied.
    static const QStringList fields = {QStringLiteral("Edit_VCDSVCDDVD_leixing"), QStringLiteral("Edit_VCDSVCDDVD_zhishi"),
                                       QStringLiteral("Edit_huanmian_zhiliang"),  QStringLiteral("Edit_tongbu_shezhi"),
                                       matching::kCounter,                        kLyricTypeField};
    return fields;
}

// The slot pictures' folder prefix is not among them: where pictures are
// written is the program's own business, never the file's.
const QStringList& importWindowFields() {
    static const QStringList fields = {matching::kScratchCounter, matching::kFirstImport};
    return fields;
}

const QStringList& otherSettingsFields() {
    static const QStringList fields = {photos::kLandscapeFullScreenField, photos::kPortraitZoomedField,
                                       photos::kBySubjectField};
    return fields;
}

// Columns that name a medium, per table of the main board.
const std::vector<std::pair<QString, int>>& mediaColumns() {
    // Column 3 is the path column of both the music and the lyric tables.
    static const std::vector<std::pair<QString, int>> columns = {
        {kPhotoTable, kPath}, {audio::kMusicTable, 3}, {audio::kLyricTable, 3}, {audio::kKaraokeTable, audio::kKscPath}};
    return columns;
}

const QStringList& tileFolders() {
    // Paths relative to the program folder; the same prefix starts every key of data.tiles.
    static const QStringList folders = {QStringLiteral("smxcwjj/tp_wj/tp_slt_1/"), QStringLiteral("smxcwjj/tp_wj/tp_slt_2/"),
                                        QStringLiteral("smxcwjj/tp_wj/tp_slt_3/")};
    return folders;
}

// Only the program's own tree (templates, working folders) is marked; a
// photo the user keeps inside the program folder stays a medium.
QString toMark(const QString& cell, const QString& programFolder) {
    // Only the tail after the folder is kept. With program folder "/opt/kvm/",
    // "/opt/kvm/smxcwjj/a.swf" becomes kProgramFolderMark + "smxcwjj/a.swf". The prefix test works
    // only when programFolder ends with a separator.
    return cell.startsWith(programFolder + QStringLiteral("smxcwjj/")) ? kProgramFolderMark + cell.mid(programFolder.size())
                                                                      : cell;
}

QString fromMark(const QString& cell, const QString& programFolder) {
    // The mark becomes the current program folder, which may differ from the one the album was
    // saved under.
    return cell.startsWith(kProgramFolderMark) ? programFolder + cell.mid(kProgramFolderMark.size()) : cell;
}

void captureFields(const Board& board, const QStringList& names, BoardState* state, const QString& programFolder) {
    for (const QString& name : names) state->fields[name] = toMark(board.text(name), programFolder);
}

// Whether `file` lies below `folder` once every link on both is followed.
bool resolvesInside(const QString& file, const QString& folder) {
    auto real = [](const QString& path) {
        // realpath with a null buffer allocates its result with malloc, hence the free. A path
        // that cannot be resolved gives an empty array, which makes resolvesInside false.
        char* resolved = ::realpath(nativePath(path).constData(), nullptr);
        if (!resolved) return QByteArray();
        QByteArray bytes(resolved);
        ::free(resolved);
        return bytes;
    };
    const QByteArray f = real(file), d = real(folder);
    // Adding the trailing '/' keeps "/a/bc/x" from counting as inside "/a/b".
    return !f.isEmpty() && !d.isEmpty() && f.startsWith(d.endsWith('/') ? d : d + '/');
}

}  // namespace

// These tables are skipped when an album is captured and left untouched when one is applied.
bool isProgramTable(const QString& name) {
    // The lyric preview's timed lines are read again from the lyric file
    // whenever a preview chooses it.
    static const std::set<QString> names = {library::kTemplateTable, library::kLandscapeTable, library::kPortraitTable,
                                            library::kAdvancedTable, QStringLiteral("ListView_texiao_name"),
                                            audio::kTimedLyricTable};
    return names.count(name) > 0;
}

bool isProgramList(const QString& name) {
    static const std::set<QString> names = {library::kScanList, library::kNumberingList, library::kDescriptionList,
                                            library::kMovieList};
    return names.count(name) > 0;
}

QString albumSettingsText(const AlbumBoards& boards) {
    QStringList values;
    const std::pair<const Board*, const QStringList*> parts[] = {
        {boards.main, &mainAlbumFields()}, {boards.importWindow, &importWindowFields()}, {boards.otherSettings, &otherSettingsFields()}};
    for (const auto& [board, names] : parts)
        if (board)
            for (const QString& name : *names) values << board->text(name);
    // The 0x1f separator keeps neighbouring values from running together. A missing board adds no
    // values, so the text also changes when a board appears or goes.
    return values.join(QChar(0x1f));
}

AlbumData captureAlbum(const AlbumBoards& boards, const WorkPaths& paths, const QString& albumPath, bool withTiles) {
    AlbumData data;
    const QString program = paths.folder();
    // boards.main must be set. operator[] creates the state keyed by the window name.
    BoardState& main = data.boards[boards.main->windowName()];
    captureFields(*boards.main, mainAlbumFields(), &main, program);
    for (const QString& name : boards.main->tableNames()) {
        if (isProgramTable(name)) continue;
        const Table& table = boards.main->table(name);
        auto& rows = main.tables[name];
        for (int r = 0; r < table.count(); ++r) {
            QStringList cells = table.row(r);
            // Every cell goes through toMark, not only the media columns, so any cell naming a
            // file under the tree is stored marked.
            for (QString& cell : cells) cell = toMark(cell, program);
            rows.push_back(cells);
        }
    }
    for (const QString& name : boards.main->lineListNames())
        if (!isProgramList(name)) {
            QStringList lines = boards.main->lines(name);
            for (QString& line : lines) line = toMark(line, program);
            main.lines[name] = lines;
        }
    if (boards.importWindow)
        captureFields(*boards.importWindow, importWindowFields(), &data.boards[boards.importWindow->windowName()], program);
    if (boards.otherSettings)
        captureFields(*boards.otherSettings, otherSettingsFields(), &data.boards[boards.otherSettings->windowName()],
                      program);

    const QDir albumDir = QFileInfo(albumPath).absoluteDir();
    // mediaFiles reads the already-marked data, so program files never count as media. Relative
    // paths are taken from the album file's folder: album "/home/u/a" and photo
    // "/home/u/pics/1.jpg" give "pics/1.jpg".
    for (const QString& file : mediaFiles(data))
        data.media.push_back({file, albumDir.relativeFilePath(file)});

    if (withTiles)
        for (const QString& folder : tileFolders()) {
            const QDir dir(paths.path(folder));
            for (const QString& name : dir.entryList(QDir::Files)) {
                if (name.endsWith(QLatin1String(".rar"))) continue;  // the import's scratch capture
                QFile f(dir.filePath(name));
                // A file larger than 4 MiB, or one that fails to open, is left out silently. The
                // key is folder + name, so the tile can be put back into the same folder.
                if (f.size() <= 4 * 1024 * 1024 && f.open(QIODevice::ReadOnly)) data.tiles[folder + name] = f.readAll();
            }
        }
    return data;
}

QStringList mediaFiles(const AlbumData& data) {
    QStringList files;
    std::set<QString> seen;
    for (const auto& [board, state] : data.boards)
        for (const auto& [table, column] : mediaColumns()) {
            const auto rows = state.tables.find(table);
            if (rows == state.tables.end()) continue;
            for (const QStringList& row : rows->second) {
                // A row too short for the column gives an empty string, which the next check
                // skips.
                const QString file = column < row.size() ? row[column] : QString();
                // Empty cells, marked program files and repeats are skipped, so each medium is
                // listed once, at its first occurrence.
                if (file.isEmpty() || file.startsWith(kProgramFolderMark) || !seen.insert(file).second) continue;
                files << file;
            }
        }
    return files;
}

MediaPlaces locateMedia(const AlbumData& data, const QString& albumPath, const QStringList& searchFolders) {
    MediaPlaces places;
    std::map<QString, QString> relative;
    for (const MediaRef& ref : data.media) relative[ref.absolutePath] = ref.relativePath;
    const QDir albumDir = QFileInfo(albumPath).absoluteDir();
    for (const QString& file : mediaFiles(data)) {
        QStringList candidates{file};
        const QString rel = relative.count(file) ? relative[file] : QString();
        // The relative path is tried only when it really is relative; cleanPath folds any ".."
        // against the album folder.
        if (!rel.isEmpty() && !QDir::isAbsolutePath(rel)) candidates << QDir::cleanPath(albumDir.filePath(rel));
        const QString name = QFileInfo(file).fileName();
        // The third try is a file of the same name beside the album.
        candidates << albumDir.filePath(name);
        // A collected album's media are in its folder: what the file names
        // must lie there once links are followed. Folders the user chose to
        // search are the user's own.
        const int fromFile = candidates.size();
        // Search folders come last; the first candidate that is an existing file wins.
        for (const QString& folder : searchFolders) candidates << QDir(folder).filePath(name);
        QString found;
        for (int i = 0; i < candidates.size(); ++i) {
            const QString& c = candidates[i];
            if (!nativeFileInfo(c).isFile) continue;
            // For a collected album, the saved, relative and beside-the-album candidates count
            // only if they resolve inside the album folder. Candidates from search folders are
            // exempt.
            if (data.collected && i < fromFile && !resolvesInside(c, albumDir.absolutePath())) continue;
            found = c;
            break;
        }
        // A medium found at its saved place still gets an entry in found, mapping to itself.
        if (found.isEmpty())
            places.missing << file;
        else
            places.found[file] = found;
    }
    return places;
}

void applyAlbum(const AlbumData& data, const AlbumBoards& boards, const WorkPaths& paths, const MediaPlaces& places) {
    const QString program = paths.folder();
    // The mark is undone first, then the path is looked up; found's keys are unmarked paths from
    // mediaFiles. Cells that are not media pass through with only the mark undone.
    auto cellNow = [&](const QString& cell) {
        const QString inProgram = fromMark(cell, program);
        const auto moved = places.found.find(inProgram);
        return moved == places.found.end() ? inProgram : moved->second;
    };
    // An empty state for a board the file does not hold: its fields stay as they are, and its
    // tables end up cleared.
    static const BoardState none;
    auto stateOf = [&](const Board* board) -> const BoardState& {
        const auto it = data.boards.find(board->windowName());
        return it == data.boards.end() ? none : it->second;
    };
    auto applyFields = [&](Board* board, const QStringList& names) {
        if (!board) return;
        const BoardState& state = stateOf(board);
        for (const QString& name : names) {
            const auto it = state.fields.find(name);
            // Only fields present in the file are set; every other field keeps its value.
            if (it != state.fields.end()) board->setText(name, cellNow(it->second));
        }
    };

    Board& main = *boards.main;
    const BoardState& saved = stateOf(&main);
    QStringList tables = main.tableNames();
    for (const auto& entry : saved.tables)
        if (!tables.contains(entry.first)) tables << entry.first;
    for (const QString& name : tables) {
        if (isProgramTable(name)) continue;
        Table& table = main.table(name);
        // The clear comes before the lookup, so a non-program table missing from the file ends up
        // empty.
        table.clear();
        const auto rows = saved.tables.find(name);
        if (rows == saved.tables.end()) continue;
        for (QStringList cells : rows->second) {
            for (QString& cell : cells) cell = cellNow(cell);
            table.addRow(cells);
        }
    }
    for (const QString& name : main.lineListNames())
        if (!isProgramList(name)) main.lines(name).clear();
    for (const auto& [name, lines] : saved.lines) {
        if (isProgramList(name)) continue;
        QStringList& list = main.lines(name);
        for (const QString& line : lines) list << cellNow(line);
    }
    // Fields are set after the tables and lists are in place.
    applyFields(&main, mainAlbumFields());
    applyFields(boards.importWindow, importWindowFields());
    applyFields(boards.otherSettings, otherSettingsFields());
}

}  // namespace kvm::albumfile
