#include "shell/app_windows.h"
#include "shell/feature_attach.h"

namespace kvm {

void attachPhotoPreview(AppWindows& windows) { (void)windows; }

}  // namespace kvm
