/*
 * Derives output picture names from the first file's name and writes each encoded packet to the
 * next name in turn. The constructor splits the name into folder, prefix, trailing digits and
 * extension, and pathOf rebuilds a name from the first number plus a count, zero-padded to the
 * original digit count. write picks its name from how many pictures it has written, so a failed
 * write leaves the count alone and the next call targets the same name.
 */
#include "mcl/mcl_image_sequence.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace kvm::mcl {

ImageSequence::ImageSequence(const std::string& firstPath) {
    const size_t slash = firstPath.find_last_of('/');
    // No slash gives ".", a leading slash keeps "/" as the folder, and otherwise everything before
    // the last slash is taken: "out/a.jpg" gives "out".
    folder_ = slash == std::string::npos ? std::string(".") : firstPath.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? firstPath : firstPath.substr(slash + 1);
    // Only the last dot starts the extension: "a.b.jpg" gives ".jpg" and name "a.b".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        extension_ = name.substr(dot);
        name.erase(dot);
    }
    // Scans back over trailing digits: "frame007" gives first_ 7, width_ 3, prefix "frame"; a name
    // with no digits keeps first_ 1 and width_ 2.
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // More than 18 digits would not fit the counter; take them as plain text.
    if (digits < name.size() && name.size() - digits <= 18) {
        first_ = std::stoll(name.substr(digits));
        width_ = int(name.size() - digits);
        name.erase(digits);
    }
    prefix_ = name;
}

std::string ImageSequence::pathOf(int64_t n) const {
    std::string number = std::to_string(first_ + n);
    // Pads only up to the width; with first_ 7, width_ 3, n 2 gives "009", and n 993 gives "1000"
    // unpadded.
    if (int(number.size()) < width_) number.insert(0, size_t(width_) - number.size(), '0');
    // No separator after the root folder, so "/a01.jpg" does not become "//a02.jpg".
    const std::string sep = folder_ == "/" ? "" : "/";
    return folder_ + sep + prefix_ + number + extension_;
}

bool ImageSequence::checkFolder(Failure* failure) const {
    struct stat info {};
    if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *failure = {kMclErrorOutputOpen, "The output folder " + folder_ + " does not exist"};
        return false;
    }
    return true;
}

bool ImageSequence::write(const AVPacket* packet, Failure* failure) {
    // Each picture is written beside its name and renamed when whole, so an
    // interrupted sequence holds only complete, consecutively numbered pictures.
    const std::string path = pathOf(written_);
    const std::string partial = path + ".part";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) {
        *failure = {kMclErrorOutputOpen, "Cannot create the picture file " + path + ": " + std::strerror(errno)};
        return false;
    }
    const bool wrote = std::fwrite(packet->data, 1, size_t(packet->size), f) == size_t(packet->size);
    // Saved at once, since fclose may overwrite errno.
    const int savedErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        // Reports the error of whichever step failed first.
        const int why = !wrote ? savedErrno : errno;
        std::remove(partial.c_str());
        *failure = {kMclErrorOutputWrite, "Writing the picture file " + path + " failed: " + std::strerror(why)};
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        // Something else holds the picture's name: it cannot be created.
        const int why = errno;
        std::remove(partial.c_str());
        *failure = {kMclErrorOutputOpen, "Cannot create the picture file " + path + ": " + std::strerror(why)};
        return false;
    }
    // Advanced only after the rename, so the count matches the finished pictures.
    ++written_;
    return true;
}

}  // namespace kvm::mcl
