/*
 * Drives the album file commands through the main window, with file choice and questions answered
 * by lambdas: a save and reopen round trip, a new album that drops unsaved photos, saving from the
 * exit dialog, autosaves that fail, and restoring after a killed run. The fixture queues answers
 * in `answers`, records every question in `asked`, and gives `chosenFile` to each file choice. The
 * recovery test starts this same test binary as a child running a disabled test. It gives the
 * child a state folder through `KVM_TEST_STATE_HOME`, kills the child once it prints a marker,
 * points `XDG_STATE_HOME` at that folder and starts a window that must offer the album back.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <gtest/gtest.h>

#include "album/photo_columns.h"
#include "albumfile/album_state_folder.h"
#include "photos/add_photos_window.h"
#include "photos/photo_fixtures.h"
#include "shell/album_file_commands.h"
#include "shell/exit_dialog.h"
#include "shell/main_window_fixture.h"

namespace kvm {

// The album file's commands as the window runs them, with the dialogs
// answered by the test.
class AlbumFileCommandsTest : public MainWindowTest {
protected:
    AlbumFileCommands* commands = nullptr;
    // The front answer is used up by each question. When the queue is empty, the answer is -1.
    std::deque<int> answers;  // to the questions, in order
    QStringList asked;
    // Returned for every file choice, whatever the bool argument is.
    QString chosenFile;

    void startWindow() {
        start();
        ASSERT_TRUE(startedOk);
        for (auto& w : windows->features)
            if (auto* c = dynamic_cast<AlbumFileCommands*>(w.get())) commands = c;
        ASSERT_NE(commands, nullptr);
        commands->chooseAlbumFile = [this](bool) { return chosenFile; };
        commands->ask = [this](const QString& text, const QStringList&) {
            asked << text;
            if (answers.empty()) return -1;
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        // Both are set to 1 so that adding photos does not sit through the add-photos window's
        // timed steps.
        windows->addPhotos->runDownStepMs = 1;
        windows->addPhotos->closingPauseMs = 1;
    }
    void addPhotos(const QStringList& files) {
        windows->main->choosePhotos = [files] { return files; };
        windows->main->commandButton(QStringLiteral("添加相片"))->click();
    }
    QString photo(const QString& name, QColor colour) {
        const QString path = pf.path(QStringLiteral("in/") + name);
        // Each photo is an 800x600 baseline JPEG of one colour, so different colours give
        // different files.
        test::writeFile(path, test::makeJpeg({800, 600}, test::JpegKind::Baseline, 1, colour, colour));
        return path;
    }
    int photoCount() { return windows->main->board().table(photos::kPhotoTable).count(); }
};

TEST_F(AlbumFileCommandsTest, SaveMarksTheTitleAndOpenGivesTheAlbumBack) {
    startWindow();
    EXPECT_EQ(windows->main->albumTitle(), QStringLiteral("未命名相册"));
    EXPECT_FALSE(commands->unsaved());
    addPhotos({photo(QStringLiteral("a.jpg"), Qt::red), photo(QStringLiteral("b.jpg"), Qt::blue)});
    ASSERT_EQ(photoCount(), 2);
    EXPECT_TRUE(commands->unsaved());
    // This is given without an extension; the save is expected to add `.kvmalbum`.
    chosenFile = pf.path(QStringLiteral("albums/mine"));
    // The folder is created first, because only the album file is written by the save.
    QDir().mkpath(pf.path(QStringLiteral("albums")));
    ASSERT_TRUE(commands->save());
    EXPECT_TRUE(QFile::exists(chosenFile + QStringLiteral(".kvmalbum")));
    EXPECT_FALSE(commands->unsaved());
    // The title is waited for, since it may change after `save` returns.
    EXPECT_TRUE(test::waitUntil([&] { return windows->main->albumTitle() == QStringLiteral("mine"); }))
        << windows->main->albumTitle().toStdString();
    // A snapshot of the saved rows, to be compared cell for cell after reopening.
    const std::vector<QStringList> savedRows = [&] {
        std::vector<QStringList> rows;
        const Table& t = windows->main->board().table(photos::kPhotoTable);
        for (int r = 0; r < t.count(); ++r) rows.push_back(t.row(r));
        return rows;
    }();

    // A third photo, then "新建相册": asked to save first, "不保存" empties the album.
    addPhotos({photo(QStringLiteral("c.jpg"), Qt::green)});
    ASSERT_EQ(photoCount(), 3);
    // One queued answer; `asked.size() == 1` then confirms that the new album put exactly one
    // question.
    answers = {1};
    commands->newAlbum();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.back().contains(QStringLiteral("还没有保存"))) << asked.back().toStdString();
    EXPECT_EQ(photoCount(), 0);
    // The new album also removes the work folder of photo 1.
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1")));

    // The third photo was never saved, so reopening gives back only the two saved rows.
    ASSERT_TRUE(commands->openAlbumFile(chosenFile + QStringLiteral(".kvmalbum")));
    const Table& t = windows->main->board().table(photos::kPhotoTable);
    ASSERT_EQ(t.count(), 2);
    for (int r = 0; r < t.count(); ++r) EXPECT_EQ(t.row(r), savedRows[static_cast<size_t>(r)]) << r;
    EXPECT_FALSE(commands->unsaved());
    // The thumbnail of photo 2 is accepted with any extension: png, bmp, or any file name starting
    // with `tp_slt_1_2`.
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.png")) ||
                pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.bmp")) ||
                !QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1"))).entryList({"tp_slt_1_2*"}).isEmpty());

    // A damaged file is named and the album open stays as it was.
    const QString junk = pf.path(QStringLiteral("albums/junk.kvmalbum"));
    test::writeFile(junk, "not an album");
    // A failed open leaves the two photos, and its message names the path with native separators.
    EXPECT_FALSE(commands->openAlbumFile(junk));
    EXPECT_EQ(photoCount(), 2);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.back().contains(QDir::toNativeSeparators(junk)));
}

TEST_F(AlbumFileCommandsTest, TheExitQuestionOffersToSaveUnsavedChanges) {
    startWindow();
    addPhotos({photo(QStringLiteral("a.jpg"), Qt::red)});
    chosenFile = pf.path(QStringLiteral("exit.kvmalbum"));
    ExitDialog& dialog = *windows->exitDialog;
    QString question;
    // Queued before `closeCommand`, so it runs while the exit dialog is shown. It reads the
    // question, then chooses to save, which writes `chosenFile` through the stubbed chooser.
    QTimer::singleShot(0, &dialog, [&] {
        question = dialog.question();
        dialog.save();
    });
    windows->main->closeCommand();
    EXPECT_TRUE(question.contains(QStringLiteral("还没有保存"))) << question.toStdString();
    // `endedWith` is filled once the window has ended, which may happen after `closeCommand`
    // returns.
    ASSERT_TRUE(test::waitUntil([&] { return !endedWith.empty(); }));
    EXPECT_TRUE(QFile::exists(chosenFile));
    EXPECT_FALSE(QFile::exists(albumfile::recoveryFile()));
}

// An autosave that cannot write says so once a run, and no older recovery
// file stays behind to bring back less than the album shown.
TEST_F(AlbumFileCommandsTest, AnAutosaveThatCannotWriteSaysSoOnceAndLeavesNoOlderRecovery) {
    // Moves the state folder into the test folder, so `recoveryFile()` lies under `pf`. `Restore`
    // puts the earlier value back when the scope ends, including on a failed ASSERT.
    const QByteArray ownState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", pf.path(QStringLiteral("state")).toLocal8Bit());
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_STATE_HOME", value); }
    } restore{ownState};
    startWindow();
    addPhotos({photo(QStringLiteral("a.jpg"), Qt::red)});
    commands->autosave();
    ASSERT_TRUE(QFile::exists(albumfile::recoveryFile()));
    const int before = messages.size();

    // The recovery file cannot be replaced: the older one goes.
    QDir().mkpath(albumfile::recoveryFile() + QStringLiteral(".part/blocked"));
    addPhotos({photo(QStringLiteral("b.jpg"), Qt::blue)});
    commands->autosave();
    EXPECT_FALSE(QFile::exists(albumfile::recoveryFile()));
    // Exactly one new message for the failure.
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_TRUE(messages.back().contains(QStringLiteral("无法自动保存相册"))) << messages.back().toStdString();

    // The state folder is a file: still no older recovery, and no second message.
    QDir(albumfile::stateFolder()).removeRecursively();
    test::writeFile(QDir::cleanPath(albumfile::stateFolder()), "a file where the folder was");
    addPhotos({photo(QStringLiteral("c.jpg"), Qt::green)});
    commands->autosave();
    // The second failure adds no message: the warning is given once a run.
    EXPECT_EQ(messages.size(), before + 1);
}

// Run only as the child of the test below: makes an edit, waits for the
// recovery file and then waits to be killed.
TEST_F(AlbumFileCommandsTest, DISABLED_ChildEditsAndWaitsToBeKilled) {
    // Runs only when the parent passes `--gtest_also_run_disabled_tests` with this filter.
    startWindow();
    addPhotos({photo(QStringLiteral("a.jpg"), Qt::red), photo(QStringLiteral("b.jpg"), Qt::blue)});
    ASSERT_TRUE(test::waitUntil([] { return QFile::exists(albumfile::recoveryFile()); }));
    // The marker is flushed at once, so the parent reading standard output sees it while this
    // process is still alive.
    std::printf("recovery written\n");
    std::fflush(stdout);
    // The predicate is never true, so this only waits out the 60000 limit; the parent kills the
    // process before that.
    test::waitUntil([] { return false; }, 60000);
}

TEST_F(AlbumFileCommandsTest, AnAlbumOfAKilledRunIsOfferedAndRestored) {
    const QString state = pf.path(QStringLiteral("state"));
    QDir().mkpath(state);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVM_TEST_STATE_HOME"), state);
    child.setProcessEnvironment(env);
    // Starts the same test binary, filtered down to the disabled child test above.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=AlbumFileCommandsTest.DISABLED_ChildEditsAndWaitsToBeKilled"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // Output is added up because the marker may arrive in pieces. The wait also ends if the child
    // exits early, which the next check then reports.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            said += child.readAllStandardOutput();
            return said.contains("recovery written") || child.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(child.state(), QProcess::Running);
    child.kill();  // SIGKILL: no clean-up runs
    child.waitForFinished();

    const QByteArray ownState = qgetenv("XDG_STATE_HOME");
    // The same folder the child wrote to, so `recoveryFile()` now resolves to the child's leftover
    // file.
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_STATE_HOME", value); }
    } restore{ownState};
    ASSERT_TRUE(QFile::exists(albumfile::recoveryFile()));
    answers = {0};  // "恢复"
    startWindow();
    // The wait's result is not checked here; the asserts below report what went wrong.
    test::waitUntil([&] { return !asked.isEmpty() && photoCount() == 2; });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("没有正常退出"))) << asked.front().toStdString();
    EXPECT_EQ(photoCount(), 2);
    // A restored album is not on disk as a saved file, so it counts as unsaved and its title ends
    // with " *".
    EXPECT_TRUE(commands->unsaved());
    EXPECT_TRUE(windows->main->albumTitle().endsWith(QStringLiteral(" *")));
    // A clean exit removes the recovery file.
    commands->exitCleanly();
    EXPECT_FALSE(QFile::exists(albumfile::recoveryFile()));
}

}  // namespace kvm
