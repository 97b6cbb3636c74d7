/*
 * Plays the album's songs end to end on one player while keeping an album clock that also runs
 * through silence. layOutSongs() places each measurable song after the previous one; AlbumSound
 * keeps the current song index, a paused position and a silent-clock origin. While a song plays
 * the position comes from the player, otherwise from the steady or injected clock since
 * openSongAt() last reset the origin. poll(), called regularly, moves on to the next song, starts
 * a song reached during silence, and stops at the album's end.
 */
#include "preview/album_sound.h"

#include <algorithm>

#include "media/mp3_length.h"
#include "player/audio_player.h"

namespace kvm::preview {

// Songs that fail to measure or measure zero are skipped without leaving a gap: lengths 180000 and
// 200000 ms give starts 0 and 180000.
std::vector<SongSpan> layOutSongs(const QStringList& files, QStringList* problems) {
    std::vector<SongSpan> songs;
    qint64 at = 0;
    for (const QString& file : files) {
        long long length = 0;
        QString error;
        if (!audio::measureMp3Length(file, &length, &error) || length <= 0) {
            if (problems) problems->append(error);
            continue;
        }
        songs.push_back({file, at, length});
        at += length;
    }
    return songs;
}

// Linear search over half-open spans, so a time exactly at a song's end belongs to the next song,
// and a time past all songs gives -1.
int songAt(const std::vector<SongSpan>& songs, qint64 ms) {
    for (size_t i = 0; i < songs.size(); ++i)
        if (ms >= songs[i].startMs && ms < songs[i].startMs + songs[i].lengthMs) return static_cast<int>(i);
    return -1;
}

AlbumSound::AlbumSound(std::vector<SongSpan> songs, qint64 albumMs, PlayerFactory makePlayer, QObject* parent)
    : QObject(parent), songs_(std::move(songs)), albumMs_(std::max<qint64>(0, albumMs)), makePlayer_(std::move(makePlayer)) {
    steady_.start();
}

AlbumSound::~AlbumSound() = default;

void AlbumSound::setSilentClock(std::function<qint64()> nowMs) { clock_ = std::move(nowMs); }

qint64 AlbumSound::silentNow() const { return clock_ ? clock_() : steady_.elapsed(); }

bool AlbumSound::hasSound() const { return playing_ && song_ >= 0 && player_ && player_->hasSound(); }

// When paused, the stored position; otherwise the song start plus the player's position, or the
// silent clock, clamped to the album.
qint64 AlbumSound::positionMs() const {
    if (!playing_) return pausedAt_;
    qint64 at = 0;
    if (song_ >= 0 && player_ && player_->isPlaying())
        at = songs_[static_cast<size_t>(song_)].startMs + player_->positionMs();
    else
        at = silentFromMs_ + (silentNow() - silentFromNow_);
    return std::clamp<qint64>(at, 0, albumMs_);
}

// The silent-clock origin is reset first, so any silence that follows counts from ms. The player
// is reopened only for a different song or when it is closed; a song that fails to open goes into
// failed_ so poll() does not retry it, and each distinct error text is emitted once.
void AlbumSound::openSongAt(qint64 ms, bool start) {
    silentFromMs_ = ms;
    silentFromNow_ = silentNow();
    const int index = songAt(songs_, ms);
    if (index < 0) {
        if (player_) player_->stop();
        song_ = -1;
        return;
    }
    const SongSpan& song = songs_[static_cast<size_t>(index)];
    if (!player_) player_ = makePlayer_();
    if (song_ != index || !player_->isOpen()) {
        QString why;
        if (!player_->open(song.file, &why)) {
            // The song's time passes in silence; the pictures go on.
            song_ = -1;
            failed_.insert(index);
            if (!shownProblems_.contains(why)) {
                shownProblems_ << why;
                emit problem(why);
            }
            return;
        }
        song_ = index;
    }
    player_->seek(ms - song.startMs);
    if (start) player_->play();
}

void AlbumSound::play() {
    if (playing_) return;
    // Playing from the album's end starts over at 0.
    if (pausedAt_ >= albumMs_) pausedAt_ = 0;
    playing_ = true;
    openSongAt(pausedAt_, true);
}

void AlbumSound::pause() {
    if (!playing_) return;
    pausedAt_ = positionMs();
    playing_ = false;
    if (player_) player_->pause();
}

// While paused only the stored position moves; while playing the player is paused before
// reopening, so the old song stops before the new position is opened.
void AlbumSound::seek(qint64 ms) {
    ms = std::clamp<qint64>(ms, 0, albumMs_);
    if (!playing_) {
        pausedAt_ = ms;
        return;
    }
    if (player_) player_->pause();
    openSongAt(ms, true);
}

// When a song stops playing, the clock moves to its end time, which songAt() maps to the next song
// or to silence. Once the position reaches albumMs_ play ends with the position stored there, so
// the next play() restarts from 0.
void AlbumSound::poll() {
    if (!playing_) return;
    if (song_ >= 0 && player_ && !player_->isPlaying()) {
        // The song played out: the next one starts where it ended.
        const SongSpan& song = songs_[static_cast<size_t>(song_)];
        const qint64 end = song.startMs + song.lengthMs;
        song_ = -1;
        if (end < albumMs_) openSongAt(end, true);
        else openSongAt(albumMs_, false);
    } else if (song_ < 0) {
        // In silence a song may begin (a song that could not be opened ends).
        const qint64 now = positionMs();
        const int next = songAt(songs_, now);
        if (next >= 0 && !failed_.count(next)) openSongAt(now, true);
    }
    if (positionMs() >= albumMs_) {
        pausedAt_ = albumMs_;
        playing_ = false;
        if (player_) player_->pause();
        emit ended();
    }
}

}  // namespace kvm::preview
