/*
 * Checks deleting one song or lyric, and all of either, on a small album built in memory with tile
 * pictures in a test program folder. After a deletion, captions and list rows are renumbered from
 * 1 and each tile picture moves with its row. Bindings to the deleted row are cleared and
 * labelled, while a lyric shared by two songs keeps the one that remains. A failed tile rename
 * must leave tables, bindings and tiles as they were.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "album/binding.h"
#include "lyrics/lrc_reader.h"
#include "media/media_deletion.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "test_support.h"

namespace kvm::audio {

namespace {

// Returns the marker <missing> for a file that cannot be opened, so an absent tile fails the byte
// comparison with a readable value instead of an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Songs A B C D and lyrics X Y Z; A and C share Z, B has X alone, D and Y
// are unbound. Every tile picture says whose it is.
class MediaDeletionTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};

    // Four songs and three lyrics get captions 1..n. Each tile holds "song " or "lyric " plus the
    // name, so a tile that moved can be told apart from one left behind.
    void SetUp() override {
        defineMainBoard(main);
        Table& music = main.table(kMusicTable);
        Table& lyrics = main.table(kLyricTable);
        int n = 0;
        for (const char* song : {"A", "B", "C", "D"}) {
            ++n;
            music.addRow(musicRowCells(n, QStringLiteral("/music/%1.mp3").arg(song), 180000));
            pf.write(musicTile(n), QByteArray("song ") + song);
        }
        n = 0;
        for (const char* lyric : {"X", "Y", "Z"}) {
            ++n;
            lyrics.addRow(lyricRowCells(n, QStringLiteral("/music/%1.lrc").arg(lyric)));
            pf.write(lyricTile(n), QByteArray("lyric ") + lyric);
        }
        // Arguments are song row, then lyric row. A and C go to Z (row 2) and B goes to X (row 0);
        // D and Y stay unbound.
        bindSongToLyric(main, 0, 2);
        bindSongToLyric(main, 1, 0);
        bindSongToLyric(main, 2, 2);
        // Lists are rebuilt after binding, so their labels already show the bound names before any
        // deletion.
        rebuildMusicList(main);
        rebuildLyricList(main);
        // One timed lyric row: deleting a single lyric must keep it, and deleting all lyrics must
        // empty it.
        main.table(kTimedLyricTable).addRow({"00:01", "line"});
    }
    // Tile numbers are 1-based and follow row order. Song tiles are in tp_slt_2 and lyric tiles in
    // tp_slt_3.
    static QString musicTile(int n) { return QStringLiteral("smxcwjj/tp_wj/tp_slt_2/tp_slt_2_%1.png").arg(n); }
    static QString lyricTile(int n) { return QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_%1.png").arg(n); }

    // Joins column 1 of every row, the names, so the row order reads as one string such as ACD.
    QString names(const QString& table) {
        QString out;
        const Table& t = main.table(table);
        for (int r = 0; r < t.count(); ++r) out += t.cell(r, 1);
        return out;
    }
    // Captions, list rows and tile pictures follow the rows.
    void expectRowsInOrder(const QString& table, const QString& list, int tileSet, const char* prefix) {
        const Table& t = main.table(table);
        const Table& l = main.table(list);
        // Counts must match before table and list rows are compared one to one.
        ASSERT_EQ(l.count(), t.count());
        for (int r = 0; r < t.count(); ++r) {
            EXPECT_EQ(t.cell(r, 0), QString::number(r + 1));
            EXPECT_EQ(l.cell(r, 0), QString::number(r + 1));
            EXPECT_EQ(l.cell(r, 1), t.cell(r, 1));
            // Tile r+1 must hold the prefix and the name now in row r. For example, after B goes,
            // tile 2 holds "song C".
            EXPECT_EQ(readAll(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_%1/tp_slt_%1_%2.png").arg(tileSet).arg(r + 1))),
                      QByteArray(prefix) + t.cell(r, 1).toUtf8());
        }
        // No tile is left past the last row, so the final tile was moved down rather than copied.
        EXPECT_FALSE(QFile::exists(
            pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_%1/tp_slt_%1_%2.png").arg(tileSet).arg(t.count() + 1))));
    }
    QString lyricLabel(int row) { return main.table(kLyricList).cell(row, kLyricListSong); }
    QString songLabel(int row) { return main.table(kMusicList).cell(row, kMusicListLyric); }
};

// Deleting row 1 (B) must succeed, and the rows close up to A, C, D.
TEST_F(MediaDeletionTest, SongTwoOfFourGoesAndItsLyricIsUnbound) {
    QString problem;
    ASSERT_TRUE(deleteSong(main, paths, 1, &problem)) << problem.toStdString();
    EXPECT_EQ(names(kMusicTable), "ACD");
    expectRowsInOrder(kMusicTable, kMusicList, 2, "song ");
    // X was bound to B alone.
    EXPECT_EQ(main.table(kLyricTable).cell(0, kLyricToken), kNoValue);
    EXPECT_EQ(lyricLabel(0), kLyricWithoutSong);
    // Z keeps both of its songs.
    EXPECT_EQ(lyricOfSong(main, 0), 2);
    EXPECT_EQ(lyricOfSong(main, 1), 2);
}

TEST_F(MediaDeletionTest, OneOfTwoSongsSharingALyricLeavesItNamingTheOther) {
    QString problem;
    ASSERT_TRUE(deleteSong(main, paths, 0, &problem)) << problem.toStdString();
    EXPECT_EQ(names(kMusicTable), "BCD");
    // Z's stored song name changes from A to C, the song still bound to it, and its list label
    // follows.
    EXPECT_EQ(main.table(kLyricTable).cell(2, kLyricSongName), "C");
    EXPECT_EQ(lyricLabel(2), "C");
    EXPECT_EQ(lyricOfSong(main, 1), 2);
    expectRowsInOrder(kMusicTable, kMusicList, 2, "song ");
}

TEST_F(MediaDeletionTest, SharedLyricGoesAndBothSongsAreUnbound) {
    QString problem;
    ASSERT_TRUE(deleteLyric(main, paths, 2, &problem)) << problem.toStdString();
    EXPECT_EQ(names(kLyricTable), "XY");
    expectRowsInOrder(kLyricTable, kLyricList, 3, "lyric ");
    // Rows 0 and 2 (A and C) lose the lyric: no binding, kNoValue in the lyric name cell and
    // kSongWithoutLyric in the list.
    for (int s : {0, 2}) {
        EXPECT_FALSE(lyricOfSong(main, s).has_value());
        EXPECT_EQ(main.table(kMusicTable).cell(s, kMusicLyricName), kNoValue);
        EXPECT_EQ(songLabel(s), kSongWithoutLyric);
    }
    // B's binding to X is untouched, and the timed lyric row survives a single deletion.
    EXPECT_EQ(lyricOfSong(main, 1), 0);
    EXPECT_EQ(main.table(kTimedLyricTable).count(), 1);
}

TEST_F(MediaDeletionTest, FailedRenameLeavesTablesBindingsAndTiles) {
    // A file inside a folder named 4_tp_slt_2_4.png keeps that path taken. The test expects this
    // to make the deletion's rename fail.
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_2/4_tp_slt_2_4.png/x"), "in the way");
    const QString musicBefore = names(kMusicTable);
    // Row 0 is X, bound to B, so any change to it afterwards would show a half-done unbinding.
    const QStringList lyricRow = main.table(kLyricTable).row(0);
    QString problem;
    EXPECT_FALSE(deleteSong(main, paths, 1, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("音乐没有删除"))) << problem.toStdString();
    EXPECT_EQ(names(kMusicTable), musicBefore);
    EXPECT_EQ(main.table(kLyricTable).row(0), lyricRow);
    EXPECT_EQ(lyricOfSong(main, 1), 0);
    // Tiles keep their original places and contents.
    expectRowsInOrder(kMusicTable, kMusicList, 2, "song ");
}

TEST_F(MediaDeletionTest, DeleteAllOnEitherSideUnbindsTheOtherAndEmptiesTheTiles) {
    QString problem;
    ASSERT_TRUE(deleteAllSongs(main, paths, &problem)) << problem.toStdString();
    EXPECT_EQ(main.table(kMusicTable).count(), 0);
    EXPECT_EQ(main.table(kMusicList).count(), 0);
    for (int j = 0; j < 3; ++j) {
        // With every song gone, all three lyrics are unbound and labelled, while the lyric rows
        // and their tiles stay as they were.
        EXPECT_EQ(main.table(kLyricTable).cell(j, kLyricToken), kNoValue);
        EXPECT_EQ(lyricLabel(j), kLyricWithoutSong);
    }
    EXPECT_TRUE(QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_2"))).isEmpty());
    EXPECT_EQ(names(kLyricTable), "XYZ");
    expectRowsInOrder(kLyricTable, kLyricList, 3, "lyric ");

    ASSERT_TRUE(deleteAllLyrics(main, paths, &problem)) << problem.toStdString();
    EXPECT_EQ(main.table(kLyricTable).count(), 0);
    EXPECT_EQ(main.table(kTimedLyricTable).count(), 0);
    EXPECT_TRUE(QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_3"))).isEmpty());
    // Exactly two subfolders are left under tp_wj after both deletions.
    EXPECT_EQ(QDir(pf.path(QStringLiteral("smxcwjj/tp_wj"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

}  // namespace kvm::audio
