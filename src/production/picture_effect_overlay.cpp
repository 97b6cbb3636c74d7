#include <QPainter>
#include <algorithm>
#include <QThreadPool>
#include <deque>
#include <future>
#include <map>
#include <memory>

#include "album/clock_text.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "production/effect_overlays.h"

namespace kvm {

namespace {

namespace pe = effects::picture;

// Decoded production frames of one run, shared by every picture-effect row:
// rows of the same effect that play together or close behind each other
// decode each frame once. Frames are decoded a little ahead, one at a time
// on one worker thread, so the PNG decoding overlaps the rendering of the
// frames before without taking more than one core from the rendering and
// the encoder. Decoded pictures take up to 8 MB each, so the cache keeps
// only the most recent ones up to a budget.
class EffectFrameCache {
public:
    static constexpr qint64 kBudgetBytes = 320LL * 1024 * 1024;
    static constexpr int kAhead = 4;

    explicit EffectFrameCache(const WorkPaths& paths) : paths_(paths) { decoder_.setMaxThreadCount(1); }

    pe::EffectFrame frame(int number, int index) {
        for (int k = 1; k <= kAhead; ++k)
            if (index + k <= pe::kFrameCount) request(number, index + k);
        const Key key{number, index};
        request(number, index);
        const pe::EffectFrame result = frames_.at(key).get();
        if (!counted_.count(key)) {
            counted_[key] = result.image.sizeInBytes();
            bytes_ += result.image.sizeInBytes();
        }
        trim(key);
        return result;
    }

    // Starts decoding an effect's first frames, so the frame an effect
    // starts with is ready when its time comes.
    void prefetch(int number) {
        for (int index = 1; index <= kAhead && index <= pe::kFrameCount; ++index) request(number, index);
    }

    int decodes() const { return decodes_; }

private:
    using Key = std::pair<int, int>;

    void request(int number, int index) {
        const Key key{number, index};
        if (frames_.count(key)) return;
        const QString path = pe::productionFramePath(paths_, number, index);
        auto decoded = std::make_shared<std::promise<pe::EffectFrame>>();
        frames_[key] = decoded->get_future().share();
        decoder_.start([decoded, path] { decoded->set_value(pe::readEffectFrame(path)); });
        order_.push_back(key);
        ++decodes_;
    }

    // Drops the oldest decoded frames beyond the budget; frames still being
    // decoded (the ones just asked for) stay.
    void trim(const Key& keep) {
        for (auto it = order_.begin(); bytes_ > kBudgetBytes && it != order_.end();) {
            auto counted = counted_.find(*it);
            if (*it == keep || counted == counted_.end()) {
                ++it;
                continue;
            }
            bytes_ -= counted->second;
            frames_.erase(*it);
            counted_.erase(counted);
            it = order_.erase(it);
        }
    }

    WorkPaths paths_;
    std::map<Key, std::shared_future<pe::EffectFrame>> frames_;
    std::map<Key, qint64> counted_;
    std::deque<Key> order_;
    qint64 bytes_ = 0;
    int decodes_ = 0;
    // Last, so that it is destroyed first: its destructor waits for the
    // decoding still under way.
    QThreadPool decoder_;
};

// One picture effect (`Imagem_` + row) over the 1920 x 1080 frame.
class PictureEffectOverlay : public FrameOverlay {
public:
    PictureEffectOverlay(Board& main, int row, std::shared_ptr<EffectFrameCache> cache)
        : main_(main), row_(row), cache_(std::move(cache)) {
        visible = false;  // shown once its start time comes
        long long number = -1;
        if (parseDecimal(main_.table(pe::kEffectTable).cell(row, pe::column::kNumber), &number) && number >= 0 &&
            number < pe::kEffectCount)
            number_ = int(number);
    }

    void paint(QPainter& painter) override {
        showPending();
        pe::drawEffectFrame(painter, shown_);
    }

    void step(int albumFrame) override {
        advance(albumFrame);
        showPending();
    }

    // The effect moves on without decoding its frames; the frame to show
    // is decoded when the overlay is drawn.
    void skip(int albumFrame) override { advance(albumFrame); }

    int number() const { return number_; }

    bool started() const override {
        const Table* effects = main_.findTable(pe::kEffectTable);
        return effects && effects->cell(row_, pe::column::kState) == pe::kRunning;
    }

private:
    void advance(int albumFrame) {
        Table& effects = main_.table(pe::kEffectTable);
        if (row_ >= effects.count()) return;
        const pe::StepResult s = pe::stepRow(effects, row_, audio::clockText(albumFrame), counter_);
        if (s.started) {
            visible = true;
            shown_ = {};
            pending_ = 0;
            firstFrame_ = 0;
        }
        if (s.frame > 0 && number_ >= 0) {
            pending_ = s.frame;
            if (firstFrame_ == 0) firstFrame_ = s.frame;
        }
        if (s.finished) {
            visible = false;
            shown_ = {};
            pending_ = 0;
            firstFrame_ = 0;
        }
    }

    // A missing or damaged frame leaves the previous one up; the effect
    // still ends after its frame count. After skipped steps the previous
    // one is the nearest earlier frame that can be read.
    void showPending() {
        if (pending_ <= 0) return;
        const int newest = pending_;
        pending_ = 0;
        for (int index = newest; index >= std::max(1, firstFrame_) && index > shownIndex(); --index) {
            pe::EffectFrame f = cache_->frame(number_, index);
            if (!f.image.isNull()) {
                shown_ = std::move(f);
                shownIndex_ = index;
                return;
            }
        }
    }
    int shownIndex() const { return shown_.image.isNull() ? 0 : shownIndex_; }

    Board& main_;
    int row_;
    int number_ = -1;
    int counter_ = 0;
    int pending_ = 0;     // the effect frame stepped to, not decoded yet
    int firstFrame_ = 0;  // the first effect frame of this run
    int shownIndex_ = 0;
    std::shared_ptr<EffectFrameCache> cache_;
    pe::EffectFrame shown_;
};

}  // namespace

std::vector<std::unique_ptr<FrameOverlay>> makePictureEffectOverlays(Board& main, Board&, const WorkPaths& paths,
                                                                     QStringList*) {
    std::vector<std::unique_ptr<FrameOverlay>> overlays;
    Table* effects = main.findTable(pe::kEffectTable) ? &main.table(pe::kEffectTable) : nullptr;
    if (!effects || effects->count() == 0) return overlays;
    auto cache = std::make_shared<EffectFrameCache>(paths);
    for (int r = 0; r < effects->count(); ++r) {
        // A production stopped while an effect played leaves it running; it
        // would then play from the first frame of the next album instead of
        // at its time. Every production starts with all effects waiting.
        effects->setCell(r, pe::column::kState, pe::kWaiting);
        auto overlay = std::make_unique<PictureEffectOverlay>(main, r, cache);
        if (overlay->number() >= 0) cache->prefetch(overlay->number());
        overlays.push_back(std::move(overlay));
    }
    return overlays;
}

}  // namespace kvm
