#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/board.h"
#include "ui/dialog_language.h"
#include "shell/item_hint_windows.h"
#include "shell/main_layout.h"
#include "core/work_paths.h"
#include "photos/crop_geometry.h"

class QLabel;
class QUrl;
class QTableView;
class QPushButton;
class QFrame;
class QTimer;

namespace kvm {

namespace audio {
class LyricSettingsDialog;
}
namespace panels {
class MediaArea;
}
class MessageBox;
class ExitDialog;
class AddPhotosWindow;
class DrawSource;
class TableModel;
class AlbumLengthDialog;
class OtherSettingsDialog;
class OutputSizeDialog;
class ProductionWindow;
class LyricTypeDialog;
class AddMusicWindow;
class AddLyricsWindow;
class BindingConfirmWindow;
class BindingPickerWindow;

// "Kalvimo2017": the borderless main window. It owns the album's board and
// tables; its widgets only show them and forward clicks to commands.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const QString& programFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    Board& board() { return board_; }
    const WorkPaths& paths() const { return paths_; }

    void setDialogs(MessageBox* messageBox, ExitDialog* exitDialog);
    void setAddPhotosWindow(AddPhotosWindow* window) { addPhotos_ = window; }
    struct ProductionWindows {
        AlbumLengthDialog* albumLength = nullptr;
        OtherSettingsDialog* otherSettings = nullptr;
        OutputSizeDialog* outputSize = nullptr;
        ProductionWindow* production = nullptr;
        LyricTypeDialog* lyricType = nullptr;
    };
    void setProductionWindows(const ProductionWindows& windows);
    struct AudioWindows {
        AddMusicWindow* addMusic = nullptr;
        AddLyricsWindow* addLyrics = nullptr;
        BindingConfirmWindow* bindingConfirm = nullptr;
        BindingPickerWindow* bindingPicker = nullptr;
        audio::LyricSettingsDialog* lyricSettings = nullptr;
    };
    void setAudioWindows(const AudioWindows& windows);
    DrawSource& draws() { return *draws_; }

    // The start-up run on first show: template library, layout, clean
    // working tree, version label. False when the program must end.
    bool runStartup();

    // "网站模板": the template page named in kalvimo.ini.
    void templatePageCommand();
    // How pages and folders are opened; tests replace it (empty: the desktop's handler).
    std::function<bool(const QUrl&)> openUrl;

    // The album file's commands, set by their module: the menu under the
    // program's icon, whether the album has unsaved changes and its name for
    // the exit question, the save that "保存" there runs, what runs at the
    // end of the start-up (inside the first show: it must not block) and
    // before the clean-up at exit.
    std::function<void(const QPoint& globalPos)> albumMenu;
    std::function<bool()> albumUnsaved;
    std::function<QString()> albumName;
    std::function<bool()> saveAlbum;
    std::function<void()> afterStartup;
    std::function<void()> beforeExit;
    // The album's name in the title strip ("*" marks unsaved changes).
    void setAlbumTitle(const QString& text);
    QString albumTitle() const;

    // Commands of the title buttons.
    void closeCommand();  // asks in the exit dialog
    void applyLayout(LayoutMode mode);
    // The clean-up after "确定", then the end of the process.
    void exitCleanup();

    // "添加相片": choose photos, import them in the add-photos window.
    void addPhotosCommand();
    // How photos are chosen; tests replace the file dialog.
    std::function<QStringList()> choosePhotos;
    // The crop choices of the other-settings dialog.
    std::function<photos::CropSettings()> cropSettings;

    // "添加音乐" and "添加歌词": choose files, import them in their windows.
    void addMusicCommand();
    void addLyricsCommand();
    std::function<QStringList()> chooseMusic;
    std::function<QStringList()> chooseLyrics;
    // The binding buttons of the music and lyric areas.
    void bindingCommand(int command);
    // "歌词设置": the look of the selected lyric.
    void lyricSettingsCommand();

    // The make commands "VCD", "SVCD", "DVD", "AVI" and "序列图" (kind "XLTP").
    void makeCommand(const QString& kind);
    // The save dialog of a make command: a file name, or for image
    // sequences a new folder; empty when cancelled. Tests replace it.
    std::function<QString(const QString& kind, const QString& format)> chooseOutput;
    // Runs before a make command (the album preview pauses).
    std::function<void()> beforeProduction;
    // A double-click on photo `row`: true when the album preview took it.
    std::function<bool(int row)> photoOpened;

    // Ends the process; tests replace it.
    std::function<void(int)> endProcess;
    // How the screen size is found; tests replace it.
    std::function<QSize()> screenSize;

    // The media areas: photos (0), music (1), lyrics (2).
    panels::MediaArea* mediaArea(int area) const { return areas_.at(static_cast<size_t>(area)); }
    // "相片区域" / "音乐区域" / "歌词区域": show that area's tiles.
    void showArea(int area);
    // "图标" / "列表" of an area and the menu items "图标格式" / "列表格式".
    void setViewMode(int area, bool list);
    // The context menu of an area, as its right button opens it.
    class QMenu* areaMenu(int area) const { return menus_.at(static_cast<size_t>(area)); }

    // Commands carried out by modules outside this window (command_ids.h).
    // Registering one enables the buttons and menu items that run it.
    void setCommand(const QString& id, std::function<void()> run);
    bool hasCommand(const QString& id) const { return commandRuns_.count(id) > 0; }
    // Runs a registered command; false when none is registered under id.
    bool runCommand(const QString& id);
    // Shows a message in the program's message box.
    void showMessage(const QString& text) { reportMessage(text); }
    // Rebuilds an area's tiles and list after its table changed elsewhere.
    void refreshArea(int area);

    QPushButton* commandButton(const QString& caption) const;
    // The fading hints of the controls, the title buttons and the tiles.
    HintWindows& hints() { return hints_; }
    // The thumbnail preview panel's picture (the tile panels fill it).
    QLabel* previewImage() const { return previewImage_; }
    QString infoText(const QString& labelName) const;
    bool summaryTimerActive() const;

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    // The icon and the album's name, which open the album menu.
    bool onAlbumSpot(const QPoint& pos) const;
    void placeAlbumTitle();
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    enum TitleButton { kNone = -1, kClose, kFullScreen, kRestore, kStart };
    void buildWidgets();
    void placeWidgets();
    void refreshSummary();
    void buildAreas();
    void buildAreaButtons(int area, QWidget* panel);
    void buildAreaMenu(int area);
    void showItemPreview(int area, int row);
    void clearItemPreview();
    void openItem(int area, int row);
    void reorderItems(int area, const std::vector<int>& order);
    void swapItems(int area, int a, int b);
    void afterOrderChange(int area);
    TitleButton titleButtonAt(const QPoint& pos) const;
    void reportMessage(const QString& text);

    Board board_;
    WorkPaths paths_;
    MessageBox* messageBox_ = nullptr;
    AddPhotosWindow* addPhotos_ = nullptr;
    ProductionWindows production_;
    AudioWindows audio_;
    std::unique_ptr<DrawSource> draws_;
    TableModel* photoListModel_ = nullptr;
    ExitDialog* exitDialog_ = nullptr;
    MainLayout layout_;
    bool started_ = false;
    // The photo dialog starts in Pictures, the save dialog in Videos, then
    // each where the user went last.
    DialogFolder photoFolder_;
    DialogFolder outputFolder_;

    std::vector<QPushButton*> commands_;
    std::map<QString, std::function<void()>> commandRuns_;
    // The buttons and menu actions of each command id, enabled when it is set.
    std::map<QString, std::vector<QObject*>> commandControls_;
    void bindControl(const QString& id, QObject* control);
    std::array<panels::MediaArea*, 3> areas_{};
    std::array<class QMenu*, 3> menus_{};
    std::array<QFrame*, 4> infoPanels_{};
    std::array<QPushButton*, 4> bottomButtons_{};
    QLabel* versionLabel_ = nullptr;
    // "缩略图预览": the selected item's picture, when there is room.
    QFrame* previewPanel_ = nullptr;
    QLabel* previewImage_ = nullptr;
    QLabel* previewCaption_ = nullptr;
    int previewArea_ = -1;  // the area whose selected item the preview shows
    QLabel* iconImage_ = nullptr;
    QLabel* albumTitle_ = nullptr;
    // "相册" in the title strip: the album menu, as under the program's icon.
    QPushButton* albumButton_ = nullptr;
    bool overAlbumSpot_ = false;  // the pointer is on the icon or the album's name
    std::map<QString, QLabel*> infoLabels_;
    QTimer* summaryTimer_ = nullptr;
    QTimer* exitTimer_ = nullptr;

    void hoverTitleButton(TitleButton over);

    HintWindows hints_{this};
    TitleButton hover_ = kNone;
    TitleButton pressed_ = kNone;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace kvm
