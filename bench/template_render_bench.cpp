// Times painting one 1920 x 1080 template frame with two photo layers (and
// the starting picture) through the template player, against the 40 ms one
// album frame may take at 25 frames per second.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "catalogue.h"
#include "templates/lottie_json.h"
#include "templates/template_player.h"
#include "sample_pictures.h"

// Each qualifying recipe gets its own player, so the load time covers one movie and its pictures,
// and the frame loop shows the steady painting cost.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // The player is expected to find the movie and its slot pictures in this nested folder, with
    // the starting picture in the sibling pic folder.
    const QString folder = dir.path() + QStringLiteral("/tp_wjj/tp_wjj/tp_wjj_1");
    QDir().mkpath(folder);
    QDir().mkpath(dir.path() + QStringLiteral("/tp_wjj/pic"));
    kvm::templates::samplePhoto(QSize(1920, 1080), 1).save(dir.path() + QStringLiteral("/tp_wjj/pic/picture_0.rar"), "JPG", 90);

    int measured = 0;
    for (const auto& recipe : kvm::templates::catalogue()) {
        // Only recipes with exactly two photo slots are timed; the rest are skipped without
        // output.
        if (recipe.slotSizes.size() != 2) continue;
        for (size_t k = 0; k < recipe.slotSizes.size(); ++k) {
            // A slot without a stated size gets a full 1920 x 1080 picture.
            QSize s = recipe.slotSizes[k].isEmpty() ? QSize(1920, 1080) : recipe.slotSizes[k];
            // Slot pictures take sample numbers 2 and up, since 1 is already used for the starting
            // picture.
            kvm::templates::samplePhoto(s, static_cast<int>(k) + 2)
                .save(folder + QStringLiteral("/picture_%1.rar").arg(k + 1), "JPG", 90);
        }
        QFile f(folder + QStringLiteral("/w_j_1.rar"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(kvm::writeLottieJson(recipe.movie().toJson()));
        f.close();

        kvm::TemplatePlayer player(QSize(1920, 1080));
        QElapsedTimer load;
        load.start();
        // The load time includes waiting for the pictures; a failure of either step names the
        // recipe and ends the run with 1.
        if (!player.setMovie(f.fileName()) || !kvm::waitForPictures(player, 10000)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(recipe.type), qPrintable(player.error()));
            return 1;
        }
        const double loadMs = load.nsecsElapsed() / 1e6;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < player.totalFrames(); ++i) {
            player.setFrameNum(i);
            player.frame();
        }
        // Average over every frame, for example 100 frames in 800 ms gives 8 ms, which prints as
        // 0.20 of the 40 ms budget.
        const double perFrame = t.nsecsElapsed() / 1e6 / player.totalFrames();
        std::printf("%-12s load %6.1f ms, %5.2f ms per 1920x1080 frame, %.2f of the 40 ms frame budget\n",
                    qPrintable(recipe.type), loadMs, perFrame, perFrame / 40.0);
        ++measured;
    }
    // Exit status 1 means no two-slot recipe was found, so nothing was measured.
    return measured > 0 ? 0 : 1;
}
