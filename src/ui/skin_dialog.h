#pragma once

#include <QDialog>
#include <QPoint>

#include "core/board.h"

namespace kvm {

// A borderless modal dialog that draws its own frame: a title strip with the
// caption and a close button, and a thin bottom strip. Dragging the title
// strip moves the dialog. Every dialog of the program derives from it.
class SkinDialog : public QDialog {
    Q_OBJECT
public:
    SkinDialog(const QString& className, const QString& caption, QSize clientSize, QWidget* parent = nullptr);
    ~SkinDialog() override;

    Board& board() { return board_; }
    const Board& board() const { return board_; }
    const QString& className() const { return className_; }

    // The dialog's close command: what the close button runs, and what
    // Escape and the window manager's close run too (through reject()). A
    // dialog that has clean-up or flags for a close overrides it and ends
    // with closeDialog(); one that must stay open (a running import) simply
    // returns without closing.
    virtual void closeCommand() { closeDialog(); }

    // Escape, a close request and any other reject all run closeCommand(),
    // so no way out of a dialog skips its clean-up.
    void reject() override;

protected:
    // Hides the dialog with a rejected result, without running closeCommand()
    // again: the last step of a close command.
    void closeDialog();

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    enum class CloseState { Normal, Hover, Pressed };
    QRect closeRect() const;
    QString className_;
    Board board_;
    CloseState closeState_ = CloseState::Normal;
    bool dragging_ = false;
    bool inCloseCommand_ = false;
    QPoint dragOffset_;
};

}  // namespace kvm
