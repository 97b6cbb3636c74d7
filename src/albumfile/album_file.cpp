#include "albumfile/album_file.h"
#include "albumfile/album_schema.h"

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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDebug>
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
bool withDatabase(const QString& file, const std::function<bool(QSqlDatabase&)>& work, QSqlError* sqlError) {
    const QString name = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            *sqlError = db.lastError();
        } else {
            ok = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// SQLite's reason, said to the user in a few words of their own (the
// detail goes to the terminal).
QString reasonOf(const QSqlError& error) {
    qWarning().noquote() << "album file:" << error.text();
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == 13) return QStringLiteral("磁盘空间不足");                // SQLITE_FULL
    if (code == 8 || code == 3) return QStringLiteral("没有写入这个位置的权限");  // SQLITE_READONLY, SQLITE_PERM
    if (code == 14) return QStringLiteral("无法在这个位置创建文件");       // SQLITE_CANTOPEN
    return QStringLiteral("写入文件时出错");
}

// A null QString binds as SQL NULL; the album's texts are never NULL.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

QString cellsText(const QStringList& cells) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(cells)).toJson(QJsonDocument::Compact));
}

bool writeAll(QSqlDatabase& db, const AlbumData& data, QSqlError* sqlError) {
    QSqlQuery q(db);
    auto fail = [&](const QSqlQuery& query) {
        *sqlError = query.lastError();
        return false;
    };
    for (const char* statement : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"})
        if (!q.exec(QString::fromLatin1(statement))) return fail(q);
    if (!db.transaction()) {
        *sqlError = db.lastError();
        return false;
    }
    for (const AlbumTable& table : kAlbumTables)
        if (!q.exec(QString::fromLatin1(table.create))) return fail(q);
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
        *sqlError = db.lastError();
        return false;
    }
    return true;
}

QString named(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The file a save replaces: `path` itself, or where its links lead (also
// to a file not made yet).
QString savedFilePath(const QString& path) {
    QString file = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(file);
        if (!info.isSymLink()) return file;
        file = info.symLinkTarget();
    }
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

bool writeAlbumFile(const QString& path, const AlbumData& data, QString* error) {
    // A link to an album is saved through: the file it points to gets the
    // new album and the link stays.
    const QString target = savedFilePath(path);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists()) {
        *error = QStringLiteral("无法保存相册“%1”：文件夹不存在。").arg(named(path));
        return false;
    }
    struct stat old {};
    const QByteArray targetBytes = QFile::encodeName(info.absoluteFilePath());
    const bool exists = ::stat(targetBytes.constData(), &old) == 0;
    // A file the user made read-only is not replaced, not even where the
    // folder would allow it.
    if (exists && (S_ISDIR(old.st_mode) || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                   ::access(targetBytes.constData(), W_OK) != 0)) {
        *error = QStringLiteral("无法保存相册“%1”：这个文件是只读的。原来的相册文件没有改变。").arg(named(path));
        return false;
    }
    // The new file is written whole beside the old one and renamed over it;
    // rename within one folder replaces the old file in one step. It is made
    // private first and gets the old file's mode (a new one the usual mode)
    // before it takes the old one's place.
    const QString part = info.absoluteFilePath() + QStringLiteral(".part");
    const QByteArray partBytes = QFile::encodeName(part);
    QFile::remove(part);
    const int made = ::open(partBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) {
        *error = QStringLiteral("无法保存相册“%1”：无法在这个位置创建文件。原来的相册文件没有改变。").arg(named(path));
        return false;
    }
    ::close(made);
    QSqlError sqlError;
    const bool written = withDatabase(part, [&](QSqlDatabase& db) { return writeAll(db, data, &sqlError); }, &sqlError);
    if (!written) {
        QFile::remove(part);
        *error = QStringLiteral("无法保存相册“%1”：%2。原来的相册文件没有改变。").arg(named(path), reasonOf(sqlError));
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~mask);
    if (::chmod(partBytes.constData(), mode) != 0 || ::rename(partBytes.constData(), targetBytes.constData()) != 0) {
        QFile::remove(part);
        *error = QStringLiteral("无法保存相册“%1”：无法写入这个位置。原来的相册文件没有改变。").arg(named(path));
        return false;
    }
    return true;
}

}  // namespace kvm::albumfile
