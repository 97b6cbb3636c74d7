/*
 * Three modal dialogs built on the skin dialog ask how a deletion should go and hand back the
 * answer. Each ask() first resets its stored answer and writes its inputs to the dialog's own
 * board fields. It then runs the presenter callback if one is set, or exec() otherwise, and
 * returns whatever a button slot stored before accept(). Cancel or any other close therefore
 * returns the reset value. RefillPickWindow also copies candidate rows of the main board's photo
 * list into its own table so the user can choose one.
 */
#include "panels/deletion_windows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "ui/table_model.h"
#include "album/photo_columns.h"

namespace kvm {

namespace {

// These fields live on each dialog's own board: the delete mode, the row being deleted and the
// refill way chosen.
const QString kModeField = QStringLiteral("Edit_delete_leixing");
const QString kRowField = QStringLiteral("Edit_delete_ID");
const QString kRefillField = QStringLiteral("Edit_buchong_xuanxiang");

// The button belongs to parent through Qt's parent-child ownership and gets an object name and a
// fixed geometry.
QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

}  // namespace

// The mode field is defined empty here and written on every ask. The confirm button is the
// default, so Enter confirms.
DeleteConfirmWindow::DeleteConfirmWindow(const QString& className, const QString& caption, QWidget* parent)
    : SkinDialog(className, caption, QSize(360, 160), parent) {
    setObjectName(className);
    board().define(kModeField, QString());
    question_ = new QLabel(this);
    question_->setObjectName(QStringLiteral("Label_xianshi_xiaoxi"));
    question_->setAlignment(Qt::AlignCenter);
    question_->setWordWrap(true);
    question_->setGeometry(16, 44, 328, 60);
    QPushButton* ok = addButton(this, QStringLiteral("Button2"), QStringLiteral("确定删除"), QRect(80, 114, 90, 28));
    QPushButton* no = addButton(this, QStringLiteral("Button1"), QStringLiteral("取消"), QRect(190, 114, 90, 28));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &DeleteConfirmWindow::confirm);
    connect(no, &QPushButton::clicked, this, &DeleteConfirmWindow::cancel);
}

// confirmed_ is cleared before showing, and only confirm() sets it, so a cancelled or closed
// window returns false. With a presenter set, exec() is skipped. The presenter must then press its
// button before it returns, because confirmed_ is read right afterwards.
bool DeleteConfirmWindow::ask(const QString& question, const QString& mode) {
    question_->setText(question);
    board().setText(kModeField, mode);
    confirmed_ = false;
    if (presenter) presenter();
    else exec();
    return confirmed_;
}

QString DeleteConfirmWindow::question() const { return question_->text(); }

// Stores the answer before accept() ends the modal loop, so ask() sees it.
void DeleteConfirmWindow::confirm() {
    confirmed_ = true;
    accept();
}

// The row field starts at "0". The random-refill button is the default one.
RefillChoiceWindow::RefillChoiceWindow(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm10"), QStringLiteral("删除相片"), QSize(460, 170), parent) {
    setObjectName(QStringLiteral("TForm10"));
    board().define(kRowField, QStringLiteral("0"));
    auto* text = new QLabel(QStringLiteral("点[确定删除]按钮，软件自动从已添加过的相片列表中随机选择\n一张相片用来补充模板。"), this);
    text->setObjectName(QStringLiteral("Label_xianshi_xiaoxi"));
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(12, 44, 436, 60);
    QPushButton* random = addButton(this, QStringLiteral("Button1"), QStringLiteral("确定删除"), QRect(24, 120, 100, 28));
    QPushButton* manual =
        addButton(this, QStringLiteral("Button2"), QStringLiteral("手动为模板补充相片"), QRect(136, 120, 180, 28));
    QPushButton* no = addButton(this, QStringLiteral("Button3"), QStringLiteral("取消"), QRect(328, 120, 100, 28));
    random->setDefault(true);
    connect(random, &QPushButton::clicked, this, &RefillChoiceWindow::chooseRandom);
    connect(manual, &QPushButton::clicked, this, &RefillChoiceWindow::chooseManual);
    connect(no, &QPushButton::clicked, this, &RefillChoiceWindow::cancel);
}

// choice_ is reset to Cancel before showing, so any close other than the two choice buttons
// cancels. The row is written to Edit_delete_ID for as long as the window is up.
RefillChoiceWindow::Choice RefillChoiceWindow::ask(int row) {
    board().setNumber(kRowField, row);
    choice_ = Cancel;
    if (presenter) presenter();
    else exec();
    return choice_;
}

void RefillChoiceWindow::chooseRandom() {
    choice_ = Random;
    accept();
}

void RefillChoiceWindow::chooseManual() {
    choice_ = Manual;
    accept();
}

// The view shows this dialog's own photo-list table through a TableModel, not the main board's
// table. Selection is by whole single rows, and cells are read-only.
RefillPickWindow::RefillPickWindow(Board& main, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm11"), QStringLiteral("删除相片"), QSize(640, 400), parent), main_(main) {
    setObjectName(QStringLiteral("TForm11"));
    board().define(kRefillField, QString());
    Table& list = board().table(photos::kPhotoList);
    list.captions = QStringList{QStringLiteral("序号"),     QStringLiteral("文件名"),     QStringLiteral("类型"),
                                QStringLiteral("相片宽度"), QStringLiteral("相片高度"),   QStringLiteral("竖照or横照"),
                                QStringLiteral("模板绑定"), QStringLiteral("位置")};
    view_ = new QTableView(this);
    view_->setObjectName(photos::kPhotoList);
    view_->setModel(new TableModel(list, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setGeometry(16, 44, 608, 290);
    QPushButton* album = addButton(this, QStringLiteral("Button1"), QStringLiteral("从已添加的相片中选择一张用来补充模板"),
                                   QRect(16, 350, 280, 28));
    QPushButton* fresh =
        addButton(this, QStringLiteral("Button2"), QStringLiteral("添加新相片用来补充"), QRect(308, 350, 180, 28));
    QPushButton* no = addButton(this, QStringLiteral("Button3"), QStringLiteral("取消"), QRect(500, 350, 124, 28));
    connect(album, &QPushButton::clicked, this, &RefillPickWindow::pickAlbumPhoto);
    connect(fresh, &QPushButton::clicked, this, &RefillPickWindow::addNewPhoto);
    connect(no, &QPushButton::clicked, this, &RefillPickWindow::cancel);
}

// Rebuilds the local list from candidates and skips rows outside the main photo table, so list row
// i always maps to candidates_[i]. For example, candidates {2, 9, 4} against 5 source rows list
// rows 2 and 4, and candidates_ becomes {2, 4}.
RefillPickWindow::Pick RefillPickWindow::ask(const std::vector<int>& candidates) {
    Table& list = board().table(photos::kPhotoList);
    const Table& source = main_.table(photos::kPhotoList);
    list.clear();
    candidates_.clear();
    for (int r : candidates) {
        if (r < 0 || r >= source.count()) continue;
        list.addRow(source.row(r));
        candidates_.push_back(r);
    }
    view_->clearSelection();
    // A fresh Pick has kind None and row -1, which is what a cancel returns.
    pick_ = Pick();
    if (presenter) presenter();
    else exec();
    return pick_;
}

// A row outside the list only clears the selection, so -1 deselects.
void RefillPickWindow::selectRow(int listRow) {
    view_->clearSelection();
    if (listRow >= 0 && listRow < listCount()) view_->selectRow(listRow);
}

int RefillPickWindow::listCount() const { return static_cast<int>(candidates_.size()); }

void RefillPickWindow::pickAlbumPhoto() {
    // With an empty list, the message is shown, no pick is stored and the window stays open.
    if (candidates_.empty()) {
        if (notify) notify(QStringLiteral("没有可以用来补充模板的相片，请添加新相片。"));
        return;
    }
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    // With no selection the first list row is used. The index is then clamped to 0..listCount()-1
    // before the candidate's photo-table row is looked up.
    const int listRow = rows.isEmpty() ? 0 : rows.first().row();
    board().setText(kRefillField, QStringLiteral("xuanze_xinxiangpian"));
    pick_.kind = Pick::AlbumPhoto;
    pick_.row = candidates_.at(static_cast<size_t>(std::min(std::max(0, listRow), listCount() - 1)));
    accept();
}

// The refill field is written before the file is chosen, so it holds tianjia_xinxiangpian even
// when nothing is picked. A missing chooseFile counts as no file, and a missing checkNewPhoto as
// no problem. An empty file or a reported problem leaves pick_ unchanged and the window open.
void RefillPickWindow::addNewPhoto() {
    board().setText(kRefillField, QStringLiteral("tianjia_xinxiangpian"));
    const QString file = chooseFile ? chooseFile() : QString();
    if (file.isEmpty()) return;
    const QString problem = checkNewPhoto ? checkNewPhoto(file) : QString();
    if (!problem.isEmpty()) {
        if (notify) notify(problem);
        return;
    }
    pick_.kind = Pick::NewPhoto;
    pick_.file = file;
    accept();
}

}  // namespace kvm
