#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "media/media_import_result.h"

namespace kvm {
class Board;
class WorkPaths;
}  // namespace kvm

namespace kvm::audio {

// The sample song the open dialog preselects, as a full path; empty when
// the program folder has none.
QString sampleSongPath(const WorkPaths& paths);

// The "添加音乐" import over the main board: every readable MP3 is measured
// and appended to the music table, every song's tile is composed again, the
// rows are paired with lyrics by position and the music list is rebuilt.
// A file that is not a readable MP3 is left out and named in the result.
class MusicImport {
public:
    MusicImport(Board& main, const WorkPaths& paths);

    // (position, maximum) after every step; the maximum is two steps per file.
    std::function<void(int position, int maximum)> progress;
    // Lets a window repaint; called once per file and once per list row.
    std::function<void()> pump;

    MediaImportResult run(const QStringList& files);

private:
    void step();

    Board& main_;
    const WorkPaths& paths_;
    int position_ = 0;
    int maximum_ = 0;
};

}  // namespace kvm::audio
