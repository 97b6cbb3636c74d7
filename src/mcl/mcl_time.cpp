// Elapsed and remaining time of a conversion, and their text.

#include "mcl/mcl.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_handle.h"

#include <cmath>
#include <cstdio>

namespace kvm {

double MclGetElapsedTime(MclHandle h) {
    if (!h) {
        mcl::setLastError(kMclErrorArgument, "The conversion handle is missing");
        return 0.0;
    }
    if (h->started == MclConversion::Clock::time_point{}) return 0.0;
    const auto end = h->converting ? MclConversion::Clock::now() : h->ended;
    return std::chrono::duration<double>(end - h->started).count();
}

double MclGetRemainingTime(MclHandle h, long long totalFrames, long long totalSamples) {
    const double elapsed = MclGetElapsedTime(h);
    if (!h) return 0.0;
    // The video sets the pace; a music-only conversion goes by its samples.
    double done = 0.0;
    if (totalFrames > 0)
        done = double(h->framesDone) / double(totalFrames);
    else if (totalSamples > 0)
        done = double(h->samplesRead) / double(totalSamples);
    if (done <= 0.0) return 0.0;
    if (done >= 1.0) return 0.0;
    return elapsed * (1.0 - done) / done;
}

int MclMakeTimeStr(double seconds, char* buffer, int bufferSize) {
    if (!buffer || bufferSize < 16) {
        mcl::setLastError(kMclErrorArgument, "The time text needs a buffer of 16 bytes");
        return kMclFalse;
    }
    // Whole seconds; nonsense (negative, NaN) reads as zero, and the hours
    // stop at 9999 so the text always fits.
    long long total = std::isfinite(seconds) && seconds > 0 ? (long long)seconds : 0;
    total = std::min(total, 9999LL * 3600 + 59 * 60 + 59);
    std::snprintf(buffer, size_t(bufferSize), "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return kMclTrue;
}

}  // namespace kvm
