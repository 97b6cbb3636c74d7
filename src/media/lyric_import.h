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

// The sample lyric file the open dialog preselects; empty when missing.
QString sampleLyricPath(const WorkPaths& paths);

// The "添加歌词" import over the main board: every LRC file that can be read
// gets a lyric row with the default look, every lyric's tile is composed
// again, rows are paired with songs by position and the lyric list is
// rebuilt. A file that cannot be read is left out and named in the result.
class LyricImport {
public:
    LyricImport(Board& main, const WorkPaths& paths);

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
