/*
 * Parameterised test that drives the photo, music and lyric areas with real mouse input. It checks
 * that each area's delete and unbind buttons act only on the selection made in that same area.
 * SetUp adds four photos through the add command and four songs and lyrics straight into the board
 * tables, then shows the window. It replaces the delete confirmations with presenters that record
 * the question and confirm, and the binding confirmation with one that cancels. Each Case runs its
 * Steps in order, then names the one item expected gone and the only message expected. Areas are
 * indexed 0 photos, 1 music, 2 lyrics throughout.
 */
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "media/binding_windows.h"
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

namespace kvm {

namespace {

// What the user does, in order, with the mouse.
enum class Do {
    TileView,   // "图标" of the area
    ListView,   // "列表" of the area
    ShowArea,   // "相片区域" / "音乐区域" / "歌词区域" at the bottom
    PressTile,  // left press and release on a tile
    ClickRow,   // left click on a list row
    Delete,     // "删除" of the area
    Unbind,     // "解绑" of the area
};

// One user action. area indexes kWord, kAreaButton and kNoSelection, and row matters only to
// PressTile and ClickRow.
struct Step {
    Do what;
    int area;
    int row = -1;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // The item the command removed: area and row (the names are "c", "s3",
    // "l3" … for row 2), or -1 when nothing may go.
    int removedArea;
    int removedRow;
    const char* message;  // the only message expected, or ""
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Indexed by area: the word that starts each area's button object names, the area button's text,
// and the message a command gives with nothing selected in that area.
const char* const kWord[] = {"xiangpian", "yinyue", "geci"};
const char* const kAreaButton[] = {"相片区域", "音乐区域", "歌词区域"};
const char* const kNoSelection[] = {"没有选中相片文件！", "没有选中音乐文件！", "没有选中歌词文件！"};

// Gives the name a row has in its table. Photos are named by the letter of the file written in
// SetUp, so row 2 is "c". Music and lyrics count from one, so row 2 is "s3" or "l3".
QString itemName(int area, int row) {
    const QString n = QString::number(row + 1);
    switch (area) {
        case 0: return QString(QChar('a' + row));
        case 1: return QStringLiteral("s") + n;
        default: return QStringLiteral("l") + n;
    }
}

}  // namespace

// Every area keeps its own selection, the same in its tile and list views,
// and a command under an area acts on that area's selection only.
class AreaSelection : public MainWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    // Four items per area; ClickRow waits until the list model holds this many rows.
    static constexpr int kItems = 4;

    void SetUp() override {
        MainWindowTest::SetUp();
        start();
        ASSERT_TRUE(startedOk);
        MainWindow& w = *windows->main;
        QStringList files;
        // Files a to d give the photo names itemName expects, and each JPEG gets its own colours.
        for (int i = 0; i < kItems; ++i) {
            const QString file = pf.path(QStringLiteral("in/%1.jpg").arg(QChar('a' + i)));
            test::writeFile(file, test::makeJpeg({600, 400}, test::JpegKind::Baseline, 1, QColor(40 * i, 200, 40),
                                                 QColor(40, 40, 40 * i)));
            files << file;
        }
        w.choosePhotos = [files] { return files; };
        // A one-millisecond step and closing pause keep the photo import window from holding up
        // SetUp.
        windows->addPhotos->runDownStepMs = 1;
        windows->addPhotos->closingPauseMs = 1;
        w.commandButton(QStringLiteral("添加相片"))->click();
        Table& music = w.board().table(audio::kMusicTable);
        Table& lyrics = w.board().table(audio::kLyricTable);
        // Rows go into the tables directly, so the lists are rebuilt and the two areas refreshed
        // to give them matching tiles and list rows.
        for (int i = 1; i <= kItems; ++i) {
            music.addRow(audio::musicRowCells(i, pf.path(QStringLiteral("in/s%1.mp3").arg(i)), 60000));
            lyrics.addRow(audio::lyricRowCells(i, pf.path(QStringLiteral("in/l%1.lrc").arg(i))));
        }
        audio::rebuildMusicList(w.board());
        audio::rebuildLyricList(w.board());
        w.refreshArea(1);
        w.refreshArea(2);
        // The photo area starts showing, which is why music and lyric cases first click an area or
        // view button.
        w.showArea(0);
        w.move(0, 0);
        w.show();
        // Waits for exposure so synthetic mouse events land on visible widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The three delete confirmations are found by object name and answer yes at once, logging
        // the question, so a case that deletes leaves exactly one entry in asked.
        for (const char* name : {"TForm9", "TForm12", "TForm13"}) {
            auto* c = w.findChild<DeleteConfirmWindow*>(QString::fromLatin1(name));
            ASSERT_NE(c, nullptr);
            c->presenter = [this, c] {
                asked << c->question();
                c->confirm();
            };
        }
        // Cancelling here means an unbind that reaches the confirmation removes nothing.
        windows->bindingConfirm->presenter = [this] {
            asked << windows->bindingConfirm->question();
            windows->bindingConfirm->cancel();
        };
    }

    panels::MediaArea& area(int a) { return *windows->main->mediaArea(a); }
    // Reads each row's name column in table order, so comparisons show exactly which item
    // disappeared.
    QStringList names(int a) {
        static const QString tables[] = {photos::kPhotoTable, audio::kMusicTable, audio::kLyricTable};
        static const int columns[] = {photos::kName, audio::kMusicName, audio::kLyricName};
        QStringList out;
        const Table& t = windows->main->board().table(tables[a]);
        for (int r = 0; r < t.count(); ++r) out << t.cell(r, columns[a]);
        return out;
    }
    void click(const QString& buttonName) {
        auto* b = windows->main->findChild<QPushButton*>(buttonName);
        // A missing button is a fatal failure, which the test body checks with HasFatalFailure to
        // stop the case.
        ASSERT_NE(b, nullptr) << buttonName.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void run(const Step& s) {
        const QString word = QString::fromLatin1(kWord[s.area]);
        switch (s.what) {
            // Area commands are found by object name built from the area word; the area buttons
            // are found by their visible text.
            case Do::TileView: return click(word + QStringLiteral("_tubiao"));
            case Do::ListView: return click(word + QStringLiteral("_liebiao"));
            case Do::ShowArea: return click(QString::fromUtf8(kAreaButton[s.area]));
            case Do::Delete: return click(word + QStringLiteral("_shanchu"));
            case Do::Unbind: return click(word + QStringLiteral("_1"));
            case Do::PressTile: {
                // The tile must exist and be visible, so its area has to be showing in tile view.
                // The press and release both happen at one point inside the tile.
                panels::MediaTile* t = area(s.area).tile(s.row);
                ASSERT_NE(t, nullptr);
                ASSERT_TRUE(t->isVisible());
                QTest::mouseMove(t, QPoint(60, 60));
                QTest::mousePress(t, Qt::LeftButton, {}, QPoint(60, 60));
                QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(60, 60));
                return;
            }
            case Do::ClickRow: {
                panels::RowDragList* list = area(s.area).listView();
                ASSERT_TRUE(list->isVisible());
                // Waits for the list model to fill before reading the row's rectangle, then clicks
                // column 1 of that row.
                ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == kItems; }));
                const QPoint at = list->visualRect(list->model()->index(s.row, 1)).center();
                QTest::mouseMove(list->viewport(), at);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
    }
    QStringList asked;
};

TEST_P(AreaSelection, CommandsActOnTheirOwnAreasSelection) {
    const Case& c = GetParam();
    // All three areas are read first, so each area, not only the one acted on, is checked for
    // unwanted removals.
    QStringList before[3];
    for (int a = 0; a < 3; ++a) before[a] = names(a);
    for (const Step& s : c.steps) {
        run(s);
        if (HasFatalFailure()) return;
    }
    for (int a = 0; a < 3; ++a) {
        QStringList expected = before[a];
        // For MusicTile, area 1 row 2, "s3" is dropped from the expected music names, and the
        // photo and lyric names must stay as they were.
        if (a == c.removedArea) expected.removeAll(itemName(a, c.removedRow));
        EXPECT_EQ(names(a), expected) << "area " << a;
    }
    const QString message = QString::fromUtf8(c.message);
    // messages comes from the fixture: exactly the expected no-selection message, or none at all.
    EXPECT_EQ(messages, message.isEmpty() ? QStringList() : QStringList{message});
    // A removal means exactly one confirmation was asked. A refusal with a message must come
    // before any confirmation.
    if (c.removedArea >= 0) EXPECT_EQ(asked.size(), 1);
    else if (!message.isEmpty()) EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
}

// The name generator uses Case::name, so each instance is reported as, for example,
// MusicRowThenTiles.
INSTANTIATE_TEST_SUITE_P(
    AreasViewsCommands, AreaSelection,
    ::testing::Values(
        // Photo tile 3 selected: the music and lyric commands have nothing.
        Case{"PhotoTileMusicDelete", {{Do::PressTile, 0, 2}, {Do::Delete, 1}}, -1, -1, kNoSelection[1]},
        Case{"PhotoTileLyricDelete", {{Do::PressTile, 0, 2}, {Do::Delete, 2}}, -1, -1, kNoSelection[2]},
        Case{"PhotoTileMusicUnbind", {{Do::PressTile, 0, 2}, {Do::Unbind, 1}}, -1, -1, kNoSelection[1]},
        Case{"PhotoTilePhotoDelete", {{Do::PressTile, 0, 2}, {Do::Delete, 0}}, 0, 2, ""},
        Case{"PhotoRowInListThenTiles", {{Do::ListView, 0}, {Do::ClickRow, 0, 1}, {Do::TileView, 0}, {Do::Delete, 0}},
             0, 1, ""},
        // A song picked in either view is the one "删除" takes.
        Case{"MusicTile", {{Do::ShowArea, 1}, {Do::PressTile, 1, 2}, {Do::Delete, 1}}, 1, 2, ""},
        Case{"MusicRow", {{Do::ListView, 1}, {Do::ClickRow, 1, 2}, {Do::Delete, 1}}, 1, 2, ""},
        Case{"MusicRowThenTiles", {{Do::ListView, 1}, {Do::ClickRow, 1, 1}, {Do::TileView, 1}, {Do::Delete, 1}}, 1,
             1, ""},
        Case{"MusicTileThenList", {{Do::ShowArea, 1}, {Do::PressTile, 1, 3}, {Do::ListView, 1}, {Do::Delete, 1}}, 1,
             3, ""},
        Case{"MusicTilePhotoDelete", {{Do::ShowArea, 1}, {Do::PressTile, 1, 2}, {Do::Delete, 0}}, -1, -1,
             kNoSelection[0]},
        // Leaving an area leaves nothing selected in it.
        Case{"MusicRowThenPhotoArea", {{Do::ListView, 1}, {Do::ClickRow, 1, 2}, {Do::ShowArea, 0}, {Do::Delete, 1}},
             -1, -1, kNoSelection[1]},
        // The list's row does not win over the tile pressed after it.
        Case{"LyricRowThenOtherTile",
             {{Do::ListView, 2}, {Do::ClickRow, 2, 1}, {Do::TileView, 2}, {Do::PressTile, 2, 2}, {Do::Delete, 2}}, 2,
             2, ""},
        // With "列表" used before, a tile pressed later is still a selection.
        Case{"LyricTileAfterListWasUsed",
             {{Do::ListView, 2}, {Do::ShowArea, 0}, {Do::ShowArea, 2}, {Do::PressTile, 2, 2}, {Do::Delete, 2}}, 2, 2,
             ""},
        Case{"LyricNothingSelected", {{Do::ListView, 2}, {Do::TileView, 2}, {Do::Delete, 2}}, -1, -1,
             kNoSelection[2]}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace kvm
