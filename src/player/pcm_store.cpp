#include "player/pcm_store.h"

namespace kvm::audio {

bool PcmStore::append(const AVFrame* in) {
    const int inSamples = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(swr.get(), inSamples);
    if (room <= 0) return true;
    QByteArray chunk(qsizetype(room) * bytesPerFrame(), Qt::Uninitialized);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
    const int made = swr_convert(swr.get(), out, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                 inSamples);
    if (made < 0) return false;
    chunk.truncate(qsizetype(made) * bytesPerFrame());
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_.capacity() - data_.size() < chunk.size())
        data_.reserve(std::max<qsizetype>(data_.size() * 2, data_.size() + chunk.size()));
    data_.append(chunk);
    return true;
}

PcmStore::Step PcmStore::decodeSome() {
    for (;;) {
        int ret = avcodec_receive_frame(codec.get(), frame.get());
        if (ret >= 0) {
            inputFrames_ += frame->nb_samples;
            const bool ok = append(frame.get());
            av_frame_unref(frame.get());
            return ok ? Step::Samples : Step::Error;
        }
        if (ret == AVERROR_EOF) {
            // The resampler holds a few samples back until it is drained.
            append(nullptr);
            return inputFrames_ > 0 ? Step::End : Step::Error;
        }
        if (ret != AVERROR(EAGAIN)) {
            // A damaged frame: the decoder picks up at the next one; one
            // that keeps failing ends the song instead of spinning.
            if (++decodeErrors_ > 1000) return inputFrames_ > 0 ? Step::End : Step::Error;
            continue;
        }
        if (inputDone) {
            if (avcodec_send_packet(codec.get(), nullptr) < 0) return inputFrames_ > 0 ? Step::End : Step::Error;
            continue;
        }
        ret = av_read_frame(input.get(), packet.get());
        if (ret < 0) {
            // The end, or a read error that ends the usable part.
            inputDone = true;
            continue;
        }
        if (packet->stream_index == stream) {
            ret = avcodec_send_packet(codec.get(), packet.get());
            if (ret < 0 && ret != AVERROR(EAGAIN) && ++decodeErrors_ > 1000) {
                av_packet_unref(packet.get());
                return inputFrames_ > 0 ? Step::End : Step::Error;
            }
        }
        av_packet_unref(packet.get());
    }
}

void PcmStore::run() {
    for (;;) {
        if (cancel_) break;
        const Step step = decodeSome();
        if (step == Step::Samples) continue;
        if (step == Step::Error && onProblem_) onProblem_(QStringLiteral("音乐文件后面的部分无法解码，只播放到这里。"));
        break;
    }
    // The decoder is no longer needed once the PCM is complete.
    swr.reset();
    codec.reset();
    input.reset();
    done_ = true;
}

}  // namespace kvm::audio
