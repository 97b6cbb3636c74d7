#pragma once

#include "core/import_result.h"

namespace kvm::audio {

using MediaImportResult = kvm::ImportResult;

}  // namespace kvm::audio
