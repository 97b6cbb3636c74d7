#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "ui/skin_dialog.h"

class QProgressBar;
class QTableView;

namespace kvm::audio {

// Karaoke row k goes with song k. One row per position up to the longer of
// the two tables: number, song name or nothing, "<--->", karaoke name or
// nothing.
std::vector<QStringList> karaokePairingRows(const Table& music, const Table& karaoke);

// "查看匹配" (`TForm51`): which karaoke file goes with which song.
class KaraokePairingWindow : public SkinDialog {
    Q_OBJECT
public:
    explicit KaraokePairingWindow(QWidget* parent = nullptr);
    // Fills the list from the album's tables.
    void fill(Board& main);
    // fill(), then shows the list modally until "确定" closes it.
    void showPairing(Board& main);
    QTableView* list() const { return list_; }

private:
    QTableView* list_;
};

// "卡拉OK设置" (`TForm47`): the short window that prepares the karaoke
// window each time it opens. Shown modally, it runs `prepare` once, just
// after it shows, moving its progress bar, then closes itself.
class KaraokePrepareWindow : public SkinDialog {
    Q_OBJECT
public:
    explicit KaraokePrepareWindow(QWidget* parent = nullptr);
    // Shows the window modally and runs `prepare` inside it; the argument
    // sets the progress bar (0 ... 400).
    void run(const std::function<void(const std::function<void(int)>&)>& prepare);
    int progress() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* bar_;
    std::function<void(const std::function<void(int)>&)> prepare_;
    bool pending_ = false;
};

}  // namespace kvm::audio
