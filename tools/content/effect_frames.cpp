#include "effect_frames.h"

#include <QDir>
#include <QMutex>

#include "content_files.h"
#include "effect.h"

namespace kvm::content {

QString effectFolder(int k) {
    return QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/wj_x_g_c_l_%1").arg(k);
}

namespace {

QImage renderFrame(const Effect& effect, int frame, bool production) {
    const QSize size = production ? QSize(kFrameWidth, kFrameHeight) : QSize(kPreviewWidth, kPreviewHeight);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(double(size.width()) / kFrameWidth, double(size.height()) / kFrameHeight);
    effect.paint(p, double(frame) / kEffectFrames, frame);
    p.end();
    return image;
}

}  // namespace

bool writeEffectFrames(const QString& programDir, QString* error) {
    std::vector<std::unique_ptr<Effect>> effects;
    effects.push_back(makeLightLeaks());
    effects.push_back(makeBokeh());
    effects.push_back(makeSunRays());
    effects.push_back(makeVintageFilm());
    effects.push_back(makeLensFlare());
    effects.push_back(makeHearts());
    effects.push_back(makePetals());
    effects.push_back(makeSnow());
    effects.push_back(makeSparkles());
    effects.push_back(makeBubbles());

    const QDir root(programDir);
    const int perEffect = 2 * kEffectFrames;
    QMutex failures;
    QString firstError;
    // Production frames first in each effect's share of the jobs: they are
    // the slow ones, and starting them early balances the two workers.
    parallelFor(int(effects.size()) * perEffect, [&](int job) {
        const int k = job / perEffect;
        const bool production = job % perEffect < kEffectFrames;
        const int frame = job % kEffectFrames;
        const QString name = QStringLiteral("%1%2.png").arg(production ? "2_" : "").arg(frame + 1);
        const QString path = root.filePath(effectFolder(k + 1) + QLatin1Char('/') + name);
        QString err;
        if (!writeFile(path, pngBytes(renderFrame(*effects[k], frame, production)), &err)) {
            QMutexLocker lock(&failures);
            if (firstError.isEmpty()) firstError = err;
        }
    });
    if (!firstError.isEmpty()) {
        *error = firstError;
        return false;
    }
    return true;
}

}  // namespace kvm::content
