/*
 * Holds the album's file state for the main window: which file it is, whether it is unsaved, and
 * the recovery file. Saving, opening, starting a new album, collecting, and the three shortcuts
 * all go through save, saveTo, openAlbumFile and openData. A one-second timer refreshes the title,
 * and every tenth tick autosaves. Whether the album is unsaved depends on revision(), a cheap
 * counter, and digest(), a cached fingerprint of what a save would write. markSaved resets both
 * baselines after any save or open, so forcedUnsaved_ must be set after it.
 */
#include "shell/album_file_commands.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "albumfile/album_collect.h"
#include "albumfile/album_digest.h"
#include "albumfile/album_file.h"
#include "albumfile/album_open.h"
#include "albumfile/album_state_folder.h"
#include "core/board.h"
#include "shell/main_window.h"
#include "ui/choice_dialog.h"
#include "ui/message_box.h"

namespace kvm {

namespace {

const QString kFilter = QStringLiteral("相册文件 (*.kvmalbum)");

// Adds the album suffix unless it is already there in any letter case. For example, "a" becomes
// "a." plus the suffix, and a name already ending in the suffix in capitals stays as it is.
QString withSuffix(const QString& file) {
    return file.endsWith(QLatin1Char('.') + albumfile::kAlbumSuffix, Qt::CaseInsensitive)
               ? file
               : file + QLatin1Char('.') + albumfile::kAlbumSuffix;
}

}  // namespace

AlbumFileCommands::AlbumFileCommands(MainWindow* main, albumfile::AlbumBoards boards, MessageBox* messages)
    : main_(main), boards_(boards), messages_(messages) {
    setObjectName(QStringLiteral("AlbumFileCommands"));
    // The save dialog and the open dialog start in the current album's folder, or in the home
    // folder when the album has no file yet.
    chooseAlbumFile = [this](bool forSaving) {
        const QString start = path_.isEmpty() ? QDir::homePath() : QFileInfo(path_).absolutePath();
        return forSaving ? QFileDialog::getSaveFileName(main_, QStringLiteral("保存相册"), start, kFilter)
                         : QFileDialog::getOpenFileName(main_, QStringLiteral("打开相册"), start, kFilter);
    };
    chooseFolder = [this](const QString& title) {
        return QFileDialog::getExistingDirectory(main_, title, QDir::homePath());
    };
    // The index the dialog returns is compared with positions in the button list by
    // askToSaveFirst, openData and offerRecovery.
    ask = [this](const QString& text, const QStringList& buttons) {
        ChoiceDialog dialog(QStringLiteral("相册"), main_);
        return dialog.ask(text, buttons);
    };

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("AlbumMenu"));
    auto addItem = [this](const QString& text, const QString& hint, auto slot) {
        QAction* a = menu_->addAction(text, this, slot);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    menu_->setToolTipsVisible(true);
    addItem(QStringLiteral("新建相册"), QStringLiteral("清空当前相册，开始一个新相册"), [this] { newAlbum(); });
    addItem(QStringLiteral("打开相册…\tCtrl+O"), QStringLiteral("打开保存过的相册文件 (Ctrl+O)"), [this] { openAlbumCommand(); });
    recentMenu_ = menu_->addMenu(QStringLiteral("最近的相册"));
    menu_->addSeparator();
    addItem(QStringLiteral("保存相册\tCtrl+S"), QStringLiteral("把相册保存到相册文件 (Ctrl+S)"), [this] { save(); });
    addItem(QStringLiteral("相册另存为…\tCtrl+Shift+S"), QStringLiteral("把相册保存到另一个相册文件 (Ctrl+Shift+S)"), [this] { saveAs(); });
    addItem(QStringLiteral("收集相册文件…"), QStringLiteral("把相册文件和它用到的相片、音乐、歌词复制到一个文件夹"),
            [this] { collect(); });
    // The recent list is read again on every showing of the menu, so albums remembered by any save
    // or open appear without other bookkeeping.
    connect(menu_, &QMenu::aboutToShow, this, &AlbumFileCommands::rebuildRecentMenu);

    // The shortcuts sit on the main window with window context, so they work while it is active
    // even when the menu is closed.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openAlbumCommand(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); }}};
    for (const auto& [key, run] : keys) {
        auto* shortcut = new QShortcut(key, main_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    }

    main_->albumMenu = [this](const QPoint& at) { menu_->popup(at); };
    main_->albumUnsaved = [this] { return unsaved(); };
    main_->albumName = [this] { return albumName(); };
    main_->saveAlbum = [this] { return save(); };
    // Taking the saved baseline after startup keeps the album loaded at start from counting as
    // unsaved. Recovery is queued to the event loop so its question comes after startup finishes.
    main_->afterStartup = [this] {
        markSaved();
        QTimer::singleShot(0, this, &AlbumFileCommands::offerRecovery);
    };
    main_->beforeExit = [this] { exitCleanly(); };

    // Changes are seen by the boards' revision: the title follows within a
    // second and the recovery file within ten.
    poll_ = new QTimer(this);
    poll_->setInterval(1000);
    // The tick count lives in the lambda itself. With a 1000 ms interval, ticks 10, 20 and so on
    // autosave, which is every ten seconds.
    connect(poll_, &QTimer::timeout, this, [this, ticks = 0]() mutable {
        refreshTitle();
        if (++ticks % 10 == 0) autosave();
    });
    poll_->start();
    refreshTitle();
}

unsigned long long AlbumFileCommands::revision() const {
    // The import window's counters change only with the photo table.
    return boards_.main->tablesRevision() + qHash(albumfile::albumSettingsText(boards_));
}

QByteArray AlbumFileCommands::digest() const {
    const unsigned long long now = revision();
    // The digest is computed again only when the revision has moved or nothing is cached yet, so
    // the timer's calls stay cheap while nothing changes.
    if (now != digestRevision_ || digest_.isEmpty()) {
        digest_ = albumfile::boardsDigest(albumfile::captureAlbum(boards_, main_->paths(), path_, false));
        digestRevision_ = now;
    }
    return digest_;
}

// A change undone (a preview that fills a table and empties it again, an
// editor left without a change) leaves the album saved: it is compared by
// what a save would write, once the boards have changed at all.
bool AlbumFileCommands::unsaved() const {
    // The revision test comes first, so digest() is never built while the boards are untouched
    // since the last markSaved.
    return forcedUnsaved_ || (revision() != savedRevision_ && digest() != savedDigest_);
}

QString AlbumFileCommands::albumName() const {
    return path_.isEmpty() ? QStringLiteral("未命名相册") : QFileInfo(path_).completeBaseName();
}

void AlbumFileCommands::markSaved() {
    // Both the save baseline and the autosave baseline move, so autosave does nothing until the
    // next change.
    savedRevision_ = autosavedRevision_ = revision();
    savedDigest_ = digest();
    forcedUnsaved_ = false;
    refreshTitle();
}

void AlbumFileCommands::refreshTitle() {
    const QString title = albumName() + (unsaved() ? QStringLiteral(" *") : QString());
    // The title is set only when its text differs, because the timer calls this every second.
    if (main_->albumTitle() != title) main_->setAlbumTitle(title);
}

void AlbumFileCommands::rebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList albums = albumfile::recentAlbums();
    for (const QString& album : albums)
        recentMenu_->addAction(QDir::toNativeSeparators(album), this, [this, album] { openAlbumFile(album); });
    recentMenu_->setEnabled(!albums.isEmpty());
}

bool AlbumFileCommands::askToSaveFirst() {
    if (!unsaved()) return true;
    const int answer = ask(QStringLiteral("相册“%1”还没有保存，要先保存吗？").arg(albumName()),
                           {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")});
    // Answer 0 goes ahead only if the save succeeds, answer 1 goes ahead without saving, and
    // answer 2 or a closed dialog (-1) stops the caller.
    if (answer == 0) return save();
    return answer == 1;
}

bool AlbumFileCommands::save() { return path_.isEmpty() ? saveAs() : saveTo(path_); }

bool AlbumFileCommands::saveAs() {
    const QString chosen = chooseAlbumFile(true);
    // A cancelled dialog counts as a failed save, so callers such as askToSaveFirst stop.
    if (chosen.isEmpty()) return false;
    return saveTo(withSuffix(chosen));
}

bool AlbumFileCommands::saveTo(const QString& file) {
    QString error;
    const albumfile::AlbumData data = albumfile::captureAlbum(boards_, main_->paths(), file, true);
    if (!albumfile::writeAlbumFile(file, data, &error)) {
        messages_->showMessage(error);
        return false;
    }
    // path_ changes only after a successful write, so a failed save-as keeps the old file as the
    // album's file.
    path_ = QFileInfo(file).absoluteFilePath();
    albumfile::rememberAlbum(path_);
    // Once the album file holds the work, the recovery file would only bring back the same thing.
    albumfile::removeRecovery();
    markSaved();
    return true;
}

void AlbumFileCommands::newAlbum() {
    if (!askToSaveFirst()) return;
    // If opening the empty album fails, the current path and the recovery file are kept.
    if (!openData(albumfile::AlbumData{}, QString(), QString())) return;
    path_.clear();
    albumfile::removeRecovery();  // it holds the album no longer shown
    markSaved();
}

void AlbumFileCommands::openAlbumCommand() {
    const QString file = chooseAlbumFile(false);
    if (!file.isEmpty()) openAlbumFile(file);
}

bool AlbumFileCommands::openAlbumFile(const QString& file) {
    albumfile::AlbumData data;
    QString error;
    // The file is read and checked before anything is asked or cleared.
    if (!albumfile::loadAlbumFile(file, &data, &error)) {
        messages_->showMessage(error);
        return false;
    }
    if (!askToSaveFirst()) return false;
    if (!openData(data, file, file)) return false;
    path_ = QFileInfo(file).absoluteFilePath();
    albumfile::rememberAlbum(path_);
    albumfile::removeRecovery();  // it holds the album no longer shown
    markSaved();
    // Media found elsewhere or left out are the album's new rows; only a
    // save keeps them.
    forcedUnsaved_ = openedChanges_;
    refreshTitle();
    return true;
}

bool AlbumFileCommands::openData(const albumfile::AlbumData& data, const QString& sourceFile, const QString& shownPath) {
    QStringList folders;
    // With no source file, the search starts from the home folder.
    albumfile::MediaPlaces places = albumfile::locateMedia(data, sourceFile.isEmpty() ? QDir::homePath() : sourceFile, folders);
    while (!places.missing.isEmpty()) {
        QStringList shown;
        // At most 12 missing names are listed. With 20 missing files, 12 lines appear and then a
        // line giving the count of 20.
        for (const QString& m : places.missing.mid(0, 12)) shown << QDir::toNativeSeparators(m);
        if (places.missing.size() > 12) shown << QStringLiteral("……共 %1 个文件").arg(places.missing.size());
        const int answer = ask(QStringLiteral("相册“%1”用到的这些文件找不到了：\n%2\n\n"
                                              "可以用“查找…”选一个文件夹，在其中按文件名查找；"
                                              "不查找就打开时，找不到的文件会从相册中略去。")
                                   .arg(QFileInfo(shownPath).completeBaseName(), shown.join(QLatin1Char('\n'))),
                               {QStringLiteral("查找…"), QStringLiteral("略去并打开"), QStringLiteral("取消")});
        // Answer 1 opens anyway, and openAlbum leaves out whatever is still missing. Any answer
        // other than 0 or 1 returns before the boards are touched.
        if (answer == 1) break;
        if (answer != 0) return false;
        const QString folder = chooseFolder(QStringLiteral("查找相册用到的文件"));
        // Closing the folder dialog asks the question again with the same list.
        if (folder.isEmpty()) continue;
        folders << folder;
        // Every chosen folder is kept, so each new search covers all folders chosen so far.
        places = albumfile::locateMedia(data, sourceFile, folders);
    }

    // The empty cancel text gives the dialog no cancel button, and it appears only if opening
    // takes longer than 300 ms.
    QProgressDialog progress(QStringLiteral("正在打开相册……"), QString(), 0, 1, main_);
    progress.setWindowTitle(QStringLiteral("打开相册"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QElapsedTimer clock;
    clock.start();
    albumfile::OpenHooks hooks;
    // Only non-input events are processed, so the user cannot start another command while the
    // boards are half filled.
    hooks.pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    hooks.progress = [&](int step, int steps) {
        progress.setMaximum(std::max(1, steps));
        progress.setValue(step);
        // The remaining time is elapsed time per step multiplied by the steps left. At step 2 of
        // 10 after 4000 ms, that is 4000 × 8 / 2 / 1000, or 16 seconds. It shows 0 before the
        // first step.
        const qint64 left = step > 0 ? clock.elapsed() * (steps - step) / step / 1000 : 0;
        progress.setLabelText(QStringLiteral("正在打开相册：%1 / %2，还要约 %3 秒").arg(step).arg(steps).arg(left));
    };
    // The album differs from its file if anything is still missing or any file was found at a path
    // other than the recorded one.
    openedChanges_ = !places.missing.isEmpty() ||
                     std::any_of(places.found.begin(), places.found.end(), [](const auto& f) { return f.first != f.second; });
    const albumfile::OpenOutcome outcome = albumfile::openAlbum(data, places, boards_, main_->paths(), hooks);
    progress.reset();
    // All three areas are redrawn even when opening fails, since the boards may already be partly
    // changed.
    for (int area = 0; area < 3; ++area) main_->refreshArea(area);
    if (!outcome.ok) {
        messages_->showMessage(outcome.error);
        return false;
    }
    QStringList notes;
    if (!outcome.leftOut.isEmpty())
        notes << QStringLiteral("以下文件找不到，已从相册中略去：\n%1").arg(outcome.leftOut.join(QLatin1Char('\n')));
    // The note about files left out comes first, then the other problems, all in one message.
    notes << outcome.problems;
    if (!notes.isEmpty()) messages_->showMessage(notes.join(QLatin1Char('\n')));
    return true;
}

void AlbumFileCommands::collect() {
    const QString folder = chooseFolder(QStringLiteral("收集相册文件到文件夹"));
    if (folder.isEmpty()) return;
    QString error;
    const QString name = albumName();
    const albumfile::AlbumData data =
        albumfile::captureAlbum(boards_, main_->paths(), QDir(folder).filePath(name + QStringLiteral(".kvmalbum")), true);
    const QString written = albumfile::collectAlbum(data, folder, name, &error);
    // An empty result from collectAlbum means failure, and its error text is shown.
    if (written.isEmpty()) {
        messages_->showMessage(error);
        return;
    }
    messages_->showMessage(QStringLiteral("相册和它用到的文件已收集到：%1").arg(QDir::toNativeSeparators(folder)));
}

void AlbumFileCommands::autosave() {
    const unsigned long long now = revision();
    // Nothing is written until the revision moves past the last autosave or the last save.
    if (now == autosavedRevision_) return;
    // If a change was undone back to the saved state, the recovery file is dropped and nothing is
    // written.
    if (!unsaved()) {
        autosavedRevision_ = now;
        albumfile::removeRecovery();
        return;
    }
    QDir().mkpath(albumfile::stateFolder());
    QString error;
    const QString file = albumfile::recoveryFile();
    // An album without a file is captured against the recovery file itself. Otherwise it is
    // captured against its own file.
    if (albumfile::writeAlbumFile(file, albumfile::captureAlbum(boards_, main_->paths(), path_.isEmpty() ? file : path_, true),
                                  &error)) {
        // The album's own path, which may be empty, is recorded so that offerRecovery can name the
        // album and locate its media.
        albumfile::setRecoveredAlbumPath(path_);
        autosavedRevision_ = now;
        return;
    }
    // An older recovery file would bring back less than the album shown.
    albumfile::removeRecovery();
    // autosavedRevision_ stays behind, so the write is tried again every ten seconds, but the
    // message appears only once per run.
    if (autosaveProblemShown_) return;
    autosaveProblemShown_ = true;
    messages_->showMessage(QStringLiteral("无法自动保存相册：%1\n在保存相册之前，如果本软件意外退出，这次的修改将无法恢复。")
                               .arg(error));
}

void AlbumFileCommands::offerRecovery() {
    const QString file = albumfile::recoveryFile();
    if (!QFileInfo(file).isFile()) return;
    const QString original = albumfile::recoveredAlbumPath();
    const int answer = ask(QStringLiteral("上次本软件没有正常退出，留下了没有保存的相册%1。要恢复它吗？")
                               .arg(original.isEmpty() ? QString() : QStringLiteral("“%1”").arg(QFileInfo(original).completeBaseName())),
                           {QStringLiteral("恢复"), QStringLiteral("放弃")});
    // Any answer but the first, including a closed dialog, discards the recovery file.
    if (answer != 0) {
        albumfile::removeRecovery();
        return;
    }
    albumfile::AlbumData data;
    QString error;
    if (!albumfile::loadAlbumFile(file, &data, &error)) {
        messages_->showMessage(error);
        // An unreadable recovery file is removed so the question does not come back at the next
        // start.
        albumfile::removeRecovery();
        return;
    }
    // Media are located relative to the album's original file when there is one. If opening is
    // cancelled, the recovery file stays for the next start.
    if (!openData(data, original.isEmpty() ? file : original, original.isEmpty() ? file : original)) return;
    // path_ is empty if the recovered album never had a file, so the next save asks for one.
    path_ = original;
    markSaved();
    // Restored work is not saved in the album file until the user saves it.
    forcedUnsaved_ = true;
    refreshTitle();
}

void AlbumFileCommands::exitCleanly() {
    // Stopping the timer first keeps a later autosave from writing the recovery file again after
    // it is removed.
    poll_->stop();
    albumfile::removeRecovery();
}

}  // namespace kvm
