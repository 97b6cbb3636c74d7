/*
 * Returns the program folder as the build-time macro KVM_BENCH_PROGRAM_DIR gives it.
 */
#include "bench_paths.h"

namespace kvm::bench {

QString builtProgramDir() { return QStringLiteral(KVM_BENCH_PROGRAM_DIR); }

}  // namespace kvm::bench
