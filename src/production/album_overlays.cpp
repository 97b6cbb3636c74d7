#include "production/album_overlays.h"

#include "production/effect_overlays.h"
#include "production/lyric_overlays.h"

namespace kvm {

std::vector<std::unique_ptr<FrameOverlay>> makeAlbumOverlays(Board& main, Board& production, const WorkPaths& paths,
                                                             const QString& lyricType, QStringList* problems) {
    std::vector<std::unique_ptr<FrameOverlay>> all = makeLyricOverlays(main, production, lyricType, problems);
    auto append = [&all](std::vector<std::unique_ptr<FrameOverlay>> more) {
        for (auto& o : more) all.push_back(std::move(o));
    };
    append(makeTextEffectOverlays(main, production, problems));
    append(makePictureEffectOverlays(main, production, paths, problems));
    return all;
}

}  // namespace kvm
