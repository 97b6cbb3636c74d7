#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <array>
#include <functional>

#include "shell/hint_items.h"
#include "ui/hint_window.h"

namespace kvm {

class Board;

// `TForm31` / `TForm32` / `TForm33`: one caption-and-value line per fact.
class ItemHintWindow : public LinesHintWindow {
    Q_OBJECT
public:
    explicit ItemHintWindow(HintItem item, QWidget* parent = nullptr);
    HintItem item() const { return item_; }

private:
    HintItem item_;
};

// The four hint windows of the main window and the operations its mouse
// handlers call.
class HintWindows {
public:
    explicit HintWindows(QWidget* parent = nullptr);
    ~HintWindows();
    HintWindows(const HintWindows&) = delete;
    HintWindows& operator=(const HintWindows&) = delete;

    // The cursor and the screen it is on; tests replace them.
    std::function<QPoint()> cursorPos;
    std::function<QRect()> screenRect;

    // Mouse came to rest on a control: the text hint shows after 2 s.
    void showTextHint(const QString& text);
    // Mouse left or pressed the control: the text hint fades out at once
    // (a hint still waiting never shows).
    void startFadeOut();
    // Mouse came onto a tile: the item's hint shows after 2 s. False, with
    // the hint closed, when the row is not in the item's table.
    bool showItemHint(HintItem item, const Board& main, int row);
    // Mouse left the tile: its hint closes at once.
    void closeItemHint(HintItem item);
    void closeItemHints();

    // Parent of the hover filters that call into these windows, so that the
    // filters go away with them.
    QObject& filterHost() { return filterHost_; }

    TextHintWindow& textHint() { return *text_; }
    ItemHintWindow& itemHint(HintItem item) { return *items_[static_cast<size_t>(item)]; }

private:
    QRect screen() const;
    QObject filterHost_;
    QPointer<TextHintWindow> text_;
    std::array<QPointer<ItemHintWindow>, 3> items_;
};

}  // namespace kvm
