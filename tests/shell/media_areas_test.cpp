#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>

#include "album/media_lists.h"
#include "album/media_rows.h"
#include "panels/drag_strip.h"
#include "panels/preview_picture.h"
#include "panels/scroll_piece.h"
#include "panels/media_area.h"
#include "panels/media_tile.h"
#include "panels/row_drag_list.h"
#include "photos/add_photos_window.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "shell/command_ids.h"
#include "shell/main_window_fixture.h"

namespace kvm {

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A move with the left button held, as a drag sends it; `pos` is local to
// `widget` as it stands before the move.
void dragTo(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The same for a widget that moves with the mouse: `pos` is relative to
// where the widget stood at the press (`origin`, global).
void dragTileTo(QWidget* tile, QPoint origin, QPoint pos) { dragTo(tile, tile->mapFromGlobal(origin + pos)); }
void releaseTileAt(QWidget* tile, QPoint origin, QPoint pos) {
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->mapFromGlobal(origin + pos));
}

QStringList photoNames(Board& b) {
    QStringList names;
    const Table& t = b.table(photos::kPhotoTable);
    for (int r = 0; r < t.count(); ++r) names << t.cell(r, photos::kName);
    return names;
}

}  // namespace

class MediaAreasTest : public MainWindowTest {
protected:
    // Imports photos "a", "b", ... each of its own colour, and shows the window.
    void importPhotos(int count) {
        start();
        ASSERT_TRUE(startedOk);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString file = pf.path(QStringLiteral("in/%1.jpg").arg(QChar('a' + i)));
            test::writeFile(file, test::makeJpeg({600, 400}, test::JpegKind::Baseline, 1, QColor(20 * i, 200, 40),
                                                 QColor(40, 40, 20 * i)));
            files << file;
        }
        windows->main->choosePhotos = [files] { return files; };
        windows->addPhotos->runDownStepMs = 1;
        windows->addPhotos->closingPauseMs = 1;
        windows->main->commandButton(QStringLiteral("添加相片"))->click();
        // The offscreen screen is small: keep the tiles on it.
        windows->main->move(0, 0);
        windows->main->show();
        ASSERT_EQ(windows->main->board().table(photos::kPhotoTable).count(), count);
    }
    QString tile(int n) const { return pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(n)); }
    QString slotPicture(int folder) const {
        return pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/picture_1.rar").arg(folder));
    }
    panels::MediaArea& photoArea() { return *windows->main->mediaArea(0); }
};

TEST_F(MediaAreasTest, ImportedPhotosShowAsTilesAndTheViewsSwitch) {
    importPhotos(5);
    MainWindow& w = *windows->main;
    panels::MediaArea& area = photoArea();
    ASSERT_EQ(area.tileCount(), 5);
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_xianshikuang_pailie")), QStringLiteral("5"));
    EXPECT_NE(w.findChild<panels::MediaTile*>(QStringLiteral("Imagem_4")), nullptr);
    EXPECT_TRUE(area.isVisible());
    EXPECT_FALSE(area.listVisible());
    // Tiles in view read their pictures when painted.
    EXPECT_FALSE(area.tile(0)->pictureLoaded());
    area.tile(0)->grab();
    EXPECT_TRUE(area.tile(0)->pictureLoaded());

    // Pressing a tile selects it; switching areas clears the selection.
    QTest::mouseMove(area.tile(2), QPoint(90, 90));
    QTest::mousePress(area.tile(2), Qt::LeftButton, {}, QPoint(90, 90));
    QTest::mouseRelease(area.tile(2), Qt::LeftButton, {}, QPoint(90, 90));
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_xiangpian_down_id")), QStringLiteral("2"));
    w.showArea(1);
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_xiangpian_down_id")), QStringLiteral("wu"));
    EXPECT_FALSE(area.isVisible());

    // List view: the mode field follows, and a later area switch shows tiles
    // again while the mode still reads "liebiao".
    w.setViewMode(0, true);
    EXPECT_TRUE(area.listVisible());
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_tubiao_liebiao")), QStringLiteral("liebiao"));
    w.showArea(0);
    EXPECT_FALSE(area.listVisible());
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_tubiao_liebiao")), QStringLiteral("liebiao"));

    // The context menus list their commands in order.
    const QStringList expected[3] = {
        {"删除相片", "全部删除", "", "相片剪裁", "更换模板…", "", "图标格式", "列表格式", "", "预览效果", "从这张相片开始预览",
         "相册预览\tCtrl+P"},
        {"删除音乐", "全部删除", "", "手动绑定", "自动绑定", "", "手动解绑", "全部解绑", "", "图标格式", "列表格式", "",
         "音乐预览"},
        {"删除歌词", "全部删除", "", "手动绑定", "自动绑定", "", "手动解绑", "全部解绑", "", "图标格式", "列表格式", "",
         "歌词设置", "", "歌词预览"}};
    for (int a = 0; a < 3; ++a) {
        QStringList captions;
        for (QAction* action : w.areaMenu(a)->actions()) captions << action->text();
        EXPECT_EQ(captions, expected[a]) << a;
    }
    // "列表格式" in the music menu runs the view command of the music area.
    for (QAction* action : w.areaMenu(1)->actions())
        if (action->text() == QStringLiteral("列表格式")) action->trigger();
    EXPECT_TRUE(w.mediaArea(1)->isVisible());
    EXPECT_TRUE(w.mediaArea(1)->listVisible());
}

// The preview shows the selected item, the one "删除" would take; resting
// the mouse on another tile only brings up that tile's hint.
TEST_F(MediaAreasTest, ThePreviewShowsTheSelectedPhotoNotTheHoveredOne) {
    importPhotos(3);
    MainWindow& w = *windows->main;
    QLabel* preview = w.previewImage();
    ASSERT_TRUE(preview->isVisible());
    auto previewOf = [&](int row) {
        return panels::previewPicture(w.board(), w.paths(), panels::Area::Photos, row, preview->size())
            .convertToFormat(QImage::Format_RGB32);
    };
    auto shown = [&] { return preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    ASSERT_NE(previewOf(0), previewOf(2));
    panels::MediaArea& area = photoArea();
    QTest::mouseMove(area.tile(0), QPoint(90, 90));
    QTest::mousePress(area.tile(0), Qt::LeftButton, {}, QPoint(90, 90));
    QTest::mouseRelease(area.tile(0), Qt::LeftButton, {}, QPoint(90, 90));
    EXPECT_EQ(shown(), previewOf(0));

    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), area.tile(2)->mapToGlobal(QPointF(50, 50)));
    QApplication::sendEvent(area.tile(2), &enter);
    QTest::mouseMove(area.tile(2), QPoint(50, 50));
    EXPECT_EQ(w.board().text(QStringLiteral("Edit_chakankongjian_shiyong_2")), QStringLiteral("Imagem_2"));
    EXPECT_EQ(shown(), previewOf(0));

    // A row picked in the list is shown too, and nothing selected shows nothing.
    w.setViewMode(0, true);
    panels::RowDragList* list = area.listView();
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 3; }));
    const QPoint row1 = list->visualRect(list->model()->index(1, 1)).center();
    QTest::mouseMove(list->viewport(), row1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(shown(), previewOf(1));
    w.showArea(1);
    EXPECT_TRUE(preview->pixmap().isNull());
}

// ▲ and ▼ scroll one row of tiles per click and go on while held.
TEST_F(MediaAreasTest, ScrollbarCapsStepARowAndRepeatWhileHeld) {
    importPhotos(12);
    panels::MediaArea& area = photoArea();
    ASSERT_GT(area.grid().overflow, 200) << "the tiles must not fit the area";
    const std::array<panels::ScrollPiece*, 3> pieces = area.scrollPieces();
    ASSERT_TRUE(pieces[2]->isVisible());
    const QPoint middle(pieces[2]->width() / 2, pieces[2]->height() / 2);
    QTest::mouseClick(pieces[2], Qt::LeftButton, {}, middle);
    EXPECT_EQ(area.contentTop(), -200);
    QTest::mouseClick(pieces[0], Qt::LeftButton, {}, middle);
    EXPECT_EQ(area.contentTop(), 0);

    // Held down, ▼ goes on to the end; released, it stops.
    QTest::mousePress(pieces[2], Qt::LeftButton, {}, middle);
    EXPECT_TRUE(test::waitUntil([&] { return area.contentTop() == -area.grid().overflow; }));
    QTest::mouseRelease(pieces[2], Qt::LeftButton, {}, middle);
    QTest::mousePress(pieces[0], Qt::LeftButton, {}, middle);
    QTest::mouseRelease(pieces[0], Qt::LeftButton, {}, middle);
    const int after = area.contentTop();
    EXPECT_GT(after, -area.grid().overflow);
    QTest::qWait(panels::ScrollPiece::kRepeatDelayMs + 3 * panels::ScrollPiece::kRepeatIntervalMs);
    EXPECT_EQ(area.contentTop(), after);
}

// Every column of a list is as wide as its longest text.
TEST_F(MediaAreasTest, ListColumnsFitTheirText) {
    importPhotos(2);
    MainWindow& w = *windows->main;
    Table& music = w.board().table(audio::kMusicTable);
    const QString longName = QStringLiteral("一首名字很长很长的歌曲-现场版-2017年重新混音");
    music.addRow(audio::musicRowCells(1, pf.path(QStringLiteral("in/%1.mp3").arg(longName)), 60000));
    audio::rebuildMusicList(w.board());
    w.refreshArea(1);
    w.setViewMode(1, true);
    panels::RowDragList* list = w.mediaArea(1)->listView();
    const QFontMetrics fm(list->font());
    // The list learns of the new row on the next turn of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return list->columnWidth(1) >= fm.horizontalAdvance(longName); }))
        << list->columnWidth(1);
    for (int c = 0; c + 1 < list->model()->columnCount(); ++c) {
        const QString text = list->model()->index(0, c).data().toString();
        EXPECT_GE(list->columnWidth(c), fm.horizontalAdvance(text)) << c << " " << text.toStdString();
    }
}

TEST_F(MediaAreasTest, DraggingAListRowMovesThePhotoWithItsFiles) {
    importPhotos(4);
    MainWindow& w = *windows->main;
    w.setViewMode(0, true);
    panels::RowDragList* list = photoArea().listView();
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 4; }));
    const QByteArray slotOfB = fileBytes(slotPicture(2));
    const QByteArray tileOfB = fileBytes(tile(2));
    QStringList files;
    for (QDirIterator it(pf.path(QStringLiteral("smxcwjj/tp_wjj")), QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    ASSERT_FALSE(slotOfB.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();

    // Pick up "a" (row 0) and drop it on "d" (row 3): a lands before d.
    const QPoint row0 = list->visualRect(list->model()->index(0, 1)).center();
    const QPoint row3 = list->visualRect(list->model()->index(3, 1)).center();
    list->selectRow(0);
    QTest::mouseMove(list->viewport(), row0);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row0);
    dragTo(list->viewport(), row0 + QPoint(0, 10));
    dragTo(list->viewport(), row3);
    EXPECT_TRUE(list->stripVisible());
    EXPECT_EQ(list->strip()->rowCount(), 1);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_FALSE(list->stripVisible());
    EXPECT_EQ(photoNames(w.board()), (QStringList{"b", "c", "a", "d"}));
    // Folder 1 and tile 1 now belong to "b", the first photo.
    EXPECT_EQ(fileBytes(slotPicture(1)), slotOfB);
    EXPECT_EQ(fileBytes(tile(1)), tileOfB);
    EXPECT_EQ(w.board().table(photos::kPhotoList).cell(0, 1), QStringLiteral("b"));
    EXPECT_EQ(w.board().table(photos::kPhotoTable).cell(0, photos::kFolder), QStringLiteral("1"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // A drag that leaves the list changes nothing on release.
    list->selectRow(0);
    QTest::mouseMove(list->viewport(), row0);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row0);
    dragTo(list->viewport(), row0 + QPoint(0, 10));
    dragTo(list->viewport(), QPoint(row3.x(), list->viewport()->height() + 40));
    EXPECT_FALSE(list->stripVisible());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_EQ(photoNames(w.board()), (QStringList{"b", "c", "a", "d"}));
}

TEST_F(MediaAreasTest, DroppingATileOnAnotherSwapsThePhotos) {
    importPhotos(3);
    panels::MediaArea& area = photoArea();
    const QByteArray slotOfA = fileBytes(slotPicture(1));
    const QByteArray slotOfC = fileBytes(slotPicture(3));
    panels::MediaTile* first = area.tile(0);
    const QPoint grab(60, 60);
    const QPoint offset = area.tile(2)->pos() - first->pos();
    const QPoint origin = first->mapToGlobal(QPoint(0, 0));
    QTest::mouseMove(first, grab);
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    dragTileTo(first, origin, grab + QPoint(20, 0));
    // Released 30 pixels from tile 3's corner on both axes.
    dragTileTo(first, origin, grab + offset + QPoint(30, 30));
    releaseTileAt(first, origin, grab + offset + QPoint(30, 30));
    EXPECT_EQ(photoNames(windows->main->board()), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(fileBytes(slotPicture(1)), slotOfC);
    EXPECT_EQ(fileBytes(slotPicture(3)), slotOfA);
    // Every tile is back in its place.
    EXPECT_EQ(first->pos(), area.grid().topLefts[0]);

    // Released 50 pixels away: no swap.
    QTest::mouseMove(first, grab);
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    dragTileTo(first, origin, grab + QPoint(20, 0));
    dragTileTo(first, origin, grab + offset + QPoint(50, 0));
    releaseTileAt(first, origin, grab + offset + QPoint(50, 0));
    EXPECT_EQ(photoNames(windows->main->board()), (QStringList{"c", "b", "a"}));
}

}  // namespace kvm

namespace kvm {

// Commands carried out elsewhere: their buttons and menu items wait for them,
// and a double-click on a tile opens the area's preview once there is one.
TEST_F(MainWindowTest, RegisteredCommandsEnableTheirControlsAndDoubleClickPreviews) {
    start();
    ASSERT_TRUE(startedOk);
    MainWindow& w = *windows->main;
    const QString id = QString::fromUtf8(command::kDeleteMusic);
    // Features attached at start-up may have registered it already.
    w.setCommand(id, nullptr);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("yinyue_shanchu"));
    ASSERT_NE(button, nullptr);
    QAction* item = nullptr;
    for (QAction* a : w.areaMenu(1)->actions())
        if (a->text() == QStringLiteral("删除音乐")) item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(w.runCommand(id));

    int runs = 0;
    w.setCommand(id, [&runs] { ++runs; });
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    button->click();
    item->trigger();
    EXPECT_EQ(runs, 2);

    int previews = 0;
    w.setCommand(QString::fromUtf8(command::kPreviewMusic), [&previews] { ++previews; });
    w.mediaArea(1)->onOpen(0);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace kvm
