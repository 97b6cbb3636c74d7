// The main window's media areas: their buttons, menus, previews and the
// reordering of the album's items.
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "album/binding.h"
#include "media/media_export.h"
#include "album/media_lists.h"
#include "core/board.h"
#include "panels/media_area.h"
#include "photos/media_renumber.h"
#include "panels/preview_picture.h"
#include "panels/row_drag_list.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "ui/message_box.h"

namespace kvm {

namespace {

// Sized in pixels rather than points; every list view, button and menu built in this file asks for
// 12.
QFont songFont(int pixels) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

// Casts the window's area index straight to panels::Area with no range check, so callers must pass
// 0, 1 or 2.
panels::Area areaOf(int area) { return static_cast<panels::Area>(area); }

// Any index other than 0 or 1 falls to Lyrics, the same default that hintItemOf uses.
panels::MediaKind kindOf(int area) {
    switch (area) {
        case 0: return panels::MediaKind::Photos;
        case 1: return panels::MediaKind::Music;
        default: return panels::MediaKind::Lyrics;
    }
}

HintItem hintItemOf(int area) {
    switch (area) {
        case 0: return HintItem::Photo;
        case 1: return HintItem::Music;
        default: return HintItem::Lyric;
    }
}

// Prefixes of the button object names, joined with an underscore to each button's name; the music
// area's delete button, for example, becomes "yinyue_shanchu".
const char* const kAreaWord[] = {"xiangpian", "yinyue", "geci"};
// Object names of the three context menus, indexed by area like kAreaWord.
const char* const kMenuNames[] = {"Form1_xiangpian_youjian_caidan", "Form1_yinyue_youjian_caidan",
                                  "Form1_geci_youjian_caidan"};
// Appended to the preview's caption in openItem when a double-click has nothing to open.
const char* const kNotYet = "功能还没有提供。";

// The commands of an area that other modules carry out.
struct AreaCommands {
    const char* remove;
    const char* removeAll;
    const char* preview;
};
// Indexed by area 0 to 2. The ids are registered by other modules through setCommand, and the
// buttons and menu items bound to them are enabled only once that happens.
const AreaCommands kAreaCommands[] = {
    {command::kDeletePhoto, command::kDeleteAllPhotos, command::kPreviewPhoto},
    {command::kDeleteMusic, command::kDeleteAllMusic, command::kPreviewMusic},
    {command::kDeleteLyric, command::kDeleteAllLyrics, command::kPreviewLyric},
};

}  // namespace

// The board's captions for each area's list are set before that area is constructed.
// defineAreaFields runs only after all three areas and their menus exist.
void MainWindow::buildAreas() {
    const QStringList captions[3] = {photos::photoListCaptions(), audio::musicListCaptions(),
                                     audio::lyricListCaptions()};
    for (int i = 0; i < 3; ++i) {
        board_.table(panels::areaMember(areaOf(i)).listView).captions = captions[i];
        auto* a = new panels::MediaArea(areaOf(i), board_, paths_, this);
        a->listView()->setFont(songFont(12));
        // Hovering only explains a tile; the preview keeps showing the
        // selected item, the one the area's commands act on.
        a->onTileHovered = [this, i](int row) { hints_.showItemHint(hintItemOf(i), board_, row); };
        a->onTileLeft = [this, i] { hints_.closeItemHint(hintItemOf(i)); };
        // A negative row means the area lost its selection. The preview is cleared only when it
        // shows this area, so a hidden area losing its selection does not wipe another area's
        // picture.
        a->onSelectionChanged = [this, i](int row) {
            if (row >= 0) showItemPreview(i, row);
            else if (previewArea_ == i) clearItemPreview();
        };
        a->onOpen = [this, i](int row) { openItem(i, row); };
        // Open item hints are closed first so that none stays drawn over the popup menu.
        a->onContextMenu = [this, i](int, QPoint at) {
            hints_.closeItemHints();
            menus_[static_cast<size_t>(i)]->popup(at);
        };
        a->onSwap = [this, i](int x, int y) { swapItems(i, x, y); };
        a->onReorder = [this, i](const std::vector<int>& order) { reorderItems(i, order); };
        // Only the photo area starts visible, which matches what showArea(0) would leave.
        a->setVisible(i == 0);
        areas_[static_cast<size_t>(i)] = a;
        buildAreaMenu(i);
    }
    panels::defineAreaFields(board_);
}

// Lays out an area's buttons on a grid of 44-pixel columns and 27-pixel rows. For example, "音乐预览"
// at row 2, column 0, span 4 lands at x 6, y 110, width 42 + 3 × 44 = 174, height 24.
void MainWindow::buildAreaButtons(int area, QWidget* panel) {
    struct Button {
        const char* caption;
        const char* name;
        std::function<void()> run;
        int row, column, span;
        // When command is set, the click goes through runCommand and the button waits for that
        // id's registration to be enabled.
        const char* command = nullptr;  // registered elsewhere; run is unused
    };
    // Like kAreaWord, this is indexed without a check, so area must be 0, 1 or 2.
    const AreaCommands& ids = kAreaCommands[area];
    const QString word = QString::fromLatin1(kAreaWord[area]);
    // Builds one click handler per binding kind; bindingCommand takes the enum as a plain int.
    auto binding = [this](audio::BindingCommand c) { return [this, c] { bindingCommand(static_cast<int>(c)); }; };
    std::vector<Button> buttons = {
        {"图标", "tubiao", [this, area] { setViewMode(area, false); }, 0, 0, 1},
        {"列表", "liebiao", [this, area] { setViewMode(area, true); }, 0, 1, 1},
        {"删除", "shanchu", nullptr, 0, 2, 1, ids.remove},
        {"全删", "quanshan", nullptr, 0, 3, 1, ids.removeAll},
    };
    // Only music and lyrics get row 1 (binding) and row 2 (preview). Their binding buttons are
    // named "0" to "3", giving object names such as "geci_2".
    if (area == 1) {
        buttons.push_back({"绑定", "0", binding(audio::BindingCommand::BindSong), 1, 0, 1});
        buttons.push_back({"解绑", "1", binding(audio::BindingCommand::UnbindSong), 1, 1, 1});
        buttons.push_back({"自动绑", "2", binding(audio::BindingCommand::AutoBindSongs), 1, 2, 1});
        buttons.push_back({"全解绑", "3", binding(audio::BindingCommand::UnbindAllSongs), 1, 3, 1});
        buttons.push_back({"音乐预览", "yulan", nullptr, 2, 0, 4, ids.preview});
    } else if (area == 2) {
        buttons.push_back({"绑定", "0", binding(audio::BindingCommand::BindLyric), 1, 0, 1});
        buttons.push_back({"解绑", "1", binding(audio::BindingCommand::UnbindLyric), 1, 1, 1});
        buttons.push_back({"自动绑", "2", binding(audio::BindingCommand::AutoBindLyrics), 1, 2, 1});
        buttons.push_back({"全解绑", "3", binding(audio::BindingCommand::UnbindAllLyrics), 1, 3, 1});
        buttons.push_back({"歌词设置", "shezhi", [this] { lyricSettingsCommand(); }, 2, 0, 2});
        buttons.push_back({"歌词预览", "yulan", nullptr, 2, 2, 2, ids.preview});
    }
    constexpr int kLeft = 6, kPitch = 44, kWidth = 42, kTop = 56, kRowPitch = 27, kHeight = 24;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), panel);
        button->setObjectName(word + QLatin1Char('_') + QString::fromLatin1(b.name));
        button->setFont(songFont(12));
        button->setGeometry(kLeft + b.column * kPitch, kTop + b.row * kRowPitch, kWidth + (b.span - 1) * kPitch,
                            kHeight);
        // Command buttons are listed under their id so that setCommand can enable them later.
        // Other buttons connect their own function directly.
        if (b.command) {
            const QString id = QString::fromUtf8(b.command);
            bindControl(id, button);
            connect(button, &QPushButton::clicked, this, [this, id] { runCommand(id); });
        } else {
            connect(button, &QPushButton::clicked, this, b.run);
        }
    }
}

// Builds an area's right-button menu and stores it in menus_, which onContextMenu and areaMenu
// read.
void MainWindow::buildAreaMenu(int area) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(kMenuNames[area]));
    menu->setFont(songFont(12));
    auto add = [&](const char* caption, std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        // An empty function leaves the action greyed out and unconnected.
        a->setEnabled(static_cast<bool>(run));
        if (run) connect(a, &QAction::triggered, this, run);
    };
    // Actions made this way are bound to a command id and run through runCommand, just like the
    // area's command buttons.
    auto addCommand = [&](const char* caption, const char* id) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        const QString name = QString::fromUtf8(id);
        bindControl(name, a);
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    };
    const AreaCommands& ids = kAreaCommands[area];
    auto binding = [this](audio::BindingCommand c) { return [this, c] { bindingCommand(static_cast<int>(c)); }; };
    auto views = [&] {
        add("图标格式", [this, area] { setViewMode(area, false); });
        add("列表格式", [this, area] { setViewMode(area, true); });
    };
    if (area == 0) {
        addCommand("删除相片", ids.remove);
        addCommand("全部删除", ids.removeAll);
        menu->addSeparator();
        addCommand("相片剪裁", command::kCropPhoto);
        addCommand("更换模板…", command::kChangeTemplate);
        menu->addSeparator();
        views();
        menu->addSeparator();
        addCommand("预览效果", ids.preview);
        addCommand("从这张相片开始预览", command::kAlbumPreviewFromPhoto);
        // The part after the tab is drawn in the menu's shortcut column.
        addCommand("相册预览\tCtrl+P", command::kAlbumPreview);
    } else {
        const bool music = area == 1;
        addCommand(music ? "删除音乐" : "删除歌词", ids.remove);
        addCommand("全部删除", ids.removeAll);
        menu->addSeparator();
        add("手动绑定", binding(music ? audio::BindingCommand::BindSong : audio::BindingCommand::BindLyric));
        add("自动绑定", binding(music ? audio::BindingCommand::AutoBindSongs : audio::BindingCommand::AutoBindLyrics));
        menu->addSeparator();
        add("手动解绑", binding(music ? audio::BindingCommand::UnbindSong : audio::BindingCommand::UnbindLyric));
        add("全部解绑", binding(music ? audio::BindingCommand::UnbindAllSongs : audio::BindingCommand::UnbindAllLyrics));
        menu->addSeparator();
        views();
        menu->addSeparator();
        // Only the lyric menu carries "歌词设置".
        if (!music) {
            add("歌词设置", [this] { lyricSettingsCommand(); });
            menu->addSeparator();
        }
        addCommand(music ? "音乐预览" : "歌词预览", ids.preview);
    }
    menus_[static_cast<size_t>(area)] = menu;
}

// Hides the other two areas, closes their item hints and clears their selections. Their command
// buttons keep working, so a stale selection would otherwise be acted on unseen.
void MainWindow::showArea(int area) {
    hints_.startFadeOut();
    for (int i = 0; i < 3; ++i) {
        panels::MediaArea* a = areas_[static_cast<size_t>(i)];
        a->setVisible(i == area);
        if (i == area) continue;
        hints_.closeItemHint(hintItemOf(i));
        // The command buttons of every area stay in reach; an item the user
        // can no longer see must not be what they act on.
        a->clearSelection();
    }
    // The shown area always returns to its tiles. setViewMode relies on this and switches to the
    // list afterwards when asked.
    areas_[static_cast<size_t>(area)]->setListVisible(false);
}

void MainWindow::setViewMode(int area, bool list) {
    showArea(area);
    // One board entry records the last chosen view ("liebiao" or "tubiao") for all areas alike.
    board_.setText(QStringLiteral("Edit_tubiao_liebiao"), list ? QStringLiteral("liebiao") : QStringLiteral("tubiao"));
    // The area's selection stays: the list shows the selected tile's row
    // and the tiles the list's row.
    areas_[static_cast<size_t>(area)]->setListVisible(list);
}

// Does nothing while the preview panel is hidden. In that case previewArea_ keeps its old value.
void MainWindow::showItemPreview(int area, int row) {
    if (!previewPanel_->isVisible() || row < 0) return;
    const QImage picture = panels::previewPicture(board_, paths_, areaOf(area), row, previewImage_->size());
    if (picture.isNull()) {
        // A picture of another item must not stand for this one.
        clearItemPreview();
        return;
    }
    // Set before the picture. previewArea_ is recorded only once a real picture is shown.
    previewCaption_->setText(panels::areaMember(areaOf(area)).previewCaption);
    previewImage_->setPixmap(QPixmap::fromImage(picture));
    previewArea_ = area;
}

// Resets the caption to the placeholder text. With previewArea_ at -1, no area's selection change
// will match it.
void MainWindow::clearItemPreview() {
    previewImage_->clear();
    previewCaption_->setText(QStringLiteral("        缩略图预览"));
    previewArea_ = -1;
}

// The photo area offers the double-click to photoOpened first, then the area's preview command. If
// the music preview is not registered, for example, the user sees "音乐预览功能还没有提供。".
void MainWindow::openItem(int area, int row) {
    // A double-click opens the item's preview; the clicked item is the
    // selected one by then, and the preview takes the selection.
    if (area == 0 && photoOpened && photoOpened(row)) return;
    if (runCommand(QString::fromUtf8(kAreaCommands[area].preview))) return;
    // Without a preview the double-click says so rather than doing nothing.
    reportMessage(QStringLiteral("%1%2").arg(
        QString::fromUtf8(area == 0 ? "相片模板预览" : area == 1 ? "音乐预览" : "歌词预览"),
        QString::fromUtf8(kNotYet)));
}

// Open hints are closed before the tiles are rebuilt.
void MainWindow::refreshArea(int area) {
    hints_.closeItemHints();
    areas_[static_cast<size_t>(area)]->rebuildTiles();
}

// A failure is reported, but the tiles are still reloaded, so they show whatever order the board
// now holds.
void MainWindow::reorderItems(int area, const std::vector<int>& order) {
    QString problem;
    if (!panels::reorderMedia(board_, paths_, kindOf(area), order, &problem)) reportMessage(problem);
    afterOrderChange(area);
}

void MainWindow::swapItems(int area, int a, int b) {
    QString problem;
    if (!panels::swapMedia(board_, paths_, kindOf(area), a, b, &problem)) reportMessage(problem);
    afterOrderChange(area);
}

// Shared by reordering and swapping, whether or not the board change succeeded.
void MainWindow::afterOrderChange(int area) {
    // A hint still up describes the item that stood there before.
    hints_.closeItemHints();
    // Each area then copies its own media to the export folders: photos copy only the first photo,
    // while music and lyrics go through their own export functions.
    areas_[static_cast<size_t>(area)]->reloadTiles();
    // The export folders hold the first item, which may have changed.
    if (area == 0) photos::copyFirstPhotoToExportFolders(board_, paths_);
    if (area == 1) audio::copyMusicToExportFolders(board_, paths_);
    if (area == 2) audio::copyLyricsToExportFolders(board_, paths_);
}

}  // namespace kvm
