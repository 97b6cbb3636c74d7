/*
 * Drives one encoding through the media conversion layer and keeps its log. The helpers turn the
 * album's kind, TV system and quality texts into layer settings. convert() creates the handle,
 * registers the callbacks with the run as user pointer, fills the file lists, applies the settings
 * and blocks in the conversion; meanwhile the video callback asks the hooks for each frame, which
 * may hand it over through setFramePicture(). FFmpeg's lines, which may come from other threads,
 * are buffered under a mutex and moved into the log on the conversion's thread.
 */
#include "production/conversion_run.h"

#include "mcl/mcl.h"
#include "core/native_path.h"

#include <QFile>

#include <climits>

namespace kvm {

namespace {

const QString kPal = QStringLiteral("PAL");
const QString kNtsc = QStringLiteral("NTSC");
const QString kNormal = QStringLiteral("yiban_huazhi");
const QString kHigh = QStringLiteral("gaoqing_huazhi");

// The layer writes the time text into a fixed 16-byte buffer, sized by the call itself.
QString timeText(double seconds) {
    char buffer[16];
    MclMakeTimeStr(seconds, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

}  // namespace

// Both texts must match exactly; an unknown kind or an unknown TV system gives no preset, so no
// preset call is made.
std::optional<FormatPreset> formatPresetFor(const QString& kind, const QString& tvSystem) {
    int format = -1;
    if (kind == QLatin1String("VCD")) format = kMclFormatVcd;
    if (kind == QLatin1String("SVCD")) format = kMclFormatSvcd;
    if (kind == QLatin1String("DVD")) format = kMclFormatDvd;
    if (kind == QLatin1String("MP4")) format = kMclFormatMp4;
    if (format < 0) return std::nullopt;
    if (tvSystem == kPal) return FormatPreset{format, kMclSystemPal};
    if (tvSystem == kNtsc) return FormatPreset{format, kMclSystemNtsc};
    return std::nullopt;
}

// MP4 gets 1920 x 1080 for either known quality; VCD gets 1280 x 720 at both qualities; the other
// known kinds get 1280 x 720 at normal and 1920 x 1080 at high, except XLTP, which has no normal
// format. Unknown kinds or qualities give none.
std::optional<QSize> frameFormatFor(const QString& quality, const QString& kind) {
    const bool known = kind == QLatin1String("VCD") || kind == QLatin1String("SVCD") || kind == QLatin1String("DVD") ||
                       kind == QLatin1String("AVI") || kind == QLatin1String("XLTP");
    if (kind == QLatin1String("MP4"))
        return quality == kNormal || quality == kHigh ? std::optional<QSize>(QSize(1920, 1080)) : std::nullopt;
    if (!known) return std::nullopt;
    if (quality == kNormal) {
        if (kind == QLatin1String("XLTP")) return std::nullopt;
        return QSize(1280, 720);
    }
    if (quality == kHigh) return kind == QLatin1String("VCD") ? QSize(1280, 720) : QSize(1920, 1080);
    return std::nullopt;
}

// Only MP4 gets a constant quality; every other kind keeps the layer's default.
std::optional<int> constantQualityFor(const QString& quality, const QString& kind) {
    if (kind != QLatin1String("MP4")) return std::nullopt;
    if (quality == kNormal) return 21;
    if (quality == kHigh) return 16;
    return std::nullopt;
}

// Only MP4 is checked against what the layer can encode; every other kind gives an empty message.
QString missingEncoderMessage(const QString& kind) {
    if (kind == QLatin1String("MP4") && MclFormatAvailable(kMclFormatMp4) != kMclTrue)
        return QStringLiteral("本机的FFmpeg没有H.264编码器");
    return QString();
}

// Dropping before appending keeps the log at no more than kMaxLines lines.
void ProductionLog::append(const QString& line) {
    while (lines_.size() >= kMaxLines) lines_.removeFirst();
    lines_.append(line);
}

// The layer's callbacks, routed to the run in their user pointer.
struct ConversionCallbacks {
    static ConversionRun* run(void* user) { return static_cast<ConversionRun*>(user); }

    // The layer asks for source files by index; a name found in the list becomes the next file,
    // and an index past its end marks the source finished.
    static void answer(MclSource source, MclFileList* list, int index) {
        char name[PATH_MAX];
        if (MclListGetName(list, index, name, sizeof name))
            MclSourceSetFile(source, name);
        else
            MclSourceFinished(source);
    }
    static void videoSource(MclSource source, int index, void* user) { answer(source, run(user)->videoList_, index); }
    static void audioSource(MclSource source, int index, void* user) { answer(source, run(user)->audioList_, index); }
    // Each frame the layer asks for first moves FFmpeg's waiting lines into the log, then lets the
    // hook render the next frame.
    static void video(MclHandle, const MclFrame*, void* user) {
        run(user)->takeLibraryLines();
        if (run(user)->hooks_.renderFrame) run(user)->hooks_.renderFrame();
    }
    static void audio(MclHandle, int, void*) {}
    // Each progress report also drains FFmpeg's waiting lines first, so the log keeps their order
    // relative to the progress lines.
    static void progress(MclHandle handle, int code, long long a, long long b, int c, void* user) {
        ConversionRun* r = run(user);
        r->takeLibraryLines();
        switch (code) {
        case kMclProgressTime:
            r->addLine(QStringLiteral("Processing time: ") + timeText(MclGetElapsedTime(handle)));
            break;
        case kMclProgressPreparing: r->addLine(QStringLiteral("Preparing conversion...")); break;
        case kMclProgressReducingColors:
            r->addLine(QStringLiteral("Reducing colors, done frames: ") + QString::number(a));
            break;
        case kMclProgressFrame:
            r->addLine(QStringLiteral("Frame: %1, Sample: %2, Time Left: %3")
                           .arg(a)
                           .arg(b)
                           .arg(timeText(MclGetRemainingTime(handle, r->totalFrames_, r->totalSamples_))));
            break;
        case kMclProgressMultiplexing:
            r->addLine(QStringLiteral("Multiplexing done: ") + QString::number(c) + QLatin1Char('%'));
            break;
        default: r->addLine(QStringLiteral("Unrecognized status code")); break;
        }
    }
    // Every error is logged and skipped, so the conversion goes on; a failure is read from
    // MclGetError() after MclConvert() returns.
    static void error(MclHandle, int, int* result, void* user) {
        *result = kMclErrorResultSkip;
        run(user)->addLine(QString::fromUtf8(MclGetErrorStr()));
    }
};

void ConversionRun::addLine(const QString& line) {
    log_.append(line);
    if (hooks_.lineAdded) hooks_.lineAdded(line);
}

void ConversionRun::convert(const ConversionSettings& settings, const QStringList& videoList,
                            const QStringList& audioList, const QString& videoOut, const QString& audioOut) {
    // The hooks pump events, so a second start could arrive from inside this one.
    if (handle_) return;
    // Each conversion starts with an empty log.
    log_.clear();

    // The callbacks get `this` as user pointer, so the run must outlive the handle; the handle is
    // freed below before convert() returns.
    handle_ = MclCreate();
    MclAssignVideoSource(handle_, &ConversionCallbacks::videoSource, this);
    MclAssignVideoFunc(handle_, &ConversionCallbacks::video, this);
    MclAssignAudioSource(handle_, &ConversionCallbacks::audioSource, this);
    MclAssignAudioFunc(handle_, &ConversionCallbacks::audio, this);
    MclAssignProgress(handle_, &ConversionCallbacks::progress, this);
    MclAssignError(handle_, &ConversionCallbacks::error, this);
    videoList_ = MclListCreate();
    audioList_ = MclListCreate();

    if (hooks_.busyCursor) hooks_.busyCursor(true);
    for (const QString& path : videoList) MclListAdd(videoList_, nativePath(path).constData());
    for (const QString& path : audioList) MclListAdd(audioList_, nativePath(path).constData());

    // The totals come from the filled lists and feed the remaining-time estimate in the progress
    // lines.
    totalFrames_ = MclListGetFrameCount(videoList_);
    totalSamples_ = MclListGetSampleCount(audioList_);
    addLine(QStringLiteral("Total frames:  ") + QString::number(totalFrames_));
    addLine(QStringLiteral("Total samples: ") + QString::number(totalSamples_));

    if (const auto preset = formatPresetFor(settings.kind, settings.tvSystem))
        MclSetFormatPreset(handle_, preset->format, preset->system);
    MclVideoSetKeepDuration(handle_, settings.keepDuration ? kMclTrue : kMclFalse);
    // At photo length, the audio is cut where the video ends.
    if (settings.photoLength) MclAudioSetTruncateToVideo(handle_, kMclTrue);
    if (const auto format = frameFormatFor(settings.quality, settings.kind))
        MclVideoSetFormat(handle_, format->width(), format->height(), 32);
    if (const auto crf = constantQualityFor(settings.quality, settings.kind)) MclVideoSetQuality(handle_, *crf);
    if (settings.chosenSize.isValid() && !settings.chosenSize.isEmpty())
        MclVideoSetOutputSize(handle_, settings.chosenSize.width(), settings.chosenSize.height());
    if (settings.discStandard) MclVideoSetDiscStandard(handle_, kMclTrue);

    if (hooks_.enableStop) hooks_.enableStop();

    MclVideoSetFileName(handle_, QFile::encodeName(videoOut).constData());
    MclAudioSetFileName(handle_, QFile::encodeName(audioOut).constData());
    if (hooks_.busyCursor) hooks_.busyCursor(false);

    error_.clear();
    // Without frames and without samples, no conversion is started and no end hook is called.
    if (totalFrames_ > 0 || totalSamples_ > 0) {
        addLine(QStringLiteral("Starting conversion..."));
        converting_ = true;
        // FFmpeg's lines are routed to this run only while MclConvert() runs and unrouted right
        // after, so no line can reach the run once it is gone.
        if (!libraryLogToTerminal) MclSetLibraryLog(&ConversionRun::libraryLine, this);
        MclConvert(handle_);
        if (!libraryLogToTerminal) MclSetLibraryLog(nullptr, nullptr);
        // Lines sent after the last callback would otherwise stay in the buffer until the next
        // run.
        takeLibraryLines();
        converting_ = false;
        if (MclGetError() != kMclOk) {
            error_ = QString::fromUtf8(MclGetErrorStr());
            addLine(error_);
        }
        addLine(QStringLiteral("Conversion ended."));
        if (hooks_.conversionEnded) hooks_.conversionEnded();
    } else {
        addLine(QStringLiteral("Nothing to convert."));
    }

    // Nulling the handle reopens the guard at the top for the next conversion.
    MclListFree(videoList_);
    MclListFree(audioList_);
    MclFree(handle_);
    videoList_ = audioList_ = nullptr;
    handle_ = nullptr;
}

bool ConversionRun::libraryLogToTerminal = false;

void ConversionRun::libraryLine(const char* line, void* user) {
    auto* self = static_cast<ConversionRun*>(user);
    // The lock guards only the buffer; the log and the hooks are not touched here, as this may run
    // on an FFmpeg thread.
    std::lock_guard<std::mutex> lock(self->libraryMutex_);
    self->libraryLines_ << QString::fromUtf8(line);
}

void ConversionRun::takeLibraryLines() {
    QStringList lines;
    {
        std::lock_guard<std::mutex> lock(libraryMutex_);
        // Swapping under the lock and logging after it keeps the lineAdded hook, which pumps
        // events, from running while FFmpeg threads wait on the mutex.
        lines.swap(libraryLines_);
    }
    for (const QString& line : lines) addLine(line);
}

bool ConversionRun::setFramePicture(const QString& path, const QImage& frame) {
    // Only during MclConvert() does the layer take frames; a null picture is refused as well.
    if (!converting_ || !handle_ || frame.isNull()) return false;
    // The layer holds a shallow copy until the frame is encoded, instead of
    // copying its pixels; writing to the caller's picture meanwhile detaches
    // it, so the frame the encoder reads never changes.
    auto* held =
        new QImage(frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32));
    // The heap copy belongs to the layer, which frees it through the deleter given with it; the
    // stride is passed as bytesPerLine, as a scan line may be padded.
    return MclVideoShareFramePixels(
               handle_, QFile::encodeName(path).constData(), held->constBits(), held->width(), held->height(),
               int(held->bytesPerLine()), [](void* image) { delete static_cast<QImage*>(image); }, held) == kMclTrue;
}

void ConversionRun::abort() {
    // Outside a running conversion there is no conversion to stop, so the call does nothing.
    if (converting_ && handle_) MclAbort(handle_);
}

}  // namespace kvm
