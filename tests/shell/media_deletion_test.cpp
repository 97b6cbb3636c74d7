/*
 * Drives the album's deletion commands through the main window the way a user reaches them: area
 * buttons and area-menu items, with the confirmation and refill windows answered by presenter
 * callbacks set by the tests. The fixture imports generated JPEGs through the add-photos command
 * and installs a default presenter that confirms every question and records it in `asked`. Each
 * test then checks the photo table, the counter text, tile counts and the tile and folder files on
 * disk step by step, so later steps depend on the state left by earlier ones. A derived fixture
 * writes a two-slot template so that deletion meets photos shared by template instances.
 */
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "album/media_lists.h"
#include "album/media_rows.h"
#include "panels/deletion_windows.h"
#include "panels/media_area.h"
#include "panels/media_tile.h"
#include "panels/row_drag_list.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "shell/main_window_fixture.h"
#include "templates/matching.h"

namespace kvm {

namespace {

// An unreadable or missing file gives an empty array, so a vanished tile compares as empty instead
// of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The deletion commands as the user reaches them: area buttons and menu
// items, with the confirmation and refill windows answered by presenters.
class MediaDeletionCommands : public MainWindowTest {
protected:
    // Photos "a", "b", ... imported through "添加相片".
    void importPhotos(int count) {
        // The windows used below exist only after a successful start.
        start();
        ASSERT_TRUE(startedOk);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // Names follow 'a' + i: i = 0 gives in/a.jpg and i = 4 gives in/e.jpg, and these base
            // names are what photoNames later reports.
            const QString file = pf.path(QStringLiteral("in/%1.jpg").arg(QChar('a' + i)));
            // The colours depend on i, so every photo and its tile has different bytes, which lets
            // the byte comparisons below tell which photo a tile file now shows.
            test::writeFile(file, test::makeJpeg({600, 400}, test::JpegKind::Baseline, 1, QColor(20 * i, 200, 40),
                                                 QColor(40, 40, 20 * i)));
            files << file;
        }
        // Stands in for the file dialog, so the add command receives exactly these files.
        windows->main->choosePhotos = [files] { return files; };
        // Both timed steps of the add-photos window are cut to 1 ms so the import completes within
        // the click.
        windows->addPhotos->runDownStepMs = 1;
        windows->addPhotos->closingPauseMs = 1;
        windows->main->commandButton(QStringLiteral("添加相片"))->click();
        // The window is shown at a fixed place so the synthetic mouse events reach real tiles.
        windows->main->move(0, 0);
        windows->main->show();
        ASSERT_EQ(board().table(photos::kPhotoTable).count(), count);
        // Every confirmation is answered "确定删除" unless a test says otherwise.
        confirm<DeleteConfirmWindow>(QStringLiteral("TForm9"))->presenter = [this] {
            // The window is looked up by name on each call, and the question is recorded before
            // confirming so tests can check which of the two questions was asked.
            asked << confirm<DeleteConfirmWindow>(QStringLiteral("TForm9"))->question();
            confirm<DeleteConfirmWindow>(QStringLiteral("TForm9"))->confirm();
        };
    }
    // Finds a child window of type W by object name; a missing window is reported as a failure,
    // but null is still returned and the test goes on.
    template <typename W>
    W* confirm(const QString& name) {
        W* w = windows->main->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    Board& board() { return windows->main->board(); }
    // Reads the name column row by row, so comparisons also check that the remaining photos keep
    // their order.
    QStringList photoNames() {
        QStringList names;
        const Table& t = board().table(photos::kPhotoTable);
        for (int r = 0; r < t.count(); ++r) names << t.cell(r, photos::kName);
        return names;
    }
    // Tile files are numbered from 1 and renumbered after a deletion, so tile(2) holds the old
    // tile 3 once "b" is gone.
    QString tile(int n) const { return pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(n)); }
    panels::MediaArea& area(int i) { return *windows->main->mediaArea(i); }
    // Indexes are 0-based, so pressTile(1) selects photo "b"; press and release both happen at
    // (90, 90) inside the tile.
    void pressTile(int i) {
        panels::MediaTile* t = area(0).tile(i);
        QTest::mouseMove(t, QPoint(90, 90));
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(90, 90));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(90, 90));
    }
    // Matches the caption exactly and returns null when no action in area a's menu carries it.
    QAction* menuItem(int a, const QString& caption) {
        for (QAction* action : windows->main->areaMenu(a)->actions())
            if (action->text() == caption) return action;
        return nullptr;
    }
    // Questions seen by the default presenter, in order; tests clear it between steps.
    QStringList asked;
};

TEST_F(MediaDeletionCommands, PhotosGoByButtonAndMenuWithTheirTilesAndFolders) {
    importPhotos(5);
    MainWindow& w = *windows->main;
    // Snapshots taken before any deletion: tiles[k] is tile k + 1, so tiles[2] is the tile of "c".
    const QByteArray tiles[] = {fileBytes(tile(1)), fileBytes(tile(2)), fileBytes(tile(3)), fileBytes(tile(4)),
                                fileBytes(tile(5))};

    // Nothing selected: a message, no question.
    w.findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    // With no tile pressed the button only shows a message and opens no confirmation.
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有选中相片文件！")});
    EXPECT_TRUE(asked.isEmpty());

    // "取消" keeps the photo.
    auto* confirmWindow = confirm<DeleteConfirmWindow>(QStringLiteral("TForm9"));
    // The default presenter is kept aside and restored once the cancel step is done.
    auto answer = confirmWindow->presenter;
    // This presenter does not append to `asked`, so the question check below sees only the
    // confirmed deletion.
    confirmWindow->presenter = [confirmWindow] { confirmWindow->cancel(); };
    pressTile(1);
    w.findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    EXPECT_EQ(photoNames().size(), 5);
    confirmWindow->presenter = answer;

    // The button deletes the pressed tile "b".
    pressTile(1);
    w.findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("确定删除此张相片吗？")});
    // Only "b" is removed; the others keep their order.
    EXPECT_EQ(photoNames(), (QStringList{"a", "c", "d", "e"}));
    EXPECT_EQ(board().text(matching::kCounter), "4");
    EXPECT_EQ(area(0).tileCount(), 4);
    // After "b" goes, tile 2 holds the old tile of "c" and tile 4 that of "e", while the fifth
    // tile file and the fifth folder are removed.
    EXPECT_EQ(fileBytes(tile(2)), tiles[2]);
    EXPECT_EQ(fileBytes(tile(4)), tiles[4]);
    EXPECT_FALSE(QFile::exists(tile(5)));
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_5")));
    // The pressed-tile field is reset to "wu" after the deletion.
    EXPECT_EQ(board().text(QStringLiteral("Edit_xiangpian_down_id")), "wu");

    // The menu item deletes the two rows selected in list view.
    w.setViewMode(0, true);
    panels::RowDragList* list = area(0).listView();
    // The list view has to show the four remaining photos before rows can be selected.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 4; }));
    // Rows 0 and 2 are "a" and "d"; both are selected so one menu command deletes two photos.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    menuItem(0, QStringLiteral("删除相片"))->trigger();
    EXPECT_EQ(photoNames(), (QStringList{"c", "e"}));
    EXPECT_EQ(board().text(matching::kCounter), "2");
    // Tiles are renumbered again: tile 1 now holds what was "c"'s tile and tile 2 what was "e"'s.
    EXPECT_EQ(fileBytes(tile(1)), tiles[2]);
    EXPECT_EQ(fileBytes(tile(2)), tiles[4]);
    EXPECT_EQ(board().table(photos::kPhotoList).count(), 2);

    // "全部删除" asks its own question and leaves the album as before the first import.
    asked.clear();
    menuItem(0, QStringLiteral("全部删除"))->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("确定删除全部相片吗？")});
    EXPECT_TRUE(photoNames().isEmpty());
    EXPECT_EQ(board().text(matching::kCounter), "0");
    EXPECT_EQ(area(0).tileCount(), 0);
    EXPECT_FALSE(QFile::exists(tile(1)));
    // Still only the message from the first step; the joined list is printed on failure.
    EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();

    // Both commands do nothing on an empty album.
    asked.clear();
    // On an empty album neither command asks anything nor adds a message, unlike the button with
    // nothing selected earlier.
    menuItem(0, QStringLiteral("全部删除"))->trigger();
    w.findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

// Six landscape photos on a library whose only template has two slots:
// three instances of two photos each.
class SharedTemplateCommands : public MediaDeletionCommands {
protected:
    // The description is written in SetUp, before importPhotos calls start, so the library is
    // there when photos are imported.
    void SetUp() override {
        MediaDeletionCommands::SetUp();
        TemplateDescription d;
        d.type = QStringLiteral("A");
        d.slotCount = QStringLiteral("2");
        // Values are text, and list-valued ones are written between '|' separators, one entry per
        // slot.
        d.widths = d.heights = QStringLiteral("|0|0|");
        // Both slots take "heng" photos; the imported 600x400 images fit them, while the 300x500
        // file used later is refused.
        d.orientations = QStringLiteral("|heng|heng|");
        d.pictureNames = QStringLiteral("|picture_1|picture_2|");
        d.frameCount = QStringLiteral("120");
        // The description is stored as a.rar in the library's description folder.
        pf.write(library::kDescriptionFolder + QStringLiteral("/a.rar"), package::wrap(d.toIniText().toUtf8(), 23));
    }
};

TEST_F(SharedTemplateCommands, ASharedPhotoIsRefilledByHandOrKept) {
    importPhotos(6);
    // Photo "b" (row 1) is in folder "1", so it is shared by a template instance and deleting it
    // needs a refill choice.
    ASSERT_EQ(board().table(photos::kPhotoTable).cell(1, photos::kFolder), "1");
    auto* choice = confirm<RefillChoiceWindow>(QStringLiteral("TForm10"));
    auto* pick = confirm<RefillPickWindow>(QStringLiteral("TForm11"));

    // "取消" in the refill choice keeps the photo.
    int choices = 0;
    // Cancelling the refill choice counts the prompt and must leave all six photos.
    choice->presenter = [&] {
        ++choices;
        choice->cancel();
    };
    pressTile(1);
    windows->main->findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(photoNames().size(), 6);

    // By hand: the list offers the other five photos; a new file of the
    // wrong orientation is refused and the window stays; then "d" is picked.
    const QString tall = pf.path(QStringLiteral("in/tall.jpg"));
    test::writeFile(tall, test::makeJpeg({300, 500}));
    choice->presenter = [&] { choice->chooseManual(); };
    int listed = 0;
    // The list lists the five other photos; the tall file is tried first and refused, then row 2
    // of a, c, d, e, f, which is "d", is picked.
    pick->presenter = [&] {
        listed = pick->listCount();
        pick->chooseFile = [tall] { return tall; };
        pick->addNewPhoto();
        pick->selectRow(2);
        pick->pickAlbumPhoto();
    };
    // Slot picture_2 of instance 1 is read before and after, to see that it is refilled with
    // different, non-empty bytes.
    const QByteArray slotBefore = fileBytes(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1/picture_2.rar")));
    pressTile(1);
    windows->main->findChild<QPushButton*>(QStringLiteral("xiangpian_shanchu"))->click();
    EXPECT_EQ(listed, 5);
    // The only message is the refusal of the tall photo.
    EXPECT_EQ(messages, QStringList{QStringLiteral("添加的新相片不是横照片,请重新添加！")});
    EXPECT_EQ(photoNames(), (QStringList{"a", "c", "d", "e", "f"}));
    EXPECT_EQ(board().text(matching::kCounter), "3");
    const QByteArray slotAfter = fileBytes(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_1/picture_2.rar")));
    EXPECT_FALSE(slotAfter.isEmpty());
    EXPECT_NE(slotAfter, slotBefore);
    EXPECT_EQ(area(0).tileCount(), 5);
}

TEST_F(MediaDeletionCommands, SongsAndLyricsGoWithTheirQuestionsAndMessages) {
    // No photos here: music and lyric rows are added straight to the board tables.
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    Table& music = board().table(audio::kMusicTable);
    Table& lyrics = board().table(audio::kLyricTable);
    for (int i = 1; i <= 3; ++i) {
        music.addRow(audio::musicRowCells(i, pf.path(QStringLiteral("in/s%1.mp3").arg(i)), 60000));
        lyrics.addRow(audio::lyricRowCells(i, pf.path(QStringLiteral("in/l%1.lrc").arg(i))));
    }
    // The lists and areas 1 and 2 are rebuilt so the new rows appear as selectable entries.
    audio::rebuildMusicList(board());
    audio::rebuildLyricList(board());
    w.refreshArea(1);
    w.refreshArea(2);
    QStringList questions;
    for (const char* name : {"TForm12", "TForm13"}) {
        auto* c = confirm<DeleteConfirmWindow>(QString::fromLatin1(name));
        // Each answer is recorded as window title, ':' and question, then confirmed.
        c->presenter = [c, &questions] {
            questions << c->windowTitle() + QLatin1Char(':') + c->question();
            c->confirm();
        };
    }

    // In this view mode nothing is selected, so both delete buttons only show their messages.
    w.setViewMode(1, false);
    w.findChild<QPushButton*>(QStringLiteral("yinyue_shanchu"))->click();
    w.setViewMode(2, false);
    w.findChild<QPushButton*>(QStringLiteral("geci_shanchu"))->click();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("没有选中音乐文件！"), QStringLiteral("没有选中歌词文件！")}));
    EXPECT_TRUE(questions.isEmpty());

    w.setViewMode(1, true);
    // Row 1 is "s2"; after it goes, "s3" moves up to row 1.
    area(1).listView()->selectRow(1);
    menuItem(1, QStringLiteral("删除音乐"))->trigger();
    EXPECT_EQ(music.count(), 2);
    EXPECT_EQ(music.cell(1, audio::kMusicName), "s3");
    // Deleting all lyrics asks its own question, the second one recorded.
    w.findChild<QPushButton*>(QStringLiteral("geci_quanshan"))->click();
    EXPECT_EQ(lyrics.count(), 0);
    EXPECT_EQ(questions, (QStringList{QStringLiteral("删除音乐:确定删除这个音乐文件吗？"),
                                      QStringLiteral("删除歌词:确定删除全部歌词文件吗？")}));
    // Deleting all music resets this field from "other" back to "sui_zhaopian_tongbu".
    board().setText(QStringLiteral("Edit_tongbu_shezhi"), QStringLiteral("other"));
    menuItem(1, QStringLiteral("全部删除"))->trigger();
    EXPECT_EQ(music.count(), 0);
    EXPECT_EQ(board().text(QStringLiteral("Edit_tongbu_shezhi")), "sui_zhaopian_tongbu");
    // No message beyond the two from the empty selections.
    EXPECT_EQ(messages.size(), 2);
}

}  // namespace kvm
