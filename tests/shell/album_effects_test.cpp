/*
 * Opens an album file that was written with two caption rows and one picture-effect row, then goes
 * through the text and picture effect editors by the window's commands to check that they show
 * those rows and leave the board's tables as they were. `startWindow` finds the album commands and
 * both editors among the window's features. `throughEditor` queues a callback before running a
 * command; the callback waits for the editor to show, counts its rows, makes an optional change
 * and presses the editor's return button. A guard timer rejects the editor if it is not left in
 * time. The test then checks that an edit made in the editor marks the album unsaved and is
 * written by a save, and that a new album leaves the editor empty.
 */
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "albumfile/album_file.h"
#include "core/board.h"
#include "effects/picture_effect_editor.h"
#include "effects/text_effect_editor.h"
#include "shell/album_file_commands.h"
#include "shell/command_ids.h"
#include "shell/main_window_fixture.h"
#include "test_support.h"
#include "panels/row_drag_list.h"

namespace kvm {

namespace {

// Copies every row in table order, so a whole table can be compared before and after a visit to an
// editor. An empty table gives an empty vector.
std::vector<QStringList> rowsOf(const Table& t) {
    std::vector<QStringList> rows;
    for (int r = 0; r < t.count(); ++r) rows.push_back(t.row(r));
    return rows;
}

}  // namespace

// An album opened from its file brings captions and picture effects; the
// effect editors show them, and going through an editor without a change
// leaves the album as it was.
class AlbumEffectsTest : public MainWindowTest {
protected:
    // These stay null until `startWindow` finds the matching features.
    AlbumFileCommands* commands = nullptr;
    effects::TextEffectEditor* textEditor = nullptr;
    effects::picture::PictureEffectEditor* pictureEditor = nullptr;

    void startWindow() {
        start();
        ASSERT_TRUE(startedOk);
        // Every feature is checked, so if two features have the same type, the later one is kept.
        for (auto& w : windows->features) {
            if (auto* c = dynamic_cast<AlbumFileCommands*>(w.get())) commands = c;
            if (auto* e = dynamic_cast<effects::TextEffectEditor*>(w.get())) textEditor = e;
            if (auto* e = dynamic_cast<effects::picture::PictureEffectEditor*>(w.get())) pictureEditor = e;
        }
        ASSERT_NE(commands, nullptr);
        ASSERT_NE(textEditor, nullptr);
        ASSERT_NE(pictureEditor, nullptr);
        // Any question the commands put while this test runs gets -1 at once, and no dialog waits
        // for a person.
        commands->ask = [](const QString&, const QStringList&) { return -1; };
    }

    // Runs an editor's command; `inside` runs while the editor is shown and
    // returns its visible row count; the editor is then left by "返     回".
    int throughEditor(const char* command, SkinDialog* editor, const std::function<int()>& inside,
                      const std::function<void()>& change = {}) {
        // This stays -1 if the editor never became visible within the wait, so a caller's
        // row-count check fails instead of hanging.
        int shownRows = -1;
        // The callback is queued before `runCommand`, so it runs only while the command is still
        // handling events with the editor on screen.
        QTimer::singleShot(0, editor, [&] {
            if (!test::waitUntil([&] { return editor->isVisible(); })) return;
            shownRows = inside();
            if (change) change();
            for (QPushButton* b : editor->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("返     回")) b->click();
        });
        // If the return button is not found, or the callback gives up, the editor is rejected
        // after 30000 ms so that `runCommand` still returns. The timer is destroyed with this
        // function.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, editor, [editor] { editor->reject(); });
        guard.start(30000);
        EXPECT_TRUE(windows->main->runCommand(QString::fromUtf8(command)));
        return shownRows;
    }
};

TEST_F(AlbumEffectsTest, OpenedAlbumsEffectsShowInTheEditorsAndStayWhenLeftUnchanged) {
    effects::TextEffectInput caption;
    caption.text = QStringLiteral("第一行");
    caption.minute = 0;
    caption.second = 2;
    caption.effect = 1;
    caption.font = QStringLiteral("黑体");
    caption.size = 20;
    // The copy differs in its second and its bold flag as well as its text, so comparing rows
    // covers more than one column.
    effects::TextEffectInput second = caption;
    second.text = QStringLiteral("第二行");
    second.second = 9;
    second.bold = true;
    effects::picture::PictureEffectInput sparkle;
    sparkle.minute = 0;
    sparkle.second = 5;
    sparkle.effect = 3;
    albumfile::AlbumData data;
    // The `TForm1` board entry is created here if it does not exist yet.
    auto& tables = data.boards[QStringLiteral("TForm1")].tables;
    tables[effects::kEffectTable] = {effects::textEffectRow(caption), effects::textEffectRow(second)};
    tables[effects::picture::kEffectTable] = {effects::picture::pictureEffectRow(sparkle)};
    const QString file = pf.path(QStringLiteral("effects.kvmalbum"));
    QString error;
    ASSERT_TRUE(albumfile::writeAlbumFile(file, data, &error)) << error.toStdString();

    startWindow();
    ASSERT_TRUE(commands->openAlbumFile(file));
    const Board& main = windows->main->board();
    const std::vector<QStringList> captions = rowsOf(*main.findTable(effects::kEffectTable));
    const std::vector<QStringList> pictures = rowsOf(*main.findTable(effects::picture::kEffectTable));
    ASSERT_EQ(captions.size(), 2u);
    ASSERT_EQ(pictures.size(), 1u);
    // An album just opened from its file counts as saved.
    EXPECT_FALSE(commands->unsaved());

    const int textRows = throughEditor(command::kTextEffects, textEditor, [&] {
        return textEditor->list()->model()->rowCount();
    });
    EXPECT_EQ(textRows, 2);
    // Row 1, column 0 holds the second caption's text, which shows that the editor keeps the
    // file's order.
    EXPECT_EQ(textEditor->visibleList().cell(1, 0), QStringLiteral("第二行"));
    const int pictureRows = throughEditor(command::kPictureEffects, pictureEditor, [&] {
        return pictureEditor->list()->model()->rowCount();
    });
    EXPECT_EQ(pictureRows, 1);
    EXPECT_EQ(rowsOf(*main.findTable(effects::kEffectTable)), captions);
    EXPECT_EQ(rowsOf(*main.findTable(effects::picture::kEffectTable)), pictures);
    EXPECT_FALSE(commands->unsaved());
    // The label is waited for because it can change after the editor closes. The expected "2" is
    // the number of caption rows.
    EXPECT_TRUE(test::waitUntil(
        [&] { return windows->main->infoText(QStringLiteral("Label_youbian_wenzitexiao_2")) == QLatin1String("2"); }));

    // A change made in an editor is the album's and the save writes it.
    throughEditor(command::kTextEffects, textEditor, [&] { return textEditor->list()->model()->rowCount(); },
                  [&] {
                      // Types a new caption and presses the add button before the editor is left,
                      // so the new row goes through the editor's own path.
                      textEditor->textInput()->setText(QStringLiteral("第三行"));
                      textEditor->button(QStringLiteral("添加特效"))->click();
                  });
    EXPECT_TRUE(commands->unsaved());
    ASSERT_TRUE(commands->save());
    albumfile::AlbumData saved;
    ASSERT_TRUE(albumfile::readAlbumFile(file, &saved, &error)) << error.toStdString();
    const auto& savedTables = saved.boards[QStringLiteral("TForm1")].tables;
    // There are three rows: the first is unchanged and the new one is appended at index 2. The
    // picture table was not touched.
    ASSERT_EQ(savedTables.at(effects::kEffectTable).size(), 3u);
    EXPECT_EQ(savedTables.at(effects::kEffectTable)[0], captions[0]);
    EXPECT_EQ(savedTables.at(effects::kEffectTable)[2].value(0), QStringLiteral("第三行"));
    EXPECT_EQ(savedTables.at(effects::picture::kEffectTable), pictures);

    // "新建相册" empties the editors as well.
    commands->newAlbum();
    // After the save the album is not unsaved, and the editor shows 0 rows once the new album has
    // emptied the table.
    EXPECT_EQ(throughEditor(command::kTextEffects, textEditor, [&] { return textEditor->list()->model()->rowCount(); }), 0);
    EXPECT_EQ(main.findTable(effects::kEffectTable)->count(), 0);
}

}  // namespace kvm
