#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"
#include "mcl/mcl_profile.h"

#include <string>

namespace kvm::mcl {

// One output file in a container, fed with encoded packets.
class Muxer {
public:
    Muxer() = default;
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;
    ~Muxer();

    // Prepares the container; the file is created by writeHeader, once the
    // encoders are open, so that a refused encoder leaves no file.
    bool open(const char* format, const std::string& path, Failure* failure);
    bool needsGlobalHeader() const;
    // A stream carrying what `encoder` makes; returns its index.
    int addStream(const AVCodecContext* encoder, Failure* failure);
    // Creates the file and writes the header. fastStart puts the index
    // before the media when the file is finished.
    bool writeHeader(bool fastStart, const MuxSettings& mux, Failure* failure);
    // Takes the packet's time stamps in `timeBase`.
    bool write(AVPacket* packet, int stream, AVRational timeBase, Failure* failure);
    // Writes the trailer and closes the file.
    bool finish(Failure* failure);

private:
    Failure writeFailure(int averror) const;
    void close();

    AVFormatContext* ctx_ = nullptr;
    std::string path_;
    bool headerWritten_ = false;
};

}  // namespace kvm::mcl
