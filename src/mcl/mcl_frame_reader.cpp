/*
 * Reads a JPEG frame file whole into one packet that is kept and refilled on each call, then
 * decodes it with an MJPEG decoder opened on first use and kept for later calls. read calls load
 * first, so a file that cannot be read fails before any decoder is created. Each failure fills the
 * caller's Failure with a code and a sentence naming the path.
 */
#include "mcl/mcl_frame_reader.h"

#include "mcl/mcl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace kvm::mcl {

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Open, stat, allocation and read failures share kMclErrorFrameRead and this wording; an empty or
// oversized file reports kMclErrorFrameDecode instead.
Failure readFailure(const std::string& path, const std::string& why) {
    return {kMclErrorFrameRead, "Cannot read the frame file " + path + ": " + why};
}

}  // namespace

bool FrameReader::load(const std::string& path, Failure* failure) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *failure = readFailure(path, std::strerror(errno));
        return false;
    }
    // fstat on the open descriptor, so the type and size describe the file actually opened and
    // read.
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        *failure = readFailure(path, "not a regular file");
        return false;
    }
    // av_new_packet takes an int size and adds FFmpeg's input padding, so the file plus padding
    // must stay within INT32_MAX.
    if (info.st_size <= 0 || info.st_size > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) {
        *failure = {kMclErrorFrameDecode, "The frame file " + path + " is empty or too large"};
        return false;
    }
    // Drops the previous file's bytes before the packet is allocated again.
    av_packet_unref(packet_.get());
    if (av_new_packet(packet_.get(), int(info.st_size)) < 0) {
        *failure = readFailure(path, "out of memory");
        return false;
    }
    if (std::fread(packet_->data, 1, size_t(info.st_size), file.get()) != size_t(info.st_size)) {
        *failure = readFailure(path, std::ferror(file.get()) ? std::strerror(errno) : "the file got shorter");
        return false;
    }
    return true;
}

bool FrameReader::read(const std::string& path, AVFrame* picture, Failure* failure) {
    if (!load(path, failure)) return false;
    if (!decoder_) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        decoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder_ || avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
            // Reset on failure, so the next call tries to open the decoder again.
            decoder_.reset();
            *failure = {kMclErrorEncoder, "The JPEG decoder is not available"};
            return false;
        }
    }
    // Emptied first, so a failed send leaves the caller no stale picture.
    av_frame_unref(picture);
    int ret = avcodec_send_packet(decoder_.get(), packet_.get());
    if (ret >= 0) ret = avcodec_receive_frame(decoder_.get(), picture);
    if (ret < 0) {
        // Clears what the bad packet left in the kept decoder, so the next file decodes from a
        // clean state.
        avcodec_flush_buffers(decoder_.get());
        *failure = {kMclErrorFrameDecode,
                    "The frame file " + path + " is not a readable JPEG picture (" + avErrorText(ret) + ")"};
        return false;
    }
    return true;
}

}  // namespace kvm::mcl
