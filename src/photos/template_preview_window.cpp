/*
 * Runs the single-photo preview dialog. runCommand checks the row and shows its facts, then a
 * one-shot timer builds the preview folder and calls play(). The instance movie loads and waits
 * until its pictures are ready and the movie has sent picture_0, then plays by the clock at the
 * album's frame rate. Its last frame is saved as the start picture, and the ending movie is loaded
 * and played the same way, up to kEndingFrames. The board fields kExit, kReady and kFrameCounter
 * carry the stop request, the ready signal and the last frame shown between these steps.
 */
#include "photos/template_preview_window.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "templates/lottie_movie.h"
#include "templates/template_player.h"

namespace kvm {

namespace {

// Board fields of this dialog and the words written to them; tick() reads kExit and kReady to
// decide when to stop or start playing.
const QString kSelectedRow = QStringLiteral("Edit_xuangzhong");
const QString kFrameCounter = QStringLiteral("Edit_dangqian_zhengshuo_leijia");
const QString kReady = QStringLiteral("Edit_wancheng");
const QString kExit = QStringLiteral("Edit_Exit");
const QString kReadyWord = QStringLiteral("picture_0_wancheng");
const QString kPlaying = QStringLiteral("Play");
const QString kLeave = QStringLiteral("tuichuxunhuan");
// Tick interval once a movie plays; a tick draws only when the clock has reached a new frame.
constexpr int kStepMs = 10;

// A read-only caption and box in the right-hand column; the box sits 20 px below the caption's
// top, and NoFocus keeps it out of keyboard focus.
QLineEdit* field(QWidget* parent, const QString& caption, const char* name, int top) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(826, top, 150, 18);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(826, top + 20, 150, 24);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name, int top) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(826, top, 150, 32);
    return b;
}

}  // namespace

// The player and the composite image both take the size of the 800x450 preview area. The frame
// counter starts at -1, so the first frame of the instance is 0.
TemplatePreviewWindow::TemplatePreviewWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : SkinDialog(QStringLiteral("TForm34"), QStringLiteral("相片使用效果预览"), QSize(991, 522), parent),
      main_(main),
      paths_(paths),
      player_(std::make_unique<TemplatePlayer>(QSize(photos::preview::kAreaWidth, photos::preview::kAreaHeight))),
      composite_(photos::preview::kAreaWidth, photos::preview::kAreaHeight, QImage::Format_RGB32) {
    board().define(kSelectedRow, QString());
    board().define(kFrameCounter, QStringLiteral("-1"));
    board().define(kReady, QString());
    board().define(kExit, QString());

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("ScrollBox_mobanyuelan"));
    area_->setGeometry(12, 49, photos::preview::kAreaWidth, photos::preview::kAreaHeight);
    area_->setAutoFillBackground(true);
    QPalette black = area_->palette();
    black.setColor(QPalette::Window, Qt::black);
    area_->setPalette(black);
    image_ = new QLabel(area_);
    image_->setObjectName(QStringLiteral("Image_moban_yuanlan"));
    image_->setGeometry(0, 0, photos::preview::kAreaWidth, photos::preview::kAreaHeight);
    // Hidden until play() shows it; until then the black area shows.
    image_->hide();

    name_ = field(this, QStringLiteral("相片名称："), "suiEdit_mingcheng", 52);
    orientation_ = field(this, QStringLiteral("横照竖照："), "suiEdit_hengzhao_or_shuzhao", 102);
    type_ = field(this, QStringLiteral("相片类型："), "suiEdit_leixing", 152);
    number_ = field(this, QStringLiteral("相片序号："), "suiEdit_xunhao", 202);
    size_ = field(this, QStringLiteral("相片尺寸："), "suiEdit_chicun", 252);
    QPushButton* playButton = button(this, QStringLiteral("播放"), "suiButton_bofang", 370);
    QPushButton* stopButton = button(this, QStringLiteral("停止"), "suiButton_tingzhi", 414);
    QPushButton* backButton = button(this, QStringLiteral("返回"), "suiButton_fanhui", 458);
    connect(playButton, &QPushButton::clicked, this, &TemplatePreviewWindow::play);
    connect(stopButton, &QPushButton::clicked, this, &TemplatePreviewWindow::stop);
    connect(backButton, &QPushButton::clicked, this, [this] { reject(); });

    // Single shot at 1 ms: build() runs only after control returns to the event loop, so show()
    // takes effect first.
    setUpTimer_ = new QTimer(this);
    setUpTimer_->setObjectName(QStringLiteral("Timer_yulan_chushihua"));
    setUpTimer_->setSingleShot(true);
    setUpTimer_->setInterval(1);
    connect(setUpTimer_, &QTimer::timeout, this, &TemplatePreviewWindow::setUpTick);
    // One timer steps both movies; its interval is the pause of the movie
    // being stepped.
    stepTimer_ = new QTimer(this);
    stepTimer_->setObjectName(QStringLiteral("Timer_ShockwaveFlash_moban"));
    connect(stepTimer_, &QTimer::timeout, this, &TemplatePreviewWindow::tick);

    // The movie reports through the FSCommand picture_0 that it has its opening picture, and
    // tick() waits for this word in kReady.
    connect(player_.get(), &TemplatePlayer::OnFSCommand, this, [this](const QString& command, const QString&) {
        if (command == QLatin1String("picture_0")) board().setText(kReady, kReadyWord);
    });
}

TemplatePreviewWindow::~TemplatePreviewWindow() {
    // Closed by the program's end rather than by the user: the folder still goes.
    if (QFileInfo::exists(paths_.path(QStringLiteral("smxcwjj/wj_yl_xg_1")))) photos::preview::remove(paths_);
}

// The two main-board fields are written even when the call then refuses. A second request while
// the dialog is visible is refused, and a bad row only reports.
bool TemplatePreviewWindow::runCommand(int selectedRow) {
    main_.setText(QStringLiteral("Edit_Image_chakanxiangpian_T_or_F"), QStringLiteral("False"));
    main_.setText(QStringLiteral("Edit_shuangji_yulan_or_qitacaozuo"), QStringLiteral("shuangji_yulan"));
    if (isVisible()) return false;  // a preview is already open
    photos::preview::PhotoFacts facts;
    QString error;
    if (!photos::preview::photoFacts(main_, selectedRow, &facts, &error)) {
        say(error);
        return false;
    }
    facts_ = facts;
    board().setNumber(kSelectedRow, facts.row);
    image_->hide();
    image_->clear();
    name_->setText(facts.name);
    orientation_->setText(facts.orientation);
    type_->setText(facts.type);
    number_->setText(facts.number);
    size_->setText(facts.size);
    // Setting up starts only after the facts are on screen; setUpTick does the copying.
    stage_ = Stage::SettingUp;
    setUpTimer_->start();
    show();
    return true;
}

void TemplatePreviewWindow::setUpTick() {
    // Does nothing unless still setting up, so a timeout after the stage has left set-up is
    // ignored.
    if (stage_ != Stage::SettingUp) return;
    QString error;
    // No events are served while the copies are made: a "返回" in between
    // would remove the folder under the set-up. Scaling a few pictures is quick.
    if (!photos::preview::build(paths_, facts_, &error)) {
        stage_ = Stage::Idle;
        say(error);
        reject();
        return;
    }
    stage_ = Stage::Idle;
    play();
}

// stop() first ends any running play. The instance movie must exist, which means build() has run.
// The frame counter is reset and the start picture rewritten. After loading, 1 ms ticks poll for
// readiness.
void TemplatePreviewWindow::play() {
    if (main_.table(photos::kPhotoTable).count() == 0) {
        say(QStringLiteral("没有找到相片文件，不能预览效果！"));
        return;
    }
    stop();
    if (!QFileInfo(photos::preview::instanceMovie(paths_, facts_.folder)).isFile()) {
        // The set-up failed or has not run; there is nothing to play.
        say(QStringLiteral("预览文件不全，请关闭窗口后重新预览。"));
        return;
    }
    board().setText(kExit, kPlaying);
    image_->clear();
    image_->show();
    board().setText(kFrameCounter, QStringLiteral("-1"));
    QString error;
    if (!photos::preview::writeStartPicture(paths_, &error)) {
        abandon(error);
        return;
    }
    if (!loadMovie(photos::preview::instanceMovie(paths_, facts_.folder))) return;
    stage_ = Stage::LoadingInstance;
    stepTimer_->start(1);
}

void TemplatePreviewWindow::stop() {
    stepTimer_->stop();
    board().setText(kExit, kLeave);
    image_->hide();
    // A stop during set-up keeps the SettingUp stage, so setUpTick still builds and plays.
    if (stage_ != Stage::SettingUp) stage_ = Stage::Idle;
}

// The set-up timer and playback stop before the folder is removed, so nothing reads the files as
// they go.
void TemplatePreviewWindow::closeCommand() {
    setUpTimer_->stop();
    stop();
    stage_ = Stage::Idle;
    photos::preview::remove(paths_);
    closeDialog();
}

// kReady is cleared so that only this movie's picture_0 counts as ready. A movie without the
// marker value is refused. The player then seeks to its last frame and back to 0 and is stopped,
// and loadClock_ times the wait for readiness.
bool TemplatePreviewWindow::loadMovie(const QString& path) {
    board().setText(kReady, QString());
    const QString name = QFileInfo(path).fileName();
    if (!player_->setMovie(path)) {
        abandon(QStringLiteral("模板文件已损坏，不能预览效果：%1").arg(name));
        qWarning().noquote() << path << player_->error();
        return false;
    }
    player_->setVariable(QStringLiteral("xc_alpha"), QStringLiteral("0"));
    if (player_->getVariable(movie::kMarkerVariable) != movie::kMarkerValue) {
        abandon(QStringLiteral("模板不属于本软件，不能预览效果：%1").arg(name));
        return false;
    }
    player_->setFrameNum(player_->totalFrames());
    player_->setFrameNum(0);
    player_->stop();
    loadClock_.start();
    return true;
}

// While loading, each tick checks for a stop request, then for readiness, then for failure or
// timeout. While playing, each tick draws the frame the clock has reached.
void TemplatePreviewWindow::tick() {
    switch (stage_) {
        case Stage::LoadingInstance:
        case Stage::LoadingEnding: {
            if (board().is(kExit, kLeave)) {
                stop();
                return;
            }
            if (player_->picturesReady() && board().is(kReady, kReadyWord)) {
                const bool instance = stage_ == Stage::LoadingInstance;
                stage_ = instance ? Stage::Instance : Stage::Ending;
                // Looked at often; each look shows the frame the album's
                // clock has reached.
                playStart_ = board().number(kFrameCounter) + 1;
                playClock_.start();
                stepTimer_->start(kStepMs);
                // Runs once at once, so the first frame shows without waiting for the next tick.
                tick();
                return;
            }
            // A movie that is no longer loaded aborts at once, and one still not ready after
            // loadTimeoutMs aborts too; otherwise polling goes on.
            if (!player_->loaded()) {
                abandon(QStringLiteral("模板的图片无法读取，不能预览效果：%1").arg(QFileInfo(player_->movie()).fileName()));
                qWarning().noquote() << player_->error();
            } else if (loadClock_.elapsed() > loadTimeoutMs) {
                abandon(QStringLiteral("模板载入超时，不能预览效果：%1").arg(QFileInfo(player_->movie()).fileName()));
            }
            return;
        }
        case Stage::Instance:
        case Stage::Ending: {
            const bool instance = stage_ == Stage::Instance;
            const int total = player_->totalFrames();
            // For example, an instance of 120 frames ends at 119, and an ending of 250 frames at
            // min(250, 100) - 1 = 99. max() keeps last at least playStart_ for a movie of zero or
            // one frames.
            const int last = std::max(playStart_, (instance ? total : std::min(total, photos::preview::kEndingFrames)) - 1);
            const int frame = photos::preview::dueFrame(playClock_.elapsed(), playStart_, last);
            // At 25 frames a second a frame lasts 40 ms, so about four 10 ms ticks pass between
            // draws.
            if (frame > board().number(kFrameCounter)) {
                board().setNumber(kFrameCounter, frame);
                player_->setFrameNum(frame);
                showFrame();
            }
            if (frame < last) return;
            if (instance) {
                finishInstance();
            } else {
                // The last frame stays in view.
                stepTimer_->stop();
                stage_ = Stage::Finished;
            }
            return;
        }
        // Idle, SettingUp and Finished have nothing to step.
        default:
            stepTimer_->stop();
            return;
    }
}

// The composite is first cleared to opaque black, then the frame is drawn over it, so transparent
// parts show black; finishInstance saves this same image.
void TemplatePreviewWindow::showFrame() {
    {
        QPainter p(&composite_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(composite_.rect(), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, player_->frame());
    }
    image_->setPixmap(QPixmap::fromImage(composite_));
}

// The timer stops before the file is written and the next movie loads, so no tick sees the movie
// half changed. The counter is set to 0 and ticks return to 1 ms to poll the ending's readiness.
void TemplatePreviewWindow::finishInstance() {
    stepTimer_->stop();
    // The ending template starts from the instance's last frame.
    QImageWriter writer(photos::preview::startPicture(paths_), "jpeg");
    writer.setQuality(90);
    if (!writer.write(composite_)) {
        abandon(QStringLiteral("无法写入预览文件：%1")
                    .arg(QDir::toNativeSeparators(photos::preview::startPicture(paths_))));
        return;
    }
    if (!loadMovie(photos::preview::endingMovie(paths_))) return;
    board().setText(kFrameCounter, QStringLiteral("0"));
    stage_ = Stage::LoadingEnding;
    stepTimer_->start(1);
}

// Every failure during playback ends here. kExit is set to leave so that any later loading tick
// stops as well.
void TemplatePreviewWindow::abandon(const QString& text) {
    stepTimer_->stop();
    stage_ = Stage::Idle;
    board().setText(kExit, kLeave);
    say(text);
}

void TemplatePreviewWindow::say(const QString& text) {
    if (message) message(text);
}

// A label with no pixmap yields a null image.
QImage TemplatePreviewWindow::shownFrame() const {
    const QPixmap p = image_->pixmap();
    return p.isNull() ? QImage() : p.toImage();
}

// True only when the dialog, the black area and the frame label are all visible.
bool TemplatePreviewWindow::frameVisible() const { return isVisible() && area_->isVisible() && image_->isVisible(); }

int TemplatePreviewWindow::frameCounter() const { return board().number(kFrameCounter); }

}  // namespace kvm
