#include "albumfile/album_digest.h"

#include <QCryptographicHash>

namespace kvm::albumfile {

QByteArray boardsDigest(const AlbumData& data) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Each text with its length, so no two different albums run together
    // into the same bytes.
    auto add = [&hash](const QString& text) {
        const qsizetype n = text.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), n * qsizetype(sizeof(QChar))));
    };
    for (const auto& [board, state] : data.boards) {
        add(board);
        for (const auto& [name, text] : state.fields) {
            add(name);
            add(text);
        }
        // An empty table reads back as one never written; a window that
        // merely looks at a table makes it.
        for (const auto& [name, rows] : state.tables) {
            if (rows.empty()) continue;
            add(name);
            add(QString::number(rows.size()));
            for (const QStringList& row : rows) {
                add(QString::number(row.size()));
                for (const QString& cell : row) add(cell);
            }
        }
        for (const auto& [name, lines] : state.lines) {
            if (lines.isEmpty()) continue;
            add(name);
            add(QString::number(lines.size()));
            for (const QString& line : lines) add(line);
        }
    }
    return hash.result();
}

}  // namespace kvm::albumfile
