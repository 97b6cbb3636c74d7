// The handle functions of the layer: creation, callbacks, settings,
// conversion, abort and errors.

#include "mcl/mcl.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_handle.h"
#include "mcl/mcl_scaler.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace kvm {

namespace {

// Records a kMclErrorArgument error whose text names the missing item and returns kMclFalse, so
// each API function can return its result directly; argumentError("The encoder name") sets "The
// encoder name is missing".
int argumentError(const char* what) {
    mcl::setLastError(kMclErrorArgument, std::string(what) + " is missing");
    return kMclFalse;
}

// Stores the function and its user pointer together in one callback slot. A null function is
// stored as given, which leaves the slot unused because Job checks func before each call.
template <typename Func>
int assign(MclCallback<Func>& slot, Func func, void* user) {
    slot.func = func;
    slot.user = user;
    return kMclTrue;
}

}  // namespace

// The held frame is released first, so a frame taken from the pixel pool hands its buffer back
// before the pool is uninitialised.
MclConversion::~MclConversion() {
    framePixels.reset();
    // Buffers still out (none once MclConvert has returned) keep the pool alive.
    av_buffer_pool_uninit(&pixelPool);
}

// Each handle is heap-allocated here and deleted either by MclFree or by MclConvert when MclFree
// was called during the run.
MclHandle MclCreate() { return new MclConversion(); }

int MclFree(MclHandle handle) {
    if (!handle) return argumentError("The conversion handle");
    // MclConvert still uses the object while converting, so it cannot be deleted here: the handle
    // is marked for deletion and an abort is requested, and MclConvert deletes it once
    // runConversion returns. The caller must not use the handle after this call in either case.
    if (handle->converting) {
        handle->freeWhenDone = true;
        handle->abortRequested = true;
        return kMclTrue;
    }
    delete handle;
    return kMclTrue;
}

// All six Assign functions report a null handle the same way and otherwise only fill their slot;
// they may be called at any time, including between conversions.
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
    // Presets are accepted as the contiguous range kMclFormatVcd to kMclFormatMp4, and only PAL or
    // NTSC as system; whether the encoders exist is checked separately by MclFormatAvailable and
    // again when converting.
    if (format < kMclFormatVcd || format > kMclFormatMp4 || (system != kMclSystemPal && system != kMclSystemNtsc)) {
        mcl::setLastError(kMclErrorArgument,
                          "Unknown format preset " + std::to_string(format) + ", system " + std::to_string(system));
        return kMclFalse;
    }
    h->preset = format;
    h->system = system;
    return kMclTrue;
}

int MclFormatAvailable(int format) {
    // The format's profile is looked up with PAL and an empty output name; an unknown preset gives
    // nullopt.
    const std::optional<mcl::Profile> profile = mcl::chooseProfile(format, kMclSystemPal, std::string());
    if (!profile) {
        mcl::setLastError(kMclErrorArgument, "Unknown format preset " + std::to_string(format));
        return kMclFalse;
    }
    // missingEncoder gives the text to report when this FFmpeg lacks an encoder the profile needs.
    if (const std::optional<std::string> missing = mcl::missingEncoder(*profile)) {
        mcl::setLastError(kMclErrorEncoder, *missing);
        return kMclFalse;
    }
    return kMclTrue;
}

// This setting takes no handle, so it applies to every handle; a null or empty name is refused.
int MclSetH264Encoder(const char* name) {
    if (!name || !*name) return argumentError("The encoder name");
    mcl::setH264Encoder(name);
    return kMclTrue;
}

int MclVideoSetQuality(MclHandle h, int quality) {
    if (!h) return argumentError("The conversion handle");
    // 0 to 51 is the H.264 CRF range; Job uses the value only for a profile whose crf is not
    // negative.
    if (quality < 0 || quality > 51) {
        mcl::setLastError(kMclErrorArgument, "Unusable quality " + std::to_string(quality));
        return kMclFalse;
    }
    h->quality = quality;
    return kMclTrue;
}

int MclVideoSetKeepDuration(MclHandle h, int keep) {
    if (!h) return argumentError("The conversion handle");
    // Any nonzero value counts as on; the same rule holds for the two setters below.
    h->keepDuration = keep != kMclFalse;
    return kMclTrue;
}

int MclAudioSetTruncateToVideo(MclHandle h, int truncate) {
    if (!h) return argumentError("The conversion handle");
    h->truncateAudio = truncate != kMclFalse;
    return kMclTrue;
}

int MclVideoSetDiscStandard(MclHandle h, int on) {
    if (!h) return argumentError("The conversion handle");
    h->discStandard = on != kMclFalse;
    return kMclTrue;
}

int MclVideoSetFormat(MclHandle h, int width, int height, int bitsPerPixel) {
    if (!h) return argumentError("The conversion handle");
    // The depth must be 24 or 32, but only width and height are kept in h->format, which Job
    // passes to encodedSize.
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
    // Job passes this size to encodedSize; a disc profile uses its own discSize instead.
    h->chosen = {width, height};
    return kMclTrue;
}

int MclVideoSetFileName(MclHandle h, const char* path) {
    if (!h) return argumentError("The conversion handle");
    if (!path) return argumentError("The video file name");
    // Job names the output after the video path, falling back to the audio path when this one is
    // empty.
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
    // The conversion runs synchronously on the caller's thread, so a second MclConvert on the same
    // handle can only come from inside a callback; it is refused with kMclErrorBusy.
    if (h->converting) {
        mcl::setLastError(kMclErrorBusy, "This conversion is already running");
        return kMclFalse;
    }
    // Clearing first means a successful run leaves no earlier error behind.
    mcl::clearLastError();
    h->abortRequested = false;
    h->framesDone = 0;
    h->samplesRead = 0;
    h->started = MclConversion::Clock::now();
    // Set before the run so MclFree and MclAbort called from callbacks defer the deletion and
    // request the abort.
    h->converting = true;
    const bool done = mcl::runConversion(*h);
    h->ended = MclConversion::Clock::now();
    h->converting = false;
    // Pixels set for an entry the run never asked for are dropped here; a shared frame's release
    // function is called once its buffer is freed.
    h->framePixels.reset();
    h->framePixelsPath.clear();
    // The result was taken into `done` before this point, so returning after the deferred delete
    // does not touch the handle.
    if (h->freeWhenDone) delete h;
    return done ? kMclTrue : kMclFalse;
}

namespace {

bool usableFramePixels(MclHandle h, const char* path, const unsigned char* pixels, int width, int height, int stride) {
    if (!h || !path) {
        argumentError(h ? "The frame file name" : "The conversion handle");
        return false;
    }
    // Rows are four bytes per pixel, so the stride must cover width * 4: a width of 1920 needs at
    // least 7680 bytes per row. Both sides are capped at 16384.
    if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride < width * 4) {
        mcl::setLastError(kMclErrorArgument, "Unusable frame pixels of " + std::to_string(width) + " x " +
                                                 std::to_string(height) + ", " + std::to_string(stride) +
                                                 " bytes per row");
        return false;
    }
    return true;
}

// The caller's release function and its opaque pointer, owned by the AVBuffer as its opaque value
// until releaseShared runs.
struct Release {
    void (*func)(void*);
    void* opaque;
};

// The AVBuffer free callback: calls the caller's release function once and deletes the Release
// record; the failure path below calls it directly with null data.
void releaseShared(void* release, uint8_t*) {
    const Release* r = static_cast<const Release*>(release);
    r->func(r->opaque);
    delete r;
}

// The frame the next callback for `path` takes instead of reading the file.
int holdFramePixels(MclHandle h, const char* path, mcl::FramePtr frame, AVBufferRef* buffer, int linesize, int width,
                    int height) {
    frame->buf[0] = buffer;
    frame->data[0] = buffer->data;
    frame->linesize[0] = linesize;
    frame->width = width;
    frame->height = height;
    // RGB32 is FFmpeg's native-endian packed 32-bit layout; full (JPEG) range marks the values as
    // 0 to 255.
    frame->format = AV_PIX_FMT_RGB32;
    frame->color_range = AVCOL_RANGE_JPEG;
    // A handle holds one such frame: a new call replaces the old one, freeing its buffer, and
    // Job::readPicture takes it only for an entry whose path equals this one.
    h->framePixelsPath = path;
    h->framePixels = std::move(frame);
    return kMclTrue;
}

}  // namespace

int MclVideoShareFramePixels(MclHandle h, const char* path, const unsigned char* pixels, int width, int height,
                             int stride, void (*release)(void* opaque), void* opaque) {
    // Once release is non-null, every failure below calls it before returning, and on success it
    // runs when the frame's last buffer reference goes.
    if (!release) return argumentError("The release function");
    if (!usableFramePixels(h, path, pixels, width, height, stride)) {
        release(opaque);
        return kMclFalse;
    }
    mcl::FramePtr frame = mcl::makeFrame();
    auto* r = new Release{release, opaque};
    // No copy is made: the buffer wraps the caller's pixels, read-only since they belong to the
    // caller. The size is computed in size_t because stride * height can exceed int, e.g. 65536 *
    // 16384.
    AVBufferRef* buffer = frame ? av_buffer_create(const_cast<uint8_t*>(pixels), size_t(stride) * size_t(height),
                                                   &releaseShared, r, AV_BUFFER_FLAG_READONLY)
                                : nullptr;
    if (!buffer) {
        releaseShared(r, nullptr);
        mcl::setLastError(kMclErrorEncoder, "Out of memory for a picture");
        return kMclFalse;
    }
    mcl::markUnpaddedRows(frame.get());
    return holdFramePixels(h, path, std::move(frame), buffer, stride, width, height);
}

int MclVideoSetFramePixels(MclHandle h, const char* path, const unsigned char* pixels, int width, int height,
                           int stride) {
    if (!usableFramePixels(h, path, pixels, width, height, stride)) return kMclFalse;
    // Rows aligned for swscale's vector code, which may also read a little
    // past the end of a row.
    const int linesize = FFALIGN(width * 4, 64);
    const int size = linesize * height + 64;
    // The pool is rebuilt only when the size changes; buffers still held from the old pool keep it
    // alive until they are returned.
    if (!h->pixelPool || h->pixelPoolSize != size) {
        av_buffer_pool_uninit(&h->pixelPool);
        h->pixelPool = av_buffer_pool_init(size_t(size), nullptr);
        h->pixelPoolSize = size;
    }
    mcl::FramePtr frame = mcl::makeFrame();
    AVBufferRef* buffer = h->pixelPool && frame ? av_buffer_pool_get(h->pixelPool) : nullptr;
    if (!buffer) {
        mcl::setLastError(kMclErrorEncoder, "Out of memory for a picture");
        return kMclFalse;
    }
    // Copies width * 4 bytes of each row, dropping the caller's stride padding.
    av_image_copy_plane(buffer->data, linesize, pixels, stride, width * 4, height);
    return holdFramePixels(h, path, std::move(frame), buffer, linesize, width, height);
}

int MclAbort(MclHandle h) {
    if (!h) return argumentError("The conversion handle");
    // The flag is only read by the running Job, which stops at its next check; on an idle handle
    // nothing is set and the next MclConvert clears it anyway.
    if (h->converting) h->abortRequested = true;
    return kMclTrue;
}

int MclGetError() { return mcl::lastError(); }

const char* MclGetErrorStr() { return mcl::lastErrorText(); }

}  // namespace kvm
