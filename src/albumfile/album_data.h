#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace kvm::albumfile {

// What one window's board holds of the album: field texts, table rows and
// line lists, under the names the board uses.
struct BoardState {
    std::map<QString, QString> fields;
    std::map<QString, std::vector<QStringList>> tables;
    std::map<QString, QStringList> lines;
    bool operator==(const BoardState& o) const { return fields == o.fields && tables == o.tables && lines == o.lines; }
};

// A photo, song, lyric or karaoke file the album uses: where it was when the
// album was saved, and where it lies seen from the album file's folder.
struct MediaRef {
    QString absolutePath;
    QString relativePath;
    bool operator==(const MediaRef& o) const { return absolutePath == o.absolutePath && relativePath == o.relativePath; }
};

// Everything an album file holds. Board names are the windows' names
// ("TForm1" for the main window); tile pictures are keyed by their path
// under the program folder.
struct AlbumData {
    std::map<QString, BoardState> boards;
    std::vector<MediaRef> media;
    std::map<QString, QByteArray> tiles;
    // Made by "收集相片文件": every medium lies in the album's folder, so a
    // relative path that leaves it is a damaged file.
    bool collected = false;
    bool operator==(const AlbumData& o) const {
        return boards == o.boards && media == o.media && tiles == o.tiles && collected == o.collected;
    }
};

}  // namespace kvm::albumfile
