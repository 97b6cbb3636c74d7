#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "production/album_timeline.h"
#include "production/fit_plan.h"

namespace kvm {

namespace {

// A slot template of the shipped kind: 125 frames, a 60-frame hold after a
// 25-frame entrance, one photo; the ending 100 frames with a 50-frame hold.
fit::Instance slot(int photos = 1) { return {125, 25, 60, photos}; }
fit::Instance ending() { return {100, 40, 50, 0}; }

fit::Request album(int instances, int targetFrames) {
    fit::Request r;
    for (int i = 0; i < instances; ++i) r.instances.push_back(slot());
    r.instances.push_back(ending());
    r.targetFrames = targetFrames;
    return r;
}

void expectWithinLimits(const fit::Request& r, const fit::Plan& p) {
    ASSERT_EQ(p.lengths.size(), r.instances.size());
    for (size_t i = 0; i < p.lengths.size(); ++i) {
        EXPECT_GE(p.lengths[i], fit::shortestLength(r.instances[i])) << i;
        EXPECT_LE(p.lengths[i], fit::longestLength(r.instances[i])) << i;
        if (i > 0) EXPECT_EQ(p.starts[i], p.starts[i - 1] + p.lengths[i - 1]) << i;
    }
}

}  // namespace

TEST(FitPlan, InstanceLimitsComeFromItsHold) {
    struct Case {
        fit::Instance instance;
        int shortest, longest;
    } cases[] = {
        {{125, 25, 60, 1}, 66, 500},  // the hold shrinks to one frame
        {{125, 25, 1, 1}, 125, 500},  // a place to wait, nothing to cut
        {{125, 0, 0, 1}, 125, 125},   // a movie that never stands still
        {{10, 2, 50, 1}, 1, 40},      // a hold longer than the movie
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit::shortestLength(c.instance), c.shortest) << c.instance.frames << "/" << c.instance.holdLength;
        EXPECT_EQ(fit::longestLength(c.instance), c.longest) << c.instance.frames << "/" << c.instance.holdLength;
    }
}

TEST(FitPlan, AlbumLastsExactlyAsLongAsTheSongsInProportion) {
    // 5 photos, one per template, to a one-minute song, 20 and 60 to a
    // four-minute one; and targets a little off the templates' own length.
    struct Case {
        int photos, target;
    } cases[] = {{5, 1500}, {20, 6000}, {60, 6000}, {20, 20 * 125 + 100 + 7}, {20, 20 * 125 + 100 - 7}, {60, 4011}};
    for (const Case& c : cases) {
        const fit::Request r = album(c.photos, c.target);
        const fit::Plan p = fit::fitToLength(r);
        ASSERT_TRUE(p.fits) << c.photos << " photos, " << c.target;
        expectWithinLimits(r, p);
        EXPECT_EQ(std::accumulate(p.lengths.begin(), p.lengths.end(), 0), c.target) << c.photos;
        // Every slot gets its share: alike slots differ by a frame at most.
        const auto [lo, hi] = std::minmax_element(p.lengths.begin(), p.lengths.end() - 1);
        EXPECT_LE(*hi - *lo, 1) << c.photos;
    }
}

TEST(FitPlan, SongsTheAlbumCannotFillSayHowManyPhotos) {
    // Two photos for four minutes: 2 x 500 + 400 frames at most.
    fit::Plan p = fit::fitToLength(album(2, 6000));
    EXPECT_FALSE(p.fits);
    EXPECT_EQ(p.photosToAdd, 10);  // 4600 frames more, 500 a photo
    EXPECT_EQ(p.photosToRemove, 0);
    // The album with those photos added fits.
    EXPECT_TRUE(fit::fitToLength(album(2 + p.photosToAdd, 6000)).fits);

    // Sixty photos for twenty seconds: 60 x 66 + 51 frames at least.
    p = fit::fitToLength(album(60, 500));
    EXPECT_FALSE(p.fits);
    EXPECT_EQ(p.photosToAdd, 0);
    EXPECT_EQ(p.photosToRemove, 54);
    EXPECT_TRUE(fit::fitToLength(album(60 - p.photosToRemove, 500)).fits);

    // Templates that never stand still fit nothing but their own length.
    fit::Request still;
    still.instances = {{125, 0, 0, 2}, {100, 0, 0, 0}};
    still.targetFrames = 226;
    EXPECT_FALSE(fit::fitToLength(still).fits);
    still.targetFrames = 225;
    EXPECT_TRUE(fit::fitToLength(still).fits);
}

TEST(FitPlan, StartsLandOnBeatsWithinTheLimits) {
    struct Case {
        int photos;
        double framesPerBeat, firstBeat;
    } cases[] = {{20, 15.0, 3.0}, {20, 12.5, 0.4}, {60, 15.0, 7.0}, {5, 31.25, 1.0}};
    for (const Case& c : cases) {
        const int target = c.photos < 10 ? 1500 : 6000;
        fit::Request r = album(c.photos, target);
        for (double b = c.firstBeat; b < target; b += c.framesPerBeat) r.beats.push_back(b);
        const fit::Plan p = fit::fitToLength(r);
        ASSERT_TRUE(p.fits);
        expectWithinLimits(r, p);
        EXPECT_EQ(std::accumulate(p.lengths.begin(), p.lengths.end(), 0), target);
        int onBeat = 0;
        for (size_t i = 1; i < p.starts.size(); ++i) {
            const double phase = std::fmod(p.starts[i] - c.firstBeat, c.framesPerBeat);
            if (std::min(phase, c.framesPerBeat - phase) <= 0.5 + 1e-9) ++onBeat;
        }
        EXPECT_EQ(onBeat, int(p.starts.size()) - 1) << c.photos << " photos, " << c.framesPerBeat;
    }
    // Beats only where no start may go leave the shares as they are.
    fit::Request r = album(3, 3 * 125 + 100);
    r.beats = {1.0, 2.0};
    const fit::Plan p = fit::fitToLength(r);
    EXPECT_EQ(p.starts, (std::vector<int>{0, 125, 250, 375}));
}

TEST(AlbumTimeline, FittedInstancesWaitOrSkipOnlyInsideTheirHold) {
    // A 10-frame movie held over frames 3..6: stretched to 14, cut to 7;
    // an ending of 6 frames stretched to 8 with its hold from frame 2.
    const AlbumTimeline t({{14, 10, 3}, {7, 10, 3}}, {8, 6, 2});
    EXPECT_TRUE(t.fitted());
    EXPECT_EQ(t.frameCount(), 29);
    EXPECT_EQ(t.instanceStart(1), 14);
    EXPECT_EQ(t.endingStart(), 21);
    const int stretched[] = {0, 0, 1, 2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8};
    const int cut[] = {0, 0, 1, 2, 3, 7, 8};
    const int end[] = {0, 0, 1, 2, 2, 2, 3, 4};
    for (int j = 0; j < 14; ++j) EXPECT_EQ(t.locate(j).templateFrame, stretched[j]) << j;
    for (int j = 0; j < 7; ++j) EXPECT_EQ(t.locate(14 + j).templateFrame, cut[j]) << j;
    for (int j = 0; j < 8; ++j) EXPECT_EQ(t.locate(21 + j).templateFrame, end[j]) << j;
    // Both still hand over the movie's frame T - 2.
    EXPECT_EQ(t.handOverFrameOf(0), 8);
    EXPECT_EQ(t.handOverFrameOf(1), 8);
    EXPECT_FALSE(AlbumTimeline({{10, 10, 3}}, {5, 5, 0}).fitted());
}

}  // namespace kvm
