/*
 * Exercises the run that turns a list of frame files and songs into one album file, along with the
 * lookup tables and the bounded log it uses. The tables map a kind, TV system and quality to a
 * preset or frame size, and any unlisted or differently cased name maps to nothing. The fixture's
 * hooks stand in for the window. Each render rewrites one shared JPEG in a new colour and counts
 * itself, and the cursor, stop and end hooks are recorded in call order. Each output is then
 * probed to check its codec, size, frame count and audio length.
 */
#include "production/conversion_run.h"
#include "mcl/mcl.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kvm;
using kvm::test::MediaInfo;
using kvm::test::probeMedia;

// In the expected presets the first value follows the kind (VCD, SVCD, DVD, MP4 → 0 to 3) and the
// second follows the system (PAL 0, NTSC 1); AVI, XLTP, lowercase "dvd" and SECAM all map to no
// preset.
TEST(ConversionTables, PresetByKindAndTvSystem) {
    struct Case {
        const char* kind;
        const char* system;
        std::optional<FormatPreset> preset;
    };
    const Case cases[] = {
        {"VCD", "PAL", FormatPreset{0, 0}},  {"VCD", "NTSC", FormatPreset{0, 1}},
        {"SVCD", "PAL", FormatPreset{1, 0}}, {"SVCD", "NTSC", FormatPreset{1, 1}},
        {"DVD", "PAL", FormatPreset{2, 0}},  {"DVD", "NTSC", FormatPreset{2, 1}},
        {"MP4", "PAL", FormatPreset{3, 0}},  {"MP4", "NTSC", FormatPreset{3, 1}},
        {"AVI", "PAL", std::nullopt},        {"XLTP", "NTSC", std::nullopt},
        {"dvd", "PAL", std::nullopt},        {"DVD", "SECAM", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPresetFor(QString::fromLatin1(c.kind), QString::fromLatin1(c.system)), c.preset)
            << c.kind << " " << c.system;
}

// Ordinary quality gives 1280 × 720 and high quality gives 1920 × 1080, with exceptions: VCD stays
// at 1280 × 720 either way, and XLTP has a size only at high quality; an empty quality or a
// lowercase kind finds nothing.
TEST(ConversionTables, FrameFormatByQualityAndKind) {
    const QSize hd(1920, 1080), half(1280, 720);
    struct Case {
        const char* quality;
        const char* kind;
        std::optional<QSize> format;
    };
    const Case cases[] = {
        {"yiban_huazhi", "VCD", half},       {"yiban_huazhi", "SVCD", half},  {"yiban_huazhi", "DVD", half},
        {"yiban_huazhi", "AVI", half},       {"yiban_huazhi", "XLTP", std::nullopt},
        {"gaoqing_huazhi", "VCD", half},     {"gaoqing_huazhi", "SVCD", hd},  {"gaoqing_huazhi", "DVD", hd},
        {"gaoqing_huazhi", "AVI", hd},       {"gaoqing_huazhi", "XLTP", hd},
        // MP4 keeps the full size at either quality; its quality is the CRF.
        {"yiban_huazhi", "MP4", hd},         {"gaoqing_huazhi", "MP4", hd},   {"", "MP4", std::nullopt},
        {"gaoqing_huazhi", "mp4", std::nullopt}, {"", "DVD", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameFormatFor(QString::fromLatin1(c.quality), QString::fromLatin1(c.kind)), c.format)
            << c.quality << " " << c.kind;
}

// Appending kMaxLines + 5 numbered lines must drop exactly the first five, so the log trims from
// the front: the oldest kept line is "5" and the newest is kMaxLines + 4.
TEST(ConversionLog, KeepsTheNewest32000Lines) {
    ProductionLog log;
    for (int i = 0; i < ProductionLog::kMaxLines + 5; ++i) log.append(QString::number(i));
    ASSERT_EQ(log.lines().size(), ProductionLog::kMaxLines);
    EXPECT_EQ(log.lines().first(), QStringLiteral("5"));
    EXPECT_EQ(log.lines().last(), QString::number(ProductionLog::kMaxLines + 4));
}

namespace {

class ConversionRunTest : public ::testing::Test {
protected:
    // Scratch folder that holds the frame file and every output written by a test.
    kvm::test::ProgramFolder pf;
    // Hook calls in the order they happened, compared whole or by their tail against the expected
    // sequence.
    QStringList hookCalls;
    // Render count across the whole fixture; it is not reset between runs unless a test does so
    // itself.
    int rendered = 0;
    // Optional per-test action, run after each frame is rewritten, used to call back into the run
    // while it converts.
    std::function<void()> onRender;

    QString frameFile() const { return pf.path(QStringLiteral("tp_load_1.rar")); }

    // N entries naming one frame file that each render rewrites, as production does.
    QStringList videoList(int n) {
        // Written up front so the path holds a picture before the first render rewrites it.
        kvm::test::writeJpeg(frameFile(), Qt::blue);
        QStringList list;
        for (int i = 0; i < n; ++i) list << frameFile();
        return list;
    }

    ConversionRun::Hooks hooks() {
        ConversionRun::Hooks h;
        h.renderFrame = [this] {
            ++rendered;
            // The hue steps 40 degrees per render, so frames 1, 2 and 9 get hues 40, 80 and 0;
            // neighbouring frames always differ.
            kvm::test::writeJpeg(frameFile(), QColor::fromHsv(rendered * 40 % 360, 200, 200));
            // Runs after the new frame is on disk, so the callback sees the run in the middle of
            // converting that frame.
            if (onRender) onRender();
        };
        h.busyCursor = [this](bool busy) { hookCalls << (busy ? "busy" : "normal"); };
        h.enableStop = [this] { hookCalls << "stop enabled"; };
        h.conversionEnded = [this] { hookCalls << "ended"; };
        return h;
    }

    // Copies the four choices into settings; every other settings field keeps its default.
    static ConversionSettings settings(const char* kind, const char* system, const char* quality, QSize chosen) {
        ConversionSettings s;
        s.kind = QString::fromLatin1(kind);
        s.tvSystem = QString::fromLatin1(system);
        s.quality = QString::fromLatin1(quality);
        s.chosenSize = chosen;
        return s;
    }
};

}  // namespace

// No frames and no songs: the run logs both totals and "Nothing to convert." (three lines, each
// also sent to lineAdded), makes no file, and leaves converting false.
TEST_F(ConversionRunTest, EmptyListsConvertNothing) {
    int added = 0;
    ConversionRun::Hooks h = hooks();
    h.lineAdded = [&](const QString&) { ++added; };
    ConversionRun run(h);
    const QString out = pf.path(QStringLiteral("album.mpg"));
    // The same path goes in both of the last two arguments, as in every run here.
    run.convert(settings("DVD", "PAL", "gaoqing_huazhi", QSize(1920, 1080)), {}, {}, out, out);
    EXPECT_EQ(run.log().lines(), (QStringList{QStringLiteral("Total frames:  0"), QStringLiteral("Total samples: 0"),
                                              QStringLiteral("Nothing to convert.")}));
    EXPECT_EQ(added, 3);
    // With nothing converted, the busy cursor is still restored, but the "ended" hook is never
    // called.
    EXPECT_EQ(hookCalls, (QStringList{"busy", "stop enabled", "normal"}));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(run.converting());
}

TEST_F(ConversionRunTest, ConvertWritesTheLogAndTheAlbum) {
    const std::string song = pf.path(QStringLiteral("song.mp3")).toStdString();
    ASSERT_TRUE(kvm::test::writeMp3(song, 1.0));
    ConversionRun run(hooks());
    const QString out = pf.path(QStringLiteral("album.mpg"));
    run.convert(settings("DVD", "PAL", "gaoqing_huazhi", QSize(320, 176)), videoList(6),
                {QString::fromStdString(song)}, out, out);

    // FFmpeg's own remarks ("[mp3float @ ...] ...") may come between the lines.
    QStringList log = run.log().lines();
    log.removeIf([](const QString& line) { return line.startsWith(QLatin1Char('[')); });
    // Eight lines remain: the two totals, start, prepare, one progress line, multiplexing,
    // processing time and the end line.
    ASSERT_EQ(log.size(), 8) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], QStringLiteral("Total frames:  6"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Total samples: ")));
    // mid(15) skips the 15 characters of "Total samples: "; a one-second MP3 must give more than
    // 40000 samples.
    EXPECT_GT(log[1].mid(15).toLongLong(), 40000);
    EXPECT_EQ(log[2], QStringLiteral("Starting conversion..."));
    EXPECT_EQ(log[3], QStringLiteral("Preparing conversion..."));
    // The progress line reports all 6 frames done and zero time left.
    EXPECT_TRUE(log[4].startsWith(QStringLiteral("Frame: 6, Sample: "))) << log[4].toStdString();
    EXPECT_TRUE(log[4].endsWith(QStringLiteral(", Time Left: 00:00:00"))) << log[4].toStdString();
    EXPECT_EQ(log[5], QStringLiteral("Multiplexing done: 100%"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Processing time: \\d\\d:\\d\\d:\\d\\d$")).match(log[6]).hasMatch())
        << log[6].toStdString();
    EXPECT_EQ(log[7], QStringLiteral("Conversion ended."));
    EXPECT_EQ(rendered, 6);
    // Unlike the empty case, a finished conversion ends with the "ended" hook after the cursor is
    // restored.
    EXPECT_EQ(hookCalls, (QStringList{"busy", "stop enabled", "normal", "ended"}));

    const MediaInfo m = probeMedia(out.toStdString());
    EXPECT_EQ(m.videoCodec, "mpeg2video");
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.frames, 6);
    // Six frames at PAL's 25 a second last 0.24 s, far short of the one-second song.
    EXPECT_NEAR(m.audioSeconds(), 0.24, 0.06) << "the song is cut to the album";
}

// Each case makes its own run from 4 entries. VCD and DVD in NTSC come out with 5 frames, while
// SVCD PAL and AVI keep 4. VCD's chosen 1920 × 1080 drops to 1280 × 720, and XLTP writes a picture
// sequence whose codec follows the quality.
TEST_F(ConversionRunTest, KindSystemAndQualityShapeTheOutput) {
    struct Case {
        const char* kind;
        const char* system;
        const char* quality;
        QSize chosen;
        const char* file;  // relative; image sequences name their first picture
        const char* codec;
        QSize size;
        int frames;  // from 4 entries
    };
    const Case cases[] = {
        {"VCD", "NTSC", "gaoqing_huazhi", {1920, 1080}, "v.mpg", "mpeg1video", {1280, 720}, 5},
        {"SVCD", "PAL", "yiban_huazhi", {1920, 1080}, "s.mpg", "mpeg2video", {1280, 720}, 4},
        {"DVD", "NTSC", "gaoqing_huazhi", {1920, 1080}, "d.mpg", "mpeg2video", {1920, 1080}, 5},
        {"AVI", "NTSC", "yiban_huazhi", {800, 480}, "a.avi", "mpeg4", {800, 480}, 4},
        {"XLTP", "PAL", "yiban_huazhi", {320, 176}, "seq1/01.JPG", "mjpeg", {320, 176}, 4},
        {"XLTP", "PAL", "gaoqing_huazhi", {1600, 896}, "seq2/01.BMP", "bmp", {1600, 896}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.system + " " + c.quality);
        const QString out = pf.path(QString::fromLatin1(c.file));
        // The sequence cases write into seq1 and seq2, which must exist before the run.
        QDir().mkpath(QFileInfo(out).path());
        ConversionRun run(hooks());
        run.convert(settings(c.kind, c.system, c.quality, c.chosen), videoList(4), {}, out, out);
        EXPECT_EQ(run.log().lines().last(), QStringLiteral("Conversion ended."));
        const bool sequence = QLatin1String(c.kind) == QLatin1String("XLTP");
        if (sequence) {
            // A sequence writes one file per frame into its own folder, so the file count is its
            // frame count.
            EXPECT_EQ(QDir(QFileInfo(out).path()).entryList(QDir::Files).size(), c.frames);
        }
        const MediaInfo m = probeMedia(out.toStdString());
        EXPECT_EQ(m.videoCodec, c.codec);
        EXPECT_EQ(QSize(m.width, m.height), c.size);
        // A sequence is probed through its first picture only, so its frame count comes from the
        // folder count instead.
        if (!sequence) EXPECT_EQ(m.frames, c.frames);
    }
}

TEST_F(ConversionRunTest, ErrorsGoToTheLogAndTheRunStillEnds) {
    const std::string song = pf.path(QStringLiteral("good.mp3")).toStdString();
    ASSERT_TRUE(kvm::test::writeMp3(song, 0.5));
    // 2000 'z' bytes form no valid MP3, so the first song fails while the second is valid.
    pf.write(QStringLiteral("bad.mp3"), QByteArray(2000, 'z'));
    {
        // A broken song is logged and skipped; the album is made.
        ConversionRun run(hooks());
        const QString out = pf.path(QStringLiteral("ok.avi"));
        run.convert(settings("AVI", "PAL", "yiban_huazhi", QSize(320, 176)), videoList(5),
                    {pf.path(QStringLiteral("bad.mp3")), QString::fromStdString(song)}, out, out);
        const QStringList& log = run.log().lines();
        EXPECT_EQ(log.filter(QStringLiteral("bad.mp3")).size(), 2) << "once when it fails, once at the end";
        EXPECT_EQ(log.last(), QStringLiteral("Conversion ended."));
        // The AVI still carries MP3 audio, so the good song was muxed after the bad one was
        // skipped.
        EXPECT_EQ(probeMedia(out.toStdString()).audioCodec, "mp3");
    }
    {
        // An output that cannot be created.
        rendered = 0;
        ConversionRun run(hooks());
        const QString out = pf.path(QStringLiteral("missing/album.mpg"));
        // The "missing" folder is never made, so the output cannot be created, and the run must
        // log the path twice and end without rendering.
        run.convert(settings("VCD", "PAL", "yiban_huazhi", QSize(320, 176)), videoList(5), {}, out, out);
        const QStringList& log = run.log().lines();
        EXPECT_EQ(log.filter(QStringLiteral("missing/album.mpg")).size(), 2);
        EXPECT_EQ(log.last(), QStringLiteral("Conversion ended."));
        EXPECT_EQ(rendered, 0);
        // hookCalls holds the calls of both blocks, so only its tail is checked.
        EXPECT_TRUE(hookCalls.endsWith(QStringLiteral("ended")));
    }
}

TEST_F(ConversionRunTest, AbortFromTheRenderStopsTheConversion) {
    ConversionRun run(hooks());
    const QString second = pf.path(QStringLiteral("second.mpg"));
    // Runs inside the conversion's render step, so run is still converting whenever it is called.
    onRender = [&] {
        EXPECT_TRUE(run.converting());
        // A start that arrives while pumping events inside the run is ignored.
        if (rendered == 1) run.convert(settings("DVD", "PAL", "yiban_huazhi", QSize()), {frameFile()}, {}, second, second);
        // Stopping on the third render must leave exactly three frames in the file, with 397
        // entries never rendered.
        if (rendered == 3) run.abort();
    };
    const QString out = pf.path(QStringLiteral("stopped.mpg"));
    // 400 entries is far more than the abort point, so an abort that failed would show as extra
    // renders.
    run.convert(settings("SVCD", "PAL", "yiban_huazhi", QSize(320, 176)), videoList(400), {}, out, out);
    EXPECT_EQ(rendered, 3);
    EXPECT_EQ(run.log().lines().last(), QStringLiteral("Conversion ended."));
    EXPECT_EQ(probeMedia(out.toStdString()).frames, 3);
    // The nested start made no file, confirming it was ignored rather than queued.
    EXPECT_FALSE(QFile::exists(second));
    run.abort();  // after the run: nothing to stop, no crash
}

extern "C" {
#include <libavutil/log.h>
}

TEST_F(ConversionRunTest, FfmpegWarningsGoToTheLogNotTheTerminal) {
    // Warnings are raised at render 2, while the run is converting and so capturing FFmpeg's log.
    onRender = [this] {
        if (rendered != 2) return;
        // This piece has no newline, so it has to be joined with the next piece into one log line.
        av_log(nullptr, AV_LOG_WARNING, "odd %s ", "frame");
        av_log(nullptr, AV_LOG_WARNING, "number %d\n", 2);
        // Below warning level, so it must not reach the log.
        av_log(nullptr, AV_LOG_INFO, "only chatter\n");
    };
    ConversionRun run(hooks());
    const QString out = pf.path(QStringLiteral("album.avi"));
    run.convert(settings("AVI", "PAL", "gaoqing_huazhi", QSize(320, 176)), videoList(4), {}, out, out);
    const QStringList& log = run.log().lines();
    // Pieces of one line arrive as one line; chatter below warnings is left out.
    EXPECT_EQ(log.filter(QStringLiteral("odd frame number 2")).size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("only chatter")).isEmpty());
    // The warning line appears before the end line, so it was logged while the run was active.
    EXPECT_LT(log.indexOf(QRegularExpression(QStringLiteral("odd frame"))), log.indexOf(QStringLiteral("Conversion ended.")));

    // Outside a conversion nothing is captured by it any more.
    av_log(nullptr, AV_LOG_WARNING, "after the run\n");
    // A warning raised after the run must not be added to its log.
    EXPECT_TRUE(run.log().lines().filter(QStringLiteral("after the run")).isEmpty());
}
