// The layer's encoder thread and the pictures given in memory.

#include "mcl/mcl.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <functional>
#include <thread>

using namespace kvm;
using kvm::test::MediaInfo;
using kvm::test::probeMedia;

namespace kvm::test {

// Names of this process's threads, as the kernel lists them.
std::vector<std::string> threadNames() {
    // Each thread has a directory under /proc/self/task whose comm file holds its name.
    std::vector<std::string> names;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        // Skips the "." and ".." entries.
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Counts exact matches. The pipeline tests use it for the encoder thread named "mcl-encode".
int countThreads(const std::string& name) {
    const std::vector<std::string> names = threadNames();
    return int(std::count(names.begin(), names.end(), name));
}

}  // namespace kvm::test

namespace {

using kvm::test::countThreads;

// One conversion whose callbacks note what they see, and on which thread.
struct PipelineRun {
    MclHandle h = MclCreate();
    std::vector<std::string> video;
    std::vector<int> errors;
    // Number of video callbacks seen.
    int videoCalls = 0;
    // The last index the source callback was asked for, so a test can tell how far the pull went.
    int lastAsked = -1;
    // The most "mcl-encode" threads counted during any video callback.
    int encoderThreadsSeen = 0;
    // Set by self whenever a callback runs on a thread other than the one that built the run.
    bool foreignThread = false;
    // Taken at construction, so the run must be built on the thread that calls MclConvert.
    std::thread::id caller = std::this_thread::get_id();
    std::function<void(const MclFrame*)> onVideo;

    PipelineRun() {
        MclAssignVideoSource(h, &source, this);
        MclAssignVideoFunc(h, &videoFunc, this);
        MclAssignProgress(h, &progress, this);
        MclAssignError(h, &error, this);
    }
    ~PipelineRun() { MclFree(h); }
    // Every callback passes through here, so each one is checked for its thread.
    static PipelineRun* self(void* user) {
        auto* r = static_cast<PipelineRun*>(user);
        if (std::this_thread::get_id() != r->caller) r->foreignThread = true;
        return r;
    }
    static void source(MclSource s, int index, void* user) {
        PipelineRun* r = self(user);
        r->lastAsked = index;
        // The cast turns a negative index into a huge one, so it also answers "finished".
        if (size_t(index) < r->video.size())
            MclSourceSetFile(s, r->video[size_t(index)].c_str());
        else
            MclSourceFinished(s);
    }
    static void videoFunc(MclHandle, const MclFrame* frame, void* user) {
        PipelineRun* r = self(user);
        ++r->videoCalls;
        // Counting inside the callback shows whether the encoder thread exists while the
        // conversion runs.
        r->encoderThreadsSeen = std::max(r->encoderThreadsSeen, countThreads("mcl-encode"));
        if (r->onVideo) r->onVideo(frame);
    }
    static void progress(MclHandle, int, long long, long long, int, void* user) { self(user); }
    static void error(MclHandle, int code, int* result, void* user) {
        self(user)->errors.push_back(code);
        *result = kMclErrorResultStop;
    }
};

QImage flat(QColor colour, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(MclPipeline, PixelsGivenInMemoryStandInForTheirFileOnceAndLosslessly) {
    kvm::test::ProgramFolder pf;
    const QString folder = pf.path(QStringLiteral("seq"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString frameFile = pf.path(QStringLiteral("frame.jpg"));
    ASSERT_TRUE(kvm::test::writeJpeg(frameFile, Qt::blue, 64, 48));
    const auto colour = [](int i) { return QColor::fromHsv((i * 47) % 360, 200, 210); };

    PipelineRun run;
    // All eight entries name the same blue 64x48 JPEG, so any pixels set for that name apply to
    // the next entry that asks for it.
    run.video.assign(8, frameFile.toStdString());
    run.onVideo = [&](const MclFrame* f) {
        // What the callback sees is the picture of its entry, pixel for pixel.
        std::vector<unsigned char> pixels(size_t(f->width) * f->height * 4);
        ASSERT_EQ(MclFrameCopyPixels(f, pixels.data(), f->width * 4), kMclTrue);
        const QColor seen = QImage(pixels.data(), f->width, f->height, QImage::Format_RGB32).pixelColor(5, 40);
        // Odd entries were given flat colour(index) pixels, so they must match exactly.
        if (f->index % 2 == 1) EXPECT_EQ(seen.rgb(), colour(f->index).rgb()) << f->index;
        // Odd entries get pixels; the even ones read the file again. Pixels
        // for another name are never taken.
        if (f->index % 2 == 0) {
            const QImage next = flat(colour(f->index + 1), 64, 48);
            // A stride wider than the rows, as QImage may have.
            QImage wide(80, 48, QImage::Format_RGB32);
            wide.fill(Qt::black);
            for (int y = 0; y < 48; ++y) std::memcpy(wide.scanLine(y), next.constScanLine(y), 64 * 4);
            // 256 is 64 × 4: rows with no padding.
            EXPECT_EQ(MclVideoSetFramePixels(run.h, "other.jpg", next.constBits(), 64, 48, 256), kMclTrue);
            EXPECT_EQ(MclVideoSetFramePixels(run.h, frameFile.toUtf8().constData(), wide.constBits(), 64, 48,
                                             int(wide.bytesPerLine())),
                      kMclTrue);
        }
    };
    // Output names run 01.bmp, 02.bmp and so on, one per entry.
    const std::string first = (folder + QStringLiteral("/01.bmp")).toStdString();
    MclVideoSetFileName(run.h, first.c_str());
    ASSERT_TRUE(MclConvert(run.h) == kMclTrue) << MclGetErrorStr();
    EXPECT_FALSE(run.foreignThread) << "every callback runs on the calling thread";
    // One encoder thread existed during the conversion, and none remains once it returns.
    EXPECT_EQ(run.encoderThreadsSeen, 1);
    EXPECT_EQ(countThreads("mcl-encode"), 0);

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The field width 2 with a '0' fill turns i = 0 into "01".
        const MediaInfo m = probeMedia(QStringLiteral("%1/%2.bmp").arg(folder).arg(i + 1, 2, 10, QChar('0')).toStdString());
        if (i % 2 == 1) {
            EXPECT_EQ(m.firstColour.rgb(), colour(i).rgb()) << "no JPEG generation in between";
        } else {
            // Even entries come from the blue JPEG on disk, so the check allows for JPEG loss.
            EXPECT_NEAR(m.firstColour.blue(), 255, 12) << "the file on disk";
            EXPECT_LT(m.firstColour.red(), 20);
        }
    }
}

TEST(MclPipeline, FramePixelsRefuseMissingOrShortInput) {
    MclHandle h = MclCreate();
    const QImage image = flat(Qt::red, 16, 8);
    struct Case {
        MclHandle handle;
        const char* path;
        const unsigned char* pixels;
        int width, height, stride;
    };
    // In order: null handle, null path, null pixels, width 0, height -1, and stride 63 where 16 ×
    // 4 = 64 bytes are needed.
    const Case cases[] = {
        {nullptr, "f.jpg", image.constBits(), 16, 8, 64}, {h, nullptr, image.constBits(), 16, 8, 64},
        {h, "f.jpg", nullptr, 16, 8, 64},                 {h, "f.jpg", image.constBits(), 0, 8, 64},
        {h, "f.jpg", image.constBits(), 16, -1, 64},      {h, "f.jpg", image.constBits(), 16, 8, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MclVideoSetFramePixels(c.handle, c.path, c.pixels, c.width, c.height, c.stride), kMclFalse);
        EXPECT_EQ(MclGetError(), kMclErrorArgument);
    }
    // The same call with every argument valid is accepted.
    EXPECT_EQ(MclVideoSetFramePixels(h, "f.jpg", image.constBits(), 16, 8, 64), kMclTrue);
    MclFree(h);  // with pixels never taken: no leak, no crash
}

TEST(MclPipeline, AnEncoderFailureStopsThePullAndIsReportedOnTheCallingThread) {
    kvm::test::ProgramFolder pf;
    const QString folder = pf.path(QStringLiteral("seq"));
    // Picture 05 cannot be created: a folder holds its name. The encoder
    // thread meets this while the caller is entries ahead.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/05.bmp")));
    const QString frameFile = pf.path(QStringLiteral("frame.jpg"));
    ASSERT_TRUE(kvm::test::writeJpeg(frameFile, Qt::green, 64, 48));

    PipelineRun run;
    // 400 entries put the end of the list far from the failure.
    run.video.assign(400, frameFile.toStdString());
    MclVideoSetFileName(run.h, (folder + QStringLiteral("/01.bmp")).toStdString().c_str());
    EXPECT_EQ(MclConvert(run.h), kMclFalse);
    EXPECT_EQ(MclGetError(), kMclErrorOutputOpen);
    EXPECT_NE(std::string(MclGetErrorStr()).find("05.bmp"), std::string::npos) << MclGetErrorStr();
    EXPECT_EQ(run.errors, std::vector<int>{kMclErrorOutputOpen}) << "reported once";
    EXPECT_FALSE(run.foreignThread);
    // The caller stops within a few entries of the failure, not at the end.
    EXPECT_LT(run.lastAsked, 20);
    EXPECT_LT(run.videoCalls, 20);
    EXPECT_EQ(countThreads("mcl-encode"), 0);
    // The Files filter leaves out the 05.bmp directory. Only 01 to 04 were written.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.bmp")}, QDir::Files).size(), 4);
}

namespace {

// A picture lent to the layer, counting how often it is given back.
struct Lent {
    QImage image;
    // Points at the test's counter, which outlives every Lent.
    int* released;
    // Counts the return and deletes the Lent, so each one must come back exactly once.
    static void release(void* lent) {
        auto* l = static_cast<Lent*>(lent);
        ++*l->released;
        delete l;
    }
};

}  // namespace

TEST(MclPipeline, SharedPixelsStandInForTheirFileAndAreGivenBackOnceWhateverBecomesOfThem) {
    kvm::test::ProgramFolder pf;
    const QString folder = pf.path(QStringLiteral("seq"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString frameFile = pf.path(QStringLiteral("frame.jpg"));
    ASSERT_TRUE(kvm::test::writeJpeg(frameFile, Qt::blue, 64, 48));
    const auto colour = [](int i) { return QColor::fromHsv((i * 47) % 360, 200, 210); };

    PipelineRun run;
    int lent = 0, released = 0;
    // Each call counts one loan and passes the Lent's own bits and bytesPerLine. The width can
    // differ from the image's to provoke a refusal.
    const auto share = [&](const char* path, QImage image, int width) {
        ++lent;
        auto* l = new Lent{std::move(image), &released};
        return MclVideoShareFramePixels(run.h, path, l->image.constBits(), width, l->image.height(),
                                        int(l->image.bytesPerLine()), &Lent::release, l);
    };
    run.video.assign(6, frameFile.toStdString());
    run.onVideo = [&](const MclFrame* f) {
        // Replaced before it is taken, never taken, and refused: each given back too.
        EXPECT_EQ(share(frameFile.toUtf8().constData(), flat(Qt::red, 64, 48), 64), kMclTrue);
        EXPECT_EQ(share("other.jpg", flat(Qt::green, 64, 48), 64), kMclTrue);
        // Width 65 needs 260 bytes per row, but the stride is 256, so the call is refused. The
        // picture is still counted among those to be given back.
        EXPECT_EQ(share(frameFile.toUtf8().constData(), flat(Qt::red, 64, 48), 65), kMclFalse);
        // The last share for the name wins, so the next entry should show colour(index + 1).
        EXPECT_EQ(share(frameFile.toUtf8().constData(), flat(colour(f->index + 1), 64, 48), 64), kMclTrue);
    };
    // Another size: the shared rows go through swscale, which gets them padded.
    const std::string first = (folder + QStringLiteral("/01.bmp")).toStdString();
    // 40x30 differs from the 64x48 source, so the shared pixels must be scaled.
    MclVideoSetOutputSize(run.h, 40, 30);
    MclVideoSetFileName(run.h, first.c_str());
    ASSERT_TRUE(MclConvert(run.h) == kMclTrue) << MclGetErrorStr();
    // Every lent picture, whether used, replaced, never taken or refused, was given back by the
    // time the conversion returned.
    EXPECT_EQ(released, lent);

    // Starts at 1 because entry 0 comes from the blue file. The slack of 3 allows for scaling.
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        const MediaInfo m = probeMedia(QStringLiteral("%1/%2.bmp").arg(folder).arg(i + 1, 2, 10, QChar('0')).toStdString());
        EXPECT_NEAR(m.firstColour.red(), colour(i).red(), 3);
        EXPECT_NEAR(m.firstColour.green(), colour(i).green(), 3);
        EXPECT_NEAR(m.firstColour.blue(), colour(i).blue(), 3);
    }
}
