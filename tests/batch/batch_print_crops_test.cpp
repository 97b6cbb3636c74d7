// kalvimo-batch --print-crops: the part of each photo its slot shows, for
// the automatic crop by faces and subject and for a crop chosen by hand;
// and album files from before the crop by subject open without it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "albumfile/album_data.h"
#include "albumfile/album_open.h"
#include "batch/batch_run.h"
#include "photos/crop_frame.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

// One whole-frame template for each orientation.
void writeTemplates(const test::ProgramFolder& pf) {
    for (const auto& [name, orientation] : {std::pair{"a.rar", "|heng|"}, std::pair{"b.rar", "|shu|"}}) {
        TemplateDescription d;
        d.type = QString::fromLatin1(name);
        d.slotCount = QStringLiteral("1");
        d.widths = d.heights = QStringLiteral("|0|");
        d.orientations = QString::fromLatin1(orientation);
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("100");
        pf.write(library::kDescriptionFolder + QLatin1Char('/') + d.type, package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QLatin1Char('/') + d.type, package::wrap("{}", 23));
    }
    pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
}

}  // namespace

TEST(BatchPrintCrops, PrintsEachPhotosSlotAndFrame) {
    test::ProgramFolder pf;
    const QString runtime = pf.path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    writeTemplates(pf);
    // A close-up portrait (565 x 800, the face from row 290 to the chin at
    // row 690) and a plain landscape.
    const QString portrait = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces/Tom_Cruise_avp_2014_4.jpg");
    ASSERT_TRUE(QFile::exists(portrait)) << "scripts/install-deps.sh installs it";
    const QString landscape = pf.path(QStringLiteral("in/plain.jpg"));
    test::writeFile(landscape, test::makeJpeg({800, 600}));
    const test::BatchRun r =
        test::runBatch({"--program-folder", pf.path(), "--seed", "3", "--print-crops", "--photos", portrait, landscape,
                        "--crop", "2:0,375,400,225"},
                       runtime, 60000);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 5) << lines[0].toStdString();
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_EQ(first[1], portrait);
    // The portrait enlarged by a third in a whole frame: 1016 x 1080 of its
    // 1016 x 1440, which is 565 x 600 of the photo, low enough for the chin.
    EXPECT_EQ(first[2], QStringLiteral("1016x1080"));
    const auto frame = photos::parseFrameText(first[3]);
    ASSERT_TRUE(frame) << first[3].toStdString();
    EXPECT_EQ(frame->size(), QSize(565, 600));
    EXPECT_GE(frame->bottom(), 690);
    EXPECT_LE(frame->top(), 290);
    EXPECT_EQ(first[4], QStringLiteral("auto"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')),
              (QStringList{"2", landscape, "1920x1080", "0,375,400,225", "manual"}));
}

TEST(BatchPrintCrops, AlbumFilesFromBeforeTheCropBySubjectKeepTheirCrop) {
    albumfile::AlbumData data;
    EXPECT_FALSE(albumfile::savedCropSettings(data, QStringLiteral("TForm17")).bySubject);
    data.boards[QStringLiteral("TForm17")].fields[photos::kLandscapeFullScreenField] = QStringLiteral("False");
    photos::CropSettings old = albumfile::savedCropSettings(data, QStringLiteral("TForm17"));
    EXPECT_FALSE(old.bySubject);
    EXPECT_FALSE(old.landscapeFullScreen);
    EXPECT_TRUE(old.portraitZoomed);
    data.boards[QStringLiteral("TForm17")].fields[photos::kBySubjectField] = QStringLiteral("True");
    EXPECT_TRUE(albumfile::savedCropSettings(data, QStringLiteral("TForm17")).bySubject);
    data.boards[QStringLiteral("TForm17")].fields[photos::kBySubjectField] = QStringLiteral("False");
    EXPECT_FALSE(albumfile::savedCropSettings(data, QStringLiteral("TForm17")).bySubject);
}

}  // namespace kvm
