/*
 * Draws album frames on a thread of its own, driven from the window's thread through shared state.
 * `load` parks a pending load under `pendingMutex_` and `want` stores the newest frame in
 * `wanted_`; both then queue `work` onto the worker's thread. There `work` builds each pending
 * load before drawing the newest wished frame. Every load raises `generation_`, and each signal
 * carries the generation it was made for, so pictures and layouts from an older load can be told
 * apart. Raising it also makes a running load's `cancelled` check give up.
 */
#include "preview/preview_renderer.h"

#include <QMetaObject>

#include "core/board.h"
#include "production/album_frame_source.h"

namespace kvm::preview {

// Lives on the renderer's thread: owns the frame source there, where its
// template players load their pictures.
class PreviewRenderer::Worker : public QObject {
public:
    explicit Worker(PreviewRenderer& owner) : owner_(owner) {}

    // Everything the window asked for, newest first. A template's pictures
    // load while events of this thread are pumped, which may call this
    // again: the outer turn takes what arrives then.
    void work() {
        if (working_) return;
        working_ = true;
        while (!owner_.closing_.load()) {
            std::unique_ptr<PendingLoad> load;
            {
                std::lock_guard<std::mutex> lock(owner_.pendingMutex_);
                load = std::move(owner_.pending_);
            }
            // A load is handled before any frame, and the loop goes on so a wish made meanwhile is
            // drawn from the new source.
            if (load) {
                doLoad(*load);
                continue;
            }
            // Taking the wish leaves -1 behind, so the next `want` sees no pending wish and queues
            // work again. The loop ends when nothing is wished or no source is loaded, such as
            // after a failed load.
            const int frame = owner_.wanted_.exchange(-1);
            if (frame < 0 || !source_) break;
            owner_.busy_.store(true);
            const QImage* picture = source_->render(frame);
            owner_.busy_.store(false);
            // A load that arrived during the drawing makes this picture stale: it is dropped, and
            // the next turn takes the pending load.
            if (generation_ != owner_.generation_.load()) continue;
            // `render` returns the source's own frame buffer, which the next render overwrites, so
            // the signal carries a copy.
            if (picture) emit owner_.frameReady(generation_, frame, picture->copy());
            else emit owner_.frameFailed(generation_, frame, source_->error());
        }
        working_ = false;
    }

    void finish() { source_.reset(); }

private:
    void doLoad(PendingLoad& load) {
        // The old source is released before the new one is built.
        source_.reset();
        generation_ = load.generation;
        source_ = std::make_unique<AlbumFrameSource>(std::move(load.main),
                                                     std::make_unique<Board>(QStringLiteral("TfrmMain")), load.folder,
                                                     load.size, load.lyricType);
        source_->preloadNext = true;
        const int generation = generation_;
        source_->cancelled = [this, generation] {
            return owner_.closing_.load() || generation != owner_.generation_.load();
        };
        if (!source_->prepare()) {
            const QString error = source_->error();
            source_.reset();
            emit owner_.loadFailed(generation, error);
            return;
        }
        AlbumLayout layout;
        layout.frames = source_->frameCount();
        // One start per template, then the ending's. Each is shifted by one because album frame 0
        // is the opening picture.
        for (int i = 0; i < source_->timeline().instanceCount(); ++i) layout.starts.push_back(source_->firstFrameOf(i));
        layout.starts.push_back(source_->firstFrameOf(-1));
        layout.problems = source_->problems();
        emit owner_.loaded(generation, layout);
    }

    PreviewRenderer& owner_;
    std::unique_ptr<AlbumFrameSource> source_;
    int generation_ = -1;
    bool working_ = false;
};

PreviewRenderer::PreviewRenderer() {
    qRegisterMetaType<kvm::preview::AlbumLayout>();
    worker_ = new Worker(*this);
    worker_->moveToThread(&thread_);
    // Once the thread's loop ends, the worker is deleted on that thread.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("album preview"));
    thread_.start();
}

PreviewRenderer::~PreviewRenderer() {
    // A load or a frame in progress gives up at its next check.
    closing_.store(true);
    // Raising the generation makes the source's `cancelled` callback return true and marks frames
    // still in flight as stale.
    ++generation_;
    // Asks the worker's thread to release the source there, then ends the thread and waits for it.
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->finish(); }, Qt::QueuedConnection);
    thread_.quit();
    thread_.wait();
}

void PreviewRenderer::poke() {
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->work(); }, Qt::QueuedConnection);
}

void PreviewRenderer::load(std::unique_ptr<Board> main, const QString& programFolder, QSize size,
                           const QString& lyricType) {
    auto load = std::make_unique<PendingLoad>();
    load->generation = ++generation_;
    load->main = std::move(main);
    load->folder = programFolder;
    load->size = size;
    load->lyricType = lyricType;
    // A wish for the previous album is dropped so the new source does not draw it.
    wanted_.store(-1);
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_ = std::move(load);
    }
    poke();
}

void PreviewRenderer::want(int frame) {
    // A worker that is drawing takes the wish when it finishes its frame.
    if (wanted_.exchange(frame) < 0) poke();
}

}  // namespace kvm::preview
