#pragma once

#include <QString>

namespace kvm {

// The album clock of a frame count at 25 frames per second: two-digit
// minutes (modulo 60), ":", two-digit seconds; fractions are dropped.
QString albumClockText(long long frames);

}  // namespace kvm
