#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "ui/hint_fader.h"

class QLabel;
class QTimer;

namespace kvm {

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

// A hint of one caption-and-value line per fact, in the order given.
class LinesHintWindow : public HintWindow {
    Q_OBJECT
public:
    LinesHintWindow(const QString& className, const QString& caption, QWidget* parent = nullptr);
    void setLines(const std::vector<std::pair<QString, QString>>& lines);
    // The lines as shown, caption and value joined.
    QStringList lineTexts() const;

private:
    std::vector<QLabel*> labels_;
};

// Whether this window system shows a single window translucent.
bool windowOpacitySupported();

}  // namespace kvm
