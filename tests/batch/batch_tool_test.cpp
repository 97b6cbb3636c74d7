#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "core/single_instance.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "mcl/mcl_test_media.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

class BatchTool : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString runtime = pf.path(QStringLiteral("runtime"));

    void SetUp() override {
        QDir().mkpath(runtime);
        for (const auto& [name, szhz] : {std::pair<const char*, const char*>{"a.rar", "|heng|"}, {"b.rar", "|shu|"}}) {
            TemplateDescription d;
            d.type = QString::fromLatin1(name);
            d.slotCount = QStringLiteral("1");
            d.widths = d.heights = QStringLiteral("|0|");
            d.orientations = QString::fromLatin1(szhz);
            d.pictureNames = QStringLiteral("|picture_1|");
            d.frameCount = QStringLiteral("100");
            pf.write(library::kDescriptionFolder + QLatin1Char('/') + name, package::wrap(d.toIniText().toUtf8(), 23));
            pf.write(library::kMovieFolder + QLatin1Char('/') + name, package::wrap("{}", 23));
        }
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
    }

    using Run = test::BatchRun;
    Run batch(const QStringList& args) {
        return test::runBatch(QStringList{"--program-folder", pf.path()} + args, runtime, 60000);
    }
    QString photo(const QString& name, QSize size) {
        const QString path = pf.path(QStringLiteral("in/") + name);
        test::writeFile(path, test::makeJpeg(size));
        return path;
    }
};

TEST_F(BatchTool, PrintsThePhotoTableAndReportsBadFiles) {
    const QString bad = pf.path(QStringLiteral("in/bad.jpg"));
    test::writeFile(bad, "not a photo");
    const QStringList args{"--seed", "5", "--photos", photo("one.jpg", {800, 600}), bad, photo("two.jpg", {600, 800}),
                           "--print-tables"};
    const Run r = batch(args);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')), photos::photoTableCaptions());
    const QStringList first = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), photos::kColumnCount);
    EXPECT_EQ(first[photos::kName], QStringLiteral("one"));
    EXPECT_EQ(first[photos::kOrientation], photos::kLandscape);
    EXPECT_EQ(lines[2].split(QLatin1Char('\t'))[photos::kOrientation], photos::kPortrait);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad.jpg")));
    // The same seed makes the same album.
    EXPECT_EQ(batch(args).out, r.out);
    // Working files are cleaned up after the run.
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj")));
}

TEST_F(BatchTool, FailsWhenNoPhotoCouldBeImportedOrTheProgramRuns) {
    const QString bad = pf.path(QStringLiteral("in/bad.jpg"));
    test::writeFile(bad, "");
    EXPECT_NE(batch({"--photos", bad, "--print-tables"}).code, 0);
    EXPECT_EQ(batch({"--photos"}).code, 2);
    EXPECT_EQ(batch({"--bogus"}).code, 2);

    SingleInstance running(runtime + QStringLiteral("/Kalvimo.lock"));
    ASSERT_TRUE(running.acquire());
    const Run r = batch({"--photos", photo("one.jpg", {800, 600})});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("正在使用")));
}

TEST_F(BatchTool, TheProgramFolderIsLockedWhateverTheRuntimeFolder) {
    // Another run on this program folder, started with a runtime folder of its own.
    SingleInstance other(SingleInstance::programFolderLockPath(pf.path()));
    ASSERT_TRUE(other.acquire());
    const QString jpeg = photo("one.jpg", {800, 600});
    const Run held = batch({"--photos", jpeg});
    EXPECT_EQ(held.code, 3) << held.err.toStdString();
    other.release();
    const Run free = batch({"--photos", jpeg});
    EXPECT_EQ(free.code, 0) << free.err.toStdString();
}

TEST_F(BatchTool, RefusesAProgramFolderWithoutTheProgramsContent) {
    const QString jpeg = photo("one.jpg", {800, 600});
    for (const QString& folder : {pf.path(QStringLiteral("mistyped")), pf.path(QStringLiteral("in"))}) {
        SCOPED_TRACE(folder.toStdString());
        QProcess p;
        p.start(kvm::test::builtProgramFile(QStringLiteral("kalvimo-batch")), {"--program-folder", folder, "--photos", jpeg});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(folder))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/smxcwjj"))) << "nothing is created in it";
    }
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("mistyped"))));
}

TEST_F(BatchTool, ALockThatCannotBeWrittenIsNamedNotTakenForARunningProgram) {
    // A folder where the lock file must be: it can never be written, and no
    // program holds it (permissions would not stop root).
    QDir().mkpath(runtime + QStringLiteral("/Kalvimo.lock"));
    const Run r = batch({"--photos", photo("one.jpg", {800, 600})});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.contains(QStringLiteral("正在使用"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Kalvimo.lock"))) << r.err.toStdString();
}

TEST_F(BatchTool, PrintsEveryAlbumTableThatHasRows) {
    const std::string song = pf.path(QStringLiteral("in/歌.mp3")).toStdString();
    QDir().mkpath(pf.path(QStringLiteral("in")));
    ASSERT_TRUE(test::writeMp3(song, 2.0));
    pf.write(QStringLiteral("in/歌.lrc"), "[00:01.00]la\n");
    pf.write(QStringLiteral("in/歌.ksc"), "karaoke.add('00:01.000', '00:02.000', 'la', '500,500');\n");
    const Run r = batch({"--photos", photo("one.jpg", {800, 600}), "--music", QString::fromStdString(song), "--lrc",
                         pf.path(QStringLiteral("in/歌.lrc")), "--ksc", pf.path(QStringLiteral("in/歌.ksc")),
                         "--print-tables"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList names = {"# ListView_daoruxiangpian", "# ListView_daoru_yinyue", "# ListView_daoru_LRC",
                               "# suiListView_ksc"};
    int at = -1;
    for (const QString& name : names) {
        const int next = static_cast<int>(lines.indexOf(name));
        ASSERT_GT(next, at) << name.toStdString();
        at = next;
        // Header, then one row.
        ASSERT_LT(next + 2, lines.size());
        EXPECT_FALSE(lines[next + 2].startsWith(QLatin1Char('#')));
    }
    const QStringList music = lines[static_cast<int>(lines.indexOf("# ListView_daoru_yinyue")) + 2].split(QLatin1Char('\t'));
    EXPECT_EQ(music[1], QStringLiteral("歌"));
    EXPECT_EQ(music[4], QStringLiteral("00:00:02"));
    EXPECT_EQ(music[5], QStringLiteral("50"));
}

}  // namespace kvm
