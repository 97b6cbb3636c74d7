/*
 * Runs the batch tool with --delete-photos on eight flat-coloured photos and checks what remains.
 * With the small album content it makes a DVD and reads the centre colour of every decoded frame,
 * so a photo is taken to show exactly when its colour does. With a two-slot template library it
 * checks how --refill none and --refill random treat slots shared with a deleted photo. Photos,
 * printed rows and kept working folders are compared by position.
 */
#include <QDir>
#include <gtest/gtest.h>
#include <vector>

#include "batch/batch_run.h"
#include "mcl/mcl_test_media.h"
#include "album/photo_columns.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "templates/layered_package.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

// True when each of the three channels differs by at most tolerance. Every pair of the colours
// below differs by more than 60 in some channel, so no frame colour is near two of them.
bool near(QColor a, QColor b, int tolerance = 30) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// kalvimo-batch --delete-photos on an album of eight photos, each a flat
// colour of its own, so a frame shows which photo it holds.
class BatchDelete : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QStringList photoFiles;
    const QColor colours[8] = {QColor(230, 30, 30),  QColor(30, 200, 30),  QColor(30, 30, 230),  QColor(230, 230, 30),
                               QColor(30, 220, 220), QColor(220, 30, 220), QColor(255, 140, 0), QColor(240, 240, 240)};

    void SetUp() override {
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
        for (int i = 0; i < 8; ++i) {
            photoFiles << pf.path(QStringLiteral("in/p%1.jpg").arg(i + 1));
            // Both halves get the same colour, so the whole photo is one flat colour.
            test::writeFile(photoFiles.back(),
                            test::makeJpeg({800, 600}, test::JpegKind::Baseline, 1, colours[i], colours[i]));
        }
    }
    struct Run : test::BatchRun {
        QStringList rows() const {
            QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // With the header dropped, rows() and cell() count from 0.
            if (!lines.isEmpty()) lines.removeFirst();  // the header line
            return lines;
        }
        // An absent row or column gives an empty string.
        QString cell(int row, int column) const { return rows().value(row).split(QLatin1Char('\t')).value(column); }
    };
    Run batch(const QStringList& args) {
        Run r{test::runBatch(QStringList{"--program-folder", pf.path(), "--seed", "3", "--photos"} + photoFiles + args,
                             pf.path(QStringLiteral("runtime")))};
        r.out = r.out.trimmed();
        return r;
    }
    // One template of two slots, so the eight photos fill four such templates.
    void writeTwoSlotLibrary() {
        TemplateDescription d;
        d.type = QStringLiteral("a.rar");
        d.slotCount = QStringLiteral("2");
        d.widths = d.heights = QStringLiteral("|0|0|");
        d.orientations = QStringLiteral("|heng|heng|");
        d.pictureNames = QStringLiteral("|picture_1|picture_2|");
        d.frameCount = QStringLiteral("100");
        pf.write(library::kDescriptionFolder + QStringLiteral("/a.rar"), package::wrap(d.toIniText().toUtf8(), 23));
        pf.write(library::kMovieFolder + QStringLiteral("/a.rar"), package::wrap("{}", 23));
        pf.write(QStringLiteral("smxcwjj/wj_0_or_1/wj_1.rar"), package::wrap("{}", 23));
    }
};

TEST_F(BatchDelete, DvdAfterDeletingRowsTwoAndFiveShowsNoneOfThem) {
    test::writeSmallAlbumContent(pf);
    const QString out = pf.path(QStringLiteral("out/album.mpg"));
    QDir().mkpath(pf.path(QStringLiteral("out")));
    const Run r = batch({"--delete-photos", "2,5", "--print-tables", "--keep-working-folders", "--kind", "DVD",
                         "--size", "320x176", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Six photos left, in template folders 1 ... 6.
    const QStringList rows = r.rows();
    ASSERT_GE(rows.size(), 6) << r.out.toStdString();
    const char* const left[] = {"p1", "p3", "p4", "p6", "p7", "p8"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.cell(i, photos::kName), QString::fromLatin1(left[i]));
        // Folders are renumbered 1 to 6 with no gap where rows 2 and 5 were, and no seventh folder
        // is left.
        EXPECT_EQ(r.cell(i, photos::kFolder), QString::number(i + 1));
        EXPECT_TRUE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/w_j_%1.rar").arg(i + 1)));
    }
    EXPECT_FALSE(pf.exists(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_7")));

    // The middle colour of every video frame, in order.
    std::vector<QColor> frames;
    test::forEachVideoFrame(out.toStdString(), [&](const AVFrame* f) {
        frames.push_back(test::colourAt(f, f->width / 2, f->height / 2));
    });
    EXPECT_EQ(frames.size(), 1u + 6 * 100 + 99);  // opening, six templates, the ending
    auto framesNear = [&](QColor c) {
        int n = 0;
        for (const QColor& f : frames) n += near(f, c) ? 1 : 0;
        return n;
    };
    // Every photo left shows; the deleted ones never do.
    for (int kept : {0, 2, 3, 5, 6, 7}) EXPECT_GT(framesNear(colours[kept]), 10) << "photo " << kept + 1;
    for (int gone : {1, 4}) EXPECT_EQ(framesNear(colours[gone]), 0) << "photo " << gone + 1;
}

TEST_F(BatchDelete, SharedSlotsAreRefilledOrKeptAsRefillSays) {
    writeTwoSlotLibrary();
    // Eight photos fill four two-photo templates: 1+2, 3+4, 5+6, 7+8.
    const Run none = batch({"--delete-photos", "2,5", "--refill", "none", "--print-tables"});
    ASSERT_EQ(none.code, 0) << none.err.toStdString();
    EXPECT_EQ(none.rows().size(), 8);
    // With --refill none the deleted photos stay in their shared slots: all eight rows remain, and
    // the messages name each photo kept.
    EXPECT_TRUE(none.err.contains(QStringLiteral("保留了 p2.jpg"))) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains(QStringLiteral("保留了 p5.jpg"))) << none.err.toStdString();

    const Run random = batch({"--delete-photos", "2,5", "--refill", "random", "--print-tables", "--keep-working-folders"});
    ASSERT_EQ(random.code, 0) << random.err.toStdString();
    ASSERT_EQ(random.rows().size(), 6);
    QStringList names;
    for (int i = 0; i < 6; ++i) names << random.cell(i, photos::kName);
    EXPECT_EQ(names, (QStringList{"p1", "p3", "p4", "p6", "p7", "p8"}));
    // The slots of the deleted photos hold some other photo, never their own.
    for (const auto& [folder, slot, gone] : {std::tuple{1, 2, 1}, std::tuple{3, 1, 4}}) {
        // The picture file carries a .rar name, so the JPEG format is named explicitly.
        const QImage picture(pf.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_%1/picture_%2.rar").arg(folder).arg(slot)),
                             "JPG");
        ASSERT_FALSE(picture.isNull()) << folder;
        const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_FALSE(near(c, colours[gone])) << folder;
        bool someoneElse = false;
        // Only the colours of photos still in the album count.
        for (int i = 0; i < 8; ++i) someoneElse = someoneElse || (i != 1 && i != 4 && near(c, colours[i]));
        EXPECT_TRUE(someoneElse) << c.name().toStdString();
    }

    // Row 9 of eight photos and an unknown refill mode are both argument errors with exit code 2.
    EXPECT_EQ(batch({"--delete-photos", "9"}).code, 2);
    EXPECT_EQ(batch({"--delete-photos", "1", "--refill", "maybe"}).code, 2);
}

}  // namespace kvm
