// Times the start-up work (template library scan, expansion and
// classification, then the working-tree clean) over a library of 40
// templates, and compares it with the one-second budget of a start.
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int templates = 40;
    QTemporaryDir dir;
    kvm::WorkPaths paths(dir.path());
    // A movie of a realistic size: rlottie JSON of a few hundred kilobytes.
    const QByteArray movie = QByteArray("{\"v\":\"5.7.4\",\"layers\":[]}").repeated(8000);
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
        write(paths.path(kvm::library::kMovieFolder + name), kvm::package::wrap(movie, 23));
    }

    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        kvm::Board main(QStringLiteral("TForm1"));
        QElapsedTimer t;
        t.start();
        const auto report = kvm::library::load(main, paths);
        kvm::cleanWorkingTreeAtStart(paths);
        runs.push_back(t.nsecsElapsed() / 1e6);
        if (!report.problems.isEmpty() || main.table(kvm::library::kTemplateTable).count() != templates) {
            std::fprintf(stderr, "library did not load: %s\n", qPrintable(kvm::library::reportMessage(report)));
            return 1;
        }
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf("start-up work, %d templates: median %.1f ms (best %.1f, worst %.1f)\n", templates, median,
                runs.front(), runs.back());
    std::printf("per template: %.2f ms; share of a 1 s start budget: %.3f\n", median / templates, median / 1000.0);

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
