/*
 * Builds real disc-format MPEG streams from generated JPEG frames and an MP3, passes them to the
 * disc image maker, and reads the results back with outside tools run through the same
 * tool-process helper. The DVD case checks the title's length and its chapter lengths. The VCD and
 * SVCD cases check that there is one entry and rip that track to measure it. Other cases hide the
 * tools behind an empty search folder or feed a non-stream. They confirm that the problem text
 * names the missing package or the failing tool, and that nothing half-made is left beside the
 * source MPEG.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "mcl/mcl_disc_media.h"
#include "production/disc_image.h"
#include "production/tool_process.h"
#include "test_support.h"

namespace kvm {
namespace {

// Runs a reading tool of the test (lsdvd, isoinfo, vcd-info, vcdxrip) and
// returns what it printed.
QString readBack(const QString& program, const QStringList& arguments, const QString& workingFolder = QString()) {
    ToolCall call;
    // The tool is looked up on PATH.
    call.program = QStandardPaths::findExecutable(program);
    call.arguments = arguments;
    call.workingFolder = workingFolder;
    // 30 seconds per read-back tool.
    call.timeoutMs = 30000;
    const ToolRun run = runTool(call);
    // A failed run fails the test but its output is still returned, so later assertions can print
    // it.
    EXPECT_TRUE(run.ok()) << program.toStdString() << ": " << run.output.toStdString();
    return run.output;
}

double secondsOf(const QRegularExpressionMatch& m, int first) {
    // Adds three consecutive captures from group `first` as hours, minutes and seconds, where
    // seconds may be fractional: 0, 1, 4.04 gives 64.04.
    return m.captured(first).toInt() * 3600 + m.captured(first + 1).toInt() * 60 + m.captured(first + 2).toDouble();
}

class DiscImage : public ::testing::Test {
protected:
    test::ProgramFolder pf;

    // A disc stream of `entries` album frames (25 a second) with a song.
    QString makeMpeg(const QString& name, int preset, int system, int entries) {
        std::vector<std::string> frames;
        for (int i = 0; i < entries; ++i) {
            // Frame files are named by index and shared across calls, so a later call reuses the
            // pictures of an earlier one.
            const QString file = pf.path(QStringLiteral("f/%1.jpg").arg(i));
            QDir().mkpath(QFileInfo(file).absolutePath());
            if (!QFileInfo::exists(file)) {
                // Each frame is 384 × 216, with the hue stepping 7 degrees per index so
                // consecutive frames differ.
                QImage image(384, 216, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((i * 7) % 360, 180, 220));
                EXPECT_TRUE(image.save(file, "JPG", 90));
            }
            frames.push_back(file.toStdString());
        }
        const std::string song = pf.path(QStringLiteral("song.mp3")).toStdString();
        // One 10-second song, written once and reused; it outlasts every album made here (100
        // entries last 4 s).
        if (!QFileInfo::exists(QString::fromStdString(song))) EXPECT_TRUE(test::writeMp3(song, 10.0));
        const QString out = pf.path(name);
        // The stream writer reports success as an empty message.
        EXPECT_EQ(test::writeDiscMpeg(out.toStdString(), preset, system, frames, song), "");
        return out;
    }
};

}  // namespace

TEST_F(DiscImage, DvdTitleHasTheAlbumsLengthAndItsChapters) {
    struct Case {
        const char* system;
        int mcl;
    };
    for (const Case c : {Case{"PAL", kMclSystemPal}, Case{"NTSC", kMclSystemNtsc}}) {
        SCOPED_TRACE(c.system);
        // 100 entries at 25 a second make a 4-second album.
        const QString mpeg = makeMpeg(QStringLiteral("album %1.mpg").arg(QLatin1String(c.system)), kMclFormatDvd, c.mcl, 100);
        DiscImageRequest request;
        request.kind = QStringLiteral("DVD");
        request.tvSystem = QString::fromLatin1(c.system);
        request.mpegPath = mpeg;
        // Chapters on key frames (every 15 pictures at 25 a second), so
        // their lengths read back exactly.
        request.chapterStarts = {0, 30, 60};
        const DiscImageResult r = DiscImageMaker().make(request);
        ASSERT_TRUE(r.ok()) << r.problem.toStdString() << "\n" << r.log.join(QLatin1Char('\n')).toStdString();
        const DiscImageNames names = discImageNames(QStringLiteral("DVD"), mpeg);
        // The DVD folder and then the ISO are reported written, in that order.
        EXPECT_EQ(r.written, (QStringList{names.dvdFolder, names.iso}));
        EXPECT_TRUE(QFileInfo(names.dvdFolder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")).isFile());
        EXPECT_TRUE(QFileInfo(mpeg).isFile());
        // No leftover ".disc.part" file remains beside the MPEG.
        EXPECT_FALSE(QFileInfo::exists(mpeg + QStringLiteral(".disc.part")));
        // dvdauthor's warnings would show up in the result log.
        for (const QString& line : r.log) EXPECT_FALSE(line.contains(QStringLiteral("WARN"))) << line.toStdString();

        const QString files = readBack(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), names.iso});
        EXPECT_TRUE(files.contains(QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO;1"))) << files.toStdString();
        EXPECT_TRUE(files.contains(QStringLiteral("/VIDEO_TS/VTS_01_1.VOB;1"))) << files.toStdString();

        const QString title = readBack(QStringLiteral("lsdvd"), {QStringLiteral("-c"), names.iso});
        const QRegularExpressionMatch t =
            QRegularExpression(QStringLiteral("Title: 01, Length: (\\d+):(\\d+):([\\d.]+) Chapters: (\\d+)")).match(title);
        ASSERT_TRUE(t.hasMatch()) << title.toStdString();
        // The title should last about 4 s, with a second of slack for what authoring adds.
        EXPECT_NEAR(secondsOf(t, 1), 4.0, 1.0);
        // All three requested chapters exist in the title.
        EXPECT_EQ(t.captured(4).toInt(), 3);
        std::vector<double> chapters;
        auto it = QRegularExpression(QStringLiteral("Chapter: \\d+, Length: (\\d+):(\\d+):([\\d.]+)")).globalMatch(title);
        while (it.hasNext()) chapters.push_back(secondsOf(it.next(), 1));
        ASSERT_EQ(chapters.size(), 3u) << title.toStdString();
        // dvdauthor starts a chapter at the nearest unit of key frame and
        // sound it can cut at (about half a second).
        EXPECT_NEAR(chapters[0], 1.2, 0.35);
        EXPECT_NEAR(chapters[0] + chapters[1], 2.4, 0.35);
        // The chapter lengths add up to the whole title.
        EXPECT_NEAR(chapters[0] + chapters[1] + chapters[2], secondsOf(t, 1), 0.01);
    }
}

TEST_F(DiscImage, VcdAndSvcdBinCueReadBackAsOneTrackOfTheAlbumsLength) {
    struct Case {
        const char* kind;
        const char* system;
        int preset, mcl;
        const char* format;
    };
    const Case cases[] = {
        {"VCD", "PAL", kMclFormatVcd, kMclSystemPal, "VCD 2.0"},
        {"VCD", "NTSC", kMclFormatVcd, kMclSystemNtsc, "VCD 2.0"},
        {"SVCD", "PAL", kMclFormatSvcd, kMclSystemPal, "SVCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.system);
        const QString mpeg = makeMpeg(QStringLiteral("%1-%2.mpg").arg(QLatin1String(c.kind), QLatin1String(c.system)), c.preset,
                                      c.mcl, 100);
        DiscImageRequest request;
        request.kind = QString::fromLatin1(c.kind);
        request.tvSystem = QString::fromLatin1(c.system);
        request.mpegPath = mpeg;
        const DiscImageResult r = DiscImageMaker().make(request);
        ASSERT_TRUE(r.ok()) << r.problem.toStdString() << "\n" << r.log.join(QLatin1Char('\n')).toStdString();
        const DiscImageNames names = discImageNames(request.kind, mpeg);
        EXPECT_EQ(r.written, (QStringList{names.bin, names.cue}));
        EXPECT_TRUE(QFileInfo(mpeg).isFile());

        // One entry: the album's one MPEG track, of the album's length.
        const QString info = readBack(QStringLiteral("vcd-info"), {QStringLiteral("--cue-file=") + names.cue,
                                                                   QStringLiteral("--show-format"),
                                                                   QStringLiteral("--show-entries-all")});
        // vcd-info must recognise the image as the kind's own format.
        EXPECT_TRUE(info.contains(QStringLiteral("%1 detected").arg(QLatin1String(c.format)))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral(" entries: 1\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("ENTRY[00]: track#  1 (SEQUENCE[0])"))) << info.toStdString();
        // Each case rips into its own folder, since vcdxrip writes into its working folder.
        const QString rip = pf.path(QStringLiteral("rip-%1-%2").arg(QLatin1String(c.kind), QLatin1String(c.system)));
        ASSERT_TRUE(QDir().mkpath(rip));
        readBack(QStringLiteral("vcdxrip"), {QStringLiteral("--cue-file=") + names.cue}, rip);
        // Exactly one MPEG track comes back.
        EXPECT_EQ(QDir(rip).entryList({QStringLiteral("*.mpg")}), QStringList{QStringLiteral("avseq01.mpg")});
        const test::MediaInfo track = test::probeMedia((rip + QStringLiteral("/avseq01.mpg")).toStdString());
        // The ripped track keeps the 4-second length of the 100 entries.
        EXPECT_NEAR(track.videoSeconds(), 4.0, 0.05);
        EXPECT_NEAR(track.audioSeconds(), 4.0, 0.1);
    }
}

TEST_F(DiscImage, AMissingToolNamesItsPackageAndLeavesTheMpeg) {
    // The empty folder is the maker's only tool search place, so no tool is found.
    const QString empty = pf.path(QStringLiteral("no-tools"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString mpeg = makeMpeg(QStringLiteral("a.mpg"), kMclFormatVcd, kMclSystemPal, 5);
    for (const char* kind : {"DVD", "VCD", "SVCD"}) {
        SCOPED_TRACE(kind);
        DiscImageMaker maker;
        maker.toolFolders = {empty};
        // The request is kind, TV system, MPEG path, chapter starts {0} and a final flag, in the
        // struct's field order.
        DiscImageRequest request{QString::fromLatin1(kind), QStringLiteral("PAL"), mpeg, {0}, true};
        const DiscImageResult r = maker.make(request);
        // DVD images need dvdauthor; VCD and SVCD images need vcdimager.
        const QString package = QLatin1String(kind) == QLatin1String("DVD") ? QStringLiteral("dvdauthor") : QStringLiteral("vcdimager");
        EXPECT_EQ(r.missingPackage, package);
        EXPECT_EQ(r.problem, QStringLiteral("没有生成光盘镜像：本机没有安装软件包 %1（请用 sudo apt-get install %1 安装）").arg(package));
        EXPECT_TRUE(r.written.isEmpty());
    }
    // dvdauthor alone is not enough: the ISO needs genisoimage.
    const QString dvdauthorOnly = pf.path(QStringLiteral("dvdauthor-only"));
    ASSERT_TRUE(QDir().mkpath(dvdauthorOnly));
    // Only dvdauthor is linked into the search folder, so the next missing tool is the one for the
    // ISO.
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QStringLiteral("dvdauthor")), dvdauthorOnly + QStringLiteral("/dvdauthor")));
    DiscImageMaker maker;
    maker.toolFolders = {dvdauthorOnly};
    EXPECT_EQ(maker.make({QStringLiteral("DVD"), QStringLiteral("PAL"), mpeg, {0}, true}).missingPackage,
              QStringLiteral("genisoimage"));
    EXPECT_TRUE(QFileInfo(mpeg).isFile());
    // None of these failures left any file beside a.mpg.
    EXPECT_EQ(QDir(pf.path()).entryList({QStringLiteral("a*")}), QStringList{QStringLiteral("a.mpg")});
}

TEST_F(DiscImage, AToolThatFailsIsNamedAndNothingIsLeftHalfMade) {
    // A stream that is not a disc stream: vcdimager refuses it.
    const QString mpeg = pf.path(QStringLiteral("b.mpg"));
    // 100000 bytes of 0x01 are no MPEG stream at all.
    pf.write(QStringLiteral("b.mpg"), QByteArray(100000, '\x01'));
    const DiscImageResult r = DiscImageMaker().make({QStringLiteral("VCD"), QStringLiteral("PAL"), mpeg, {}, true});
    EXPECT_TRUE(r.problem.startsWith(QStringLiteral("没有生成光盘镜像：vcdimager 出错（"))) << r.problem.toStdString();
    EXPECT_TRUE(r.written.isEmpty());
    // The failed run leaves nothing beside b.mpg.
    EXPECT_EQ(QDir(pf.path()).entryList({QStringLiteral("b*")}), QStringList{QStringLiteral("b.mpg")});
    // A DVD folder of the same name holding the user's own files is not replaced.
    const QString dvd = makeMpeg(QStringLiteral("c.mpg"), kMclFormatDvd, kMclSystemPal, 5);
    // c_DVD is the folder name that the DVD image of c.mpg uses, and here it already holds a user
    // file.
    pf.write(QStringLiteral("c_DVD/notes.txt"), "mine");
    const DiscImageResult kept = DiscImageMaker().make({QStringLiteral("DVD"), QStringLiteral("PAL"), dvd, {0}, true});
    EXPECT_FALSE(kept.ok());
    EXPECT_TRUE(QFileInfo(pf.path(QStringLiteral("c_DVD/notes.txt"))).isFile());
    // Since the folder could not be made, no ISO is made either.
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("c.iso"))));
    // Only ".mpg" files go to the tools.
    const DiscImageResult other = DiscImageMaker().make({QStringLiteral("DVD"), QStringLiteral("PAL"), pf.path(QStringLiteral("b.mpg|")), {0}, true});
    EXPECT_FALSE(other.ok());
}

}  // namespace kvm
