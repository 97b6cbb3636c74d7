// Build-time generator of the content shipped in the program folder.
//
//   kalvimo-content PROGRAM_DIR [pictures] [effects] [song]
//       writes the named kinds of content (all when none is named);
//   kalvimo-content --skins OUT_DIR
//       writes the six skin pictures as PNG files for a look at them.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

#include "ui/fonts.h"
#include "ui/skin_pictures.h"
#include "content_files.h"
#include "default_picture.h"
#include "effect_frames.h"
#include "sample_song.h"
#include "stock_pictures.h"

namespace {

using Writer = std::function<bool(const QString&, QString*)>;

// The "pictures" kind: the default picture, then the stock pictures; && skips the second writer
// once the first fails, leaving its error in place.
bool writePictures(const QString& dir, QString* error) {
    return kvm::content::writeDefaultPicture(dir, error) && kvm::content::writeStockPictures(dir, error);
}

// Writes six PNG files into dir, main_ and dialog_ for each of the three states, and returns false
// at the first write that fails.
bool writeSkins(const QString& dir, QString* error) {
    using kvm::skin::SkinState;
    const std::pair<const char*, SkinState> states[] = {
        {"normal", SkinState::Normal}, {"hover", SkinState::Hover}, {"pressed", SkinState::Pressed}};
    for (const auto& [name, state] : states) {
        const QDir out(dir);
        if (!kvm::content::writeFile(out.filePath(QStringLiteral("main_%1.png").arg(QLatin1String(name))),
                                     kvm::content::pngBytes(kvm::skin::mainSkin(state)), error) ||
            !kvm::content::writeFile(out.filePath(QStringLiteral("dialog_%1.png").arg(QLatin1String(name))),
                                     kvm::content::pngBytes(kvm::skin::dialogSkin(state)), error))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Headless by nature: it runs inside the build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kvm::mapChineseFontFaces();

    QStringList args = app.arguments().mid(1);
    // "--skins" counts only with exactly one directory after it; any other argument list beginning
    // with a dash gets the usage text and exit code 2.
    if (args.size() == 2 && args[0] == QLatin1String("--skins")) {
        QString error;
        if (!writeSkins(args[1], &error)) {
            std::fprintf(stderr, "kalvimo-content: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (args.isEmpty() || args[0].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: kalvimo-content PROGRAM_DIR [pictures] [effects] [song]\n"
                             "       kalvimo-content --skins OUT_DIR\n");
        return 2;
    }
    // The program folder is made absolute once and every writer gets that same path.
    const QString dir = QDir(args.takeFirst()).absolutePath();
    // std::map keeps the kinds sorted by name, so when none is named they run as effects,
    // pictures, song.
    const std::map<QString, Writer> writers = {{QStringLiteral("pictures"), writePictures},
                                               {QStringLiteral("effects"), kvm::content::writeEffectFrames},
                                               {QStringLiteral("song"), kvm::content::writeSampleSong}};
    if (args.isEmpty())
        for (const auto& entry : writers) args << entry.first;
    // Kinds run in the order given, and a kind named twice is written twice. An unknown kind ends
    // the run with code 2 and a failing writer with code 1, in both cases after the kinds before
    // it have been written.
    for (const QString& kind : args) {
        const auto writer = writers.find(kind);
        if (writer == writers.end()) {
            std::fprintf(stderr, "kalvimo-content: unknown kind of content \"%s\"\n", qPrintable(kind));
            return 2;
        }
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!writer->second(dir, &error)) {
            std::fprintf(stderr, "kalvimo-content: %s: %s\n", qPrintable(kind), qPrintable(error));
            return 1;
        }
        // The time printed covers this one kind only, since the clock restarts for each.
        std::printf("kalvimo-content: %s written in %.1f s\n", qPrintable(kind), clock.elapsed() / 1000.0);
    }
    return 0;
}
