/*
 * Runs the Encode callback on one worker thread fed by a bounded deque. push adds a new frame
 * reference and blocks while kDepth items wait. loop takes items in order and encodes them outside
 * the lock. finish sets closing_ and joins the thread. mutex_ guards the queue and all flags, and
 * the one condition variable wakes both sides.
 */
#include "mcl/mcl_video_pipeline.h"

#include "mcl/mcl.h"

#include <pthread.h>

namespace kvm::mcl {

// thread_ is declared last, so the worker starts only after every other member is constructed.
VideoPipeline::VideoPipeline(Encode encode) : encode_(std::move(encode)), thread_([this] { loop(); }) {}

VideoPipeline::~VideoPipeline() {
    Failure ignored;
    finish(false, &ignored);
}

bool VideoPipeline::push(const AVFrame* picture, int64_t copies, Failure* failure) {
    FramePtr ref = makeFrame();
    if (!ref || av_frame_ref(ref.get(), picture) < 0) {
        *failure = {kMclErrorEncoder, "Out of memory for a picture"};
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || closing_ || queue_.size() < kDepth; });
    if (failed_) {
        *failure = failure_;
        return false;
    }
    if (closing_) {
        *failure = {kMclErrorEncoder, "The video encoder has already been closed"};
        return false;
    }
    queue_.push_back({std::move(ref), copies});
    changed_.notify_all();
    return true;
}

bool VideoPipeline::finish(bool drain, Failure* failure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        if (!drain) dropping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    // The thread has ended: nothing else touches the state any more.
    queue_.clear();
    if (failed_) *failure = failure_;
    return !failed_;
}

void VideoPipeline::loop() {
    pthread_setname_np(pthread_self(), "mcl-encode");
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            // dropping_ or a failure ends the worker even with items queued; plain closing_ lets
            // it work until the queue is empty.
            if (dropping_ || failed_ || queue_.empty()) return;
            item = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        Failure f;
        // The lock is released here so push can queue the next picture while this one encodes.
        const bool ok = encode_(item.picture.get(), item.copies, &f);
        item.picture.reset();
        if (!ok) {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            failure_ = f;
            queue_.clear();
            changed_.notify_all();
            return;
        }
    }
}

}  // namespace kvm::mcl
