#pragma once

#include "mcl/mcl_error.h"

#include <cstdint>
#include <string>

struct AVPacket;

namespace kvm::mcl {

// Writes one picture file per encoded packet, numbered on from the first
// file's name: "dir/01.jpg" gives 01.jpg, 02.jpg … 99.jpg, 100.jpg; the
// digits at the end of the name give the first number and the least width
// ("frame007.bmp" goes on with frame008.bmp), a name without digits gets
// them appended from 01.
class ImageSequence {
public:
    explicit ImageSequence(const std::string& firstPath);

    std::string pathOf(int64_t n) const;  // n counts from 0
    // The folder must exist already.
    bool checkFolder(Failure* failure) const;
    bool write(const AVPacket* packet, Failure* failure);
    int64_t written() const { return written_; }

private:
    std::string folder_;
    std::string prefix_;
    std::string extension_;
    int64_t first_ = 1;
    int width_ = 2;
    int64_t written_ = 0;
};

}  // namespace kvm::mcl
