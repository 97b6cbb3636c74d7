#include "production/production_run.h"

#include <QDebug>
#include <QImage>

#include "core/board.h"
#include "production/frame_renderer.h"

namespace kvm {

ProductionRun::ProductionRun(Board& main, Board& production, const WorkPaths& paths, Hooks hooks)
    : main_(main),
      production_(production),
      paths_(paths),
      hooks_(std::move(hooks)),
      conversion_(ConversionRun::Hooks{
          [this] {
              ++framesRendered_;
              if (!renderer_->renderFrame()) {
                  if (error_.isEmpty()) fail(renderer_->error(), renderer_->errorDetail());
                  conversion_.abort();
              }
              if (hooks_.progressStep) hooks_.progressStep();
              if (hooks_.activity) hooks_.activity();
              if (hooks_.pump) hooks_.pump();
          },
          [this](const QString& line) {
              if (hooks_.lineAdded) hooks_.lineAdded(line);
          },
          {},
          [this] {
              if (hooks_.enableStop) hooks_.enableStop();
          },
          [this] {
              if (hooks_.conversionEnded) hooks_.conversionEnded();
          }}) {}

ProductionRun::~ProductionRun() = default;

bool ProductionRun::run(const ConversionSettings& settings, const QString& outputPath) {
    error_.clear();
    stopped_ = false;
    framesRendered_ = 0;
    renderer_ = std::make_unique<FrameRenderer>(main_, production_, paths_);
    renderer_->pump = hooks_.pump;
    renderer_->handFrame = [this](const QString& path, const QImage& frame) {
        return conversion_.setFramePicture(path, frame);
    };
    renderer_->writeFrameFile = writeFrameFile;
    renderer_->progressStep = hooks_.progressStep;
    // Half the bar is building the video list, half rendering the frames.
    renderer_->budgetKnown = [this](int budget) {
        if (hooks_.progressRange) hooks_.progressRange(2 * budget);
    };
    if (!renderer_->prepare()) {
        fail(renderer_->error(), renderer_->errorDetail());
        return false;
    }
    budget_ = renderer_->budget();
    if (hooks_.prepareOverlays) hooks_.prepareOverlays(renderer_->overlays);
    if (!renderer_->loadNextTemplate()) {
        fail(renderer_->error(), renderer_->errorDetail());
        return false;
    }
    conversion_.convert(settings, renderer_->videoList(), renderer_->audioList(), outputPath, outputPath);
    // The encoder's own words are already in the log.
    if (error_.isEmpty() && !stopped_ && !conversion_.error().isEmpty())
        error_ = QStringLiteral("视频编码失败，请检查保存位置是否可以写入、磁盘空间是否足够。");
    return error_.isEmpty();
}

void ProductionRun::fail(const QString& userText, const QString& detail) {
    error_ = userText;
    if (detail.isEmpty()) return;
    const QString line = userText + QStringLiteral(" (") + detail + QLatin1Char(')');
    qWarning().noquote() << line;
    if (conversion_.converting()) conversion_.note(line);
    else if (hooks_.lineAdded) hooks_.lineAdded(line);
}

void ProductionRun::stop() {
    stopped_ = true;
    conversion_.abort();
}

}  // namespace kvm
