/*
 * Runs a music or lyric import inside a modal progress window. runImport resets the state and
 * schedules importTick just after exec starts. The tick calls the subclass's importFiles with a
 * callback that moves the bar and a pump that processes events. It then holds the full bar for
 * closingPauseMs before accepting. While running_ is set, closing is refused.
 */
#include "media/media_import_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace kvm {

MediaImportWindow::MediaImportWindow(const QString& className, const QString& caption, const QString& status,
                                     const QString& barName, QWidget* parent)
    : SkinDialog(className, caption, QSize(520, 170), parent) {
    auto* label = new QLabel(status, this);
    label->setGeometry(30, 56, 460, 24);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(barName);
    bar_->setGeometry(30, 92, 460, 22);
    bar_->setTextVisible(true);
}

audio::MediaImportResult MediaImportWindow::runImport(const QStringList& files) {
    files_ = files;
    result_ = audio::MediaImportResult();
    // With no files the range becomes 0 to 1, never a zero range.
    bar_->setRange(0, std::max(1, 2 * static_cast<int>(files.size())));
    bar_->setValue(0);
    running_ = true;
    // The timer lets exec show the window before the import starts.
    QTimer::singleShot(1, this, &MediaImportWindow::importTick);
    exec();
    return result_;
}

void MediaImportWindow::closeCommand() {
    if (!running_) closeDialog();
}

void MediaImportWindow::importTick() {
    const auto progress = [this](int position, int maximum) {
        bar_->setRange(0, std::max(1, maximum));
        bar_->setValue(position);
    };
    result_ = importFiles(files_, progress, [] { QCoreApplication::processEvents(); });
    bar_->setValue(bar_->maximum());
    QTimer::singleShot(closingPauseMs, this, [this] {
        running_ = false;
        accept();
    });
}

}  // namespace kvm
