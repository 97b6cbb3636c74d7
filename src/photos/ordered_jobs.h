#pragma once

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kvm::photos {

// The pool the import's photos are decoded and written on; `workers` 0
// means one thread per core.
QThreadPool& photoPool(int workers);

// Runs job(0) ... job(count - 1) on a pool and hands the results back on the
// calling thread in the order of the jobs, so that everything the calling
// thread does with them (tables, progress) happens in that order whatever
// the order the workers finish in.
template <class Result>
class OrderedJobs {
public:
    OrderedJobs(QThreadPool& pool, int count, std::function<Result(int)> job)
        : state_(std::make_shared<State>(count)) {
        for (int i = 0; i < count; ++i) {
            // The state is shared with the job, so a job that outlives this
            // object (after a time-out) still has somewhere to put its result.
            std::shared_ptr<State> state = state_;
            pool.start([state, job, i] {
                std::optional<Result> r;
                if (!state->cancelled.load()) r = job(i);
                QMutexLocker lock(&state->mutex);
                state->results[size_t(i)] = r ? std::move(r) : std::optional<Result>(Result{});
                state->finished.wakeAll();
            });
        }
    }
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    // Waits for the result of job `i`, calling `pump` between short waits so
    // a window stays responsive; nothing when `timeoutMs` passed first.
    std::optional<Result> take(int i, const std::function<void()>& pump, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            {
                QMutexLocker lock(&state_->mutex);
                if (state_->results[size_t(i)]) return std::move(*state_->results[size_t(i)]);
                state_->finished.wait(&state_->mutex, 15);
                if (state_->results[size_t(i)]) return std::move(*state_->results[size_t(i)]);
            }
            if (waited.elapsed() > timeoutMs) return std::nullopt;
            if (pump) pump();
        }
    }

    // Jobs that have not started yet return at once with an empty result.
    void cancel() { state_->cancelled.store(true); }

    // Cancels what has not started and waits, up to `timeoutMs`, until the
    // jobs under way have finished: nothing is left writing files after it.
    bool settle(int timeoutMs) {
        cancel();
        QElapsedTimer waited;
        waited.start();
        QMutexLocker lock(&state_->mutex);
        for (size_t i = 0; i < state_->results.size(); ++i)
            while (!state_->results[i]) {
                const qint64 left = timeoutMs - waited.elapsed();
                if (left <= 0) return false;
                state_->finished.wait(&state_->mutex, static_cast<unsigned long>(left));
            }
        return true;
    }

    ~OrderedJobs() { cancel(); }

private:
    struct State {
        explicit State(int count) : results(size_t(count)) {}
        QMutex mutex;
        QWaitCondition finished;
        // A result stays engaged (moved from) once taken.
        std::vector<std::optional<Result>> results;
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace kvm::photos
