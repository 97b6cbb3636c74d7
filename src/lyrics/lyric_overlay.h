#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "lyrics/lyric_look.h"
#include "drawing/frame_overlay.h"

namespace kvm {

class Board;
class Table;

// The lyric of music row `song`: the last lyric row whose binding token
// equals the song's; -1 for a song without one (token "wu").
int lyricRowOfSong(const Table& music, const Table& lyrics, int song);

// The LRC line over the album (`Label_LRC`). Songs follow each other by
// their frame counts (需要帧数); each frame shows the lines of its own moment
// in the song (lines stamped alike one under the other), drawn in the song's
// lyric row's look at 1920 x 1080.
class LyricOverlay : public FrameOverlay {
public:
    struct Song {
        int frames = 0;  // 需要帧数 of the music row
        int lyricRow = -1;
        // The lyric's timed rows; empty for a song without a lyric or whose
        // file could not be read.
        audio::LrcTable lines;
        audio::LrcTimeline timeline;  // of `lines`
    };

    // One entry per music row. A lyric shared by several songs is read
    // once; each file that cannot be opened adds a message naming it.
    static std::vector<Song> readSongs(const Table& music, const Table& lyrics, QStringList* problems);

    // Starts with the first song and an empty line.
    LyricOverlay(Board& main, Board& production, std::vector<Song> songs);

    // Keeps the lines clear of a band of the frame (the karaoke lines, when
    // both kinds are drawn): lines that would come nearer to it than the
    // first line's height go above it, that far away.
    void keepClearOf(const QRect& band);

    void paint(QPainter& painter) override;
    // The lyric-clock step, then the lyric-line step.
    void step(int albumFrame) override;

    // The lines shown, one label each; the first is the one a line without
    // a translation has.
    const std::vector<audio::LyricLabel>& labels() const { return labels_; }
    const audio::LyricLabel& label() const;
    // The parts of the frame the lines shown now take; none between lines.
    std::vector<QRect> shownAreas() const;
    int song() const { return song_; }  // 0-based music row
    int songFrames() const { return songFrames_; }
    bool running() const { return running_; }

private:
    void startSong();
    void showAt(long long ms);
    void publish();

    Board& main_;
    Board& production_;
    std::vector<Song> songs_;
    int song_ = 0;
    int songFrames_ = 0;
    bool running_ = false;
    std::vector<audio::LyricLabel> labels_;
    audio::LyricLook labelLook_;
    QStringList labelLines_;  // the lines as read; a label may hold only its visible part
    bool placed_ = false;
    QRect keepClear_;
    // The labels drawn once per line, the part inside the frame: a line stays
    // up for a second or more, and drawing its glyphs costs more than
    // copying them.
    QStringList inkedLines_;
    QFont inkedFont_;
    QColor inkedColour_;
    QRect inkArea_;
    QImage ink_;
};

}  // namespace kvm
