/*
 * Drives MusicImport over MP3 files written by the tone helper and checks the album afterwards. It
 * covers appended rows measured from each file, rebuilt music list rows, progress steps, one
 * combined message for skipped files, and tiles drawn from the stock background and overlay
 * pictures with the song name. An import that reads nothing, or cannot write a tile, must leave
 * every table as it was. It also covers pairing still-unbound songs with lyrics by row position,
 * copies into export folders that already exist, the shipped sample song, and AddMusicWindow,
 * which runs the import and closes itself.
 */
#include "media/music_import.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProgressBar>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "media/add_music_window.h"
#include "media/media_export.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "templates/layered_package.h"
#include "test_support.h"
#include "tone_mp3.h"

namespace kvm::audio {
namespace {

// Encodes an image as PNG bytes in memory, ready to be wrapped as a stock package.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A blue background and an overlay that is clear but for a red band at the
// top, so a tile shows whether both were drawn and the overlay was stretched.
void writeStockPictures(const test::ProgramFolder& pf, const QString& prefix) {
    QImage background(150, 150, QImage::Format_RGB32);
    background.fill(QColor(0, 0, 255));
    QImage overlay(75, 75, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    QPainter(&overlay).fillRect(0, 0, 75, 5, QColor(255, 0, 0));
    // Both pictures are wrapped at package::kStockPictureDepth as 0.rar and 1.rar under the
    // prefix. A test that removes the 1.rar file shows the import reads it.
    pf.write(prefix + QStringLiteral("0.rar"), package::wrap(png(background), package::kStockPictureDepth));
    pf.write(prefix + QStringLiteral("1.rar"), package::wrap(png(overlay), package::kStockPictureDepth));
}

// A threshold of 180 on every channel separates the white name text from the blue background and
// the red band.
bool isWhitish(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }

// Columns of the white pixels of the name line, as (first, last); (-1, -1)
// when there are none.
std::pair<int, int> nameSpan(const QImage& tile) {
    // Only rows from 130 to the bottom are scanned. first ends as the leftmost whitish column and
    // last as the rightmost, over all of those rows.
    int first = -1, last = -1;
    for (int y = 130; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (isWhitish(tile.pixel(x, y))) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

class MusicImportTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};
    QStringList messages;

    void SetUp() override {
        defineMainBoard(main);
        // Every test starts with the stock pictures in place under smxcwjj/tp_0.
        writeStockPictures(pf, QStringLiteral("smxcwjj/tp_0/tp_slt_0_"));
    }

    // Writes a tone MP3 of the given length at 8 kHz and 16 kbit/s into the in folder, creating
    // that folder, and returns the full path. A failed write fails the test but still returns the
    // path.
    QString song(const QString& name, double seconds) {
        test::ToneMp3 tone;
        tone.seconds = seconds;
        tone.sampleRate = 8000;
        tone.bitRate = 16000;
        const QString path = pf.path(QStringLiteral("in/") + name);
        QDir().mkpath(pf.path(QStringLiteral("in")));
        QString error;
        EXPECT_TRUE(test::writeToneMp3(path, tone, &error)) << error.toStdString();
        return path;
    }

    // Each call builds a new MusicImport on the same board and paths, so successive imports append
    // to one album.
    MediaImportResult import(const QStringList& files) {
        MusicImport run(main, paths);
        return run.run(files);
    }

    // Loads tile n. A missing file gives a null image, whose size then fails the 150×150 checks.
    QImage tile(int n) const {
        return QImage(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_2/tp_slt_2_%1.png").arg(n)));
    }
};

TEST_F(MusicImportTest, AppendsMeasuredRowsAndSkipsABrokenFileWithOneMessage) {
    const QString sweet = song(QStringLiteral("甜蜜蜜.mp3"), 3.5);
    const QString upper = song(QStringLiteral("a.MP3"), 1.5);
    const QString broken = pf.path(QStringLiteral("in/broken.mp3"));
    pf.write(QStringLiteral("in/broken.mp3"), QByteArray(4000, 'x'));

    std::vector<std::pair<int, int>> steps;
    MusicImport run(main, paths);
    run.progress = [&](int position, int maximum) { steps.emplace_back(position, maximum); };
    // The broken file sits between good ones and one file is chosen twice, so row numbers must
    // stay consecutive over the songs that were actually added.
    const MediaImportResult result = run.run({sweet, broken, upper, upper});

    const Table& music = main.table(kMusicTable);
    ASSERT_EQ(music.count(), 3);
    // 3.5 s gives 00:00:03 and 3 × 25 = 75 frames; in the next row, 1.5 s gives 00:00:01 and 25.
    EXPECT_EQ(music.row(0), QStringList({"1", "甜蜜蜜", ".mp3", sweet, "00:00:03", "75", "wu", "wu"}));
    EXPECT_EQ(music.row(1), QStringList({"2", "a", ".MP3", upper, "00:00:01", "25", "wu", "wu"}));
    EXPECT_EQ(music.row(2).mid(0, 3), QStringList({"3", "a", ".MP3"}));  // the same file twice is two songs
    EXPECT_EQ(result.added, 3);
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_TRUE(result.skipped.first().contains(QStringLiteral("broken.mp3")));
    // The combined message names only skipped files, never the ones added.
    EXPECT_FALSE(result.message().contains(QStringLiteral("甜蜜蜜")));

    const Table& list = main.table(kMusicList);
    ASSERT_EQ(list.count(), 3);
    // List rows order their cells differently from table rows: number, name, extension, length,
    // path, then the lyric label.
    EXPECT_EQ(list.row(0), QStringList({"1", "甜蜜蜜", ".mp3", "00:00:03", sweet, "未绑定歌词"}));

    // Two steps per chosen file; the bar never runs past its end.
    ASSERT_FALSE(steps.empty());
    for (const auto& s : steps) {
        // The maximum stays 8 on every call. The last position ends one short of it because the
        // broken file adds no list row.
        EXPECT_EQ(s.second, 8);
        EXPECT_LE(s.first, s.second);
    }
    EXPECT_EQ(steps.back().first, 7);  // four files and three list rows
}

TEST_F(MusicImportTest, NothingReadableLeavesTheAlbumAsItWas) {
    const QString first = song(QStringLiteral("first.mp3"), 1.2);
    import({first});
    pf.write(QStringLiteral("in/empty.mp3"), QByteArray());
    // An empty file, a path that does not exist and a folder are all skipped. The album keeps only
    // the song from the first import.
    const MediaImportResult result =
        import({pf.path(QStringLiteral("in/empty.mp3")), pf.path(QStringLiteral("in/missing.mp3")), pf.path("in")});
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.skipped.size(), 3);
    EXPECT_EQ(result.message().count(QLatin1Char('\n')), 3);  // one message, one line per file
    EXPECT_EQ(main.table(kMusicTable).count(), 1);
    EXPECT_EQ(main.table(kMusicList).count(), 1);
}

// Root ignores permission bits, so a file sits where the tile folder must be.
TEST_F(MusicImportTest, ATileThatCannotBeWrittenLeavesTheAlbumAsItWas) {
    import({song(QStringLiteral("first.mp3"), 1.2)});
    // A lyric row with no song gives the import something to pair with, so an unchanged row at the
    // end shows the failed import bound nothing.
    main.table(kLyricTable).addRow({"1", "words", ".lrc", "/x/words.lrc", "wu", "wu"});
    // Rows are copied before the failing import so they can be compared cell by cell afterwards.
    const std::vector<QStringList> music{main.table(kMusicTable).row(0)}, list{main.table(kMusicList).row(0)};
    const QStringList lyric = main.table(kLyricTable).row(0);
    QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_2"))).removeRecursively();
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_2"), "a file, not a folder");

    const MediaImportResult r = import({song(QStringLiteral("second.mp3"), 1.0)});
    EXPECT_EQ(r.added, 0);
    EXPECT_TRUE(r.message().contains(QStringLiteral("tp_slt_2"))) << r.message().toStdString();
    EXPECT_TRUE(r.message().contains(QStringLiteral("无法写入"))) << r.message().toStdString();
    ASSERT_EQ(main.table(kMusicTable).count(), 1);
    EXPECT_EQ(main.table(kMusicTable).row(0), music[0]);
    ASSERT_EQ(main.table(kMusicList).count(), 1);
    EXPECT_EQ(main.table(kMusicList).row(0), list[0]);
    EXPECT_EQ(main.table(kLyricTable).row(0), lyric) << "no pairing was made";
}

TEST_F(MusicImportTest, TilesShowBackgroundOverlayAndTheNameCentred) {
    // Thirty copies of one character plus the extension make a name far wider than the 150-pixel
    // tile.
    const QString longName = QString(30, QChar(0x751C)) + QStringLiteral(".mp3");
    import({song(QStringLiteral("ab.mp3"), 1.2), song(longName, 1.2)});

    for (int n : {1, 2}) {
        const QImage t = tile(n);
        ASSERT_EQ(t.size(), QSize(150, 150)) << n;
        // The 75×75 overlay is stretched to 150, so its 5-pixel red band covers rows 0 to 9 and
        // (140, 4) is red. (140, 60) falls in the clear part and shows the blue background.
        EXPECT_EQ(QColor(t.pixel(140, 4)), QColor(255, 0, 0)) << "overlay stretched over the tile";
        EXPECT_EQ(QColor(t.pixel(140, 60)), QColor(0, 0, 255)) << "background";
    }
    const auto shortSpan = nameSpan(tile(1));
    ASSERT_GE(shortSpan.first, 0);
    // The midpoint of the white name pixels must lie within 5 pixels of column 75, the tile's
    // centre.
    EXPECT_NEAR((shortSpan.first + shortSpan.second) / 2.0, 75.0, 5.0);
    const auto longSpan = nameSpan(tile(2));
    ASSERT_GE(longSpan.first, 0);
    // Too wide for the tile: cut short, but kept inside it.
    EXPECT_GE(longSpan.first, 3);
    EXPECT_LE(longSpan.second, 146);

    // The expanded stock pictures and their scratch files are gone.
    for (const char* f : {"tp_slt_0_0.png", "tp_slt_0_1.png", "tp_slt_0_02.rar", "tp_slt_0_12.rar"})
        EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_0/") + QLatin1String(f))) << f;

    // Another import composes the older songs' tiles again.
    QFile::remove(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_2/tp_slt_2_1.png")));
    import({song(QStringLiteral("c.mp3"), 1.2)});
    // Tile 1 was deleted before this import, so finding it again shows the earlier songs' tiles
    // were drawn anew, not only the third song's.
    EXPECT_EQ(tile(1).size(), QSize(150, 150));
    EXPECT_EQ(tile(3).size(), QSize(150, 150));
}

TEST_F(MusicImportTest, MissingStockPicturesStillGiveTilesAndSaySo) {
    QFile::remove(pf.path(QStringLiteral("smxcwjj/tp_0/tp_slt_0_1.rar")));
    const MediaImportResult result = import({song(QStringLiteral("a.mp3"), 1.2)});
    // Without the overlay package, the song is still added with a full-size tile, and exactly one
    // problem is reported.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.problems.size(), 1);
    EXPECT_EQ(tile(1).size(), QSize(150, 150));
}

TEST_F(MusicImportTest, PairsUnboundSongsWithLyricsByPosition) {
    Table& lyrics = main.table(kLyricTable);
    lyrics.addRow(lyricRowCells(1, QStringLiteral("/l/one.lrc")));
    lyrics.addRow(lyricRowCells(2, QStringLiteral("/l/two.lrc")));
    rebuildLyricList(main);

    import({song(QStringLiteral("s1.mp3"), 1.2), song(QStringLiteral("s2.mp3"), 1.2), song(QStringLiteral("s3.mp3"), 1.2)});
    const Table& music = main.table(kMusicTable);
    const Table& musicList = main.table(kMusicList);
    const Table& lyricList = main.table(kLyricList);
    // Lyrics 1 and 2 exist unbound, so s1 and s2 take their tokens in row order, each token
    // distinct. s3 finds no free lyric and keeps wu.
    EXPECT_EQ(music.cell(0, kMusicToken), lyrics.cell(0, kLyricToken));
    EXPECT_EQ(music.cell(1, kMusicToken), lyrics.cell(1, kLyricToken));
    EXPECT_NE(music.cell(0, kMusicToken), music.cell(1, kMusicToken));
    EXPECT_EQ(music.cell(2, kMusicToken), "wu");
    EXPECT_EQ(musicList.cell(0, kMusicListLyric), "one");
    EXPECT_EQ(musicList.cell(2, kMusicListLyric), "未绑定歌词");
    EXPECT_EQ(lyricList.cell(1, kLyricListSong), "s2");
    // The lyric row stores the bound song's name as well as the list label.
    EXPECT_EQ(lyrics.cell(1, kLyricSongName), "s2");

    // A later import pairs rows that are still free and leaves bindings alone.
    const QString token = music.cell(0, kMusicToken);
    lyrics.addRow(lyricRowCells(3, QStringLiteral("/l/three.lrc")));
    rebuildLyricList(main);
    import({song(QStringLiteral("s4.mp3"), 1.2)});
    // s1 keeps its token. The new lyric 3 goes to s3, the first song still unbound, rather than to
    // the newly added s4.
    EXPECT_EQ(music.cell(0, kMusicToken), token);
    EXPECT_EQ(music.cell(2, kMusicToken), lyrics.cell(2, kLyricToken));
    EXPECT_EQ(musicList.cell(2, kMusicListLyric), "three");
    EXPECT_EQ(lyricList.cell(2, kLyricListSong), "s3");
    EXPECT_EQ(musicList.cell(3, kMusicListLyric), "未绑定歌词");
}

TEST_F(MusicImportTest, ExportFoldersThatExistGetCopies) {
    const QString a = song(QStringLiteral("甜蜜蜜.mp3"), 1.2);
    const QString b = song(QStringLiteral("b.mp3"), 1.2);
    import({a, b});
    QDir().mkpath(pf.path(QStringLiteral("yinyue")));
    QDir().mkpath(pf.path(QStringLiteral("file")));
    pf.write(QStringLiteral("yinyue/甜蜜蜜.mp3"), "older copy");

    // Only the yinyue and file folders exist beforehand. yinyue receives every song, with the
    // older 甜蜜蜜.mp3 replaced by the imported bytes.
    copyMusicToExportFolders(main, paths);

    QFile original(a), copy(pf.path(QStringLiteral("yinyue/甜蜜蜜.mp3")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_TRUE(pf.exists(QStringLiteral("yinyue/b.mp3")));
    EXPECT_TRUE(pf.exists(QStringLiteral("file/甜蜜蜜.mp3")));
    EXPECT_FALSE(pf.exists(QStringLiteral("file/b.mp3")));  // only the first song
    EXPECT_FALSE(pf.exists(QStringLiteral("mp3")));          // never created
}

TEST_F(MusicImportTest, SampleSongIsPreselectedOnlyWhenShipped) {
    // Empty until yinyuegeci/甜蜜蜜.mp3 exists; a file that is not a readable MP3 is still returned.
    EXPECT_TRUE(sampleSongPath(paths).isEmpty());
    pf.write(QStringLiteral("yinyuegeci/甜蜜蜜.mp3"), "x");
    EXPECT_EQ(sampleSongPath(paths), pf.path(QStringLiteral("yinyuegeci/甜蜜蜜.mp3")));
}

TEST_F(MusicImportTest, WindowRunsTheImportInItsFirstTickAndCloses) {
    AddMusicWindow window(main, paths);
    // A pause of 1 ms before closing lets runImport return with the window already hidden.
    window.closingPauseMs = 1;
    pf.write(QStringLiteral("in/broken.mp3"), "not a song");
    const MediaImportResult result =
        window.runImport({song(QStringLiteral("a.mp3"), 1.2), pf.path(QStringLiteral("in/broken.mp3"))});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(result.added, 1);
    EXPECT_TRUE(result.message().contains(QStringLiteral("broken.mp3")));
    EXPECT_EQ(main.table(kMusicTable).count(), 1);
    const auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar_yinyue"));
    ASSERT_NE(bar, nullptr);
    // The window's progress bar ends full, even though one of the two files was skipped.
    EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace kvm::audio
