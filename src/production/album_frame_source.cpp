#include "production/album_frame_source.h"

#include <QAtomicInt>
#include <chrono>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "album/photo_columns.h"
#include "core/board.h"
#include "core/work_paths.h"
#include "drawing/frame_size.h"
#include "production/album_overlays.h"
#include "production/album_plan.h"
#include "production/frame_compose.h"
#include "production/frame_renderer.h"
#include "production/production_table.h"
#include "templates/layered_package.h"
#include "templates/template_player.h"

namespace kvm {

namespace {

// Hand-over pictures kept: enough for seeking back and forth around the
// playing place, few enough that a long album costs no more than a short one.
constexpr size_t kKeptHandOvers = 12;
constexpr size_t kKeptPreviewHandOvers = 4;
// Frames a second, for telling playing on from a jump.
constexpr int kFramesPerSecondHint = 25;

QAtomicInt sourceCounter;

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

}  // namespace

AlbumFrameSource::AlbumFrameSource(std::unique_ptr<Board> main, std::unique_ptr<Board> production,
                                   const QString& programFolder, QSize size, QString lyricType)
    : main_(std::move(main)),
      production_(std::move(production)),
      paths_(std::make_unique<WorkPaths>(programFolder, main_.get())),
      size_(size.isValid() && !size.isEmpty() ? size : QSize(kFrameWidth, kFrameHeight)),
      lyricType_(std::move(lyricType)),
      player_(std::make_unique<TemplatePlayer>(size_)),
      scratch_(std::make_unique<TemplatePlayer>(size_)),
      frame_(size_, QImage::Format_RGB32) {
    // The starting picture of this source's templates: a file of its own
    // beside the shared one, so a production or another preview is not
    // disturbed; the working folders are emptied at every start.
    startFile_ = QDir(paths_->path(QStringLiteral("smxcwjj/tp_wjj/pic")))
                     .filePath(QStringLiteral("yulan_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(sourceCounter.fetchAndAddRelaxed(1)));
    // One file per player: the preload thread reads its own while this
    // thread writes another's.
    next_ = std::make_unique<TemplatePlayer>(size_);
    player_->setStartingPicture(startFile_ + QStringLiteral("_a.jpg"));
    scratch_->setStartingPicture(startFile_ + QStringLiteral("_b.jpg"));
    next_->setStartingPicture(startFile_ + QStringLiteral("_c.jpg"));
}

AlbumFrameSource::~AlbumFrameSource() {
    finishPreload();
    overlays_.clear();
    for (const auto* p : {player_.get(), scratch_.get(), next_.get()}) QFile::remove(p->startingPicture());
    player_.reset();
    scratch_.reset();
    next_.reset();
}

bool AlbumFrameSource::prepare() {
    error_.clear();
    problems_.clear();
    if (main_->table(photos::kPhotoTable).count() == 0) {
        error_ = QStringLiteral("没有相片，相册是空的。");
        return false;
    }
    QDir().mkpath(QFileInfo(startFile_).path());
    // The opening picture, as the production unpacks it; black when the
    // shipped package is missing or damaged.
    const QString unpacked = startFile_ + QStringLiteral("_opening");
    QImage opening;
    if (package::expandFile(paths_->path(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar")), unpacked,
                            package::kDefaultPictureDepth, nullptr)) {
        QImageReader reader(unpacked);
        if (reader.canRead()) {
            QFile f(unpacked);
            if (f.open(QIODevice::ReadOnly)) opening_ = f.readAll();
        }
    }
    QFile::remove(unpacked);
    if (opening_.isEmpty()) {
        QImage black(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
        black.fill(Qt::black);
        opening_ = jpegOf(black);
    }

    buildProductionTable(*main_, *production_, *paths_);
    const Table& rows = production_->table(kProductionTableCopy);
    movies_.clear();
    for (int r = 0; r < rows.count(); ++r) movies_ << rows.cell(r, kProductionMovie);
    const AlbumPlan plan = planAlbum(*main_, *paths_, FrameRenderer::kExtraFrames);
    if (!plan.ok) {
        error_ = plan.error;
        return false;
    }
    timeline_ = plan.timeline;
    notice_ = plan.notice;
    resetOverlays();
    return true;
}

QString AlbumFrameSource::movieOf(int instance) const {
    if (instance >= 0 && instance < movies_.size()) return movies_[instance];
    return paths_->path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou"), 1);
}

bool AlbumFrameSource::loadInstance(TemplatePlayer& player, int instance, const QByteArray& startPicture) {
    const QString movie = movieOf(instance);
    // The working folders may have been emptied since (an album opened).
    QDir().mkpath(QFileInfo(startFile_).path());
    QSaveFile start(player.startingPicture());
    if (!start.open(QIODevice::WriteOnly) || start.write(startPicture) != startPicture.size() || !start.commit()) {
        error_ = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(player.startingPicture()));
        errorDetail_ = start.errorString();
        return false;
    }
    if (!player.setMovie(movie)) {
        error_ = QStringLiteral("模板无法播放：%1").arg(QFileInfo(movie).fileName());
        errorDetail_ = player.error();
        return false;
    }
    player.setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
    if (player.getVariable(movie::kMarkerVariable) != movie::kMarkerValue) {
        error_ = QStringLiteral("模板不属于本软件：%1").arg(QFileInfo(movie).fileName());
        return false;
    }
    if (!waitForPictures(player, loadTimeoutMs, cancelled)) {
        error_ = QStringLiteral("模板的图片没有载入：%1").arg(QFileInfo(movie).fileName());
        errorDetail_ = player.error();
        return false;
    }
    return true;
}

bool AlbumFrameSource::mayShowStartAt(int instance, int templateFrame) const {
    LottieMovie movie;
    return !movie.load(movieOf(instance), nullptr) || movie.mayShowImageAt(QStringLiteral("picture_0"), templateFrame);
}

bool AlbumFrameSource::startDependsOnPrevious(int instance) {
    // Whether instance's hand-over picture shows any of its own starting
    // picture (which is the previous instance's hand-over).
    const auto known = dependsOnPrevious_.find(instance);
    if (known != dependsOnPrevious_.end()) return known->second;
    LottieMovie movie;
    bool depends = true;
    if (movie.load(movieOf(instance), nullptr))
        depends = movie.mayShowImageAt(QStringLiteral("picture_0"),
                                       timeline_.handOverFrameOf(instance));
    dependsOnPrevious_[instance] = depends;
    return depends;
}

bool AlbumFrameSource::startPictureOf(int instance, QByteArray* jpeg) {
    if (instance == 0 || timeline_.instanceCount() == 0) {
        *jpeg = opening_;
        return true;
    }
    const int previous = instance < 0 ? timeline_.instanceCount() - 1 : instance - 1;
    return handOverPicture(previous, jpeg);
}

bool AlbumFrameSource::pictureOfLoaded(TemplatePlayer& player, int instance, QByteArray* jpeg) {
    // The production hands over the template's picture at its last album
    // frame, without the overlays, through a JPEG of the whole frame.
    player.setFrameNum(timeline_.handOverFrameOf(instance));
    QImage composite(size_, QImage::Format_RGB32);
    composeFrame(player.frame(), {}, composite);
    const bool fullSize = composite.size() == QSize(kFrameWidth, kFrameHeight);
    if (fullSize) {
        *jpeg = jpegOf(composite);
    } else {
        // A preview needs no JPEG round trip (encoding and decoding it cost
        // more than drawing the frame): the picture goes over as a PNG
        // without compression (the template renderer reads PNG and JPEG
        // only), at the size the movie declares for it.
        QBuffer buffer(jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(0);
        writer.setQuality(100);
        if (!writer.write(composite.scaled(kFrameWidth, kFrameHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)))
            jpeg->clear();
    }
    if (jpeg->isEmpty()) {
        error_ = QStringLiteral("无法生成模板的过渡图片");
        return false;
    }
    handOvers_.emplace_front(instance, *jpeg);
    // Uncompressed pictures are large: a preview keeps fewer.
    while (handOvers_.size() > (fullSize ? kKeptHandOvers : kKeptPreviewHandOvers)) handOvers_.pop_back();
    return true;
}

bool AlbumFrameSource::handOverPicture(int instance, QByteArray* jpeg) {
    auto cached = [this](int i) -> const QByteArray* {
        for (auto it = handOvers_.begin(); it != handOvers_.end(); ++it) {
            if (it->first != i) continue;
            handOvers_.splice(handOvers_.begin(), handOvers_, it);
            return &handOvers_.front().second;
        }
        return nullptr;
    };
    if (const QByteArray* known = cached(instance)) {
        *jpeg = *known;
        return true;
    }
    if (loaded_ == instance && (loadedExact_ || !startDependsOnPrevious(instance)))
        return pictureOfLoaded(*player_, instance, jpeg);
    // Walk back to an instance whose hand-over does not show its starting
    // picture, whose starting picture is known, or to the first; then
    // forward again, each hand-over being the picture the next opens on.
    int first = instance;
    while (first > 0 && startDependsOnPrevious(first) && !cached(first - 1)) --first;
    QByteArray start = opening_;  // the first's own, or one its hand-over does not show
    if (first > 0 && startDependsOnPrevious(first)) start = *cached(first - 1);
    for (int i = first; i <= instance; ++i) {
        if (cancelled && cancelled()) {
            error_ = QStringLiteral("已取消");
            return false;
        }
        if (!loadInstance(*scratch_, i, start) || !pictureOfLoaded(*scratch_, i, &start)) return false;
    }
    *jpeg = start;
    return true;
}

void AlbumFrameSource::resetOverlays() {
    overlays_.clear();
    overlays_ = makeAlbumOverlays(*main_, *production_, *paths_, lyricType_, &problems_);
    problems_.removeDuplicates();
    // As after the first template's load: nothing shows until it starts.
    for (auto& o : overlays_) o->visible = o->started();
    overlayFrame_ = 0;
}

void AlbumFrameSource::moveOverlaysTo(int frame) {
    if (frame < overlayFrame_) resetOverlays();
    // Around every hand-over the renderer hides the overlays and shows
    // again those that have started.
    auto endsInstance = [this](int albumFrame) {
        const int instance = timeline_.instanceAt(albumFrame);
        return instance < timeline_.instanceCount() &&
               albumFrame == timeline_.instanceStart(instance) + timeline_.instanceFrames(instance) - 1;
    };
    for (int m = overlayFrame_; m < frame; ++m) {
        for (auto& o : overlays_) o->skip(m + 1);
        if (endsInstance(m))
            for (auto& o : overlays_) o->visible = o->started();
    }
    overlayFrame_ = frame;
}

const QImage* AlbumFrameSource::render(int frame) {
    error_.clear();
    errorDetail_.clear();
    if (timeline_.frameCount() == 0) {
        error_ = QStringLiteral("没有相片，相册是空的。");
        return nullptr;
    }
    frame = std::clamp(frame, 0, timeline_.frameCount() - 1);
    if (frame == 0) {
        // The encoder reads the frame file once before the first frame is
        // rendered: the album opens on the opening picture.
        QImage opening = QImage::fromData(opening_);
        if (opening.size() != size_)
            opening = opening.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame_ = opening.convertToFormat(QImage::Format_RGB32);
        return &frame_;
    }
    const int rendered = frame - 1;
    const AlbumTimeline::Place place = timeline_.locate(rendered);
    const QString startId = QStringLiteral("picture_0");
    if (place.instance != loaded_ || (!loadedExact_ && player_->mayShowImageAt(startId, place.templateFrame))) {
        if (takePreloaded(place.instance)) {
            loaded_ = place.instance;
            loadedExact_ = true;
        } else {
            // A jump into a template past the frames that show its starting
            // picture needs not the template before it: one load, not two.
            // The player remembers that its starting picture stands in, so
            // neither a frame that shows it nor its hand-over is drawn from it.
            QByteArray start = opening_;
            bool exact = place.instance == 0 || timeline_.instanceCount() == 0;
            if (!exact && mayShowStartAt(place.instance, place.templateFrame)) {
                if (!startPictureOf(place.instance, &start)) return nullptr;
                exact = true;
            }
            loaded_ = -2;
            if (!loadInstance(*player_, place.instance, start)) return nullptr;
            loaded_ = place.instance;
            loadedExact_ = exact;
        }
    }
    player_->setFrameNum(place.templateFrame);
    moveOverlaysTo(rendered);
    std::vector<FrameOverlay*> shown;
    for (auto& o : overlays_) shown.push_back(o.get());
    composeFrame(player_->frame(), shown, frame_);
    // Only while playing on: after a jump the next template may never come.
    const bool playingOn = frame > lastFrame_ && frame - lastFrame_ <= 3 * kFramesPerSecondHint;
    lastFrame_ = frame;
    if (preloadNext && playingOn && place.instance >= 0) preloadAfter(place.instance);
    return &frame_;
}

void AlbumFrameSource::finishPreload() {
    if (nextLoad_.valid()) nextLoad_.wait();
}

void AlbumFrameSource::preloadAfter(int instance) {
    const int target = instance + 1 < timeline_.instanceCount() ? instance + 1 : -1;
    if (nextInstance_ == target || nextFailed_ == target) return;
    // The picture the next one opens on is this one's hand-over, drawn
    // from the player that holds it.
    // A preload still running is not waited for here.
    if (nextLoad_.valid() && nextLoad_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    QByteArray start;
    if (loaded_ != instance || !handOverPicture(instance, &start)) return;
    finishPreload();
    nextInstance_ = -3;
    QSaveFile file(next_->startingPicture());
    if (!file.open(QIODevice::WriteOnly) || file.write(start) != start.size() || !file.commit()) return;
    TemplatePlayer* player = next_.get();
    const QString movie = movieOf(target);
    nextInstance_ = target;
    nextLoad_ = std::async(std::launch::async, [player, movie] { return player->loadNow(movie, 0); });
}

bool AlbumFrameSource::takePreloaded(int instance) {
    if (nextInstance_ != instance || !nextLoad_.valid()) return false;
    const bool ok = nextLoad_.get();
    nextInstance_ = -3;
    if (!ok) {
        nextFailed_ = instance;  // loaded again the plain way, which says why
        return false;
    }
    std::swap(player_, next_);
    return true;
}

int AlbumFrameSource::firstFrameOf(int instance) const {
    return 1 + (instance >= 0 && instance < timeline_.instanceCount() ? timeline_.instanceStart(instance)
                                                                        : timeline_.endingStart());
}

}  // namespace kvm
