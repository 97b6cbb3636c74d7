#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "player/audio_player.h"
#include "lyrics/lrc_timeline.h"
#include "lyrics/lyric_look.h"
#include "ui/skin_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kvm::audio {

class LyricPanel;

// mm:ss of a play position: whole seconds, minutes as they come (not kept
// below 60), each at least two digits.
QString previewTimeText(qint64 milliseconds);

// The music preview ("音乐预览", `TForm28`) and the lyric preview ("歌词预览",
// `TForm29`): one window twice. A song and a lyric are chosen freely from
// the album's tables, the song plays and the LRC lines come and go on a
// black panel in the chosen lyric's look. Bindings play no part.
class AudioPreviewWindow : public SkinDialog {
    Q_OBJECT
public:
    enum class Mode { Music, Lyric };

    AudioPreviewWindow(Mode mode, Board& main, AudioPlayer::Output output = AudioPlayer::Output::Device,
                       QWidget* parent = nullptr);
    ~AudioPreviewWindow() override;

    // Where messages for the user go (the main window's message box).
    std::function<void(const QString&)> message;

    // The entry: refuses with a message when the album lacks what the
    // preview needs, else prepare() and shows the window modally.
    void run();
    // The entry's checks; the message to show, empty when the window may open.
    QString entryRefusal() const;
    // Refills the choices and clears the fields, nothing chosen, nothing
    // playing; the music preview also empties the timed lyric table, so no
    // lines of a lyric read earlier appear over a song.
    void prepare();

    void chooseSong(int row);
    void chooseLyric(int row);
    void playCommand();
    void stopCommand();  // "停止播放"
    void closeCommand() override;
    // One timer tick: position, lyric lookup, end of the song.
    void tick();

    Mode mode() const { return mode_; }
    AudioPlayer& player() { return *player_; }
    QString positionText() const;
    QString lengthText() const;
    QString lyricText() const;
    // The look the current line is drawn in, on the 679 x 390 panel.
    LyricLabel lyricLabel() const;
    // Every line shown: a line and the translations stamped alike.
    std::vector<LyricLabel> lyricLabels() const;
    bool timerRunning() const;
    int songChoice() const { return song_; }
    int lyricChoice() const { return lyric_; }

private:
    void say(const QString& text);
    void showLyric(const QStringList& lines);
    bool startSong();

    Mode mode_;
    Board& main_;
    std::unique_ptr<AudioPlayer> player_;
    int song_ = -1;
    int lyric_ = -1;
    bool toldNoSound_ = false;
    LrcTimeline timeline_;  // of the chosen lyric

    QComboBox* songs_;
    QComboBox* lyrics_;
    QLineEdit* songEcho_;
    QLineEdit* lyricEcho_;
    QLabel* position_;
    QLabel* length_;
    LyricPanel* panel_;
    QPushButton* play_;
    QTimer* timer_;
};

}  // namespace kvm::audio
