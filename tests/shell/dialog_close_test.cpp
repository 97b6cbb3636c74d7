// Every way out of a dialog that is not its confirm button (Escape, a close
// request from the window manager) must run the dialog's close command with
// its clean-up and flags, exactly like the close button.

#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "media/add_lyrics_window.h"
#include "album/binding.h"
#include "media/binding_windows.h"
#include "lyrics/lyric_look.h"
#include "lyrics/lyric_settings_dialog.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "mcl/mcl_test_media.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "production/lyric_type_dialog.h"
#include "production/production_window.h"
#include "production/settings_dialogs.h"
#include "shell/app_windows.h"
#include "shell/exit_dialog.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "templates/layered_package.h"
#include "test_support.h"

namespace kvm {
namespace {

enum class Way { Escape, CloseRequest };

const char* wayName(Way way) { return way == Way::Escape ? "Escape" : "close request"; }

// Escape goes to the focused control, as a real key press does, and reaches
// the dialog when the control leaves it alone; a close request comes through
// the window, as the window manager's close does.
void sendClose(QDialog* dialog, Way way) {
    if (way == Way::Escape) {
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    } else if (QWindow* window = dialog->windowHandle()) {
        window->close();
    } else {
        dialog->close();
    }
}

// Runs `open` (which shows `dialog` modally) and closes the dialog the given
// way once it shows. False when the dialog stayed open: it is then hidden by
// force after two seconds so that the test ends.
bool closesWhenAsked(QDialog* dialog, Way way, const std::function<void()>& open) {
    bool sent = false;
    bool stayed = false;
    QElapsedTimer clock;
    clock.start();
    qint64 sentAt = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog->isVisible()) return;
        if (!sent) {
            sent = true;
            sentAt = clock.elapsed();
            sendClose(dialog, way);
        } else if (clock.elapsed() - sentAt > 60000) {
            // Only a guard: a dialog busy with its work (a photo import
            // ignores Escape) closes when the work is done, however slowly.
            stayed = true;
            dialog->done(QDialog::Rejected);
        }
    });
    poll.start();
    open();
    poll.stop();
    return sent && !stayed && !dialog->isVisible();
}

class DialogClose : public ::testing::Test {
protected:
    Board main{QStringLiteral("TForm1")};
    Table& music = main.table(audio::kMusicTable);
    Table& lyrics = main.table(audio::kLyricTable);

    // Two songs, each bound to its lyric.
    void SetUp() override {
        defineMainBoard(main);
        for (int i = 1; i <= 2; ++i) {
            music.addRow(audio::musicRowCells(i, QStringLiteral("/m/s%1.mp3").arg(i), 60000));
            lyrics.addRow(audio::lyricRowCells(i, QStringLiteral("/l/l%1.lrc").arg(i)));
        }
        audio::rebuildMusicList(main);
        audio::rebuildLyricList(main);
        const audio::BindingStep bind = audio::planBindingCommand(main, audio::BindingCommand::AutoBindSongs);
        ASSERT_EQ(bind.kind, audio::BindingStep::Confirm);
        audio::runBindingMode(main, bind.mode, bind.current);
        ASSERT_NE(music.cell(0, audio::kMusicToken), audio::kNoValue);
    }
};

TEST_F(DialogClose, EscapeAndACloseRequestGiveEachDialogsCancelResult) {
    const auto rows = [](const Table& t) {
        QList<QStringList> all;
        for (int r = 0; r < t.count(); ++r) all << t.row(r);
        return all;
    };
    const QList<QStringList> musicBefore = rows(music);
    const QList<QStringList> lyricBefore = rows(lyrics);

    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> open;
        std::function<void()> expectCancelled;
    };

    ExitDialog exitDialog;
    bool exitConfirmed = false;
    exitDialog.onConfirmed = [&] { exitConfirmed = true; };

    MessageBox messageBox;

    AlbumLengthDialog albumLength(main);
    OtherSettingsDialog otherSettings(main);

    OutputSizeDialog outputSize(main);
    bool started = true;

    LyricTypeDialog lyricType;
    QString lyricChoice;

    QStringList notices;
    const auto notify = [&](const QString& text) { notices << text; };
    BindingConfirmWindow confirmWindow(main);
    confirmWindow.notify = notify;
    BindingPickerWindow pickerWindow(main);
    pickerWindow.notify = notify;

    audio::LyricSettingsDialog lyricSettings(main);
    bool lookStored = true;

    const std::vector<Case> cases = {
        {"exit", &exitDialog, [&] { exitDialog.ask(); }, [&] { EXPECT_FALSE(exitConfirmed); }},
        {"message box", &messageBox, [&] { messageBox.showMessage(QStringLiteral("没有选中相片文件！")); },
         [&] { EXPECT_EQ(messageBox.result(), QDialog::Rejected); }},
        {"album length", &albumLength, [&] { albumLength.open(); },
         [&] { EXPECT_TRUE(albumLength.photoLengthChecked()); }},
        {"other settings", &otherSettings, [&] { otherSettings.exec(); },
         [&] { EXPECT_EQ(main.text(QStringLiteral("Edit_huanmian_zhiliang")), QStringLiteral("gaoqing_huazhi")); }},
        // Cancelling the size dialog must end the make command.
        {"output size", &outputSize, [&] { started = outputSize.ask(QStringLiteral("DVD")); },
         [&] {
             EXPECT_FALSE(started);
             EXPECT_EQ(outputSize.board().text(QStringLiteral("Edit_quxiao")), QStringLiteral("quxiao"));
         }},
        // The lyric choice is made by its radio buttons; closing keeps it.
        {"lyric type", &lyricType, [&] { lyricChoice = lyricType.ask(); },
         [&] { EXPECT_EQ(lyricChoice, QStringLiteral("shiyong_lrcksc")); }},
        {"binding confirm", &confirmWindow,
         [&] { confirmWindow.ask(audio::planBindingCommand(main, audio::BindingCommand::UnbindAllSongs)); },
         [&] {
             EXPECT_EQ(rows(music), musicBefore);
             EXPECT_EQ(rows(lyrics), lyricBefore);
         }},
        {"binding picker", &pickerWindow,
         [&] {
             main.setText(QStringLiteral("Edit_xiangpian_down_id_yinyue"), QStringLiteral("1"));
             pickerWindow.pick(audio::planBindingCommand(main, audio::BindingCommand::BindSong));
         },
         [&] {
             EXPECT_EQ(rows(music), musicBefore);
             EXPECT_EQ(rows(lyrics), lyricBefore);
         }},
        {"lyric settings", &lyricSettings, [&] { lookStored = lyricSettings.edit(0); },
         [&] {
             EXPECT_FALSE(lookStored);
             EXPECT_EQ(rows(lyrics), lyricBefore);
         }},
    };

    for (const Case& c : cases) {
        for (const Way way : {Way::Escape, Way::CloseRequest}) {
            SCOPED_TRACE(std::string(c.name) + ", " + wayName(way));
            notices.clear();
            EXPECT_TRUE(closesWhenAsked(c.dialog, way, c.open));
            c.expectCancelled();
            EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
        }
    }
}

// A close command that calls reject() itself (instead of closeDialog()) runs
// once from Escape and a close request, without recursing.
TEST(DialogCloseCommand, RunsOnceWhenItRejectsItself) {
    class Counting : public SkinDialog {
    public:
        Counting() : SkinDialog(QStringLiteral("TFormTest"), QStringLiteral("测试"), QSize(300, 200)) {}
        int runs = 0;
        void closeCommand() override {
            ++runs;
            reject();
        }
    };
    Counting dialog;
    for (const Way way : {Way::Escape, Way::CloseRequest}) {
        SCOPED_TRACE(wayName(way));
        dialog.runs = 0;
        EXPECT_TRUE(closesWhenAsked(&dialog, way, [&] { dialog.exec(); }));
        EXPECT_EQ(dialog.runs, 1);
    }
}

// The import windows cannot be left while they import: Escape and a close
// request that arrive at once are ignored, and the window closes itself with
// the whole import done.
TEST(DialogCloseWhileWorking, ImportWindowsWaitForTheirImport) {
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    defineMainBoard(main);
    WorkPaths paths{pf.path(), &main};
    QImage tile(150, 150, QImage::Format_ARGB32);
    tile.fill(Qt::darkGreen);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }
    pf.write(QStringLiteral("smxcwjj/tp_0/tp_slt_1_0.rar"), package::wrap(png, package::kStockPictureDepth));
    pf.write(QStringLiteral("smxcwjj/tp_0/tp_slt_1_1.rar"), package::wrap(png, package::kStockPictureDepth));
    pf.write(QStringLiteral("in/a.lrc"), "[00:01.00]la\n");

    for (const Way way : {Way::Escape, Way::CloseRequest}) {
        SCOPED_TRACE(wayName(way));
        AddLyricsWindow window(main, paths);
        window.closingPauseMs = 50;
        bool sent = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sent || !window.isVisible()) return;
            sent = true;
            sendClose(&window, way);
        });
        poll.start();
        const audio::MediaImportResult result = window.runImport({pf.path(QStringLiteral("in/a.lrc"))});
        poll.stop();
        EXPECT_TRUE(sent);
        EXPECT_EQ(result.added, 1);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_FALSE(window.isVisible());
    }
}

class MakeWithEscape : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    std::unique_ptr<AppWindows> w;
    QStringList messages;

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        w = createWindows(pf.path());
        w->main->endProcess = [](int) {};
        w->main->screenSize = [] { return QSize(1366, 768); };
        w->messageBox->presenter = [this](const QString& t) { messages << t; };
        ASSERT_TRUE(w->main->runStartup());
        w->addPhotos->runDownStepMs = 1;
        w->addPhotos->closingPauseMs = 50;
        w->production->startDelayMs = 1;
        w->production->completionDelayMs = 10;
        w->production->finishedHoldMs = -1;
        w->production->openFolder = [](const QString&) {};
    }
};

// The photo import ignores Escape; the size dialog's Escape ends the make
// command before the save dialog; the production window's Escape stops the
// album like "停止制作".
TEST_F(MakeWithEscape, FromAddingAPhotoToStoppingTheProduction) {
    const QString photo = pf.path(QStringLiteral("in/p.jpg"));
    test::writeFile(photo, test::makeJpeg({1600, 900}));
    w->main->choosePhotos = [photo] { return QStringList{photo}; };
    EXPECT_TRUE(closesWhenAsked(w->addPhotos.get(), Way::Escape, [&] { w->main->addPhotosCommand(); }));
    ASSERT_EQ(w->main->board().table(photos::kPhotoTable).count(), 1);
    EXPECT_EQ(w->addPhotos->result(), QDialog::Accepted);

    bool asked = false;
    const QString out = pf.path(QStringLiteral("album"));
    w->main->chooseOutput = [&](const QString&, const QString&) {
        asked = true;
        return out;
    };
    for (const Way way : {Way::Escape, Way::CloseRequest}) {
        SCOPED_TRACE(wayName(way));
        EXPECT_TRUE(closesWhenAsked(w->outputSize.get(), way, [&] { w->main->makeCommand(QStringLiteral("AVI")); }));
        EXPECT_FALSE(asked);
    }

    // Escape once the encoder runs stops the album; the window then says so
    // and waits for "完成", and a second Escape closes it.
    QTimer::singleShot(0, w->outputSize.get(), [this] { w->outputSize->accept(); });
    int escapes = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ProductionWindow* window = w->production.get();
        if (!window->isVisible()) return;
        if (clock.elapsed() > 60000) {
            window->done(QDialog::Rejected);  // never closed: fail, but end
            return;
        }
        if (escapes == 0 && window->logLines().contains(QStringLiteral("Starting conversion..."))) {
            ++escapes;
            sendClose(window, Way::Escape);
            return;
        }
        bool finished = false;
        for (const QPushButton* b : window->findChildren<QPushButton*>())
            finished = finished || (b->isVisible() && b->text() == QStringLiteral("完成"));
        if (escapes == 1 && finished) {
            ++escapes;
            sendClose(window, Way::Escape);
        }
    });
    poll.start();
    w->main->makeCommand(QStringLiteral("AVI"));
    poll.stop();
    EXPECT_TRUE(asked);
    EXPECT_EQ(escapes, 2);
    EXPECT_FALSE(w->production->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const test::MediaInfo part = test::probeMedia((out + QStringLiteral(".avi")).toStdString());
    EXPECT_TRUE(part.opened);
    EXPECT_GT(part.frames, 0);
    EXPECT_LT(part.frames, 200);
}

}  // namespace
}  // namespace kvm
