/*
 * Loads a template movie through LottieMovie, checks its marker variable and can redirect
 * "picture_0" to a file of the host's choosing. It then rewrites every picture whose size differs
 * from its declared box into a fitted JPEG copy. The rlottie animation is built lazily and renders
 * frames into one host-sized ARGB image that is reused for every frame. setMovie defers the build
 * to a zero-delay timer and then raises "picture_0". loadNow builds at once. generation_ lets a
 * timer callback from an earlier load see that it is stale.
 */
#include "templates/template_player.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <rlottie.h>

namespace kvm {

TemplatePlayer::TemplatePlayer(QSize hostSize, QObject* parent)
    : QObject(parent), hostSize_(hostSize), image_(hostSize, QImage::Format_ARGB32_Premultiplied) {
    // Starts transparent, so frame() called before any movie loads returns an empty picture.
    image_.fill(Qt::transparent);
}

TemplatePlayer::~TemplatePlayer() = default;

void TemplatePlayer::unload() {
    // Raising the generation makes any singleShot still pending from an earlier setMovie do
    // nothing.
    ++generation_;
    animation_.reset();
    movie_ = LottieMovie();
    valid_ = false;
    picturesReady_ = false;
    frame_ = 0;
    // -1 matches no frame, so the next frame() call renders.
    renderedFrame_ = -1;
    image_.fill(Qt::transparent);
}

bool TemplatePlayer::prepareMovie(const QString& path) {
    // Clearing first means a failed load leaves the player empty, with valid_ false.
    unload();
    error_.clear();
    auto fail = [&](const QString& why) {
        error_ = why;
        movie_ = LottieMovie();
        return false;
    };
    // load writes its own reason into error_, and fail keeps it.
    if (!movie_.load(path, &error_)) return fail(error_);
    if (movie_.variable(movie::kMarkerVariable) != movie::kMarkerValue)
        return fail(QStringLiteral("%1 is not a template movie of this program").arg(QFileInfo(path).fileName()));
    // The new path is made relative to the movie folder because asset paths are resolved against
    // that folder.
    if (!startingPicture_.isEmpty())
        movie_.replaceImageFile(QStringLiteral("picture_0"), QDir(movie_.folder()).relativeFilePath(startingPicture_));
    // This runs after the starting picture is swapped in, so the substituted file is checked and
    // fitted like the others.
    if (!fitPictures()) return fail(error_);
    return true;
}

bool TemplatePlayer::setMovie(const QString& path) {
    if (!prepareMovie(path)) return false;
    valid_ = true;

    // Pictures are decoded when the animation is built; the command tells
    // the host they are in, after the load call has returned.
    const quint64 gen = generation_;
    QTimer::singleShot(0, this, [this, gen] {
        // A stale generation or a failed load since setMovie means the command must not be raised
        // for this movie.
        if (gen != generation_ || !valid_) return;
        // When build fails, it clears valid_ itself. picturesReady_ then stays false and no
        // command follows.
        if (!build()) return;
        picturesReady_ = true;
        emit OnFSCommand(QStringLiteral("picture_0"), QString());
    });
    return true;
}

bool TemplatePlayer::loadNow(const QString& path, double alphaPercent) {
    if (!prepareMovie(path)) return false;
    // Opacity must be set before the build, because it is baked into the animation. A value of 150
    // becomes 100.
    movie_.setAlphaLayerOpacity(std::clamp(alphaPercent, 0.0, 100.0));
    valid_ = true;
    if (!build()) {
        valid_ = false;
        movie_ = LottieMovie();
        return false;
    }
    picturesReady_ = true;
    return true;
}

bool TemplatePlayer::fitPictures() {
    for (const movie::ImageAsset& asset : movie_.images()) {
        QImageReader reader(asset.fullPath);
        reader.setDecideFormatFromContent(true);
        // Reads only the header. A full decode happens only when the size differs from the
        // declared one.
        const QSize actual = reader.size();
        if (!QFileInfo(asset.fullPath).isFile() || !actual.isValid()) {
            error_ = QStringLiteral("picture %1 of %2 is missing or unreadable")
                         .arg(asset.relativePath, QFileInfo(movie_.path()).fileName());
            return false;
        }
        if (actual == asset.declaredSize) continue;
        // The movie draws a picture in a box of the declared size; a picture
        // of another size (a whole-frame slot holding a narrower photo) is
        // fitted into that box, centred over a soft, darkened copy of itself
        // that fills the rest of the box.
        QImage picture = reader.read();
        if (picture.isNull()) {
            error_ = QStringLiteral("picture %1 cannot be decoded: %2").arg(asset.relativePath, reader.errorString());
            return false;
        }
        const QSize boxSize = asset.declaredSize;
        QImage box(boxSize, QImage::Format_RGB32);
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Shrinks the picture to 1/24 of the box, at least 1 pixel, and scales it back up to make
        // a blurred backdrop. A 1920x1080 box goes through 80x45. The backdrop is expanded to
        // cover the box, so centring can give negative offsets that crop it.
        const QImage tiny = picture.scaled(std::max(1, boxSize.width() / 24), std::max(1, boxSize.height() / 24),
                                           Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QImage soft = tiny.scaled(boxSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((boxSize.width() - soft.width()) / 2, (boxSize.height() - soft.height()) / 2), soft);
        // An alpha of 140 out of 255 darkens the backdrop under the sharp picture.
        p.fillRect(box.rect(), QColor(0, 0, 0, 140));
        // A 600x800 photo in a 1920x1080 box becomes 810x1080, drawn at x = 555, y = 0.
        const QSize fitted = picture.size().scaled(boxSize, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((boxSize.width() - fitted.width()) / 2, (boxSize.height() - fitted.height()) / 2), fitted),
                    picture);
        p.end();
        const QString name = asset.id + QStringLiteral("_fit.rar");
        // Saved as JPEG despite the ".rar" name, because the format is passed explicitly. The
        // asset is then pointed at this file in the movie folder.
        if (!box.save(QDir(movie_.folder()).filePath(name), "JPG", 95)) {
            error_ = QStringLiteral("cannot write the fitted picture %1").arg(name);
            return false;
        }
        movie_.replaceImageFile(asset.id, name);
    }
    return true;
}

bool TemplatePlayer::build() {
    // Returns at once once built, so frame() can call it on every request.
    if (animation_) return true;
    const std::string json = movie_.toJson().toStdString();
    const std::string folder = QDir(movie_.folder()).absolutePath().toStdString() + "/";
    // No cache: the starting picture is a different file on every load.
    animation_ = rlottie::Animation::loadFromData(json, std::string(), folder, false);
    if (!animation_) {
        error_ = QStringLiteral("the renderer rejected %1").arg(QFileInfo(movie_.path()).fileName());
        valid_ = false;
        return false;
    }
    // A new animation has drawn nothing into image_ yet.
    renderedFrame_ = -1;
    return true;
}

void TemplatePlayer::setFrameNum(int frame) {
    // For a 120-frame movie, 500 becomes 119 and -3 becomes 0. With nothing loaded, every value
    // becomes 0.
    const int last = std::max(0, totalFrames() - 1);
    frame_ = std::clamp(frame, 0, last);
}

void TemplatePlayer::setVariable(const QString& name, const QString& value) {
    // Only the alpha layer variable is handled. Any other name, or a value that is not a number,
    // is ignored.
    if (!valid_ || name != movie::kAlphaLayer) return;
    bool ok = false;
    const double alpha = value.toDouble(&ok);
    if (!ok) return;
    // The animation is rebuilt only when the opacity change is reported and an animation already
    // exists. An unbuilt movie picks up the value at its later build.
    if (movie_.setAlphaLayerOpacity(std::clamp(alpha, 0.0, 100.0)) && animation_) {
        // The layer's opacity is part of the animation; build it anew.
        animation_.reset();
        build();
    }
}

QString TemplatePlayer::getVariable(const QString& name) const { return valid_ ? movie_.variable(name) : QString(); }

const QImage& TemplatePlayer::frame() {
    if (!valid_ || !build()) {
        image_.fill(Qt::transparent);
        return image_;
    }
    // Renders only when the frame has changed. The same image_ object is returned each time, so
    // its contents change under the caller's reference.
    if (renderedFrame_ != frame_) {
        // rlottie draws straight into image_'s pixel buffer, using bytesPerLine as the row stride.
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image_.bits()), static_cast<size_t>(image_.width()),
                                 static_cast<size_t>(image_.height()), static_cast<size_t>(image_.bytesPerLine()));
        animation_->renderSync(static_cast<size_t>(frame_), surface);
        renderedFrame_ = frame_;
    }
    return image_;
}

bool waitForPictures(TemplatePlayer& player, int timeoutMs, const std::function<bool()>& cancel) {
    QElapsedTimer clock;
    clock.start();
    // Fails early once the player is no longer loaded, for example after a failed build. Events
    // are pumped for up to 10 ms so the pending singleShot can run, with a short sleep in between
    // to avoid spinning.
    while (!player.picturesReady()) {
        if (!player.loaded() || clock.elapsed() > timeoutMs || (cancel && cancel())) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!player.picturesReady()) QThread::msleep(1);
    }
    return true;
}

}  // namespace kvm
