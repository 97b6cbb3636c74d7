#include "batch/batch_photo_edits.h"

namespace kvm::batch {

int applyPhotoEdits(const Options& options, Board&, const WorkPaths&, DrawSource&, std::FILE* err) {
    if (options.deletePhotos.isEmpty() && options.crops.isEmpty()) return 0;
    std::fprintf(err, "kalvimo-batch: --delete-photos and --crop are not available yet\n");
    return 2;
}

}  // namespace kvm::batch
