/*
 * Tests that reordering and swapping photos, songs and lyrics carry their files on disk with the
 * table rows. The photo fixture fills the photo table and writes tiles, slot pictures and movie
 * packages whose content names their owner. expectAlbumFollowsRows then checks row numbers, the
 * photo list, the files at each row's paths, folder numbering, the counter and the production
 * table built from the result. Failure tests block a parking name and compare disk snapshots and
 * table rows before and after. The song fixture binds songs to lyrics and checks that the bindings
 * follow the rows as they move.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>

#include "album/binding.h"
#include "album/media_lists.h"
#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/media_renumber.h"
#include "album/photo_columns.h"
#include "photos/photo_import.h"
#include "production/production_table.h"
#include "templates/matching.h"
#include "test_support.h"

namespace kvm::panels {

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>", so it compares unequal to any expected content and
    // shows plainly in the failure message.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under the program folder with its content, to show that a
// failed reorder leaves the disk exactly as it was.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    // Directories and hidden entries are included, so a folder created or left behind changes the
    // snapshot as much as a changed file does.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Keys are relative to the root, so two snapshots of the same folder can be compared with
        // ==.
        files[QDir(root).relativeFilePath(p)] = QFileInfo(p).isDir() ? QByteArray("<dir>") : readAll(p);
    }
    return files;
}

std::vector<QStringList> rowsOf(const Table& t) {
    std::vector<QStringList> rows;
    // Copies whole rows in order, so comparing two results checks every cell and the row order at
    // once.
    for (int r = 0; r < t.count(); ++r) rows.push_back(t.row(r));
    return rows;
}

}  // namespace

// Four photos on three templates: P1 alone in folder 1, P2 and P3 sharing
// folder 2 (slots 1 and 2), P4 alone in folder 3. Every file on disk says
// whose it is, so a renamed file that lands in the wrong place shows.
class PhotoRenumberTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    // Both the fixture's files and the paths the code under test resolves hang off pf.path().
    WorkPaths paths{pf.path(), &main};
    // The counter must keep this value after a reorder; SetUp sets it to 3 for the three folders,
    // and the left-over-folder test raises it to 4.
    QString expectedCounter = QStringLiteral("3");

    void SetUp() override {
        defineMainBoard(main);
        Table& photos = main.table(photos::kPhotoTable);
        struct Photo {
            const char* name;
            int folder;
            int slot;
            const char* templ;
        };
        const Photo album[] = {{"P1", 1, 1, "T1"}, {"P2", 2, 1, "T2"}, {"P3", 2, 2, "T2"}, {"P4", 3, 1, "T3"}};
        int number = 0;
        for (const Photo& p : album) {
            ++number;
            QStringList row;
            // Every column starts blank, so the assignments by column index below land on existing
            // cells.
            for (int c = 0; c < photos::kColumnCount; ++c) row << QString();
            row[photos::kNumber] = QString::number(number);
            row[photos::kPath] = QStringLiteral("/photos/%1.jpg").arg(p.name);
            row[photos::kName] = p.name;
            row[photos::kExtension] = QStringLiteral(".jpg");
            row[photos::kFolder] = QString::number(p.folder);
            row[photos::kTemplateNumber] = p.templ;
            // Photos in the shared folder 2 belong to a two-photo template; the others to
            // one-photo templates.
            row[photos::kTemplatePhotoCount] = p.folder == 2 ? QStringLiteral("2") : QStringLiteral("1");
            row[photos::kSlotPicture] = QStringLiteral("picture_%1").arg(p.slot);
            row[photos::kMoviePackage] = QStringLiteral("/templates/%1.rar").arg(p.templ);
            row[photos::kFrameCount] = QStringLiteral("10");
            row[photos::kTileState] = photos::kDone;
            row[photos::kCropState] = photos::kDone;
            photos.addRow(row);
            // The tile is named by the row number, while the slot picture and the movie sit in the
            // photo's folder; folder 2's movie is written twice with the same "movie T2".
            pf.write(tile(number), QByteArray("tile ") + p.name);
            pf.write(folder(p.folder) + QStringLiteral("picture_%1.jpg").arg(p.slot), QByteArray("slot ") + p.name);
            pf.write(folder(p.folder) + QStringLiteral("w_j_%1.rar").arg(p.folder), QByteArray("movie ") + p.templ);
        }
        main.setNumber(matching::kCounter, 3);
        // The photo list is derived from the photo table; expectAlbumFollowsRows checks its number
        // and name columns against each row.
        photos::rebuildPhotoList(main);
    }

    // Tile path for row number n, counted from 1.
    static QString tile(int n) { return QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(n); }
    // Folder path for folder number n, ending in a slash so file names can be appended.
    static QString folder(int n) { return QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/").arg(n); }

    QStringList names() const {
        QStringList out;
        const Table& photos = *main.findTable(photos::kPhotoTable);
        for (int r = 0; r < photos.count(); ++r) out << photos.cell(r, photos::kName);
        return out;
    }

    // What production and the tile panel rely on after any reorder.
    void expectAlbumFollowsRows(const QStringList& expectedNames) {
        const Table& photos = main.table(photos::kPhotoTable);
        const Table& list = main.table(photos::kPhotoList);
        // Asserted first, so the loops below index rows whose names are known.
        ASSERT_EQ(names(), expectedNames);
        ASSERT_EQ(list.count(), photos.count());
        int highestFolder = 0;
        for (int r = 0; r < photos.count(); ++r) {
            const QString name = photos.cell(r, photos::kName);
            SCOPED_TRACE(name.toStdString());
            // Column 0 of both tables must hold the 1-based row number after the reorder.
            EXPECT_EQ(photos.cell(r, 0), QString::number(r + 1));
            EXPECT_EQ(list.cell(r, 0), QString::number(r + 1));
            EXPECT_EQ(list.cell(r, 1), name);
            EXPECT_EQ(readAll(pf.path(tile(r + 1))), "tile " + name.toUtf8());
            // Folder numbers run 1, 2, 3 ... in order of first use.
            const int f = photos.cell(r, photos::kFolder).toInt();
            // A folder may only be the next unused number or one seen before; rows with folders 3,
            // 1, 2 fail at once, since 3 is greater than 0 + 1.
            EXPECT_LE(f, highestFolder + 1);
            highestFolder = std::max(highestFolder, f);
            const QString dir = folder(f);
            // The slot picture must sit in the row's current folder under its slot name and still
            // belong to that photo.
            EXPECT_EQ(readAll(pf.path(dir + photos.cell(r, photos::kSlotPicture) + ".jpg")), "slot " + name.toUtf8());
            EXPECT_EQ(readAll(pf.path(dir + QStringLiteral("w_j_%1.rar").arg(f))),
                      "movie " + photos.cell(r, photos::kTemplateNumber).toUtf8());
        }
        EXPECT_EQ(highestFolder, 3);
        EXPECT_EQ(main.text(matching::kCounter), expectedCounter);
        // Production takes folder k as the k-th instance and reads its movie there.
        Board production(QStringLiteral("TForm_zhizuo"));
        // Built from the reordered album, so it also shows that production reads the folders and
        // movies where the reorder left them.
        buildProductionTable(main, production, paths);
        const Table& table = production.table(kProductionTable);
        ASSERT_EQ(table.count(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(table.cell(k, kProductionFolder), QString::number(k + 1));
            EXPECT_EQ(readAll(table.cell(k, kProductionMovie)),
                      "movie " + table.cell(k, kProductionTemplateNumber).toUtf8());
        }
        // Nothing parked under a temporary name is left behind.
        for (const auto& [file, content] : snapshot(pf.path(QStringLiteral("smxcwjj"))))
            EXPECT_FALSE(QFileInfo(file).fileName().contains(QStringLiteral("_tp_"))) << file.toStdString();
    }
};

// order[i] is the old row placed at position i: {3, 1, 0, 2} applied to P1 P2 P3 P4 gives P4 P2 P1
// P3, and the next case works on that result.
TEST_F(PhotoRenumberTest, ReorderMovesTilesAndRenumbersFoldersInPhotoOrder) {
    struct Case {
        std::vector<int> order;
        QStringList names;
    };
    // Each case starts from the album the previous one left.
    const Case cases[] = {
        {{3, 1, 0, 2}, {"P4", "P2", "P1", "P3"}},  // the shared folder split by another photo
        {{2, 3, 1, 0}, {"P1", "P3", "P2", "P4"}},
        {{3, 0, 1, 2}, {"P4", "P1", "P3", "P2"}},
    };
    for (const Case& c : cases) {
        QString problem;
        ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Photos, c.order, &problem)) << problem.toStdString();
        expectAlbumFollowsRows(c.names);
    }
}

TEST_F(PhotoRenumberTest, SwapExchangesTwoPhotosWithTheirFiles) {
    QString problem;
    // Swapping rows 0 and 3 exchanges P1 and P4 and leaves the middle rows in place.
    ASSERT_TRUE(swapMedia(main, paths, MediaKind::Photos, 0, 3, &problem)) << problem.toStdString();
    expectAlbumFollowsRows({"P4", "P2", "P3", "P1"});
    ASSERT_TRUE(swapMedia(main, paths, MediaKind::Photos, 2, 0, &problem)) << problem.toStdString();
    expectAlbumFollowsRows({"P3", "P2", "P4", "P1"});
}

TEST_F(PhotoRenumberTest, MissingTileIsPassedOverAndStoredTileMoves) {
    // P2 loses its tile, and P4's tile is stored with a .rar extension instead of .png.
    QFile::remove(pf.path(tile(2)));
    const QString stored4 = QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_4.rar");
    QFile::rename(pf.path(tile(4)), pf.path(stored4));
    QString problem;
    // The new order is P2 P4 P1 P3: P2, now row 1, has no tile to move, and P4's stored tile
    // follows it to number 2 and keeps its extension.
    ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Photos, {1, 3, 0, 2}, &problem)) << problem.toStdString();
    EXPECT_EQ(names(), QStringList({"P2", "P4", "P1", "P3"}));
    EXPECT_FALSE(pf.exists(tile(1)));
    EXPECT_EQ(readAll(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_2.rar"))), "tile P4");
    EXPECT_FALSE(pf.exists(stored4));
    EXPECT_EQ(readAll(pf.path(tile(3))), "tile P1");
    EXPECT_EQ(readAll(pf.path(tile(4))), "tile P3");
}

TEST_F(PhotoRenumberTest, FolderNoPhotoUsesIsKeptBehindTheUsedOnes) {
    // Folders 1..3 become 2..4 and folder 1 is left over, as after a photo
    // was taken out; the used ones must not land on it.
    Table& photos = main.table(photos::kPhotoTable);
    // Counting down, so folder 3 becomes 4 before folder 2 takes the name 3; the movie is renamed
    // while its folder still has the old name.
    for (int f = 3; f >= 1; --f) {
        QFile::rename(pf.path(folder(f) + QStringLiteral("w_j_%1.rar").arg(f)),
                      pf.path(folder(f) + QStringLiteral("w_j_%1.rar").arg(f + 1)));
        QDir().rename(pf.path(folder(f)), pf.path(folder(f + 1)));
    }
    for (int r = 0; r < photos.count(); ++r)
        photos.setCell(r, photos::kFolder, QString::number(photos.cell(r, photos::kFolder).toInt() + 1));
    // Recreates folder 1 with a movie that no row uses.
    pf.write(folder(1) + QStringLiteral("w_j_1.rar"), "movie left over");
    main.setNumber(matching::kCounter, 4);
    expectedCounter = QStringLiteral("4");

    QString problem;
    ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Photos, {1, 0, 2, 3}, &problem)) << problem.toStdString();
    expectAlbumFollowsRows({"P2", "P1", "P3", "P4"});
    // The unused folder ends up behind the three used ones, as folder 4, with its movie renamed to
    // match.
    EXPECT_EQ(readAll(pf.path(folder(4) + QStringLiteral("w_j_4.rar"))), "movie left over");
}

TEST_F(PhotoRenumberTest, FailedRenamePutsEverythingBack) {
    // Something already sits where a file must be parked: once in the tile
    // pass (after the folders and two tiles were moved), once in the folder pass.
    const QString blockers[] = {QStringLiteral("smxcwjj/tp_wj/tp_slt_1/3_tp_slt_1_3.png/x"),
                                QStringLiteral("smxcwjj/tp_wjj/tp_wjj/3_tp_wjj_3/x")};
    // Each blocker is a file inside a directory that already has a parking name, so parking a file
    // on that name fails.
    for (const QString& blocker : blockers) {
        SCOPED_TRACE(blocker.toStdString());
        pf.write(blocker, "in the way");
        // Taken after the blocker is written, so the blocker itself belongs to the state that must
        // come back.
        const auto diskBefore = snapshot(pf.path());
        const auto photosBefore = rowsOf(main.table(photos::kPhotoTable));
        const auto listBefore = rowsOf(main.table(photos::kPhotoList));
        QString problem;
        EXPECT_FALSE(reorderMedia(main, paths, MediaKind::Photos, {3, 1, 0, 2}, &problem));
        // The message must name the blocked parking entry, which is the folder holding the blocker
        // file.
        EXPECT_TRUE(problem.contains(QFileInfo(QFileInfo(pf.path(blocker)).path()).fileName())) << problem.toStdString();
        EXPECT_FALSE(test::hasEnglishProse(problem));
        EXPECT_TRUE(snapshot(pf.path()) == diskBefore);
        EXPECT_EQ(rowsOf(main.table(photos::kPhotoTable)), photosBefore);
        EXPECT_EQ(rowsOf(main.table(photos::kPhotoList)), listBefore);
        EXPECT_EQ(main.text(matching::kCounter), "3");
        // Removes the blocker so the next round, and the final reorder, start without it.
        QDir(QFileInfo(pf.path(blocker)).path()).removeRecursively();
    }
    QString problem;
    // After both rollbacks the same order succeeds, so the failures left a usable album.
    ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Photos, {3, 1, 0, 2}, &problem)) << problem.toStdString();
    expectAlbumFollowsRows({"P4", "P2", "P1", "P3"});
}

// Songs A B C and lyrics X Y Z, bound A-Z, B-X, C-Z (two songs share Z).
class SongLyricRenumberTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};

    // Three songs and three lyrics, each with a tile in its own tile set, 2 for songs and 3 for
    // lyrics.
    void SetUp() override {
        defineMainBoard(main);
        Table& music = main.table(audio::kMusicTable);
        Table& lyrics = main.table(audio::kLyricTable);
        int n = 0;
        for (const char* song : {"A", "B", "C"}) {
            ++n;
            music.addRow({QString::number(n), song, "mp3", QStringLiteral("/music/%1.mp3").arg(song), "00:03:00",
                          "100", audio::kNoValue, audio::kNoValue});
            pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_2/tp_slt_2_%1.png").arg(n), QByteArray("song ") + song);
        }
        n = 0;
        for (const char* lyric : {"X", "Y", "Z"}) {
            ++n;
            QStringList row = {QString::number(n), lyric, "lrc", QStringLiteral("/music/%1.lrc").arg(lyric),
                               audio::kNoValue, audio::kNoValue};
            while (row.size() <= audio::kLyricVertical) row << QStringLiteral("0");
            lyrics.addRow(row);
            pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_3/tp_slt_3_%1.png").arg(n), QByteArray("lyric ") + lyric);
        }
        // Song rows 0, 1 and 2 are bound to lyric rows 2, 0 and 2, giving A-Z, B-X and C-Z.
        audio::bindSongToLyric(main, 0, 2);
        audio::bindSongToLyric(main, 1, 0);
        audio::bindSongToLyric(main, 2, 2);
        audio::rebuildMusicList(main);
        audio::rebuildLyricList(main);
    }

    QString lyricNameOfSong(const QString& song) {
        const Table& music = main.table(audio::kMusicTable);
        for (int r = 0; r < music.count(); ++r)
            if (music.cell(r, audio::kMusicName) == song) {
                const auto lyric = audio::lyricOfSong(main, r);
                // "-" means the song has no lyric, while "?" below means no song has that name, so
                // the two cases stay distinct.
                return lyric ? main.table(audio::kLyricTable).cell(*lyric, audio::kLyricName) : QStringLiteral("-");
            }
        return QStringLiteral("?");
    }

    void expectTilesFollowRows(const QString& table, int tileSet, const char* prefix) {
        const Table& t = main.table(table);
        for (int r = 0; r < t.count(); ++r) {
            EXPECT_EQ(t.cell(r, 0), QString::number(r + 1));
            // Each row's tile must hold that row's own name, the second column, under its 1-based
            // number.
            EXPECT_EQ(readAll(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_%1/tp_slt_%1_%2.png").arg(tileSet).arg(r + 1))),
                      QByteArray(prefix) + t.cell(r, 1).toUtf8());
        }
    }
};

TEST_F(SongLyricRenumberTest, BindingsSurviveMovingSongsAndLyrics) {
    ASSERT_EQ(lyricNameOfSong("A"), "Z");
    QString problem;
    // Songs A B C become C A B.
    ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Music, {2, 0, 1}, &problem)) << problem.toStdString();
    // Lyrics X Y Z become Z Y X.
    ASSERT_TRUE(reorderMedia(main, paths, MediaKind::Lyrics, {2, 1, 0}, &problem)) << problem.toStdString();
    // Swapping songs 0 and 2 turns C A B into B A C.
    ASSERT_TRUE(swapMedia(main, paths, MediaKind::Music, 0, 2, &problem)) << problem.toStdString();

    const Table& music = main.table(audio::kMusicTable);
    const Table& lyrics = main.table(audio::kLyricTable);
    EXPECT_EQ(music.cell(0, 1) + music.cell(1, 1) + music.cell(2, 1), "BAC");
    EXPECT_EQ(lyrics.cell(0, 1) + lyrics.cell(1, 1) + lyrics.cell(2, 1), "ZYX");
    EXPECT_EQ(lyricNameOfSong("A"), "Z");
    EXPECT_EQ(lyricNameOfSong("B"), "X");
    EXPECT_EQ(lyricNameOfSong("C"), "Z");
    // Each lyric still names its songs, and the lists show the moved rows.
    EXPECT_EQ(lyrics.cell(2, audio::kLyricSongName), "B");
    EXPECT_EQ(lyrics.cell(1, audio::kLyricSongName), audio::kNoValue);
    const Table& musicList = main.table(audio::kMusicList);
    const Table& lyricList = main.table(audio::kLyricList);
    ASSERT_EQ(musicList.count(), 3);
    ASSERT_EQ(lyricList.count(), 3);
    EXPECT_EQ(musicList.cell(0, audio::kMusicListName), "B");
    EXPECT_EQ(musicList.cell(0, audio::kMusicListLyric), "X");
    EXPECT_EQ(lyricList.cell(2, audio::kLyricListName), "X");
    EXPECT_EQ(lyricList.cell(2, audio::kLyricListSong), "B");
    expectTilesFollowRows(audio::kMusicTable, 2, "song ");
    expectTilesFollowRows(audio::kLyricTable, 3, "lyric ");
}

TEST_F(SongLyricRenumberTest, FailedLyricMoveLeavesTablesAndTiles) {
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_3/3_tp_slt_3_3.png/x"), "in the way");
    // Only the lyric table is recorded, since only lyrics are moved here.
    const auto before = rowsOf(main.table(audio::kLyricTable));
    QString problem;
    EXPECT_FALSE(reorderMedia(main, paths, MediaKind::Lyrics, {2, 1, 0}, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("歌词"))) << problem.toStdString();
    // After the failure the lyric rows, and the tiles the next line checks, must be exactly as
    // before.
    EXPECT_EQ(rowsOf(main.table(audio::kLyricTable)), before);
    expectTilesFollowRows(audio::kLyricTable, 3, "lyric ");
}

}  // namespace kvm::panels
