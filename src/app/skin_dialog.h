#pragma once

#include <QDialog>
#include <QPoint>

#include "app/board.h"

namespace kvm {

// A borderless modal dialog that draws its own frame: a title strip with the
// caption and a close button, and a thin bottom strip. Dragging the title
// strip moves the dialog. Every dialog of the program derives from it.
class SkinDialog : public QDialog {
    Q_OBJECT
public:
    SkinDialog(const QString& className, const QString& caption, QSize clientSize, QWidget* parent = nullptr);

    Board& board() { return board_; }
    const Board& board() const { return board_; }
    const QString& className() const { return className_; }

    // Runs the dialog's close command, as the close button does.
    virtual void closeCommand() { reject(); }

protected:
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
    QPoint dragOffset_;
};

}  // namespace kvm
