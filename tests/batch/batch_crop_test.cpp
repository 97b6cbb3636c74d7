/*
 * Runs the batch tool with --crop on a two-photo album whose one-slot template takes whole-frame
 * slots. It then checks the chosen-crop column of the printed photo table and the slot pictures
 * left in the kept working folders. Good values must be applied to the rows they name, whatever
 * their order on the command line. Any bad value must fail the whole run with exit code 2 before
 * any crop is recorded.
 */
#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

// kalvimo-batch --crop on an album of two 800 x 600 photos (red left half,
// blue right half) in whole-frame slots: the frame has 16:9 proportions.
class BatchCrop : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString runtime = pf.path(QStringLiteral("runtime"));
    QStringList photoFiles;

    void SetUp() override {
        QDir().mkpath(runtime);
        TemplateDescription d;
        d.type = QStringLiteral("a.rar");
        d.slotCount = QStringLiteral("1");
        d.widths = d.heights = QStringLiteral("|0|");
        d.orientations = QStringLiteral("|heng|");
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("100");
        pf.write(library::kDescriptionFolder + QStringLiteral("/a.rar"), package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QStringLiteral("/a.rar"), package::wrap("{}", 23));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
        for (const char* name : {"one.jpg", "two.jpg"}) {
            photoFiles << pf.path(QStringLiteral("in/") + QLatin1String(name));
            test::writeFile(photoFiles.back(), test::makeJpeg({800, 600}, test::JpegKind::Baseline, 1, Qt::red, Qt::blue));
        }
    }

    struct Run : test::BatchRun {
        // Cell of the printed photo table (row from 1).
        QString cell(int row, int column) const {
            const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return row < lines.size() ? lines[row].split(QLatin1Char('\t')).value(column) : QStringLiteral("?");
        }
    };
    Run batch(const QStringList& crops) {
        QStringList args{"--program-folder", pf.path(), "--seed", "2", "--print-tables", "--keep-working-folders",
                         "--photos"};
        args << photoFiles;
        for (const QString& c : crops) args << "--crop" << c;
        // The batch tool is given 60000 ms.
        return Run{test::runBatch(args, runtime, 60000)};
    }
    QImage slotPicture(const Run& r, int row) {
        QImageReader reader(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/%2.rar")
                                        .arg(r.cell(row, photos::kFolder), r.cell(row, photos::kSlotPicture))));
        reader.setDecideFormatFromContent(true);
        return reader.read();
    }
};

TEST_F(BatchCrop, RecropsTheNamedRowsFromTheirRectangles) {
    // Both rectangles are 400 x 225, which is 16:9. Row 2's rectangle takes the top of the blue
    // right half and row 1's takes the bottom of the red left half. They are given out of row
    // order.
    const Run r = batch({"2:400,0,400,225", "1:0,375,400,225"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.cell(1, photos::kChosenCrop), QStringLiteral("0,375,400,225"));
    EXPECT_EQ(r.cell(2, photos::kChosenCrop), QStringLiteral("400,0,400,225"));
    for (const auto& [row, red] : {std::pair{1, true}, std::pair{2, false}}) {
        const QImage crop = slotPicture(r, row);
        // Each crop is scaled up to the 1920 x 1080 frame, and its corners and centre must all
        // show that half's colour.
        ASSERT_EQ(crop.size(), QSize(1920, 1080)) << row;
        for (const QPoint at : {QPoint(0, 0), QPoint(1919, 1079), QPoint(960, 540)}) {
            const QColor c = crop.pixelColor(at);
            EXPECT_GT(red ? c.red() : c.blue(), 200) << row << " at " << at.x() << "," << at.y();
            EXPECT_LT(red ? c.blue() : c.red(), 60) << row << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(BatchCrop, ABadValueIsNamedAndNothingIsCropped) {
    // Before the marked ones, in order: no rectangle, three numbers, a row that is not a number,
    // five numbers, row 0, row 3 of two photos, a negative x and a zero size. The last value is a
    // 4:3 rectangle.
    const char* bad[] = {
        "1",              "1:0,0,16",         "x:0,0,16,9",      "1:0,0,16,9,1", "0:0,0,16,9",
        "3:0,0,16,9",     "1:-1,0,16,9",      "1:0,0,0,0",       "1:1,0,800,450",  // past the right edge
        "1:0,200,800,450",                                                        // past the bottom
        "1:0,0,800,600",                                                          // not 16:9
        "2:0,0,400,300",
    };
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        // The bad value comes after a good one: the good one is not applied either.
        const Run r = batch({"1:0,0,400,225", QString::fromLatin1(value)});
        // Exit code 2 marks a bad argument, and the message quotes the value after --crop exactly
        // as typed.
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--crop ") + QLatin1String(value))) << r.err.toStdString();
        EXPECT_EQ(r.cell(1, photos::kChosenCrop), QString());
    }
}

}  // namespace kvm
