#pragma once

#include <QString>
#include <vector>

#include "production/album_timeline.h"

namespace kvm {

class Board;
class WorkPaths;

// `Edit_tongbu_shezhi`: what the album's length follows.
inline const QString kLengthField = QStringLiteral("Edit_tongbu_shezhi");
inline const QString kLengthByPhotos = QStringLiteral("sui_zhaopian_tongbu");
inline const QString kLengthByMusic = QStringLiteral("sui_yinyue_tongbu");
// The music's length, each photo changing on a beat.
inline const QString kLengthByMusicOnBeat = QStringLiteral("sui_yinyue_jiepai");

bool lengthFollowsMusic(const Board& main);

// The album's timeline as the production, the preview and the batch tool
// play it: the templates at their own lengths, or fitted to the songs.
struct AlbumPlan {
    bool ok = true;
    AlbumTimeline timeline;
    QString error;   // not ok: why the album cannot be made this way
    QString notice;  // made, but not quite as asked (no beat heard)
    int photosToAdd = 0;
    int photosToRemove = 0;
    int songFrames = 0;  // album frames the songs last (music length only)
};

// Reads the played templates and the songs of the main board; `extraFrames`
// is the ending's length at photo length. Songs are analysed once and kept
// in `cacheFolder` (empty: the user's cache).
AlbumPlan planAlbum(const Board& main, const WorkPaths& paths, int extraFrames, const QString& cacheFolder = {});

}  // namespace kvm
