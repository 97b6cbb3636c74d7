#pragma once

// The objects behind the layer's handles.

#include "mcl/mcl.h"
#include "mcl/mcl_ffmpeg.h"
#include "mcl/mcl_profile.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace kvm {

struct MclFileList {
    std::vector<std::string> paths;
};

// One question to a source callback and its answer.
struct MclSourceRequest {
    bool answered = false;
    bool finished = false;
    std::string path;
};

template <typename Func>
struct MclCallback {
    Func func = nullptr;
    void* user = nullptr;
};

struct MclConversion {
    MclConversion() = default;
    ~MclConversion();
    MclConversion(const MclConversion&) = delete;
    MclConversion& operator=(const MclConversion&) = delete;

    MclCallback<MclSourceFunc> videoSource;
    MclCallback<MclVideoFunc> video;
    MclCallback<MclSourceFunc> audioSource;
    MclCallback<MclAudioFunc> audio;
    MclCallback<MclProgressFunc> progress;
    MclCallback<MclErrorFunc> error;

    int preset = mcl::kNoPreset;
    int system = kMclSystemPal;
    bool keepDuration = true;
    bool truncateAudio = false;
    bool discStandard = false;
    int quality = -1;  // -1: the profile's own
    mcl::Size format;
    mcl::Size chosen;
    std::string videoPath;
    std::string audioPath;

    std::atomic<bool> converting{false};
    std::atomic<bool> abortRequested{false};
    // MclFree from inside a callback: released when MclConvert returns.
    bool freeWhenDone = false;

    using Clock = std::chrono::steady_clock;
    Clock::time_point started{};
    Clock::time_point ended{};
    std::atomic<long long> framesDone{0};
    std::atomic<long long> samplesRead{0};

    // A picture given in memory for the next entry that names its file.
    std::string framePixelsPath;
    mcl::FramePtr framePixels;
    // Buffers of such pictures come back here once encoded: the same few
    // are used over and over instead of fresh pages for every frame.
    AVBufferPool* pixelPool = nullptr;
    int pixelPoolSize = 0;
};

namespace mcl {
// Runs one conversion on `h`; true when every entry was converted.
bool runConversion(MclConversion& h);
}  // namespace mcl

}  // namespace kvm
