// Where FFmpeg's own messages go: a sink the caller gives, nowhere, or the
// terminal as FFmpeg does by default.
#include <cstdarg>
#include <mutex>
#include <string>

#include "mcl/mcl.h"
#include "mcl/mcl_ffmpeg.h"

extern "C" {
#include <libavutil/log.h>
}

namespace kvm {
namespace {

std::mutex sinkMutex;
MclLibraryLogFunc sinkFunc = nullptr;
void* sinkUser = nullptr;

void toSink(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING) return;
    // FFmpeg sends a line in pieces; each thread gathers its own.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(avcl, level, format, args, piece, sizeof piece, &printPrefix);
    pending += piece;
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.empty()) continue;
        std::lock_guard<std::mutex> lock(sinkMutex);
        if (sinkFunc) sinkFunc(line.c_str(), sinkUser);
    }
}

}  // namespace

int MclSetLibraryLog(MclLibraryLogFunc func, void* user) {
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sinkFunc = func;
        sinkUser = user;
    }
    av_log_set_callback(&toSink);
    return kMclTrue;
}

int MclSetLibraryLogDefault() {
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sinkFunc = nullptr;
        sinkUser = nullptr;
    }
    av_log_set_callback(&av_log_default_callback);
    return kMclTrue;
}

}  // namespace kvm
