// File lists and the answers of the source callbacks.

#include "mcl/mcl.h"
#include "mcl/mcl_audio_decoder.h"
#include "mcl/mcl_error.h"
#include "mcl/mcl_handle.h"

#include <cstring>

namespace kvm {

namespace {
// Records an argument error and returns kMclFalse; the count functions return that same value as
// their count.
int missing(const char* what) {
    mcl::setLastError(kMclErrorArgument, std::string(what) + " is missing");
    return kMclFalse;
}
}  // namespace

// The caller owns the list and releases it with MclListFree.
MclList MclListCreate() { return new MclFileList(); }

int MclListAdd(MclList list, const char* path) {
    if (!list) return missing("The list");
    if (!path) return missing("The file name");
    list->paths.emplace_back(path);
    return kMclTrue;
}

long long MclListGetFrameCount(MclList list) {
    if (!list) return missing("The list");
    return static_cast<long long>(list->paths.size());
}

long long MclListGetSampleCount(MclList list) {
    if (!list) return missing("The list");
    long long total = 0;
    // Opens each file through countSamples in list order and adds up what it returns.
    for (const std::string& path : list->paths) total += mcl::AudioDecoder::countSamples(path);
    return total;
}

int MclListGetName(MclList list, int index, char* buffer, int bufferSize) {
    if (!list) return missing("The list");
    if (!buffer || bufferSize <= 0) return missing("The name buffer");
    // Emptied first, so every failure below leaves an empty string rather than old text.
    buffer[0] = '\0';
    // An out-of-range index fails without setting a last error.
    if (index < 0 || size_t(index) >= list->paths.size()) return kMclFalse;
    const std::string& path = list->paths[size_t(index)];
    // Room is needed for the terminator too: a 9-character path needs bufferSize 10.
    if (path.size() >= size_t(bufferSize)) {
        mcl::setLastError(kMclErrorNameTooLong, "Entry " + std::to_string(index) + " (" + path +
                                                    ") does not fit a buffer of " + std::to_string(bufferSize));
        return kMclFalse;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return kMclTrue;
}

int MclListFree(MclList list) {
    if (!list) return missing("The list");
    delete list;
    return kMclTrue;
}

int MclSourceSetFile(MclSource source, const char* path) {
    if (!source) return missing("The source");
    if (!path) return missing("The file name");
    // Marks that the callback replied; clearing finished lets a file answer override an earlier
    // finish.
    source->answered = true;
    source->finished = false;
    source->path = path;
    return kMclTrue;
}

int MclSourceFinished(MclSource source) {
    if (!source) return missing("The source");
    source->answered = true;
    // Finished carries no file, so the path is emptied.
    source->finished = true;
    source->path.clear();
    return kMclTrue;
}

}  // namespace kvm
