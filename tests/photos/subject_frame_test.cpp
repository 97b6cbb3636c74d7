#include <gtest/gtest.h>

#include "photos/subject_frame.h"
#include "test_support.h"

namespace kvm::photos {

namespace {

bool inside(QRect face, QPoint at, QSize window) { return QRect(at, window).contains(face); }

bool cut(QRect face, QPoint at, QSize window) {
    const QRect w(at, window);
    return w.intersects(face) && !w.contains(face);
}

}  // namespace

TEST(SubjectFrame, PlacesTheWindowOnTheFaces) {
    struct Case {
        const char* what;
        QSize picture, window;
        std::vector<QRect> faces;
        QPoint expect;            // (-1, -1): only the checks below
        std::vector<int> kept;    // faces that must be wholly inside
        std::vector<int> notCut;  // faces that must be wholly inside or wholly out
    };
    const Case cases[] = {
        // A close-up portrait in a whole-frame slot: the top-left crop ends
        // at the upper lip; the face with its headroom is centred instead.
        {"portrait low", {1080, 1440}, {1080, 1080}, {{340, 700, 400, 400}}, {0, 240}, {0}, {}},
        // Headroom: a face near the top keeps the room above it.
        {"face at the top", {1080, 1440}, {1080, 1080}, {{400, 100, 200, 200}}, {0, 0}, {0}, {}},
        // The headroom does not fit: the face itself stays, bottom included.
        {"face nearly as tall as the window", {1000, 2000}, {1000, 1000}, {{300, 900, 400, 900}}, {0, 800}, {0}, {}},
        // A face taller than the window: its middle.
        {"face taller than the window", {1000, 3000}, {1000, 1000}, {{0, 500, 1000, 1400}}, {0, 700}, {}, {}},
        // A couple low in a landscape slot: both kept.
        {"couple low", {1920, 1440}, {1920, 1080}, {{500, 1000, 200, 200}, {900, 1050, 180, 180}}, {-1, -1}, {0, 1}, {}},
        // A group wider than the window: the window keeps the most (the
        // larger weigh more) and cuts none.
        {"group too wide",
         {3000, 1080},
         {1440, 1080},
         {{100, 300, 150, 150}, {600, 320, 150, 150}, {1100, 300, 160, 160}, {1600, 310, 150, 150},
          {2100, 300, 150, 150}, {2600, 320, 150, 150}},
         {-1, -1},
         {},
         {0, 1, 2, 3, 4, 5}},
        // Two faces too far apart: the larger one wins.
        {"far apart, larger wins", {3000, 1000}, {1000, 1000}, {{100, 300, 150, 150}, {2500, 300, 300, 300}}, {-1, -1}, {1}, {0, 1}},
        // Two alike: the more central wins.
        {"far apart, central wins", {3000, 1000}, {1000, 1000}, {{50, 300, 200, 200}, {1700, 300, 200, 200}}, {-1, -1}, {1}, {0, 1}},
        // No faces: the middle.
        {"none", {1920, 1440}, {1920, 1080}, {}, {0, 180}, {}, {}},
        // No room to move: the corner, whatever the faces.
        {"no room", {1920, 1080}, {1920, 1080}, {{1500, 900, 100, 100}}, {0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = placeOnFaces(c.picture, c.window, c.faces);
        ASSERT_GE(at.x(), 0);
        ASSERT_GE(at.y(), 0);
        ASSERT_LE(at.x() + c.window.width(), c.picture.width());
        ASSERT_LE(at.y() + c.window.height(), c.picture.height());
        if (c.expect != QPoint(-1, -1)) EXPECT_EQ(at, c.expect);
        for (int k : c.kept) EXPECT_TRUE(inside(c.faces[size_t(k)], at, c.window)) << "face " << k << " lost";
        for (int k : c.notCut) EXPECT_FALSE(cut(c.faces[size_t(k)], at, c.window)) << "face " << k << " cut";
    }
}

TEST(SubjectFrame, KeepsTheMostFacesOfAGroupAndCentresThem) {
    // Five faces of which four fit: the four, centred between the picture's edge and the fifth.
    const std::vector<QRect> faces{{100, 400, 100, 100}, {300, 400, 100, 100}, {500, 400, 100, 100},
                                   {700, 400, 100, 100}, {1700, 400, 100, 100}};
    const QPoint at = placeOnFaces({2000, 1000}, {1000, 1000}, faces);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(inside(faces[size_t(k)], at, {1000, 1000})) << k;
    EXPECT_FALSE(cut(faces[4], at, {1000, 1000}));
    // The kept faces span 80 ... 820 with their side room: centred, the window starts near 0.
    EXPECT_EQ(at.x(), 0);
}

TEST(SubjectFrame, NonsenseDetectionsAreRefused) {
    const QSize picture(1000, 750);
    EXPECT_TRUE(plausibleFaces(picture, {{10, 10, 80, 80}, {900, 700, 110, 60}}));  // a little over the edge
    EXPECT_FALSE(plausibleFaces(picture, {{950, 700, 200, 200}}));                  // mostly outside
    EXPECT_FALSE(plausibleFaces(picture, {{-500, -500, 80, 80}}));
    EXPECT_FALSE(plausibleFaces(picture, {{10, 10, 0, 80}}));
    std::vector<QRect> pattern;
    for (int i = 0; i < 300; ++i) pattern.push_back(QRect(i % 20 * 45, i / 20 * 45, 40, 40));
    EXPECT_FALSE(plausibleFaces(picture, pattern));
}

TEST(SubjectFrame, InterestPullsTheWindowToTheDetail) {
    std::vector<double> flat(100, 0.0);
    EXPECT_EQ(placeOnInterest(flat, 40), 30);  // nothing anywhere: the middle
    std::vector<double> right = flat;
    for (int i = 80; i < 95; ++i) right[size_t(i)] = 10;
    const int s = placeOnInterest(right, 40);
    EXPECT_LE(s, 80);
    EXPECT_GE(s + 40, 95);
    EXPECT_EQ(placeOnInterest(right, 100), 0);  // no room to move
    EXPECT_EQ(placeOnInterest(right, 200), 0);
}

}  // namespace kvm::photos
