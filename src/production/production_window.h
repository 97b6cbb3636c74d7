#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

#include "ui/skin_dialog.h"
#include "production/conversion_run.h"
#include "production/production_run.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kvm {

class WorkPaths;

// "制作相册": the modal window in which an album is made. Its start timer
// runs the production; its completion timer closes it once.
class ProductionWindow : public SkinDialog {
    Q_OBJECT
public:
    ProductionWindow(Board& main, const WorkPaths& paths, QWidget* parent = nullptr);
    ~ProductionWindow() override;

    // Shows the window and makes the album; returns when the window has
    // closed. The result's error is empty when the album was made or
    // stopped by the user.
    struct Result {
        bool stopped = false;
        QString error;
        // A disc-standard album: the image's files, or why it was not made.
        QStringList discImageFiles;
        QString discImageProblem;
    };
    Result make(const ConversionSettings& settings, const QString& outputPath, const QString& shownName);

    // How the output folder is opened; tests replace it.
    std::function<void(const QString& folder)> openFolder;
    // Creates the overlays of a run (lyrics, karaoke, effects).
    std::function<void(std::vector<FrameOverlay*>&)> prepareOverlays;

    // Where the disc image tools are looked for; empty: the PATH.
    QStringList discToolFolders;

    int startDelayMs = 1000;
    int completionDelayMs = 1000;
    // How long the finished window ("相册制作完成" or stopped) stays before
    // it closes by itself; below 0 it waits for the user's "完成".
    int finishedHoldMs = -1;

    void stopCommand();
    QStringList logLines() const;

    // The close button and Escape stop the production like "停止制作": the
    // window closes once the encoder has let go of the output. Once the
    // album is finished they close the window like "完成".
    void closeCommand() override;

    // What the window says: "n / N", the time left, and when finished
    // whether the album was made or stopped and where it is.
    QString framesText() const;
    QString timeLeft() const;
    QString statusText() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    void startTick();
    void completionTick();
    void addLogLine(const QString& line);
    void updateProgressLabels(bool now);
    void showFinished();
    void showStoppedStatus();
    // "相册制作完成" with where the album is, and its disc image or why there is none.
    void showMadeStatus();

    Board& main_;
    const WorkPaths& paths_;
    QProgressBar* overall_;
    QLabel* templateLabel_ = nullptr;
    QProgressBar* activity_;
    QPushButton* stop_;
    QCheckBox* openWhenDone_;
    QLineEdit* name_;
    QListWidget* log_;
    QLabel* frames_;
    QLabel* timeLeft_;
    QLabel* status_;
    QElapsedTimer renderClock_;
    QElapsedTimer labelClock_;
    bool finished_ = false;
    QTimer* startTimer_;
    QTimer* completionTimer_;
    std::unique_ptr<ProductionRun> run_;
    ConversionSettings settings_;
    QString output_;
    Result result_;
    bool completed_ = false;
};

}  // namespace kvm
