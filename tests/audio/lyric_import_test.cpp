/*
 * Tests for importing lyric files into the main board's lyric table (kLyricTable) and lyric list
 * (kLyricList). Each test writes files into a temporary program folder and runs LyricImport over a
 * list of paths. It then checks the rows that were added, the skipped and problem lists of
 * MediaImportResult, the tile pictures written under smxcwjj, the pairing with music rows, the
 * export copies and the add-lyrics window. Within one test, every import uses the same Board and
 * WorkPaths, so a second import adds rows after the earlier ones.
 */
#include "media/lyric_import.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QStringEncoder>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "media/add_lyrics_window.h"
#include "media/media_export.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "templates/layered_package.h"
#include "test_support.h"

namespace kvm::audio {
namespace {

// Encodes a solidly filled ARGB image as PNG bytes in memory, ready for package::wrap to turn into
// a stock picture package.
QByteArray png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The members are declared in this order on purpose: they initialise in declaration order, and
// paths needs pf.path() and &main to exist first.
class LyricImportTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};

    // The two stock packages differ in size and colour: one is 150x150 dark green, the other 10x10
    // transparent. The tile checks later expect every imported row's tile to match the 150x150
    // dark green one.
    void SetUp() override {
        defineMainBoard(main);
        pf.write(QStringLiteral("smxcwjj/tp_0/tp_slt_1_0.rar"),
                 package::wrap(png({150, 150}, Qt::darkGreen), package::kStockPictureDepth));
        pf.write(QStringLiteral("smxcwjj/tp_0/tp_slt_1_1.rar"),
                 package::wrap(png({10, 10}, Qt::transparent), package::kStockPictureDepth));
    }

    // Writes the file relative to the program folder and returns its absolute path. The default
    // content is a one-line LRC stamped at one second, and passing an empty QByteArray gives an
    // empty file.
    QString lyricFile(const QString& relative, const QByteArray& content = "[00:01.00]la\n") {
        pf.write(relative, content);
        return pf.path(relative);
    }

    // Each call builds a fresh LyricImport on the shared board and paths, so the rows from
    // repeated calls accumulate.
    MediaImportResult import(const QStringList& files) {
        LyricImport run(main, paths);
        return run.run(files);
    }
};

// There are four inputs: a readable file, a missing path, an empty file with an upper-case
// extension, and a folder whose name ends in .lrc. The two rows, two skips and added count of 2
// show that the empty b.LRC still goes in, while the missing path and the folder are skipped.
TEST_F(LyricImportTest, AddsRowsWithTheDefaultLookAndNamesFilesThatCannotBeRead) {
    const QString sweet = lyricFile(QStringLiteral("in/甜蜜蜜.lrc"));
    const QString upper = lyricFile(QStringLiteral("in/b.LRC"), QByteArray());
    QDir().mkpath(pf.path(QStringLiteral("in/folder.lrc")));
    const MediaImportResult result =
        import({sweet, pf.path(QStringLiteral("in/missing.lrc")), upper, pf.path(QStringLiteral("in/folder.lrc"))});

    const Table& lyrics = main.table(kLyricTable);
    ASSERT_EQ(lyrics.count(), 2);
    // The extension is stored as written, followed by the full path and the default look cells.
    // The list row shows the same defaults as display text.
    EXPECT_EQ(lyrics.row(0), QStringList({"1", "甜蜜蜜", ".lrc", sweet, "wu", "wu", "clWhite", "16777215", "10", "黑体",
                                          "cuti", "wu", "wu", "juzhong", "xiamian"}));
    EXPECT_EQ(lyrics.row(1).mid(0, 3), QStringList({"2", "b", ".LRC"}));
    EXPECT_EQ(main.table(kLyricList).row(0),
              QStringList({"1", "甜蜜蜜", ".lrc", sweet, "未绑定音乐", "白色", "10", "黑体", "[粗体]", "歌词居中",
                           "歌词在下面"}));
    EXPECT_EQ(result.added, 2);
    ASSERT_EQ(result.skipped.size(), 2);
    EXPECT_TRUE(result.message().contains(QStringLiteral("missing.lrc")));
    EXPECT_TRUE(result.message().contains(QStringLiteral("folder.lrc")));
    // The message names only the inputs that failed, never one that was added.
    EXPECT_FALSE(result.message().contains(QStringLiteral("甜蜜蜜")));
}

// The 4 MiB line is the only input skipped. The UTF-16LE file with a BOM goes in as row 0 and is
// named "wide". The file holding only a UTF-16BE BOM still becomes row 1, but it is also listed in
// problems, which is why plain ends up as row 2.
TEST_F(LyricImportTest, OversizedFilesAreLeftOutAndEmptyOnesNamedWhileTheRestGoesIn) {
    const QString big = lyricFile(QStringLiteral("in/大.lrc"), QByteArray("[00:01.00]") + QByteArray(4 * 1024 * 1024, 'a'));
    const QString wide = lyricFile(QStringLiteral("in/wide.lrc"),
                                   QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)
                                       .encode(QStringLiteral("[00:01.00]翻开那一本旧相册\r\n")));
    const QString empty = lyricFile(QStringLiteral("in/空.lrc"), QByteArray("\xFE\xFF", 2));
    const QString plain = lyricFile(QStringLiteral("in/plain.lrc"));
    const MediaImportResult result = import({big, wide, empty, plain});

    const Table& lyrics = main.table(kLyricTable);
    ASSERT_EQ(lyrics.count(), 3);
    EXPECT_EQ(lyrics.cell(0, kLyricName), QStringLiteral("wide"));
    EXPECT_EQ(lyrics.cell(2, kLyricName), QStringLiteral("plain"));
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_TRUE(result.skipped[0].contains(QStringLiteral("大.lrc")) && result.skipped[0].contains(QStringLiteral("太大")))
        << result.skipped[0].toStdString();
    ASSERT_EQ(result.problems.size(), 1) << result.message().toStdString();
    EXPECT_TRUE(result.problems[0].contains(QStringLiteral("空.lrc"))) << result.problems[0].toStdString();
}

// A stale tp_slt_3_1.rar is planted first. After two imports it is gone, and a PNG tile exists for
// each row.
TEST_F(LyricImportTest, TilesReplaceOlderHiddenOnesForEveryRow) {
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_1.rar"), "stale tile");
    import({lyricFile(QStringLiteral("in/a.lrc"))});
    import({lyricFile(QStringLiteral("in/b.lrc"))});

    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_1.rar")));
    for (int n : {1, 2}) {
        const QImage tile(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_%1.png").arg(n)));
        EXPECT_EQ(tile.size(), QSize(150, 150)) << n;
        EXPECT_EQ(QColor(tile.pixel(10, 10)), QColor(Qt::darkGreen)) << n;
    }
    // After each import, none of these extracted pictures or extra package copies are left beside
    // the source packages in tp_0.
    for (const char* f : {"tp_slt_1_0.png", "tp_slt_1_1.png", "tp_slt_1_02.rar", "tp_slt_1_12.rar"})
        EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_0/") + QLatin1String(f))) << f;
}

// Root ignores permission bits, so a file sits where the tile folder must be.
TEST_F(LyricImportTest, ATileThatCannotBeWrittenLeavesTheAlbumAsItWas) {
    import({lyricFile(QStringLiteral("in/first.lrc"))});
    // Snapshot of both first rows, used to prove that the failed import changed nothing.
    const QStringList row = main.table(kLyricTable).row(0), listRow = main.table(kLyricList).row(0);
    // The tile folder is replaced by a plain file of the same name, so writing a tile fails even
    // when running as root.
    QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_3"))).removeRecursively();
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_3"), "a file, not a folder");

    // A failed tile write rejects the whole row: nothing is added, the message names tp_slt_3, and
    // both tables keep exactly their single earlier row.
    const MediaImportResult r = import({lyricFile(QStringLiteral("in/second.lrc"))});
    EXPECT_EQ(r.added, 0);
    EXPECT_TRUE(r.message().contains(QStringLiteral("tp_slt_3"))) << r.message().toStdString();
    ASSERT_EQ(main.table(kLyricTable).count(), 1);
    EXPECT_EQ(main.table(kLyricTable).row(0), row);
    ASSERT_EQ(main.table(kLyricList).count(), 1);
    EXPECT_EQ(main.table(kLyricList).row(0), listRow);
}

// Three 61-second songs are added and rebuildMusicList fills the music list. The two lyrics then
// bind to songs 1 and 2 by row position, and song 3 stays unbound.
TEST_F(LyricImportTest, PairsUnboundLyricsWithSongsByPosition) {
    Table& music = main.table(kMusicTable);
    for (const char* s : {"/m/s1.mp3", "/m/s2.mp3", "/m/s3.mp3"})
        music.addRow(musicRowCells(music.count() + 1, QString::fromLatin1(s), 61000));
    rebuildMusicList(main);

    import({lyricFile(QStringLiteral("in/one.lrc")), lyricFile(QStringLiteral("in/two.lrc"))});

    const Table& lyrics = main.table(kLyricTable);
    // Binding copies the music row's token into the lyric row. The lyric list then shows the
    // song's base name, and the music row and music list show the lyric's name.
    EXPECT_EQ(lyrics.cell(0, kLyricToken), music.cell(0, kMusicToken));
    EXPECT_EQ(lyrics.cell(1, kLyricToken), music.cell(1, kMusicToken));
    EXPECT_EQ(main.table(kLyricList).cell(0, kLyricListSong), "s1");
    EXPECT_EQ(music.cell(1, kMusicLyricName), "two");
    EXPECT_EQ(main.table(kMusicList).cell(1, kMusicListLyric), "two");
    EXPECT_EQ(main.table(kMusicList).cell(2, kMusicListLyric), "未绑定歌词");
}

// Two files share the base name same.lrc but come from different folders, and both are imported.
// The three export folders exist before the copy runs.
TEST_F(LyricImportTest, ExportCopiesOverwriteOlderOnesOfTheSameName) {
    const QString first = lyricFile(QStringLiteral("in/x/same.lrc"), "[00:01.00]first\n");
    const QString second = lyricFile(QStringLiteral("in/y/same.lrc"), "[00:01.00]second\n");
    import({first, second});
    for (const char* f : {"geci", "lrc", "file"}) QDir().mkpath(pf.path(QLatin1String(f)));

    copyLyricsToExportFolders(main, paths);

    for (const char* f : {"geci/same.lrc", "lrc/same.lrc", "file/same.lrc"}) {
        QFile copy(pf.path(QLatin1String(f)));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << f;
        // Every row goes to geci/ and lrc/, so the later file wins there;
        // file/ holds the first row's file only.
        EXPECT_EQ(copy.readAll(), QByteArray(QLatin1String(f).startsWith(QLatin1String("file")) ? "[00:01.00]first\n"
                                                                                              : "[00:01.00]second\n"))
            << f;
    }
}

// sampleLyricPath returns empty until a lyric file exists under yinyuegeci, and then returns that
// file's path.
TEST_F(LyricImportTest, SampleLyricAndWindow) {
    EXPECT_TRUE(sampleLyricPath(paths).isEmpty());
    const QString sample = lyricFile(QStringLiteral("yinyuegeci/甜蜜蜜.lrc"));
    EXPECT_EQ(sampleLyricPath(paths), sample);

    AddLyricsWindow window(main, paths);
    // The closing pause is cut to 1 ms so runImport returns quickly. When it returns, the window
    // is hidden, one row has been added and the ProgressBar_geci bar is full.
    window.closingPauseMs = 1;
    const MediaImportResult result = window.runImport({sample});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(main.table(kLyricTable).count(), 1);
    const auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar_geci"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace kvm::audio
