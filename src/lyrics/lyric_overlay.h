#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "lyrics/lrc_reader.h"
#include "lyrics/lyric_look.h"
#include "drawing/frame_overlay.h"

namespace kvm {

class Board;
class Table;

// The lyric of music row `song`: the last lyric row whose binding token
// equals the song's; -1 for a song without one (token "wu").
int lyricRowOfSong(const Table& music, const Table& lyrics, int song);

// The LRC line over the album (`Label_LRC`). Songs follow each other by
// their frame counts (需要帧数); each song's lyric is looked up against the
// song's own clock and drawn in its lyric row's look at 1920 x 1080.
class LyricOverlay : public FrameOverlay {
public:
    struct Song {
        int frames = 0;  // 需要帧数 of the music row
        int lyricRow = -1;
        // The lyric's timed rows; empty for a song without a lyric or whose
        // file could not be read.
        audio::LrcTable lines;
    };

    // One entry per music row. A lyric shared by several songs is read
    // once; each file that cannot be opened adds a message naming it.
    static std::vector<Song> readSongs(const Table& music, const Table& lyrics, QStringList* problems);

    // Starts with the first song and an empty line.
    LyricOverlay(Board& main, Board& production, std::vector<Song> songs);

    // Keeps the line clear of a band of the frame (the karaoke lines, when
    // both kinds are drawn): a line that would come nearer to it than its
    // own height goes above it, that far away.
    void keepClearOf(const QRect& band);

    void paint(QPainter& painter) override;
    // The lyric-clock step, then the lyric-line step.
    void step(int albumFrame) override;

    const audio::LyricLabel& label() const { return label_; }
    int song() const { return song_; }  // 0-based music row
    int songFrames() const { return songFrames_; }
    bool running() const { return running_; }

private:
    void startSong();
    void show(const QString& text);
    void publish();

    Board& main_;
    Board& production_;
    std::vector<Song> songs_;
    int song_ = 0;
    int songFrames_ = 0;
    bool running_ = false;
    audio::LyricLabel label_;
    audio::LyricLook labelLook_;
    QString labelLine_;  // the line as read; the label may hold only its visible part
    QRect keepClear_;
    // The label drawn once per line, the part inside the frame: a line stays
    // up for a second or more, and drawing its glyphs costs more than
    // copying them.
    audio::LyricLabel inked_;
    QRect inkArea_;
    QImage ink_;
};

}  // namespace kvm
