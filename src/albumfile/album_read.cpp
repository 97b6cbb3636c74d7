/*
 * Reads an album file with bounded memory and effort and turns it into AlbumData. readAlbumFile
 * checks the file's header, refuses a file with a journal, WAL or shared-memory file beside it,
 * and opens it through GuardedDatabase with a cap on each value's size. Reader then checks that
 * the schema is exactly the program's own, runs quick_check and reads user_version. Next it counts
 * each table's rows against its limit before any row is read, then reads facts, fields, table
 * rows, line lists, media (version 2 only) and tiles in that order. Every text passes tooLong,
 * which also keeps a total over the whole file; the first problem found stops reading and becomes
 * the message.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <map>
#include <set>
#include <sqlite3.h>

#include "albumfile/album_file.h"
#include "albumfile/album_schema.h"
#include "albumfile/guarded_sqlite.h"

namespace kvm::albumfile {

namespace {

// Tiles come back only under the names the program gives them: photo,
// song and lyric tile number N in its own tile folder.
bool isTilePath(const QString& path) {
    // The backreference ties the file's number to its folder: tp_slt_2/tp_slt_2_7.png matches,
    // tp_slt_2/tp_slt_3_7.png does not. Numbers run 1 to 999999 with no leading zero, and the
    // extension may be absent.
    static const QRegularExpression name(
        QStringLiteral("^smxcwjj/tp_wj/tp_slt_([123])/tp_slt_\\1_[1-9][0-9]{0,5}(\\.(png|bmp|jpg))?$"));
    return name.match(path).hasMatch();
}

// True for an empty or absolute path, or one that climbs out after cleaning: "a/../../x" cleans to
// "../x" and leaves, "a/../x" cleans to "x" and stays, and "..x" stays because it is a name, not
// "..".
bool leavesFolder(const QString& relative) {
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) return true;
    const QString clean = QDir::cleanPath(relative);
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

// No value the program writes comes near this; a longer one stops the query
// before it is copied.
constexpr int kMaxValueBytes = kMaxTileBytes + 1024;

// `problem` becomes non-empty at the first content fault and is shown to the user; `unreadable`
// marks a file that is not readable as an album at all and gets the general message; `chars`
// totals every text read so far.
struct Reader {
    GuardedDatabase& db;
    AlbumData out;
    QString problem;  // what is wrong with the content, for the user
    bool unreadable = false;
    qint64 chars = 0;

    // After a query: false when it stopped short, with the reason.
    bool ran() {
        switch (db.failure()) {
            case GuardedDatabase::Failure::None: return true;
            case GuardedDatabase::Failure::Budget: problem = QStringLiteral("读取它的查询没有在限定的步数内结束"); break;
            case GuardedDatabase::Failure::TooBig: problem = QStringLiteral("其中有过大的数据"); break;
            case GuardedDatabase::Failure::Unreadable: unreadable = true; break;
        }
        return false;
    }
    // True when prepare succeeds; otherwise the result is that of ran().
    bool query(const char* sql) { return db.prepare(sql) || ran(); }

    // The single-text cap is tested before the running total, so a 70000-character value is named
    // by its own length; the total spans all tables read.
    bool tooLong(const QString& text) {
        if (text.size() > kMaxCellChars) {
            problem = QStringLiteral("其中有过长的文字（%1 个字符）").arg(text.size());
            return true;
        }
        chars += text.size();
        if (chars > kMaxTextInAll) {
            problem = QStringLiteral("其中的文字合计过多（超过 %1 个字符）").arg(kMaxTextInAll);
            return true;
        }
        return false;
    }

    // Only the program's own tables, as it creates them, and their keys.
    bool schemaIsOurs(bool* hasMedia) {
        // sqlite_master lists every table, index, view and trigger in the file, so anything not
        // created by kAlbumTables is seen here.
        if (!query("SELECT type, name, tbl_name, sql FROM sqlite_master")) return false;
        std::set<QString> tables;
        while (db.next()) {
            const QString type = db.text(0), name = db.text(1), table = db.text(2), sql = db.text(3);
            bool ours = false;
            for (const AlbumTable& t : kAlbumTables) {
                if (table != QLatin1String(t.name)) continue;
                // A table must have its own name and exactly the CREATE text the program uses; an
                // index is accepted only when its sql is NULL and its name starts with
                // sqlite_autoindex_, its table and an underscore, as SQLite names the indexes it
                // makes for keys.
                ours = type == QLatin1String("table") ? name == table && sql == QLatin1String(t.create)
                                                      : type == QLatin1String("index") && db.columnType(3) == SQLITE_NULL &&
                                                            name.startsWith(QStringLiteral("sqlite_autoindex_") + table + '_');
            }
            if (!ours) {
                // Unknown entries are named by kind; any type other than view, trigger or index is
                // called a table.
                const QString kind = type == QLatin1String("view")      ? QStringLiteral("视图")
                                     : type == QLatin1String("trigger") ? QStringLiteral("触发器")
                                     : type == QLatin1String("index")   ? QStringLiteral("索引")
                                                                        : QStringLiteral("表");
                problem = QStringLiteral("其中有本软件不会写入的%1“%2”").arg(kind, name.left(100));
                return false;
            }
            if (type == QLatin1String("table")) tables.insert(name);
        }
        if (!ran()) return false;
        // Every table but media must be present; media is allowed to be absent here because
        // version 1 files lack it, and read() requires it for version 2.
        for (const AlbumTable& t : kAlbumTables)
            if (!tables.count(QLatin1String(t.name)) && QLatin1String(t.name) != QLatin1String("media")) {
                unreadable = true;
                return false;
            }
        *hasMedia = tables.count(QStringLiteral("media")) > 0;
        return true;
    }

    // Counted before anything is read: the limit names the file's table.
    bool rowsWithin(const char* table, qint64 limit) {
        // The table name is spliced into the SQL; read() passes only fixed names.
        if (!query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)).toUtf8().constData())) return false;
        // A count query with no row reads as 0 rows.
        const qint64 rows = db.next() ? db.integer(0) : 0;
        if (!ran()) return false;
        if (rows > limit) {
            problem = QStringLiteral("表“%1”的行数过多（%2 行，最多 %3 行）").arg(QLatin1String(table)).arg(rows).arg(limit);
            return false;
        }
        return true;
    }

    // The file is accepted only when some row pairs "program" with the program's own name;
    // "collected" is true only for the value "1", and of repeated rows the last read wins.
    bool readFacts() {
        if (!query("SELECT key, value FROM album")) return false;
        bool ours = false;
        while (db.next()) {
            const QString key = db.text(0), value = db.text(1);
            if (tooLong(key) || tooLong(value)) return false;
            if (key == QLatin1String("program") && value == QLatin1String("Kalvimo2017")) ours = true;
            if (key == QLatin1String("collected")) out.collected = value == QLatin1String("1");
        }
        if (!ran()) return false;
        if (!ours) problem = QStringLiteral("它不是本软件的相册文件");
        return ours;
    }

    bool readFields() {
        if (!query("SELECT board, name, value FROM fields")) return false;
        while (db.next()) {
            const QString board = db.text(0), name = db.text(1), value = db.text(2);
            if (tooLong(board) || tooLong(name) || tooLong(value)) return false;
            // A repeated board and field name keeps the later value.
            out.boards[board].fields[name] = value;
        }
        return ran();
    }

    // The text must be a JSON array of strings only; the loop stops at the first non-string, so
    // ["a", 1] yields 1 cell for 2 elements and is rejected. On failure `problem` is set and an
    // empty list returned, which callers tell apart by `problem`.
    QStringList cellsOf(const QString& text, const QString& table) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        QStringList cells;
        if (doc.isArray())
            for (const QJsonValue& v : doc.array()) {
                if (!v.isString()) break;
                cells << v.toString();
            }
        if (!doc.isArray() || cells.size() != doc.array().size()) {
            problem = QStringLiteral("表“%1”中有无法读取的行").arg(table.left(100));
            return {};
        }
        return cells;
    }

    // Rows are kept by position; positions must run 0 ... n - 1 in a table.
    bool readTableRows() {
        // Rows are grouped per board and table, each group ordered by position in a sorted map.
        std::map<std::pair<QString, QString>, std::map<qint64, QString>> tables;
        if (!query("SELECT board, table_name, position, cells FROM table_rows")) return false;
        while (db.next()) {
            const QString board = db.text(0), table = db.text(1), cells = db.text(3);
            if (tooLong(board) || tooLong(table) || tooLong(cells)) return false;
            auto& rows = tables[{board, table}];
            // A repeated position makes emplace fail and is reported as a break in the numbering;
            // the per-table limit is checked on each insert.
            if (!rows.emplace(db.integer(2), cells).second || rows.size() > size_t(kMaxRowsPerTable)) {
                problem = rows.size() > size_t(kMaxRowsPerTable)
                              ? QStringLiteral("表“%1”的行数过多（超过 %2 行）").arg(table.left(100)).arg(kMaxRowsPerTable)
                              : QStringLiteral("表“%1”的行号不连续").arg(table.left(100));
                return false;
            }
        }
        if (!ran()) return false;
        for (auto& [key, rows] : tables) {
            // With no repeats, a first position 0 and a last position n - 1 prove the numbering
            // runs 0 ... n - 1: positions {0, 1, 3} end at 3 where 2 is needed.
            if (rows.begin()->first != 0 || rows.rbegin()->first != qint64(rows.size()) - 1) {
                problem = QStringLiteral("表“%1”的行号不连续").arg(key.second.left(100));
                return false;
            }
            auto& target = out.boards[key.first].tables[key.second];
            for (auto& [position, text] : rows) {
                QStringList cells = cellsOf(text, key.second);
                if (!problem.isEmpty()) return false;
                target.push_back(std::move(cells));
                // The JSON text is released once its cells are kept, so the raw copy and the
                // parsed rows are not both held for the whole table.
                text.clear();
            }
        }
        return true;
    }

    bool readLines() {
        std::map<std::pair<QString, QString>, std::map<qint64, QString>> lists;
        if (!query("SELECT board, list_name, position, line FROM line_lists")) return false;
        while (db.next()) {
            const QString board = db.text(0), list = db.text(1), line = db.text(3);
            if (tooLong(board) || tooLong(list) || tooLong(line)) return false;
            // Lines are ordered by position; a repeated position keeps the later line.
            lists[{board, list}][db.integer(2)] = line;
        }
        if (!ran()) return false;
        for (const auto& [key, lines] : lists) {
            QStringList& target = out.boards[key.first].lines[key.second];
            for (const auto& [position, line] : lines) target << line;
        }
        return true;
    }

    bool readMedia() {
        if (!query("SELECT absolute_path, relative_path FROM media")) return false;
        while (db.next()) {
            MediaRef ref{db.text(0), db.text(1)};
            if (tooLong(ref.absolutePath) || tooLong(ref.relativePath)) return false;
            // Relative paths are checked only in a collected album, whose media must lie in its
            // own folder.
            if (out.collected && leavesFolder(ref.relativePath)) {
                problem = QStringLiteral("其中的路径“%1”指向相册文件夹之外").arg(ref.relativePath.left(200));
                return false;
            }
            out.media.push_back(ref);
        }
        return ran();
    }

    bool readTiles() {
        // Names and sizes first: the pictures are read only when all fit.
        if (!query("SELECT path, length(picture) FROM tiles")) return false;
        qint64 bytes = 0;
        while (db.next()) {
            const QString path = db.text(0);
            const qint64 size = db.integer(1);
            // The size is length(picture), taken before the picture is read, so an oversized tile
            // is rejected without copying it.
            if (!isTilePath(path) || size > kMaxTileBytes) {
                problem = QStringLiteral("其中的缩略图“%1”不合要求").arg(path.left(200));
                return false;
            }
            bytes += size;
        }
        if (!ran()) return false;
        if (bytes > kMaxTileBytesInAll) {
            // The size is shown in whole MB, rounded down.
            problem = QStringLiteral("表“tiles”中的缩略图合计过大（%1 MB）").arg(bytes / (1024 * 1024));
            return false;
        }
        if (!query("SELECT path, picture FROM tiles")) return false;
        while (db.next()) out.tiles[db.text(0)] = db.blob(1);
        return ran();
    }

    bool read(int version, bool hasMedia) {
        // A version 2 or later file must have the media table.
        if (version >= 2 && !hasMedia) {
            unreadable = true;
            return false;
        }
        // Every table is counted before any row is read, so an oversized table stops the read
        // before its rows are copied.
        const std::pair<const char*, qint64> limits[] = {{"album", kMaxFactRows},       {"fields", kMaxFieldRows},
                                                         {"table_rows", kMaxRowsInAll}, {"line_lists", kMaxRowsInAll},
                                                         {"tiles", kMaxTileRows}};
        for (const auto& [table, limit] : limits)
            if (!rowsWithin(table, limit)) return false;
        if (version >= 2 && !rowsWithin("media", kMaxMediaRows)) return false;
        // && stops at the first reader that fails, leaving its reason in `problem` or
        // `unreadable`.
        return readFacts() && readFields() && readTableRows() && readLines() && (version < 2 || readMedia()) &&
               readTiles();
    }
};

QString named(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}  // namespace

bool readAlbumFile(const QString& path, AlbumData* data, QString* error) {
    const QString shown = named(path);
    QFile file(path);
    // A folder, a missing path or a file that cannot be opened all give this message, before
    // SQLite sees the path.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开相册文件“%1”。").arg(shown);
        return false;
    }
    // SQLite would open any file and make an empty database of a missing one;
    // the header says whether this is a database at all, and one the program
    // wrote: rollback journal (bytes 18 and 19 are 1), never WAL.
    const QByteArray head = file.read(100);
    const qint64 size = file.size();
    file.close();
    // The first 16 bytes are SQLite's fixed header text; a file shorter than 100 bytes of header
    // or 512 in all is rejected.
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)) || head[18] != 1 || head[19] != 1 ||
        size < 512) {
        *error = QStringLiteral("“%1”不是相册文件，或已损坏。").arg(shown);
        return false;
    }
    // A journal beside the file means a write was cut short or the file is
    // not as the program left it; it is never applied.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // For a.kvmalbum the files a.kvmalbum-journal, a.kvmalbum-wal and a.kvmalbum-shm are
        // looked for.
        const QString beside = QFileInfo(path).absoluteFilePath() + QLatin1String(suffix);
        if (QFileInfo::exists(beside)) {
            *error = QStringLiteral("相册文件“%1”旁边有未完成的日志文件“%2”，相册没有打开。请先移走这个日志文件。")
                         .arg(shown, QDir::toNativeSeparators(beside));
            return false;
        }
    }
    GuardedDatabase db;
    QString detail;
    Reader r{db, {}, {}, false, 0};
    int version = -1;
    bool ok = false;
    // The schema first: checking the rows may already compute what a
    // table of the file's own making defines.
    bool hasMedia = false;
    // quick_check must answer "ok" as its first row; any other answer, like a failed open or a
    // foreign schema, leaves ok false.
    if (db.open(path, kMaxValueBytes, &detail) && r.schemaIsOurs(&hasMedia) && db.prepare("PRAGMA quick_check") &&
        db.next() && db.text(0) == QLatin1String("ok")) {
        db.prepare("PRAGMA user_version");
        if (db.next()) version = int(db.integer(0));
        // A version outside 1 ... kSchemaVersion leaves ok false without reading any row.
        if (version >= 1 && version <= kSchemaVersion) ok = r.read(version, hasMedia);
    } else if (r.problem.isEmpty()) {
        // Records why the open or check failed, unless the schema test already named a problem.
        r.ran();
    }
    // A newer version is reported first, then a named content problem, then the general message;
    // version 0 gets the general one.
    if (!ok) {
        if (version > kSchemaVersion)
            *error = QStringLiteral("这个相册文件来自更新的版本：“%1”。请用新版本的本软件打开它。").arg(shown);
        else if (!r.problem.isEmpty())
            *error = QStringLiteral("相册文件“%1”已损坏：%2。").arg(shown, r.problem);
        else
            *error = QStringLiteral("“%1”不是相册文件，或已损坏。").arg(shown);
        return false;
    }
    *data = std::move(r.out);
    return true;
}

}  // namespace kvm::albumfile
