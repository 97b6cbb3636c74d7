#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "player/audio_player.h"
#include "lyrics/karaoke_look.h"
#include "player/karaoke_preview.h"
#include "ui/skin_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace kvm {
class WorkPaths;
}

namespace kvm::audio {

class KaraokeSettingsDialog;
class KaraokePairingWindow;

// "卡拉OK设置" (`TForm46`): imports KSC files into the album's karaoke
// table, gives each its look, previews a row against a song and removes
// rows. The list, the loaded row and its look stay while the window is
// closed; the song choice is made again at every opening.
class KaraokeWindow : public SkinDialog {
    Q_OBJECT
public:
    KaraokeWindow(Board& main, const WorkPaths& paths, AudioPlayer::Output output = AudioPlayer::Output::Device,
                  QWidget* parent = nullptr);
    ~KaraokeWindow() override;

    // The preparation run by the preparation window at every opening:
    // empties the preview, resets the time fields and the song choice and
    // fills it with the album's songs. `progress` takes 0 ... 400.
    void prepare(const std::function<void(int)>& progress = {});

    // Song choice: opens song `index` of the music table (-1: none).
    void chooseSong(int index);
    // Loads the karaoke row selected in the list into the preview.
    void loadSelectedRow();
    // Selects row `row` of the list (and only it) and loads it.
    void selectRow(int row);

    // The buttons.
    void playCommand();      // "播放"
    void pauseCommand();     // "暂停"
    void stopCommand();      // "停止"
    void importCommand();    // "导入卡拉OK歌词"
    void importFiles(const QStringList& files);
    void deleteCommand();    // "删除歌词": every selected row
    void deleteAllCommand(); // "全删歌词"
    void settingsCommand();  // "设置歌词"
    void pairingCommand();   // "查看匹配"
    void closeCommand() override;  // "返     回" and the close button: stops, then closes

    // One step of the preview clock: the position field and the lines
    // follow the player. The window's timer runs it while playing.
    void tick();

    // Messages for the user; the main window's message box by default.
    std::function<void(const QString&)> message;
    // How KSC files are chosen; tests replace the file dialog.
    std::function<QStringList()> chooseKscFiles;

    AudioPlayer& player() { return *player_; }
    const KaraokePreview& preview() const { return preview_; }
    KaraokeSettingsDialog& settingsDialog() { return *settings_; }
    KaraokePairingWindow& pairingWindow() { return *pairing_; }
    QTableView* list() const { return list_; }
    QComboBox* songChoice() const { return songs_; }
    QPushButton* button(const QString& name) const;
    QWidget* panel() const { return panel_; }
    // Row of the karaoke table that is loaded, -1 when none.
    int loadedRow() const { return loadedRow_; }
    bool isPlaying() const;

private:
    void say(const QString& text);
    void setControlsEnabled(bool enabled);
    void rebuildList();
    void clearLoaded();
    void clearSong();
    void showLoadedLook(const KaraokeLook& look);
    // Loads karaoke row `row` into the preview; what the user should hear
    // of it (a file that cannot be read, lines skipped), else empty. With
    // `pairedSong`, also chooses the song it goes with (row k with song k,
    // as "查看匹配" shows) when the album has one.
    QString loadRow(int row, bool pairedSong = true);
    std::vector<int> selectedRows() const;
    bool canPlay();

    Board& main_;
    const WorkPaths& paths_;
    std::unique_ptr<AudioPlayer> player_;
    KaraokePreview preview_;
    int loadedRow_ = -1;
    int songRow_ = -1;
    bool filling_ = false;

    KaraokeSettingsDialog* settings_;
    KaraokePairingWindow* pairing_;
    QComboBox* songs_;
    QLineEdit* chosenSong_;
    QLineEdit* loadedName_;
    QLineEdit* length_;
    QLineEdit* position_;
    QWidget* panel_;
    QTableView* list_;
    QTimer* clock_;
    std::vector<QPushButton*> buttons_;
};

}  // namespace kvm::audio
