/*
 * Base of the borderless dialogs. It paints its frame from the cut dialog segments at the places
 * layoutDialogFrame gives for the current size, and centres itself on the primary screen when
 * shown. Mouse handlers track a three-state close button and drag the dialog by the title strip.
 * Every reject goes through reject(), which runs closeCommand() once. The inCloseCommand_ flag
 * turns a nested reject() into closeDialog(), the plain QDialog::reject().
 */
#include "ui/skin_dialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "ui/dialog_frame.h"
#include "ui/skin_palette.h"
#include "ui/skin_segments.h"

namespace kvm {

// The loop ends when findChild finds no direct widget child left, so each search sees only
// children that still exist.
SkinDialog::~SkinDialog() {
    // The controls show the board's tables and may still ask them for data
    // while they are taken down: they go first, while the board is there.
    // One at a time: a control may take another down with it.
    while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

SkinDialog::SkinDialog(const QString& className, const QString& caption, QSize clientSize, QWidget* parent)
    : QDialog(parent), className_(className), board_(className) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setMouseTracking(true);
    setModal(true);
}

void SkinDialog::reject() {
    // A close command that calls reject() itself only wants the dialog hidden.
    if (inCloseCommand_) {
        closeDialog();
        return;
    }
    // The flag is held only for the call, so a reject() made from inside closeCommand() hides the
    // dialog instead of recursing. A closeCommand() that returns without closing leaves the dialog
    // open.
    inCloseCommand_ = true;
    closeCommand();
    inCloseCommand_ = false;
}

void SkinDialog::closeDialog() { QDialog::reject(); }

// The rectangle is recomputed from the current size on each call, so it follows a resize such as
// MessageBox's.
QRect SkinDialog::closeRect() const {
    DialogFrameInput in;
    in.width = width();
    in.height = height();
    return layoutDialogFrame(in).closeHot;
}

void SkinDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // For example, an available area of 1920 × 1040 has its centre at (959, 519), so a 584 × 204
    // box moves to (667, 417).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void SkinDialog::paintEvent(QPaintEvent*) {
    DialogFrameInput in;
    in.width = width();
    in.height = height();
    const DialogFrame frame = layoutDialogFrame(in);
    const skin::DialogSegments& seg = skin::dialogSegments();
    QPainter p(this);
    p.fillRect(rect(), skin::dialogBackground());
    p.drawImage(frame.left, seg.left);
    p.drawImage(frame.middle, seg.middle);
    // The index follows the order of the close images: normal 0, hover 1, pressed 2.
    const int state = closeState_ == CloseState::Pressed ? 2 : closeState_ == CloseState::Hover ? 1 : 0;
    p.drawImage(frame.right, seg.close[static_cast<size_t>(state)]);
    p.drawImage(frame.bottom, seg.bottom);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    p.setFont(f);
    // The caption is kept clear of the close piece, with a 10-pixel margin on each side.
    p.drawText(QRect(10, 10, width() - frame.right.width() - 20, 17), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    p.setPen(skin::titleDark());
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SkinDialog::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QDialog::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    // A press on the close button only shows it pressed; the dialog closes on the release.
    if (closeRect().contains(pos)) {
        closeState_ = CloseState::Pressed;
        update();
        return;
    }
    DialogFrameInput in;
    in.width = width();
    in.height = height();
    // Only the title's left and middle pieces drag. The window system's move is tried first; when
    // it refuses, the offset from the frame's top-left drives mouseMoveEvent.
    if (layoutDialogFrame(in).middle.contains(pos) || layoutDialogFrame(in).left.contains(pos)) {
        if (windowHandle() && windowHandle()->startSystemMove()) return;
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void SkinDialog::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (dragging_) {
        move(e->globalPosition().toPoint() - dragOffset_);
        return;
    }
    // Holding the left button over the close button shows it pressed even if the press began
    // elsewhere. The repaint happens only when the state changes.
    const CloseState next = closeRect().contains(pos)
                                ? (e->buttons() & Qt::LeftButton ? CloseState::Pressed : CloseState::Hover)
                                : CloseState::Normal;
    if (next != closeState_) {
        closeState_ = next;
        update();
    }
}

void SkinDialog::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    if (e->button() == Qt::LeftButton && closeState_ == CloseState::Pressed &&
        closeRect().contains(e->position().toPoint())) {
        // The state becomes Hover because the cursor is still over the button.
        closeState_ = CloseState::Hover;
        update();
        reject();
    }
}

void SkinDialog::leaveEvent(QEvent*) {
    // Leaving the dialog clears any hover or pressed look of the close button.
    if (closeState_ != CloseState::Normal) {
        closeState_ = CloseState::Normal;
        update();
    }
}

}  // namespace kvm
