/*
 * Runs the built batch tool as a separate process on a temporary program folder and checks its
 * exit codes, printed tables and stderr messages. `SetUp` creates the runtime folder and writes
 * two one-slot template packages, `a.rar` and `b.rar`, that differ only in orientation, plus one
 * more package. `batch()` always passes that program folder and the fixture's runtime folder, with
 * a 60-second limit, and `photo()` writes a generated JPEG under `in/`. The tests cover photo
 * import, damaged files, the two locks, program-folder checks, table printing, and file names that
 * are not UTF-8.
 */
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

#include "batch/batch_run.h"
#include "core/native_path.h"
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
    // `pf` is declared before `runtime`, so it is constructed first and this initializer can call
    // `pf.path`.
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
            // Each template gets a description package, built from the `TemplateDescription` as
            // INI text, and a movie package under the same name.
            pf.write(library::kDescriptionFolder + QLatin1Char('/') + name, package::wrap(d.toIniText().toUtf8(), 23));
            pf.write(library::kMovieFolder + QLatin1Char('/') + name, package::wrap("{}", 23));
        }
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
    }

    using Run = test::BatchRun;
    Run batch(const QStringList& args) {
        return test::runBatch(QStringList{"--program-folder", pf.path()} + args, runtime, 60000);
    }
    // Writes a generated JPEG of the given size under `in/` and returns its path for `--photos`.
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
    // A header line plus two photo rows: the unreadable file in the middle gets no row and is only
    // named on stderr.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')), photos::photoTableCaptions());
    const QStringList first = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), photos::kColumnCount);
    // The name column holds the file name without its extension.
    EXPECT_EQ(first[photos::kName], QStringLiteral("one"));
    EXPECT_EQ(first[photos::kOrientation], photos::kLandscape);
    // 800 × 600 is landscape and 600 × 800 portrait.
    EXPECT_EQ(lines[2].split(QLatin1Char('\t'))[photos::kOrientation], photos::kPortrait);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad.jpg")));
    // The same seed makes the same album.
    EXPECT_EQ(batch(args).out, r.out);
    // Working files are cleaned up after the run.
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj")));
}

// A photo whose data is cut short: the line says why in Chinese, the
// decoder's English words follow it in brackets and nowhere else.
TEST_F(BatchTool, ADamagedPhotoIsNamedInChineseWithTheDecodersWordsInBrackets) {
    const QByteArray whole = test::makeJpeg({800, 600});
    const QString cut = pf.path(QStringLiteral("in/cut.jpg"));
    // Only the first half of a valid JPEG is kept, so the header reads but the data ends early.
    test::writeFile(cut, whole.left(whole.size() / 2));
    const Run r = batch({"--seed", "5", "--photos", photo("one.jpg", {800, 600}), cut, "--print-tables"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList aboutCut;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("cut.jpg"))) aboutCut << line;
    // Exactly one stderr line mentions the cut file.
    ASSERT_EQ(aboutCut.size(), 1) << r.err.toStdString();
    const QString prefix = QStringLiteral("kalvimo-batch: 已跳过 cut.jpg：相片数据已损坏（");
    ASSERT_TRUE(aboutCut[0].startsWith(prefix)) << aboutCut[0].toStdString();
    ASSERT_TRUE(aboutCut[0].endsWith(QStringLiteral("）"))) << aboutCut[0].toStdString();
    // The decoder's words are what lies between the fixed prefix and the closing bracket.
    const QString words = aboutCut[0].mid(prefix.size()).chopped(1);
    EXPECT_FALSE(words.isEmpty()) << "the decoder's words are there";
    // Counting occurrences in all of stderr proves the words appear nowhere else, not even on a
    // line of their own.
    EXPECT_EQ(r.err.count(words), 1) << "and on no line of their own: " << r.err.toStdString();
}

TEST_F(BatchTool, FailsWhenNoPhotoCouldBeImportedOrTheProgramRuns) {
    const QString bad = pf.path(QStringLiteral("in/bad.jpg"));
    test::writeFile(bad, "");
    // An empty file is skipped, which leaves no photo, so the run fails. A `--photos` with no file
    // after it, and an unknown option, are usage errors with code 2.
    EXPECT_NE(batch({"--photos", bad, "--print-tables"}).code, 0);
    EXPECT_EQ(batch({"--photos"}).code, 2);
    EXPECT_EQ(batch({"--bogus"}).code, 2);

    // Holding the lock file in the runtime folder makes a run fail with the in-use message.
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
    // A program folder held by another run gives code 3, and the same run succeeds with code 0
    // once the lock is released.
    EXPECT_EQ(held.code, 3) << held.err.toStdString();
    other.release();
    const Run free = batch({"--photos", jpeg});
    EXPECT_EQ(free.code, 0) << free.err.toStdString();
}

TEST_F(BatchTool, RefusesAProgramFolderWithoutTheProgramsContent) {
    const QString jpeg = photo("one.jpg", {800, 600});
    // One path that does not exist and one existing folder without the program's content.
    for (const QString& folder : {pf.path(QStringLiteral("mistyped")), pf.path(QStringLiteral("in"))}) {
        SCOPED_TRACE(folder.toStdString());
        QProcess p;
        // `QProcess` is started directly because `batch()` always passes the fixture's program
        // folder.
        p.start(kvm::test::builtProgramFile(QStringLiteral("kalvimo-batch")), {"--program-folder", folder, "--photos", jpeg});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        // The message names the folder with native separators.
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(folder))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/smxcwjj"))) << "nothing is created in it";
    }
    // The mistyped folder is not created either.
    EXPECT_FALSE(QFileInfo::exists(pf.path(QStringLiteral("mistyped"))));
}

TEST_F(BatchTool, ALockThatCannotBeWrittenIsNamedNotTakenForARunningProgram) {
    // A folder where the lock file must be: it can never be written, and no
    // program holds it (permissions would not stop root).
    QDir().mkpath(runtime + QStringLiteral("/Kalvimo.lock"));
    const Run r = batch({"--photos", photo("one.jpg", {800, 600})});
    // Code 1 and a message naming the lock path, not the in-use message.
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
    // The four tables expected for one photo, one song, one LRC file and one KSC file, in this
    // printed order.
    const QStringList names = {"# ListView_daoruxiangpian", "# ListView_daoru_yinyue", "# ListView_daoru_LRC",
                               "# suiListView_ksc"};
    int at = -1;
    for (const QString& name : names) {
        // `indexOf` gives -1 for a missing line, and starting `at` at -1 makes the check below
        // fail for a missing table as well as for one out of order.
        const int next = static_cast<int>(lines.indexOf(name));
        ASSERT_GT(next, at) << name.toStdString();
        at = next;
        // Header, then one row.
        ASSERT_LT(next + 2, lines.size());
        EXPECT_FALSE(lines[next + 2].startsWith(QLatin1Char('#')));
    }
    const QStringList music = lines[static_cast<int>(lines.indexOf("# ListView_daoru_yinyue")) + 2].split(QLatin1Char('\t'));
    // The song row's column 1 holds the name without extension, and column 4 the length of the
    // 2-second song as `00:00:02`.
    EXPECT_EQ(music[1], QStringLiteral("歌"));
    EXPECT_EQ(music[4], QStringLiteral("00:00:02"));
    EXPECT_EQ(music[5], QStringLiteral("50"));
}

// File names from old archives and other systems (GBK, Big5, Latin-1 bytes)
// name their files on the command line: every kind is imported, shown in a
// readable form, and found again when the saved album is opened.
TEST_F(BatchTool, ImportsFilesWhoseNamesAreNotUtf8AndOpensThemFromTheAlbumFile) {
    const struct {
        const char* bytes;
        const char* shown;  // empty: any reading without U+FFFD
    } names[] = {
        {"\xd5\xd5\xc6\xac", "照片"},
        {"\xa4\xe5\xa5\xf3", ""},
        {"caf\xe9", "café"},
        {"相片", "相片"},
    };
    QDir().mkpath(pf.path(QStringLiteral("in")));
    ASSERT_TRUE(test::writeMp3(pf.path(QStringLiteral("in/song.mp3")).toStdString(), 2.0));
    QStringList photoArgs, songs, lyrics, karaoke;
    for (const auto& n : names) {
        // `base` is raw bytes, the folder's native encoding followed by the name's own bytes, so
        // it never passes through a `QString`.
        const QByteArray base = QFile::encodeName(pf.path(QStringLiteral("in/"))) + n.bytes;
        // Plain-named files are written through Qt, then renamed with POSIX `rename` to the raw
        // byte names.
        pf.write(QStringLiteral("in/plain.jpg"), test::makeJpeg({800, 600}));
        pf.write(QStringLiteral("in/plain.lrc"), "[00:01.00]la\n");
        pf.write(QStringLiteral("in/plain.ksc"), "karaoke.add('00:01.000', '00:02.000', 'la', '500,500');\n");
        for (const char* ext : {".jpg", ".lrc", ".ksc"})
            ASSERT_EQ(::rename(QFile::encodeName(pf.path(QStringLiteral("in/plain") + QLatin1String(ext))).constData(),
                               base + ext),
                      0);
        // A hard link gives each name its own `.mp3` without writing the song again.
        ASSERT_EQ(::link(QFile::encodeName(pf.path(QStringLiteral("in/song.mp3"))).constData(), base + ".mp3"), 0);
        // `pathFromNative` turns the raw bytes into the `QString` passed as an argument, which
        // `nativePath` below turns back into the same bytes.
        photoArgs << pathFromNative(base + ".jpg");
        songs << pathFromNative(base + ".mp3");
        lyrics << pathFromNative(base + ".lrc");
        karaoke << pathFromNative(base + ".ksc");
    }
    const QString album = pf.path(QStringLiteral("out/album.kvmalbum"));
    QDir().mkpath(pf.path(QStringLiteral("out")));
    // The rows of each table, by table name.
    auto tables = [](const QString& out) {
        std::map<QString, QList<QStringList>> rows;
        QString table;
        bool header = false;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A `# ` line starts a table and marks the next line as its header, which is skipped.
            // Every other line is a row of the current table.
            if (line.startsWith(QStringLiteral("# "))) {
                table = line.mid(2);
                header = true;
            } else if (header) {
                header = false;
            } else {
                rows[table] << line.split(QLatin1Char('\t'));
            }
        }
        return rows;
    };
    const Run made = batch(QStringList{"--seed", "3", "--photos"} + photoArgs + QStringList{"--music"} + songs +
                           QStringList{"--lrc"} + lyrics + QStringList{"--ksc"} + karaoke +
                           QStringList{"--save-album", album, "--print-tables"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_FALSE(made.err.contains(QStringLiteral("已跳过"))) << made.err.toStdString();
    auto rows = tables(made.out);
    const QString photoTable = QStringLiteral("ListView_daoruxiangpian");
    for (const QString& t : {photoTable, QStringLiteral("ListView_daoru_yinyue"), QStringLiteral("ListView_daoru_LRC"),
                             QStringLiteral("suiListView_ksc")})
        ASSERT_EQ(rows[t].size(), 4) << t.toStdString() << "\n" << made.out.toStdString();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString photoName = rows[photoTable][i][photos::kName];
        const QString songName = rows[QStringLiteral("ListView_daoru_yinyue")][i][1];
        for (const QString& shown : {photoName, songName}) {
            EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << shown.toStdString();
            EXPECT_FALSE(hasRawBytes(shown)) << shown.toStdString();
            // An empty expected reading skips the exact comparison and keeps only the two checks
            // above.
            if (*names[i].shown) EXPECT_EQ(shown, QString::fromUtf8(names[i].shown));
        }
        // The photo and the song share a base name, so both are shown the same way.
        EXPECT_EQ(songName, photoName);
        // The stored place is the file's own bytes.
        EXPECT_EQ(nativePath(rows[photoTable][i][photos::kPath]), nativePath(photoArgs[i]));
    }

    const Run opened = batch({"--open-album", album, "--print-tables"});
    ASSERT_EQ(opened.code, 0) << opened.err.toStdString();
    EXPECT_FALSE(opened.err.contains(QStringLiteral("找不到"))) << opened.err.toStdString();
    // Reopening the saved album finds every file and prints exactly the same tables.
    EXPECT_EQ(tables(opened.out), rows);

    // What the tool writes keeps to UTF-8 names: such a name is refused, not
    // written under another.
    const QString rawAlbum = pathFromNative(QFile::encodeName(pf.path(QStringLiteral("out/"))) + "\xd5\xd5.kvmalbum");
    const Run refused = batch({"--photos", photoArgs[0], "--save-album", rawAlbum});
    // A raw-named `--save-album` path gives code 2 with a message about that option.
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--save-album 的路径"))) << refused.err.toStdString();
    // The out folder still holds only the first album, and no file with a raw name.
    EXPECT_EQ(QDir(pf.path(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("album.kvmalbum")});
    EXPECT_TRUE(rawNamedFiles(pf.path(QStringLiteral("out"))).isEmpty());
}

}  // namespace kvm
