/*
 * Tests library::load on a temporary program folder that each test fills through fixture helpers.
 * describe builds a minimal TemplateDescription, and addDescription and addMovie write it, or a
 * tiny movie, as depth-23 packages under kDescriptionFolder and kMovieFolder. The tests check how
 * descriptions and movies are paired (by position, or by name when names line up), how slots
 * classify rows into the landscape, portrait and advanced tables, that foreign, absurd or damaged
 * entries are left out with one named problem each, that GB18030 descriptions read, and how
 * slotItems splits bar lists.
 */
#include <QStringEncoder>
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/work_paths.h"
#include "templates/description_check.h"
#include "templates/layered_package.h"
#include "templates/slot_list.h"
#include "templates/template_pairing.h"
#include "templates/template_description.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

using namespace library;

class TemplateLibrary : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    WorkPaths paths{pf.path()};
    Board main{QStringLiteral("TForm1")};

    static TemplateDescription describe(const QString& szhz, const QString& type = QStringLiteral("t")) {
        TemplateDescription d;
        d.type = type;
        d.category = QStringLiteral("c");
        // The slot count follows the number of bar-delimited items but is at least 1, so "heng"
        // without bars (zero items) still says one slot.
        d.slotCount = QString::number(std::max<qsizetype>(1, slotItems(szhz).size()));
        d.widths = QStringLiteral("|0|");
        d.heights = QStringLiteral("|0|");
        d.orientations = szhz;
        d.pictureNames = QStringLiteral("|picture_1|");
        d.frameCount = QStringLiteral("150");
        return d;
    }
    void addDescription(const QString& rel, const TemplateDescription& d) {
        // The description is stored as UTF-8 INI text in a depth-23 package.
        pf.write(kDescriptionFolder + QLatin1Char('/') + rel, package::wrap(d.toIniText().toUtf8(), 23));
    }
    void addMovie(const QString& rel) {
        // The movie package holds only "{}"; these tests exercise expansion and pairing, not movie
        // content.
        pf.write(kMovieFolder + QLatin1Char('/') + rel, package::wrap(QByteArray("{}"), 23));
    }
    const Table& t(const QString& name) { return main.table(name); }
};

// Even with no packages, load reports nothing, leaves all four tables empty and creates the
// scratch folder.
TEST_F(TemplateLibrary, EmptyLibraryLeavesEveryTableEmpty) {
    const Report r = load(main, paths);
    EXPECT_TRUE(r.problems.isEmpty());
    for (const QString& name : {kTemplateTable, kLandscapeTable, kPortraitTable, kAdvancedTable})
        EXPECT_EQ(t(name).count(), 0);
    EXPECT_TRUE(QFileInfo(paths.path(kScratchFolder)).isDir());
}

// Extensions in any letter case are scanned; rows follow the sorted depth-first order of the
// paths, so a/first pairs with x/m1 and b/second with y/m2.
TEST_F(TemplateLibrary, PairsByPositionInSortedDepthFirstOrder) {
    addDescription(QStringLiteral("b/second.rar"), describe(QStringLiteral("|shu|"), QStringLiteral("B")));
    addDescription(QStringLiteral("a/first.RAR"), describe(QStringLiteral("|heng|"), QStringLiteral("A")));
    addDescription(QStringLiteral("ignored.Rar"), describe(QStringLiteral("|heng|")));
    addMovie(QStringLiteral("x/m1.rar"));
    addMovie(QStringLiteral("y/m2.rar"));
    addMovie(QStringLiteral("mixed.rAR"));
    const Report r = load(main, paths);
    EXPECT_TRUE(r.problems.isEmpty()) << reportMessage(r).toStdString();
    EXPECT_EQ(main.lines(kScanList).size(), 4);
    EXPECT_EQ(main.lines(kNumberingList), (QStringList{"1=   0   1", "2=   2   3"}));
    const Table& tt = t(kTemplateTable);
    ASSERT_EQ(tt.count(), 2);
    EXPECT_EQ(tt.cell(0, kColType), QStringLiteral("A"));
    EXPECT_TRUE(tt.cell(0, kColMoviePath).endsWith(QStringLiteral("wjj_01/x/m1.rar")));
    EXPECT_EQ(tt.cell(1, kColType), QStringLiteral("B"));
    EXPECT_TRUE(tt.cell(1, kColMoviePath).endsWith(QStringLiteral("wjj_01/y/m2.rar")));
    EXPECT_EQ(tt.cell(1, kColNumber), QStringLiteral("1"));
    EXPECT_EQ(tt.cell(1, kTemplateTableFrameColumn), QStringLiteral("150"));
    // Loading must not leave this scratch file behind.
    EXPECT_FALSE(pf.exists(kScratchFolder + QStringLiteral("wjj_00_j_y.ini")));
}

TEST_F(TemplateLibrary, ClassifiesAndCountsSlots) {
    struct Case {
        const char* szhz;
        const char* cls;
        bool landscape, portrait, advanced;
        const char* landscapeCounts;  // "横照几张/竖照几张" in the landscape (or advanced) table
        const char* portraitCounts;
    };
    // Mixing heng and shu, or heng with shuheng, makes an advanced row; shuheng counts as
    // landscape there (2/0). Text without bars has no items and no class, and "|Heng|" differs in
    // case, so it becomes advanced with 0/0.
    const Case cases[] = {
        {"|heng|heng|", "heng", true, false, false, "2/0", ""},
        {"|shu|", "shu", false, true, false, "", "0/1"},
        {"|shuheng|", "shuheng", true, true, false, "1/0", "0/1"},
        {"|heng|shu|", "gaojimoban", false, false, true, "1/1", ""},
        {"|heng|shuheng|", "gaojimoban", false, false, true, "2/0", ""},
        {"heng", "", false, false, false, "", ""},
        {"|Heng|", "gaojimoban", false, false, true, "0/0", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Zero-padded names (t00, t01, …) keep the sorted order equal to the case order, so each
        // description pairs with its same-named movie.
        const QString name = QStringLiteral("t%1.rar").arg(n++, 2, 10, QLatin1Char('0'));
        // The type is set to the orientation text so each row can be found again by it.
        addDescription(name, describe(QString::fromLatin1(c.szhz), QString::fromLatin1(c.szhz)));
        addMovie(name);
    }
    load(main, paths);
    ASSERT_EQ(t(kTemplateTable).count(), static_cast<int>(std::size(cases)));
    auto findRow = [&](const QString& table, const char* szhz) {
        for (int r = 0; r < t(table).count(); ++r)
            if (t(table).cell(r, kColType) == QLatin1String(szhz)) return r;
        return -1;
    };
    auto counts = [&](const QString& table, int r) {
        return t(table).cell(r, kColLandscapeSlots) + QLatin1Char('/') + t(table).cell(r, kColPortraitSlots);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szhz);
        EXPECT_EQ(t(kTemplateTable).cell(findRow(kTemplateTable, c.szhz), kColClass), QLatin1String(c.cls));
        const int l = findRow(kLandscapeTable, c.szhz), p = findRow(kPortraitTable, c.szhz),
                  a = findRow(kAdvancedTable, c.szhz);
        EXPECT_EQ(l >= 0, c.landscape);
        EXPECT_EQ(p >= 0, c.portrait);
        EXPECT_EQ(a >= 0, c.advanced);
        if (l >= 0) EXPECT_EQ(counts(kLandscapeTable, l), QLatin1String(c.landscapeCounts));
        if (a >= 0) EXPECT_EQ(counts(kAdvancedTable, a), QLatin1String(c.landscapeCounts));
        if (p >= 0) EXPECT_EQ(counts(kPortraitTable, p), QLatin1String(c.portraitCounts));
        if (l >= 0) {
            // A landscape row has 13 cells, including the frame count copied from the description.
            EXPECT_EQ(t(kLandscapeTable).row(l).size(), 13);
            EXPECT_EQ(t(kLandscapeTable).cell(l, kColFrameCount), QStringLiteral("150"));
        }
    }
}

TEST_F(TemplateLibrary, ForeignDescriptionIsSkippedAndReportedOnce) {
    TemplateDescription foreign = describe(QStringLiteral("|heng|"), QStringLiteral("F"));
    foreign.marker = QStringLiteral("someone-else");
    addDescription(QStringLiteral("a.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("A")));
    addDescription(QStringLiteral("b.rar"), foreign);
    addDescription(QStringLiteral("c.rar"), describe(QStringLiteral("|shu|"), QStringLiteral("C")));
    for (const char* m : {"a.rar", "b.rar", "c.rar"}) addMovie(QString::fromLatin1(m));
    const Report r = load(main, paths);
    // Only the foreign description is reported; the others still load.
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("b.rar")));
    const Table& tt = t(kTemplateTable);
    ASSERT_EQ(tt.count(), 2);
    EXPECT_EQ(tt.cell(1, kColType), QStringLiteral("C"));
    EXPECT_TRUE(tt.cell(1, kColMoviePath).endsWith(QStringLiteral("c.rar")));  // pairing stays by position
    EXPECT_EQ(tt.cell(1, kColNumber), QStringLiteral("2"));
}

// Descriptions come with packages installed later: values the player or
// the import cannot carry leave that template out, by name, at start.
TEST_F(TemplateLibrary, DescriptionsWithAbsurdValuesAreLeftOutByName) {
    // Each case overwrites one string field of an otherwise valid description through a pointer to
    // member and says whether the template must still load.
    struct Case {
        const char* name;
        QString TemplateDescription::*field;
        const char* value;
        bool fit;
    };
    const Case cases[] = {
        {"frames_huge", &TemplateDescription::frameCount, "99999999", false},
        {"frames_negative", &TemplateDescription::frameCount, "-5", false},
        {"frames_zero", &TemplateDescription::frameCount, "0", false},
        {"frames_text", &TemplateDescription::frameCount, "abc", false},
        {"frames_most", &TemplateDescription::frameCount, "15000", true},
        {"slots_zero", &TemplateDescription::slotCount, "0", false},
        {"slots_negative", &TemplateDescription::slotCount, "-1", false},
        {"slots_many", &TemplateDescription::slotCount, "1000", false},
        {"slots_text", &TemplateDescription::slotCount, "abc", false},
        {"width_huge", &TemplateDescription::widths, "|30000|", false},
        {"height_huge", &TemplateDescription::heights, "|30000|", false},
        {"height_negative", &TemplateDescription::heights, "|-4|", false},
        {"width_most", &TemplateDescription::widths, "|7680|", true},
    };
    for (const Case& c : cases) {
        TemplateDescription d = describe(QStringLiteral("|heng|"), QString::fromLatin1(c.name));
        d.*(c.field) = QString::fromLatin1(c.value);
        // A width case gets a real height, and a height case gets a real width, so only the field
        // under test is out of range.
        if (c.field == &TemplateDescription::widths) d.heights = QStringLiteral("|1080|");
        if (c.field == &TemplateDescription::heights) d.widths = QStringLiteral("|1920|");
        addDescription(QString::fromLatin1(c.name) + QStringLiteral(".rar"), d);
        addMovie(QString::fromLatin1(c.name) + QStringLiteral(".rar"));
    }
    const Report r = load(main, paths);
    const QString said = reportMessage(r);
    QStringList kept;
    for (int row = 0; row < t(kTemplateTable).count(); ++row) kept << t(kTemplateTable).cell(row, kColType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept.contains(QString::fromLatin1(c.name)), c.fit);
        // A left-out template is named in the report with its .rar file name; a kept one is not
        // named.
        EXPECT_EQ(said.contains(QString::fromLatin1(c.name) + QStringLiteral(".rar")), !c.fit) << said.toStdString();
    }
    // The report quotes the offending key and value as written in the description.
    EXPECT_TRUE(said.contains(QStringLiteral("mbdx=99999999"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("xpsl=abc"))) << said.toStdString();
}

TEST_F(TemplateLibrary, DamagedPackageKeepsEarlierTemplatesAndSkipsTheRest) {
    addDescription(QStringLiteral("a.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("A")));
    // The prefix announces 0x20 = 32 bytes, but what follows is not a zlib stream.
    pf.write(kDescriptionFolder + QStringLiteral("/b.rar"), QByteArray("\x20\x00\x00\x00garbage", 11));
    addDescription(QStringLiteral("c.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("C")));
    for (const char* m : {"a.rar", "b.rar", "c.rar"}) addMovie(QString::fromLatin1(m));
    const Report r = load(main, paths);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("b.rar")));
    EXPECT_FALSE(test::hasEnglishProse(r.problems[0])) << r.problems[0].toStdString();
    // Only A survives: the damaged b.rar ends the scan, so c.rar is skipped as well.
    ASSERT_EQ(t(kTemplateTable).count(), 1);
    EXPECT_EQ(t(kLandscapeTable).count(), 1);
}

TEST_F(TemplateLibrary, MovieThatCannotExpandIsNamedAndLeftOutOfMatching) {
    addDescription(QStringLiteral("a.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("A")));
    addDescription(QStringLiteral("b.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("B")));
    addDescription(QStringLiteral("c.rar"), describe(QStringLiteral("|shu|"), QStringLiteral("C")));
    addMovie(QStringLiteral("a.rar"));
    // One bit flipped inside the outer layer's deflate data.
    QByteArray movie = package::wrap(QByteArray("{\"fr\":25,\"layers\":[]}"), 23);
    // XOR with 0x10 at the middle byte damages the outer layer of the b movie package.
    movie[movie.size() / 2] = static_cast<char>(movie[movie.size() / 2] ^ 0x10);
    pf.write(kMovieFolder + QStringLiteral("/b.rar"), movie);
    addMovie(QStringLiteral("c.rar"));
    const Report r = load(main, paths);
    ASSERT_EQ(r.problems.size(), 1) << reportMessage(r).toStdString();
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("b.rar")));
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("损坏")));
    EXPECT_FALSE(test::hasEnglishProse(r.problems[0])) << r.problems[0].toStdString();
    const Table& tt = t(kTemplateTable);
    // The b pair is dropped, and C still pairs with c.rar, so a bad movie does not shift later
    // pairs.
    ASSERT_EQ(tt.count(), 2);
    EXPECT_EQ(tt.cell(0, kColType), QStringLiteral("A"));
    EXPECT_EQ(tt.cell(1, kColType), QStringLiteral("C"));
    EXPECT_TRUE(tt.cell(1, kColMoviePath).endsWith(QStringLiteral("c.rar")));
    ASSERT_EQ(t(kLandscapeTable).count(), 1);
    EXPECT_EQ(t(kLandscapeTable).cell(0, kColType), QStringLiteral("A"));
    EXPECT_EQ(t(kPortraitTable).count(), 1);
}

// One movie missing in the middle must not shift the later pairs: packages
// named alike are paired by name, and the files left alone are named.
TEST_F(TemplateLibrary, PackagesNamedAlikeArePairedByName) {
    for (const char* name : {"mb_1", "mb_2", "mb_3", "mb_4"})
        addDescription(QString::fromLatin1(name) + QStringLiteral(".rar"),
                       describe(QStringLiteral("|heng|"), QString::fromLatin1(name)));
    // mb_2 has no movie, mb_3 differs only in extension case, mb_4 sits in a subfolder and
    // extra.rar matches no description.
    for (const char* name : {"mb_1.rar", "mb_3.RAR", "sub/mb_4.rar", "extra.rar"}) addMovie(QString::fromLatin1(name));
    const Report r = load(main, paths);
    const Table& tt = t(kTemplateTable);
    ASSERT_EQ(tt.count(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString movie = QFileInfo(tt.cell(row, kColMoviePath)).fileName();
        // Each kept row's movie file name, without its four-character extension, must equal the
        // description's type.
        EXPECT_EQ(movie.left(movie.size() - 4), tt.cell(row, kColType));
    }
    const QString said = reportMessage(r);
    EXPECT_TRUE(said.contains(QStringLiteral("mb_2.rar"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("extra.rar"))) << said.toStdString();

    // A name used twice in one folder says nothing about pairs: by order.
    const TemplatePairs twice = pairTemplates({"a/x.rar", "b/x.rar"}, {"x.rar", "y.rar"});
    EXPECT_FALSE(twice.byName);
    EXPECT_EQ(twice.movies, (QStringList{"x.rar", "y.rar"}));
}

TEST_F(TemplateLibrary, UnevenCountsKeepThePairsThatExist) {
    addDescription(QStringLiteral("a.rar"), describe(QStringLiteral("|heng|"), QStringLiteral("A")));
    addDescription(QStringLiteral("b.rar"), describe(QStringLiteral("|shu|"), QStringLiteral("B")));
    addMovie(QStringLiteral("a.rar"));
    const Report r = load(main, paths);
    // The description without a movie is reported once, and the one complete pair is kept.
    ASSERT_EQ(r.problems.size(), 1);
    ASSERT_EQ(t(kTemplateTable).count(), 1);
    EXPECT_EQ(t(kTemplateTable).cell(0, kColType), QStringLiteral("A"));
}

TEST_F(TemplateLibrary, LegacyEncodedDescriptionReads) {
    QStringEncoder gb("GB18030");
    TemplateDescription d = describe(QStringLiteral("|heng|"), QStringLiteral("横照模板"));
    // The INI text is stored in GB18030 instead of UTF-8, and the type must still decode to the
    // same characters.
    pf.write(kDescriptionFolder + QStringLiteral("/a.rar"), package::wrap(gb.encode(d.toIniText()), 23));
    addMovie(QStringLiteral("a.rar"));
    load(main, paths);
    ASSERT_EQ(t(kTemplateTable).count(), 1);
    EXPECT_EQ(t(kTemplateTable).cell(0, kColType), QStringLiteral("横照模板"));
}

TEST(SlotList, ItemsBetweenBars) {
    const std::pair<const char*, QStringList> cases[] = {
        {"|heng|shu|", {"heng", "shu"}}, {"x|a|y", {"a"}}, {"heng", {}}, {"|", {}}, {"||", {""}}, {"", {}},
        {"|1280|720|", {"1280", "720"}},
    };
    // Only text between two bars counts as an item: text before the first or after the last bar is
    // dropped, a lone bar gives nothing, and "||" gives one empty item.
    for (const auto& [text, items] : cases) EXPECT_EQ(slotItems(QString::fromLatin1(text)), items) << text;
}

}  // namespace kvm
