#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "albumfile/album_capture.h"

class QMenu;
class QTimer;

namespace kvm {

class MainWindow;
class MessageBox;

// The album file's commands on the main window: "新建相册", "打开相册…",
// "最近的相册", "保存相册" (Ctrl+S), "相册另存为…" (Ctrl+Shift+S) and
// "收集相册文件…" in the menu under the program's icon; the album's name
// in the title; the autosave to the recovery file and the question at start
// after a run that did not end cleanly. Never shown itself.
class AlbumFileCommands : public QWidget {
    Q_OBJECT
public:
    AlbumFileCommands(MainWindow* main, albumfile::AlbumBoards boards, MessageBox* messages);

    void newAlbum();
    void openAlbumCommand();
    // Opens `file` as the current album after asking about unsaved changes;
    // false when nothing changed (cancelled, or a message said why).
    bool openAlbumFile(const QString& file);
    bool save();
    bool saveAs();
    void collect();

    bool unsaved() const;
    QString albumPath() const { return path_; }
    QString albumName() const;
    QMenu* menu() const { return menu_; }

    // Writes the recovery file now when the album changed since the last one.
    void autosave();
    // At start: offers the album a run that did not end cleanly left behind.
    void offerRecovery();
    // A clean exit leaves no recovery file.
    void exitCleanly();

    // The dialogs, replaceable in tests: a file to open or save as (empty:
    // cancelled), a folder (for "查找…" and collecting), and a question with
    // buttons returning the index chosen (-1: closed).
    std::function<QString(bool forSaving)> chooseAlbumFile;
    std::function<QString(const QString& title)> chooseFolder;
    std::function<int(const QString& text, const QStringList& buttons)> ask;

private:
    unsigned long long revision() const;
    QByteArray digest() const;
    bool askToSaveFirst();
    bool saveTo(const QString& file);
    bool openData(const albumfile::AlbumData& data, const QString& sourceFile, const QString& shownPath);
    void markSaved();
    void refreshTitle();
    void rebuildRecentMenu();

    MainWindow* main_;
    albumfile::AlbumBoards boards_;
    MessageBox* messages_;
    QString path_;
    unsigned long long savedRevision_ = 0;
    unsigned long long autosavedRevision_ = 0;
    bool forcedUnsaved_ = false;
    bool autosaveProblemShown_ = false;  // said once a run
    QByteArray savedDigest_;
    mutable QByteArray digest_;  // of the boards at digestRevision_
    mutable unsigned long long digestRevision_ = 0;
    bool openedChanges_ = false;  // the album opened last differs from its file
    QMenu* menu_;
    QMenu* recentMenu_;
    QTimer* poll_;
};

}  // namespace kvm
