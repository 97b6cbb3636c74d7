/*
 * Runs one production from start to finish. It checks the output path, opens a working file for
 * video output, builds a FrameRenderer and records each template's frame count, then hands the
 * video and audio lists to ConversionRun, whose first hook renders one frame each time it fires.
 * After encoding, settleOutput either moves the working file to the output name or removes it, and
 * makeImage can add a disc image whose chapters come from those frame counts. stop() and the hooks
 * share the error_, stopped_ and imaging_ flags, and run() clears them at its start so one object
 * can run again.
 */
#include "production/production_run.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "production/disc_chapters.h"
#include "production/frame_renderer.h"
#include "production/partial_file.h"
#include "production/production_table.h"

namespace kvm {

ProductionRun::ProductionRun(Board& main, Board& production, const WorkPaths& paths, Hooks hooks)
    : main_(main),
      production_(production),
      paths_(paths),
      hooks_(std::move(hooks)),
      conversion_(ConversionRun::Hooks{
          [this] {
              // Counted before rendering, so a frame that fails to render is still counted.
              ++framesRendered_;
              if (!renderer_->renderFrame()) {
                  // Only the first failure's text is kept; the abort that follows must not replace
                  // it with a vaguer encoder message.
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
          // Passed on at the end of run(), after the disc image.
          [this] { conversionEnded_ = true; }}) {}

ProductionRun::~ProductionRun() = default;

bool ProductionRun::run(const ConversionSettings& settings, const QString& outputPath) {
    // Every per-run flag is reset here, because stop() and the conversion hooks read them while
    // convert() runs.
    error_.clear();
    stopped_ = false;
    partKept_ = false;
    framesRendered_ = 0;
    conversionEnded_ = false;
    imageStopped_ = false;
    discImage_ = DiscImageResult();
    // The "XLTP" kind writes numbered pictures into a folder, so it gets no working file and no
    // rename afterwards.
    const bool sequence = settings.kind == QLatin1String("XLTP");
    const QFileInfo existing(outputPath);
    // This check covers only video output, because an image sequence's output may legitimately be
    // a folder.
    if (!sequence && existing.exists() && !existing.isFile()) {
        // A device or folder is never replaced, nor written beside.
        fail(QStringLiteral("保存位置不是普通文件，无法保存相册：%1").arg(QDir::toNativeSeparators(outputPath)), QString());
        return false;
    }
    // Cleared for every run, so after an image sequence partialPath() is empty and dropPartial()
    // does nothing.
    partial_ = PartialFile();
    if (!sequence) {
        partial_ = createPartialFile(outputPath);
        if (!partial_.ok()) {
            fail(QStringLiteral("无法在保存位置创建相册文件，请检查这个位置是否可以写入：%1").arg(QDir::toNativeSeparators(outputPath)),
                 QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    // Video is encoded into the working file and renamed later; a sequence writes straight to
    // outputPath.
    const QString target = sequence ? outputPath : partial_.path;
    renderer_ = std::make_unique<FrameRenderer>(main_, production_, paths_);
    renderer_->pump = hooks_.pump;
    // Frames reach the encoder in memory through conversion_.
    renderer_->handFrame = [this](const QString& path, const QImage& frame) {
        return conversion_.setFramePicture(path, frame);
    };
    renderer_->writeFrameFile = writeFrameFile;
    // The bar counts the frames made; building the video list is quick and
    // would fill half of it before the first frame.
    renderer_->budgetKnown = [this](int budget) {
        if (hooks_.progressRange) hooks_.progressRange(budget);
    };
    // When a run fails before encoding starts, its working file is removed so that nothing is left
    // behind.
    if (!renderer_->prepare()) {
        fail(renderer_->error(), renderer_->errorDetail());
        dropPartial();
        return false;
    }
    budget_ = renderer_->budget();
    templateFrames_.clear();
    // templateFrames_ gets one entry per production-table row, taken from the fitted timeline when
    // there is one and otherwise from the table's frames column; makeImage turns these counts into
    // chapter starts.
    const Table& templates = production_.table(kProductionTable);
    for (int r = 0; r < templates.count(); ++r)
        templateFrames_.push_back(renderer_->timeline().fitted() ? renderer_->timeline().instanceFrames(r)
                                                                 : templates.cell(r, kProductionFrames).toInt());
    if (hooks_.prepareOverlays) hooks_.prepareOverlays(renderer_->overlays);
    if (!renderer_->loadNextTemplate()) {
        fail(renderer_->error(), renderer_->errorDetail());
        dropPartial();
        return false;
    }
    conversion_.convert(settings, renderer_->videoList(), renderer_->audioList(), target, target);
    // The encoder's own words are already in the log.
    if (error_.isEmpty() && !stopped_ && !conversion_.error().isEmpty())
        error_ = QStringLiteral("视频编码失败，请检查保存位置是否可以写入、磁盘空间是否足够：%1")
                     .arg(QDir::toNativeSeparators(outputPath));
    // Runs even after a failure or a stop, because settleOutput decides whether the working file
    // is kept or removed.
    if (!sequence) settleOutput(target, outputPath);
    // The image is made only for a clean, unstopped run whose settings ask for a disc standard.
    if (error_.isEmpty() && !stopped_ && makeDiscImage && settings.discStandard) makeImage(settings, outputPath);
    // If convert() never reached its end hook, for example because of an early abort, listeners
    // get no conversionEnded.
    if (conversionEnded_ && hooks_.conversionEnded) hooks_.conversionEnded();
    // A stopped run with no error counts as success even when nothing was kept; callers check
    // stopped() and partKept().
    return error_.isEmpty();
}

FrameRenderer::TemplateProgress ProductionRun::templateProgress() const {
    // Before the first run there is no renderer, so empty progress is returned.
    return renderer_ ? renderer_->templateProgress() : FrameRenderer::TemplateProgress{};
}

void ProductionRun::dropPartial() {
    // ok() is false when no working file was created, as for a sequence or a failed creation.
    if (!partial_.ok()) return;
    QFile::remove(partial_.path);
    setPartialFileToRemove(QString());
}

void ProductionRun::settleOutput(const QString& partial, const QString& outputPath) {
    const QFileInfo made(partial);
    // Example: a stopped run whose file holds 0 bytes is removed without an error, while a stopped
    // run with bytes written is kept and then reports partKept(). Any error removes the file.
    const bool keep = error_.isEmpty() && made.isFile() && (!stopped_ || made.size() > 0);
    setPartialFileToRemove(QString());
    if (!keep) {
        QFile::remove(partial);
        // A run that neither failed nor stopped but left no file is turned into an error here.
        if (error_.isEmpty() && !stopped_)
            error_ = QStringLiteral("没有生成相册文件：%1").arg(QDir::toNativeSeparators(outputPath));
        return;
    }
    // rename() replaces an older album of the same name in one step; the
    // save dialog has already asked about overwriting it.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(outputPath).constData()) != 0) {
        // The encoded album is not thrown away: it stays under its working name.
        const QString detail = QString::fromLocal8Bit(std::strerror(errno));
        fail(QStringLiteral("无法把相册保存为：%1\n制作好的内容留在：%2")
                 .arg(QDir::toNativeSeparators(outputPath), QDir::toNativeSeparators(partial)),
             detail);
        return;
    }
    // Another production to the same output may have put its album there
    // between the rename and now; this run's album is then not the one saved.
    if (!isSameFile(outputPath, partial_)) {
        fail(QStringLiteral("另一个制作同时保存到了“%1”，这里保存的相册已被它替换。").arg(QDir::toNativeSeparators(outputPath)),
             QString());
        return;
    }
    // Reached only after a successful rename, so partKept_ is true only for a stopped run whose
    // file was kept.
    partKept_ = stopped_;
}

void ProductionRun::makeImage(const ConversionSettings& settings, const QString& outputPath) {
    // While this flag is set, stop() cancels only the image and leaves the finished album alone.
    imaging_ = true;
    if (hooks_.discImageStarted) hooks_.discImageStarted();
    if (hooks_.lineAdded) hooks_.lineAdded(QStringLiteral("Making the disc image..."));
    DiscImageMaker maker;
    maker.toolFolders = discToolFolders;
    maker.pump = hooks_.pump;
    // The maker polls this callback, so a stop takes effect only when the maker checks it.
    maker.cancelled = [this] { return imageStopped_; };
    DiscImageRequest request;
    request.kind = settings.kind;
    request.tvSystem = settings.tvSystem;
    request.mpegPath = outputPath;
    request.chapterStarts = dvdChapterStarts(templateFrames_, budget_);
    // The album is composed wide; the encoder flags such pictures 16:9.
    request.wide = FrameRenderer::kWidth * 100 >= FrameRenderer::kHeight * 154;
    discImage_ = maker.make(request);
    for (const QString& line : discImage_.log)
        if (hooks_.lineAdded) hooks_.lineAdded(line);
    if (hooks_.lineAdded) {
        for (const QString& file : discImage_.written)
            hooks_.lineAdded(QStringLiteral("Disc image: ") + QDir::toNativeSeparators(file));
        if (!discImage_.ok()) hooks_.lineAdded(discImage_.problem);
    }
    imaging_ = false;
}

void ProductionRun::fail(const QString& userText, const QString& detail) {
    error_ = userText;
    // With no detail, only the user text is stored and nothing is logged.
    if (detail.isEmpty()) return;
    const QString line = userText + QStringLiteral(" (") + detail + QLatin1Char(')');
    qWarning().noquote() << line;
    // During encoding the line goes through conversion_ so it lands in the conversion log;
    // otherwise it goes straight to the hook.
    if (conversion_.converting()) conversion_.note(line);
    else if (hooks_.lineAdded) hooks_.lineAdded(line);
}

void ProductionRun::stop() {
    // The album is already in place while its image is made: only the image stops.
    if (imaging_) {
        imageStopped_ = true;
        return;
    }
    // stopped_ is set before the abort so that run() sees the stop once convert() returns.
    stopped_ = true;
    conversion_.abort();
}

}  // namespace kvm
