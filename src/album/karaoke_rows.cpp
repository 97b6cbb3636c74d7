/*
 * Builds the cells of one karaoke-table row for a KSC file from its path and row number.
 */
#include "album/karaoke_rows.h"

#include "album/media_rows.h"

namespace kvm::audio {

QStringList kscRowCells(int rowNumber, const QString& path) {
    // Thirteen cells in KaraokeColumn order: caption at 0, name from mediaName, fixed style
    // defaults, path at kKscPath (9), script at kKscScript (12).
    return {QString::number(rowNumber),  mediaName(path),           QStringLiteral("clWhite"),
            QStringLiteral("clBlue"),    QStringLiteral("黑体"),    QStringLiteral("25"),
            QStringLiteral("T"),         QStringLiteral("F"),       QStringLiteral("F"),
            path,                        QStringLiteral("16777215"), QStringLiteral("16711680"),
            QStringLiteral("jianti")};
}

}  // namespace kvm::audio
