#include "core/native_path.h"

#include <QStringDecoder>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvm {

namespace {

constexpr char32_t kRawBase = 0x10FF00;  // byte b is held as kRawBase + b (b >= 0x80)

bool isRawCodePoint(char32_t c) { return c >= kRawBase + 0x80 && c <= kRawBase + 0xFF; }

// Length of the well-formed UTF-8 sequence at `i` (the shortest form, no
// surrogates, at most U+10FFFF), 0 when there is none.
int utf8Sequence(const unsigned char* s, qsizetype n, qsizetype i, char32_t* out) {
    const unsigned char b = s[i];
    if (b < 0x80) {
        *out = b;
        return 1;
    }
    int len = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *out = c;
    return len;
}

// A name's bytes for reading: GB18030 first (the old archives are mostly
// Chinese), Big5, and Latin-1, which reads anything.
QString readableName(const QByteArray& bytes) {
    for (const char* codec : {"GB18030", "Big5"}) {
        QStringDecoder decoder(codec, QStringDecoder::Flag::Stateless);
        if (!decoder.isValid()) continue;
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError() && !text.contains(QChar::ReplacementCharacter)) return text;
    }
    return QString::fromLatin1(bytes);
}

// Each part between slashes that holds raw bytes is read whole: part of a
// GBK name may happen to be UTF-8 too ("片" is C6 AC, which is "Ƭ").
QString readable(const QString& path) {
    if (!hasRawBytes(path)) return path;
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        if (hasRawBytes(part)) part = readableName(nativePath(part));
    return parts.join(QLatin1Char('/'));
}

}  // namespace

QString pathFromNative(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    std::u32string chars;
    chars.reserve(size_t(n));
    bool raw = false;
    for (qsizetype i = 0; i < n;) {
        char32_t c = 0;
        const int len = utf8Sequence(s, n, i, &c);
        if (len > 0 && !isRawCodePoint(c)) {
            chars.push_back(c);
            i += len;
            continue;
        }
        // Not UTF-8, or a code point that stands for a raw byte: held byte by
        // byte so that it comes back as it was.
        const int take = len > 0 ? len : 1;
        for (int k = 0; k < take; ++k) chars.push_back(kRawBase + s[i + k]);
        i += take;
        raw = true;
    }
    if (!raw) return QString::fromUtf8(bytes);
    return QString::fromUcs4(chars.data(), qsizetype(chars.size()));
}

QByteArray nativePath(const QString& path) {
    if (!hasRawBytes(path)) return QFile::encodeName(path);
    QByteArray out;
    for (uint c : path.toUcs4()) {
        if (isRawCodePoint(char32_t(c))) {
            out += char(c - kRawBase);
        } else {
            const char32_t one = char32_t(c);
            out += QString::fromUcs4(&one, 1).toUtf8();
        }
    }
    return out;
}

bool hasRawBytes(const QString& path) {
    // Raw code points are surrogate pairs starting with U+DBFF.
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        if (path[i].unicode() == 0xDBFF && path[i + 1].unicode() >= 0xDF80) return true;
    return false;
}

QString readablePath(const QString& path) { return readable(path); }

QString readableFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return readable(slash < 0 ? path : path.mid(slash + 1));
}

NativeFileInfo nativeFileInfo(const QString& path) {
    NativeFileInfo info;
    struct stat st {};
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &st) != 0) return info;
    info.exists = true;
    info.isFile = S_ISREG(st.st_mode);
    info.isDir = S_ISDIR(st.st_mode);
    info.size = qint64(st.st_size);
    return info;
}

bool openNativeForReading(QFile& file, const QString& path) {
    if (!hasRawBytes(path)) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    // O_NONBLOCK: a pipe under this name must not hold the open until a
    // writer comes; reads from a regular file are not affected.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QStringList rawNamedFiles(const QString& folder) {
    QStringList files;
    DIR* dir = ::opendir(nativePath(folder).constData());
    if (!dir) return files;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = pathFromNative(QByteArray(entry->d_name));
        if (!hasRawBytes(name)) continue;
        const QString path = prefix + name;
        if (nativeFileInfo(path).isFile) files << path;
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return readableFileName(a) < readableFileName(b); });
    return files;
}

bool copyNative(const QString& from, const QString& to) {
    if (!hasRawBytes(from)) return QFile::copy(from, to);
    QFile in;
    if (!openNativeForReading(in, from) || QFile::exists(to)) return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) break;
        if (got == 0) return out.flush();
        if (out.write(buffer, got) != got) break;
    }
    out.close();
    out.remove();
    return false;
}

}  // namespace kvm
