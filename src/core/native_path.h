#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kvm {

// File names on Linux are bytes. Qt reads them as UTF-8 and turns bytes
// that are not UTF-8 (a GBK name from an old archive) into U+FFFD, after
// which the file cannot be found again. Paths that come from outside (the
// command line, the open dialog, an album file) are therefore kept in a
// form that gives the bytes back: every byte that is not part of UTF-8 is
// held as one code point of U+10FF80..U+10FFFF (the last of the private use
// planes), and those code points, should a name really contain them, are
// held byte by byte the same way. A path of valid UTF-8 stays as Qt has it.
QString pathFromNative(const QByteArray& bytes);
// The bytes of a path made by pathFromNative; for any other path what
// QFile::encodeName gives.
QByteArray nativePath(const QString& path);
// Whether the path holds bytes that are not UTF-8. Qt's own file functions
// cannot reach such a path: use the functions below.
bool hasRawBytes(const QString& path);

// The path for people to read: parts that are not UTF-8 read as GB18030,
// else as Big5, else as Latin-1; a path without such bytes as it is.
QString readablePath(const QString& path);
// The readable file name (the part after the last '/').
QString readableFileName(const QString& path);

// What stat says of the path (following links).
struct NativeFileInfo {
    bool exists = false;
    bool isFile = false;
    bool isDir = false;
    qint64 size = 0;
};
NativeFileInfo nativeFileInfo(const QString& path);

// Opens `file` on the path for reading, by its bytes.
bool openNativeForReading(QFile& file, const QString& path);
// The files of `folder` whose names are not UTF-8, which Qt's folder
// listings leave out, as paths of the form above, sorted by readable name.
QStringList rawNamedFiles(const QString& folder);

// Copies the file at `from` (any path) to the ordinary path `to`, which must
// not exist yet, as QFile::copy does.
bool copyNative(const QString& from, const QString& to);

}  // namespace kvm
