/*
 * Applies the text effects first, then the picture effects. A nonzero code from the text step is
 * returned before any picture effect is added.
 */
#include "batch/batch_effects.h"

#include "batch/batch_picture_effects.h"
#include "batch/batch_text_effects.h"

namespace kvm::batch {

int applyEffects(const Options& options, Board& main, const WorkPaths& paths, std::FILE* err) {
    if (const int code = applyTextEffects(options.textEffects, main, err)) return code;
    return applyPictureEffects(options.pictureEffects, main, paths, err);
}

}  // namespace kvm::batch
