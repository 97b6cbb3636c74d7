#pragma once

#include <string>

namespace kvm::mcl {

// What went wrong in one step: an MclErrorCode and a sentence for the log.
struct Failure {
    int code = 0;
    std::string text;
};

// The calling thread's last error, as MclGetError / MclGetErrorStr report it.
void setLastError(int code, const std::string& text);
void setLastError(const Failure& failure);
void clearLastError();
int lastError();
const char* lastErrorText();

// FFmpeg's description of one of its negative error numbers.
std::string avErrorText(int averror);

}  // namespace kvm::mcl
