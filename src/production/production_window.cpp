#include "production/production_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "core/board.h"
#include "production/progress_text.h"

namespace kvm {

ProductionWindow::ProductionWindow(Board& main, const WorkPaths& paths, QWidget* parent)
    : SkinDialog(QStringLiteral("TfrmMain"), QStringLiteral("制作相册"), QSize(600, 300), parent),
      main_(main),
      paths_(paths) {
    auto* nameLabel = new QLabel(QStringLiteral("文件名:"), this);
    nameLabel->setObjectName(QStringLiteral("Label7"));
    nameLabel->setGeometry(30, 56, 60, 24);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("suiEdit_baocunwenjianming"));
    name_->setReadOnly(true);
    name_->setGeometry(90, 56, 360, 24);
    auto* openNow = new QPushButton(QStringLiteral("打开保存位置"), this);
    openNow->setObjectName(QStringLiteral("suiButton2"));
    openNow->setGeometry(460, 56, 110, 24);
    // The frames made of the album's frames.
    overall_ = new QProgressBar(this);
    overall_->setObjectName(QStringLiteral("ProgressBar1"));
    overall_->setGeometry(30, 96, 540, 22);
    // How far the template that plays now has come, named beside it.
    templateLabel_ = new QLabel(this);
    templateLabel_->setObjectName(QStringLiteral("Label_dangqian_moban"));
    templateLabel_->setGeometry(30, 121, 150, 16);
    activity_ = new QProgressBar(this);
    activity_->setObjectName(QStringLiteral("ProgressBar2"));
    activity_->setRange(0, 1);
    activity_->setTextVisible(false);
    activity_->setGeometry(180, 124, 390, 10);
    frames_ = new QLabel(this);
    frames_->setObjectName(QStringLiteral("Label_zhizuo_zhenshu"));
    frames_->setGeometry(30, 140, 260, 18);
    timeLeft_ = new QLabel(this);
    timeLeft_->setObjectName(QStringLiteral("Label_shengyu_shijian"));
    timeLeft_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLeft_->setGeometry(290, 140, 280, 18);
    openWhenDone_ = new QCheckBox(QStringLiteral("完成后打开保存文件夹"), this);
    openWhenDone_->setObjectName(QStringLiteral("CheckBox_daikai_wenjianjia"));
    openWhenDone_->setGeometry(30, 164, 260, 24);
    // Where the finished album is, or that the run was stopped.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label_zhizuo_jieguo"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the album's place and its disc image's (three lines or more).
    status_->setGeometry(30, 192, 420, 96);
    stop_ = new QPushButton(QStringLiteral("停止制作"), this);
    stop_->setObjectName(QStringLiteral("suiButton1"));
    stop_->setGeometry(460, 200, 110, 30);
    // The conversion log is working state, kept out of sight.
    log_ = new QListWidget(this);
    log_->setObjectName(QStringLiteral("lstProgress"));
    log_->hide();

    startTimer_ = new QTimer(this);
    startTimer_->setObjectName(QStringLiteral("Timer1"));
    startTimer_->setSingleShot(true);
    completionTimer_ = new QTimer(this);
    completionTimer_->setObjectName(QStringLiteral("Timer2"));
    completionTimer_->setSingleShot(true);
    connect(startTimer_, &QTimer::timeout, this, &ProductionWindow::startTick);
    connect(completionTimer_, &QTimer::timeout, this, &ProductionWindow::completionTick);
    connect(stop_, &QPushButton::clicked, this, [this] {
        if (finished_) accept();
        else stopCommand();
    });
    connect(openNow, &QPushButton::clicked, this, [this] { openFolder(QFileInfo(output_).absolutePath()); });
    openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
}

ProductionWindow::~ProductionWindow() = default;

ProductionWindow::Result ProductionWindow::make(const ConversionSettings& settings, const QString& outputPath,
                                                const QString& shownName) {
    settings_ = settings;
    output_ = outputPath;
    result_ = Result();
    completed_ = false;
    openWhenDone_->setChecked(false);
    overall_->setRange(0, 1);
    overall_->setValue(0);
    activity_->setRange(0, 1);
    activity_->setValue(0);
    templateLabel_->clear();
    name_->setText(shownName);
    log_->clear();
    finished_ = false;
    stop_->setText(QStringLiteral("停止制作"));
    status_->clear();
    frames_->clear();
    timeLeft_->clear();
    renderClock_.invalidate();
    labelClock_.invalidate();
    startTimer_->start(startDelayMs);
    exec();
    startTimer_->stop();
    completionTimer_->stop();
    run_.reset();
    return result_;
}

void ProductionWindow::showEvent(QShowEvent* e) {
    SkinDialog::showEvent(e);
    stop_->setEnabled(false);
}

void ProductionWindow::startTick() {
    ProductionRun::Hooks hooks;
    hooks.progressRange = [this](int maximum) {
        overall_->setRange(0, std::max(1, maximum));
        overall_->setValue(0);
    };
    hooks.progressStep = [this] {
        if (run_) overall_->setValue(std::min(run_->framesRendered(), overall_->maximum()));
        updateProgressLabels(false);
    };
    hooks.activity = [this] {
        if (!run_) return;
        const FrameRenderer::TemplateProgress t = run_->templateProgress();
        const QString text = templateProgressText(t.number, t.count);
        if (templateLabel_->text() != text) templateLabel_->setText(text);
        activity_->setRange(0, std::max(1, t.frames));
        activity_->setValue(std::min(t.frame, activity_->maximum()));
    };
    hooks.pump = [] { QCoreApplication::processEvents(); };
    hooks.lineAdded = [this](const QString& line) { addLogLine(line); };
    hooks.enableStop = [this] { stop_->setEnabled(true); };
    hooks.conversionEnded = [this] { completionTimer_->start(completionDelayMs); };
    hooks.discImageStarted = [this] {
        timeLeft_->clear();
        status_->setText(QStringLiteral("正在生成光盘镜像……"));
    };
    hooks.prepareOverlays = prepareOverlays;
    run_ = std::make_unique<ProductionRun>(main_, board(), paths_, hooks);
    // The disc sizes are chosen to burn a disc: the image comes with them.
    run_->makeDiscImage = true;
    run_->discToolFolders = discToolFolders;
    const bool made = run_->run(settings_, output_);
    if (!made && !run_->stopped()) result_.error = run_->error();
    result_.stopped = run_->stopped();
    result_.discImageFiles = run_->discImage().written;
    result_.discImageProblem = run_->discImage().problem;
    // The stop button can finish the window while the disc image is still
    // being made: say how it ended now that it has.
    if (finished_ && run_->stopped()) showStoppedStatus();
    else if (finished_ && made) showMadeStatus();
    // A run that never reached the encoder has no completion timer armed.
    if (!completed_ && !completionTimer_->isActive()) completionTimer_->start(made ? completionDelayMs : 0);
}

void ProductionWindow::stopCommand() {
    if (!completed_ && !completionTimer_->isActive()) completionTimer_->start(completionDelayMs);
}

void ProductionWindow::completionTick() {
    // Served from inside the running conversion when the user stops, and
    // again when the conversion returns: the actions run once.
    if (completed_) return;
    completed_ = true;
    if (run_ && run_->running()) run_->stop();
    if (openWhenDone_->isChecked()) openFolder(QFileInfo(output_).absolutePath());
    // A failed album is reported by the main window; nothing to show here.
    if (!result_.error.isEmpty() || !run_) {
        accept();
        return;
    }
    showFinished();
}

void ProductionWindow::closeCommand() {
    if (finished_) accept();
    else stopCommand();
}

void ProductionWindow::showFinished() {
    finished_ = true;
    updateProgressLabels(true);
    if (run_->stopped()) {
        showStoppedStatus();
        timeLeft_->clear();
    } else {
        showMadeStatus();
        timeLeft_->setText(QStringLiteral("剩余时间：0 秒"));
        // The last frames of the ending template are encoded after the
        // renderer's last report: the bar of a finished album is full.
        activity_->setValue(activity_->maximum());
    }
    stop_->setText(QStringLiteral("完成"));
    stop_->setEnabled(true);
    stop_->setDefault(true);
    if (finishedHoldMs >= 0)
        QTimer::singleShot(finishedHoldMs, this, [this] {
            if (finished_) accept();
        });
}

void ProductionWindow::showMadeStatus() {
    QString text = QStringLiteral("相册制作完成：%1").arg(QDir::toNativeSeparators(output_));
    if (run_->running()) text += QStringLiteral("\n正在停止生成光盘镜像……");
    for (const QString& file : run_->discImage().written)
        text += QStringLiteral("\n光盘镜像：%1").arg(QDir::toNativeSeparators(file));
    if (!run_->discImage().problem.isEmpty()) text += QLatin1Char('\n') + run_->discImage().problem;
    status_->setText(text);
}

void ProductionWindow::showStoppedStatus() {
    // The stop is served from inside the conversion: what was kept is known
    // only once the run has returned and moved the file into place.
    if (run_->running()) status_->setText(QStringLiteral("正在停止制作……"));
    else if (run_->partKept() || settings_.kind == QLatin1String("XLTP"))
        status_->setText(
            QStringLiteral("已停止制作。已制作的部分保存在：%1").arg(QDir::toNativeSeparators(output_)));
    else status_->setText(QStringLiteral("已停止制作，还没有制作出可以保存的部分。"));
}

void ProductionWindow::updateProgressLabels(bool now) {
    if (!run_) return;
    const int done = run_->framesRendered();
    if (done > 0 && !renderClock_.isValid()) renderClock_.start();
    // Once a second is enough to read, and keeps the labels from flickering.
    if (!now && labelClock_.isValid() && labelClock_.elapsed() < 1000) return;
    labelClock_.start();
    frames_->setText(QStringLiteral("已制作：") + renderedFramesText(done, run_->budget()));
    timeLeft_->setText(timeLeftText(done, run_->budget(), renderClock_.isValid() ? renderClock_.elapsed() : 0));
}

QString ProductionWindow::framesText() const { return frames_->text(); }
QString ProductionWindow::timeLeft() const { return timeLeft_->text(); }
QString ProductionWindow::statusText() const { return status_->text(); }

void ProductionWindow::addLogLine(const QString& line) {
    if (log_->count() >= ProductionLog::kMaxLines) delete log_->takeItem(0);
    log_->addItem(line);
    log_->scrollToBottom();
}

QStringList ProductionWindow::logLines() const {
    QStringList lines;
    for (int i = 0; i < log_->count(); ++i) lines << log_->item(i)->text();
    return lines;
}

}  // namespace kvm
