/*
 * Checks that the album counts as unsaved only when a save would write something different.
 * Previews leave it clear, a cell edit sets it and undoing the edit clears it, and media found
 * again through the open command set it until the next save. The fixture starts the main window
 * with one song and one lyric added through the real add commands. It then finds the
 * AlbumFileCommands feature and swaps its file, folder and question prompts for members the tests
 * fill in. Queued answers are handed out in order, and every question text is kept in asked.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

#include "album/media_lists.h"
#include "albumfile/album_state_folder.h"
#include "lyrics/lrc_reader.h"
#include "media/add_lyrics_window.h"
#include "media/add_music_window.h"
#include "mcl/mcl_test_media.h"
#include "shell/album_file_commands.h"
#include "shell/command_ids.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"

namespace kvm {

// The unsaved mark (" *" after the album's name, and the recovery file)
// stands for exactly what a save would write.
class AlbumUnsavedTest : public MainWindowTest {
protected:
    // Found among windows->features by dynamic_cast; it stays null if no feature matches, which
    // the fixture asserts against.
    AlbumFileCommands* commands = nullptr;
    // Handed out front first by the replaced ask; once empty, ask returns -1.
    std::deque<int> answers;
    QStringList asked;
    QString chosenFile;
    QString chosenFolder;
    QString song, lyric;

    // Writes a two-second MP3 and a two-line LRC before start(), so both files exist when the add
    // commands read them.
    void startWithSongAndLyric() {
        QDir().mkpath(pf.path(QStringLiteral("in")));
        song = pf.path(QStringLiteral("in/Song.mp3"));
        lyric = pf.path(QStringLiteral("in/Song.lrc"));
        ASSERT_TRUE(test::writeMp3(song.toStdString(), 2.0));
        pf.write(QStringLiteral("in/Song.lrc"), "[00:00.50]la\n[00:01.00]li\n");
        start();
        ASSERT_TRUE(startedOk);
        for (auto& w : windows->features)
            if (auto* c = dynamic_cast<AlbumFileCommands*>(w.get())) commands = c;
        ASSERT_NE(commands, nullptr);
        commands->chooseAlbumFile = [this](bool) { return chosenFile; };
        commands->chooseFolder = [this](const QString&) { return chosenFolder; };
        commands->ask = [this](const QString& text, const QStringList&) {
            asked << text;
            if (answers.empty()) return -1;
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        // A one-millisecond closing pause keeps each add command from waiting on its window before
        // returning.
        windows->addMusic->closingPauseMs = 1;
        windows->addLyrics->closingPauseMs = 1;
        // The add buttons take these lists instead of showing a file chooser, so each click adds
        // exactly the one file, as the two row counts below confirm.
        windows->main->chooseMusic = [this] { return QStringList{song}; };
        windows->main->chooseLyrics = [this] { return QStringList{lyric}; };
        windows->main->commandButton(QStringLiteral("添加音乐"))->click();
        windows->main->commandButton(QStringLiteral("添加歌词"))->click();
        ASSERT_EQ(windows->main->board().table(audio::kMusicTable).count(), 1);
        ASSERT_EQ(windows->main->board().table(audio::kLyricTable).count(), 1);
    }
    // Runs a window's command and closes the modal window it shows.
    void runAndClose(const char* command) {
        // The single-shot runs inside the modal loop the command starts. It waits for a QDialog to
        // become the active modal widget, records that one appeared and rejects it. A command that
        // shows no dialog therefore fails on shown.
        bool shown = false;
        QTimer::singleShot(0, windows->main.get(), [&] {
            if (!test::waitUntil([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; }))
                return;
            shown = true;
            qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        });
        EXPECT_TRUE(windows->main->runCommand(QString::fromUtf8(command)));
        EXPECT_TRUE(shown) << command;
    }
};

TEST_F(AlbumUnsavedTest, PreviewsWithoutAnEditLeaveTheAlbumSaved) {
    startWithSongAndLyric();
    chosenFile = pf.path(QStringLiteral("previews.kvmalbum"));
    // Saving first gives a clean starting point, so any later mark comes from what the test does.
    ASSERT_TRUE(commands->save());
    ASSERT_FALSE(commands->unsaved());
    QTableView* lyrics = windows->main->findChild<QTableView*>(audio::kLyricList);
    ASSERT_NE(lyrics, nullptr);
    lyrics->selectRow(0);

    // The lyric preview reads the chosen lyric's lines; the music preview
    // empties them again. Neither is the album's.
    runAndClose(command::kPreviewLyric);
    // The lyric preview fills the timed lyric table: a table changes here without the album
    // counting as unsaved.
    EXPECT_GT(windows->main->board().table(audio::kTimedLyricTable).count(), 0);
    runAndClose(command::kPreviewMusic);
    EXPECT_FALSE(commands->unsaved());
    // With nothing unsaved, autosave leaves no recovery file, and the title shows the file's base
    // name without the trailing mark.
    commands->autosave();
    EXPECT_FALSE(QFile::exists(albumfile::recoveryFile()));
    EXPECT_TRUE(test::waitUntil([&] { return windows->main->albumTitle() == QStringLiteral("previews"); }));

    // A real edit is marked, and taking it back unmarks it.
    Table& music = windows->main->board().table(audio::kMusicTable);
    const QString name = music.cell(0, audio::kMusicName);
    music.setCell(0, audio::kMusicName, QStringLiteral("改过"));
    EXPECT_TRUE(commands->unsaved());
    // Putting the old name back clears the mark, so the state follows the content rather than
    // counting edits.
    music.setCell(0, audio::kMusicName, name);
    EXPECT_FALSE(commands->unsaved());
}

TEST_F(AlbumUnsavedTest, MediaFoundInAnotherFolderMarkTheOpenedAlbumUntilSaved) {
    startWithSongAndLyric();
    QDir().mkpath(pf.path(QStringLiteral("albums")));
    chosenFile = pf.path(QStringLiteral("albums/moved.kvmalbum"));
    ASSERT_TRUE(commands->save());
    QDir().mkpath(pf.path(QStringLiteral("elsewhere")));
    // Moving both media files away makes the saved paths stale, so the next open has to ask where
    // they went.
    ASSERT_TRUE(QFile::rename(song, pf.path(QStringLiteral("elsewhere/Song.mp3"))));
    ASSERT_TRUE(QFile::rename(lyric, pf.path(QStringLiteral("elsewhere/Song.lrc"))));

    // "查找…" in the folder they went to: the album opens with their new places.
    answers = {0};
    chosenFolder = pf.path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(commands->openAlbumFile(chosenFile));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(windows->main->board().table(audio::kMusicTable).cell(0, 3), pf.path(QStringLiteral("elsewhere/Song.mp3")));
    EXPECT_TRUE(commands->unsaved());
    EXPECT_TRUE(test::waitUntil([&] { return windows->main->albumTitle() == QStringLiteral("moved *"); }));

    // Saved, the next open finds them without asking.
    ASSERT_TRUE(commands->save());
    EXPECT_FALSE(commands->unsaved());
    // Reopening after the save must not ask again, so asked stays at one, because the saved paths
    // now point into the new folder.
    ASSERT_TRUE(commands->openAlbumFile(chosenFile));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(commands->unsaved());
}

}  // namespace kvm
