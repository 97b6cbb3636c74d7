/*
 * Tests the C conversion layer end to end. A Session owns one MclHandle and registers static
 * callbacks that hand out video and audio entries from string lists and log each source, frame,
 * audio and progress callback as a short event ("vs3", "v3", "as0", "a0", "p1"), so tests can
 * assert call order and counts. The MclLayer fixture writes coloured JPEG frames and MP3 songs
 * into a program folder. Each test configures a handle, runs MclConvert, then probes the written
 * file for container, codecs, size, frame count, durations and colours. Smaller tests cover lists,
 * time text and the size and frame-count helpers.
 */
#include "mcl/mcl.h"
#include "mcl/mcl_profile.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace kvm;
using kvm::test::MediaInfo;
using kvm::test::probeMedia;

namespace {

// Drives one handle and records what the layer calls back.
struct Session {
    // Created with the session and freed by the destructor. A test that frees the handle inside a
    // callback must set it to nullptr afterwards, or the destructor would free it a second time.
    MclHandle h = MclCreate();
    // answer() gives the entry at the requested index to the source, and ends the source once the
    // index is past the end.
    std::vector<std::string> video;  // entries the video source offers
    std::vector<std::string> audio;
    std::vector<std::string> events;
    std::vector<int> errors;
    // One pair per kMclProgressFrame report. The tests compare the first value with the entries
    // done and the second with audio samples.
    std::vector<std::pair<long long, long long>> frameProgress;
    // Written back by error() as the caller's decision. Skip is the default, so a run goes on past
    // failures unless a case asks to stop.
    int errorAnswer = kMclErrorResultSkip;
    std::function<void(const MclFrame*)> onVideo;
    std::function<void(long long)> onFrameProgress;

    // Every callback gets this session as its user pointer, which the static functions cast back
    // to reach the lists and hooks.
    Session() {
        MclAssignVideoSource(h, &videoSource, this);
        MclAssignVideoFunc(h, &videoFunc, this);
        MclAssignAudioSource(h, &audioSource, this);
        MclAssignAudioFunc(h, &audioFunc, this);
        MclAssignProgress(h, &progress, this);
        MclAssignError(h, &error, this);
    }
    ~Session() {
        if (h) MclFree(h);
    }

    // Past the last entry the source is finished rather than left unanswered. This is how the
    // layer learns the list has ended, and why a run over n entries logs one extra ask, "vs<n>".
    static void answer(MclSource s, int index, const std::vector<std::string>& list) {
        if (index >= 0 && size_t(index) < list.size())
            MclSourceSetFile(s, list[size_t(index)].c_str());
        else
            MclSourceFinished(s);
    }
    static void videoSource(MclSource s, int index, void* user) {
        auto* r = static_cast<Session*>(user);
        r->events.push_back("vs" + std::to_string(index));
        answer(s, index, r->video);
    }
    static void audioSource(MclSource s, int index, void* user) {
        auto* r = static_cast<Session*>(user);
        r->events.push_back("as" + std::to_string(index));
        answer(s, index, r->audio);
    }
    // Logs the frame's index before the optional hook runs. Hooks use it to check pixels, rewrite
    // the next input, abort or free the handle.
    static void videoFunc(MclHandle, const MclFrame* frame, void* user) {
        auto* r = static_cast<Session*>(user);
        r->events.push_back("v" + std::to_string(frame->index));
        if (r->onVideo) r->onVideo(frame);
    }
    static void audioFunc(MclHandle, int index, void* user) {
        static_cast<Session*>(user)->events.push_back("a" + std::to_string(index));
    }
    // Every report is logged as "p<code>". Only frame reports are stored and passed to the hook,
    // and a multiplexing report must carry 100 as its last value.
    static void progress(MclHandle, int code, long long a, long long b, int c, void* user) {
        auto* r = static_cast<Session*>(user);
        r->events.push_back("p" + std::to_string(code));
        if (code == kMclProgressFrame) {
            r->frameProgress.emplace_back(a, b);
            if (r->onFrameProgress) r->onFrameProgress(a);
        }
        if (code == kMclProgressMultiplexing) {
            EXPECT_EQ(c, 100);
        }
    }
    // The layer must offer stop as the default in *result. The code is recorded, and only then is
    // the answer replaced with errorAnswer.
    static void error(MclHandle, int code, int* result, void* user) {
        auto* r = static_cast<Session*>(user);
        EXPECT_EQ(*result, kMclErrorResultStop);
        r->errors.push_back(code);
        *result = r->errorAnswer;
    }

    // Counts exact matches only, so "v1" does not count "v10" or "vs1".
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }
    bool convert() { return MclConvert(h) == kMclTrue; }
};

// Each test works in its own program folder. Every generated picture, song and output file is
// written there.
class MclLayer : public ::testing::Test {
protected:
    kvm::test::ProgramFolder pf;

    std::string path(const QString& name) const { return pf.path(name).toStdString(); }

    // n frames of different colours, 320 x 176.
    std::vector<std::string> frames(int n) const {
        std::vector<std::string> list;
        // Hues step by 37 degrees modulo 360, so neighbouring frames differ. Frame 0 has hue 0,
        // which the kinds test expects as the first output colour.
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("f%1.jpg").arg(i);
            EXPECT_TRUE(kvm::test::writeJpeg(pf.path(name), QColor::fromHsv((i * 37) % 360, 200, 220)));
            list.push_back(path(name));
        }
        return list;
    }
    // Writes a song of the given length in seconds and returns its path. The test fails if the
    // write does not succeed.
    std::string mp3(const QString& name, double seconds) const {
        EXPECT_TRUE(kvm::test::writeMp3(path(name), seconds));
        return path(name);
    }
};

constexpr double kAudioSlack = 0.06;  // about one audio frame of padding

// One output kind to produce from the same 10 entries. It holds the expected container, codecs,
// sample rate, frame count and video length.
struct KindCase {
    const char* name;
    int preset;  // mcl::kNoPreset for the extension's choice
    int system;
    bool keepDuration;
    const char* file;
    const char* container;
    const char* videoCodec;
    const char* audioCodec;
    int sampleRate;
    int frames;  // output frames from 10 entries
    double seconds;
};

}  // namespace

// Entries last 1/25 s, so 10 entries are 0.4 s. With keep-duration at NTSC that is 11.988 frames,
// and the output holds 12 (12 × 1001/30000 ≈ 0.4004 s). Without keep-duration each entry is one
// frame of 1001/30000 s.
TEST_F(MclLayer, EveryKindAndSystemDecodesWithItsCodecsSizeLengthAndCutMusic) {
    const KindCase cases[] = {
        {"VCD PAL", kMclFormatVcd, kMclSystemPal, true, "vcd.mpg", "mpeg", "mpeg1video", "mp2", 44100, 10, 0.4},
        {"VCD NTSC", kMclFormatVcd, kMclSystemNtsc, true, "vcdn.mpg", "mpeg", "mpeg1video", "mp2", 44100, 12, 0.4},
        {"SVCD PAL", kMclFormatSvcd, kMclSystemPal, true, "svcd.mpg", "mpeg", "mpeg2video", "mp2", 44100, 10, 0.4},
        {"SVCD NTSC", kMclFormatSvcd, kMclSystemNtsc, true, "svcdn.mpg", "mpeg", "mpeg2video", "mp2", 44100, 12,
         0.4},
        {"DVD PAL", kMclFormatDvd, kMclSystemPal, true, "dvd.mpg", "mpeg", "mpeg2video", "ac3", 48000, 10, 0.4},
        {"DVD NTSC", kMclFormatDvd, kMclSystemNtsc, true, "dvdn.mpg", "mpeg", "mpeg2video", "ac3", 48000, 12, 0.4},
        {"DVD NTSC, own length", kMclFormatDvd, kMclSystemNtsc, false, "dvdf.mpg", "mpeg", "mpeg2video", "ac3",
         48000, 10, 10 * 1001 / 30000.0},
        {"AVI", mcl::kNoPreset, 0, true, "a.avi", "avi", "mpeg4", "mp3", 44100, 10, 0.4},
    };
    const std::vector<std::string> entries = frames(10);
    const std::string music = mp3("song.mp3", 2.0);
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.name);
        Session run;
        run.video = entries;
        run.audio = {music};
        // The AVI case has no preset, so the output's extension decides the kind.
        if (k.preset != mcl::kNoPreset) {
            ASSERT_EQ(MclSetFormatPreset(run.h, k.preset, k.system), kMclTrue);
        }
        MclVideoSetKeepDuration(run.h, k.keepDuration ? kMclTrue : kMclFalse);
        MclAudioSetTruncateToVideo(run.h, kMclTrue);
        MclVideoSetFormat(run.h, 1280, 720, 32);
        MclVideoSetOutputSize(run.h, 320, 176);
        // Video and audio go to the same path, so both streams end up in one multiplexed file.
        MclVideoSetFileName(run.h, path(k.file).c_str());
        MclAudioSetFileName(run.h, path(k.file).c_str());
        ASSERT_TRUE(run.convert()) << MclGetErrorStr();
        EXPECT_EQ(MclGetError(), kMclOk);

        const MediaInfo m = probeMedia(path(k.file));
        ASSERT_TRUE(m.opened);
        EXPECT_EQ(m.container, k.container);
        EXPECT_EQ(m.videoCodec, k.videoCodec);
        EXPECT_EQ(m.audioCodec, k.audioCodec);
        EXPECT_EQ(m.width, 320);
        EXPECT_EQ(m.height, 176);
        EXPECT_EQ(m.frames, k.frames);
        EXPECT_NEAR(m.videoSeconds(), k.seconds, 0.001);
        // Full-range JPEG levels become the video's limited range, so colours hold.
        const QColor first = QColor::fromHsv(0, 200, 220);
        EXPECT_NEAR(m.firstColour.red(), first.red(), 10);
        EXPECT_NEAR(m.firstColour.green(), first.green(), 10);
        EXPECT_NEAR(m.firstColour.blue(), first.blue(), 10);
        EXPECT_EQ(m.sampleRate, k.sampleRate);
        // The two-second song is cut where the video ends.
        EXPECT_NEAR(m.audioSeconds(), m.videoSeconds(), kAudioSlack);
    }
}

TEST_F(MclLayer, ImageSequencesNumberOnePictureFilePerEntryReadBeforeEachVideoCallback) {
    struct Case {
        const char* ext;
        const char* codec;
        int tolerance;
    };
    // JPEG is lossy, so its colours are allowed a larger tolerance than the other formats.
    const Case cases[] = {{"JPG", "mjpeg", 12}, {"BMP", "bmp", 6}, {"TGA", "targa", 6}, {"pcx", "pcx", 6}};
    const auto colour = [](int i) { return QColor::fromHsv((i * 53) % 360, 180, 200); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString folder = pf.path(QStringLiteral("seq_%1").arg(c.ext));
        ASSERT_TRUE(QDir().mkpath(folder));
        // One frame file, rewritten in every video callback, as production does.
        const QString frameFile = pf.path(QStringLiteral("frame.jpg"));
        ASSERT_TRUE(kvm::test::writeJpeg(frameFile, colour(0), 200, 120));
        Session run;
        // All 12 entries name the same file. The hook rewrites it with the next colour during each
        // video callback, so frame i can only show colour(i) if the layer reads the entry before
        // calling back.
        run.video.assign(12, frameFile.toStdString());
        run.audio = {mp3("ignored.mp3", 0.2)};
        run.onVideo = [&](const MclFrame* f) {
            EXPECT_EQ(f->width, 200);
            // Four bytes per pixel with a stride of width × 4 matches the QImage::Format_RGB32
            // view built over the buffer.
            std::vector<unsigned char> pixels(size_t(f->width) * f->height * 4);
            ASSERT_EQ(MclFrameCopyPixels(f, pixels.data(), f->width * 4), kMclTrue);
            const QImage copy(pixels.data(), f->width, f->height, QImage::Format_RGB32);
            const QColor seen = copy.pixelColor(f->width / 2, f->height * 3 / 4);
            EXPECT_NEAR(seen.red(), colour(f->index).red(), 8);
            kvm::test::writeJpeg(frameFile, colour(f->index + 1), 200, 120);
        };
        // Only the first output name, "01.<ext>", is given. The checks below expect the layer to
        // write 02 through 12 beside it.
        const std::string first = (folder + QStringLiteral("/01.") + c.ext).toStdString();
        MclVideoSetOutputSize(run.h, 160, 96);
        MclVideoSetFileName(run.h, first.c_str());
        MclAudioSetFileName(run.h, first.c_str());
        ASSERT_TRUE(run.convert()) << MclGetErrorStr();
        EXPECT_EQ(run.count("as0"), 0) << "an image sequence has no sound to ask for";

        const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(written.size(), 12);
        EXPECT_EQ(written.first(), QStringLiteral("01.") + c.ext);
        EXPECT_EQ(written.last(), QStringLiteral("12.") + c.ext);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            // Pads the number to two digits with '0' so it matches the names the layer wrote.
            const MediaInfo m = probeMedia(QStringLiteral("%1/%2.%3").arg(folder).arg(i + 1, 2, 10, QChar('0'))
                                               .arg(c.ext).toStdString());
            EXPECT_EQ(m.videoCodec, c.codec);
            EXPECT_EQ(m.width, 160);
            EXPECT_EQ(m.height, 96);
            EXPECT_NEAR(m.firstColour.red(), colour(i).red(), c.tolerance);
            EXPECT_NEAR(m.firstColour.green(), colour(i).green(), c.tolerance);
            EXPECT_NEAR(m.firstColour.blue(), colour(i).blue(), c.tolerance);
        }
    }
}

TEST_F(MclLayer, PullsEachEntryThenCallsBackInOrderAndReportsProgress) {
    Session run;
    run.video = frames(30);
    run.audio = {mp3("a.mp3", 0.3), mp3("b.mp3", 0.3)};
    double remaining = -1, elapsed = -1;
    // Runs when the frame progress report says 25 entries are done, in the middle of the run, so
    // both times are taken while converting.
    run.onFrameProgress = [&](long long done) {
        if (done == 25) {
            remaining = MclGetRemainingTime(run.h, 50, 0);
            elapsed = MclGetElapsedTime(run.h);
        }
    };
    MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
    MclVideoSetOutputSize(run.h, 320, 176);
    MclVideoSetFileName(run.h, path("order.mpg").c_str());
    ASSERT_TRUE(run.convert()) << MclGetErrorStr();

    // Video: ask, (read,) call back, for every entry, then one more ask.
    std::vector<std::string> videoEvents;
    for (const std::string& e : run.events)
        if (e[0] == 'v') videoEvents.push_back(e);
    // 61 = 30 asks + 30 callbacks + the final ask "vs30". The filter on 'v' keeps both "vs" and
    // "v" events.
    ASSERT_EQ(videoEvents.size(), 61u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(videoEvents[size_t(2 * i)], "vs" + std::to_string(i));
        EXPECT_EQ(videoEvents[size_t(2 * i + 1)], "v" + std::to_string(i));
    }
    EXPECT_EQ(videoEvents.back(), "vs30");
    // Music: both songs asked and opened in order, then the source ends.
    std::vector<std::string> audioEvents;
    for (const std::string& e : run.events)
        if (e[0] == 'a') audioEvents.push_back(e);
    // Both songs are asked for and opened in turn. The third ask, "as2", is answered by finishing
    // the source.
    EXPECT_EQ(audioEvents, (std::vector<std::string>{"as0", "a0", "as1", "a1", "as2"}));

    // The run opens with progress code 1 and closes with code 4 followed by code 0.
    EXPECT_EQ(run.events.front(), "p1");
    EXPECT_EQ(run.events.back(), "p0");
    EXPECT_EQ(run.events[run.events.size() - 2], "p4");
    // Frame progress comes twice in this run, at entry 25 and at the last entry.
    ASSERT_EQ(run.frameProgress.size(), 2u);
    EXPECT_EQ(run.frameProgress[0].first, 25);
    EXPECT_EQ(run.frameProgress[1].first, 30);
    // 30 entries of 1/25 s each take 1.2 s of the two 0.3 s songs: all read.
    EXPECT_NEAR(double(run.frameProgress[1].second), 0.6 * 44100, 2 * 1152);
    // Half done at entry 25 of 50: as long to go as it took so far.
    EXPECT_GT(elapsed, 0.0);
    // Allows 20% of the elapsed time plus 10 ms, because timing varies between runs.
    EXPECT_NEAR(remaining, elapsed, elapsed * 0.2 + 0.01);

    const MediaInfo m = probeMedia(path("order.mpg"));
    EXPECT_EQ(m.frames, 30);
    // 30 entries × 1/25 s = 1.2 s, and the two 0.3 s songs cover only 0.6 s of it.
    EXPECT_NEAR(m.audioSeconds(), 1.2, kAudioSlack) << "silence after the music, to the video's end";
}

TEST_F(MclLayer, MusicIsCutPaddedOrPlayedOutAndABrokenSongIsSkipped) {
    struct Case {
        const char* name;
        std::vector<double> songs;  // seconds; negative: a broken file
        bool truncate;
        double audioSeconds;  // < 0: no audio stream at all
    };
    // Ten DVD PAL entries give 0.4 s of video. A song is cut or padded to that length when
    // truncating, and plays its full length otherwise.
    const Case cases[] = {
        {"longer song, cut", {2.0}, true, 0.4},
        {"shorter song, silence after it", {0.2}, true, 0.4},
        {"played out past the video", {1.0}, false, 1.0},
        {"broken song in the middle skipped", {0.3, -1, 0.3}, false, 0.6},
        {"no music: no sound", {}, true, -1},
    };
    const std::vector<std::string> entries = frames(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        run.video = entries;
        int n = 0;
        for (double s : c.songs) {
            const QString name = QStringLiteral("s%1.mp3").arg(n++);
            if (s < 0) {
                // 4000 bytes of 'x' are no MP3, so reading this song fails.
                pf.write(name, QByteArray(4000, 'x'));
                run.audio.push_back(path(name));
            } else {
                run.audio.push_back(mp3(name, s));
            }
        }
        MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
        MclAudioSetTruncateToVideo(run.h, c.truncate ? kMclTrue : kMclFalse);
        MclVideoSetFileName(run.h, path("music.mpg").c_str());
        ASSERT_TRUE(run.convert()) << MclGetErrorStr();
        const bool broken = std::any_of(c.songs.begin(), c.songs.end(), [](double s) { return s < 0; });
        // With the default skip answer, a broken song is reported exactly once. The conversion
        // still succeeds, and MclGetError keeps the code afterwards.
        EXPECT_EQ(run.errors, broken ? std::vector<int>{kMclErrorAudioRead} : std::vector<int>{});
        EXPECT_EQ(MclGetError(), broken ? kMclErrorAudioRead : kMclOk);
        if (broken) {
            // In the broken case the bad file is entry 1, so "a1" would mean it had been announced
            // as opened.
            EXPECT_EQ(run.count("a1"), 0) << "the broken song is never announced as opened";
        }

        const MediaInfo m = probeMedia(path("music.mpg"));
        EXPECT_EQ(m.frames, 10);
        if (c.audioSeconds < 0) {
            EXPECT_EQ(m.audioCodec, "");
            // With an empty list the first ask already finishes the source, so "as1" is never
            // asked.
            EXPECT_EQ(run.count("as1"), 0);
        } else {
            EXPECT_NEAR(m.audioSeconds(), c.audioSeconds, kAudioSlack);
        }
    }
}

TEST_F(MclLayer, MusicOnlyAndNothingAtAll) {
    {
        Session run;
        run.audio = {mp3("only.mp3", 0.5)};
        MclSetFormatPreset(run.h, kMclFormatVcd, kMclSystemPal);
        MclVideoSetFileName(run.h, path("only.mpg").c_str());
        ASSERT_TRUE(run.convert()) << MclGetErrorStr();
        const MediaInfo m = probeMedia(path("only.mpg"));
        // No video entries, so the file has only the audio stream.
        EXPECT_EQ(m.videoCodec, "");
        EXPECT_NEAR(m.audioSeconds(), 0.5, kAudioSlack);
    }
    {
        Session run;
        MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
        MclVideoSetFileName(run.h, path("none.mpg").c_str());
        // With neither entries nor songs the conversion still succeeds, but no file is written and
        // no frame callback happens.
        EXPECT_TRUE(run.convert());
        EXPECT_FALSE(pf.exists(QStringLiteral("none.mpg")));
        EXPECT_EQ(run.count("v0"), 0);
    }
}

TEST_F(MclLayer, AbortStopsPromptlyAndLeavesAPlayableFile) {
    Session run;
    // Repeats the three pictures to 500 entries, so the run is far from done when the abort comes.
    run.video = frames(3);
    while (run.video.size() < 500) run.video.push_back(run.video[run.video.size() % 3]);
    run.audio = {mp3("long.mp3", 5.0)};
    // Aborts inside the callback for entry 4, after five entries (0 to 4) have been taken.
    run.onVideo = [&](const MclFrame* f) {
        if (f->index == 4) MclAbort(run.h);
    };
    MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
    MclVideoSetFileName(run.h, path("stopped.mpg").c_str());
    EXPECT_FALSE(run.convert());
    EXPECT_EQ(MclGetError(), kMclOk) << "an abort is not an error";
    // No entry is asked for after the abort.
    EXPECT_EQ(run.count("vs5"), 0);
    EXPECT_EQ(run.events.back(), "p0");

    const MediaInfo m = probeMedia(path("stopped.mpg"));
    // Five entries at 1/25 s are 0.2 s, which is also where the audio must stop.
    EXPECT_EQ(m.frames, 5);
    EXPECT_NEAR(m.audioSeconds(), 0.2, kAudioSlack) << "the music stops with the video";

    // Outside a conversion an abort does nothing to the next one.
    EXPECT_EQ(MclAbort(run.h), kMclTrue);
    run.onVideo = nullptr;
    run.video.resize(4);
    EXPECT_TRUE(run.convert());
}

TEST_F(MclLayer, AbortFromAnotherThreadAndFreeFromACallbackEndTheRun) {
    Session run;
    run.video = frames(1);
    // 20000 entries, so the run is still going when the other thread aborts it 200 ms later.
    run.video.resize(20000, run.video[0]);
    MclSetFormatPreset(run.h, kMclFormatVcd, kMclSystemPal);
    MclVideoSetFileName(run.h, path("t.mpg").c_str());
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        MclAbort(run.h);
    });
    EXPECT_FALSE(run.convert());
    // The thread captures run by reference, so it must be joined before the session goes away.
    stopper.join();
    EXPECT_EQ(run.count("v19999"), 0);

    Session freed;
    freed.video = run.video;
    freed.onVideo = [&](const MclFrame* f) {
        // Frees the handle from inside the callback for entry 2. MclConvert then returns false,
        // and the file holds the three frames already taken.
        if (f->index == 2) MclFree(freed.h);
    };
    MclSetFormatPreset(freed.h, kMclFormatVcd, kMclSystemPal);
    MclVideoSetFileName(freed.h, path("freed.mpg").c_str());
    EXPECT_EQ(MclConvert(freed.h), kMclFalse);
    // Stops ~Session from freeing the handle a second time.
    freed.h = nullptr;  // released by MclConvert
    EXPECT_EQ(probeMedia(path("freed.mpg")).frames, 3);
}

TEST_F(MclLayer, ErrorsStopWithCodeAndTextOrSkipWhenTheCallerSaysSo) {
    const std::vector<std::string> good = frames(3);
    pf.write(QStringLiteral("not.jpg"), "plain text, no picture");
    struct Case {
        const char* name;
        std::vector<std::string> video;
        std::string output;
        int preset;
        // The answer the error callback gives. done is the expected result of convert(), and
        // videoCallbacks counts "v<n>" events.
        int answer;
        bool done;
        int error;
        int videoCallbacks;
        int outputFrames;  // -1: no output file expected
    };
    const std::string missing = path("missing.jpg");
    const std::string notJpeg = path("not.jpg");
    // With skip, an unreadable middle entry still gets its callback and an output frame (3 and 3).
    // Stopping leaves one of each. An unreadable first entry fails even with skip and writes no
    // file.
    const Case cases[] = {
        {"output folder missing", good, path("no/such/dir/x.mpg"), kMclFormatDvd, kMclErrorResultSkip, false,
         kMclErrorOutputOpen, 0, -1},
        {"image folder missing", good, path("no/such/dir/01.jpg"), mcl::kNoPreset, kMclErrorResultSkip, false,
         kMclErrorOutputOpen, 0, -1},
        {"unknown output type", good, path("x.xyz"), mcl::kNoPreset, kMclErrorResultSkip, false, kMclErrorFormat, 0,
         -1},
        {"missing frame skipped", {good[0], missing, good[2]}, path("skip.mpg"), kMclFormatDvd, kMclErrorResultSkip,
         true, kMclErrorFrameRead, 3, 3},
        {"missing frame stops", {good[0], missing, good[2]}, path("stop.mpg"), kMclFormatDvd, kMclErrorResultStop,
         false, kMclErrorFrameRead, 1, 1},
        {"text as frame skipped", {good[0], notJpeg, good[2]}, path("text.mpg"), kMclFormatSvcd,
         kMclErrorResultSkip, true, kMclErrorFrameDecode, 3, 3},
        {"first frame unreadable, no size known", {missing, good[1]}, path("first.mpg"), kMclFormatVcd,
         kMclErrorResultSkip, false, kMclErrorFrameRead, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        run.video = c.video;
        run.errorAnswer = c.answer;
        if (c.preset != mcl::kNoPreset) MclSetFormatPreset(run.h, c.preset, kMclSystemPal);
        MclVideoSetFileName(run.h, c.output.c_str());
        EXPECT_EQ(run.convert(), c.done);
        EXPECT_EQ(MclGetError(), c.error);
        EXPECT_FALSE(std::string(MclGetErrorStr()).empty());
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.back(), c.error);
        int callbacks = 0;
        // Counts only "v<n>" frame callbacks: events that start with 'v' and whose second
        // character is not 's'.
        for (const std::string& e : run.events) callbacks += e.size() > 1 && e[0] == 'v' && e[1] != 's';
        EXPECT_EQ(callbacks, c.videoCallbacks);
        if (c.outputFrames < 0) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(c.output)));
        } else {
            EXPECT_EQ(probeMedia(c.output).frames, c.outputFrames);
        }
    }
    // The error names the path that failed.
    Session run;
    run.video = good;
    MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
    MclVideoSetFileName(run.h, path("no/such/dir/x.mpg").c_str());
    run.convert();
    EXPECT_NE(std::string(MclGetErrorStr()).find("no/such/dir/x.mpg"), std::string::npos);
}

TEST_F(MclLayer, AFullDiskIsAWriteErrorNotAHang) {
    // Every write to /dev/full fails for lack of space. The test is skipped where the device does
    // not exist.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(kvm::test::writeNoiseJpeg(pf.path(QStringLiteral("noise.jpg"))));
    Session run;
    run.video.assign(200, path("noise.jpg"));
    MclSetFormatPreset(run.h, kMclFormatDvd, kMclSystemPal);
    MclVideoSetFileName(run.h, "/dev/full");
    EXPECT_FALSE(run.convert());
    EXPECT_EQ(MclGetError(), kMclErrorOutputWrite);
    // The write failure reaches the error callback exactly once, and the conversion returns false.
    EXPECT_EQ(run.errors, std::vector<int>{kMclErrorOutputWrite}) << "reported once";
    EXPECT_EQ(run.count("vs199"), 0) << "no frame is pulled after the failure";
}

TEST_F(MclLayer, ListsKeepPathsAndCountFramesAndSamples) {
    MclList list = MclListCreate();
    const std::string song = mp3("count.mp3", 1.0);
    // 3000 bytes of 0x55 are not an MP3, yet the list still accepts the path.
    pf.write(QStringLiteral("broken.mp3"), QByteArray(3000, '\x55'));
    ASSERT_EQ(MclListAdd(list, song.c_str()), kMclTrue);
    ASSERT_EQ(MclListAdd(list, path("broken.mp3").c_str()), kMclTrue);
    // The frame count is the number of entries added, the broken one included.
    EXPECT_EQ(MclListGetFrameCount(list), 2);
    // The length of an MP3 includes the encoder's few frames of padding.
    EXPECT_NEAR(double(MclListGetSampleCount(list)), 44100.0, 2 * 1152.0);
    MclList broken = MclListCreate();
    MclListAdd(broken, path("broken.mp3").c_str());
    MclListAdd(broken, path("absent.mp3").c_str());
    // A list holding only an unreadable file and an absent file counts zero samples.
    EXPECT_EQ(MclListGetSampleCount(broken), 0);
    MclListFree(broken);

    char name[264];
    EXPECT_EQ(MclListGetName(list, 0, name, sizeof name), kMclTrue);
    EXPECT_EQ(std::string(name), song);
    // Index 2 is one past the two entries and -1 is below the first. Both are refused.
    EXPECT_EQ(MclListGetName(list, 2, name, sizeof name), kMclFalse);
    EXPECT_EQ(MclListGetName(list, -1, name, sizeof name), kMclFalse);
    char tiny[4];
    // A four-byte buffer cannot hold the song's path, so the call fails with kMclErrorNameTooLong.
    EXPECT_EQ(MclListGetName(list, 0, tiny, sizeof tiny), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorNameTooLong);
    EXPECT_EQ(MclListFree(list), kMclTrue);

    // Missing handles are refused with an error, never a crash.
    EXPECT_EQ(MclListAdd(nullptr, "x"), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorArgument);
    EXPECT_EQ(MclConvert(nullptr), kMclFalse);
    EXPECT_EQ(MclSourceSetFile(nullptr, "x"), kMclFalse);
    MclHandle h = MclCreate();
    EXPECT_EQ(MclVideoSetFormat(h, 0, 720, 32), kMclFalse);
    // A preset one past kMclFormatMp4 is out of range and is refused.
    EXPECT_EQ(MclSetFormatPreset(h, kMclFormatMp4 + 1, kMclSystemPal), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorArgument);
    MclFree(h);
}

TEST(MclTime, TimeTextIsHoursMinutesSeconds) {
    // Fractions are dropped (59.9 gives 59), negative and NaN give zero, and very large values
    // stop at 9999:59:59.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"},    {59.9, "00:00:59"}, {3661, "01:01:01"},      {-5, "00:00:00"},
        {NAN, "00:00:00"}, {1e12, "9999:59:59"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        char buffer[16];
        ASSERT_EQ(MclMakeTimeStr(seconds, buffer, sizeof buffer), kMclTrue);
        EXPECT_STREQ(buffer, text) << seconds;
    }
    char small[8];
    // "00:00:01" is eight characters plus the terminator, so an eight-byte buffer is too small.
    EXPECT_EQ(MclMakeTimeStr(1, small, sizeof small), kMclFalse);
}

TEST(MclSize, OutputSizeIsTheChoiceWithinTheFrameFormat) {
    using mcl::Size;
    struct Case {
        Size chosen, format, source, expected;
    };
    // The choice is capped by the format. With no choice the format is used, and with neither the
    // source is made even (641 × 361 gives 640 × 360). All empty gives an empty size.
    const Case cases[] = {
        {{320, 176}, {1920, 1080}, {1920, 1080}, {320, 176}},    // chosen smaller
        {{1920, 1080}, {1280, 720}, {1920, 1080}, {1280, 720}},  // never above the format
        {{1600, 896}, {1280, 720}, {}, {1280, 720}},
        {{1440, 816}, {}, {1920, 1080}, {1440, 816}},             // no format: the choice
        {{}, {1280, 720}, {1920, 1080}, {1280, 720}},             // no choice: the format
        {{}, {}, {641, 361}, {640, 360}},                         // neither: the source, made even
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const Size s = mcl::encodedSize(c.chosen, c.format, c.source);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
    }
    // Keep-duration at NTSC repeats about one entry in five; off, none.
    EXPECT_EQ(mcl::outputFramesFor(25, {30000, 1001}, true), 30);
    EXPECT_EQ(mcl::outputFramesFor(1500, {30000, 1001}, true), 1799);
    EXPECT_EQ(mcl::outputFramesFor(1500, {30000, 1001}, false), 1500);
    EXPECT_EQ(mcl::outputFramesFor(1500, {25, 1}, true), 1500);
}
