#pragma once

#include <QString>

namespace kvm::bench {

// The program folder this build lays out. Only bench_paths.cpp carries the
// absolute path, so the benches compile the same in every checkout.
QString builtProgramDir();

}  // namespace kvm::bench
