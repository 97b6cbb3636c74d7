/*
 * Sends one frame, or null to flush, to an encoder and passes each packet it then yields to the
 * sink, unreferencing each packet after the sink has seen it.
 */
#include "mcl/mcl_packets.h"

#include "mcl/mcl.h"

namespace kvm::mcl {

bool encodeAndDrain(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, const PacketSink& sink,
                    const char* what, Failure* failure) {
    int ret = avcodec_send_frame(encoder, frame);
    // A second end-of-stream (after an earlier flush) is harmless.
    if (ret < 0 && !(frame == nullptr && ret == AVERROR_EOF)) {
        *failure = {kMclErrorEncoder, std::string(what) + " encoding failed: " + avErrorText(ret)};
        return false;
    }
    while ((ret = avcodec_receive_packet(encoder, packet)) >= 0) {
        const bool ok = sink(packet, failure);
        av_packet_unref(packet);
        if (!ok) return false;
    }
    // EAGAIN means the encoder needs more input and EOF that a flush has ended; any other code is
    // a failure.
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        *failure = {kMclErrorEncoder, std::string(what) + " encoding failed: " + avErrorText(ret)};
        return false;
    }
    return true;
}

}  // namespace kvm::mcl
