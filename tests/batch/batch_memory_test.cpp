// Albums whose lyrics or captions would need far more memory than the frame
// can show, made in a child process under an address-space limit: a run that
// holds what is not on screen runs out of memory and fails.
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "mcl/mcl_test_media.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace {

// Well above what a small album takes (about 200 MB resident), well below
// what holding every line's outline or every caption's picture took.
constexpr rlim_t kAddressSpace = 1536ull * 1024 * 1024;

struct LimitedRun {
    int code = -1;
    QString err;
};

LimitedRun runLimited(const test::ProgramFolder& pf, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pf.path(QStringLiteral("runtime")));
    // Fewer malloc arenas: on a machine of many cores each thread's arena
    // would reserve address space that is never used.
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] {
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    p.start(test::builtProgramFile(QStringLiteral("kalvimo-batch")),
            QStringList{"--program-folder", pf.path(), "--seed", "1"} + args);
    LimitedRun r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError()).right(2000);
    return r;
}

class BatchMemory : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString photo = pf.path(QStringLiteral("in/photo.jpg"));

    void SetUp() override {
        if (test::builtWithAddressSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
        test::writeSmallAlbumContent(pf);
        test::writeFile(photo, test::makeJpeg({1600, 900}));
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
        QDir().mkpath(pf.path(QStringLiteral("out")));
    }
};

}  // namespace

// One karaoke line of 300,000 units (under the reader's 4 MB): only the part
// of the line the frame can hold is turned into outlines.
TEST_F(BatchMemory, AKaraokeLineOfManyUnitsStaysWithinTheLimit) {
    const std::string song = pf.path(QStringLiteral("in/song.mp3")).toStdString();
    ASSERT_TRUE(test::writeMp3(song, 4.0));
    QString text;
    text.reserve(300000);
    for (int i = 0; i < 300000; ++i) text += QChar(0x4e00 + (i * 7) % 2000);
    QByteArray durations = QByteArray("1,").repeated(300000);
    durations.chop(1);
    pf.write(QStringLiteral("in/long.ksc"),
             "karaoke.add('00:01.000', '00:03.000', '" + text.toUtf8() + "', '" + durations + "');\n");
    const LimitedRun r = runLimited(pf, {"--photos", photo, "--music", QString::fromStdString(song), "--ksc",
                                         pf.path(QStringLiteral("in/long.ksc")), "--kind", "MP4", "--size", "854x480",
                                         "--out", pf.path(QStringLiteral("out/karaoke.mp4"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(pf.exists(QStringLiteral("out/karaoke.mp4")));
}

// 300 captions of about 4.6 MB each, none of them on screen in this album:
// a caption's picture is drawn when it first shows, not at the start.
TEST_F(BatchMemory, CaptionsNotOnScreenHoldNoPictures) {
    QStringList args{"--photos", photo};
    for (int i = 0; i < 300; ++i)
        args << "--text-effect" << QStringLiteral("很长的一行字幕很长的一行字幕很长的一行字幕@59:00@从左向右@size=40");
    args << "--text-effect" << QStringLiteral("看得见@00:01@从左向右@size=40");
    const LimitedRun r =
        runLimited(pf, args + QStringList{"--kind", "MP4", "--size", "854x480", "--out", pf.path(QStringLiteral("out/c.mp4"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(pf.exists(QStringLiteral("out/c.mp4")));
}

}  // namespace kvm
