/*
 * Runs template matching on hand-built tables: each test fills the landscape and portrait template
 * tables and a processing table of photos, builds the candidate tables for that photo count, and
 * matches with scripted draws. Results are read from the photo table's mark, folder, package and
 * slot cells and from the counter. matchPhotos returns the paths of photos no template took. The
 * cases cover single templates, multi-slot templates filled from later photos of one orientation,
 * fallback to one slot when too few photos remain, and dropped photos.
 */
#include <deque>
#include <set>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/main_board.h"
#include "album/photo_columns.h"
#include "templates/draw_source.h"
#include "templates/matching.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace photos;

namespace {

// Draws taken from a script; an exhausted script draws 0.
class ScriptedDraws : public DrawSource {
public:
    explicit ScriptedDraws(std::deque<int> script) : script_(std::move(script)) {}
    // Each value is taken modulo count, so a 1 among two candidates picks the second; calls counts
    // every draw, scripted or not.
    int draw(int count) override {
        ++calls;
        if (script_.empty()) return 0;
        const int v = script_.front();
        script_.pop_front();
        return v % count;
    }
    int calls = 0;

private:
    std::deque<int> script_;
};

// An orientation-table row: name, photo count, slot lists and slot counts.
QStringList templateRow(const QString& name, int photos, const QString& szhz, int heng, int shu) {
    // Widths and heights are both |100|200|...| with one entry per photo, so slot k is 100 * k
    // wide.
    QString widths = QStringLiteral("|"), names = QStringLiteral("|");
    for (int k = 1; k <= photos; ++k) {
        widths += QStringLiteral("%1|").arg(100 * k);
        names += QStringLiteral("picture_%1|").arg(k);
    }
    return {name, QStringLiteral("c"), QString::number(photos), widths, widths, szhz, names,
            QStringLiteral("/lib/") + name + QStringLiteral(".rar"), QStringLiteral("heng"), name.right(1),
            QString::number(heng), QString::number(shu), QStringLiteral("150")};
}

}  // namespace

class Matching : public ::testing::Test {
protected:
    Board main{QStringLiteral("TForm1")};
    // Sets up three landscape templates of 1 to 3 slots and two portrait ones of 1 and 2 slots.
    void SetUp() override {
        defineMainBoard(main);
        Table& heng = main.table(library::kLandscapeTable);
        heng.addRow(templateRow(QStringLiteral("H1"), 1, QStringLiteral("|heng|"), 1, 0));
        heng.addRow(templateRow(QStringLiteral("H2"), 2, QStringLiteral("|heng|heng|"), 2, 0));
        heng.addRow(templateRow(QStringLiteral("H3"), 3, QStringLiteral("|heng|heng|heng|"), 3, 0));
        Table& shu = main.table(library::kPortraitTable);
        shu.addRow(templateRow(QStringLiteral("S1"), 1, QStringLiteral("|shu|"), 0, 1));
        shu.addRow(templateRow(QStringLiteral("S2"), 2, QStringLiteral("|shu|shu|"), 0, 2));
    }
    // Replaces the processing table with one row per character: h means landscape and anything
    // else portrait. Rows are numbered and pathed from 1 and padded with 13 empty cells.
    void photos(const QString& orientations) {
        Table& p = main.table(kProcessingTable);
        p.clear();
        for (QChar c : orientations) {
            QStringList row{QString::number(p.count() + 1), QStringLiteral("/p/%1.jpg").arg(p.count() + 1), QStringLiteral("n"),
                            QStringLiteral(".jpg"), QStringLiteral("10"), QStringLiteral("10"),
                            c == QLatin1Char('h') ? kLandscape : kPortrait};
            for (int i = 0; i < 13; ++i) row << QString();
            p.addRow(row);
        }
    }
    // Candidate tables are rebuilt for the current photo count before each match; the result lists
    // the left-out paths.
    QStringList run(std::deque<int> script) {
        ScriptedDraws draws(std::move(script));
        matching::buildCandidateTables(main, main.table(kProcessingTable).count());
        return matching::matchPhotos(main, draws);
    }
    QString cell(int r, int c) { return main.table(kPhotoTable).cell(r, c); }
};

TEST_F(Matching, FewerThanFivePhotosGetSingleTemplates) {
    photos(QStringLiteral("hsh"));
    // Three draws of 0 pick the first candidate each time.
    EXPECT_TRUE(run({0, 0, 0}).isEmpty());
    const Table& t = main.table(kPhotoTable);
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(main.table(matching::kLandscapeCandidates).count(), 1);  // only single-photo rows
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cell(r, kMark), QStringLiteral("picture_1"));
        // Each photo gets its own folder, numbered from 1.
        EXPECT_EQ(cell(r, kFolder), QString::number(r + 1));
        EXPECT_EQ(cell(r, kSlotPicture), QStringLiteral("picture_1"));
        EXPECT_EQ(cell(r, kTileState), kNotDone);
        EXPECT_EQ(cell(r, kCropState), kNotDone);
        EXPECT_EQ(t.row(r).size(), kColumnCount);
    }
    EXPECT_EQ(cell(1, kMoviePackage), QStringLiteral("/lib/S1.rar"));
    EXPECT_EQ(main.text(matching::kCounter), QStringLiteral("3"));
    EXPECT_EQ(main.table(matching::kLandscapeFallback).count(), 0);
}

TEST_F(Matching, MultiPhotoTemplatesFillFromLaterPhotosOfTheSameOrientation) {
    // 6 photos: landscape, portrait, landscape, landscape, portrait, portrait.
    photos(QStringLiteral("hshhss"));
    // Draws: H2 for photo 1 (U = 3 >= 2: fill); S2 for photo 2 (U = 3 > 2: fill); H2 for photo 4,
    // alone (U = 1 < 2): fallback H1; S2 for photo 6 (U = 1): fallback S1.
    EXPECT_TRUE(run({1, 1, 1, 0, 1, 0}).isEmpty());
    ASSERT_EQ(main.table(kPhotoTable).count(), 6);
    EXPECT_EQ(main.table(matching::kLandscapeCandidates).count(), 2);  // "1" and "2" only
    EXPECT_EQ(cell(0, kMark), QStringLiteral("picture_1  heng"));
    EXPECT_EQ(cell(2, kMark), QStringLiteral("picture_2  heng"));
    EXPECT_EQ(cell(0, kFolder), cell(2, kFolder));
    // The second slot's width, 100 * 2 from templateRow.
    EXPECT_EQ(cell(2, kSlotWidth), QStringLiteral("200"));
    EXPECT_EQ(cell(1, kMark), QStringLiteral("picture_1  shu"));
    EXPECT_EQ(cell(4, kMark), QStringLiteral("picture_2  shu"));
    // Photo 4 is the last landscape one: the drawn pair cannot be filled.
    EXPECT_EQ(cell(3, kMark), QStringLiteral("picture_1he不成立"));
    EXPECT_EQ(cell(3, kMoviePackage), QStringLiteral("/lib/H1.rar"));
    // Photo 6 is left alone after the portrait pair: U = 1, not more than 2 slots.
    EXPECT_EQ(cell(5, kMark), QStringLiteral("picture_1sh不成立"));
}

TEST_F(Matching, PortraitFillNeedsMorePhotosThanSlots) {
    photos(QStringLiteral("sssss"));
    // S2 drawn for photo 1 (U = 5 > 2), photo 3 (U = 3 > 2), photo 5 (U = 1): fallback S1.
    EXPECT_TRUE(run({1, 1, 1, 0}).isEmpty());
    EXPECT_EQ(cell(0, kMark), QStringLiteral("picture_1  shu"));
    EXPECT_EQ(cell(1, kMark), QStringLiteral("picture_2  shu"));
    EXPECT_EQ(cell(2, kMark), QStringLiteral("picture_1  shu"));
    EXPECT_EQ(cell(3, kMark), QStringLiteral("picture_2  shu"));
    EXPECT_EQ(cell(4, kMark), QStringLiteral("picture_1sh不成立"));
    // Three folders: two pairs and the fallback single.
    EXPECT_EQ(main.text(matching::kCounter), QStringLiteral("3"));
}

TEST_F(Matching, LandscapeFillWithExactlyAsManyPhotosAsSlots) {
    photos(QStringLiteral("hhhhhh"));
    // H2 then H2 then H2: U = 6, 4, 2 >= 2 each time.
    EXPECT_TRUE(run({1, 1, 1}).isEmpty());
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(cell(r, kMark), QStringLiteral("picture_%1  heng").arg(r % 2 + 1)) << r;
    // Three pairs fill the six photos, so the last folder is 3.
    EXPECT_EQ(cell(5, kFolder), QStringLiteral("3"));
}

TEST_F(Matching, SingleTemplateDrawnDirectlyAndManyPhotosUseEveryTemplate) {
    photos(QStringLiteral("hhhhhhhhhhhhs"));  // 13 photos: all templates are candidates
    // Draw 0 gives H1 for photo 1 with the mark picture_1h, which differs from a fallback's mark.
    // Draw 2 gives H3 for photos 2 to 4. The emptied script then draws 0, so photo 13, the
    // portrait one, gets S1.
    EXPECT_TRUE(run({0, 2, 0, 0}).isEmpty());
    EXPECT_EQ(main.table(matching::kLandscapeCandidates).count(), 3);
    EXPECT_EQ(cell(0, kMark), QStringLiteral("picture_1h"));
    EXPECT_EQ(cell(1, kMark), QStringLiteral("picture_1  heng"));
    EXPECT_EQ(cell(3, kMark), QStringLiteral("picture_3  heng"));
    EXPECT_EQ(cell(12, kMark), QStringLiteral("picture_1s"));
}

TEST_F(Matching, CounterKeepsRisingAcrossImports) {
    photos(QStringLiteral("hh"));
    // photos() clears only the processing table. The photo table and the counter carry over, so
    // the third photo's folder is 3.
    run({0, 0});
    photos(QStringLiteral("s"));
    run({0});
    ASSERT_EQ(main.table(kPhotoTable).count(), 3);
    EXPECT_EQ(cell(2, kFolder), QStringLiteral("3"));
}

TEST_F(Matching, PhotoWithoutAnyTemplateOfItsOrientationIsLeftOut) {
    main.table(library::kPortraitTable).clear();
    photos(QStringLiteral("hsh"));
    // With no portrait templates, the portrait photo is returned and dropped, and photo 3 takes
    // folder 2.
    const QStringList left = run({0, 0});
    ASSERT_EQ(left, QStringList{QStringLiteral("/p/2.jpg")});
    ASSERT_EQ(main.table(kPhotoTable).count(), 2);
    EXPECT_EQ(cell(1, kPath), QStringLiteral("/p/3.jpg"));
    EXPECT_EQ(cell(1, kFolder), QStringLiteral("2"));
}

TEST(RandomDraws, SuccessiveDrawsDiffer) {
    RandomDraws draws(12345);
    std::set<int> seen;
    // Fifty draws below 1000 from one seed must give more than 40 distinct values.
    for (int i = 0; i < 50; ++i) seen.insert(draws.draw(1000));
    EXPECT_GT(seen.size(), 40u);
}

}  // namespace kvm
