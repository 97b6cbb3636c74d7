// How the photo area copes with a large album: 500 tiles (180 x 180 PNG
// pictures on disk) on an 1000 x 560 area.
//
//   tile_panel_bench [tiles=500]
// Prints the time of creating the tiles, of a full re-arrangement, of an
// area switch and of one scrolled repaint, each against its budget (50 ms,
// or one 60 Hz frame for the repaint), and the memory the tiles add.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "panels/media_area.h"
#include "panels/media_tile.h"
#include "album/photo_columns.h"

using namespace kvm;

namespace {

// Resident memory in kB, read from the VmRSS line of /proc; std::stol skips the spaces after the
// label and stops at the unit. Where the file or the line is missing this gives 0.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Nanoseconds are converted to fractional milliseconds, so short steps keep their precision.
double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The ratio is time over budget, for example 25 ms against 50 ms prints 0.50; above 1 means over
// budget.
void report(const char* what, double ms, double budget) {
    std::printf("%-28s %8.2f ms   budget %5.1f ms   ratio %.2f\n", what, ms, budget, ms / budget);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a chosen platform the widgets render offscreen, so the bench runs without a display;
    // a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric or non-positive argument becomes 1 tile, because atoi gives 0 for it.
    const int tiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    // The tile pictures are stored under this folder within the work folder that WorkPaths is
    // given.
    QDir().mkpath(folder + QStringLiteral("smxcwjj/tp_wj/tp_slt_1"));
    Board main(QStringLiteral("TForm1"));
    defineMainBoard(main);
    WorkPaths paths(folder, &main);
    Table& photos = main.table(photos::kPhotoTable);
    for (int i = 0; i < tiles; ++i) {
        QImage picture(180, 180, QImage::Format_RGB32);
        // Stepping the hue by 37 degrees gives neighbouring tiles clearly different colours, for
        // example tile 10 gets hue 10 * 37 % 360 = 10.
        picture.fill(QColor::fromHsv(i * 37 % 360, 160, 220));
        QPainter(&picture).drawText(picture.rect(), Qt::AlignCenter, QString::number(i + 1));
        picture.save(folder + QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(i + 1), "PNG");
        // Only the number and the name are filled; every other column stays empty.
        QStringList row(photos::kColumnCount);
        row[photos::kNumber] = QString::number(i + 1);
        row[photos::kName] = QStringLiteral("photo%1").arg(i + 1);
        photos.addRow(row);
    }

    QWidget window;
    window.resize(1000, 560);
    // Both areas share the same geometry and the music area is hidden, so showing one and hiding
    // the other is a real area switch.
    panels::MediaArea area(panels::Area::Photos, main, paths, &window);
    panels::MediaArea other(panels::Area::Music, main, paths, &window);
    area.setGeometry(0, 0, 1000, 560);
    other.setGeometry(0, 0, 1000, 560);
    other.hide();
    window.show();
    app.processEvents();
    // The baseline is taken after the window is shown and before any tiles exist, so the later
    // difference counts the tiles only.
    const long before = residentKb();

    QElapsedTimer t;
    t.start();
    area.rebuildTiles();
    const double create = msSince(t);
    t.restart();
    // repaint() paints immediately, so the timer covers the first paint of the tiles in view.
    window.repaint();
    const double firstPaint = msSince(t);

    t.restart();
    area.arrange();
    const double arrange = msSince(t);

    t.restart();
    area.hide();
    other.show();
    app.processEvents();
    other.hide();
    area.show();
    app.processEvents();
    // The interval covers two switches, away and back, so halving gives the cost of one.
    const double switchBoth = msSince(t) / 2;

    // Scroll through the whole album a screen at a time, repainting each.
    double worstRepaint = 0;
    int repaints = 0;
    std::vector<double> repaintTimes;
    // Each step moves the content up 280 pixels, half the 560-pixel height, until the top passes
    // the grid's overflow.
    for (int top = 0; top > -area.grid().overflow; top -= 280) {
        t.restart();
        area.setContentTop(top);
        window.repaint();
        repaintTimes.push_back(msSince(t));
        worstRepaint = std::max(worstRepaint, repaintTimes.back());
        ++repaints;
    }
    app.processEvents();
    const long after = residentKb();
    int loaded = 0;
    // The number of tiles that hold their picture shows how much of the measured memory comes from
    // pictures.
    for (int i = 0; i < area.tileCount(); ++i) loaded += area.tile(i)->pictureLoaded() ? 1 : 0;

    std::printf("%d tiles, area 1000 x 560\n", tiles);
    report("create tiles", create, 50);
    report("first paint (tiles in view)", firstPaint, 50);
    report("re-arrange", arrange, 50);
    report("area switch", switchBoth, 50);
    std::sort(repaintTimes.begin(), repaintTimes.end());
    // For an even count this takes the upper of the two middle times.
    report("median scrolled repaint", repaintTimes[repaintTimes.size() / 2], 16.7);
    std::printf("%-28s %8.2f ms   budget %5.1f ms   ratio %.2f  (%d repaints)\n", "worst scrolled repaint",
                worstRepaint, 16.7, worstRepaint / 16.7, repaints);
    // The kB difference is divided by 1024 to give MB, which is then compared with the 60 MB
    // budget.
    std::printf("memory added by the tiles   %8.1f MB   budget  60.0 MB   ratio %.2f  (%d pictures held)\n",
                (after - before) / 1024.0, (after - before) / 1024.0 / 60.0, loaded);
    return 0;
}
