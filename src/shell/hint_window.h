#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "shell/hint_fader.h"
#include "shell/hint_items.h"

class QLabel;
class QTimer;

namespace kvm {

class Board;

// One fading hint: a small orange window with white text that never takes
// focus, the mouse or a task-bar entry. Its fade runs on two real timers,
// `Timer_jianbian_xiaoguo` (fade-in) and `Timer_jianbian_xiaoguo_jiesu`
// (fade-out), that follow the fader's timers.
class HintWindow : public QWidget {
    Q_OBJECT
public:
    HintWindow(const QString& className, const QString& caption, QWidget* parent = nullptr);
    ~HintWindow() override;

    HintFader& fader() { return fader_; }
    const HintFader& fader() const { return fader_; }
    // Where the window goes on each fade-in tick.
    std::function<QPoint()> position;

    // Whether the alpha reaches the window. Where the window system cannot
    // make one window translucent the hint shows at full strength instead.
    bool fades() const { return fades_; }
    void setFades(bool on);

    // The shape of every hint: the rectangle with each corner pixel cut off,
    // the region a 3 x 3 corner ellipse leaves.
    static QRegion roundedRegion(QSize size);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    QLabel* addLabel(const QString& name);
    void fitTo(QSize size);

private:
    void syncTimers();
    void applyAlpha(int alpha);

    HintFader fader_;
    QTimer* fadeInTimer_;
    QTimer* fadeOutTimer_;
    unsigned fadeInSeen_ = 0;
    unsigned fadeOutSeen_ = 0;
    bool fades_ = true;
};

// `TForm30` "提示窗口": one line of text; the window sizes itself to it.
class TextHintWindow : public HintWindow {
    Q_OBJECT
public:
    explicit TextHintWindow(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// `TForm31` / `TForm32` / `TForm33`: one caption-and-value line per fact.
class ItemHintWindow : public HintWindow {
    Q_OBJECT
public:
    explicit ItemHintWindow(HintItem item, QWidget* parent = nullptr);
    HintItem item() const { return item_; }
    void setLines(const HintLines& lines);
    // The lines as shown, caption and value joined.
    QStringList lineTexts() const;

private:
    HintItem item_;
    std::vector<QLabel*> labels_;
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

// Whether this window system shows a single window translucent.
bool windowOpacitySupported();

}  // namespace kvm
