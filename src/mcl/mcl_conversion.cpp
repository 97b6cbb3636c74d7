/*
 * Runs one MclConvert for a handle. Job::run builds a profile from the handle's settings, asks the
 * video source for entries by index, and pushes each picture to a VideoPipeline that encodes on
 * its own thread; after each entry the sound is encoded here up to the video's length, so both
 * streams reach the muxer in step under muxerMutex_. Every failure goes through report, which asks
 * the error callback; stopped_ records a stop answer and broken_ a failure of the output, after
 * which nothing more is written. finish drains the pipeline, the video encoder, the sound and the
 * muxer, and runConversion then sends the kMclProgressTime code.
 */
#include "mcl/mcl_audio_track.h"
#include "mcl/mcl_frame_reader.h"
#include "mcl/mcl_handle.h"
#include "mcl/mcl_image_sequence.h"
#include "mcl/mcl_muxer.h"
#include "mcl/mcl_video_encoder.h"
#include "mcl/mcl_video_pipeline.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
}

#include <memory>
#include <mutex>
#include <optional>

namespace kvm::mcl {

namespace {

// Code 3 progress comes once per second of album (25 entries).
constexpr int kProgressEvery = 25;

// One run of MclConvert: pulls the entries, encodes and writes the output.
class Job {
public:
    explicit Job(MclConversion& h) : h_(h) {}
    bool run();

private:
    bool prepare(Size* encoded);
    bool openOutput(Size encoded);
    void startPipeline();
    bool writeVideo(int index);
    bool finish();

    std::optional<std::string> ask(const MclCallback<MclSourceFunc>& source, int index);
    bool readPicture(int index, const std::string& path);
    bool makeBlackPicture(Size size);
    void callVideo(int index);
    void frameProgress();
    void progress(int code, long long a, long long b, int c);

    // Sets the last error and asks the error callback; true when the caller
    // may go on without the failed item.
    bool report(const Failure& failure, bool canSkip);
    // A step failed. After an error answered with "stop" the step only
    // passes that answer on; otherwise the output itself failed: report it
    // and write no more.
    bool failed(const Failure& failure);
    bool stopping() const { return stopped_ || h_.abortRequested.load(); }

    int64_t videoSamples() const;
    bool writeVideoPacket(AVPacket* packet, Failure* failure);
    bool writeAudioPacket(AVPacket* packet, Failure* failure);

    MclConversion& h_;
    Profile profile_;
    std::string outputPath_;
    FrameReader reader_;
    FramePtr picture_ = makeFrame();
    FramePtr incoming_ = makeFrame();
    bool havePicture_ = false;
    bool hasVideo_ = false;
    VideoEncoder video_;
    std::unique_ptr<AudioTrack> audio_;
    std::unique_ptr<Muxer> muxer_;
    std::unique_ptr<ImageSequence> images_;
    // The video encoder runs on the pipeline's thread while this one reads
    // the next entry; the sound is encoded here, so both write to the muxer.
    std::unique_ptr<VideoPipeline> pipeline_;
    std::mutex muxerMutex_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    int64_t outputFrames_ = 0;
    bool stopped_ = false;  // an error answered with "stop"
    bool broken_ = false;   // the output itself failed
};

bool Job::run() {
    progress(kMclProgressPreparing, 0, 0, 0);
    Size encoded;
    if (!prepare(&encoded)) return false;
    // With neither entries nor music the run succeeds without creating any file.
    if (!hasVideo_ && !audio_) return true;  // nothing to convert, nothing written
    if (!openOutput(encoded)) return false;
    if (hasVideo_) startPipeline();

    // Each pass writes the current picture and then asks for the next entry; the loop ends when
    // the source finishes, on a stop, or when writing or a stop answer to a read error fails.
    for (int index = 0; hasVideo_;) {
        if (!writeVideo(index)) break;
        callVideo(index);
        h_.framesDone = index + 1;
        if ((index + 1) % kProgressEvery == 0) frameProgress();
        if (stopping()) break;
        std::optional<std::string> next = ask(h_.videoSource, index + 1);
        if (!next || stopping()) break;
        ++index;
        if (!readPicture(index, *next)) break;
    }
    // A last progress for a partial block: with 60 frames, progress comes at 25, 50 and here at
    // 60.
    if (hasVideo_ && h_.framesDone % kProgressEvery != 0) frameProgress();
    return finish();
}

bool Job::prepare(Size* encoded) {
    // The output is named after the video path, or after the audio path when no video path is set.
    outputPath_ = h_.videoPath.empty() ? h_.audioPath : h_.videoPath;
    if (outputPath_.empty()) {
        report({kMclErrorArgument, "No output file name is set"}, false);
        return false;
    }
    if (h_.discStandard && !discProfile(h_.preset, h_.system)) {
        report({kMclErrorFormat, "A disc stream needs the VCD, SVCD or DVD format preset"}, false);
        return false;
    }
    const std::optional<Profile> profile =
        h_.discStandard ? discProfile(h_.preset, h_.system) : chooseProfile(h_.preset, h_.system, outputPath_);
    if (!profile) {
        report({kMclErrorFormat, "Cannot write " + outputPath_ +
                                     ": without a format preset the name must end in .avi, .jpg, .bmp, .tga or .pcx"},
               false);
        return false;
    }
    profile_ = *profile;
    // The handle's quality replaces the CRF only for profiles that use one.
    if (h_.quality >= 0 && profile_.video.crf >= 0) profile_.video.crf = h_.quality;
    // Before anything is asked or created: a kind this FFmpeg cannot encode
    // leaves no file behind.
    if (const std::optional<std::string> missing = missingEncoder(profile_))
        return report({kMclErrorEncoder, *missing}, false);
    Failure f;
    // An image sequence's folder is checked before any entry is asked for.
    if (profile_.container == Container::Images) {
        images_ = std::make_unique<ImageSequence>(outputPath_);
        if (!images_->checkFolder(&f)) return report(f, false);
    }

    const std::optional<std::string> first = ask(h_.videoSource, 0);
    hasVideo_ = first.has_value();
    // The first entry is read here so the picture size is known before the encoders open.
    if (hasVideo_ && !readPicture(0, *first)) return false;
    if (stopping()) return false;

    if (profile_.audio) {
        AudioTrack::Hooks hooks;
        hooks.askFile = [this](int i) { return ask(h_.audioSource, i); };
        hooks.opened = [this](int i) {
            if (h_.audio.func) h_.audio.func(&h_, i, h_.audio.user);
        };
        hooks.skip = [this](const Failure& failure) {
            if (report(failure, true)) return true;
            stopped_ = true;
            return false;
        };
        hooks.stopRequested = [this] { return stopping(); };
        hooks.tick = [this] { frameProgress(); };
        audio_ = std::make_unique<AudioTrack>(std::move(hooks));
        // A disc player expects a sound track: without music a disc stream
        // carries silence.
        if (!audio_->start() && !(profile_.disc && hasVideo_)) audio_.reset();
    }
    if (!hasVideo_) return true;

    // The source size stays zero when the first picture failed and was skipped.
    const Size source = havePicture_ ? Size{picture_->width, picture_->height} : Size{};
    *encoded = profile_.disc ? profile_.discSize : encodedSize(h_.chosen, h_.format, source);
    profile_.video.displayAspect = discDisplayAspect(profile_, source);
    if (!encoded->valid())
        return report({kMclErrorFrameRead, "The first frame could not be read, so the picture size is unknown"}, false);
    // A skipped first picture is replaced by a black one of the encoded size.
    if (!havePicture_ && !makeBlackPicture(*encoded)) return false;
    fitBitRates(profile_, *encoded);
    return true;
}

bool Job::openOutput(Size encoded) {
    Failure f;
    // An image sequence has no muxer and no sound: only the video encoder is opened, and its
    // packets go to ImageSequence.
    if (images_) return video_.open(profile_.video, encoded, false, &f) || failed(f);
    muxer_ = std::make_unique<Muxer>();
    if (!muxer_->open(profile_.muxer, outputPath_, &f)) return failed(f);
    // Asked before the encoders open, since they need the global-header flag at open time.
    const bool global = muxer_->needsGlobalHeader();
    if (hasVideo_) {
        if (!video_.open(profile_.video, encoded, global, &f)) return failed(f);
        if ((videoStream_ = muxer_->addStream(video_.context(), &f)) < 0) return failed(f);
    }
    if (audio_) {
        if (!audio_->openEncoder(*profile_.audio, global, &f)) return failed(f);
        if ((audioStream_ = muxer_->addStream(audio_->context(), &f)) < 0) return failed(f);
    }
    // Every stream is added before the header is written.
    return muxer_->writeHeader(profile_.fastStart, profile_.mux, &f) || failed(f);
}

void Job::startPipeline() {
    // The callback runs on the pipeline's thread; writeVideoPacket takes muxerMutex_ there.
    pipeline_ = std::make_unique<VideoPipeline>([this](const AVFrame* picture, int64_t copies, Failure* f) {
        const auto sink = [this](AVPacket* p, Failure* out) { return writeVideoPacket(p, out); };
        return video_.encode(picture, copies, sink, f);
    });
}

bool Job::writeVideo(int index) {
    // The output frame count after this entry; the difference from outputFrames_ is how many
    // copies of the picture are pushed, so an entry may give zero or several frames.
    const int64_t target = outputFramesFor(index + 1, profile_.video.frameRate, h_.keepDuration);
    Failure f;
    if (target > outputFrames_ && !pipeline_->push(picture_.get(), target - outputFrames_, &f)) return failed(f);
    outputFrames_ = target;
    if (audio_) {
        const auto audioSink = [this](AVPacket* p, Failure* out) { return writeAudioPacket(p, out); };
        // The sound is encoded up to the video's length so the muxer receives both streams in
        // step.
        if (!audio_->encodeUntil(videoSamples(), audioSink, &f)) return failed(f);
    }
    return true;
}

bool Job::finish() {
    Failure f;
    // A stop still encodes the few queued entries, which the sound already
    // covers; after a failure of the output they are dropped.
    if (pipeline_ && !pipeline_->finish(!broken_, &f)) failed(f);
    if (!broken_ && hasVideo_) {
        const auto sink = [this](AVPacket* p, Failure* out) { return writeVideoPacket(p, out); };
        if (!video_.flush(sink, &f)) failed(f);
    }
    if (!broken_ && audio_) {
        const auto sink = [this](AVPacket* p, Failure* out) { return writeAudioPacket(p, out); };
        // The music plays out past the video only when truncation is off and no stop is pending.
        const bool wholeMusic = !h_.truncateAudio && !stopping();
        bool ok = audio_->finish(videoSamples(), wholeMusic, sink, &f);
        // A music error answered with "stop" during the play-out: close the
        // sound at the video's end instead.
        if (!ok && stopped_ && !broken_) ok = audio_->finish(videoSamples(), false, sink, &f);
        if (!ok) failed(f);
        h_.samplesRead = audio_->samplesRead();
    }
    // The muxer is always finished so the file is closed; its error is reported only if the output
    // had not failed before.
    if (muxer_ && !muxer_->finish(&f) && !broken_) failed(f);
    if (!broken_) progress(kMclProgressMultiplexing, 0, 0, 100);
    // A stop makes the run return false even when the output is complete.
    return !broken_ && !stopping();
}

std::optional<std::string> Job::ask(const MclCallback<MclSourceFunc>& source, int index) {
    if (!source.func) return std::nullopt;
    MclSourceRequest request;
    source.func(&request, index, source.user);
    // An unanswered or finished request ends that source.
    if (!request.answered || request.finished) return std::nullopt;
    return request.path;
}

bool Job::readPicture(int index, const std::string& path) {
    Failure f;
    // Pixels set through the API are used only for an entry with exactly the same path; they are
    // moved out, so the handle no longer holds them.
    if (h_.framePixels && h_.framePixelsPath == path) {
        av_frame_unref(incoming_.get());
        av_frame_move_ref(incoming_.get(), h_.framePixels.get());
        h_.framePixels.reset();
        std::swap(picture_, incoming_);
        havePicture_ = true;
        return true;
    }
    if (reader_.read(path, incoming_.get(), &f)) {
        std::swap(picture_, incoming_);
        havePicture_ = true;
        return true;
    }
    // With a skip answer the previous picture stands in; with stop, readPicture returns false and
    // the stop is recorded.
    if (!report(f, true)) {
        stopped_ = true;
        return false;
    }
    // Skipped: the previous picture stands in (a black one for the first).
    return true;
}

bool Job::makeBlackPicture(Size size) {
    av_frame_unref(picture_.get());
    picture_->width = size.width;
    picture_->height = size.height;
    // Full-range YUV 4:2:0, filled with black in the same range.
    picture_->format = AV_PIX_FMT_YUVJ420P;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) return failed({kMclErrorEncoder, "Out of memory for a picture"});
    const ptrdiff_t linesizes[4] = {picture_->linesize[0], picture_->linesize[1], picture_->linesize[2], 0};
    av_image_fill_black(picture_->data, linesizes, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG, size.width, size.height);
    havePicture_ = true;
    return true;
}

void Job::callVideo(int index) {
    if (!h_.video.func) return;
    MclFrame frame;
    frame.index = index;
    frame.width = picture_->width;
    frame.height = picture_->height;
    frame.picture = picture_.get();
    h_.video.func(&h_, &frame, h_.video.user);
}

void Job::frameProgress() {
    if (audio_) h_.samplesRead = audio_->samplesRead();
    progress(kMclProgressFrame, h_.framesDone, h_.samplesRead, 0);
}

void Job::progress(int code, long long a, long long b, int c) {
    if (h_.progress.func) h_.progress.func(&h_, code, a, b, c, h_.progress.user);
}

bool Job::report(const Failure& failure, bool canSkip) {
    setLastError(failure);
    int result = kMclErrorResultStop;
    // Without an error callback the answer stays stop.
    if (h_.error.func) h_.error.func(&h_, failure.code, &result, h_.error.user);
    // A skip answer counts only where the caller can go on without the item.
    return canSkip && result == kMclErrorResultSkip;
}

bool Job::failed(const Failure& failure) {
    // After a stop answer nothing more is reported; only the first failure of the output is
    // reported.
    if (stopped_) return false;
    if (!broken_) report(failure, false);
    broken_ = true;
    return false;
}

int64_t Job::videoSamples() const {
    const AVRational rate = profile_.video.frameRate;
    const int64_t sampleRate = audio_ ? audio_->context()->sample_rate : 0;
    // Example: 250 output frames at 25/1 with 44100 Hz sound give 250 * 44100 * 1 / 25 = 441000
    // samples; without sound the result is 0.
    return av_rescale(outputFrames_, sampleRate * rate.den, rate.num);
}

bool Job::writeVideoPacket(AVPacket* packet, Failure* failure) {
    if (images_) return images_->write(packet, failure);
    std::lock_guard<std::mutex> lock(muxerMutex_);
    return muxer_->write(packet, videoStream_, video_.context()->time_base, failure);
}

bool Job::writeAudioPacket(AVPacket* packet, Failure* failure) {
    std::lock_guard<std::mutex> lock(muxerMutex_);
    return muxer_->write(packet, audioStream_, audio_->context()->time_base, failure);
}

}  // namespace

bool runConversion(MclConversion& h) {
    const bool done = Job(h).run();
    // Sent once after every run, whether or not it succeeded.
    if (h.progress.func) h.progress.func(&h, kMclProgressTime, 0, 0, 0, h.progress.user);
    return done;
}

}  // namespace kvm::mcl
