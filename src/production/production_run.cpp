#include "production/production_run.h"

#include "app/board.h"
#include "production/frame_renderer.h"

namespace kvm {

ProductionRun::ProductionRun(Board& main, Board& production, const WorkPaths& paths, Hooks hooks)
    : main_(main),
      production_(production),
      paths_(paths),
      hooks_(std::move(hooks)),
      conversion_(ConversionRun::Hooks{
          [this] {
              if (!renderer_->renderFrame()) {
                  if (error_.isEmpty()) error_ = renderer_->error();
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
    renderer_ = std::make_unique<FrameRenderer>(main_, production_, paths_);
    renderer_->pump = hooks_.pump;
    renderer_->progressStep = hooks_.progressStep;
    // Half the bar is building the video list, half rendering the frames.
    renderer_->budgetKnown = [this](int budget) {
        if (hooks_.progressRange) hooks_.progressRange(2 * budget);
    };
    if (!renderer_->prepare()) {
        error_ = renderer_->error();
        return false;
    }
    budget_ = renderer_->budget();
    if (hooks_.prepareOverlays) hooks_.prepareOverlays(renderer_->overlays);
    if (!renderer_->loadNextTemplate()) {
        error_ = renderer_->error();
        return false;
    }
    conversion_.convert(settings, renderer_->videoList(), renderer_->audioList(), outputPath, outputPath);
    if (error_.isEmpty() && !stopped_) error_ = conversion_.error();
    return error_.isEmpty();
}

void ProductionRun::stop() {
    stopped_ = true;
    conversion_.abort();
}

}  // namespace kvm
