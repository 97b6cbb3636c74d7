/*
 * Writes the KSC lines into the board tables the karaoke window reads by name. measureKscUnits
 * turns one line's units into widths, running right edges, pixels per frame and display ticks.
 * fillKscLineTable writes one row per line plus parallel appear and hide key lists.
 * fillKscUnitGrids rebuilds the five unit grids with one cell per line, taking the x-end and tick
 * values from measureKscUnits.
 */
#include "lyrics/ksc_tables.h"

#include <QStringList>
#include <algorithm>

#include "core/board.h"

namespace kvm::audio {

namespace {

constexpr int kMinimumGridSize = 100;

// Every row gets its caption plus `lines` cells of "0", so later setCell calls only overwrite: 100
// rows and 100 lines give 100 rows of 101 cells.
Table& freshGrid(Board& board, const QString& name, int rows, int lines) {
    Table& grid = board.table(name);
    grid.clear();
    for (int r = 0; r < rows; ++r) {
        QStringList cells(lines + 1, QStringLiteral("0"));
        cells[0] = QString::number(r + 1);
        grid.addRow(cells);
    }
    return grid;
}

}  // namespace

KscUnitMeasures measureKscUnits(const KscLine& line, const UnitWidth& unitWidth, int ticksPerSecond) {
    KscUnitMeasures m;
    int x = 0;
    for (int u = 0; u < line.units.size(); ++u) {
        const int width = unitWidth(line.units[u]);
        x += width;
        m.widths.push_back(width);
        m.xEnds.push_back(x);
        const bool timed = u < int(line.frames.size());
        // A unit sung in no frame is coloured all at once.
        const int frames = timed ? line.frames[size_t(u)] : 0;
        // Example: widths 30 and 40, frames 12 and 0, milliseconds 500 and 20, 1000 ticks per
        // second. That gives xEnds 30 and 70, pixelsPerFrame 2 (30/12 = 2.5 halves to even) and
        // 40, displayTicks 500 and 20.
        m.pixelsPerFrame.push_back(!timed ? 0 : frames > 0 ? int(roundHalfEven(width, frames)) : width);
        m.displayTicks.push_back(
            timed ? int(roundHalfEven(static_cast<long long>(line.milliseconds[size_t(u)]) * ticksPerSecond, 1000))
                  : 0);
    }
    return m;
}

void fillKscLineTable(Board& board, const KscFile& file) {
    Table& lines = board.table(kKscLineTable);
    Table& appear = board.table(kKscAppearKeys);
    Table& hide = board.table(kKscHideKeys);
    // All three are cleared first, so an empty file leaves them empty and their rows stay in step
    // line for line.
    lines.clear();
    appear.clear();
    hide.clear();
    const QString zero = QStringLiteral("0");
    for (const KscLine& l : file.lines) {
        lines.addRow({l.start, l.end, l.text, l.durations, l.appearKey, l.hideKey, l.scrollKey, QString(l.displayLine),
                      l.processedText, zero, zero, zero});
        appear.addRow({l.appearKey});
        hide.addRow({l.hideKey});
    }
}

void fillKscUnitGrids(Board& board, const KscFile& file, const UnitWidth& unitWidth, int ticksPerSecond) {
    int longest = 0;
    for (const KscLine& l : file.lines) longest = std::max({longest, int(l.units.size()), int(l.frames.size())});
    // Row 0 holds the count, so a line of 120 units needs 121 rows.
    const int rows = std::max(kMinimumGridSize, longest + 1);
    const int lineCells = std::max(kMinimumGridSize, int(file.lines.size()));
    Table& frames = freshGrid(board, kKscFramesGrid, rows, lineCells);
    Table& durations = freshGrid(board, kKscDurationGrid, rows, lineCells);
    Table& texts = freshGrid(board, kKscUnitTextGrid, rows, lineCells);
    Table& xEnds = freshGrid(board, kKscXEndGrid, rows, lineCells);
    Table& ticks = freshGrid(board, kKscTicksGrid, rows, lineCells);

    for (int c = 0; c < int(file.lines.size()); ++c) {
        const KscLine& line = file.lines[size_t(c)];
        // Cell 0 is the row caption, so line c lands in cell c + 1.
        const int cell = c + 1;
        const QString entries = QString::number(line.frames.size());
        frames.setCell(0, cell, entries);
        durations.setCell(0, cell, entries);
        for (int e = 0; e < int(line.frames.size()); ++e) {
            frames.setCell(e + 1, cell, QString::number(line.frames[size_t(e)]));
            // durationEntries has exactly one entry per frames value, since readLine either
            // converts every entry or skips the line.
            durations.setCell(e + 1, cell, line.durationEntries[e]);
        }
        const KscUnitMeasures m = measureKscUnits(line, unitWidth, ticksPerSecond);
        const QString units = QString::number(line.units.size());
        texts.setCell(0, cell, units);
        xEnds.setCell(0, cell, units);
        ticks.setCell(0, cell, units);
        for (int u = 0; u < line.units.size(); ++u) {
            texts.setCell(u + 1, cell, line.units[u]);
            xEnds.setCell(u + 1, cell, QString::number(m.xEnds[size_t(u)]));
            ticks.setCell(u + 1, cell, QString::number(m.displayTicks[size_t(u)]));
        }
    }
}

}  // namespace kvm::audio
