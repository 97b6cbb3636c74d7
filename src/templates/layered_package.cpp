#include "templates/layered_package.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvm::package {

namespace {

bool readAll(const QString& path, QByteArray* data, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法读取 %1（%2）").arg(path, f.errorString());
        return false;
    }
    *data = f.readAll();
    return true;
}

// Writes beside `path` and renames into place only when every byte is on
// disk, so a failure or a killed process never leaves a partial file under
// the final name.
bool writeWhole(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error) *error = QStringLiteral("无法写入 %1（%2）").arg(path, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

// A working file only hands data to the next step of this run; the start
// cleans the working folders anyway, so it is not worth waiting for the disk
// (an fsync per file made start-up grow with the library on a slow disk).
// It still appears only whole under its name: written beside and renamed.
bool writeWorkingFile(const QString& path, const QByteArray& data, QString* error) {
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
        if (error) *error = QStringLiteral("无法写入 %1（%2）").arg(part, f.errorString());
        f.close();
        QFile::remove(part);
        return false;
    }
    f.close();
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = QStringLiteral("无法把 %1 改名为 %2（%3）").arg(part, path, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(part);
        return false;
    }
    return true;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

QByteArray wrapLayer(const QByteArray& plain) {
    if (plain.isEmpty()) return plain;
    uLongf bound = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(4 + bound), Qt::Uninitialized);
    const quint32 n = static_cast<quint32>(plain.size());
    out[0] = static_cast<char>(n & 0xff);
    out[1] = static_cast<char>((n >> 8) & 0xff);
    out[2] = static_cast<char>((n >> 16) & 0xff);
    out[3] = static_cast<char>((n >> 24) & 0xff);
    compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound, reinterpret_cast<const Bytef*>(plain.constData()),
              static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    out.truncate(static_cast<qsizetype>(4 + bound));
    return out;
}

bool unwrapLayer(const QByteArray& layered, QByteArray* plain, QString* error) {
    if (layered.isEmpty()) {
        plain->clear();
        return true;
    }
    if (layered.size() < 4) {
        setError(error, QStringLiteral("层头不足 4 个字节"));
        return false;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(layered.constData());
    const quint32 length = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    if (length > kMaxLayerSize) {
        setError(error, QStringLiteral("层声明有 %1 个字节，超过一层所能容纳的大小").arg(length));
        return false;
    }
    // The output grows with what the stream really gives: four bytes must not
    // be able to ask for hundreds of megabytes. Inflation runs to the end of
    // the stream (where zlib checks the Adler-32 sum) and stops as soon as it
    // passes the announced length.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        setError(error, QStringLiteral("解压缩无法开始（zlib inflateInit）"));
        return false;
    }
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray out;
    zs.next_in = const_cast<Bytef*>(b + 4);
    zs.avail_in = static_cast<uInt>(layered.size() - 4);
    int rc = Z_OK;
    while (rc == Z_OK && qsizetype(zs.total_out) <= qsizetype(length)) {
        const qsizetype have = out.size();
        // One byte more than announced is enough to see an overlong stream.
        const qsizetype room = std::min<qsizetype>(kChunk, qsizetype(length) + 1 - qsizetype(zs.total_out));
        out.resize(have + room);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(qsizetype(zs.total_out));
    }
    const uLong produced = zs.total_out;
    const uInt left = zs.avail_in;
    // zlib's own words for the damage, kept for the log.
    const QString zlibSays = QString::fromLatin1(zs.msg ? zs.msg : "data error");
    inflateEnd(&zs);
    if (produced > length) {
        setError(error, QStringLiteral("层的内容多于它声明的 %1 个字节").arg(length));
        return false;
    }
    if (rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT) {
        setError(error, QStringLiteral("层的压缩数据已损坏（zlib：%1）").arg(zlibSays));
        return false;
    }
    if (rc != Z_STREAM_END) {
        setError(error, QStringLiteral("层不完整：只有 %2 个字节中的 %1 个").arg(produced).arg(length));
        return false;
    }
    if (produced != length) {
        setError(error, QStringLiteral("层有 %1 个字节，却声明了 %2 个").arg(produced).arg(length));
        return false;
    }
    if (left != 0) {
        setError(error, QStringLiteral("层的压缩数据后面多出 %1 个字节").arg(left));
        return false;
    }
    *plain = std::move(out);
    return true;
}

QByteArray wrap(const QByteArray& plain, int depth) {
    QByteArray data = plain;
    for (int i = 0; i < depth; ++i) data = wrapLayer(data);
    return data;
}

bool unwrap(const QByteArray& layered, int depth, QByteArray* plain, QString* error) {
    QByteArray data = layered;
    for (int i = 0; i < depth; ++i) {
        QByteArray next;
        if (!unwrapLayer(data, &next, error)) {
            if (error) *error = QStringLiteral("第 %1 层（共 %2 层）：%3").arg(i + 1).arg(depth).arg(*error);
            return false;
        }
        data = std::move(next);
    }
    *plain = std::move(data);
    return true;
}

bool expandFile(const QString& source, const QString& destination, int depth, QString* error) {
    if (QFileInfo::exists(destination)) QFile::remove(destination);
    QByteArray data;
    if (!readAll(source, &data, error)) return false;
    QByteArray plain;
    QString why;
    if (!unwrap(data, depth, &plain, &why) || !writeWorkingFile(destination, plain, &why)) {
        setError(error, QStringLiteral("%1：%2").arg(QFileInfo(source).fileName(), why));
        return false;
    }
    return true;
}

bool readExpanded(const QString& source, int depth, QByteArray* plain, QString* error) {
    QByteArray data;
    if (!readAll(source, &data, error)) return false;
    QString why;
    if (!unwrap(data, depth, plain, &why)) {
        setError(error, QStringLiteral("%1：%2").arg(QFileInfo(source).fileName(), why));
        return false;
    }
    return true;
}

namespace {

// A destination that is not a regular file, or is the source under another
// name, is refused before anything is read or written.
bool refusedDestination(const QString& source, const QString& destination, const QString& mode, QString* error) {
    const QFileInfo out(destination);
    if (!out.exists() && !out.isSymLink()) return false;
    if (!out.isFile()) {
        setError(error, QStringLiteral("%1 不是普通文件，不能替换它").arg(destination));
        return true;
    }
    const QFileInfo in(source);
    if (in.exists() && in.canonicalFilePath() == out.canonicalFilePath()) {
        setError(error, QStringLiteral("%1 就是输入文件本身，请%2到另一个文件").arg(destination, mode));
        return true;
    }
    return false;
}

}  // namespace

bool unpackFile(const QString& source, const QString& destination, int depth, QString* error) {
    if (refusedDestination(source, destination, QStringLiteral("解包"), error)) return false;
    QByteArray data;
    if (!readAll(source, &data, error)) return false;
    QByteArray plain;
    QString why;
    if (!unwrap(data, depth, &plain, &why)) {
        setError(error, QStringLiteral("%1：%2").arg(QFileInfo(source).fileName(), why));
        return false;
    }
    return writeWhole(destination, plain, error);
}

bool packFile(const QString& source, const QString& destination, int depth, QString* error) {
    if (refusedDestination(source, destination, QStringLiteral("打包"), error)) return false;
    // A layer holding more than a reader accepts would make a package that
    // cannot be unpacked; the size is known before the file is read.
    const auto tooLarge = [&](qint64 size, int layer) {
        setError(error, QStringLiteral("%1：第 %2 层将有 %3 个字节，超过一层所能容纳的 %4 个字节")
                            .arg(QFileInfo(source).fileName())
                            .arg(layer)
                            .arg(size)
                            .arg(kMaxLayerSize));
        return false;
    };
    const QFileInfo in(source);
    if (in.isFile() && in.size() > qint64(kMaxLayerSize)) return tooLarge(in.size(), 1);
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取 %1（%2）").arg(source, f.errorString()));
        return false;
    }
    // A device or a pipe has no size to look at: read one byte past the limit.
    QByteArray data = f.read(qint64(kMaxLayerSize) + 1);
    if (data.size() > qint64(kMaxLayerSize)) return tooLarge(data.size(), 1);
    for (int layer = 1; layer <= depth; ++layer) {
        if (data.size() > qint64(kMaxLayerSize)) return tooLarge(data.size(), layer);
        data = wrapLayer(data);
    }
    return writeWhole(destination, data, error);
}

}  // namespace kvm::package
