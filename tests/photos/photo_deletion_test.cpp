/*
 * Exercises deleting album photos and refilling the slots they leave, on an album that build()
 * writes straight into the photo table and the working folders rather than importing it. Each row
 * gets a real coloured JPEG. Its tile, slot picture and instance movie are small text files that
 * name their owner, so a file moved to the wrong row or folder shows up as wrong content.
 * snapshot() and rowsOf() record the whole tree and table before a call that must fail or be
 * cancelled, and equality afterwards proves nothing changed. expectAlbumConsistent() checks the
 * numbering rules that every successful deletion must leave.
 */
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>

#include "core/board.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "album/photo_columns.h"
#include "photos/photo_deletion.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/production_table.h"
#include "templates/draw_source.h"
#include "templates/matching.h"
#include "test_support.h"

namespace kvm::photos {

namespace {

// Returns a marker instead of failing when the file cannot be opened, so a missing file compares
// unequal to any expected content and the assertion reports it as a mismatch.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Maps each path under root, relative to it, to its bytes or to a directory marker, hidden entries
// included. Two equal snapshots mean no file or folder was added, removed, renamed or changed,
// empty folders included.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        files[QDir(root).relativeFilePath(p)] = QFileInfo(p).isDir() ? QByteArray("<dir>") : readAll(p);
    }
    return files;
}

// Captures the table row by row, so a failed or cancelled call can be shown to have left every
// cell as it was.
std::vector<QStringList> rowsOf(const Table& t) {
    std::vector<QStringList> rows;
    for (int r = 0; r < t.count(); ++r) rows.push_back(t.row(r));
    return rows;
}

// A DrawSource that always picks value_ modulo the count it is given and counts its calls, so a
// test can prove no draw happened. With value 0 it always picks the first candidate.
class FixedDraws : public DrawSource {
public:
    explicit FixedDraws(int value) : value_(value) {}
    int draw(int count) override {
        ++calls;
        return value_ % count;
    }
    int calls = 0;

private:
    int value_;
};

// The colour of each photo: its slot picture shows which photo fills it.
QColor colourOf(int index) { return QColor::fromHsv((index * 47) % 360, 220, 220); }

}  // namespace

// An album described photo by photo: name, instance folder, slot, template
// photo count and orientation. Each photo is a real JPEG of its own colour;
// tiles, slot pictures and movies say whose they are.
class PhotoDeletionTest : public ::testing::Test {
protected:
    // One album entry: folder is the instance number, slot the picture number within it, and count
    // the template's photo count. Rows are numbered from 1 in the order given.
    struct Photo {
        const char* name;
        int folder;
        int slot;
        int count;
        bool portrait = false;
    };
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    WorkPaths paths{pf.path(), &main};

    // Fills the main board and the disk the way an import would leave them, then rebuilds the
    // photo list from the table. The counter is set to the highest folder named, so an album must
    // use folders 1 up to that number with no gap for expectAlbumConsistent to hold.
    void build(const std::vector<Photo>& album) {
        defineMainBoard(main);
        main.define(QStringLiteral("Edit_xiangpian_down_id"), QStringLiteral("wu"));
        Table& photos = main.table(kPhotoTable);
        int number = 0, folders = 0;
        for (const Photo& p : album) {
            ++number;
            folders = std::max(folders, p.folder);
            // Portrait photos are 300 x 400 and landscape ones 400 x 300, matching the orientation
            // column written below.
            const QSize size = p.portrait ? QSize(300, 400) : QSize(400, 300);
            const QString file = pf.path(QStringLiteral("in/%1.jpg").arg(p.name));
            // Both halves get the row's colour, so the middle of any crop has that colour. Photo 1
            // gets hue 47, photo 4 hue 188, and photo 8 wraps round to hue 16.
            test::writeFile(file, test::makeJpeg(size, test::JpegKind::Baseline, 1, colourOf(number), colourOf(number)));
            QStringList row;
            // Starts from an empty row of full width, so every column index set below is valid.
            for (int c = 0; c < kColumnCount; ++c) row << QString();
            row[kNumber] = QString::number(number);
            row[kPath] = file;
            row[kName] = p.name;
            row[kExtension] = QStringLiteral(".jpg");
            row[kWidth] = QString::number(size.width());
            row[kHeight] = QString::number(size.height());
            row[kOrientation] = p.portrait ? kPortrait : kLandscape;
            row[kFolder] = QString::number(p.folder);
            row[kTemplateNumber] = QStringLiteral("T%1").arg(p.folder);
            row[kTemplatePhotoCount] = QString::number(p.count);
            row[kSlotPicture] = QStringLiteral("picture_%1").arg(p.slot);
            row[kMoviePackage] = QStringLiteral("/templates/T%1.rar").arg(p.folder);
            // Every slot is sized 200 x 100, the size a refilled slot picture must come out at.
            row[kSlotWidth] = QStringLiteral("200");
            row[kSlotHeight] = QStringLiteral("100");
            row[kFrameCount] = QStringLiteral("10");
            row[kTileState] = kDone;
            row[kCropState] = kDone;
            photos.addRow(row);
            // Tiles are named by row number, while slot pictures and movies are named by folder.
            // Photos that share a folder write the same movie content twice.
            pf.write(tile(number), QByteArray("tile ") + p.name);
            pf.write(slotPicture(p.folder, p.slot), QByteArray("slot ") + p.name);
            pf.write(folder(p.folder) + QStringLiteral("w_j_%1.rar").arg(p.folder),
                     QByteArray("movie T") + QByteArray::number(p.folder));
        }
        // The counter is the number of instance folders in use, here the highest folder named.
        main.setNumber(matching::kCounter, folders);
        rebuildPhotoList(main);
    }

    static QString tile(int n) { return QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(n); }
    static QString folder(int n) { return QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/").arg(n); }
    // Slot picture k of folder f. For example, slotPicture(2, 1) is picture_1.rar inside folder
    // tp_wjj_2.
    static QString slotPicture(int f, int k) { return folder(f) + QStringLiteral("picture_%1.rar").arg(k); }

    const Table& photos() const { return *main.findTable(kPhotoTable); }
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < photos().count(); ++r) out << photos().cell(r, kName);
        return out;
    }
    int counter() const { return main.text(matching::kCounter).toInt(); }

    // Tiles, folders, movies and slot pictures belong to the rows that name
    // them, and folders run 1 ... counter as production reads them.
    void expectAlbumConsistent() {
        // The photo list must mirror the photo table row for row.
        const Table& list = main.table(kPhotoList);
        ASSERT_EQ(list.count(), photos().count());
        int highest = 0;
        for (int r = 0; r < photos().count(); ++r) {
            const QString name = photos().cell(r, kName);
            SCOPED_TRACE(name.toStdString());
            // Rows are renumbered from 1 after any deletion.
            EXPECT_EQ(photos().cell(r, 0), QString::number(r + 1));
            EXPECT_EQ(list.cell(r, 1), name);
            // Tile n must hold row n's own tile, so the tiles of later rows must have shifted down
            // with their rows.
            EXPECT_EQ(readAll(pf.path(tile(r + 1))), "tile " + name.toUtf8());
            const int f = photos().cell(r, kFolder).toInt();
            // A row may name only a folder already seen or the next one up. Folders therefore
            // first appear in the order 1, 2, 3 and none is skipped.
            EXPECT_LE(f, highest + 1);
            highest = std::max(highest, f);
            // The instance movie must match the row's template, so a shifted folder must have
            // carried its own movie along.
            EXPECT_EQ(readAll(pf.path(folder(f) + QStringLiteral("w_j_%1.rar").arg(f))),
                      "movie " + photos().cell(r, kTemplateNumber).toUtf8());
        }
        EXPECT_EQ(highest, counter());
        // No stale tile or folder is left just past the end.
        EXPECT_FALSE(pf.exists(tile(photos().count() + 1)));
        EXPECT_FALSE(pf.exists(folder(counter() + 1)));
        Board production(QStringLiteral("TForm_zhizuo"));
        // Production builds one row per instance folder, so its row count must equal the counter.
        buildProductionTable(main, production, paths);
        EXPECT_EQ(production.table(kProductionTable).count(), counter());
        // Nothing parked under a temporary name is left behind.
        for (const auto& [path, bytes] : snapshot(pf.path(QStringLiteral("smxcwjj")))) {
            EXPECT_FALSE(path.contains(QStringLiteral("shanchu"))) << path.toStdString();
            EXPECT_FALSE(path.contains(QStringLiteral("_tp_"))) << path.toStdString();
            EXPECT_FALSE(path.contains(QStringLiteral("buchong"))) << path.toStdString();
        }
    }

    // The colour in the middle of a slot picture on disk.
    QColor slotColour(int f, int k) {
        // Reads the slot picture as JPEG. A slot still holding build()'s text gives a null image
        // and so an invalid colour.
        const QImage image(pf.path(slotPicture(f, k)), "JPG");
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // Allows up to 19 per channel of difference, to absorb JPEG loss.
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 20 && std::abs(a.green() - b.green()) < 20 && std::abs(a.blue() - b.blue()) < 20;
    }
};

// One deletion case: the 0-based rows to delete, the names that must remain in order, and the
// counter afterwards.
struct DirectCase {
    const char* what;
    std::vector<int> rows;
    QStringList left;
    int counter;
};

class PhotoAloneInItsInstance : public PhotoDeletionTest, public ::testing::WithParamInterface<DirectCase> {};

// Every photo has its own instance, so each deletion removes whole instances and the later folders
// close up. For example, deleting rows {3, 0} (D and A) leaves B, C and E in folders 1 to 3 with a
// counter of 3.
TEST_P(PhotoAloneInItsInstance, TakesTheInstanceAlong) {
    const DirectCase& c = GetParam();
    build({{"A", 1, 1, 1}, {"B", 2, 1, 1}, {"C", 3, 1, 1}, {"D", 4, 1, 1}, {"E", 5, 1, 1}});
    QString problem;
    ASSERT_TRUE(deletePhotos(main, paths, c.rows, &problem)) << problem.toStdString();
    EXPECT_EQ(names(), c.left);
    EXPECT_EQ(counter(), c.counter);
    expectAlbumConsistent();
}

// Each case is named by its first field, which becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoAloneInItsInstance,
    ::testing::Values(DirectCase{"OnlyPhotoOfInstance3Of5", {2}, {"A", "B", "D", "E"}, 4},
                      DirectCase{"First", {0}, {"B", "C", "D", "E"}, 4},
                      DirectCase{"Last", {4}, {"A", "B", "C", "D"}, 4},
                      DirectCase{"SeveralAtOnce", {3, 0}, {"B", "C", "E"}, 3},
                      DirectCase{"EveryOne", {0, 1, 2, 3, 4}, {}, 0}),
    [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.what); });

// B shares instance 2 with C, and that template expects two photos, so deleting B needs a refill.
// A is alone in instance 1, so deleting A removes its instance.
TEST_F(PhotoDeletionTest, SharedInstanceAsksForARefillAndCancelKeepsEverything) {
    build({{"A", 1, 1, 1}, {"B", 2, 1, 2}, {"C", 2, 2, 2}, {"D", 3, 1, 1}});
    EXPECT_EQ(deletionNeed(main, 0), DeletionNeed::RemovesInstance);
    EXPECT_EQ(deletionNeed(main, 1), DeletionNeed::Refill);
    const auto filesBefore = snapshot(pf.path());
    const auto rowsBefore = rowsOf(photos());
    FixedDraws draws(0);
    int asked = -1;
    // The callback is asked how to refill row 1. A default answer counts as a cancel: the row is
    // reported as kept, and neither the table nor any file changes.
    const DeletionReport report = deleteSelectedPhotos(main, paths, draws, {1}, [&](int row) {
        asked = row;
        return RefillAnswer();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(report.kept, std::vector<int>{1});
    EXPECT_EQ(rowsOf(photos()), rowsBefore);
    EXPECT_EQ(snapshot(pf.path()), filesBefore);
}

TEST_F(PhotoDeletionTest, RefillFromTheAlbumFillsTheSlotAndKeepsTheInstance) {
    build({{"A", 1, 1, 1}, {"B", 2, 1, 2}, {"C", 2, 2, 2}, {"D", 3, 1, 1}});
    // Photo C (row 2, slot 2 of instance 2) goes; photo D fills its slot.
    QString problem;
    // After the refill, C's row is gone while D's row stays and the counter stays 3, so D's
    // instance is not removed.
    ASSERT_TRUE(refillFromAlbumPhoto(main, paths, 2, 3, &problem)) << problem.toStdString();
    EXPECT_EQ(names(), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(counter(), 3);
    expectAlbumConsistent();
    // D was photo 4, so the refilled slot must show hue 188 within the tolerance of near().
    EXPECT_TRUE(near(slotColour(2, 2), colourOf(4))) << slotColour(2, 2).name().toStdString();
    // The other slot of instance 2 keeps B's content untouched.
    EXPECT_EQ(readAll(pf.path(slotPicture(2, 1))), "slot B");
    // The sized slot is 200 x 100: the photo covers it.
    EXPECT_EQ(QImage(pf.path(slotPicture(2, 2)), "JPG").size(), QSize(200, 100));
    // The instance now has one row: deleting it takes the instance.
    EXPECT_EQ(deletionNeed(main, 1), DeletionNeed::RemovesInstance);
    ASSERT_TRUE(deletePhotos(main, paths, {1}, &problem)) << problem.toStdString();
    EXPECT_EQ(names(), (QStringList{"A", "D"}));
    EXPECT_EQ(counter(), 2);
    expectAlbumConsistent();
}

// B is the only landscape photo, so when B itself is the one deleted there is no candidate.
TEST_F(PhotoDeletionTest, RandomRefillNeverDrawsThePhotoBeingDeleted) {
    // B is the only landscape photo besides... nothing: C and D are portrait.
    build({{"B", 1, 1, 2}, {"C", 1, 2, 2, true}, {"D", 2, 1, 1, true}});
    EXPECT_TRUE(refillCandidates(main, 0).empty());
    const auto filesBefore = snapshot(pf.path());
    FixedDraws draws(0);
    QString problem;
    // With no candidates the call returns -1 before drawing, leaves a message in problem and
    // changes nothing on disk.
    EXPECT_EQ(refillFromRandomPhoto(main, paths, draws, 0, &problem), -1);
    EXPECT_EQ(draws.calls, 0);
    EXPECT_TRUE(problem.contains(QStringLiteral("横照片"))) << problem.toStdString();
    EXPECT_EQ(names(), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(snapshot(pf.path()), filesBefore);

    // With another photo of that orientation, the draw is among the others only.
    EXPECT_EQ(refillCandidates(main, 1), std::vector<int>{2});
    // C's candidates exclude C itself, which leaves only D at row 2. A draw of 0 picks it, and the
    // call returns the row it drew.
    FixedDraws first(0);
    EXPECT_EQ(refillFromRandomPhoto(main, paths, first, 1, &problem), 2) << problem.toStdString();
    EXPECT_EQ(names(), (QStringList{"B", "D"}));
    // D was photo 3 when built, so the slot now shows hue 141.
    EXPECT_TRUE(near(slotColour(1, 2), colourOf(3)));
    expectAlbumConsistent();
}

// A portrait file or a missing one must be refused before anything changes. An accepted landscape
// file replaces B with a new row appended last.
TEST_F(PhotoDeletionTest, NewPhotoFromDiskTakesOverTheRowWithItsOwnTile) {
    build({{"A", 1, 1, 1}, {"B", 2, 1, 2}, {"C", 2, 2, 2}, {"D", 3, 1, 1}});
    const QString portrait = pf.path(QStringLiteral("new/tall.jpg"));
    test::writeFile(portrait, test::makeJpeg({300, 500}));
    const QString fresh = pf.path(QStringLiteral("new/新的.jpg"));
    const QColor green(30, 200, 40);
    test::writeFile(fresh, test::makeJpeg({800, 600}, test::JpegKind::Baseline, 1, green, green));
    const auto filesBefore = snapshot(pf.path(QStringLiteral("smxcwjj")));

    QString problem;
    EXPECT_EQ(newPhotoProblem(main, 1, portrait), QStringLiteral("添加的新相片不是横照片,请重新添加！"));
    EXPECT_FALSE(refillFromNewPhoto(main, paths, 1, portrait, &problem));
    EXPECT_FALSE(refillFromNewPhoto(main, paths, 1, pf.path(QStringLiteral("new/none.jpg")), &problem));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(snapshot(pf.path(QStringLiteral("smxcwjj"))), filesBefore);

    EXPECT_TRUE(newPhotoProblem(main, 1, fresh).isEmpty());
    ASSERT_TRUE(refillFromNewPhoto(main, paths, 1, fresh, &problem)) << problem.toStdString();
    // B's row goes and the new photo is appended at the end, taking B's folder and slot picture,
    // so the counter does not change.
    EXPECT_EQ(names(), (QStringList{"A", "C", "D", "新的"}));
    const int last = 3;
    EXPECT_EQ(photos().cell(last, kWidth), "800");
    EXPECT_EQ(photos().cell(last, kHeight), "600");
    EXPECT_EQ(photos().cell(last, kFolder), "2");
    EXPECT_EQ(photos().cell(last, kSlotPicture), "picture_1");
    EXPECT_EQ(counter(), 3);
    EXPECT_TRUE(near(slotColour(2, 1), green));
    // Tile n shows row n: the new photo's tile is a picture of its own.
    const QImage newTile(pf.path(tile(4)));
    EXPECT_EQ(newTile.size(), QSize(180, 180));
    EXPECT_EQ(readAll(pf.path(tile(1))), "tile A");
    EXPECT_EQ(readAll(pf.path(tile(2))), "tile C");
    EXPECT_EQ(readAll(pf.path(tile(3))), "tile D");
}

// With the crop by faces and subject, a refill places the photo on its
// sized slot as the import would: here on the detail at the bottom of a
// photo that is plain above it, where the corner crop keeps the plain top.
TEST_F(PhotoDeletionTest, RefillBySubjectPlacesThePhotoOnItsDetail) {
    // An 800 x 600 blue picture. Its bottom 180 rows carry a white checkerboard of 20-pixel
    // squares, with alternate rows offset by 20, so only the bottom holds detail.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(60, 110, 200));
    for (int y = 420; y < 600; y += 20)
        for (int x = (y / 20) % 2 * 20; x < 800; x += 40) {
            QPainter p(&picture);
            p.fillRect(x, y, 20, 20, Qt::white);
        }
    // Saved in memory as JPEG at quality 95, then written out as a new photo file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    const QString file = pf.path(QStringLiteral("new/detail.jpg"));
    test::writeFile(file, bytes);
    // The slot picture of the photo in row `row`.
    auto bottomIsDetailed = [&](int row) {
        const QImage slot(pf.path(folder(photos().cell(row, kFolder).toInt()) + photos().cell(row, kSlotPicture) +
                                  QStringLiteral(".rar")),
                          "JPG");
        EXPECT_EQ(slot.size(), QSize(200, 100));
        int bright = 0;
        for (int x = 0; x < slot.width(); ++x) bright += qGray(slot.pixel(x, slot.height() - 3)) > 200;
        return bright > slot.width() / 4;
    };
    build({{"A", 1, 1, 1}, {"B", 2, 1, 2}, {"C", 2, 2, 2}, {"D", 3, 1, 1}});
    QString problem;
    // Without the trailing flag the refill uses the corner crop.
    ASSERT_TRUE(refillFromNewPhoto(main, paths, 1, file, &problem)) << problem.toStdString();
    ASSERT_EQ(names(), (QStringList{"A", "C", "D", "detail"}));
    EXPECT_FALSE(bottomIsDetailed(3));  // the corner crop: the plain top
    // The trailing true asks for the crop by faces and subject. This call replaces C, the other
    // photo of instance 2, and the new row again goes last.
    ASSERT_TRUE(refillFromNewPhoto(main, paths, 1, file, &problem, true)) << problem.toStdString();
    ASSERT_EQ(names(), (QStringList{"A", "D", "detail", "detail"}));
    EXPECT_TRUE(bottomIsDetailed(3));
}

// A file placed under a name the deletion needs for parking must make the whole deletion fail with
// nothing changed. Each snapshot is taken after its blocker is written, so the snapshot includes
// the blocker.
TEST_F(PhotoDeletionTest, FailedRenamePutsEveryFileAndRowBack) {
    build({{"A", 1, 1, 1}, {"B", 2, 1, 2}, {"C", 2, 2, 2}, {"D", 3, 1, 1}, {"E", 4, 1, 1}});
    // Each blocker holds a name one of the renames needs.
    const QString blockers[] = {
        QStringLiteral("smxcwjj/tp_wjj/tp_wjj/4_tp_wjj_4/x"),           // parking a later folder
        QStringLiteral("smxcwjj/tp_wj/tp_slt_1/5_tp_slt_1_5.png/x"),    // parking a later tile
    };
    for (const QString& blocker : blockers) {
        SCOPED_TRACE(blocker.toStdString());
        pf.write(blocker, "in the way");
        const auto filesBefore = snapshot(pf.path());
        const auto rowsBefore = rowsOf(photos());
        QString problem;
        // Row 0 is A, alone in instance 1. Deleting it must shift the later folders and tiles
        // down, and that shift needs the blocked names.
        EXPECT_FALSE(deletePhotos(main, paths, {0}, &problem));
        EXPECT_TRUE(problem.contains(QStringLiteral("没有删除"))) << problem.toStdString();
        EXPECT_EQ(rowsOf(photos()), rowsBefore);
        EXPECT_EQ(counter(), 4);
        EXPECT_EQ(snapshot(pf.path()), filesBefore);
        // Removes only the folder that holds the blocking file, so the next case starts clean.
        QDir(QFileInfo(pf.path(blocker)).path()).removeRecursively();
    }
    // A refill whose tiles cannot move keeps the old slot picture and leaves
    // its scratch picture nowhere.
    pf.write(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/5_tp_slt_1_5.png/x"), "in the way");
    const auto filesBefore = snapshot(pf.path());
    const auto rowsBefore = rowsOf(photos());
    QString problem;
    // Refills B's slot from A. Moving the tiles past the removed row hits the blocker, so the
    // refill must fail and leave the table and disk as they were.
    EXPECT_FALSE(refillFromAlbumPhoto(main, paths, 1, 0, &problem));
    EXPECT_EQ(rowsOf(photos()), rowsBefore);
    EXPECT_EQ(snapshot(pf.path()), filesBefore);
    QDir(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/5_tp_slt_1_5.png"))).removeRecursively();

    // With the blocker gone, the same deletion succeeds.
    ASSERT_TRUE(deletePhotos(main, paths, {0}, &problem)) << problem.toStdString();
    expectAlbumConsistent();
}

TEST_F(PhotoDeletionTest, DeleteAllEmptiesTheAlbumAndItsWorkingFolders) {
    std::vector<Photo> album;
    static const char* const names[] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12"};
    // Twelve photos, two to an instance, fill folders 1 to 6. For example, i = 5 lands in folder
    // 3, slot 2.
    for (int i = 0; i < 12; ++i) album.push_back({names[i], i / 2 + 1, i % 2 + 1, 2});
    build(album);
    // Rows in the processing and candidate tables must be emptied too.
    main.table(kProcessingTable).addRow({"1"});
    main.table(matching::kLandscapeCandidates).addRow({"1"});
    // A movie folder not numbered like the others must also go.
    pf.write(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou.rar"), "end");
    QString problem;
    ASSERT_TRUE(deleteAllPhotos(main, paths, &problem)) << problem.toStdString();
    EXPECT_EQ(main.text(matching::kCounter), "0");
    for (const QString& t : {kPhotoTable, kPhotoList, kProcessingTable, matching::kLandscapeCandidates})
        EXPECT_EQ(main.table(t).count(), 0) << t.toStdString();
    // Both working folders stay in place but must be empty, hidden entries included.
    for (const char* f : {"smxcwjj/tp_wj/tp_slt_1", "smxcwjj/tp_wjj/tp_wjj"}) {
        const QDir dir(pf.path(QString::fromLatin1(f)));
        EXPECT_TRUE(dir.exists()) << f;
        EXPECT_TRUE(dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << f;
    }
    // No parked folder is left beside the tile folder.
    EXPECT_TRUE(QDir(pf.path(QStringLiteral("smxcwjj/tp_wj"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("shanchu").isEmpty());
}

}  // namespace kvm::photos
