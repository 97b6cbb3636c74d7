/*
 * Drives KaraokeWindow through its commands, buttons and dialogs, and checks what it puts in the
 * boards and tables: ksc files imported into the karaoke table and its list, rows paired with
 * songs, the message each refused command gives, lyric lines coloured in as the song plays, the
 * look set in the settings dialog, and what reopening, deleting and the song's end leave behind.
 * The fixture builds the window on a throw-away program folder with a silent player whose clock
 * reads the fixture's `now`, so a test moves the song by setting `now` and calling tick. Tests
 * that import, delete or play call prepare first, and messages go to a list instead of a box. The
 * last test reaches the same window through the main window's command.
 */
#include "karaoke/karaoke_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "lyrics/karaoke_look.h"
#include "karaoke/karaoke_pairing.h"
#include "album/karaoke_rows.h"
#include "lyrics/karaoke_settings_dialog.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "shell/app_windows.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "ui/message_box.h"
#include "test_support.h"
#include "tone_mp3.h"

namespace kvm::audio {
namespace {

// Each karaoke.add gives a line's show time, hide time, text and unit durations in milliseconds,
// so the lines run 2–4 s, 5–7 s and 8–8.9 s. The bracketed word in the first line is one unit of
// its own.
const QByteArray kKsc =
    "karaoke.songname := 'test';\r\n"
    "karaoke.add('00:02.000', '00:04.000', '\xe4\xbd\xa0\xe5\xa5\xbd[world]', '500,500,1000');\r\n"
    "karaoke.add('00:05.000', '00:07.000', '\xe5\x86\x8d\xe8\xa7\x81\xe6\x9c\x8b\xe5\x8f\x8b', '500,500,500,500');\r\n"
    "karaoke.add('00:08.000', '00:08.900', '\xe7\xb5\x90\xe6\x9d\x9f', '400,500');\r\n";

// The karaoke window on a throw-away program folder with a silent player
// whose clock the test moves.
class KaraokeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        defineMainBoard(main);
        // Both files hold the same lyrics, so rows made from a and b differ only in name and
        // place.
        pf.write(QStringLiteral("yinyuegeci/a.ksc"), kKsc);
        pf.write(QStringLiteral("yinyuegeci/b.ksc"), kKsc);
        // The silent output plays nothing, so the song's position comes only from the clock set
        // two lines below.
        window = std::make_unique<KaraokeWindow>(main, paths, AudioPlayer::Output::Silent);
        // Messages are gathered instead of shown, so a test can compare them in order.
        window->message = [this](const QString& text) { messages << text; };
        // The player's position reads `now`, so setting it moves the song without waiting.
        window->player().setSilentClock([this] { return now; });
    }

    // A song of `seconds` in the music table.
    void addSong(const QString& name, double seconds = 10.0) {
        const QString path = pf.path(QStringLiteral("songs/") + name + QStringLiteral(".mp3"));
        QDir().mkpath(pf.path(QStringLiteral("songs")));
        // A real mp3 of the asked length, so the player can open and finish it.
        test::ToneMp3 tone;
        tone.seconds = seconds;
        QString error;
        ASSERT_TRUE(test::writeToneMp3(path, tone, &error)) << error.toStdString();
        Table& music = main.table(kMusicTable);
        // The row is numbered one past the rows already there and records the length in
        // milliseconds, e.g. 10.0 s gives 10000.
        music.addRow(musicRowCells(music.count() + 1, path, qint64(seconds * 1000)));
    }
    // The rows name k1.ksc, k2.ksc and so on, files that are never written, so loading one of them
    // fails. Both uses of count read it before addRow, so each file's number matches its row's
    // number.
    void addKaraokeRows(int n) {
        Table& karaoke = main.table(kKaraokeTable);
        for (int i = 0; i < n; ++i)
            karaoke.addRow(kscRowCells(karaoke.count() + 1, pf.path(QStringLiteral("yinyuegeci/k%1.ksc").arg(karaoke.count() + 1))));
    }
    // Imports a.ksc, loads it and chooses the first song.
    void loadAndChoose() {
        addSong(QStringLiteral("song"));
        window->prepare();
        window->importFiles({pf.path(QStringLiteral("yinyuegeci/a.ksc"))});
        // Selecting the row loads its file; the song is chosen after it.
        window->selectRow(0);
        window->chooseSong(0);
        ASSERT_EQ(window->loadedRow(), 0);
        ASSERT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhongyinyue")), QStringLiteral("song"));
    }
    void playTo(qint64 ms) {
        // playStart stays 0 in every test here, so `now` becomes ms. tick then makes the window
        // read the position and redraw the lines.
        now = ms - playStart;
        window->tick();
    }
    const Table& list() { return window->board().table(QStringLiteral("suiListView_ksc")); }
    const Table& karaoke() { return main.table(kKaraokeTable); }

    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    // Members start in the order declared, so pf and main must come before paths, which takes pf's
    // folder and main's address.
    WorkPaths paths{pf.path(), &main};
    std::unique_ptr<KaraokeWindow> window;
    QStringList messages;
    qint64 now = 0;
    qint64 playStart = 0;
};

TEST_F(KaraokeWindowTest, ImportReadsEachFileAddsDefaultRowsAndNamesWhatCannotBeRead) {
    pf.write(QStringLiteral("c.ksc"), QByteArray(kKsc).append("karaoke.add('00:10.000', '00:11.000', 'x');\r\n"));
    // A file with no add line cannot be read and gives no row.
    pf.write(QStringLiteral("empty.ksc"), "nothing to sing\n");
    window->prepare();
    window->importFiles({pf.path(QStringLiteral("yinyuegeci/a.ksc")), pf.path(QStringLiteral("missing.ksc")),
                         pf.path(QStringLiteral("empty.ksc")), pf.path(QStringLiteral("c.ksc"))});
    // Only a.ksc and c.ksc become rows, and c is numbered 2 because the files that failed take no
    // numbers.
    ASSERT_EQ(karaoke().count(), 2);
    EXPECT_EQ(karaoke().row(0), kscRowCells(1, pf.path(QStringLiteral("yinyuegeci/a.ksc"))));
    EXPECT_EQ(karaoke().cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(karaoke().cell(1, kKscName), QStringLiteral("c"));
    ASSERT_EQ(list().count(), 2);
    // A new row takes the default look: number, name, the two colours, face, size, the style
    // fields, the file's path and the script, as the list shows them.
    EXPECT_EQ(list().row(0), (QStringList{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("白色"),
                                          QStringLiteral("蓝色"), QStringLiteral("黑体"), QStringLiteral("25"),
                                          QStringLiteral("使用"), QStringLiteral("无"), QStringLiteral("无"),
                                          pf.path(QStringLiteral("yinyuegeci/a.ksc")), QStringLiteral("简体")}));
    // All three failures are named in a single message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("missing.ksc"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("empty.ksc")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("c.ksc")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("第 5 行"))) << messages[0].toStdString();
    EXPECT_FALSE(test::hasEnglishProse(messages[0]));

    // The last row imported is selected and loaded: "播放" needs only a song.
    EXPECT_EQ(window->loadedRow(), 1);
    ASSERT_EQ(window->list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(window->list()->selectionModel()->selectedRows().first().row(), 1);
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhonggeci")), QStringLiteral("c"));
    // Loading c after the import does not name the skipped line again.
    EXPECT_EQ(messages.size(), 1);  // the skipped line is named once

    // A cancelled dialog changes nothing.
    window->chooseKscFiles = [] { return QStringList(); };
    window->importCommand();
    EXPECT_EQ(karaoke().count(), 2);
}

// With a song chosen, "导入卡拉OK歌词" and then "播放", clicked: the imported
// file plays without clicking its row first.
TEST_F(KaraokeWindowTest, AnImportedFilePlaysAtOnce) {
    addSong(QStringLiteral("song"));
    window->prepare();
    window->chooseSong(0);
    // The import button asks chooseKscFiles for its files, so the click needs no real dialog.
    window->chooseKscFiles = [this] { return QStringList{pf.path(QStringLiteral("yinyuegeci/b.ksc"))}; };
    QTest::mouseClick(window->button(QStringLiteral("导入卡拉OK歌词")), Qt::LeftButton);
    ASSERT_EQ(karaoke().count(), 1);
    QTest::mouseClick(window->button(QStringLiteral("播放")), Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_TRUE(window->isPlaying());
    playTo(2500);
    // At 2.5 s the first line is on display line A. trimmed drops the spaces the overlay pads
    // lines with.
    EXPECT_EQ(window->preview().overlay()->line('A').base.text.trimmed(), QStringLiteral("你好world"));
}

// Row k goes with song k: loading a row (by importing it or clicking it)
// chooses its song, so "播放" plays at once.
TEST_F(KaraokeWindowTest, ALoadedRowChoosesTheSongItIsPairedWith) {
    addSong(QStringLiteral("first"));
    addSong(QStringLiteral("second"));
    window->prepare();
    const QString chosen = QStringLiteral("suiEdit_xuanzhongyinyue");
    // Row 0 goes with the first song, so importing a chooses it.
    window->importFiles({pf.path(QStringLiteral("yinyuegeci/a.ksc"))});
    EXPECT_EQ(window->board().text(chosen), QStringLiteral("first"));
    QTest::mouseClick(window->button(QStringLiteral("播放")), Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_TRUE(window->isPlaying());

    window->importFiles({pf.path(QStringLiteral("yinyuegeci/b.ksc"))});
    // Loading another row stops the preview that was playing.
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(window->board().text(chosen), QStringLiteral("second"));
    EXPECT_EQ(window->songChoice()->currentText(), QStringLiteral("second"));
    // A row without a song of its own keeps the song chosen.
    window->importFiles({pf.path(QStringLiteral("yinyuegeci/a.ksc"))});
    EXPECT_EQ(window->board().text(chosen), QStringLiteral("second"));
    window->selectRow(0);
    // Going back to row 0 chooses its song again.
    EXPECT_EQ(window->board().text(chosen), QStringLiteral("first"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(KaraokeWindowTest, PairingShowsTheLongerTableAndFollowsDeletions) {
    // Three songs and five rows: the pairing table runs to the longer one and leaves the song cell
    // empty past the third row.
    for (const char* name : {"s1", "s2", "s3"}) main.table(kMusicTable).addRow({QString(), QString::fromLatin1(name)});
    addKaraokeRows(5);
    window->prepare();
    window->pairingWindow().fill(main);
    const Table& pairing = window->pairingWindow().board().table(QStringLiteral("suiListView_ksc_pibei"));
    ASSERT_EQ(pairing.count(), 5);
    EXPECT_EQ(pairing.row(0), (QStringList{QStringLiteral("1"), QStringLiteral("s1"), QStringLiteral("<--->"), QStringLiteral("k1")}));
    EXPECT_EQ(pairing.row(2), (QStringList{QStringLiteral("3"), QStringLiteral("s3"), QStringLiteral("<--->"), QStringLiteral("k3")}));
    EXPECT_EQ(pairing.row(4), (QStringList{QStringLiteral("5"), QString(), QStringLiteral("<--->"), QStringLiteral("k5")}));
    EXPECT_EQ(pairing.cell(3, 1), QString());

    // Rows 1 and 3 go; the rest move up and are numbered again.
    window->list()->clearSelection();
    window->list()->selectionModel()->select(window->list()->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->list()->selectionModel()->select(window->list()->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->deleteCommand();
    EXPECT_EQ(messages.value(0), QStringLiteral("卡拉OK歌词已经删除！"));
    ASSERT_EQ(karaoke().count(), 3);
    ASSERT_EQ(list().count(), 3);
    for (int r = 0; r < 3; ++r) {
        // Both the table and the list are renumbered 1 to 3 with no gaps.
        EXPECT_EQ(karaoke().cell(r, 0), QString::number(r + 1));
        EXPECT_EQ(list().cell(r, 0), QString::number(r + 1));
    }
    EXPECT_EQ(list().cell(0, 1), QStringLiteral("k2"));
    EXPECT_EQ(list().cell(2, 1), QStringLiteral("k5"));
    // The pairing table is filled again by hand, so it shows the rows as they are after the
    // delete.
    window->pairingWindow().fill(main);
    ASSERT_EQ(pairing.count(), 3);
    // The songs stay where they were while the rows move up, so s1 now pairs with k2 and s3 with
    // k5.
    EXPECT_EQ(pairing.row(0), (QStringList{QStringLiteral("1"), QStringLiteral("s1"), QStringLiteral("<--->"), QStringLiteral("k2")}));
    EXPECT_EQ(pairing.row(2), (QStringList{QStringLiteral("3"), QStringLiteral("s3"), QStringLiteral("<--->"), QStringLiteral("k5")}));
}

TEST_F(KaraokeWindowTest, CommandsRefuseWithTheirMessages) {
    window->prepare();
    window->deleteCommand();
    window->deleteAllCommand();
    window->settingsCommand();
    window->playCommand();
    window->loadSelectedRow();
    // With nothing imported, delete, delete all and settings give the same message, play asks for
    // a song, and loading gives a message of its own.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("没有导入卡拉OK歌词文件！"), QStringLiteral("没有导入卡拉OK歌词文件！"),
                                     QStringLiteral("没有导入卡拉OK歌词文件！"), QStringLiteral("没有选择音乐文件！"),
                                     QStringLiteral("没有导入卡拉OK歌词！")}));
    messages.clear();

    // Rows and a chosen song, but nothing loaded: "播放" asks for the file.
    addSong(QStringLiteral("song"));
    addKaraokeRows(2);
    window->prepare();
    window->chooseSong(0);
    // Rows and a song, but no row loaded: play and pause ask for the file and the song does not
    // start.
    window->playCommand();
    window->pauseCommand();
    window->list()->clearSelection();
    // With the selection cleared, delete and settings say that no row is selected, and the table
    // keeps both rows.
    window->deleteCommand();
    window->settingsCommand();
    window->loadSelectedRow();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("没有导入卡拉OK歌词文件！"), QStringLiteral("没有导入卡拉OK歌词文件！"),
                                     QStringLiteral("没有选中卡拉OK歌词文件！"), QStringLiteral("没有选中卡拉OK歌词文件！"),
                                     QStringLiteral("没有选中卡拉OK歌词！")}));
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(karaoke().count(), 2);

    // A row whose file is gone loads nothing and says which file.
    messages.clear();
    // k2.ksc was never written, so loading its row fails, loadedRow stays -1 and the message names
    // the file.
    window->selectRow(1);
    EXPECT_EQ(window->loadedRow(), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("k2.ksc")));
}

TEST_F(KaraokeWindowTest, LinesColourInWithThePlayingSongAndStopEmptiesThem) {
    loadAndChoose();
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhonggeci")), QStringLiteral("a"));
    // The 10-second tone shows as 00:00:10.
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_zongshijian")), QStringLiteral("00:00:10"));
    // The unit tables of the loaded file, ticks in milliseconds of the song.
    EXPECT_EQ(window->board().table(kKscTicksGrid).cell(0, 1), QStringLiteral("3"));
    EXPECT_EQ(window->board().table(kKscTicksGrid).cell(3, 1), QStringLiteral("1000"));
    EXPECT_EQ(window->board().table(kKscUnitTextGrid).cell(3, 1), QStringLiteral("world"));

    window->playCommand();
    ASSERT_TRUE(window->isPlaying());
    // While playing, suiButton4 and the song choice cannot be used.
    EXPECT_FALSE(window->button(QStringLiteral("suiButton4"))->isEnabled());
    EXPECT_FALSE(window->songChoice()->isEnabled());
    const KaraokeOverlay* overlay = window->preview().overlay();
    ASSERT_NE(overlay, nullptr);

    // At 0.5 s no line is shown yet.
    playTo(500);
    EXPECT_TRUE(window->preview().overlay()->line('A').base.text.isEmpty());
    playTo(1200);  // a second before the line it appears, not yet sung
    const auto& a = [&]() -> const KaraokeOverlay::DisplayLine& { return window->preview().overlay()->line('A'); };
    // The line shows with five spaces of padding, but no sung part yet.
    EXPECT_EQ(a().base.text, QStringLiteral("你好world     "));
    EXPECT_TRUE(a().base.shown);
    EXPECT_FALSE(a().sung.shown);
    playTo(2300);
    ASSERT_TRUE(a().sung.shown);
    // The sung part widens as the song goes on, but never grows past the whole line.
    const int early = a().sung.rect.width();
    playTo(3600);
    const int later = a().sung.rect.width();
    EXPECT_GT(later, early);
    EXPECT_LE(later, a().base.rect.width());
    // 3.6 s shows as 00:00:03: the seconds are cut, not rounded.
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_dangqianshijian")), QStringLiteral("00:00:03"));
    // Line 2 goes on display line B while line 1 stays on A.
    playTo(4100);
    // The second line shows at 4.1 s on line B, while line A keeps the first.
    EXPECT_EQ(window->preview().overlay()->line('B').base.text, QStringLiteral("再见朋友     "));
    EXPECT_EQ(a().base.text, QStringLiteral("你好world     "));
    // Line 3 replaces line 1 on A and, at its hide key, everything leaves.
    playTo(7500);
    // At 7.5 s the third line has taken line A.
    EXPECT_EQ(a().base.text, QStringLiteral("结束     "));
    playTo(9200);
    // At 9.2 s, past the third line's hide time of 8.9 s, both display lines are empty.
    EXPECT_TRUE(a().base.text.isEmpty());
    EXPECT_TRUE(window->preview().overlay()->line('B').base.text.isEmpty());

    // Pausing keeps the place; stopping empties the lines and the clock.
    window->pauseCommand();
    EXPECT_FALSE(window->isPlaying());
    // Pausing makes suiButton4 usable again.
    EXPECT_TRUE(window->button(QStringLiteral("suiButton4"))->isEnabled());
    window->stopCommand();
    // Stopping puts the shown time, the player position and the overlay's frame count back to
    // zero.
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_dangqianshijian")), QStringLiteral("00:00:00"));
    EXPECT_EQ(window->player().positionMs(), 0);
    EXPECT_EQ(window->preview().overlay()->songFrames(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(KaraokeWindowTest, PlayingBackFromTheStartShowsTheSameLines) {
    loadAndChoose();
    window->playCommand();
    playTo(3000);
    const KaraokeOverlay::DisplayLine first = window->preview().overlay()->line('A');
    window->stopCommand();
    // The clock reads 0 again when play starts, as it did the first time, so the second run passes
    // the same points of the song.
    now = 0;
    window->playCommand();
    playTo(3000);
    const KaraokeOverlay::DisplayLine again = window->preview().overlay()->line('A');
    EXPECT_EQ(again.base.text, first.base.text);
    // The same text and the same sung width show that stopping leaves nothing behind that changes
    // the next run.
    EXPECT_EQ(again.sung.rect, first.sung.rect);
}

TEST_F(KaraokeWindowTest, SettingsStoreTheLookAndKeepTheSongAndTheRow) {
    loadAndChoose();
    // The zero-delay timer runs the lambda inside the event loop that settingsCommand's dialog
    // starts, so the lambda can change the open dialog and confirm it.
    QTimer::singleShot(0, window.get(), [this] {
        KaraokeSettingsDialog& d = window->settingsDialog();
        EXPECT_TRUE(d.isVisible());
        // Shows the row's look: bold, simplified.
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("suiCheckBox_cuti"))->isChecked());
        d.findChild<QComboBox*>(QStringLiteral("suiFontComboBox_ksc_geciyanse"))->setCurrentIndex(9);  // clRed
        d.findChild<QComboBox*>(QStringLiteral("suiFontComboBox_ksc_ziti_daxiao"))->setCurrentText(QStringLiteral("30"));
        d.findChild<QCheckBox*>(QStringLiteral("suiCheckBox_xieti"))->setChecked(true);
        d.findChild<QRadioButton*>(QStringLiteral("RadioButton_fantizi"))->setChecked(true);
        // Group 4 is the styles: restoring it clears bold and the italic set just before, so only
        // the underline ticked next stays.
        d.restoreDefault(4);  // styles: none, so bold and the italic just ticked go
        d.findChild<QCheckBox*>(QStringLiteral("suiCheckBox_xiahuaxian"))->setChecked(true);
        d.confirm();
    });
    window->settingsCommand();
    const QStringList row = karaoke().row(0);
    // From the colour name on come render name, face, size, bold, italic and underline, with T and
    // F for the ticks.
    EXPECT_EQ(row.mid(kKscColourName, 7),
              (QStringList{QStringLiteral("clRed"), QStringLiteral("clBlue"), QStringLiteral("黑体"), QStringLiteral("30"),
                           QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T")}));
    // The chosen colour is also kept as a number, 255 here.
    EXPECT_EQ(row.value(kKscColour), QStringLiteral("255"));
    EXPECT_EQ(row.value(kKscScript), QStringLiteral("fanti"));
    // The list names the colours in Chinese; the table keeps clRed and clBlue.
    EXPECT_EQ(list().cell(0, 2), QStringLiteral("红色"));
    EXPECT_EQ(list().cell(0, 3), QStringLiteral("蓝色"));
    EXPECT_EQ(list().cell(0, 6), QStringLiteral("无"));
    EXPECT_EQ(list().cell(0, 8), QStringLiteral("使用"));
    EXPECT_EQ(list().cell(0, 10), QStringLiteral("繁体"));
    // The song stays chosen and the row is loaded again in its new look:
    // "播放" plays at once, the line in traditional characters.
    EXPECT_EQ(window->loadedRow(), 0);
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhongyinyue")), QStringLiteral("song"));
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhonggeci")), QStringLiteral("a"));
    EXPECT_EQ(window->board().text(QStringLiteral("Edit_geciyanse")), QStringLiteral("clRed"));
    // The click starts play at once, with no message.
    QTest::mouseClick(window->button(QStringLiteral("suiButton1")), Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_TRUE(window->isPlaying());
    playTo(8000);
    // The third line at 8 s now shows in traditional characters, as the new script asks.
    EXPECT_EQ(window->preview().overlay()->line('A').base.text, QStringLiteral("結束     "));

    // "取消" keeps the row as it was; the playing preview stops, the song and
    // the row stay.
    const QStringList before = karaoke().row(0);
    QTimer::singleShot(0, window.get(), [this] {
        // A default restored and then cancelled must not reach the row.
        window->settingsDialog().restoreDefault(0);
        window->settingsDialog().reject();
    });
    window->settingsCommand();
    EXPECT_EQ(karaoke().row(0), before);
    // Opening the settings stops the preview but keeps the loaded row and its total time.
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(window->loadedRow(), 0);
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_zongshijian")), QStringLiteral("00:00:10"));
}

TEST_F(KaraokeWindowTest, DefaultButtonsChooseTheDefaultLook) {
    KaraokeSettingsDialog& d = window->settingsDialog();
    // A look that differs from the default in every field, so each restore has something to undo.
    KaraokeLook odd;
    odd.colourName = QStringLiteral("clYellow");
    odd.renderName = QStringLiteral("clRed");
    odd.face = QStringLiteral("宋体");
    odd.size = 12;
    odd.bold = odd.italic = odd.underline = true;
    odd.traditional = true;
    d.load(odd);
    // Groups 0 to 5 cover the whole look; restoring each and confirming gives the default look
    // exactly.
    for (int g = 0; g < 6; ++g) d.restoreDefault(g);
    d.confirm();
    EXPECT_EQ(d.look(), defaultKaraokeLook());
    // The default colours are checked as numbers as well as names.
    EXPECT_EQ(d.look().colourNumber, 16777215);
    EXPECT_EQ(d.look().renderNumber, 16711680);
}

TEST_F(KaraokeWindowTest, SecondOpeningKeepsTheListLoadedRowAndTickRate) {
    loadAndChoose();
    // The first preparation marks the main board with 1 and sets the tick rate to 1000.
    EXPECT_EQ(main.text(QStringLiteral("Edit_jiance_chushihua")), QStringLiteral("1"));
    EXPECT_EQ(window->board().text(QStringLiteral("Edit_jisuan01")), QStringLiteral("1000"));
    // A changed tick rate must survive closing and opening again.
    window->board().setText(QStringLiteral("Edit_jisuan01"), QStringLiteral("987"));
    // A song added while the window is closed must show up when it opens again.
    addSong(QStringLiteral("second"));
    window->closeCommand();
    window->prepare();
    EXPECT_EQ(window->board().text(QStringLiteral("Edit_jisuan01")), QStringLiteral("987"));
    EXPECT_EQ(window->loadedRow(), 0);
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_xuanzhonggeci")), QStringLiteral("a"));
    EXPECT_EQ(window->board().text(QStringLiteral("Edit_geciziti")), QStringLiteral("黑体"));
    EXPECT_EQ(list().count(), 1);
    // The song is chosen again, from the album's songs as they are now.
    EXPECT_TRUE(window->board().text(QStringLiteral("suiEdit_xuanzhongyinyue")).isEmpty());
    EXPECT_EQ(window->songChoice()->count(), 2);
    EXPECT_EQ(window->songChoice()->itemText(1), QStringLiteral("second"));
    window->chooseSong(1);
    window->playCommand();
    // The kept row still plays against the new song.
    playTo(1500);
    EXPECT_EQ(window->preview().overlay()->line('A').base.text, QStringLiteral("你好world     "));
}

TEST_F(KaraokeWindowTest, DeleteAllEmptiesTableAndPreview) {
    loadAndChoose();
    window->importFiles({pf.path(QStringLiteral("yinyuegeci/b.ksc"))});
    window->playCommand();
    playTo(2500);
    window->pauseCommand();
    // Paused first, so delete all acts on a loaded row in the middle of a song.
    window->deleteAllCommand();
    EXPECT_EQ(messages, QStringList{QStringLiteral("导入的卡拉OK歌词已全部删除！")});
    EXPECT_EQ(karaoke().count(), 0);
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(window->loadedRow(), -1);
    // Deleting all drops the overlay and the line table and puts the shown time back to zero.
    EXPECT_EQ(window->preview().overlay(), nullptr);
    EXPECT_EQ(window->board().table(kKscLineTable).count(), 0);
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_dangqianshijian")), QStringLiteral("00:00:00"));
}

TEST_F(KaraokeWindowTest, TheSongEndingStopsThePreview) {
    addSong(QStringLiteral("short"), 1.0);
    window->prepare();
    window->importFiles({pf.path(QStringLiteral("yinyuegeci/a.ksc"))});
    window->selectRow(0);
    window->chooseSong(0);
    window->playCommand();
    // The clock is set past the end of the 1-second song.
    now = 5000;
    ASSERT_TRUE(test::waitUntil([&] {
        // Nothing calls tick here, so the player is polled by hand until it notices the end.
        window->player().poll();
        return !window->isPlaying();
    }));
    EXPECT_EQ(window->board().text(QStringLiteral("suiEdit_dangqianshijian")), QStringLiteral("00:00:00"));
    // When the end stops the song, the shown time goes back to zero and suiButton4 is usable
    // again.
    EXPECT_TRUE(window->button(QStringLiteral("suiButton4"))->isEnabled());
}

// Through the main window: "卡拉OK设置" shows the preparation window, then
// the karaoke window with the album's songs.
TEST(KaraokeCommandTest, OpensPreparedWindowFromTheMainWindow) {
    test::ProgramFolder pf;
    // Builds the whole program on the folder, with the main window and its feature windows.
    auto windows = createWindows(pf.path());
    MainWindow& main = *windows->main;
    QStringList messages;
    // Message boxes are gathered instead of shown.
    windows->messageBox->presenter = [&messages](const QString& text) { messages << text; };
    ASSERT_TRUE(main.hasCommand(QString::fromUtf8(command::kKaraoke)));
    main.board().table(kMusicTable).addRow({QStringLiteral("1"), QStringLiteral("s1")});
    KaraokeWindow* karaoke = nullptr;
    // Finds the karaoke window among the feature windows by its type.
    for (auto& w : windows->features)
        if (auto* k = dynamic_cast<KaraokeWindow*>(w.get())) karaoke = k;
    ASSERT_NE(karaoke, nullptr);
    int opened = 0;
    QStringList songs;
    // runCommand does not return until the window is closed, so a timer checks every 10 ms, notes
    // the song list once the window shows, and closes it.
    std::function<void()> watch = [&] {
        if (karaoke->isVisible()) {
            ++opened;
            for (int i = 0; i < karaoke->songChoice()->count(); ++i) songs << karaoke->songChoice()->itemText(i);
            karaoke->closeCommand();
            return;
        }
        QTimer::singleShot(10, karaoke, watch);
    };
    QTimer::singleShot(0, karaoke, watch);
    // A late close keeps the test from waiting for ever if the window never shows.
    QTimer::singleShot(10000, karaoke, [karaoke] { karaoke->closeCommand(); });  // never hang
    ASSERT_TRUE(main.runCommand(QString::fromUtf8(command::kKaraoke)));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(songs, QStringList{QStringLiteral("s1")});
    // The main board carries the flag that the karaoke window was prepared.
    EXPECT_EQ(main.board().text(QStringLiteral("Edit_jiance_chushihua")), QStringLiteral("1"));
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace kvm::audio
