#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "production/conversion_run.h"
#include "production/disc_image.h"
#include "drawing/frame_overlay.h"
#include "production/frame_renderer.h"
#include "production/partial_file.h"

namespace kvm {

class Board;
class FrameRenderer;
class WorkPaths;

// One production: prepare the frames, load the first template and encode,
// rendering each frame when the encoder asks for it. The production window
// and the batch tool both drive it.
class ProductionRun {
public:
    struct Hooks {
        std::function<void(int maximum)> progressRange;  // ProgressBar1: the frame budget
        std::function<void()> progressStep;              // a frame was made
        std::function<void()> activity;                  // after each frame: the template's progress moved
        std::function<void()> pump;
        std::function<void(const QString&)> lineAdded;
        std::function<void()> enableStop;
        // The album is encoded and in place, and its disc image made when
        // one was asked for.
        std::function<void()> conversionEnded;
        // The disc image is being made (it can take minutes for a DVD).
        std::function<void()> discImageStarted;
        // Creates the overlays of the run (lyrics, karaoke, effects) after
        // the frames are prepared.
        std::function<void(std::vector<FrameOverlay*>&)> prepareOverlays;
    };

    ProductionRun(Board& main, Board& production, const WorkPaths& paths, Hooks hooks);
    ~ProductionRun();

    // Runs the whole production; returns when the album is finished, failed
    // or stopped. False with error() when it was not made. A video file is
    // written under a working name of its own (partialPath(), see
    // createPartialFile) and appears under its own name only when finished,
    // or when stopped with something made (then partKept()); a failed run
    // leaves neither. An image sequence writes its numbered pictures
    // straight into its new folder.
    bool run(const ConversionSettings& settings, const QString& outputPath);
    // The working name of the video of the last run (empty for an image
    // sequence).
    QString partialPath() const { return partial_.path; }
    // The stopped run kept what it had made under the output's own name.
    bool partKept() const { return partKept_; }
    // Stops a running production; the output is closed properly.
    void stop();
    bool stopped() const { return stopped_; }
    // Encoding, or making the disc image.
    bool running() const { return conversion_.converting() || imaging_; }

    QString error() const { return error_; }
    const ProductionLog& log() const { return conversion_.log(); }
    int budget() const { return budget_; }
    // Frames rendered for the encoder so far in this run.
    int framesRendered() const { return framesRendered_; }
    FrameRenderer::TemplateProgress templateProgress() const;

    // Writes each frame to its frame file on disk as well, for inspection;
    // the encoder takes the frames in memory either way.
    bool writeFrameFile = false;

    // A disc-standard album (settings.discStandard) also gets its disc image
    // beside it once finished; a stop during the image ends only the image.
    // An image that cannot be made leaves the album made, and says why in
    // discImage().problem.
    bool makeDiscImage = false;
    // Where the image tools are looked for; empty: the PATH.
    QStringList discToolFolders;
    const DiscImageResult& discImage() const { return discImage_; }

private:
    void makeImage(const ConversionSettings& settings, const QString& outputPath);

    // Keeps the user's text and puts the technical reason into the log
    // and onto the terminal.
    void fail(const QString& userText, const QString& detail);
    // Moves a finished or stopped video into place, or removes it.
    void settleOutput(const QString& partial, const QString& outputPath);
    // Removes the working file of a run that failed before encoding.
    void dropPartial();

    Board& main_;
    Board& production_;
    const WorkPaths& paths_;
    Hooks hooks_;
    ConversionRun conversion_;
    std::unique_ptr<FrameRenderer> renderer_;
    QString error_;
    bool stopped_ = false;
    bool partKept_ = false;
    PartialFile partial_;
    bool conversionEnded_ = false;
    bool imaging_ = false;
    bool imageStopped_ = false;
    DiscImageResult discImage_;
    std::vector<int> templateFrames_;
    int budget_ = 0;
    int framesRendered_ = 0;
};

}  // namespace kvm
