/*
 * Builds the main window's four hint windows, one text hint and one for each item kind, and passes
 * the mouse handlers' requests on to each window's fader. Every window's position callback reads
 * the cursor through cursorPos, so replacing it moves every hint; only the text hint is also kept
 * inside the screen from screenRect. Showing asks the fader to show and then sets the content, and
 * closing goes through the fader's closeNow. The destructor stops every fader and drops the
 * position callbacks before deleting the windows it owns, so no window can call back into this
 * object.
 */
#include "shell/item_hint_windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "ui/hint_placement.h"

namespace kvm {

ItemHintWindow::ItemHintWindow(HintItem item, QWidget* parent)
    : LinesHintWindow(itemHintClassName(item), itemHintCaption(item), parent), item_(item) {}

HintWindows::HintWindows(QWidget* parent) {
    cursorPos = [] { return QCursor::pos(); };
    // The screen under the cursor, then the primary screen, then a fixed 1366 x 768 rectangle when
    // no screen is known.
    screenRect = [this] {
        const QPoint at = cursorPos();
        QScreen* s = QGuiApplication::screenAt(at);
        if (!s) s = QGuiApplication::primaryScreen();
        return s ? s->geometry() : QRect(0, 0, 1366, 768);
    };
    text_ = new TextHintWindow(parent);
    // The lambda captures this and reads text_ on every fade-in tick, which is why the destructor
    // clears position first.
    text_->position = [this] { return textHintPosition(cursorPos(), text_->size(), screen()); };
    for (HintItem item : {HintItem::Photo, HintItem::Music, HintItem::Lyric}) {
        auto* w = new ItemHintWindow(item, parent);
        // Item hints follow the cursor only; unlike the text hint they get no screen rectangle.
        w->position = [this] { return itemHintPosition(cursorPos()); };
        items_[static_cast<size_t>(item)] = w;
    }
}

HintWindows::~HintWindows() {
    // Windows with a parent may outlive us for a moment; nothing of theirs
    // may call back here.
    const std::array<HintWindow*, 4> windows = {text_.data(), items_[0].data(), items_[1].data(), items_[2].data()};
    for (HintWindow* w : windows) {
        if (!w) continue;
        w->fader().closeNow();
        w->position = nullptr;
    }
    // Windows without a parent are ours; a parent deletes the others.
    if (text_ && !text_->parent()) delete text_.data();
    for (auto& w : items_)
        if (w && !w->parent()) delete w.data();
}

// Falls back to the same fixed rectangle when screenRect has been cleared.
QRect HintWindows::screen() const { return screenRect ? screenRect() : QRect(0, 0, 1366, 768); }

void HintWindows::showTextHint(const QString& text) {
    text_->fader().requestShow();
    text_->setText(text);
}

void HintWindows::startFadeOut() { text_->fader().startFadeOut(); }

bool HintWindows::showItemHint(HintItem item, const Board& main, int row) {
    ItemHintWindow& w = itemHint(item);
    const HintLines lines = itemHintLines(item, main, row);
    // A missing table or row gives no lines, and the hint is closed instead of being left up with
    // an earlier item's facts.
    if (lines.empty()) {
        w.fader().closeNow();
        return false;
    }
    w.fader().requestShow();
    w.setLines(lines);
    return true;
}

void HintWindows::closeItemHint(HintItem item) { itemHint(item).fader().closeNow(); }

void HintWindows::closeItemHints() {
    for (HintItem item : {HintItem::Photo, HintItem::Music, HintItem::Lyric}) closeItemHint(item);
}

}  // namespace kvm
