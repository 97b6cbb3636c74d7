#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ui/skin_dialog.h"

class QLabel;
class QPushButton;
class QTableView;

namespace kvm {

// "删除相片" / "删除音乐" / "删除歌词": asks before a deletion. The mode
// ("dan_ge_shang_chu" one, "quan_bu_shang_chu" all) is kept in
// `Edit_delete_leixing`.
class DeleteConfirmWindow : public SkinDialog {
    Q_OBJECT
public:
    DeleteConfirmWindow(const QString& className, const QString& caption, QWidget* parent = nullptr);

    // Shows the question modally (or hands it to `presenter`); true when
    // "确定删除" was pressed.
    bool ask(const QString& question, const QString& mode);
    QString question() const;

    void confirm();
    void cancel() { closeCommand(); }

    // Tests replace the modal show; the presenter presses a button or not.
    std::function<void()> presenter;

private:
    QLabel* question_;
    bool confirmed_ = false;
};

inline const QString kDeleteOneMode = QStringLiteral("dan_ge_shang_chu");
inline const QString kDeleteAllMode = QStringLiteral("quan_bu_shang_chu");

// The refill choice for a photo that shares its template with others:
// a random album photo ("确定删除"), one the user picks, or nothing.
class RefillChoiceWindow : public SkinDialog {
    Q_OBJECT
public:
    enum Choice { Cancel, Random, Manual };
    explicit RefillChoiceWindow(QWidget* parent = nullptr);

    // `row` is the photo being deleted (`Edit_delete_ID`).
    Choice ask(int row);

    void chooseRandom();
    void chooseManual();
    void cancel() { closeCommand(); }

    std::function<void()> presenter;

private:
    Choice choice_ = Cancel;
};

// Picks what fills the slot by hand: a photo of the album (rows copied
// from the photo list) or a new photo file of the same orientation.
class RefillPickWindow : public SkinDialog {
    Q_OBJECT
public:
    struct Pick {
        enum Kind { None, AlbumPhoto, NewPhoto } kind = None;
        int row = -1;   // AlbumPhoto: the photo-table row
        QString file;   // NewPhoto
    };
    RefillPickWindow(Board& main, QWidget* parent = nullptr);

    // Fills the list with the photo-list rows of `candidates` and shows the
    // window modally (or hands it to `presenter`).
    Pick ask(const std::vector<int>& candidates);

    // Row of the visible list, -1 for none.
    void selectRow(int listRow);
    int listCount() const;

    // "从已添加的相片中选择一张用来补充模板": the selected photo, else the first.
    void pickAlbumPhoto();
    // "添加新相片用来补充": one JPEG file from `chooseFile`; a file that
    // `checkNewPhoto` finds wrong is named through `notify` and the window
    // stays open.
    void addNewPhoto();
    void cancel() { closeCommand(); }

    std::function<void()> presenter;
    std::function<QString()> chooseFile;
    std::function<QString(const QString& file)> checkNewPhoto;
    std::function<void(const QString&)> notify;

private:
    Board& main_;
    QTableView* view_;
    std::vector<int> candidates_;
    Pick pick_;
};

}  // namespace kvm
