// Writes the shipped template library and the ending template into a
// program folder: kalvimo-templates PROGRAM_FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>

#include "catalogue.h"
#include "templates/lottie_json.h"
#include "templates/layered_package.h"
#include "templates/template_library.h"

namespace {

// Wraps the plain bytes at kTemplateDepth and writes them, creating the parent folder first. A
// failed open or a short write prints the path and returns false.
bool writePackage(const QString& path, const QByteArray& plain) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    const QByteArray packed = kvm::package::wrap(plain, kvm::package::kTemplateDepth);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(packed) != packed.size()) {
        std::fprintf(stderr, "kalvimo-templates: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Removes every mb_*.rar package first, so a shorter catalogue leaves no extra numbered files
// behind.
void removeOldPackages(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("mb_*.rar")}, QDir::Files)) dir.remove(name);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: kalvimo-templates PROGRAM_FOLDER\n");
        return 2;
    }
    // A slash is added here so the folder constants can be appended directly.
    const QString root = app.arguments().at(1) + QLatin1Char('/');
    const QString descriptions = root + kvm::library::kDescriptionFolder;
    const QString movies = root + kvm::library::kMovieFolder;
    removeOldPackages(descriptions);
    removeOldPackages(movies);
    const auto recipes = kvm::templates::catalogue();
    for (size_t i = 0; i < recipes.size(); ++i) {
        // Index 0 gives /mb_001.rar; using the same name in both folders pairs each description
        // with its movie.
        const QString name = QStringLiteral("/mb_%1.rar").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QByteArray movie = kvm::writeLottieJson(recipes[i].movie().toJson());
        // The first failed write ends the run with 1, leaving the packages already written in
        // place.
        if (!writePackage(descriptions + name, recipes[i].description().toIniText().toUtf8())) return 1;
        if (!writePackage(movies + name, movie)) return 1;
    }
    const QByteArray ending = kvm::writeLottieJson(kvm::templates::endingMovie().toJson());
    // The ending template goes to a fixed path outside the numbered library; the contact sheet
    // reads it from the same place.
    if (!writePackage(root + QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), ending)) return 1;
    std::printf("kalvimo-templates: %zu templates and the ending template written\n", recipes.size());
    return 0;
}
