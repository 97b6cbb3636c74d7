#pragma once

#include <QFont>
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
// frame) and leave after the song's last line. A line holds its display line
// until it has been sung: the next one waits for a display line whose line
// is done (its own, or the other when that one is free first), and colours
// as far as its singing has got when it comes up. Songs follow each other
// by their frame counts; every song after the first starts its karaoke
// clock 24 frames late. Everything shown is a function of the steps taken.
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
        QFont font;  // the line's: its row's, or smaller to fit the frame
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
    // The parts of the frame the display lines shown now take, rims
    // included.
    std::vector<QRect> shownAreas() const;

private:
    int karaokeSongs() const;
    void loadSong();
    void emptyLabels();
    void putUp(int line, int slot);
    void appear();
    void colour();
    void publish();
    // Frames of line `line` sung by the end of this frame (0 before its
    // start) and whether it is sung to its end.
    int sungFrames(int line) const;
    bool sung(int line, int extraFrames = 0) const;
    struct Ink;
    const Ink& inkOf(int index, int style);

    Board& production_;
    std::vector<KaraokeSong> songs_;
    QSize frame_;
    KaraokeLayout layout_;

    int song_ = 1;
    int frames_ = 0;
    QString clock_ = QStringLiteral("00:00");
    // The line last started and where it is: its entry being sung, the
    // frames spent in that entry.
    int current_ = 0;
    int entry_ = 0;
    int entryFrames_ = 0;
    QString scrollKey_;
    bool colouring_ = false;
    bool hidden_ = false;  // the song's lines have left
    // Per line of the song: the frame its colouring starts on and the
    // frames its entries end after (running sums).
    std::vector<int> startFrame_;
    std::vector<std::vector<int>> entryEnds_;
    int nextLine_ = 0;  // the first line not yet put up (or passed over)
    int lastSlot_ = -1;  // the display line the last line went up on
    int holder_[2] = {-1, -1};  // the line each display line shows
    DisplayLine lines_[2];
    // Each display line drawn once, in both colours, the first time it is
    // painted after it appeared: turning a line into outlined glyphs costs
    // far more than a frame may, and only the sung width changes from frame
    // to frame. `area` is the part of the frame the pictures cover.
    struct Ink {
        QString text;
        QRect rect;
        int style = -1;
        QFont font;
        QRect area;
        QImage unsung;
        QImage sung;
    };
    Ink ink_[2];
};

}  // namespace kvm
