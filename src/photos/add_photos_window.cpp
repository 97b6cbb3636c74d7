/*
 * Runs a photo import inside a modal progress dialog. runImport stores the files and settings,
 * makes the bar busy, queues importTick and blocks in exec. The tick runs PhotoImport with
 * callbacks that move the bar and pump events. It then fills the bar and accepts the dialog after
 * a pause, which ends exec and returns the stored result.
 */
#include "photos/add_photos_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include "core/main_board.h"

namespace kvm {

AddPhotosWindow::AddPhotosWindow(Board& main, const WorkPaths& paths, DrawSource& draws, QWidget* parent)
    : SkinDialog(QStringLiteral("TMainForm"), QStringLiteral("添加相片"), QSize(520, 170), parent),
      main_(main),
      paths_(paths),
      draws_(draws) {
    defineAddPhotosBoard(board());
    status_ = new QLabel(QStringLiteral("正在添加相片，请稍候……"), this);
    status_->setGeometry(30, 56, 460, 24);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar_xiangpian"));
    bar_->setGeometry(30, 92, 460, 22);
    bar_->setTextVisible(true);
}

photos::ImportResult AddPhotosWindow::runImport(const QStringList& files, const photos::CropSettings& crop) {
    files_ = files;
    crop_ = crop;
    result_ = photos::ImportResult();
    // A 0 to 0 range shows a busy bar until the import's first progress report sets a real range.
    bar_->setRange(0, 0);
    bar_->setValue(0);
    // Queued so the import starts from inside exec's event loop, once the window is up.
    QTimer::singleShot(1, this, &AddPhotosWindow::importTick);
    exec();
    return result_;
}

void AddPhotosWindow::importTick() {
    photos::PhotoImport import(main_, board(), paths_, draws_, crop_);
    import.progress = [this](int position, int maximum) {
        bar_->setRange(0, maximum);
        bar_->setValue(position);
    };
    import.pump = [] { QCoreApplication::processEvents(); };
    result_ = import.run(files_);
    // The bar runs down what the import did not need before the window closes,
    // at most a second of it, so a large import does not keep the user waiting.
    for (int i = 0; bar_->value() < bar_->maximum() && i < 10; ++i) {
        bar_->setValue(bar_->value() + 1);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < runDownStepMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, runDownStepMs);
            QThread::msleep(5);
        }
    }
    bar_->setValue(bar_->maximum());
    QTimer::singleShot(closingPauseMs, this, &QDialog::accept);
}

}  // namespace kvm
