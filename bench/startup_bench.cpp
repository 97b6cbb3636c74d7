// Times the start-up work (template library scan, expansion and
// classification, then the working-tree clean) over libraries of 40 and of
// 300 templates on disk, against the half-second goal of a start, and how it
// grows with the library.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/board.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"
#include "bench_paths.h"

namespace {

void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
}

// Writes a library of `templates` description and movie packages under
// `paths`' program folder.
void writeLibrary(const kvm::WorkPaths& paths, int templates) {
    // A movie of a realistic size: rlottie JSON of a few hundred kilobytes.
    const QByteArray movie = QByteArray("{\"v\":\"5.7.4\",\"layers\":[]}").repeated(8000);
    const QByteArray moviePackageBytes = kvm::package::wrap(movie, 23);
    const char* orientations[] = {"|heng|", "|shu|", "|shuheng|", "|heng|heng|", "|shu|shu|", "|heng|heng|heng|"};
    for (int i = 0; i < templates; ++i) {
        kvm::TemplateDescription d;
        d.type = QStringLiteral("模板%1").arg(i);
        d.orientations = QString::fromLatin1(orientations[i % 6]);
        d.slotCount = QString::number(kvm::slotItems(d.orientations).size());
        d.widths = d.heights = QStringLiteral("|0|");
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("150");
        const QString name = QStringLiteral("/mb_%1.rar").arg(i, 3, 10, QLatin1Char('0'));
        write(paths.path(kvm::library::kDescriptionFolder + name), kvm::package::wrap(d.toIniText().toUtf8(), 23));
        write(paths.path(kvm::library::kMovieFolder + name), moviePackageBytes);
    }
}

struct Timing {
    double median = 0, best = 0, worst = 0;
};

// The start-up work (library load and working-tree clean) of `runs` starts.
bool timeStartUp(const kvm::WorkPaths& paths, int templates, int runs, Timing* out) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        kvm::Board main(QStringLiteral("TForm1"));
        QElapsedTimer t;
        t.start();
        const auto report = kvm::library::load(main, paths);
        kvm::cleanWorkingTreeAtStart(paths);
        times.push_back(t.nsecsElapsed() / 1e6);
        if (!report.problems.isEmpty() || main.table(kvm::library::kTemplateTable).count() != templates) {
            std::fprintf(stderr, "library did not load: %s\n", qPrintable(kvm::library::reportMessage(report)));
            return false;
        }
    }
    std::sort(times.begin(), times.end());
    *out = {times[times.size() / 2], times.front(), times.back()};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The libraries live on the disk that holds the temporary folder (not a
    // RAM disk when TMPDIR points at one): what a start waits for there is
    // what users with a large library wait for.
    std::printf("libraries under %s\n", qPrintable(QDir::tempPath()));
    Timing small, large;
    for (const int templates : {40, 300}) {
        QTemporaryDir dir;
        kvm::WorkPaths paths(dir.path());
        writeLibrary(paths, templates);
        Timing t;
        if (!timeStartUp(paths, templates, templates > 100 ? 5 : 7, &t)) return 1;
        std::printf("start-up work, %d templates: median %.1f ms (best %.1f, worst %.1f); per template %.2f ms\n",
                    templates, t.median, t.best, t.worst, t.median / templates);
        (templates == 40 ? small : large) = t;
    }
    std::printf("300 against 40 templates: %.2f x the time for 7.5 x the templates (linear: 7.5); "
                "300 templates against the 500 ms goal: %.2f\n",
                large.median / small.median, large.median / 500.0);

    // The shipped library: the whole start-up load, and the part of it spent
    // proving that every movie package expands.
    const kvm::WorkPaths shipped{kvm::bench::builtProgramDir()};
    const QStringList movies = kvm::library::findPackages(shipped.path(kvm::library::kMovieFolder));
    if (movies.isEmpty()) {
        std::printf("no shipped library under %s\n", qPrintable(kvm::bench::builtProgramDir()));
        return 0;
    }
    std::vector<double> loads, checks;
    for (int run = 0; run < 7; ++run) {
        kvm::Board main(QStringLiteral("TForm1"));
        QElapsedTimer t;
        t.start();
        kvm::library::load(main, shipped);
        loads.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (const QString& movie : movies) {
            QString error;
            if (!kvm::library::movieExpands(movie, &error)) std::fprintf(stderr, "%s: %s\n", qPrintable(movie), qPrintable(error));
        }
        checks.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(loads.begin(), loads.end());
    std::sort(checks.begin(), checks.end());
    const double load = loads[loads.size() / 2], check = checks[checks.size() / 2];
    std::printf("shipped library, %d movies: start-up load median %.1f ms, of which movie checks %.1f ms (%.2f ms each);"
                " checks / load: %.2f\n",
                int(movies.size()), load, check, check / movies.size(), check / load);
    return 0;
}
