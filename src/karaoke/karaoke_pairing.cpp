/*
 * Two skinned dialogs for the karaoke window: one lists which lyric file pairs with which song,
 * the other shows a progress bar while a supplied preparation routine runs. Pairing is by
 * position, so the list is rebuilt from the album's music and karaoke tables each time it is
 * shown. The preparation window runs its routine once per run() call, started from showEvent after
 * the window is on screen and guarded by pending_ so it runs a single time whether or not the
 * window appears.
 */
#include "karaoke/karaoke_pairing.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "album/karaoke_rows.h"
#include "album/media_lists.h"
#include "ui/table_model.h"

namespace kvm::audio {

namespace {

const QString kPairingList = QStringLiteral("suiListView_ksc_pibei");
constexpr int kNameColumn = 1;
// The progress bar's full range; the prepare routine reports values from 0 to this.
constexpr int kPrepareSteps = 400;

}  // namespace

std::vector<QStringList> karaokePairingRows(const Table& music, const Table& karaoke) {
    std::vector<QStringList> rows;
    // Rows run to the longer table: 3 songs and 2 lyric files give 3 rows, the third with an empty
    // lyric name.
    const int n = std::max(music.count(), karaoke.count());
    for (int k = 0; k < n; ++k) {
        // Column 1 of the music table is read as the song's name, and the row number counts from
        // 1.
        rows.push_back({QString::number(k + 1), k < music.count() ? music.cell(k, kNameColumn) : QString(),
                        QStringLiteral("<--->"), k < karaoke.count() ? karaoke.cell(k, kKscName) : QString()});
    }
    return rows;
}

KaraokePairingWindow::KaraokePairingWindow(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm51"), QStringLiteral("查看匹配"), QSize(560, 400), parent) {
    // The list lives on this dialog's own board, not on the album's.
    Table& table = board().table(kPairingList);
    table.captions = {QStringLiteral("序号"), QStringLiteral("音乐文件"), QStringLiteral("对应"),
                      QStringLiteral("歌词文件")};
    list_ = new QTableView(this);
    list_->setObjectName(kPairingList);
    list_->setModel(new TableModel(table, list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setGeometry(20, 44, 520, 290);
    list_->setColumnWidth(0, 50);
    list_->setColumnWidth(1, 200);
    list_->setColumnWidth(2, 60);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("suiButton1"));
    ok->setGeometry(450, 348, 90, 32);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { closeCommand(); });
}

void KaraokePairingWindow::fill(Board& main) {
    Table& table = board().table(kPairingList);
    // Cleared first, so a second showing does not append to the previous rows.
    table.clear();
    const Table* music = main.findTable(kMusicTable);
    const Table* karaoke = main.findTable(kKaraokeTable);
    // A missing album table is treated as an empty one, giving fewer or no rows rather than
    // stopping.
    const Table none{};
    for (const QStringList& row : karaokePairingRows(music ? *music : none, karaoke ? *karaoke : none))
        table.addRow(row);
    // The model has to be told after the table changed, or the view keeps showing the old rows.
    static_cast<TableModel*>(list_->model())->refresh();
}

void KaraokePairingWindow::showPairing(Board& main) {
    fill(main);
    exec();
}

KaraokePrepareWindow::KaraokePrepareWindow(QWidget* parent)
    : SkinDialog(QStringLiteral("TForm47"), QStringLiteral("卡拉OK设置"), QSize(360, 130), parent) {
    auto* text = new QLabel(QStringLiteral("卡拉OK设置初始化......"), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setGeometry(20, 44, 320, 24);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("suiProgressBar1"));
    bar_->setGeometry(20, 78, 320, 22);
    bar_->setRange(0, kPrepareSteps);
    bar_->setValue(0);
}

int KaraokePrepareWindow::progress() const { return bar_->value(); }

void KaraokePrepareWindow::run(const std::function<void(const std::function<void(int)>&)>& prepare) {
    prepare_ = prepare;
    // Marks the routine as not yet run; whichever of showEvent's timer or the code after exec()
    // sees this first runs it and clears it.
    pending_ = true;
    bar_->setValue(0);
    exec();
    // A window that could not be shown still prepares.
    if (pending_) {
        pending_ = false;
        if (prepare_) prepare_([this](int step) { bar_->setValue(step); });
    }
}

void KaraokePrepareWindow::showEvent(QShowEvent* event) {
    SkinDialog::showEvent(event);
    // Later showings of the same run, or a showing with no run pending, start nothing.
    if (!pending_) return;
    // The work starts once the window is on screen, so it shows while the
    // karaoke window gets ready.
    QTimer::singleShot(1, this, [this] {
        // Checked again because more than one show event can queue a timer before the first one
        // fires.
        if (!pending_) return;
        pending_ = false;
        if (prepare_) prepare_([this](int step) { bar_->setValue(std::clamp(step, 0, kPrepareSteps)); });
        // The bar is filled and the window closed even when the routine reported no final value.
        bar_->setValue(kPrepareSteps);
        closeDialog();
    });
}

}  // namespace kvm::audio
