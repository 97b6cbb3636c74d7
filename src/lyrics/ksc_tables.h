#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "lyrics/ksc_reader.h"

namespace kvm {
class Board;
}

namespace kvm::audio {

// Pixel width of a unit's text in the display font; the caller measures.
using UnitWidth = std::function<int(const QString& unit)>;

// Per-unit layout of one karaoke line. Unit u goes with duration entry u;
// a unit without an entry gets 0 ticks and 0 pixels per frame.
struct KscUnitMeasures {
    std::vector<int> widths;
    std::vector<int> xEnds;           // sum of the widths of units 1 ... u
    std::vector<int> pixelsPerFrame;  // width / frames of the entry, halves to even
    std::vector<int> displayTicks;    // entry ms x ticks per second / 1000, halves to even
};
KscUnitMeasures measureKscUnits(const KscLine& line, const UnitWidth& unitWidth, int ticksPerSecond);

// Board names of the karaoke window's tables.
inline const QString kKscLineTable = QStringLiteral("suiListView_KSC_2");
inline const QString kKscAppearKeys = QStringLiteral("suiListView_chuxianshijian");
inline const QString kKscHideKeys = QStringLiteral("suiListView_yinqushijian");
inline const QString kKscFramesGrid = QStringLiteral("suiListView_KSC_3");
inline const QString kKscUnitTextGrid = QStringLiteral("suiListView_KSC_4");
inline const QString kKscXEndGrid = QStringLiteral("suiListView_KSC_5");
inline const QString kKscDurationGrid = QStringLiteral("suiListView_KSC_6");
inline const QString kKscTicksGrid = QStringLiteral("suiListView_KSC_7");

// The line table (caption = start; end, text, durations, appear, hide and
// scroll keys, "A"/"B", processed text, three "0" search states) and the two
// key lists (appear keys, hide keys as captions, in line order).
void fillKscLineTable(Board& board, const KscFile& file);

// The five unit grids: row r is captioned r + 1, cell 1 + c belongs to line
// c; row 0 holds the line's count of duration entries (frames and duration
// grids) or units (text, x-end and tick grids), row u its entry or unit u.
// Grids have at least 100 rows and 100 line cells, all "0" where unused,
// and grow for longer files or lines.
void fillKscUnitGrids(Board& board, const KscFile& file, const UnitWidth& unitWidth, int ticksPerSecond);

}  // namespace kvm::audio
