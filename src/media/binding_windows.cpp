/*
 * Builds two skinned dialogs for binding songs and lyrics: a confirm window that asks a yes/no
 * question, and a picker window that lists songs or lyrics to choose from. runBindingCommand asks
 * audio::planBindingCommand what a command needs, then either shows a message, opens the confirm
 * window or opens the picker. Each window stores the step's mode in a board text field and keeps
 * its current value. On confirm, both go to the audio side, and any non-empty text that comes back
 * goes to notify. presenter, when set, is called instead of exec.
 */
#include "media/binding_windows.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "album/media_lists.h"
#include "ui/table_model.h"

namespace kvm {

namespace {

// Board text fields that hold the step's mode between showing a window and its confirm.
const QString kModeField = QStringLiteral("Edit_bangding_or_jiebang");
const QString kPickerModeField = QStringLiteral("Edit_bangding_leixing");

// The confirm window's size when its question is short, and the widest it
// grows to keep a longer question on one line.
constexpr int kConfirmWidth = 420;
constexpr int kConfirmHeight = 170;
constexpr int kConfirmMaxWidth = 640;
// Question label layout: side margin, top and least height; the buttons sit 10 pixels below the
// label.
constexpr int kQuestionMargin = 16;
constexpr int kQuestionTop = 44;
constexpr int kQuestionMinHeight = 70;

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

QTableView* addList(QWidget* parent, Table& table, const QString& name, const QStringList& captions) {
    table.captions = captions;
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(new TableModel(table, view));
    // Rows are picked whole and one at a time, never edited, so selectedRow has at most one row to
    // read.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setGeometry(20, 64, 380, 220);
    return view;
}

// Caption, name and type of every row; music and lyric tables keep them in
// the same columns.
void copyPickerRows(const Table& source, Table& list) {
    // The list is rebuilt from scratch each time, so rows from an earlier pick never linger.
    list.clear();
    for (int r = 0; r < source.count(); ++r)
        list.addRow({source.cell(r, audio::kMusicNumber), source.cell(r, audio::kMusicName),
                     source.cell(r, audio::kMusicType)});
}

}  // namespace

BindingConfirmWindow::BindingConfirmWindow(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm14"), QStringLiteral("绑定或解绑"), QSize(420, 170), parent), main_(main) {
    // The mode field must exist before ask or confirm reads or writes it.
    board().define(kModeField, QString());
    question_ = new QLabel(this);
    question_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi"));
    question_->setAlignment(Qt::AlignCenter);
    question_->setWordWrap(true);
    // Both buttons are placed by fitQuestion, which runs once now and again on each ask.
    ok_ = addButton(this, QStringLiteral("suiButton2"), QStringLiteral("确定"), QRect());
    no_ = addButton(this, QStringLiteral("suiButton1"), QStringLiteral("取消"), QRect());
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &BindingConfirmWindow::confirm);
    connect(no_, &QPushButton::clicked, this, &BindingConfirmWindow::cancel);
    fitQuestion();
}

// A question that fits the widest window stays on one line. A longer one
// wraps into lines of about equal length: wrapping at the window's full
// width could leave the last word ("吗？") alone on its line.
void BindingConfirmWindow::fitQuestion() {
    const QFontMetrics metrics(question_->font());
    // One average character of slack, so a line measured to the exact pixel still fits.
    const int slack = metrics.averageCharWidth();
    const int oneLine = metrics.horizontalAdvance(question_->text()) + slack;
    const int widest = kConfirmMaxWidth - 2 * kQuestionMargin;
    int labelWidth = kConfirmWidth - 2 * kQuestionMargin;
    // The widest label is 608 pixels. A 300-pixel question keeps the 388-pixel default width, and
    // a 500-pixel one widens the label to 500.
    if (oneLine > widest) {
        // Example: 1000 pixels needs 2 lines, so the label width becomes 500 plus two of the
        // widest characters, capped at 608.
        const int lines = (oneLine + widest - 1) / widest;
        labelWidth = std::min(widest, (oneLine + lines - 1) / lines + 2 * metrics.maxWidth());
    } else {
        labelWidth = std::max(labelWidth, oneLine);
    }
    const int labelHeight = std::max(kQuestionMinHeight, question_->heightForWidth(labelWidth));
    const int width = labelWidth + 2 * kQuestionMargin;
    const int buttonsTop = kQuestionTop + labelHeight + 10;
    // The height grows so a 28-pixel button row and an 18-pixel bottom margin fit under a tall
    // label.
    setFixedSize(width, std::max(kConfirmHeight, buttonsTop + 28 + 18));
    question_->setGeometry(kQuestionMargin, kQuestionTop, labelWidth, labelHeight);
    // The buttons are centred as a pair, each 80 wide with a 40-pixel gap between them.
    ok_->setGeometry(width / 2 - 100, buttonsTop, 80, 28);
    no_->setGeometry(width / 2 + 20, buttonsTop, 80, 28);
}

void BindingConfirmWindow::ask(const audio::BindingStep& step) {
    setWindowTitle(step.title);
    question_->setText(step.question);
    fitQuestion();
    // Stored for confirm, which reads it back from the board.
    board().setText(kModeField, step.mode);
    current_ = step.current;
    if (presenter) presenter();
    else exec();
}

QString BindingConfirmWindow::question() const { return question_->text(); }

void BindingConfirmWindow::confirm() {
    // The mode text and the current value decide what runBindingMode does; its message comes back
    // as text.
    const QString message = audio::runBindingMode(main_, board().text(kModeField), current_);
    // The window closes before notify runs, so the message appears after the confirm window is
    // gone.
    accept();
    if (!message.isEmpty() && notify) notify(message);
}

BindingPickerWindow::BindingPickerWindow(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm15"), QStringLiteral("绑定"), QSize(420, 340), parent), main_(main) {
    board().define(kPickerModeField, QString());
    auto* text = new QLabel(QStringLiteral("从下面列表中选择一个文件绑定"), this);
    text->setGeometry(20, 38, 380, 22);
    lyricView_ = addList(this, board().table(audio::kLyricList), audio::kLyricList,
                         {QStringLiteral("序号"), QStringLiteral("歌词文件名"), QStringLiteral("歌词类型")});
    songView_ = addList(this, board().table(audio::kMusicList), audio::kMusicList,
                        {QStringLiteral("序号"), QStringLiteral("音乐文件名"), QStringLiteral("音乐类型")});
    auto* ok = addButton(this, QStringLiteral("suiButton2"), QStringLiteral("确定"), QRect(110, 296, 80, 28));
    auto* no = addButton(this, QStringLiteral("suiButton1"), QStringLiteral("取消"), QRect(230, 296, 80, 28));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &BindingPickerWindow::confirm);
    connect(no, &QPushButton::clicked, this, &BindingPickerWindow::cancel);
    connect(lyricView_, &QTableView::doubleClicked, this, &BindingPickerWindow::confirm);
    connect(songView_, &QTableView::doubleClicked, this, &BindingPickerWindow::confirm);
}

QTableView* BindingPickerWindow::visibleList() const {
    // Any mode other than the song mode shows the lyric list.
    return board().text(kPickerModeField) == audio::kPickSongMode ? songView_ : lyricView_;
}

void BindingPickerWindow::pick(const audio::BindingStep& step) {
    board().setText(kPickerModeField, step.mode);
    current_ = step.current;
    const bool songs = step.mode == audio::kPickSongMode;
    // Copies the main board's music or lyric table into the picker's own list table.
    copyPickerRows(main_.table(songs ? audio::kMusicTable : audio::kLyricTable),
                   board().table(songs ? audio::kMusicList : audio::kLyricList));
    // The model resets on the next turn of the event loop; the selection
    // must not outlive the rows it pointed at.
    for (QTableView* view : {lyricView_, songView_}) {
        static_cast<TableModel*>(view->model())->refresh();
        view->clearSelection();
    }
    songView_->setVisible(songs);
    lyricView_->setVisible(!songs);
    if (presenter) presenter();
    else exec();
}

int BindingPickerWindow::selectedRow() const {
    const QModelIndexList rows = visibleList()->selectionModel()->selectedRows();
    // With nothing selected, -1 goes to bindPicked.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void BindingPickerWindow::selectRow(int row) {
    QTableView* view = visibleList();
    if (row < 0) view->clearSelection();
    else view->selectRow(row);
}

void BindingPickerWindow::confirm() {
    const QString message = audio::bindPicked(main_, board().text(kPickerModeField), current_, selectedRow());
    // A non-empty message keeps the picker open so another row can be chosen.
    if (!message.isEmpty()) {
        if (notify) notify(message);
        return;
    }
    accept();
}

void runBindingCommand(Board& main, audio::BindingCommand command, BindingConfirmWindow& confirmWindow,
                       BindingPickerWindow& pickerWindow, const Notify& notify) {
    const audio::BindingStep step = audio::planBindingCommand(main, command);
    // Nothing does nothing; Message needs no window, and the other two kinds each open one window.
    switch (step.kind) {
        case audio::BindingStep::Nothing: break;
        case audio::BindingStep::Message:
            if (notify) notify(step.message);
            break;
        case audio::BindingStep::Confirm: confirmWindow.ask(step); break;
        case audio::BindingStep::Picker: pickerWindow.pick(step); break;
    }
}

}  // namespace kvm
