/*
 * A skinned dialog for matching karaoke lyric files to the album's songs and previewing them
 * against the playing audio. Lyric files are imported as rows of the album board's karaoke table
 * and mirrored into this dialog's own list; loading a row hands it to a KaraokePreview drawn on a
 * black panel, and choosing a song opens it in an AudioPlayer. While playing, a 15 ms timer reads
 * the player's position in milliseconds, shows it and advances the preview to it. songRow_ and
 * loadedRow_ hold the chosen song and loaded lyric row (-1 for none); prepare() is meant to run
 * each time the window opens, resetting song, preview and lists.
 */
#include "karaoke/karaoke_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "karaoke/karaoke_pairing.h"
#include "album/karaoke_rows.h"
#include "lyrics/karaoke_settings_dialog.h"
#include "lyrics/ksc_reader.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/work_paths.h"
#include "ui/table_model.h"
#include "lyrics/karaoke_song.h"
#include "ui/open_files_dialog.h"
#include "core/native_path.h"

namespace kvm::audio {

namespace {

// Fields of the karaoke window's board.
const QString kChosenSong = QStringLiteral("suiEdit_xuanzhongyinyue");
// Display fields on this dialog's board; each is mirrored into a read-only line edit by an
// onChange hook set up in the constructor.
const QString kLoadedName = QStringLiteral("suiEdit_xuanzhonggeci");
const QString kLength = QStringLiteral("suiEdit_zongshijian");
const QString kPosition = QStringLiteral("suiEdit_dangqianshijian");
const QString kTicksPerSecond = QStringLiteral("Edit_jisuan01");
const QString kSeconds = QStringLiteral("Edit_xiangdui_miao");
const QString kList = QStringLiteral("suiListView_ksc");
// The main window's first-open flag.
const QString kPrepared = QStringLiteral("Edit_jiance_chushihua");

const QString kIdleTime = QStringLiteral("00:00:00");
// The preview's clock is the player's position in milliseconds, so a
// display tick is a millisecond of the song.
constexpr int kTicksOfClock = 1000;
// How often the preview follows the player: more than once per video frame.
constexpr int kClockIntervalMs = 15;
constexpr int kPrepareSteps = 400;

QString hhmmss(long long ms) {
    // Negative times show as zero; hours are not wrapped. For example 3725000 ms reads "01:02:05".
    ms = std::max(0LL, ms);
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
}

// The black 800 x 450 panel standing for the video frame.
class PreviewPanel : public QWidget {
public:
    PreviewPanel(KaraokePreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {
        setObjectName(QStringLiteral("Panel_ksc"));
        setFixedSize(kKaraokePanelWidth, kKaraokePanelHeight);
        // paintEvent fills the whole rect itself, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // The preview draws over the black fill, so areas it leaves empty stay black.
        preview_.paint(p);
    }

private:
    KaraokePreview& preview_;
};

QLineEdit* field(QWidget* parent, const QString& name, QRect where) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Display only: these edits are written from the board, never typed into.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setGeometry(where);
    return e;
}

QLabel* caption(QWidget* parent, const QString& text, QRect where) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    return l;
}

}  // namespace

KaraokeWindow::KaraokeWindow(Board& main, const WorkPaths& paths, AudioPlayer::Output output, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm46"), QStringLiteral("卡拉OK设置"), QSize(1040, 730), parent),
      main_(main),
      paths_(paths),
      player_(std::make_unique<AudioPlayer>(output)),
      preview_(board()) {
    // An empty flag becomes "0", so prepare() treats the next opening as the first.
    if (main_.text(kPrepared).isEmpty()) main_.define(kPrepared, QStringLiteral("0"));
    settings_ = new KaraokeSettingsDialog(this);
    pairing_ = new KaraokePairingWindow(this);

    caption(this, QStringLiteral("选择音乐："), QRect(20, 46, 70, 24));
    songs_ = new QComboBox(this);
    songs_->setObjectName(QStringLiteral("suiComboBox_yinyue"));
    songs_->setGeometry(90, 46, 180, 24);
    caption(this, QStringLiteral("当前音乐："), QRect(284, 46, 70, 24));
    chosenSong_ = field(this, kChosenSong, QRect(354, 46, 150, 24));
    caption(this, QStringLiteral("当前歌词："), QRect(516, 46, 70, 24));
    loadedName_ = field(this, kLoadedName, QRect(586, 46, 150, 24));
    caption(this, QStringLiteral("总时间："), QRect(748, 46, 56, 24));
    length_ = field(this, kLength, QRect(804, 46, 72, 24));
    caption(this, QStringLiteral("当前："), QRect(884, 46, 40, 24));
    position_ = field(this, kPosition, QRect(924, 46, 72, 24));

    panel_ = new PreviewPanel(preview_, this);
    panel_->move(20, 80);

    struct ButtonRow {
        const char* name;
        const char* text;
        void (KaraokeWindow::*run)();
    };
    const ButtonRow buttons[] = {
        {"suiButton1", "播放", &KaraokeWindow::playCommand},
        {"suiButton2", "暂停", &KaraokeWindow::pauseCommand},
        {"suiButton3", "停止", &KaraokeWindow::stopCommand},
        {"suiButton4", "导入卡拉OK歌词", &KaraokeWindow::importCommand},
        {"suiButton5", "删除歌词", &KaraokeWindow::deleteCommand},
        {"suiButton6", "设置歌词", &KaraokeWindow::settingsCommand},
        {"suiButton7", "全删歌词", &KaraokeWindow::deleteAllCommand},
        {"suiButton9", "查看匹配", &KaraokeWindow::pairingCommand},
        {"suiButton10", "返     回", &KaraokeWindow::closeCommand},
    };
    int y = 80;
    for (const ButtonRow& s : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(s.text), this);
        b->setObjectName(QLatin1String(s.name));
        b->setGeometry(840, y, 180, 36);
        const auto run = s.run;
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        buttons_.push_back(b);
        // A wider gap follows "停止" and "查看匹配" to set off groups: buttons sit at y 80, 124, 168,
        // then 226, 270, 314, 358, 402, 460.
        y += s.run == &KaraokeWindow::stopCommand || s.run == &KaraokeWindow::pairingCommand ? 58 : 44;
    }

    Table& list = board().table(kList);
    list.captions = karaokeListCaptions();
    list_ = new QTableView(this);
    list_->setObjectName(kList);
    list_->setModel(new TableModel(list, list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setGeometry(20, 544, 1000, 170);
    const int widths[] = {44, 110, 74, 74, 74, 64, 44, 44, 54, 300};
    for (int c = 0; c < 10; ++c) list_->setColumnWidth(c, widths[c]);
    // A click on the list loads the row under the selection as the preview.
    connect(list_, &QTableView::clicked, this, [this] { loadSelectedRow(); });

    for (const auto& [name, edit] : {std::pair{kChosenSong, chosenSong_}, std::pair{kLoadedName, loadedName_},
                                     std::pair{kLength, length_}, std::pair{kPosition, position_}}) {
        QLineEdit* e = edit;
        // The hooks are registered before the idle times are written below, so the edits show
        // "00:00:00" from the start.
        board().onChange(name, [e](const QString& text) { e->setText(text); });
    }
    board().setText(kLength, kIdleTime);
    board().setText(kPosition, kIdleTime);

    // Only a user's pick of a song reaches chooseSong; prepare() also sets filling_ while it
    // refills the box.
    connect(songs_, qOverload<int>(&QComboBox::activated), this, [this](int i) { chooseSong(i); });

    clock_ = new QTimer(this);
    clock_->setInterval(kClockIntervalMs);
    connect(clock_, &QTimer::timeout, this, &KaraokeWindow::tick);
    // A song that plays to its end is treated like "停止", so the preview and the position field
    // reset.
    connect(player_.get(), &AudioPlayer::finished, this, [this] { stopCommand(); });
    connect(player_.get(), &AudioPlayer::problem, this, [this](const QString& text) { say(text); });

    chooseKscFiles = [this] {
        const QString sample = paths_.path(QStringLiteral("yinyuegeci/甜蜜蜜.ksc"));
        // The file dialog opens in the yinyuegeci folder and offers the sample file when it
        // exists; the bracket patterns match the extensions in any letter case.
        return chooseFiles(this, QStringLiteral("导入卡拉OK歌词"), QStringLiteral("导入卡拉OK歌词文件 (KSC，逐字LRC) (*.[kK][sS][cC] *.[lL][rR][cC])"),
                           QFileInfo(sample).isFile() ? sample : QString(), paths_.path(QStringLiteral("yinyuegeci")));
    };
    rebuildList();
}

KaraokeWindow::~KaraokeWindow() {
    // Stopped first so no tick reads from the player while it is destroyed.
    clock_->stop();
    // The player's signals reach this window; it goes first.
    player_->disconnect(this);
    player_.reset();
}

void KaraokeWindow::say(const QString& text) {
    // An empty text says nothing, so callers can pass a result that is empty on success.
    if (text.isEmpty()) return;
    if (message) message(text);
}

QPushButton* KaraokeWindow::button(const QString& name) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == name || b->text() == name) return b;
    return nullptr;
}

bool KaraokeWindow::isPlaying() const { return player_->isPlaying(); }

void KaraokeWindow::setControlsEnabled(bool enabled) {
    // Play, pause, stop, pairing and return stay usable while these are off, so playback can
    // always be stopped.
    for (const char* name : {"suiButton4", "suiButton5", "suiButton6", "suiButton7"})
        button(QLatin1String(name))->setEnabled(enabled);
    list_->setEnabled(enabled);
    songs_->setEnabled(enabled);
}

void KaraokeWindow::rebuildList() {
    Table& list = board().table(kList);
    list.clear();
    // The list is a copy of the album's karaoke table, one display row per table row, rebuilt in
    // the same order.
    if (const Table* karaoke = main_.findTable(kKaraokeTable))
        for (int r = 0; r < karaoke->count(); ++r) list.addRow(karaokeListRow(karaoke->row(r)));
    static_cast<TableModel*>(list_->model())->refresh();
}

void KaraokeWindow::prepare(const std::function<void(int)>& progress) {
    const auto step = [&](int n) {
        if (progress) progress(n);
    };
    // Progress is reported at 0, half way and the full 400 steps.
    step(0);
    clock_->stop();
    preview_.restart();
    panel_->update();
    setControlsEnabled(false);
    const bool first = main_.text(kPrepared) != QLatin1String("1");
    // The tick rate and the seconds field are set only on the first opening, while the flag is not
    // yet "1".
    if (first) {
        board().setNumber(kTicksPerSecond, kTicksOfClock);
        board().setNumber(kSeconds, 0);
    }
    step(kPrepareSteps / 2);
    clearSong();
    main_.setText(kPrepared, QStringLiteral("1"));
    // Guards chooseSong while the song box is refilled from the music table.
    filling_ = true;
    songs_->clear();
    if (const Table* music = main_.findTable(kMusicTable))
        for (int r = 0; r < music->count(); ++r) songs_->addItem(music->cell(r, kMusicName));
    // No song is shown as chosen until the user picks one.
    songs_->setCurrentIndex(-1);
    filling_ = false;
    rebuildList();
    setControlsEnabled(true);
    step(kPrepareSteps);
}

void KaraokeWindow::clearSong() {
    clock_->stop();
    // The player is stopped only when a song is open.
    if (songRow_ >= 0) player_->stop();
    songRow_ = -1;
    board().setText(kChosenSong, QString());
    board().setText(kLength, kIdleTime);
    board().setText(kPosition, kIdleTime);
    songs_->setCurrentIndex(-1);
    preview_.restart();
    panel_->update();
}

void KaraokeWindow::chooseSong(int index) {
    if (filling_) return;
    // Cleared first, so a song that fails to open leaves no song chosen.
    clearSong();
    const Table* music = main_.findTable(kMusicTable);
    if (!music || index < 0 || index >= music->count()) return;
    QString problem;
    if (!player_->open(music->cell(index, kMusicPath), &problem)) {
        // The player's own message is preferred; the fallback names the file path.
        say(problem.isEmpty() ? QStringLiteral("无法打开音乐文件：%1")
                                    .arg(readablePath(music->cell(index, kMusicPath)))
                              : problem);
        return;
    }
    // Set only after a successful open, so songRow_ always names an opened song.
    songRow_ = index;
    songs_->setCurrentIndex(index);
    board().setText(kChosenSong, music->cell(index, kMusicName));
    board().setText(kLength, hhmmss(player_->lengthMs()));
}

std::vector<int> KaraokeWindow::selectedRows() const {
    std::vector<int> rows;
    if (!list_->selectionModel()) return rows;
    // Selected indexes past the list's end are dropped, and the rest come back sorted and without
    // repeats, for example {4, 1, 4} gives {1, 4}; deleteCommand relies on that order.
    const int count = board().findTable(kList) ? board().findTable(kList)->count() : 0;
    for (const QModelIndex& i : list_->selectionModel()->selectedRows())
        if (i.row() < count) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void KaraokeWindow::selectRow(int row) {
    list_->clearSelection();
    // A row of -1 leaves nothing selected, so loadSelectedRow then reports that no lyrics are
    // selected.
    if (row >= 0) list_->selectRow(row);
    loadSelectedRow();
}

void KaraokeWindow::showLoadedLook(const KaraokeLook& look) {
    Board& b = board();
    b.setText(QStringLiteral("Edit_geciyanse"), look.colourName);
    b.setNumber(QStringLiteral("Edit_geciyanse_shuzi"), look.colourNumber);
    b.setText(QStringLiteral("Edit_xuanranyanse"), look.renderName);
    b.setNumber(QStringLiteral("Edit_xuanranyanse_shuzi"), look.renderNumber);
    b.setText(QStringLiteral("Edit_geciziti"), look.face);
    b.setNumber(QStringLiteral("Edit_gecidaxiao"), look.size);
    // Flags are stored as "T" or "F", and the script as "fanti" or "jianti".
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    b.setText(QStringLiteral("Edit_cuti"), flag(look.bold));
    b.setText(QStringLiteral("Edit_xieti"), flag(look.italic));
    b.setText(QStringLiteral("Edit_xiahuaxian"), flag(look.underline));
    b.setText(QStringLiteral("Edit_jianti_or_cuti"), look.traditional ? QStringLiteral("fanti") : QStringLiteral("jianti"));
}

void KaraokeWindow::loadSelectedRow() {
    const Table* karaoke = main_.findTable(kKaraokeTable);
    if (!karaoke || karaoke->count() == 0) {
        say(QStringLiteral("没有导入卡拉OK歌词！"));
        return;
    }
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        say(QStringLiteral("没有选中卡拉OK歌词！"));
        return;
    }
    // The row under the pointer when several are selected.
    int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : rows.front();
    // The current index is used only if it is part of the selection; otherwise the lowest selected
    // row is loaded.
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) row = rows.front();
    say(loadRow(row));
}

QString KaraokeWindow::loadRow(int row, bool pairedSong) {
    const Table* karaoke = main_.findTable(kKaraokeTable);
    // An out-of-range row returns an empty text, which say() ignores.
    if (!karaoke || row < 0 || row >= karaoke->count()) return QString();
    // A different file is about to be shown: whatever played stops.
    if (songRow_ >= 0) stopCommand();
    setControlsEnabled(false);
    const QStringList tableRow = karaoke->row(row);
    QString error;
    QString skipped;
    // On success `skipped` names the lines the reader left out, and that text is returned; on
    // failure the error is returned.
    const bool ok = preview_.load(tableRow, &error, &skipped);
    if (ok) {
        loadedRow_ = row;
        showLoadedLook(karaokeLookOfRow(tableRow));
        board().setText(kLoadedName, QFileInfo(tableRow.value(kKscPath)).completeBaseName());
    } else {
        // A failed load unloads the preview, so an earlier file is not left showing under a new
        // selection.
        clearLoaded();
    }
    panel_->update();
    setControlsEnabled(true);
    // A song that cannot be opened says so itself.
    const Table* music = main_.findTable(kMusicTable);
    // Lyric row k pairs with song k, as in the pairing list, so loading a row also opens that song
    // unless it is already chosen or pairing is turned off.
    if (ok && pairedSong && songRow_ != row && music && row < music->count()) chooseSong(row);
    return ok ? skipped : error;
}

void KaraokeWindow::clearLoaded() {
    preview_.unload();
    loadedRow_ = -1;
    board().setText(kLoadedName, QString());
    panel_->update();
}

bool KaraokeWindow::canPlay() {
    if (songRow_ < 0) {
        say(QStringLiteral("没有选择音乐文件！"));
        return false;
    }
    if (!preview_.loaded()) {
        say(QStringLiteral("没有导入卡拉OK歌词文件！"));
        return false;
    }
    return true;
}

void KaraokeWindow::playCommand() {
    // A second press while playing does nothing.
    if (!canPlay() || player_->isPlaying()) return;
    setControlsEnabled(false);
    // The preview jumps to the player's position first, so playback after a pause carries on from
    // the same place.
    preview_.advanceTo(player_->positionMs());
    player_->play();
    clock_->start();
    // One tick at once updates the position and panel without waiting 15 ms for the timer.
    tick();
}

void KaraokeWindow::pauseCommand() {
    if (!canPlay()) return;
    player_->pause();
    clock_->stop();
    // The list and import controls are usable again only when paused or stopped.
    setControlsEnabled(true);
}

void KaraokeWindow::stopCommand() {
    // Without a song nothing plays, so there is nothing to reset.
    if (songRow_ < 0) return;
    clock_->stop();
    player_->stop();
    preview_.restart();
    panel_->update();
    board().setText(kPosition, kIdleTime);
    setControlsEnabled(true);
}

void KaraokeWindow::tick() {
    const long long position = player_->positionMs();
    board().setText(kPosition, hhmmss(position));
    // The position is in milliseconds, the same unit as the preview's clock.
    preview_.advanceTo(position);
    panel_->update();
}

void KaraokeWindow::importCommand() {
    const QStringList files = chooseKscFiles ? chooseKscFiles() : QStringList();
    importFiles(files);
}

void KaraokeWindow::importFiles(const QStringList& files) {
    Table& karaoke = main_.table(kKaraokeTable);
    QStringList messages;
    const int before = karaoke.count();
    if (!files.isEmpty()) {
        setControlsEnabled(false);
        for (const QString& path : files) {
            // Read now, with the reader the album uses, so a file that
            // cannot be read never becomes a row and the user learns at
            // once which lines will not show.
            KscFile file;
            QString error;
            if (!readKscFile(path, ChineseScript::Simplified, &file, &error)) {
                messages << error;
            } else {
                // The new row's number is one more than the current row count.
                karaoke.addRow(kscRowCells(karaoke.count() + 1, path));
                if (!file.skipped.empty()) messages << kscSkippedMessage(path, file);
            }
            // Keeps the window painting between files while user input is held back.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        setControlsEnabled(true);
    }
    rebuildList();
    // The last file imported is selected and loaded, so "播放" plays it at
    // once; what its reader skipped was already named above.
    if (karaoke.count() > before) {
        const int row = karaoke.count() - 1;
        list_->clearSelection();
        list_->selectRow(row);
        // loadRow also opens the paired song, when there is one.
        loadRow(row);
    }
    // Messages of all files come together, separated by blank lines.
    say(messages.join(QStringLiteral("\n\n")));
}

void KaraokeWindow::deleteCommand() {
    Table& karaoke = main_.table(kKaraokeTable);
    if (karaoke.count() == 0) {
        say(QStringLiteral("没有导入卡拉OK歌词文件！"));
        return;
    }
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        say(QStringLiteral("没有选中卡拉OK歌词文件！"));
        return;
    }
    // Playback, preview and song are reset before deleting, because loadedRow_ and songRow_ would
    // point at shifted rows afterwards.
    stopCommand();
    clearLoaded();
    clearSong();
    // Deleting from the highest index down keeps the lower indexes valid; rows {1, 3} delete 3 and
    // then 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < karaoke.count()) karaoke.deleteRow(*it);
    // Column 0 is renumbered 1..n so the numbers stay consecutive after the gaps.
    for (int r = 0; r < karaoke.count(); ++r) karaoke.setCell(r, 0, QString::number(r + 1));
    list_->clearSelection();
    rebuildList();
    say(QStringLiteral("卡拉OK歌词已经删除！"));
}

void KaraokeWindow::deleteAllCommand() {
    Table& karaoke = main_.table(kKaraokeTable);
    if (karaoke.count() == 0) {
        say(QStringLiteral("没有导入卡拉OK歌词文件！"));
        return;
    }
    stopCommand();
    clearLoaded();
    clearSong();
    karaoke.clear();
    list_->clearSelection();
    rebuildList();
    say(QStringLiteral("导入的卡拉OK歌词已全部删除！"));
}

void KaraokeWindow::settingsCommand() {
    Table& karaoke = main_.table(kKaraokeTable);
    if (karaoke.count() == 0) {
        say(QStringLiteral("没有导入卡拉OK歌词文件！"));
        return;
    }
    if (!preview_.loaded() || loadedRow_ < 0 || loadedRow_ >= karaoke.count()) {
        say(QStringLiteral("没有选中卡拉OK歌词文件！"));
        return;
    }
    KaraokeLook look = karaokeLookOfRow(karaoke.row(loadedRow_));
    // The row the dialog shows is the row it changes, even if the list's
    // selection moved meanwhile.
    const int row = loadedRow_;
    // The row is checked again, since the table could have become shorter while the dialog was
    // open.
    if (settings_->edit(&look) && row < karaoke.count()) {
        storeKaraokeLook(karaoke, row, look);
        showLoadedLook(look);
        Table& list = board().table(kList);
        const QStringList listRow = karaokeListRow(karaoke.row(row));
        // The list row is updated in place rather than rebuilt, so the list's selection is kept.
        if (row < list.count())
            for (int c = 0; c < listRow.size(); ++c) list.setCell(row, c, listRow[c]);
        static_cast<TableModel*>(list_->model())->refresh();
    }
    // The preview showed the old look: the row is loaded again in the new
    // one, and the chosen song stays, so "播放" plays it at once.
    stopCommand();
    say(loadRow(row, false));
}

void KaraokeWindow::pairingCommand() { pairing_->showPairing(main_); }

void KaraokeWindow::closeCommand() {
    // Playback stops before the window closes, so no audio continues behind it.
    stopCommand();
    closeDialog();
}

}  // namespace kvm::audio
