#pragma once

#include <QStringList>
#include <functional>

#include "player/audio_player.h"
#include "karaoke/lyric_draft.h"
#include "lyrics/lyric_look.h"
#include "karaoke/lyric_timing.h"
#include "ui/skin_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace kvm {
class WorkPaths;
}

namespace kvm::audio {

class LyricMakerPanel;

// A new file for a lyric made for a song: `folder`/`baseName`.`extension`,
// or with "(2)", "(3)" … when that is taken.
QString newLyricPath(const QString& folder, const QString& baseName, const QString& extension);

// "歌词制作": times the lines of a lyric (and optionally their words) to a
// song by tapping along while it plays, and saves them as LRC and KSC.
class LyricMakerDialog : public SkinDialog {
    Q_OBJECT
public:
    LyricMakerDialog(Board& main, const WorkPaths& paths, AudioPlayer::Output output, QWidget* parent = nullptr);
    ~LyricMakerDialog() override;

    // Opens the dialog on the album's songs (the selected one chosen).
    void start();
    void closeCommand() override;

    // How files are chosen and questions asked; tests replace them.
    std::function<QString(const QString& title, const QString& filter)> chooseOpenFile;
    std::function<QString(const QString& suggested, const QString& filter)> chooseSaveFile;
    std::function<bool(const QString& question)> ask;
    std::function<void(const QString& text)> tell;
    // Runs after lyric or karaoke files were added to the album.
    std::function<void()> afterAdding;

    // The commands of the buttons, for tests and the batch of key presses.
    bool chooseSong(int index);           // index in the song box
    bool chooseOtherSong(const QString& file);
    bool importFile(const QString& file);
    void useTypedText(const QString& text);
    void stampLine();                     // space / "打点"
    void pressWord();                     // space held in word mode
    void releaseWord();
    void undoLine();                      // "退回一行"
    void nudgeSelected(qint64 deltaMs);   // "-0.1秒" / "+0.1秒"
    void shiftAll(qint64 deltaMs);
    void playFromSelected();              // "从此行播放"
    // Save to `path`; a file already there is replaced only after asking,
    // unless `replaceAgreed` says the user agreed already.
    bool saveLrc(const QString& path, bool replaceAgreed = false);
    bool saveKsc(const QString& path, bool replaceAgreed = false);  // KSC, or word-timed LRC for a .lrc name
    void saveLrcCommand();                // "保存LRC..."
    void saveKscCommand();                // "保存KSC..."
    bool saveAndAdd();                    // "保存并加入相册"

    const LyricDraft& draft() const { return draft_; }
    bool unsaved() const { return dirty_; }
    AudioPlayer& player() { return player_; }
    // What the preview shows at the player's position now.
    QString shownLine() const;
    void setWordMode(bool on);
    // Follows the player: clock, seek bar and preview; a timer calls it.
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void buildWidgets();
    void refreshSongs();
    void fillList();
    void refreshList();
    void changed();
    int selectedLine() const;
    void selectLine(int line);
    // The next taps, of lines or of words, go to this line.
    void tapFrom(int line);
    void beginWords(int line);
    bool writeChecked(const QString& path, const QString& text, bool replaceAgreed);
    QString suggestedPath(const QString& extension) const;
    // The save dialog until the user names a free file or agrees to replace
    // the one named; empty when cancelled.
    QString chooseTarget(const QString& extension, const QString& filter);
    LyricLook lookOfSong() const;
    void report(const QString& text);
    bool confirm(const QString& question);

    Board& main_;
    const WorkPaths& paths_;
    AudioPlayer player_;
    LyricDraft draft_;
    LineTiming lines_{&draft_};
    WordTiming words_;
    int wordLine_ = -1;
    bool wordMode_ = false;
    bool dirty_ = false;
    bool filling_ = false;
    QString songFile_;
    int songRow_ = -1;  // the album row of the song, -1 for another file
    QString songTitle_;  // the song's name, the title of a lyric without one
    QStringList shown_;  // the LRC lines the preview holds

    QComboBox* songs_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* artist_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QTableWidget* list_ = nullptr;
    LyricMakerPanel* panel_ = nullptr;
    QLabel* position_ = nullptr;
    QSlider* seekBar_ = nullptr;
    QPushButton* play_ = nullptr;
    QCheckBox* wordBox_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace kvm::audio
