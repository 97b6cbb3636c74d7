#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace kvm {

struct MclConversion;
struct MclFileList;

// The album settings a conversion reads.
struct ConversionSettings {
    QString kind;              // Edit_VCDSVCDDVD_leixing: "VCD", "SVCD", "DVD", "AVI", "MP4", "XLTP"
    QString tvSystem;          // Edit_VCDSVCDDVD_zhishi: "PAL", "NTSC"
    QString quality;           // Edit_huanmian_zhiliang: "yiban_huazhi", "gaoqing_huazhi"
    bool photoLength = true;   // RadioButton1 of TForm2 checked
    bool keepDuration = true;  // chkKeepDuration, checked at design
    QSize chosenSize;          // the output size dialog's choice; invalid when none
    // The chosen size is the disc standard's: a stream a disc player plays.
    bool discStandard = false;
};

// MclSetFormatPreset arguments for a kind and TV system; none for "AVI",
// "XLTP" and texts the settings never hold.
struct FormatPreset {
    int format = 0;
    int system = 0;
    bool operator==(const FormatPreset& o) const { return format == o.format && system == o.system; }
};
std::optional<FormatPreset> formatPresetFor(const QString& kind, const QString& tvSystem);

// The video frame format (at 32 bits per pixel) for a quality and kind; none
// for a normal-quality image sequence. MP4 keeps 1920 x 1080 at either
// quality: its quality is the constant quality below.
std::optional<QSize> frameFormatFor(const QString& quality, const QString& kind);

// The constant quality (H.264 CRF) of kinds encoded that way: "MP4" at
// "gaoqing_huazhi" 17, at "yiban_huazhi" 21; none for the other kinds.
std::optional<int> constantQualityFor(const QString& quality, const QString& kind);

// Why the installed FFmpeg cannot make `kind`, for the message box
// ("本机的FFmpeg没有H.264编码器"); empty when it can.
QString missingEncoderMessage(const QString& kind);

// The conversion log: at most 32 000 lines, the oldest dropped first.
class ProductionLog {
public:
    static constexpr int kMaxLines = 32000;

    void clear() { lines_.clear(); }
    void append(const QString& line);
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

// One encoding of the album through the media conversion layer: set-up,
// callbacks, the conversion and the release, writing the log as it goes.
class ConversionRun {
public:
    struct Hooks {
        // The video callback: render the next frame into the frame file
        // (and move the progress bars, pump events).
        std::function<void()> renderFrame;
        // A line was appended to the log (scroll to it, pump events).
        std::function<void(const QString&)> lineAdded;
        std::function<void(bool busy)> busyCursor;
        // The conversion is set up: the stop button may be used.
        std::function<void()> enableStop;
        // The conversion call returned: arm the completion timer.
        std::function<void()> conversionEnded;
    };

    explicit ConversionRun(Hooks hooks) : hooks_(std::move(hooks)) {}

    // FFmpeg's own warnings go into the log of the running conversion; with
    // this set (the batch tool's --verbose) they go to the terminal instead.
    static bool libraryLogToTerminal;
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Converts the video list (one frame file per line) and the audio list
    // (music files) into videoOut; returns when done, failed or aborted.
    // A call made while one is running does nothing.
    void convert(const ConversionSettings& settings, const QStringList& videoList, const QStringList& audioList,
                 const QString& videoOut, const QString& audioOut);
    // Stops a running conversion; does nothing otherwise.
    void abort();
    bool converting() const { return converting_; }
    // The encoder's error text when the last conversion failed, else empty.
    QString error() const { return error_; }

    const ProductionLog& log() const { return log_; }
    // Gives the running conversion the next frame of the frame file `path`
    // in memory; false when no conversion runs or the layer refuses it (the
    // frame must then go into the file).
    bool setFramePicture(const QString& path, const QImage& frame);
    // Adds a line of the album's own (why a frame failed) to the log.
    void note(const QString& line) { addLine(line); }
    long long totalFrames() const { return totalFrames_; }
    long long totalSamples() const { return totalSamples_; }

private:
    void addLine(const QString& line);
    // FFmpeg may speak on its own threads: its lines wait here until the
    // conversion's thread takes them into the log.
    static void libraryLine(const char* line, void* user);
    void takeLibraryLines();

    Hooks hooks_;
    ProductionLog log_;
    MclConversion* handle_ = nullptr;
    MclFileList* videoList_ = nullptr;
    MclFileList* audioList_ = nullptr;
    long long totalFrames_ = 0;
    long long totalSamples_ = 0;
    bool converting_ = false;
    QString error_;
    std::mutex libraryMutex_;
    QStringList libraryLines_;

    friend struct ConversionCallbacks;
};

}  // namespace kvm
