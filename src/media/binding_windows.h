#pragma once

#include <functional>

#include "ui/skin_dialog.h"
#include "album/binding.h"

class QLabel;
class QPushButton;
class QTableView;

namespace kvm {

using Notify = std::function<void(const QString&)>;

// "绑定或解绑" (TForm14): asks before an unbind or an auto-bind and runs the
// mode held in `Edit_bangding_or_jiebang` on "确定".
class BindingConfirmWindow : public SkinDialog {
    Q_OBJECT
public:
    BindingConfirmWindow(Board& main, QWidget* parent = nullptr);

    // Takes the title, question and mode of the step and shows the window
    // modally (or hands it to `presenter`).
    void ask(const audio::BindingStep& step);
    QString question() const;

    // "确定": runs the mode, closes, then reports what the mode has to say.
    void confirm();
    void cancel() { closeCommand(); }

    // Where messages go (the message box).
    Notify notify;
    // Tests replace the modal show; the presenter presses a button or not.
    std::function<void()> presenter;

private:
    // Sizes the question label, the buttons and the window to the question.
    void fitQuestion();

    Board& main_;
    QLabel* question_;
    QPushButton* ok_;
    QPushButton* no_;
    int current_ = -1;
};

// "绑定" (TForm15): lists every lyric (mode "yinyue_bangding") or every song
// (mode "geci_bangding") and binds the picked one with the current row.
class BindingPickerWindow : public SkinDialog {
    Q_OBJECT
public:
    BindingPickerWindow(Board& main, QWidget* parent = nullptr);

    // Fills the list the mode needs and shows the window modally (or hands
    // it to `presenter`).
    void pick(const audio::BindingStep& step);

    // The row picked in the visible list, -1 for none; selecting -1 clears.
    int selectedRow() const;
    void selectRow(int row);

    // "确定": without a pick, a message and the window stays; else the
    // binding is made and the window closes.
    void confirm();
    void cancel() { closeCommand(); }

    Notify notify;
    std::function<void()> presenter;

private:
    QTableView* visibleList() const;

    Board& main_;
    QTableView* lyricView_;
    QTableView* songView_;
    int current_ = -1;
};

// Runs one of the eight binding commands with the selection of its area.
void runBindingCommand(Board& main, audio::BindingCommand command, BindingConfirmWindow& confirmWindow,
                       BindingPickerWindow& pickerWindow, const Notify& notify);

}  // namespace kvm
