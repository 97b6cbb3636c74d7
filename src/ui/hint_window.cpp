/*
 * Hint windows that fade. HintWindow owns a HintFader and two QTimers: the fader reports every
 * timer change through timersChanged to syncTimers(), which starts or stops the real timers to
 * match, and each real timeout runs the fader's tick. The fader's actions move, show, tint and
 * hide the widget. Subclasses lay out white labels and call fitTo(), which sizes the window and
 * cuts its corner pixels. Opacity only reaches the window while fades_ is on.
 */
#include <array>
#include "ui/hint_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "ui/hint_placement.h"

namespace kvm {

namespace {

const QColor kHintOrange(255, 128, 0);

QFont hintFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    return f;
}

// Lines of an item hint stand this far apart.
constexpr int kLineStep = 20;
constexpr int kMargin = 8;

}  // namespace

bool windowOpacitySupported() {
    // These platforms keep no real windows, so a translucent one would
    // simply read as unshown; everywhere else an opacity the window system
    // cannot do leaves the window opaque, which is the fallback we want.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           platform != QLatin1String("minimalegl");
}

HintWindow::HintWindow(const QString& className, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      fadeInTimer_(new QTimer(this)),
      fadeOutTimer_(new QTimer(this)) {
    setObjectName(className);
    setWindowTitle(caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(hintFont());
    // Decided once here; setFades() can still change it later.
    fades_ = windowOpacitySupported();

    fadeInTimer_->setObjectName(QStringLiteral("Timer_jianbian_xiaoguo"));
    fadeOutTimer_->setObjectName(QStringLiteral("Timer_jianbian_xiaoguo_jiesu"));
    connect(fadeInTimer_, &QTimer::timeout, this, [this] { fader_.fadeInTick(); });
    connect(fadeOutTimer_, &QTimer::timeout, this, [this] { fader_.fadeOutTick(); });

    HintFader::Actions actions;
    actions.place = [this] {
        // Without a position function the window stays where it already is.
        if (position) move(position());
    };
    actions.show = [this] {
        // raise() runs on every fade-in tick, so the hint stays above windows opened while it
        // fades in.
        if (!isVisible()) show();
        raise();
    };
    actions.setAlpha = [this](int a) { applyAlpha(a); };
    actions.close = [this] { hide(); };
    fader_.setActions(std::move(actions));
    fader_.timersChanged = [this] { syncTimers(); };
    // Matches the fader's starting alpha of 0.
    applyAlpha(0);
}

// The callback is cleared first so nothing the fader does afterwards reaches syncTimers() on a
// window being torn down.
HintWindow::~HintWindow() { fader_.timersChanged = nullptr; }

void HintWindow::setFades(bool on) {
    fades_ = on;
    // The current alpha is applied again at once, so turning fading off shows the hint at full
    // strength right away.
    applyAlpha(fader_.alpha());
}

void HintWindow::applyAlpha(int alpha) {
    // Alpha 255 gives opacity 1.0 and alpha 0 gives 0.0.
    setWindowOpacity(fades_ ? alpha / 255.0 : 1.0);
}

void HintWindow::syncTimers() {
    // A fader timer that restarted (new generation) restarts the real one;
    // otherwise a running QTimer keeps its rhythm.
    auto sync = [](QTimer* real, const HintFader::Timer& t, unsigned& seen) {
        if (!t.running) {
            real->stop();
            return;
        }
        // A real timer that stopped although the fader's one still runs is started again too.
        if (t.generation != seen || !real->isActive()) {
            seen = t.generation;
            real->start(t.interval);
        }
    };
    sync(fadeInTimer_, fader_.fadeInTimer(), fadeInSeen_);
    sync(fadeOutTimer_, fader_.fadeOutTimer(), fadeOutSeen_);
}

QRegion HintWindow::roundedRegion(QSize size) {
    QRegion r(0, 0, size.width(), size.height());
    // Below 3 pixels on either side the whole rectangle is kept.
    if (size.width() < 3 || size.height() < 3) return r;
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    // A 10 x 5 window loses (0, 0), (9, 0), (0, 4) and (9, 4).
    for (const QPoint& p : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        r -= QRegion(p.x(), p.y(), 1, 1);
    return r;
}

void HintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The whole rectangle is filled; the mask leaves out the corners.
    p.fillRect(rect(), kHintOrange);
}

void HintWindow::fitTo(QSize size) {
    resize(size);
    // A hidden widget gets its resize event only when shown; the shape is
    // wanted before that.
    setMask(roundedRegion(size));
}

void HintWindow::resizeEvent(QResizeEvent* e) {
    setMask(roundedRegion(size()));
    QWidget::resizeEvent(e);
}

QLabel* HintWindow::addLabel(const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFont(hintFont());
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

TextHintWindow::TextHintWindow(QWidget* parent)
    : HintWindow(QStringLiteral("TForm30"), QStringLiteral("提示窗口"), parent),
      label_(addLabel(QStringLiteral("Label_xianshi_xiaoxi"))) {
    // Empty text sizes the window to the margins and the 5-pixel slack.
    setText(QString());
}

void TextHintWindow::setText(const QString& text) {
    label_->setText(text);
    label_->move(kMargin, kMargin);
    label_->adjustSize();
    // A little slack so the last glyph never touches the edge.
    label_->resize(label_->width() + 5, label_->height());
    // A label measured at 60 x 12 becomes 65 x 12 and the window 81 x 28.
    fitTo(QSize(label_->width() + 2 * kMargin, label_->height() + 2 * kMargin));
}

QString TextHintWindow::text() const { return label_->text(); }

LinesHintWindow::LinesHintWindow(const QString& className, const QString& caption, QWidget* parent)
    : HintWindow(className, caption, parent) {
    fitTo(QSize(2 * kMargin, 2 * kMargin));
}

void LinesHintWindow::setLines(const std::vector<std::pair<QString, QString>>& lines) {
    // Labels are only ever added, named Label_1, Label_2 and so on; labels beyond the given lines
    // are hidden and cleared rather than deleted.
    while (labels_.size() < lines.size())
        labels_.push_back(addLabel(QStringLiteral("Label_%1").arg(labels_.size() + 1)));
    int width = 0;
    // With no lines the window ends up 16 x 16, just the two margins.
    int bottom = kMargin;
    for (size_t i = 0; i < labels_.size(); ++i) {
        QLabel* label = labels_[i];
        if (i >= lines.size()) {
            label->hide();
            label->clear();
            continue;
        }
        label->setText(lines[i].first + lines[i].second);
        // Rows stand 20 pixels apart: the third line starts at y 48.
        label->move(kMargin, kMargin + static_cast<int>(i) * kLineStep);
        label->adjustSize();
        label->resize(label->width() + 5, label->height());
        label->show();
        width = std::max(width, label->width());
        bottom = label->y() + label->height();
    }
    fitTo(QSize(width + 2 * kMargin, bottom + kMargin));
}

QStringList LinesHintWindow::lineTexts() const {
    QStringList out;
    for (QLabel* label : labels_)
        if (!label->isHidden()) out << label->text();
    return out;
}

}  // namespace kvm
