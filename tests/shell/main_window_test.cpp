/*
 * Drives the main window through start-up, the summary timer, the three exit routes, the photo,
 * music and lyric imports, the binding buttons and the template page button, all on the fixture's
 * program folder. Files written before start() shape start-up; files written after it are what
 * clean-up must remove or keep. Dialogs never wait on a person: chooser and presenter hooks are
 * replaced, and modal questions are answered from a zero-delay timer. Timer-driven results are
 * read through test::waitUntil, which runs the event loop until its predicate holds or its limit
 * passes.
 */
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "shell/app_windows.h"
#include "shell/exit_dialog.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "photos/photo_fixtures.h"
#include "media/add_lyrics_window.h"
#include "media/add_music_window.h"
#include "media/binding_windows.h"
#include "album/media_lists.h"
#include "photos/add_photos_window.h"
#include "mcl/mcl_test_media.h"
#include "album/photo_columns.h"
#include "test_support.h"
#include "shell/main_window_fixture.h"

namespace kvm {


TEST_F(MainWindowTest, StartUpFillsTheLibraryLaysOutAndCleans) {
    // Written before start() as a stale working file; start-up must remove the whole tp_wjj/tp_wjj
    // tree.
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1/w_j_1.rar"), "left over");
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("未命名相册 - Kalvimo2017"));
    // The one package from SetUp gives exactly one landscape row.
    EXPECT_EQ(w.board().table(library::kLandscapeTable).count(), 1);
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_1")));
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj")));
    // The window is 1043×626 and centred on the 1366×768 screen: ((1366-1043)/2, (768-626)/2) =
    // (161, 71), with integer division.
    EXPECT_EQ(w.geometry(), QRect((1366 - 1043) / 2, (768 - 626) / 2, 1043, 626));
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_jiemian")), QStringLiteral("kaishibuju"));
    const QStringList order = {"添加相片", "添加音乐", "添加歌词", "相册长度", "文字特效", "画面特效", "卡拉OK设置",
                               "其它设置", "歌词制作", "VCD",      "SVCD",     "DVD",      "AVI",      "MP4",      "序列图"};
    // Each button must sit strictly below the one before it, which proves the list's top-to-bottom
    // order; -1 lets the first button sit at y 0.
    int top = -1;
    for (const QString& caption : order) {
        QPushButton* b = w.commandButton(caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        EXPECT_GT(b->y(), top);
        top = b->y();
    }
    auto* version = w.findChild<QLabel*>(QStringLiteral("Label_banbenleixing"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->pos(), QPoint(335, 22));
    EXPECT_FALSE(version->text().isEmpty());
    // Below the command column there is room for the thumbnail preview
    // panel; a screen too short for it hides the panel.
    auto* preview = w.findChild<QFrame*>(QStringLiteral("Panel_suoluetu_yulan"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isHidden());
    EXPECT_EQ(preview->geometry().left(), 3);
    EXPECT_EQ(preview->width(), 170);
    EXPECT_GT(preview->geometry().top(), w.commandButton(QStringLiteral("序列图"))->geometry().bottom());
    // Laying out again on a shorter screen must hide the panel; the size is then put back so the
    // window ends in its start layout.
    w.screenSize = [] { return QSize(1024, 600); };
    w.applyLayout(LayoutMode::Start);
    EXPECT_TRUE(preview->isHidden());
    w.screenSize = [] { return QSize(1366, 768); };
    w.applyLayout(LayoutMode::Start);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(endedWith.empty());
}

TEST_F(MainWindowTest, SummaryShowsCountsAndKeepsLabelsOnUnknownSettings) {
    start();
    MainWindow& w = *windows->main;
    // The summary labels are filled by this timer, not by the table edits, so the checks below
    // poll for them.
    EXPECT_TRUE(w.summaryTimerActive());
    w.board().table(QStringLiteral("ListView_daoruxiangpian")).addRow({"p1"});
    w.board().table(QStringLiteral("ListView_daoruxiangpian")).addRow({"p2"});
    w.board().table(QStringLiteral("ListView_Label")).addRow({"t"});
    w.board().setText(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("NTSC"));
    // Two photo rows must read as "2"; the TV standard field is turned into its label text on the
    // same tick.
    EXPECT_TRUE(test::waitUntil([&] {
        return w.infoText(QStringLiteral("Label_youbian_xiangpianshuliang_2")) == QLatin1String("2") &&
               w.infoText(QStringLiteral("Label_youbian_dianshizhishi_2")) == QStringLiteral("NTSC制式");
    }));
    EXPECT_EQ(w.infoText(QStringLiteral("Label_youbian_wenzitexiao_2")), QStringLiteral("1"));
    EXPECT_EQ(w.infoText(QStringLiteral("Label_youbian_huamianzhiliang_2")), QStringLiteral("高清画质"));
    w.board().setText(QStringLiteral("Edit_VCDSVCDDVD_zhishi"), QStringLiteral("SECAM"));
    // A predicate that never holds makes waitUntil just run the event loop for the whole limit,
    // giving the timer time to fire with the unknown setting.
    test::waitUntil([] { return false; }, 120);
    // The unknown setting leaves the label at its last known value.
    EXPECT_EQ(w.infoText(QStringLiteral("Label_youbian_dianshizhishi_2")), QStringLiteral("NTSC制式"));
}

TEST_F(MainWindowTest, ExitConfirmedCleansAndEndsWithCodeZero) {
    start();
    // Working files written after start-up: a confirmed exit must remove them while the template
    // library stays.
    pf.write(QStringLiteral("pictrue/xiangpian_1pic.bmp"), "x");
    pf.write(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar"), "x");
    ExitDialog& dialog = *windows->exitDialog;
    QString asked;
    // asked is read right after closeCommand returns, so this timer must fire inside the dialog's
    // own event loop while the question is shown.
    QTimer::singleShot(0, &dialog, [&] {
        asked = dialog.question();
        dialog.confirm();
    });
    windows->main->closeCommand();
    EXPECT_EQ(asked, QStringLiteral("确定要退出本软件吗？"));
    // The process end may come after closeCommand returns, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return !endedWith.empty(); }));
    EXPECT_EQ(endedWith.front(), 0);
    // The summary timer is stopped before the process ends.
    EXPECT_FALSE(windows->main->summaryTimerActive());
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wj")));
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj")));
    EXPECT_FALSE(pf.exists(QStringLiteral("pictrue/xiangpian_1pic.bmp")));
    EXPECT_TRUE(pf.exists(library::kDescriptionFolder + QStringLiteral("/a.rar")));
}

TEST_F(MainWindowTest, ExitCancelledChangesNothing) {
    start();
    pf.write(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar"), "x");
    windows->main->board().table(QStringLiteral("ListView_daoruxiangpian")).addRow({"p1"});
    ExitDialog& dialog = *windows->exitDialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.cancel(); });
    windows->main->closeCommand();
    // Runs the event loop for a while so any late clean-up or exit would show up before the
    // checks.
    test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(endedWith.empty());
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar")));
    EXPECT_EQ(windows->main->board().table(QStringLiteral("ListView_daoruxiangpian")).count(), 1);
    EXPECT_TRUE(windows->main->summaryTimerActive());
}

TEST_F(MainWindowTest, ClosingByAnotherRouteEndsWithoutCleanUp) {
    start();
    pf.write(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar"), "x");
    // A plain close() ends with code 0 before returning, and leaves the working files in place.
    windows->main->close();
    ASSERT_EQ(endedWith, std::vector<int>{0});
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0.rar")));
}

TEST_F(MainWindowTest, UnwritableWorkingFolderEndsWithAMessage) {
    // A file stands where start-up must create a folder, so creating tp_slt_1 inside it fails;
    // start-up reports it once and ends with a nonzero code.
    pf.write(QStringLiteral("smxcwjj/tp_wj"), "a file where a folder must go");
    start();
    EXPECT_FALSE(startedOk);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("tp_slt_1")));
    ASSERT_EQ(endedWith.size(), 1u);
    EXPECT_NE(endedWith[0], 0);
}

TEST_F(MainWindowTest, LibraryProblemsAreReportedOnceAndStartUpGoesOn) {
    // Broken packages in both library folders give one message between them, and the good package
    // from SetUp still loads.
    pf.write(library::kDescriptionFolder + QStringLiteral("/b.rar"), "broken");
    pf.write(library::kMovieFolder + QStringLiteral("/b.rar"), "broken");
    start();
    EXPECT_TRUE(startedOk);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("b.rar")));
    EXPECT_EQ(windows->main->board().table(library::kTemplateTable).count(), 1);
}

TEST_F(MainWindowTest, AddPhotosCommandImportsAndReportsSkippedFiles) {
    start();
    const QString good = pf.path(QStringLiteral("in/good.jpg"));
    const QString bad = pf.path(QStringLiteral("in/bad.jpg"));
    test::writeFile(good, test::makeJpeg({1200, 800}));
    test::writeFile(bad, "not a photo");
    // Stands in for the file dialog: one real JPEG and one file that cannot be read as a photo.
    windows->main->choosePhotos = [&] { return QStringList{good, bad}; };
    // Shortens the add-photos window's steps and closing pause so the click below returns with the
    // import done.
    windows->addPhotos->runDownStepMs = 1;
    windows->addPhotos->closingPauseMs = 1;
    QPushButton* command = windows->main->commandButton(QStringLiteral("添加相片"));
    ASSERT_TRUE(command->isEnabled());
    command->click();
    // Only the good photo becomes a row and gets tile picture tp_slt_1_1.png; the bad one is named
    // in a single message.
    EXPECT_EQ(windows->main->board().table(photos::kPhotoList).count(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.jpg")));
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_1.png")));

    // Cancelling the file dialog changes nothing.
    windows->main->choosePhotos = [] { return QStringList(); };
    command->click();
    EXPECT_EQ(windows->main->board().table(photos::kPhotoTable).count(), 1);
}

TEST_F(MainWindowTest, MusicAndLyricsImportAndPairByPosition) {
    start();
    windows->addMusic->closingPauseMs = 1;
    windows->addLyrics->closingPauseMs = 1;
    const QString song = pf.path(QStringLiteral("in/歌.mp3"));
    QDir().mkpath(pf.path(QStringLiteral("in")));
    // A 2-second MP3, plus a lyric file with the same base name.
    ASSERT_TRUE(test::writeMp3(song.toStdString(), 2.0));
    pf.write(QStringLiteral("in/歌.lrc"), "[00:01.00]la\n");
    windows->main->choosePhotos = [] { return QStringList(); };
    // missing.mp3 does not exist: it is named in the first message and only the real song becomes
    // a row.
    windows->main->chooseMusic = [&] { return QStringList{song, pf.path(QStringLiteral("in/missing.mp3"))}; };
    windows->main->chooseLyrics = [&] { return QStringList{pf.path(QStringLiteral("in/歌.lrc"))}; };
    windows->main->commandButton(QStringLiteral("添加音乐"))->click();
    windows->main->commandButton(QStringLiteral("添加歌词"))->click();
    Board& b = windows->main->board();
    ASSERT_EQ(b.table(audio::kMusicList).count(), 1);
    ASSERT_EQ(b.table(audio::kLyricList).count(), 1);
    // Music row 0 takes the name of lyric row 0.
    EXPECT_EQ(b.table(audio::kMusicTable).cell(0, audio::kMusicLyricName), QStringLiteral("歌"));
    ASSERT_GE(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("missing.mp3")));
    // The count label may already read 1 or may only fill on a later summary tick; either passes.
    EXPECT_TRUE(windows->main->infoText(QStringLiteral("Label_youbian_yinyue_2")) == QLatin1String("1") ||
                test::waitUntil([&] { return windows->main->infoText(QStringLiteral("Label_youbian_yinyue_2")) == QLatin1String("1"); }));
}

TEST_F(MainWindowTest, BindingButtonsTakeTheRowSelectedInTheVisibleList) {
    start();
    windows->addMusic->closingPauseMs = 1;
    windows->addLyrics->closingPauseMs = 1;
    QDir().mkpath(pf.path(QStringLiteral("in")));
    const QString song = pf.path(QStringLiteral("in/歌.mp3"));
    ASSERT_TRUE(test::writeMp3(song.toStdString(), 2.0));
    pf.write(QStringLiteral("in/歌.lrc"), "[00:01.00]la\n");
    windows->main->chooseMusic = [&] { return QStringList{song}; };
    windows->main->chooseLyrics = [&] { return QStringList{pf.path(QStringLiteral("in/歌.lrc"))}; };
    windows->main->commandButton(QStringLiteral("添加音乐"))->click();
    windows->main->commandButton(QStringLiteral("添加歌词"))->click();
    messages.clear();  // this program folder has no stock tile pictures
    int confirms = 0, picks = 0;
    // Counting presenters stand in for the confirm and picker dialogs, so the presses never block.
    windows->bindingConfirm->presenter = [&] { ++confirms; };
    windows->bindingPicker->presenter = [&] { ++picks; };
    // Returns void so ASSERT_NE can be used inside the lambda.
    auto press = [&](const char* button) {
        QPushButton* b = windows->main->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    };
    auto view = [&](const QString& name) { return windows->main->findChild<QTableView*>(name); };
    ASSERT_NE(view(audio::kMusicList), nullptr);
    ASSERT_NE(view(audio::kLyricList), nullptr);

    // Nothing selected: the area says so.
    press("yinyue_1");
    // With nothing selected each press shows its area's message and opens no dialog.
    press("geci_0");
    EXPECT_EQ(messages, (QStringList{QStringLiteral("没有选中音乐文件！"), QStringLiteral("没有选中歌词文件！")}));
    EXPECT_EQ(confirms + picks, 0);

    // A row picked in the visible list is the current song or lyric.
    messages.clear();
    view(audio::kMusicList)->selectRow(0);
    view(audio::kLyricList)->selectRow(0);
    press("yinyue_1");  // 解绑
    press("yinyue_0");  // 绑定
    press("geci_0");    // 绑定
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // Unbinding asks once; each bind press opens the picker, so one music and one lyric bind make
    // two picks.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(picks, 2);
    // The confirm dialog keeps the question of its last showing.
    EXPECT_EQ(windows->bindingConfirm->question(), QStringLiteral("确定解除绑定吗？"));
}

TEST_F(MainWindowTest, TemplateButtonOpensThePageOrSaysItIsMissing) {
    start();
    QList<QUrl> opened;
    // Records the URL instead of opening it; returning true reports that opening worked.
    windows->main->openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QPushButton* button = windows->main->findChild<QPushButton*>(QStringLiteral("网站模板"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();  // no page in this program folder
    EXPECT_TRUE(opened.isEmpty());
    // The missing page gives one message and opens nothing.
    ASSERT_EQ(messages.size(), 1);
    // The page is looked for at each click, so writing it now makes the next click open it as a
    // local file URL with no new message.
    pf.write(QStringLiteral("help/templates.html"), "<html></html>");
    button->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(pf.path(QStringLiteral("help/templates.html"))));
    EXPECT_EQ(messages.size(), 1);
}

}  // namespace kvm
