#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "drawing/frame_overlay.h"
#include "lyrics/karaoke_song.h"

namespace kvm {

class Board;

// The two karaoke display lines over the album. Each song's lines appear
// in the second before the second they are sung in, colour in unit by unit
// from their written start, to the frame, while they are sung
// (the sung colour drawn over the line, clipped to a width that grows every
// frame) and leave after the song's last line. Songs follow each other by
// their frame counts; every song after the first starts its karaoke clock
// 24 frames late.
class KaraokeOverlay : public FrameOverlay {
public:
    struct Label {
        QString text;
        QRect rect;
        bool shown = false;
    };
    // A display line: the line in its own colour and, over it, the same text
    // in the sung colour, as wide as the part sung so far.
    struct DisplayLine {
        Label base;
        Label sung;
    };

    KaraokeOverlay(Board& production, std::vector<KaraokeSong> songs, QSize frame);

    void paint(QPainter& painter) override;
    void step(int albumFrame) override;

    const DisplayLine& line(QChar letter) const { return lines_[letter == QLatin1Char('B') ? 1 : 0]; }
    int song() const { return song_; }  // 1-based, as karaoke row k goes with song k
    int songFrames() const { return frames_; }
    QString clock() const { return clock_; }
    bool colouring() const { return colouring_; }
    // The band of the frame the two display lines and their rims take in
    // any of the songs; empty without karaoke.
    QRect area() const;

private:
    int karaokeSongs() const;
    void loadSong();
    void emptyLabels();
    void appear(const QString& key);
    void scroll(long long ms);
    void startLine(int line);
    void colourIn();
    void publish();
    DisplayLine& lineOf(int line);
    struct Ink;
    const Ink& inkOf(int index, int style);

    Board& production_;
    std::vector<KaraokeSong> songs_;
    QSize frame_;
    KaraokeLayout layout_;

    int song_ = 1;
    int frames_ = 0;
    QString clock_ = QStringLiteral("00:00");
    // The line being sung, the entry being sung in it and the frames spent
    // in that entry; the line's entries' x-ends, frames and pixels per frame.
    int current_ = 0;
    int entry_ = 0;
    int entryFrames_ = 0;
    QString scrollKey_;
    bool colouring_ = false;
    std::vector<int> xEnds_;
    std::vector<int> entryLengths_;
    std::vector<int> pixelsPerFrame_;
    // Which lines of the song have been put up on their display line, and
    // which have started colouring in.
    std::vector<bool> appeared_;
    std::vector<bool> started_;
    DisplayLine lines_[2];
    // Each display line drawn once, in both colours, the first time it is
    // painted after it appeared: turning a line into outlined glyphs costs
    // far more than a frame may, and only the sung width changes from frame
    // to frame. `area` is the part of the frame the pictures cover.
    struct Ink {
        QString text;
        QRect rect;
        int style = -1;
        QRect area;
        QImage unsung;
        QImage sung;
    };
    Ink ink_[2];
};

}  // namespace kvm
