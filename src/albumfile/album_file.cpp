#include "albumfile/album_file.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <functional>

namespace kvm::albumfile {

namespace {

// Each open gets a connection of its own, so saves and reads on different
// threads or nested in one another never share one.
QString newConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("kvmalbum-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs `work` on a connection to `file`, then closes and removes the
// connection (Qt wants every query gone before that).
bool withDatabase(const QString& file, bool readOnly, const std::function<bool(QSqlDatabase&)>& work,
                  QString* sqlError) {
    const QString name = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (readOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *sqlError = db.lastError().text();
        } else {
            ok = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

const char* const kCreate[] = {
    "CREATE TABLE album(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE fields(board TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(board, name))",
    "CREATE TABLE table_rows(board TEXT NOT NULL, table_name TEXT NOT NULL, position INTEGER NOT NULL,"
    " cells TEXT NOT NULL, PRIMARY KEY(board, table_name, position))",
    "CREATE TABLE line_lists(board TEXT NOT NULL, list_name TEXT NOT NULL, position INTEGER NOT NULL,"
    " line TEXT NOT NULL, PRIMARY KEY(board, list_name, position))",
    "CREATE TABLE media(absolute_path TEXT PRIMARY KEY, relative_path TEXT NOT NULL)",
    "CREATE TABLE tiles(path TEXT PRIMARY KEY, picture BLOB NOT NULL)",
};

// A null QString binds as SQL NULL; the album's texts are never NULL.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

QString cellsText(const QStringList& cells) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(cells)).toJson(QJsonDocument::Compact));
}

bool writeAll(QSqlDatabase& db, const AlbumData& data, QString* sqlError) {
    QSqlQuery q(db);
    auto fail = [&](const QSqlQuery& query) {
        *sqlError = query.lastError().text();
        return false;
    };
    for (const char* statement : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"})
        if (!q.exec(QString::fromLatin1(statement))) return fail(q);
    if (!db.transaction()) {
        *sqlError = db.lastError().text();
        return false;
    }
    for (const char* statement : kCreate)
        if (!q.exec(QString::fromLatin1(statement))) return fail(q);
    if (!q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion))) return fail(q);

    QSqlQuery album(db);
    album.prepare(QStringLiteral("INSERT INTO album(key, value) VALUES(?, ?)"));
    const std::pair<QString, QString> facts[] = {{QStringLiteral("program"), QStringLiteral("Kalvimo2017")},
                                                 {QStringLiteral("collected"), data.collected ? "1" : "0"}};
    for (const auto& [key, value] : facts) {
        album.addBindValue(text(key));
        album.addBindValue(text(value));
        if (!album.exec()) return fail(album);
    }
    QSqlQuery field(db), row(db), line(db);
    field.prepare(QStringLiteral("INSERT INTO fields(board, name, value) VALUES(?, ?, ?)"));
    row.prepare(QStringLiteral("INSERT INTO table_rows(board, table_name, position, cells) VALUES(?, ?, ?, ?)"));
    line.prepare(QStringLiteral("INSERT INTO line_lists(board, list_name, position, line) VALUES(?, ?, ?, ?)"));
    for (const auto& [board, state] : data.boards) {
        for (const auto& [name, value] : state.fields) {
            field.addBindValue(text(board));
            field.addBindValue(text(name));
            field.addBindValue(text(value));
            if (!field.exec()) return fail(field);
        }
        for (const auto& [name, rows] : state.tables)
            for (size_t i = 0; i < rows.size(); ++i) {
                row.addBindValue(text(board));
                row.addBindValue(text(name));
                row.addBindValue(static_cast<qlonglong>(i));
                row.addBindValue(text(cellsText(rows[i])));
                if (!row.exec()) return fail(row);
            }
        for (const auto& [name, lines] : state.lines)
            for (int i = 0; i < lines.size(); ++i) {
                line.addBindValue(text(board));
                line.addBindValue(text(name));
                line.addBindValue(i);
                line.addBindValue(text(lines[i]));
                if (!line.exec()) return fail(line);
            }
    }
    QSqlQuery media(db);
    media.prepare(QStringLiteral("INSERT OR REPLACE INTO media(absolute_path, relative_path) VALUES(?, ?)"));
    for (const MediaRef& ref : data.media) {
        media.addBindValue(text(ref.absolutePath));
        media.addBindValue(text(ref.relativePath));
        if (!media.exec()) return fail(media);
    }
    QSqlQuery tile(db);
    tile.prepare(QStringLiteral("INSERT INTO tiles(path, picture) VALUES(?, ?)"));
    for (const auto& [path, bytes] : data.tiles) {
        tile.addBindValue(text(path));
        tile.addBindValue(bytes);
        if (!tile.exec()) return fail(tile);
    }
    if (!db.commit()) {
        *sqlError = db.lastError().text();
        return false;
    }
    return true;
}

// A tile lives in one of the three tile folders under a plain name: a path
// from the file must not reach anywhere else in the program folder.
bool isTilePath(const QString& path) {
    static const QStringList folders = {QStringLiteral("smxcwjj/tp_wj/tp_slt_1/"), QStringLiteral("smxcwjj/tp_wj/tp_slt_2/"),
                                        QStringLiteral("smxcwjj/tp_wj/tp_slt_3/")};
    for (const QString& folder : folders) {
        if (!path.startsWith(folder)) continue;
        const QString name = path.mid(folder.size());
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
               name != QLatin1String(".") && name != QLatin1String("..");
    }
    return false;
}

bool leavesFolder(const QString& relative) {
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) return true;
    const QString clean = QDir::cleanPath(relative);
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

struct Reader {
    QSqlDatabase& db;
    AlbumData out;
    QString problem;  // what is wrong with the content, for the user
    QString sqlError;
    int rowsInAll = 0;

    bool tooLong(const QString& text) {
        if (text.size() <= kMaxCellChars) return false;
        problem = QStringLiteral("其中有过长的文字（%1 个字符）").arg(text.size());
        return true;
    }

    bool exec(QSqlQuery& q, const QString& sql) {
        if (q.exec(sql)) return true;
        sqlError = q.lastError().text();
        return false;
    }

    bool read(int version) {
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("SELECT key, value FROM album"))) return false;
        bool ours = false;
        while (q.next()) {
            if (q.value(0).toString() == QLatin1String("program") && q.value(1).toString() == QLatin1String("Kalvimo2017"))
                ours = true;
            if (q.value(0).toString() == QLatin1String("collected")) out.collected = q.value(1).toString() == QLatin1String("1");
        }
        if (!ours) {
            problem = QStringLiteral("它不是本软件的相册文件");
            return false;
        }
        if (!exec(q, QStringLiteral("SELECT board, name, value FROM fields"))) return false;
        while (q.next()) {
            const QString value = q.value(2).toString();
            if (tooLong(value)) return false;
            out.boards[q.value(0).toString()].fields[q.value(1).toString()] = value;
        }
        if (!exec(q, QStringLiteral("SELECT board, table_name, COUNT(*), MAX(position) FROM table_rows GROUP BY board, table_name")))
            return false;
        while (q.next()) {
            const qlonglong count = q.value(2).toLongLong();
            rowsInAll += static_cast<int>(std::min<qlonglong>(count, kMaxRowsInAll + 1));
            if (count > kMaxRowsPerTable || rowsInAll > kMaxRowsInAll) {
                problem = QStringLiteral("表“%1”的行数过多（%2 行）").arg(q.value(1).toString()).arg(count);
                return false;
            }
            if (q.value(3).toLongLong() != count - 1) {
                problem = QStringLiteral("表“%1”的行号不连续").arg(q.value(1).toString());
                return false;
            }
            out.boards[q.value(0).toString()].tables[q.value(1).toString()].resize(static_cast<size_t>(count));
        }
        if (!exec(q, QStringLiteral("SELECT board, table_name, position, cells FROM table_rows"))) return false;
        while (q.next()) {
            const QString text = q.value(3).toString();
            if (tooLong(text)) return false;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (!doc.isArray()) {
                problem = QStringLiteral("表“%1”中有无法读取的行").arg(q.value(1).toString());
                return false;
            }
            QStringList cells;
            for (const QJsonValue& v : doc.array()) {
                if (!v.isString()) {
                    problem = QStringLiteral("表“%1”中有无法读取的行").arg(q.value(1).toString());
                    return false;
                }
                cells << v.toString();
            }
            auto& rows = out.boards[q.value(0).toString()].tables[q.value(1).toString()];
            const qlonglong position = q.value(2).toLongLong();
            if (position < 0 || position >= static_cast<qlonglong>(rows.size())) {
                problem = QStringLiteral("表“%1”的行号不连续").arg(q.value(1).toString());
                return false;
            }
            rows[static_cast<size_t>(position)] = cells;
        }
        if (!exec(q, QStringLiteral("SELECT board, list_name, line FROM line_lists ORDER BY board, list_name, position")))
            return false;
        int lines = 0;
        while (q.next()) {
            if (++lines > kMaxRowsInAll) {
                problem = QStringLiteral("列表的行数过多");
                return false;
            }
            const QString text = q.value(2).toString();
            if (tooLong(text)) return false;
            out.boards[q.value(0).toString()].lines[q.value(1).toString()] << text;
        }
        if (version >= 2) {
            if (!exec(q, QStringLiteral("SELECT absolute_path, relative_path FROM media"))) return false;
            while (q.next()) {
                MediaRef ref{q.value(0).toString(), q.value(1).toString()};
                if (tooLong(ref.absolutePath) || tooLong(ref.relativePath)) return false;
                if (out.collected && leavesFolder(ref.relativePath)) {
                    problem = QStringLiteral("其中的路径“%1”指向相册文件夹之外").arg(ref.relativePath);
                    return false;
                }
                out.media.push_back(ref);
            }
        }
        if (!exec(q, QStringLiteral("SELECT path, length(picture) FROM tiles"))) return false;
        std::vector<QString> tilePaths;
        while (q.next()) {
            const QString path = q.value(0).toString();
            if (!isTilePath(path) || q.value(1).toLongLong() > kMaxTileBytes) {
                problem = QStringLiteral("其中的缩略图“%1”不合要求").arg(path.left(200));
                return false;
            }
            if (tilePaths.size() >= static_cast<size_t>(kMaxRowsPerTable) * 3) {
                problem = QStringLiteral("缩略图过多");
                return false;
            }
            tilePaths.push_back(path);
        }
        if (!exec(q, QStringLiteral("SELECT path, picture FROM tiles"))) return false;
        while (q.next()) out.tiles[q.value(0).toString()] = q.value(1).toByteArray();
        return true;
    }
};

QString named(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}  // namespace

bool writeAlbumFile(const QString& path, const AlbumData& data, QString* error) {
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        *error = QStringLiteral("无法保存相册“%1”：文件夹不存在。").arg(named(path));
        return false;
    }
    // The new file is written whole beside the old one and renamed over it;
    // rename within one folder replaces the old file in one step.
    const QString part = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(part);
    QString sqlError;
    const bool written = withDatabase(part, false, [&](QSqlDatabase& db) { return writeAll(db, data, &sqlError); }, &sqlError);
    if (!written) {
        QFile::remove(part);
        *error = QStringLiteral("无法保存相册“%1”：%2。原来的相册文件没有改变。").arg(named(path), sqlError);
        return false;
    }
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(part);
        *error = QStringLiteral("无法保存相册“%1”：无法写入这个位置。原来的相册文件没有改变。").arg(named(path));
        return false;
    }
    return true;
}

bool readAlbumFile(const QString& path, AlbumData* data, QString* error) {
    const QString shown = named(path);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开相册文件“%1”。").arg(shown);
        return false;
    }
    // SQLite would open any file and make an empty database of a missing one;
    // the header says whether this is a database at all.
    const QByteArray head = file.read(16);
    const qint64 size = file.size();
    file.close();
    if (head != QByteArray("SQLite format 3\0", 16) || size < 512) {
        *error = QStringLiteral("“%1”不是相册文件，或已损坏。").arg(shown);
        return false;
    }
    QString sqlError;
    AlbumData result;
    QString problem;
    int version = -1;
    const bool ok = withDatabase(
        path, true,
        [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                sqlError = q.lastError().isValid() ? q.lastError().text() : q.value(0).toString();
                return false;
            }
            if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                sqlError = q.lastError().text();
                return false;
            }
            version = q.value(0).toInt();
            if (version > kSchemaVersion || version < 1) return false;
            Reader r{db, {}, {}, {}, 0};
            const bool read = r.read(version);
            problem = r.problem;
            if (!r.sqlError.isEmpty()) sqlError = r.sqlError;
            if (read) result = std::move(r.out);
            return read;
        },
        &sqlError);
    if (!ok) {
        if (version > kSchemaVersion)
            *error = QStringLiteral("这个相册文件来自更新的版本：“%1”。请用新版本的本软件打开它。").arg(shown);
        else if (!problem.isEmpty())
            *error = QStringLiteral("相册文件“%1”已损坏：%2。").arg(shown, problem);
        else
            *error = QStringLiteral("“%1”不是相册文件，或已损坏。").arg(shown);
        return false;
    }
    *data = std::move(result);
    return true;
}

}  // namespace kvm::albumfile
