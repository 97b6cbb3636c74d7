// kalvimo-batch: makes an album from files named on the command line, through
// the same code as the window program.
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "app/board.h"
#include "app/fonts.h"
#include "app/main_board.h"
#include "app/single_instance.h"
#include "app/work_paths.h"
#include "app/working_tree.h"
#include "batch/batch_options.h"
#include "photos/photo_columns.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"

namespace {

void printTable(const kvm::Table& table, const QStringList& captions) {
    std::string out = captions.join(QLatin1Char('\t')).toStdString() + "\n";
    for (int r = 0; r < table.count(); ++r) {
        QStringList cells = table.row(r);
        while (cells.size() < captions.size()) cells << QString();
        out += cells.join(QLatin1Char('\t')).toStdString() + "\n";
    }
    std::fputs(out.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Tiles are drawn with fonts, which needs a GUI application; no window
    // is ever shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    kvm::batch::Options options;
    QString error;
    if (!kvm::batch::parseOptions(args, &options, &error)) {
        std::fprintf(stderr, "kalvimo-batch: %s\n%s", qPrintable(error), qPrintable(kvm::batch::usage()));
        return 2;
    }
    const QString folder = options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : QDir(options.programFolder).absolutePath();
    kvm::SingleInstance instance;
    if (!instance.acquire()) {
        std::fprintf(stderr, "kalvimo-batch: Kalvimo2017 is running; close it first.\n");
        return 3;
    }
    kvm::mapChineseFontFaces();

    kvm::Board main(QStringLiteral("TForm1"));
    kvm::Board window(QStringLiteral("TMainForm"));
    kvm::defineMainBoard(main);
    kvm::defineAddPhotosBoard(window);
    const kvm::WorkPaths paths(folder, &main);
    const kvm::library::Report report = kvm::library::load(main, paths);
    for (const QString& problem : report.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(problem));
    const QStringList failed = kvm::cleanWorkingTreeAtStart(paths);
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "kalvimo-batch: cannot create the working folder %s\n", qPrintable(failed.first()));
        return 1;
    }

    kvm::RandomDraws draws(options.seed ? *options.seed : static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    kvm::photos::PhotoImport import(main, window, paths, draws, kvm::photos::CropSettings{});
    const kvm::photos::ImportResult result = import.run(options.photos);
    for (const QString& line : result.skipped) std::fprintf(stderr, "kalvimo-batch: skipped %s\n", qPrintable(line));
    for (const QString& line : result.problems) std::fprintf(stderr, "kalvimo-batch: %s\n", qPrintable(line));
    if (result.added > 0) kvm::photos::copyFirstPhotoToExportFolders(main, paths);

    if (options.printTables) printTable(main.table(kvm::photos::kPhotoTable), kvm::photos::photoTableCaptions());
    kvm::cleanWorkingTreeAtExit(paths);
    return result.added > 0 ? 0 : 1;
}
