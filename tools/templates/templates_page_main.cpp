// Writes the page "网站模板" opens unless kalvimo.ini names another one: every
// installed template with a still of its movie, so the button is of use
// without a network. Also writes the default kalvimo.ini when there is none,
// so a setting changed in the program folder survives the next build.
//   kalvimo-templates-page PROGRAM_FOLDER
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/board.h"
#include "core/work_paths.h"
#include "shell/template_page.h"
#include "templates/template_library.h"
#include "templates_page.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "kalvimo-templates-page: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs in the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kalvimo-templates-page PROGRAM_FOLDER\n");
        return 2;
    }
    const QDir root(app.arguments().at(1));
    const kvm::WorkPaths paths(root.absolutePath());

    const QString ini = root.filePath(kvm::kSettingsFileName);
    if (!QFile::exists(ini) && !writeFile(ini, kvm::defaultSettingsText().toUtf8())) return 1;

    kvm::Board main(QStringLiteral("TForm1"));
    const auto report = kvm::library::load(main, paths);
    if (!report.problems.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(kvm::library::reportMessage(report)));
    const kvm::Table& table = main.table(kvm::library::kTemplateTable);

    const QString page = root.filePath(kvm::kDefaultTemplatePage);
    const QString stillFolderName = QStringLiteral("templates");
    QDir stills(QFileInfo(page).absolutePath() + QLatin1Char('/') + stillFolderName);
    // Stills of templates no longer installed must not linger.
    if (stills.exists()) {
        for (const QString& old : stills.entryList({QStringLiteral("*.jpg")}, QDir::Files)) stills.remove(old);
    } else if (!QDir().mkpath(stills.path())) {
        std::fprintf(stderr, "kalvimo-templates-page: cannot create %s\n", qPrintable(stills.path()));
        return 1;
    }

    QTemporaryDir work;
    std::vector<kvm::templates::PageCard> cards;
    int failures = 0;
    for (int r = 0; r < table.count(); ++r) {
        kvm::templates::PageCard card = kvm::templates::pageCard(table, r);
        QString error;
        const QImage still = kvm::templates::renderStill(table, r, work.path(), kvm::templates::kStillSize, &error);
        const QString name = QStringLiteral("%1.jpg").arg(r + 1, 3, 10, QLatin1Char('0'));
        if (still.isNull() || !still.save(stills.filePath(name), "JPG", 85)) {
            std::fprintf(stderr, "kalvimo-templates-page: no still for template %d (%s): %s\n", r + 1,
                         qPrintable(card.name), qPrintable(error));
            ++failures;
        } else {
            card.still = stillFolderName + QLatin1Char('/') + name;
        }
        cards.push_back(card);
    }
    if (!writeFile(page, kvm::templates::templatesPageHtml(cards).toUtf8())) return 1;
    std::printf("kalvimo-templates-page: %zu templates on %s\n", cards.size(), qPrintable(page));
    return failures == 0 ? 0 : 1;
}
