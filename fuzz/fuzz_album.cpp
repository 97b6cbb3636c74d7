// Album files: whatever the input holds, as a file on disk, read as an album
// file and checked as opening does. A file that is read must carry what the
// checks allow only, and a refusal always says why, naming the file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "albumfile/album_file.h"
#include "albumfile/album_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.kvmalbum"));
    for (const char* beside : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(beside));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    kvm::albumfile::AlbumData album;
    QString error;
    if (kvm::albumfile::readAlbumFile(path, &album, &error)) {
        if (!error.isEmpty()) abort();
        for (const auto& [board, state] : album.boards) {
            for (const auto& [name, value] : state.fields)
                if (value.size() > kvm::albumfile::kMaxCellChars) abort();
            for (const auto& [name, rows] : state.tables)
                if (rows.size() > size_t(kvm::albumfile::kMaxRowsPerTable)) abort();
        }
        for (const auto& [tile, bytes] : album.tiles)
            if (!tile.startsWith(QLatin1String("smxcwjj/tp_wj/tp_slt_")) || tile.contains(QLatin1String(".."))) abort();
        kvm::albumfile::absurdValues(album);
    } else if (!error.contains(QDir::toNativeSeparators(path))) {
        abort();
    }
    // Reading never leaves a journal or WAL beside the file.
    for (const char* beside : {"-journal", "-wal", "-shm"})
        if (QFile::exists(path + QLatin1String(beside))) abort();
    return 0;
}
