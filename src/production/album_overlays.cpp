/*
 * Builds every overlay of one production as a single list whose order is the drawing order: the
 * lyric and karaoke overlays first, then the text effects, then the picture effects. The text
 * effects get a callable that, each time it is called, collects the areas the visible lyric and
 * karaoke overlays are showing.
 */
#include "production/album_overlays.h"

#include "production/effect_overlays.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/lyric_overlay.h"
#include "production/lyric_overlays.h"

namespace kvm {

std::vector<std::unique_ptr<FrameOverlay>> makeAlbumOverlays(Board& main, Board& production, const WorkPaths& paths,
                                                             const QString& lyricType, QStringList* problems) {
    std::vector<std::unique_ptr<FrameOverlay>> all = makeLyricOverlays(main, production, lyricType, problems);
    // The captions keep clear of the lyric and karaoke lines shown with
    // them; the overlays live and die together.
    std::vector<const FrameOverlay*> lyrics;
    for (const auto& o : all) lyrics.push_back(o.get());
    // The callable holds plain pointers into `all`, not ownership, so it only works while the
    // returned overlays live; hidden overlays and overlays of any other type add no areas.
    const LyricAreas lyricAreas = [lyrics] {
        std::vector<QRect> areas;
        for (const FrameOverlay* o : lyrics) {
            if (!o->visible) continue;
            std::vector<QRect> more;
            if (const auto* k = dynamic_cast<const KaraokeOverlay*>(o)) more = k->shownAreas();
            else if (const auto* l = dynamic_cast<const LyricOverlay*>(o)) more = l->shownAreas();
            areas.insert(areas.end(), more.begin(), more.end());
        }
        return areas;
    };
    auto append = [&all](std::vector<std::unique_ptr<FrameOverlay>> more) {
        for (auto& o : more) all.push_back(std::move(o));
    };
    append(makeTextEffectOverlays(main, production, problems, lyricAreas));
    append(makePictureEffectOverlays(main, production, paths, problems));
    return all;
}

}  // namespace kvm
