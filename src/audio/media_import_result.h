#pragma once

#include "app/import_result.h"

namespace kvm::audio {

using MediaImportResult = kvm::ImportResult;

}  // namespace kvm::audio
