#include "effect_frames.h"

#include <QDir>
#include <QMutex>

#include "content_files.h"
#include "effect.h"
#include "effects/effect_frame_format.h"

namespace kvm::content {

QString effectFolder(int k) {
    return QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/wj_x_g_c_l_%1").arg(k);
}

namespace {

// How many shown pixels one stored pixel spans, per effect in folder order.
// The five light effects are soft gradients with no edge finer than a few
// frame pixels: a quarter of the pixels along each side magnifies back to
// the same picture. The particles have small shapes with crisp rims and
// keep half. In the small editor preview half is enough for all.
constexpr int kProductionScale[] = {4, 4, 4, 4, 4, 2, 2, 2, 2, 2};
constexpr int kPreviewScale = 2;

// The painting is done with 16 bits a channel: the light effects are
// mostly faint, and faint colours kept in 8 premultiplied bits come back
// noisy when the PNG stores them unpremultiplied — noise that both looks
// grainy and does not compress.
QImage renderStored(const Effect& effect, int frame, QSize shown, int scale) {
    const QSize stored((shown.width() + scale - 1) / scale, (shown.height() + scale - 1) / scale);
    QImage image(stored, QImage::Format_RGBA64_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(double(shown.width()) / kFrameWidth / scale, double(shown.height()) / kFrameHeight / scale);
    effect.paint(p, double(frame) / kEffectFrames, frame);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The smallest rectangle holding every pixel that is not fully transparent
// (one transparent pixel when nothing is drawn).
QRect drawnPart(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

QByteArray frameFile(const Effect& effect, int frame, QSize shown, int scale) {
    const QImage stored = renderStored(effect, frame, shown, scale);
    const QRect part = drawnPart(stored);
    QImage file = stored.copy(part);
    file.setOffset(part.topLeft() * scale);
    if (scale > 1) file.setText(QLatin1String(effects::picture::kFrameScaleKey), QString::number(scale));
    return pngBytes(file);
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
    parallelFor(int(effects.size()) * perEffect, [&](int job) {
        const int k = job / perEffect;
        const bool production = job % perEffect < kEffectFrames;
        const int frame = job % kEffectFrames;
        const QString name = QStringLiteral("%1%2.png").arg(production ? "2_" : "").arg(frame + 1);
        const QString path = root.filePath(effectFolder(k + 1) + QLatin1Char('/') + name);
        const QByteArray bytes =
            production ? frameFile(*effects[k], frame, QSize(kFrameWidth, kFrameHeight), kProductionScale[k])
                       : frameFile(*effects[k], frame, QSize(kPreviewWidth, kPreviewHeight), kPreviewScale);
        QString err;
        if (!writeFile(path, bytes, &err)) {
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
