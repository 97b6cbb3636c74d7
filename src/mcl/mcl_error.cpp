#include "mcl/mcl_error.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kvm::mcl {

namespace {
// Per thread, like errno: a conversion and its callbacks share one thread.
thread_local int tlsCode = kMclOk;
thread_local std::string tlsText;
}  // namespace

void setLastError(int code, const std::string& text) {
    tlsCode = code;
    tlsText = text;
}

void setLastError(const Failure& failure) { setLastError(failure.code, failure.text); }

void clearLastError() {
    tlsCode = kMclOk;
    tlsText.clear();
}

int lastError() { return tlsCode; }

const char* lastErrorText() { return tlsText.c_str(); }

std::string avErrorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

}  // namespace kvm::mcl
