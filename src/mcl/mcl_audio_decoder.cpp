/*
 * Decodes the audio stream of one music file and adds its samples, resampled to the encoder's
 * shape, to an AVAudioFifo. open picks the file's best audio stream and opens its decoder;
 * decodeSome then loops between receiving frames, reading packets and sending them, returning as
 * soon as one frame has been resampled, and at the end of input drains first the decoder and then
 * the resampler. The resampler is built lazily from the first decoded frame's own format, layout
 * and rate. countSamples is a separate probe that reads a file's length from its metadata without
 * decoding.
 */
#include "mcl/mcl_audio_decoder.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace kvm::mcl {

namespace {

// Music files are local files: a playlist-like file must not make the
// demuxer open network or other protocols.
InputPtr openInput(const std::string& path, int* error) {
    AVFormatContext* raw = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    *error = avformat_open_input(&raw, fileUrl(path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (*error < 0) return nullptr;
    // Wrapped only after a successful open, since avformat_open_input frees the context itself on
    // failure; from here on InputPtr closes it, also when the stream info below fails.
    InputPtr input(raw);
    *error = avformat_find_stream_info(raw, nullptr);
    if (*error < 0) return nullptr;
    return input;
}

}  // namespace

bool AudioDecoder::open(const std::string& path, const SampleShape& shape, Failure* failure) {
    // Kept for the error texts and for building the resampler on the first frame.
    path_ = path;
    shape_ = shape;
    auto fail = [&](const std::string& why) {
        *failure = {kMclErrorAudioRead, "Cannot read the music file " + path + ": " + why};
        return false;
    };
    int ret = 0;
    input_ = openInput(path, &ret);
    if (!input_) return fail(avErrorText(ret));
    const AVCodec* codec = nullptr;
    // stream_ also filters the packets in decodeSome: packets of other streams are dropped.
    stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return fail("it holds no sound");
    codec_.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(codec_.get(), input_->streams[stream_]->codecpar);
    ret = avcodec_open2(codec_.get(), codec, nullptr);
    if (ret < 0) return fail(avErrorText(ret));
    return true;
}

bool AudioDecoder::resample(const AVFrame* in, AVAudioFifo* fifo, Failure* failure) {
    // The input side comes from the first decoded frame, since the file's real format is known
    // only after decoding.
    if (!swr_) {
        SwrContext* raw = nullptr;
        // FFmpeg 5.1 declares the layouts non-const but only reads them.
        AVChannelLayout inLayout = in->ch_layout;
        const int ret = swr_alloc_set_opts2(&raw, &shape_.layout, shape_.format, shape_.sampleRate, &inLayout,
                                            AVSampleFormat(in->format), in->sample_rate, 0, nullptr);
        swr_.reset(raw);
        if (ret < 0 || swr_init(raw) < 0) {
            *failure = {kMclErrorAudioRead, "Cannot resample the music file " + path_};
            return false;
        }
    }
    // converted_ is cleared and given only the target shape, so swr_convert_frame allocates its
    // buffer for each call.
    av_frame_unref(converted_.get());
    converted_->format = shape_.format;
    converted_->sample_rate = shape_.sampleRate;
    av_channel_layout_copy(&converted_->ch_layout, &shape_.layout);
    // A null `in` drains the samples the resampler still holds.
    const int ret = swr_convert_frame(swr_.get(), converted_.get(), in);
    if (ret < 0) {
        *failure = {kMclErrorAudioRead, "Cannot resample the music file " + path_ + ": " + avErrorText(ret)};
        return false;
    }
    // A short write means the FIFO could not grow.
    if (converted_->nb_samples > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted_->extended_data),
                                                          converted_->nb_samples) < converted_->nb_samples) {
        *failure = {kMclErrorAudioRead, "Out of memory for the music"};
        return false;
    }
    return true;
}

AudioDecoder::Step AudioDecoder::decodeSome(AVAudioFifo* fifo, Failure* failure) {
    if (ended_) return Step::End;
    int decodeErrors = 0;
    for (;;) {
        // Frames are received before any packet is read, since one packet can yield several frames
        // and the decoder may still hold some.
        int ret = avcodec_receive_frame(codec_.get(), frame_.get());
        if (ret >= 0) {
            // Counted at the file's own rate, before resampling.
            samplesRead_ += frame_->nb_samples;
            const bool ok = resample(frame_.get(), fifo, failure);
            av_frame_unref(frame_.get());
            return ok ? Step::Samples : Step::Error;
        }
        if (ret == AVERROR_EOF) {
            ended_ = true;
            // The resampler keeps a few samples back until it is drained.
            if (swr_ && !resample(nullptr, fifo, failure)) return Step::Error;
            // A file that ends without one decoded sample is reported as an error so the track can
            // skip it.
            if (samplesRead_ == 0) {
                *failure = {kMclErrorAudioRead, "Cannot read the music file " + path_ + ": no sound could be decoded"};
                return Step::Error;
            }
            return Step::End;
        }
        if (ret != AVERROR(EAGAIN)) {
            // A damaged frame: the decoder resynchronises on the next one. A
            // decoder that keeps failing ends the file instead of spinning.
            if (++decodeErrors > 1000) {
                ended_ = true;
                if (samplesRead_ > 0) return Step::End;
                *failure = {kMclErrorAudioRead, "Cannot read the music file " + path_ + ": " + avErrorText(ret)};
                return Step::Error;
            }
            continue;
        }
        if (inputDone_) {
            // Once input is done the decoder is in drain mode; receiving continues until it
            // answers AVERROR_EOF.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        ret = av_read_frame(input_.get(), packet_.get());
        if (ret < 0) {
            // End of file, or a read error that ends the usable part of it.
            inputDone_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            // Damaged packets are dropped; the rest of the song still plays.
            avcodec_send_packet(codec_.get(), packet_.get());
        }
        // Each packet is unreferenced before the next av_read_frame reuses it.
        av_packet_unref(packet_.get());
    }
}

int64_t AudioDecoder::countSamples(const std::string& path) {
    int ret = 0;
    InputPtr input = openInput(path, &ret);
    if (!input) return 0;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return 0;
    const AVStream* st = input->streams[index];
    const int rate = st->codecpar->sample_rate;
    if (rate <= 0) return 0;
    // Example: a stream duration of 441000 in time base 1/44100 at rate 44100 gives 441000
    // samples; failing that, a container duration of 10 s (10000000 in AV_TIME_BASE) at 48000 Hz
    // gives 480000.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return av_rescale(input->duration, rate, AV_TIME_BASE);
    return 0;
}

}  // namespace kvm::mcl
