/*
 * Loads the template library that the build ships into a Board and checks each template-table row
 * against its movie: the frame count, the marker variable, the slot lists and the image entries
 * for each slot. expandMovie unpacks a row's depth-23 movie package into movie.json in one scratch
 * folder and loads it, so each row overwrites the previous file. The test also collects a key from
 * each row's slot count, class and kind, requires a fixed set of keys to appear, and loads the
 * separate ending movie.
 */
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/work_paths.h"
#include "templates/lottie_movie.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace library;

namespace {

// load runs only when the expansion succeeded; both steps report through the same error string.
bool expandMovie(const QString& package, const QString& into, LottieMovie* movie, QString* error) {
    const QString plain = into + QStringLiteral("/movie.json");
    return package::expandFile(package, plain, 23, error) &&
           movie->load(plain, error);
}

}  // namespace

// The library the build ships: every description matches its movie.
TEST(ShippedLibrary, DescriptionsMatchTheirMoviesAndCoverEveryKind) {
    WorkPaths paths(kvm::test::builtProgramDir());
    Board main(QStringLiteral("TForm1"));
    const Report report = load(main, paths);
    ASSERT_TRUE(report.problems.isEmpty()) << reportMessage(report).toStdString();
    const Table& t = main.table(kTemplateTable);
    // The shipped library must hold at least 30 templates.
    ASSERT_GE(t.count(), 30);

    QSet<QString> kinds;
    QTemporaryDir work;
    for (int r = 0; r < t.count(); ++r) {
        SCOPED_TRACE(t.cell(r, kColType).toStdString());
        LottieMovie movie;
        QString error;
        ASSERT_TRUE(expandMovie(t.cell(r, kColMoviePath), work.path(), &movie, &error)) << error.toStdString();
        // The frame count in the table is text and must equal the movie's totalFrames as a decimal
        // number.
        EXPECT_EQ(t.cell(r, kTemplateTableFrameColumn), QString::number(movie.totalFrames()));
        EXPECT_GE(movie.totalFrames(), 100);
        EXPECT_LE(movie.totalFrames(), 250);
        EXPECT_EQ(movie.variable(movie::kMarkerVariable), movie::kMarkerValue);
        for (const QString& key : {t.cell(r, kColType), t.cell(r, kColCategory)}) EXPECT_FALSE(key.isEmpty());

        // Each bar-delimited list must contain exactly the row's slot count of items.
        const QStringList widths = slotItems(t.cell(r, kColWidths));
        const QStringList heights = slotItems(t.cell(r, kColHeights));
        const QStringList names = slotItems(t.cell(r, kColPictureNames));
        const QStringList orientations = slotItems(t.cell(r, kColOrientations));
        const int slotCount = t.cell(r, kColSlotCount).toInt();
        ASSERT_EQ(widths.size(), slotCount);
        ASSERT_EQ(heights.size(), slotCount);
        ASSERT_EQ(names.size(), slotCount);
        ASSERT_EQ(orientations.size(), slotCount);

        // Each slot picture is an image of the movie, in a box of the slot's size.
        for (int k = 0; k < slotCount; ++k) {
            EXPECT_EQ(names[k], QStringLiteral("picture_%1").arg(k + 1));
            QSize box(widths[k].toInt(), heights[k].toInt());
            // QSize::isEmpty is true when either side is 0 or less, so a "0" width or height
            // stands for a full 1920×1080 frame.
            if (box.isEmpty()) box = QSize(1920, 1080);
            bool found = false;
            for (const auto& image : movie.images())
                if (image.id == names[k]) {
                    found = true;
                    EXPECT_EQ(image.relativePath, names[k] + QStringLiteral(".rar"));
                    EXPECT_EQ(image.declaredSize, box);
                }
            EXPECT_TRUE(found) << names[k].toStdString();
        }
        bool startsFromPicture0 = false;
        for (const auto& image : movie.images())
            if (image.relativePath == QLatin1String("../../pic/picture_0.rar")) startsFromPicture0 = true;
        EXPECT_TRUE(startsFromPicture0);

        const bool wholeFrame = widths.value(0) == QLatin1String("0");
        // Builds a kind key: one slot of class heng with width "0" gives "1 heng whole". A
        // multi-slot row gives an empty third part, so the key keeps a trailing space, as "2 heng
        // ".
        kinds << QStringLiteral("%1 %2 %3").arg(slotCount).arg(t.cell(r, kColClass)).arg(slotCount == 1 ? (wholeFrame ? "whole" : "sized") : "");
    }
    for (const char* needed : {"1 heng whole", "1 shu whole", "1 shuheng whole", "1 heng sized", "1 shu sized",
                               "1 shuheng sized", "2 heng ", "2 shu ", "3 heng ", "3 shu "})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(needed))) << needed;

    LottieMovie ending;
    QString error;
    // The ending movie lies outside the template table and is checked separately.
    ASSERT_TRUE(expandMovie(paths.path(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar")), work.path(), &ending, &error))
        << error.toStdString();
    EXPECT_GE(ending.totalFrames(), 99);
    EXPECT_EQ(ending.variable(movie::kMarkerVariable), movie::kMarkerValue);
}

}  // namespace kvm
