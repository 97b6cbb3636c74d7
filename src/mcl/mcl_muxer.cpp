/*
 * Wraps one FFmpeg output context in steps taken in order: open allocates it for a named
 * container, addStream adds a stream per encoder, writeHeader creates the file and writes the
 * header with the mux options, write sends packets and finish writes the trailer and closes.
 * close, run by open, finish and the destructor, frees whatever context is held, so a muxer can be
 * opened again and an abandoned one still closes its file. Failures reach the caller through
 * Failure with the output path.
 */
#include "mcl/mcl_muxer.h"

#include "mcl/mcl.h"

#include <cstring>

namespace kvm::mcl {

Muxer::~Muxer() { close(); }

void Muxer::close() {
    if (!ctx_) return;
    // avformat_free_context does not close the I/O context, so it is closed here first.
    if (ctx_->pb) avio_closep(&ctx_->pb);
    avformat_free_context(ctx_);
    ctx_ = nullptr;
}

Failure Muxer::writeFailure(int averror) const {
    return {kMclErrorOutputWrite, "Writing the output file " + path_ + " failed: " + avErrorText(averror)};
}

bool Muxer::open(const char* format, const std::string& path, Failure* failure) {
    close();
    path_ = path;
    // The MP4 muxer opens the file again by this name to move its index to
    // the front, so it must name the local file too.
    int ret = avformat_alloc_output_context2(&ctx_, nullptr, format, fileUrl(path).c_str());
    if (ret < 0 || !ctx_) {
        *failure = {kMclErrorFormat, std::string("The container ") + format + " is not available"};
        return false;
    }
    return true;
}

// False while no container is open.
bool Muxer::needsGlobalHeader() const { return ctx_ && (ctx_->oformat->flags & AVFMT_GLOBALHEADER); }

int Muxer::addStream(const AVCodecContext* encoder, Failure* failure) {
    AVStream* st = avformat_new_stream(ctx_, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, encoder) < 0) {
        *failure = {kMclErrorEncoder, "Cannot add a stream to " + path_};
        return -1;
    }
    // The muxer may change the stream's time base in writeHeader, which is why write rescales
    // every packet.
    st->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->avg_frame_rate = encoder->framerate;
        st->sample_aspect_ratio = encoder->sample_aspect_ratio;
    }
    // The MPEG muxers size their buffers and mux rate from the encoder's
    // rate-control figures.
    for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
        const AVPacketSideData& sd = encoder->coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(st, sd.type, sd.size);
        // An entry whose copy cannot be allocated is skipped rather than failing the stream.
        if (copy) std::memcpy(copy, sd.data, sd.size);
    }
    return st->index;
}

bool Muxer::writeHeader(bool fastStart, const MuxSettings& mux, Failure* failure) {
    // Only here is the file created, after every stream has been added.
    int ret = avio_open2(&ctx_->pb, fileUrl(path_).c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (ret < 0) {
        *failure = {kMclErrorOutputOpen, "Cannot create the output file " + path_ + ": " + avErrorText(ret)};
        return false;
    }
    AVDictionary* options = nullptr;
    if (fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
    if (mux.packetSize > 0) av_dict_set_int(&options, "packetsize", mux.packetSize, 0);
    if (mux.muxRate > 0) av_dict_set_int(&options, "muxrate", mux.muxRate, 0);
    // A preload of 0 is passed on; a negative value leaves the container's default.
    if (mux.preloadMicros >= 0) av_dict_set_int(&options, "preload", mux.preloadMicros, 0);
    ret = avformat_write_header(ctx_, &options);
    av_dict_free(&options);
    if (ret < 0) {
        *failure = writeFailure(ret);
        return false;
    }
    headerWritten_ = true;
    return true;
}

bool Muxer::write(AVPacket* packet, int stream, AVRational timeBase, Failure* failure) {
    packet->stream_index = stream;
    // Converts from the encoder's base to the stream's: pts 3 in 1/25 becomes 10800 in 1/90000.
    av_packet_rescale_ts(packet, timeBase, ctx_->streams[stream]->time_base);
    const int ret = av_interleaved_write_frame(ctx_, packet);
    if (ret < 0) {
        *failure = writeFailure(ret);
        return false;
    }
    return true;
}

bool Muxer::finish(Failure* failure) {
    if (!ctx_) return true;
    // Without a header there is no trailer to write, but the file is still closed.
    int ret = headerWritten_ ? av_write_trailer(ctx_) : 0;
    // An earlier I/O error recorded in pb surfaces even when the trailer itself succeeded.
    if (ret >= 0 && ctx_->pb && ctx_->pb->error < 0) ret = ctx_->pb->error;
    const int closed = ctx_->pb ? avio_closep(&ctx_->pb) : 0;
    // The first error wins; a close error counts only when everything before it succeeded.
    if (ret >= 0) ret = closed;
    // Runs on failure too, so the context is always released.
    close();
    if (ret < 0) {
        *failure = writeFailure(ret);
        return false;
    }
    return true;
}

}  // namespace kvm::mcl
