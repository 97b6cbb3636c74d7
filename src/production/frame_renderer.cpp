/*
 * Drives album production one frame at a time through three calls. prepare() resets the renderer's
 * fields on the production board, makes sure an opening picture exists, and builds the frame
 * budget and the video and audio lists. loadNextTemplate() loads the slot templates in table order
 * and then the ending template. renderFrame() places the player, composes the overlays over its
 * picture, hands the frame over or writes it, and advances the counters. The counters live as text
 * fields on the production board, which the player's command callback also writes. prepare()
 * leaves the template counter at -1, so the first loadNextTemplate() loads slot row 0.
 */
#include "production/frame_renderer.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "core/board.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "album/clock_text.h"
#include "production/album_plan.h"
#include "production/frame_compose.h"
#include "production/production_table.h"
#include "templates/template_player.h"
#include "templates/layered_package.h"


namespace kvm {

namespace {

// Renderer state on the production window's board.
const QString kTemplateCounter = QStringLiteral("Edit_moban_zhizuo_num");
// Frame within the playing template; -1 until its first frame is rendered.
const QString kFrameCounter = QStringLiteral("Edit_leijiazhen_num");
// "butongguo" while slot templates play, "tongguo" once the ending template is loaded; renderFrame
// hands over to a next template only in the first state.
const QString kEndingPlays = QStringLiteral("Edit_zuihoumoban_kaiguan");
// Written by the player's picture_0 command; loadNextTemplate clears it and then waits for it.
const QString kReady = QStringLiteral("Edit_wancheng");
// Frames rendered for the whole album, across every template.
const QString kAlbumFrames = QStringLiteral("Edit_Num");
const QString kAlbumClock = QStringLiteral("Edit_shijian");

}  // namespace

// The player renders at the full frame size, the size at which composeFrame copies rows without
// scaling.
FrameRenderer::FrameRenderer(Board& main, Board& production, const WorkPaths& paths)
    : main_(main),
      production_(production),
      paths_(paths),
      player_(std::make_unique<TemplatePlayer>(QSize(kWidth, kHeight))),
      composite_(kWidth, kHeight, QImage::Format_RGB32) {
    // Only the "picture_0" command is acted on and its argument is ignored; it marks the current
    // template's picture as loaded.
    QObject::connect(player_.get(), &TemplatePlayer::OnFSCommand, [this](const QString& command, const QString&) {
        if (command == QLatin1String("picture_0")) production_.setText(kReady, QStringLiteral("picture_0_wancheng"));
    });
}

FrameRenderer::~FrameRenderer() = default;

// Every frame goes to this one path; videoList_ repeats it once per budgeted frame, so the encoder
// reads it again after each render.
QString FrameRenderer::frameFile() const { return paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_1"), 2); }

// Any failure sets error_, so failed() turns true and every later renderFrame() returns false at
// once.
bool FrameRenderer::writeJpeg(const QImage& image, const QString& path) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (writer.write(image)) return true;
    error_ = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path));
    errorDetail_ = writer.errorString();
    return false;
}

bool FrameRenderer::copyFile(const QString& from, const QString& to) {
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    if (QFile::copy(from, to)) return true;
    error_ = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(to));
    return false;
}

bool FrameRenderer::prepare() {
    error_.clear();
    errorDetail_.clear();
    production_.setText(kTemplateCounter, QStringLiteral("-1"));
    production_.setText(kFrameCounter, QStringLiteral("-1"));
    production_.setText(kEndingPlays, QStringLiteral("butongguo"));
    production_.setText(kReady, QString());
    production_.setText(kAlbumFrames, QStringLiteral("0"));
    production_.setText(kAlbumClock, QString());

    // The opening picture; a black one stands in when the shipped package is
    // missing or damaged, so an album is still made.
    const QString opening = paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_0"), 2);
    // Both folders must exist before the package is expanded and before picture_0 is copied into
    // the second one.
    QDir().mkpath(paths_.path(QStringLiteral("smxcwjj/tp_load")));
    QDir().mkpath(paths_.path(QStringLiteral("smxcwjj/tp_wjj/pic")));
    // A package that expands into something that is not a readable image also gets the black
    // picture.
    if (!package::expandFile(paths_.path(QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar")), opening,
                             package::kDefaultPictureDepth, nullptr) ||
        !QImageReader(opening).canRead()) {
        QImage black(kWidth, kHeight, QImage::Format_RGB32);
        black.fill(Qt::black);
        if (!writeJpeg(black, opening)) return false;
    }
    // picture_0 is what the first template loads; the frame file gets it too, so it holds a valid
    // image before any frame is rendered.
    if (!copyFile(opening, paths_.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2)) ||
        !copyFile(opening, frameFile()))
        return false;
    composite_.fill(QColor(135, 206, 235));  // sky blue until the first capture

    // Cleared first, so a failed plan leaves no notice from an earlier run.
    notice_.clear();
    const int frames = buildProductionTable(main_, production_, paths_);
    const AlbumPlan plan = planAlbum(main_, paths_, kExtraFrames);
    if (!plan.ok) {
        error_ = plan.error;
        return false;
    }
    timeline_ = plan.timeline;
    notice_ = plan.notice;
    // Without a fitted timeline the album lasts the table's frames plus the ending's, e.g. 900 +
    // 100 = 1000.
    const int albumFrames = timeline_.fitted() ? timeline_.frameCount() : frames + kExtraFrames;
    // With no photos the budget is 0, so the video list stays empty.
    budget_ = main_.table(photos::kPhotoTable).count() == 0 ? 0 : albumFrames;
    if (budgetKnown) budgetKnown(budget_);
    videoList_.clear();
    for (int i = 0; i < budget_; ++i) {
        videoList_ << frameFile();
        if (progressStep) progressStep();
    }
    audioList_.clear();
    const Table& music = main_.table(QStringLiteral("ListView_daoru_yinyue"));
    // The fourth column of each music row becomes one audio list entry, in table order.
    for (int r = 0; r < music.count(); ++r) audioList_ << music.cell(r, 3);
    return true;
}

bool FrameRenderer::loadNextTemplate() {
    hideOverlays();
    const Table& slotRows = production_.table(kProductionTableCopy);
    // After prepare() the counter is -1, so the first call gives a = 0, the first slot row.
    const int a = production_.number(kTemplateCounter) + 1;
    production_.setNumber(kTemplateCounter, a);
    QString movie;
    if (a < slotRows.count()) {
        movie = slotRows.cell(a, kProductionMovie);
    } else {
        // Past the last slot row the ending plays. The last hand-over picture becomes its
        // picture_0. When there were no slot templates (a = 0), no hand-over picture exists yet,
        // so a failed copy is ignored and picture_0 keeps the opening picture.
        if (!copyFile(paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_1_2"), 2),
                      paths_.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2)) &&
            a > 0)
            return false;
        production_.setText(kEndingPlays, QStringLiteral("tongguo"));
        // Back to -1, so templateProgress() reports the ending as the last template.
        production_.setText(kTemplateCounter, QStringLiteral("-1"));
        movie = paths_.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou"), 1);
    }
    // Cleared before the movie loads, so only this template's picture_0 command can satisfy the
    // wait below.
    production_.setText(kReady, QString());
    if (!player_->setMovie(movie)) {
        error_ = QStringLiteral("模板无法播放：%1").arg(QFileInfo(movie).fileName());
        errorDetail_ = player_->error();
        return false;
    }
    player_->setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
    // A movie without the expected marker value is refused even though it played.
    if (player_->getVariable(movie::kMarkerVariable) != movie::kMarkerValue) {
        error_ = QStringLiteral("模板不属于本软件：%1").arg(QFileInfo(movie).fileName());
        return false;
    }
    // Seeking to the last frame and back leaves the player stopped on frame 0; renderFrame then
    // steps it with setFrameNum.
    player_->setFrameNum(player_->totalFrames());
    player_->setFrameNum(0);
    player_->stop();
    // Both a finished wait within loadTimeoutMs and the ready field are required; either failing
    // stops production.
    if (!waitForPictures(*player_, loadTimeoutMs) ||
        !production_.is(kReady, QStringLiteral("picture_0_wancheng"))) {
        error_ = QStringLiteral("模板的图片没有载入：%1").arg(QFileInfo(movie).fileName());
        errorDetail_ = player_->error();
        return false;
    }
    // The first renderFrame() then counts its frame as 0.
    production_.setText(kFrameCounter, QStringLiteral("-1"));
    showStartedOverlays();
    return true;
}

// isDetached() is true when composite_ is not shared, so it can be drawn into without a copy.
void FrameRenderer::takeUnheldComposite() {
    if (composite_.isDetached()) return;
    // The encoder still reads the last frame, which was handed over without
    // a copy: drawing into it would make QImage copy all of it first, so the
    // frame is drawn into a composite nobody holds any more.
    for (QImage& spare : spareComposites_) {
        if (spare.isDetached()) {
            // The encoder's thread let go of it; its reads come before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
            std::swap(spare, composite_);
            return;
        }
    }
    // Up to kMaxSpareComposites still-held frames are kept for reuse; beyond that the held one is
    // just let go and a fresh image is allocated.
    if (spareComposites_.size() < kMaxSpareComposites) spareComposites_.push_back(composite_);
    composite_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
}

void FrameRenderer::compose() {
    takeUnheldComposite();
    composeFrame(player_->frame(), overlays, composite_);
}

bool FrameRenderer::renderFrame() {
    // Once any error is set, no more frames are made.
    if (failed()) return false;
    if (pump) pump();
    const int shown = production_.number(kFrameCounter);
    // A fitted timeline maps the template and its next frame to a movie frame; otherwise the frame
    // counter is the movie frame itself.
    player_->setFrameNum(timeline_.fitted() ? timeline_.movieFrameAt(playingInstance(), shown + 1) : shown);
    compose();
    // The frame reaches the encoder in memory: writing and reading back a
    // JPEG would cost time and one more generation of JPEG loss. The file
    // is written only when nobody takes the frame, or for inspection. A
    // bitmap copy of every frame (tp_load_1_1) is read by nothing and would
    // cost about 40 ms of disk writes per frame.
    const bool handed = handFrame && handFrame(frameFile(), composite_);
    // Written when no handFrame took the frame, or when writeFrameFile asks for the file as well.
    if ((!handed || writeFrameFile) && !writeJpeg(composite_, frameFile())) return false;
    if (pump) pump();
    const int frame = production_.number(kFrameCounter) + 1;
    production_.setNumber(kFrameCounter, frame);
    const int albumFrames = production_.number(kAlbumFrames) + 1;
    production_.setNumber(kAlbumFrames, albumFrames);
    production_.setText(kAlbumClock, audio::clockText(albumFrames));
    // Overlays advance by the album-wide frame number, not the template's.
    for (FrameOverlay* o : overlays) o->step(albumFrames);

    // Reached on the template's last frame, e.g. frame 249 of a 250-frame template, and only while
    // slot templates play; the ending never hands over.
    if (frame == playingLength() - 1 && production_.is(kEndingPlays, QStringLiteral("butongguo"))) {
        // The hand-over picture is the template's last frame without overlays.
        hideOverlays();
        compose();
        composite_.save(paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_1_2_1"), 3), "BMP");
        // tp_load_1_2 goes into picture_0 for the next slot template. The ending branch of
        // loadNextTemplate copies the same file again.
        if (!writeJpeg(composite_, paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_1_2"), 2)) ||
            !copyFile(paths_.path(QStringLiteral("smxcwjj/tp_load/tp_load_1_2"), 2),
                      paths_.path(QStringLiteral("smxcwjj/tp_wjj/pic/picture_0"), 2)))
            return false;
        showStartedOverlays();
        return loadNextTemplate();
    }
    return true;
}

int FrameRenderer::playingInstance() const {
    // While the ending plays the template counter reads -1, which is the value returned then as
    // well.
    return production_.is(kEndingPlays, QStringLiteral("tongguo")) ? -1 : production_.number(kTemplateCounter);
}

int FrameRenderer::playingLength() const {
    const int instance = playingInstance();
    // The player's own length applies when there is no fitted timeline, while the ending plays, or
    // when the instance is beyond the timeline.
    if (!timeline_.fitted() || instance < 0 || instance >= timeline_.instanceCount()) return player_->totalFrames();
    return timeline_.instanceFrames(instance);
}

FrameRenderer::TemplateProgress FrameRenderer::templateProgress() const {
    TemplateProgress p;
    const Table* slotRows = production_.findTable(kProductionTableCopy);
    // Slot rows plus one for the ending, e.g. 3 rows give 4; an absent table gives 1.
    p.count = (slotRows ? slotRows->count() : 0) + 1;
    const int current = production_.number(kTemplateCounter);
    // The counter reads -1 while the ending template plays.
    p.number = current >= 0 ? current + 1 : p.count;
    p.frames = player_ ? playingLength() : 0;
    // Clamped to 0 through frames, so the counter's -1 before the first frame shows as 0.
    p.frame = std::clamp(production_.number(kFrameCounter) + 1, 0, std::max(0, p.frames));
    return p;
}

void FrameRenderer::hideOverlays() {
    for (FrameOverlay* o : overlays) o->visible = false;
}

// Overlays that have not started stay hidden until their own step() reports them started.
void FrameRenderer::showStartedOverlays() {
    for (FrameOverlay* o : overlays)
        if (o->started()) o->visible = true;
}

}  // namespace kvm
