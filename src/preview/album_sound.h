#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace kvm::audio {
class AudioPlayer;
}

namespace kvm::preview {

// One song of the album's sound: where it starts on the album's clock and
// how long it plays.
struct SongSpan {
    QString file;
    qint64 startMs = 0;
    qint64 lengthMs = 0;
};

// The album's songs one after another from 0, as the production lays
// them, measured as the album measures them. Songs that cannot be measured
// are left out and named in `problems`.
std::vector<SongSpan> layOutSongs(const QStringList& files, QStringList* problems);

// The index of the song playing at `ms`, or -1 after the last one.
int songAt(const std::vector<SongSpan>& songs, qint64 ms);

// The album's sound and its clock: the songs through the program's one
// sound player, opened one after the other, then silence to the album's
// end. The clock follows the samples the device has played while a song
// plays (so pictures follow what is heard) and a steady clock in silence.
class AlbumSound : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<audio::AudioPlayer>()>;

    AlbumSound(std::vector<SongSpan> songs, qint64 albumMs, PlayerFactory makePlayer, QObject* parent = nullptr);
    ~AlbumSound() override;

    void play();
    void pause();
    // Moves the clock (playing or not) to `ms` of the album.
    void seek(qint64 ms);
    qint64 positionMs() const;
    qint64 albumMs() const { return albumMs_; }
    bool isPlaying() const { return playing_; }
    // Whether a song goes to a sound device now.
    bool hasSound() const;
    const std::vector<SongSpan>& songs() const { return songs_; }

    // Moves to the next song when one has played out and stops at the
    // album's end; the window's timer calls it.
    void poll();

    // The silent clock reads this (ms, steady); tests put their own here.
    void setSilentClock(std::function<qint64()> nowMs);

signals:
    void ended();
    void problem(const QString& text);

private:
    void openSongAt(qint64 ms, bool start);
    qint64 silentNow() const;

    std::vector<SongSpan> songs_;
    qint64 albumMs_ = 0;
    PlayerFactory makePlayer_;
    std::unique_ptr<audio::AudioPlayer> player_;
    int song_ = -1;  // the song open in player_
    bool playing_ = false;
    qint64 pausedAt_ = 0;
    qint64 silentFromMs_ = 0;    // album time where the silent clock started
    qint64 silentFromNow_ = 0;   // its reading then
    std::function<qint64()> clock_;
    QElapsedTimer steady_;
    QStringList shownProblems_;
    std::set<int> failed_;  // songs that could not be opened
};

}  // namespace kvm::preview
