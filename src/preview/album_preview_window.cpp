/*
 * Shows the album as a playing preview: a PreviewRenderer draws frames from a copy of the board,
 * while AlbumSound keeps the clock that decides which frame is wanted. reload() copies the board
 * and starts a load; onLoaded() takes the frame count and template starts, rebuilds the sound and
 * asks for the first picture; onFrame() shows each picture and, for the first after a load, starts
 * the sound so both begin together. The tick timer turns the sound position into a wanted frame,
 * the edit timer reloads when the board's revision changes, and every renderer signal is dropped
 * unless its generation matches the current one.
 */
#include "preview/album_preview_window.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSizeGrip>
#include <QTimer>
#include <algorithm>

#include "album/clock_text.h"
#include "album/photo_columns.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/native_path.h"
#include "core/work_paths.h"
#include "drawing/frame_size.h"
#include "player/audio_player.h"
#include "preview/time_bar.h"
#include "production/album_plan.h"
#include "production/frame_renderer.h"
#include "production/production_table.h"

namespace kvm::preview {

namespace {

// The play tick, how often the sound is polled and the wanted frame updated; the edit check runs
// more slowly.
constexpr int kTickMs = 10;
constexpr int kEditCheckMs = 300;
// Heights placeWidgets() keeps above and below the picture area.
constexpr int kTitleHeight = 37;
constexpr int kControlsHeight = 76;
const QSize kDefaultSize(1000, 680);
const QSize kSmallestSize(560, 420);
const QString kUseBoth = QStringLiteral("shiyong_lrcksc");

// Frames and milliseconds convert through the player's frame rate; frameOfMs truncates, so at 25
// frames per second 999 ms would be frame 24.
qint64 msOfFrame(int frame) { return audio::frameMilliseconds(frame); }
int frameOfMs(qint64 ms) { return static_cast<int>(ms * audio::kFramesPerSecond / 1000); }

}  // namespace

// Takes the first size, smallest up, that covers the area in both directions: a 1100x600 area
// skips 960x540 and gets 1280x720. An area larger than all of them gets the last, full size.
QSize renderSizeFor(QSize area) {
    static const QSize sizes[] = {{640, 360}, {960, 540}, {1280, 720}, {kFrameWidth, kFrameHeight}};
    for (const QSize& s : sizes)
        if (s.width() >= area.width() && s.height() >= area.height()) return s;
    return sizes[3];
}

// The picture, as large as the area allows at 16:9, on black.
class PictureView : public QWidget {
public:
    explicit PictureView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("xiangce_yulan_huamian"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void show(const QImage& picture) {
        picture_ = picture;
        update();
    }
    // Scales the full frame size into the widget keeping its aspect ratio and centres it, leaving
    // black bars on the longer side.
    QRect pictureRect() const {
        const QSize fitted = QSize(kFrameWidth, kFrameHeight).scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }
    QString waiting;

protected:
    // The opaque-paint attribute means the whole rect must be filled here; the waiting text is
    // drawn only while the picture is null.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!picture_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(pictureRect(), picture_);
        } else if (!waiting.isEmpty()) {
            p.setPen(QColor(200, 200, 200));
            p.drawText(rect(), Qt::AlignCenter, waiting);
        }
    }

private:
    QImage picture_;
};

// Frameless and non-modal; the tick and edit timers start only in openAt(), the resize timer only
// in resizeEvent().
AlbumPreviewWindow::AlbumPreviewWindow(Board& main, const WorkPaths& paths, AlbumSound::PlayerFactory makePlayer,
                                       QWidget* parent)
    : SkinDialog(QStringLiteral("TForm_xiangce_yulan"), QStringLiteral("相册预览"), kDefaultSize, parent),
      main_(main),
      paths_(paths),
      makePlayer_(std::move(makePlayer)) {
    setModal(false);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(kSmallestSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kDefaultSize);

    picture_ = new PictureView(this);
    bar_ = new TimeBar(this);
    // The time bar seeks through the same path as the keys, so clamping and pending-frame handling
    // stay in one place.
    bar_->seekRequested = [this](int frame) { seekFrame(frame); };
    time_ = new QLabel(QStringLiteral("00:00 / 00:00"), this);
    time_->setObjectName(QStringLiteral("Label_xiangce_yulan_shijian"));
    photo_ = new QLabel(this);
    photo_->setObjectName(QStringLiteral("Label_xiangce_yulan_xiangpian"));
    play_ = new QPushButton(QStringLiteral("暂停"), this);
    play_->setObjectName(QStringLiteral("suiButton_xiangce_yulan_bofang"));
    // The keys belong to the window: Space must not click a focused button.
    play_->setFocusPolicy(Qt::NoFocus);
    connect(play_, &QPushButton::clicked, this, [this] { togglePlay(); });
    auto* grip = new QSizeGrip(this);
    grip->setObjectName(QStringLiteral("xiangce_yulan_daxiao"));
    setFocusPolicy(Qt::StrongFocus);

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &AlbumPreviewWindow::tick);
    editTimer_ = new QTimer(this);
    editTimer_->setInterval(kEditCheckMs);
    connect(editTimer_, &QTimer::timeout, this, &AlbumPreviewWindow::followEdits);
    resizeTimer_ = new QTimer(this);
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(250);
    // Resizes are debounced: 250 ms after the last one, a reload happens only when the
    // device-pixel area now maps to a different render size, resuming at the clock's frame.
    connect(resizeTimer_, &QTimer::timeout, this, [this] {
        if (isVisible() && renderSizeFor(picture_->size() * devicePixelRatio()) != renderSize_) reload(clockFrame());
    });
    placeWidgets();
}

AlbumPreviewWindow::~AlbumPreviewWindow() {
    timer_->stop();
    sound_.reset();
    renderer_.reset();
}

QString AlbumPreviewWindow::entryRefusal() const {
    const Table* photos = main_.findTable(photos::kPhotoTable);
    if (!photos || photos->count() == 0) return QStringLiteral("没有相片，请先添加相片，再预览相册。");
    return {};
}

// Returns -1 for a row out of range or a photo whose folder is not among the played templates. The
// timeline gives each instance's start, and the photo's folder is matched against the played
// folders in order; folders beyond the timeline's instance count are ignored.
int AlbumPreviewWindow::firstFrameOfPhoto(int row) const {
    const Table* photos = main_.findTable(photos::kPhotoTable);
    if (!photos || row < 0 || row >= photos->count()) return -1;
    const int folder = photos->cell(row, photos::kFolder).toInt();
    const std::vector<int> folders = playedTemplateFolders(main_);
    // As the album plays: fitted to its songs or not (their lengths are kept
    // once worked out, so this costs no decoding after the first time).
    const AlbumTimeline timeline = planAlbum(main_, paths_, FrameRenderer::kExtraFrames).timeline;
    // The album opens on its opening picture; templates follow from frame 1.
    for (size_t i = 0; i < folders.size() && int(i) < timeline.instanceCount(); ++i)
        if (folders[i] == folder) return 1 + timeline.instanceStart(int(i));
    return -1;
}

// A photo in no played template opens the album at frame 0.
void AlbumPreviewWindow::openAtPhoto(int row) { openAt(std::max(0, firstFrameOfPhoto(row))); }

// Refuses through message() when there are no photos. On first show the remembered size is
// applied, never below the smallest size. A window already open with a renderer only seeks and
// plays; otherwise the picture is cleared and the album loaded, with playAfterLoad_ starting it
// once the first picture arrives.
void AlbumPreviewWindow::openAt(int frame) {
    const QString refusal = entryRefusal();
    if (!refusal.isEmpty()) {
        if (message) message(refusal);
        return;
    }
    const bool wasOpen = isVisible();
    if (!wasOpen) {
        QSettings settings(settingsFile, QSettings::IniFormat);
        const QSize remembered = settingsFile.isEmpty() ? QSize() : settings.value(QStringLiteral("AlbumPreview/size")).toSize();
        if (remembered.isValid()) resize(remembered.expandedTo(kSmallestSize));
        show();
    }
    raise();
    activateWindow();
    setFocus();
    playAfterLoad_ = true;
    if (!wasOpen || !renderer_) {
        shown_ = QImage();
        shownFrame_ = -1;
        picture_->show(QImage());
        reload(frame);
    } else {
        seekFrame(frame);
        play();
    }
    timer_->start();
    editTimer_->start();
}

// Pauses the sound but keeps the wish to play in playAfterLoad_, records the board revision this
// load reflects, and takes the render size from the picture area in device pixels. The renderer
// and its connections are made once and kept until closeCommand(); each load hands it a fresh copy
// of the board, so later edits do not reach it.
void AlbumPreviewWindow::reload(int frame) {
    const bool wasPlaying = playing();
    if (sound_) sound_->pause();
    playAfterLoad_ = playAfterLoad_ || wasPlaying;
    pendingFrame_ = std::max(0, frame);
    revision_ = main_.tablesRevision();
    renderSize_ = renderSizeFor(picture_->size() * devicePixelRatio());
    if (!renderer_) {
        renderer_ = std::make_unique<PreviewRenderer>();
        connect(renderer_.get(), &PreviewRenderer::loaded, this, &AlbumPreviewWindow::onLoaded);
        connect(renderer_.get(), &PreviewRenderer::frameReady, this, &AlbumPreviewWindow::onFrame);
        connect(renderer_.get(), &PreviewRenderer::loadFailed, this, [this](int generation, const QString& error) {
            if (!renderer_ || generation != renderer_->generation()) return;
            // The album changed under the load (an album being opened
            // rebuilds the working files): load it again as it is now.
            if (main_.tablesRevision() != revision_) {
                reload(pendingFrame_);
                return;
            }
            pause();
            picture_->waiting = error;
            picture_->show(QImage());
            if (message) message(QStringLiteral("相册预览无法播放：%1").arg(error));
        });
        connect(renderer_.get(), &PreviewRenderer::frameFailed, this,
                [this](int generation, int frame, const QString& error) {
                    if (!renderer_ || generation != renderer_->generation()) return;
                    if (main_.tablesRevision() != revision_) {
                        reload(frame);
                        return;
                    }
                    // A template that cannot be played stops the preview where it is.
                    pause();
                    if (message) message(QStringLiteral("相册预览无法继续：%1").arg(error));
                });
    }
    auto copy = std::make_unique<Board>(main_.windowName());
    copyBoardContents(main_, *copy);
    // Taken at load time so folder indexes line up with the starts of the layout being loaded.
    folders_ = playedTemplateFolders(main_);
    picture_->waiting = QStringLiteral("正在载入相册……");
    renderer_->load(std::move(copy), paths_.folder(), renderSize_, kUseBoth);
}

// Clamps the pending frame into the new album, so 900 in a 600-frame album becomes 599, and builds
// the sound paused there.
void AlbumPreviewWindow::onLoaded(int generation, const AlbumLayout& layout) {
    if (!renderer_ || generation != renderer_->generation()) return;
    frames_ = layout.frames;
    starts_ = layout.starts;
    std::vector<int> marks(starts_.begin(), starts_.end());
    bar_->setAlbum(frames_, marks);
    if (!layout.problems.isEmpty() && message) message(layout.problems.join(QLatin1Char('\n')));
    const int frame = std::clamp(pendingFrame_, 0, std::max(0, frames_ - 1));
    rebuildSound(msOfFrame(frame), false);
    // The sound starts with the first picture, so both begin together.
    waitingForFirst_ = playAfterLoad_;
    playAfterLoad_ = false;
    wantedFrame_ = frame;
    renderer_->want(frame);
    showLabels(frame);
}

// Song files come from column 3 of the music table and are laid end to end; the sound lasts
// exactly the album's frames, so time after the last song passes in silence. Songs that cannot be
// measured are left out and their errors reported together.
void AlbumPreviewWindow::rebuildSound(qint64 atMs, bool playing) {
    QStringList files;
    const Table* music = main_.findTable(QStringLiteral("ListView_daoru_yinyue"));
    for (int r = 0; music && r < music->count(); ++r) files << music->cell(r, 3);
    QStringList problems;
    std::vector<SongSpan> songs = layOutSongs(files, &problems);
    sound_ = std::make_unique<AlbumSound>(std::move(songs), msOfFrame(frames_), makePlayer_);
    connect(sound_.get(), &AlbumSound::problem, this, [this](const QString& text) {
        if (message) message(text);
    });
    connect(sound_.get(), &AlbumSound::ended, this, [this] { play_->setText(QStringLiteral("播放")); });
    if (!problems.isEmpty() && message) message(problems.join(QLatin1Char('\n')));
    sound_->seek(atMs);
    if (playing) sound_->play();
    play_->setText(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

// The sound is seeked to the shown frame before it starts, so the clock begins at the picture
// actually drawn. While playing, tick() updates the labels, so here they change only when paused.
void AlbumPreviewWindow::onFrame(int generation, int frame, const QImage& picture) {
    if (!renderer_ || generation != renderer_->generation()) return;
    shown_ = picture;
    shownFrame_ = frame;
    picture_->show(picture);
    if (waitingForFirst_ && sound_) {
        waitingForFirst_ = false;
        sound_->seek(msOfFrame(frame));
        sound_->play();
        play_->setText(QStringLiteral("暂停"));
    }
    if (!playing()) showLabels(frame);
    if (pictureShown) pictureShown(frame);
}

// Waiting for the first picture counts as playing, so togglePlay() during a load pauses instead of
// asking to start again.
bool AlbumPreviewWindow::playing() const { return (sound_ && sound_->isPlaying()) || waitingForFirst_; }

// Before a load finishes the clock reads the frame the load will open at; afterwards the sound
// position is converted to a frame and clamped to the last one.
int AlbumPreviewWindow::clockFrame() const {
    if (!sound_ || frames_ == 0) return std::max(0, pendingFrame_);
    return std::clamp(frameOfMs(sound_->positionMs()), 0, frames_ - 1);
}

// Finds the last template start at or before the frame; the final entry of starts_ is the ending,
// so reaching it gives -1. With starts {1, 100, 250, 400}, frame 260 gives index 2 and frame 450
// gives index 3, the ending, so -1.
int AlbumPreviewWindow::playingInstance() const {
    const int frame = shownFrame_ >= 0 ? shownFrame_ : clockFrame();
    if (starts_.empty()) return -1;
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), frame);
    const int index = static_cast<int>(next - starts_.begin()) - 1;
    return index >= static_cast<int>(starts_.size()) - 1 ? -1 : index;
}

QString AlbumPreviewWindow::timeText() const { return time_->text(); }
QString AlbumPreviewWindow::photoText() const { return photo_->text(); }

// Lists every photo row, counted from 1, whose folder is the instance's template folder, with its
// file name; outside any template the ending text is shown. The label is set only when its text
// changes.
void AlbumPreviewWindow::showLabels(int frame) {
    bar_->setFrame(frame);
    time_->setText(audio::clockText(frame) + QStringLiteral(" / ") + audio::clockText(frames_));
    const int instance = playingInstance();
    QString text = QStringLiteral("片尾");
    if (instance >= 0 && instance < static_cast<int>(folders_.size())) {
        const Table* photos = main_.findTable(photos::kPhotoTable);
        QStringList names;
        QStringList rows;
        for (int r = 0; photos && r < photos->count(); ++r) {
            if (photos->cell(r, photos::kFolder).toInt() != folders_[static_cast<size_t>(instance)]) continue;
            rows << QString::number(r + 1);
            names << readableFileName(photos->cell(r, photos::kPath));
        }
        text = QStringLiteral("正在播放第 %1 张相片：%2").arg(rows.join(QStringLiteral("、")), names.join(QStringLiteral("、")));
    }
    if (photo_->text() != text) photo_->setText(text);
}

// poll() moves the sound between songs and to the album's end before the clock is read. Nothing is
// requested while waiting for the first picture, and a frame is asked for only when the clock has
// moved to a different one.
void AlbumPreviewWindow::tick() {
    if (!sound_ || !renderer_) return;
    sound_->poll();
    if (!playing()) return;
    if (waitingForFirst_) return;
    const int frame = clockFrame();
    if (frame != wantedFrame_) {
        wantedFrame_ = frame;
        renderer_->want(frame);
    }
    showLabels(frame);
}

void AlbumPreviewWindow::togglePlay() {
    if (playing()) pause();
    else play();
}

// Before a load ends play only records the wish; at the last frame the sound rewinds to 0 so the
// album starts over.
void AlbumPreviewWindow::play() {
    if (!sound_ || frames_ == 0) {
        playAfterLoad_ = true;
        return;
    }
    if (clockFrame() >= frames_ - 1) sound_->seek(0);
    sound_->play();
    play_->setText(QStringLiteral("暂停"));
}

// Clears both pending starts, so a load or first picture arriving later stays paused.
void AlbumPreviewWindow::pause() {
    waitingForFirst_ = false;
    playAfterLoad_ = false;
    if (sound_) sound_->pause();
    play_->setText(QStringLiteral("播放"));
    // The picture of the paused moment, not the last one drawn before it.
    if (renderer_ && sound_) {
        const int frame = clockFrame();
        if (frame != shownFrame_) {
            wantedFrame_ = frame;
            renderer_->want(frame);
        }
        showLabels(frame);
    }
}

// Before a load ends the frame is kept in pendingFrame_ for onLoaded(). Otherwise it is clamped,
// so -25 becomes 0, and the sound, the picture request and the labels move together.
void AlbumPreviewWindow::seekFrame(int frame) {
    if (!sound_ || frames_ == 0) {
        pendingFrame_ = std::max(0, frame);
        return;
    }
    frame = std::clamp(frame, 0, frames_ - 1);
    sound_->seek(msOfFrame(frame));
    wantedFrame_ = frame;
    renderer_->want(frame);
    showLabels(frame);
}

// The arrow keys step a second of frames; seekFrame() clamps at both ends.
void AlbumPreviewWindow::stepSeconds(int seconds) { seekFrame(clockFrame() + seconds * audio::kFramesPerSecond); }

// Has no effect while playing or while waiting for the first picture.
void AlbumPreviewWindow::stepFrames(int frames) {
    if (playing()) return;
    seekFrame(clockFrame() + frames);
}

// Reloads at the clock's frame when the board's revision moved since the last load; when the photo
// table is gone or empty the window closes and shows the refusal instead.
void AlbumPreviewWindow::followEdits() {
    if (!isVisible() || !renderer_) return;
    if (main_.tablesRevision() == revision_) return;
    if (main_.findTable(photos::kPhotoTable) == nullptr || main_.table(photos::kPhotoTable).count() == 0) {
        // Every photo was deleted: nothing is left to show.
        closeCommand();
        if (message) message(entryRefusal());
        return;
    }
    reload(clockFrame());
}

// Handled keys are accepted here; any other key goes to SkinDialog.
void AlbumPreviewWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Space: togglePlay(); break;
        case Qt::Key_Left: stepSeconds(-1); break;
        case Qt::Key_Right: stepSeconds(1); break;
        case Qt::Key_Comma: stepFrames(-1); break;
        case Qt::Key_Period: stepFrames(1); break;
        case Qt::Key_Home: seekFrame(0); break;
        // With no album loaded this is -1, which seekFrame() stores as pending frame 0.
        case Qt::Key_End: seekFrame(frames_ - 1); break;
        default: SkinDialog::keyPressEvent(e); return;
    }
    e->accept();
}

// The picture area takes all the height left after the title, the controls and an 8-pixel margin,
// never below 60 pixels; the bar and controls sit below it.
void AlbumPreviewWindow::placeWidgets() {
    const int w = width(), h = height();
    const int pictureHeight = std::max(60, h - kTitleHeight - kControlsHeight - 8);
    picture_->setGeometry(8, kTitleHeight, w - 16, pictureHeight);
    const int y = kTitleHeight + pictureHeight + 6;
    bar_->setGeometry(8, y, w - 16, 24);
    play_->setGeometry(16, y + 30, 80, 28);
    time_->setGeometry(106, y + 30, 110, 28);
    photo_->setGeometry(222, y + 30, w - 222 - 30, 28);
    if (auto* grip = findChild<QSizeGrip*>()) grip->setGeometry(w - 18, h - 18, 16, 16);
}

// Every resize restarts the single-shot timer, so a drag leads to one render-size check after it
// stops.
void AlbumPreviewWindow::resizeEvent(QResizeEvent* e) {
    SkinDialog::resizeEvent(e);
    placeWidgets();
    if (isVisible()) resizeTimer_->start();
}

void AlbumPreviewWindow::rememberSize() {
    if (settingsFile.isEmpty()) return;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("AlbumPreview/size"), size());
}

// Saves the size, stops all timers and destroys the sound and the renderer, then resets the load
// state so the next openAt() takes the full load path.
void AlbumPreviewWindow::closeCommand() {
    rememberSize();
    timer_->stop();
    editTimer_->stop();
    resizeTimer_->stop();
    sound_.reset();
    // Ends the drawing thread, giving up a load or a seek in progress.
    renderer_.reset();
    frames_ = 0;
    starts_.clear();
    shown_ = QImage();
    shownFrame_ = -1;
    waitingForFirst_ = false;
    playAfterLoad_ = false;
    closeDialog();
}

}  // namespace kvm::preview
