// The handle functions of the layer: creation, callbacks, settings,
// conversion, abort and errors.

#include "mcl/mcl.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_handle.h"

namespace kvm {

namespace {

int argumentError(const char* what) {
    mcl::setLastError(kMclErrorArgument, std::string(what) + " is missing");
    return kMclFalse;
}

template <typename Func>
int assign(MclCallback<Func>& slot, Func func, void* user) {
    slot.func = func;
    slot.user = user;
    return kMclTrue;
}

}  // namespace

MclHandle MclCreate() { return new MclConversion(); }

int MclFree(MclHandle handle) {
    if (!handle) return argumentError("The conversion handle");
    if (handle->converting) {
        handle->freeWhenDone = true;
        handle->abortRequested = true;
        return kMclTrue;
    }
    delete handle;
    return kMclTrue;
}

int MclAssignVideoSource(MclHandle h, MclSourceFunc f, void* user) {
    return h ? assign(h->videoSource, f, user) : argumentError("The conversion handle");
}
int MclAssignVideoFunc(MclHandle h, MclVideoFunc f, void* user) {
    return h ? assign(h->video, f, user) : argumentError("The conversion handle");
}
int MclAssignAudioSource(MclHandle h, MclSourceFunc f, void* user) {
    return h ? assign(h->audioSource, f, user) : argumentError("The conversion handle");
}
int MclAssignAudioFunc(MclHandle h, MclAudioFunc f, void* user) {
    return h ? assign(h->audio, f, user) : argumentError("The conversion handle");
}
int MclAssignProgress(MclHandle h, MclProgressFunc f, void* user) {
    return h ? assign(h->progress, f, user) : argumentError("The conversion handle");
}
int MclAssignError(MclHandle h, MclErrorFunc f, void* user) {
    return h ? assign(h->error, f, user) : argumentError("The conversion handle");
}

int MclSetFormatPreset(MclHandle h, int format, int system) {
    if (!h) return argumentError("The conversion handle");
    if (format < kMclFormatVcd || format > kMclFormatDvd || (system != kMclSystemPal && system != kMclSystemNtsc)) {
        mcl::setLastError(kMclErrorArgument,
                          "Unknown format preset " + std::to_string(format) + ", system " + std::to_string(system));
        return kMclFalse;
    }
    h->preset = format;
    h->system = system;
    return kMclTrue;
}

int MclVideoSetKeepDuration(MclHandle h, int keep) {
    if (!h) return argumentError("The conversion handle");
    h->keepDuration = keep != kMclFalse;
    return kMclTrue;
}

int MclAudioSetTruncateToVideo(MclHandle h, int truncate) {
    if (!h) return argumentError("The conversion handle");
    h->truncateAudio = truncate != kMclFalse;
    return kMclTrue;
}

int MclVideoSetFormat(MclHandle h, int width, int height, int bitsPerPixel) {
    if (!h) return argumentError("The conversion handle");
    if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        mcl::setLastError(kMclErrorArgument, "Unusable frame format " + std::to_string(width) + " x " +
                                                 std::to_string(height) + " x " + std::to_string(bitsPerPixel));
        return kMclFalse;
    }
    h->format = {width, height};
    return kMclTrue;
}

int MclVideoSetOutputSize(MclHandle h, int width, int height) {
    if (!h) return argumentError("The conversion handle");
    if (width <= 0 || height <= 0) {
        mcl::setLastError(kMclErrorArgument,
                          "Unusable output size " + std::to_string(width) + " x " + std::to_string(height));
        return kMclFalse;
    }
    h->chosen = {width, height};
    return kMclTrue;
}

int MclVideoSetFileName(MclHandle h, const char* path) {
    if (!h) return argumentError("The conversion handle");
    if (!path) return argumentError("The video file name");
    h->videoPath = path;
    return kMclTrue;
}

int MclAudioSetFileName(MclHandle h, const char* path) {
    if (!h) return argumentError("The conversion handle");
    if (!path) return argumentError("The audio file name");
    h->audioPath = path;
    return kMclTrue;
}

int MclConvert(MclHandle h) {
    if (!h) return argumentError("The conversion handle");
    if (h->converting) {
        mcl::setLastError(kMclErrorBusy, "This conversion is already running");
        return kMclFalse;
    }
    mcl::clearLastError();
    h->abortRequested = false;
    h->framesDone = 0;
    h->samplesRead = 0;
    h->started = MclConversion::Clock::now();
    h->converting = true;
    const bool done = mcl::runConversion(*h);
    h->ended = MclConversion::Clock::now();
    h->converting = false;
    if (h->freeWhenDone) delete h;
    return done ? kMclTrue : kMclFalse;
}

int MclAbort(MclHandle h) {
    if (!h) return argumentError("The conversion handle");
    if (h->converting) h->abortRequested = true;
    return kMclTrue;
}

int MclGetError() { return mcl::lastError(); }

const char* MclGetErrorStr() { return mcl::lastErrorText(); }

}  // namespace kvm
