#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "lyrics/ksc_reader.h"
#include "lyrics/ksc_tables.h"

namespace kvm {

class Table;

// The karaoke window lays the two display lines out on an 800 x 450 panel
// that stands for the 1920 x 1080 frame.
constexpr int kKaraokePanelWidth = 800;
constexpr int kKaraokePanelHeight = 450;

// Where the display lines go on a frame of the given size: line A's top-left
// corner, line B's top and its distance from the right edge.
struct KaraokeLayout {
    int aLeft = 0;
    int aTop = 0;
    int bTop = 0;
    int bRightMargin = 20;
};
KaraokeLayout karaokeLayout(int frameWidth, int frameHeight);
// The same for display line labels `lineHeight` pixels high: line B goes
// below line A's label where the model would have them overlap, and both
// move up as far as line B would leave the frame.
KaraokeLayout karaokeLayout(int frameWidth, int frameHeight, int lineHeight);
// What a display line adds to its text: blanks after it and padding.
inline const QString kKaraokeTrailingBlanks = QStringLiteral("     ");
constexpr int kKaraokeLabelPadding = 10;

// How a karaoke row draws its lines: face, styles and size scaled from the
// panel to the frame, the colour before and after a unit is sung.
struct KaraokeStyle {
    QFont font;
    int size = 0;  // points on the frame
    QColor colour;
    QColor sungColour;
};
KaraokeStyle karaokeStyleOfRow(const QStringList& row, int frameWidth);

// One song's karaoke lines with the widths of their units in its font.
struct KaraokeSong {
    int frames = 0;     // 需要帧数 of the song's music row
    bool hasKaraoke = false;
    QString path;
    KaraokeStyle style;
    audio::KscFile file;
    // One per line: the font it is drawn in (the style's, or smaller for a
    // line that would not fit across the frame) and its units' widths in it.
    std::vector<QFont> fonts;
    std::vector<audio::KscUnitMeasures> measures;
};

// One entry per music row; song k gets karaoke row k when there is one
// (karaoke rows beyond the songs are not used). Files that cannot be opened
// and lines that cannot be read add one message each. Lines too wide for
// the frame are fitted to it (see karaoke_fit.h).
std::vector<KaraokeSong> readKaraokeSongs(const Table& music, const Table& karaoke, int frameWidth,
                                          QStringList* problems);

}  // namespace kvm
