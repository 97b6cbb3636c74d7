#pragma once

#include "mcl/mcl_error.h"
#include "mcl/mcl_ffmpeg.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kvm::mcl {

// Encodes pictures on a thread of its own behind a short queue, so that the
// caller prepares the next picture while the current one is encoded. The
// caller's thread only queues, and learns of a failure at its next push or
// at finish; everything that must reach the caller's callbacks goes that way.
class VideoPipeline {
public:
    // Runs on the pipeline's thread, one queued picture at a time.
    using Encode = std::function<bool(const AVFrame* picture, int64_t copies, Failure* failure)>;

    // Pictures the queue holds before push waits: enough to ride out one
    // slow frame on either side, few enough that a stop is quick and the
    // memory stays small.
    static constexpr size_t kDepth = 3;

    explicit VideoPipeline(Encode encode);
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // Queues a new reference to the picture (its pixels are shared, not
    // copied, and must not change afterwards) to be encoded `copies` times.
    // Waits while the queue is full. False, with *failure set, once the
    // encoding has failed; the picture is then not queued.
    bool push(const AVFrame* picture, int64_t copies, Failure* failure);
    // Ends the thread: with `drain`, after every queued picture is encoded;
    // without, the queued pictures are dropped. False, with *failure set,
    // when the encoding failed. Further calls only repeat the answer.
    bool finish(bool drain, Failure* failure);

private:
    struct Item {
        FramePtr picture;
        int64_t copies = 0;
    };
    void loop();

    Encode encode_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool closing_ = false;
    bool dropping_ = false;
    bool failed_ = false;
    Failure failure_;
    std::thread thread_;
};

}  // namespace kvm::mcl
