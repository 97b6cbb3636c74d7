#include "batch/batch_effects.h"

namespace kvm::batch {

int applyEffects(const Options& options, Board&, const WorkPaths&, std::FILE* err) {
    if (options.textEffects.isEmpty() && options.pictureEffects.isEmpty()) return 0;
    std::fprintf(err, "kalvimo-batch: --text-effect and --picture-effect are not available yet\n");
    return 2;
}

}  // namespace kvm::batch
