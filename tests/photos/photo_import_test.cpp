/*
 * Runs the photo import over valid, odd and broken files, against a program folder holding two
 * one-slot templates and an ending package. The tests check the rows, tiles and sized slot
 * pictures an import leaves, which files are named as skipped and why, and that a second import
 * appends. They also check that a write failing partway puts the album, the list and the counter
 * back. import() wraps each run and checks the progress it reports.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>

#include "core/board.h"
#include "core/main_board.h"
#include "core/native_path.h"
#include "core/work_paths.h"
#include "core/working_tree.h"
#include "photos/photo_fixtures.h"
#include "album/photo_columns.h"
#include "photos/jpeg_photo.h"
#include "photos/photo_import.h"
#include "templates/draw_source.h"
#include "templates/layered_package.h"
#include "templates/matching.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace photos;

namespace {

// Decides the format from content, because slot pictures are stored under a .rar name but hold
// image data.
QImage readPicture(const QString& path) {
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    return r.read();
}

}  // namespace

class PhotoImportTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    WorkPaths paths{pf.path()};
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    RandomDraws draws{7};

    // Each template has one slot, and the second has a 600 x 900 slot. The tests expect portrait
    // photos to be cropped to that slot and landscape ones to a full 1920 x 1080 frame.
    void SetUp() override {
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        addTemplate(QStringLiteral("a.rar"), QStringLiteral("|heng|"), QStringLiteral("|0|"), QStringLiteral("|0|"));
        addTemplate(QStringLiteral("b.rar"), QStringLiteral("|shu|"), QStringLiteral("|600|"), QStringLiteral("|900|"));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{\"ending\":1}", 23));
        library::load(main, paths);
    }
    // Writes the template's description and movie as wrapped packages into the library folders.
    // The library reads them only when SetUp loads it, so templates must be added before that
    // call.
    void addTemplate(const QString& name, const QString& szhz, const QString& w, const QString& h) {
        TemplateDescription d;
        d.type = name;
        d.slotCount = QStringLiteral("1");
        d.widths = w;
        d.heights = h;
        d.orientations = szhz;
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("120");
        pf.write(library::kDescriptionFolder + QLatin1Char('/') + name, package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QLatin1Char('/') + name, package::wrap("{\"movie\":\"" + name.toUtf8() + "\"}", 23));
    }
    QString photo(const QString& name, const QByteArray& bytes) {
        const QString path = pf.path(QStringLiteral("in/") + name);
        test::writeFile(path, bytes);
        return path;
    }
    // Progress positions must never go backwards. When anything was added, the last position must
    // not exceed the last maximum.
    ImportResult import(const QStringList& files) {
        PhotoImport run(main, window, paths, draws, CropSettings{});
        int last = -1, maximum = -1;
        run.progress = [&](int position, int max) {
            EXPECT_GE(position, last);
            last = position;
            maximum = max;
        };
        ImportResult r = run.run(files);
        if (r.added > 0) EXPECT_LE(last, maximum);
        return r;
    }
    const Table& photos() { return main.table(kPhotoTable); }
    // The row's slot picture, found from its folder and picture-name columns.
    QString slotPicture(int row) {
        return pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/%2.rar")
                           .arg(photos().cell(row, kFolder), photos().cell(row, kSlotPicture)));
    }
};

TEST_F(PhotoImportTest, ImportsEveryKindOfJpegAndTurnsAwayBrokenFiles) {
    using test::JpegKind;
    // A valid 640 x 480 JPEG, also cut in half below to make a truncated file.
    const QByteArray good = test::makeJpeg({640, 480});
    const QStringList files = {
        photo(QStringLiteral("wide.jpg"), test::makeJpeg({4000, 3000})),
        photo(QStringLiteral("tall.JPG"), test::makeJpeg({900, 1200}, JpegKind::Progressive)),
        photo(QStringLiteral("gray.jpg"), test::makeJpeg({800, 600}, JpegKind::Grayscale)),
        photo(QStringLiteral("cmyk.jpg"), test::makeJpeg({640, 480}, JpegKind::Cmyk)),
        photo(QStringLiteral("turned.jpg"), test::makeJpeg({1200, 800}, JpegKind::Baseline, 6)),
        photo(QStringLiteral("春天.jpg"), good),
        photo(QStringLiteral("empty.jpg"), QByteArray()),
        photo(QStringLiteral("cut.jpg"), good.left(good.size() / 2)),
        photo(QStringLiteral("text.jpg"), "just some text"),
        pf.path(QStringLiteral("in/missing.jpg")),
    };
    const ImportResult r = import(files);
    // The six good files import. The empty, truncated, text and missing ones are skipped, each
    // named in the message, and no other problem is reported.
    EXPECT_EQ(r.added, 6);
    ASSERT_EQ(r.skipped.size(), 4) << r.message().toStdString();
    for (const char* bad : {"empty.jpg", "cut.jpg", "text.jpg", "missing.jpg"})
        EXPECT_TRUE(r.message().contains(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(r.problems.isEmpty()) << r.message().toStdString();
    EXPECT_FALSE(test::hasEnglishProse(r.message())) << r.message().toStdString();

    ASSERT_EQ(photos().count(), 6);
    struct Expect {
        const char* name;
        const char* ext;
        int w, h;
        QString orientation;
    };
    // EXIF orientation 6 turns the 1200 x 800 photo into an 800 x 1200 portrait, and extensions
    // keep their case.
    const Expect expect[] = {{"wide", ".jpg", 4000, 3000, kLandscape}, {"tall", ".JPG", 900, 1200, kPortrait},
                             {"gray", ".jpg", 800, 600, kLandscape},   {"cmyk", ".jpg", 640, 480, kLandscape},
                             {"turned", ".jpg", 800, 1200, kPortrait}, {"春天", ".jpg", 640, 480, kLandscape}};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(expect[r].name);
        EXPECT_EQ(photos().cell(r, kNumber), QString::number(r + 1));
        EXPECT_EQ(photos().cell(r, kName), QString::fromUtf8(expect[r].name));
        EXPECT_EQ(photos().cell(r, kExtension), QString::fromUtf8(expect[r].ext));
        EXPECT_EQ(photos().cell(r, kWidth), QString::number(expect[r].w));
        EXPECT_EQ(photos().cell(r, kHeight), QString::number(expect[r].h));
        EXPECT_EQ(photos().cell(r, kOrientation), expect[r].orientation);
        EXPECT_EQ(photos().cell(r, kTileState), kDone);
        EXPECT_EQ(photos().cell(r, kCropState), kDone);

        const QImage tile = readPicture(pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_%1.png").arg(r + 1)));
        EXPECT_EQ(tile.size(), QSize(180, 180));
        const QImage crop = readPicture(slotPicture(r));
        const bool landscape = expect[r].orientation == kLandscape;
        // Landscape photos fill a whole frame; portrait ones a 600 x 900 slot.
        EXPECT_EQ(crop.size(), landscape ? QSize(1920, 1080) : QSize(600, 900));
    }
    // These list columns belong to the second photo, the portrait one.
    EXPECT_EQ(main.table(kPhotoList).cell(1, 2), QStringLiteral(".jpg"));
    EXPECT_EQ(main.table(kPhotoList).cell(1, 5), QStringLiteral("竖照片"));
    // Paths are shown as they are: the file system tells "Tall.JPG" from "tall.jpg".
    EXPECT_TRUE(photos().cell(1, kPath).endsWith(QStringLiteral("/in/tall.JPG")));
    EXPECT_EQ(main.table(kPhotoList).cell(1, 7), readablePath(photos().cell(1, kPath)));

    // The turned photo is upright: what was its left half is now on top.
    const QImage turned = readPicture(slotPicture(4));
    // makeJpeg paints the left half red and the right half blue. After the turn, red must sit near
    // the top of the 600 x 900 crop and blue near the bottom.
    EXPECT_GT(turned.pixelColor(300, 100).red(), 150);
    EXPECT_GT(turned.pixelColor(300, 800).blue(), 150);
    // The CMYK photo keeps its colours.
    const QImage cmyk = readPicture(slotPicture(3));
    // Point (200, 200) lies in the red half of the 1920 x 1080 crop.
    EXPECT_GT(cmyk.pixelColor(200, 200).red(), 150);
    EXPECT_LT(cmyk.pixelColor(200, 200).blue(), 100);

    // The import also places the ending movie, and writes the folder prefix and the first-import
    // flag into the window board.
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_zuihou/w_j_zuihou.rar")));
    EXPECT_EQ(window.text(matching::kFolderPrefix), pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_")));
    EXPECT_EQ(window.text(matching::kFirstImport), QStringLiteral("guan"));
}

// An EXIF IFD offset far past the end of the file must be ignored rather than fail the photo.
// Declared sizes of 60000 x 60000 and 30001 x 100 are refused. Skipped lines begin with the file
// name and a full-width colon, in input order.
TEST_F(PhotoImportTest, BadExifImportsAndHugePhotosAreNamedAsTooLarge) {
    const QByteArray small = test::makeJpeg({800, 600});
    const ImportResult r = import({photo(QStringLiteral("badexif.jpg"), test::withExifIfdOffset(small, 0xFFFFFFFFu)),
                                   photo(QStringLiteral("huge.jpg"), test::withDeclaredSize(small, 60000, 60000)),
                                   photo(QStringLiteral("wide.jpg"), test::withDeclaredSize(small, 30001, 100))});
    EXPECT_EQ(r.added, 1);
    ASSERT_EQ(photos().count(), 1);
    EXPECT_EQ(photos().cell(0, kName), QStringLiteral("badexif"));
    EXPECT_EQ(photos().cell(0, kWidth), QStringLiteral("800"));
    ASSERT_EQ(r.skipped.size(), 2);
    EXPECT_TRUE(r.skipped[0].startsWith(QStringLiteral("huge.jpg："))) << r.skipped[0].toStdString();
    EXPECT_TRUE(r.skipped[1].startsWith(QStringLiteral("wide.jpg："))) << r.skipped[1].toStdString();
    for (const QString& line : r.skipped) EXPECT_TRUE(line.contains(QStringLiteral("相片太大"))) << line.toStdString();
}

// Only regular files of a sane size are read: a device or a pipe would be
// read without end or wait forever, and a huge file would be read whole.
// A photo too long for any slot is named; the others import all the same.
TEST_F(PhotoImportTest, OddFilesAndNarrowPhotosAreNamedAndTheOthersImport) {
    const QString fifo = pf.path(QStringLiteral("in/pipe.jpg"));
    QDir().mkpath(pf.path(QStringLiteral("in")));
    // A named pipe with a photo name: reading it would block, since it has no writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = photo(QStringLiteral("big.jpg"), test::makeJpeg({64, 48}));
    // One byte over the size limit. resize extends the file without writing its data.
    ASSERT_TRUE(QFile(big).resize(kMaxPhotoFileBytes + 1));  // sparse: costs no disk
    const struct {
        QString file;
        const char* said;
    } refused[] = {
        {QStringLiteral("/dev/zero"), "普通文件"},
        {fifo, "普通文件"},
        {big, "文件太大"},
        {photo(QStringLiteral("line.jpg"), test::makeJpeg({16000, 100})), "相片太窄"},
        {photo(QStringLiteral("column.jpg"), test::makeJpeg({40, 800})), "相片太窄"},
    };
    // A 1900 x 100 photo still imports, while 16000 x 100 and 40 x 800 are refused as too narrow.
    QStringList files{photo(QStringLiteral("ok.jpg"), test::makeJpeg({800, 600})),
                      photo(QStringLiteral("long.jpg"), test::makeJpeg({1900, 100}))};
    for (const auto& c : refused) files << c.file;
    const ImportResult r = import(files);
    EXPECT_EQ(r.added, 2) << r.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(r.skipped.size(), std::size(refused)) << r.skipped.join(QLatin1Char('\n')).toStdString();
    // The skipped lines come in the order the refused files were given, after the two good files,
    // which import.
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_TRUE(r.skipped[int(i)].startsWith(QFileInfo(refused[i].file).fileName() + QStringLiteral("：")));
        EXPECT_TRUE(r.skipped[int(i)].contains(QString::fromUtf8(refused[i].said))) << r.skipped[int(i)].toStdString();
    }
}

TEST_F(PhotoImportTest, SecondImportAppendsWithoutTouchingEarlierPhotos) {
    import({photo(QStringLiteral("a.jpg"), test::makeJpeg({800, 600})), photo(QStringLiteral("b.jpg"), test::makeJpeg({600, 800}))});
    // The first import used folders 1 and 2, so the new photo must take folder 3 and number 3, and
    // row 0 and its crop must stay unchanged.
    const QStringList first = photos().row(0);
    const QString firstCrop = slotPicture(0);
    import({photo(QStringLiteral("c.jpg"), test::makeJpeg({800, 600}))});
    ASSERT_EQ(photos().count(), 3);
    EXPECT_EQ(photos().row(0), first);
    EXPECT_TRUE(QFileInfo::exists(firstCrop));
    EXPECT_EQ(photos().cell(2, kFolder), QStringLiteral("3"));
    EXPECT_EQ(photos().cell(2, kNumber), QStringLiteral("3"));
    EXPECT_EQ(main.table(kPhotoList).count(), 3);
    EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/tp_slt_1_3.png")));
}

// Root ignores permission bits, so a file sits where a working folder must
// be. A failed write puts the album back and the next import goes on from it.
TEST_F(PhotoImportTest, AWriteThatFailsLeavesTheAlbumAsItWas) {
    import({photo(QStringLiteral("a.jpg"), test::makeJpeg({800, 600}))});
    ASSERT_EQ(photos().count(), 1);
    const QStringList row = photos().row(0);
    const QString counter = main.text(matching::kCounter);
    const struct {
        const char* blocked;
        const char* said;
    } cases[] = {
        {"smxcwjj/tp_wj/tp_slt_1", "缩略图"},
        {"smxcwjj/tp_wjj/tp_wjj/tp_wjj_2", "模板工作文件夹"},
    };
    // Each case puts a plain file where a folder must be created. The import fails on that write,
    // and its message names what failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        const QString blocked = QString::fromLatin1(c.blocked);
        // The tile folder already exists from the first import, so it is removed before the file
        // takes its place.
        QDir(pf.path(blocked)).removeRecursively();
        pf.write(blocked, "a file, not a folder");
        const ImportResult r = import({photo(QStringLiteral("b.jpg"), test::makeJpeg({800, 600}))});
        EXPECT_EQ(r.added, 0);
        EXPECT_TRUE(r.message().contains(QString::fromUtf8(c.said))) << r.message().toStdString();
        ASSERT_EQ(photos().count(), 1);
        EXPECT_EQ(photos().row(0), row);
        EXPECT_EQ(main.table(kPhotoList).count(), 1);
        EXPECT_EQ(main.text(matching::kCounter), counter);
        // Removing the file lets the next case and the later imports create the folder.
        QFile::remove(pf.path(blocked));
    }
    // The second photo's tile cannot be written after the first one's was:
    // the first one's tile and crop go too (the tile folder is saved whole
    // with the album).
    const QString tileFolder = pf.path(QStringLiteral("smxcwjj/tp_wj/tp_slt_1/"));
    const QStringList foldersBefore =
        QDir(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A folder named like the third tile makes the second new photo's tile write fail after the
    // first new photo's tile succeeded.
    ASSERT_TRUE(QDir().mkpath(tileFolder + QStringLiteral("tp_slt_1_3.png")));
    const ImportResult blocked = import({photo(QStringLiteral("b.jpg"), test::makeJpeg({800, 600})),
                                         photo(QStringLiteral("d.jpg"), test::makeJpeg({800, 600}))});
    EXPECT_EQ(blocked.added, 0);
    EXPECT_EQ(photos().count(), 1);
    // The first new photo's tile is removed again, and no new instance folder remains.
    EXPECT_FALSE(QFileInfo::exists(tileFolder + QStringLiteral("tp_slt_1_2.png")));
    EXPECT_EQ(QDir(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              foldersBefore);
    QDir(tileFolder + QStringLiteral("tp_slt_1_3.png")).removeRecursively();

    // Once unblocked, the next photo takes folder 2. This shows the counter was put back after
    // each failed import.
    const ImportResult r = import({photo(QStringLiteral("c.jpg"), test::makeJpeg({800, 600}))});
    EXPECT_EQ(r.added, 1) << r.message().toStdString();
    ASSERT_EQ(photos().count(), 2);
    EXPECT_EQ(photos().cell(1, kFolder), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo::exists(slotPicture(1)));
}

TEST_F(PhotoImportTest, NothingReadableChangesNothing) {
    // A single unreadable file adds nothing, yet still yields a message.
    const ImportResult r = import({photo(QStringLiteral("x.jpg"), "nope")});
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(photos().count(), 0);
    EXPECT_FALSE(r.message().isEmpty());
}

// Export copies go only into folders that already exist. The small photo gets no picture copy, so
// only the big one's appears.
TEST_F(PhotoImportTest, ExportFoldersGetTheFirstPhoto) {
    QDir().mkpath(pf.path(QStringLiteral("pictrue")));
    QDir().mkpath(pf.path(QStringLiteral("file")));
    QDir().mkpath(pf.path(QStringLiteral("folder")));
    import({photo(QStringLiteral("big.jpg"), test::makeJpeg({1600, 1200})), photo(QStringLiteral("small.jpg"), test::makeJpeg({120, 100}))});
    copyFirstPhotoToExportFolders(main, paths);
    EXPECT_TRUE(pf.exists(QStringLiteral("pictrue/xiangpian_1pic.bmp")));
    EXPECT_FALSE(pf.exists(QStringLiteral("pictrue/xiangpian_2pic.bmp")));  // not scaled: no copy
    // An export folder that was never created is not made.
    EXPECT_FALSE(pf.exists(QStringLiteral("tupian")));
    EXPECT_TRUE(pf.exists(QStringLiteral("file/big.jpg")));
    EXPECT_TRUE(pf.exists(QStringLiteral("folder/big/big.jpg")));
    // The ini value is the first photo's name without its extension.
    EXPECT_EQ(exportFolderIniValue(paths), QStringLiteral("big"));
}

}  // namespace kvm
