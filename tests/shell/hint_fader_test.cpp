/*
 * Drives the hover-hint fade cycle in virtual time only: advance(ms) stands in for the timers, and
 * a Recorder captures what the fader asks the window to do through its Actions callbacks. One
 * cycle is requestShow, a 2000 ms wait, 26 one-millisecond fade-in steps, a 2000 ms hold and 26
 * fade-out steps. The tests check how requestShow, startFadeOut and closeNow cut into that cycle
 * from each state. The last test reads the timer descriptors directly, because a restart shows
 * only as a new generation number.
 */
#include "ui/hint_fader.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvm {
namespace {

// A fader whose window actions are only recorded.
struct Recorder {
    HintFader fader;
    // Every alpha passed to setAlpha since the last clear(), so a test can compare a whole step
    // sequence.
    std::vector<int> alphas;
    // Call counts for each action; visible follows show and close, so a test can ask whether the
    // window is up.
    int places = 0;
    int shows = 0;
    int closes = 0;
    bool visible = false;

    Recorder() {
        HintFader::Actions a;
        a.place = [this] { ++places; };
        a.show = [this] {
            ++shows;
            visible = true;
        };
        a.setAlpha = [this](int v) { alphas.push_back(v); };
        a.close = [this] {
            ++closes;
            visible = false;
        };
        fader.setActions(a);
    }
    // Only the alpha history is reset; the counters keep running across clears.
    void clear() { alphas.clear(); }
};

TEST(HintFaderTest, FullCycleWaitsFadesInIn26StepsHoldsAndFadesOut) {
    Recorder r;
    r.fader.requestShow();
    EXPECT_EQ(r.fader.state(), HintFader::State::Waiting);
    r.clear();

    r.fader.advance(1999);
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(r.alphas.empty());

    r.fader.advance(1);  // 2000 ms: first step
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.fader.state(), HintFader::State::FadingIn);
    EXPECT_EQ(r.fader.alpha(), 10);

    // The steps at 2001 to 2025 ms add 20 up to 250 in tens, and the 26th step clamps at 255
    // instead of 260 and switches to Holding.
    r.fader.advance(25);  // one step per millisecond from here
    std::vector<int> expected;
    for (int a = 10; a <= 250; a += 10) expected.push_back(a);
    expected.push_back(255);
    EXPECT_EQ(r.alphas, expected);
    EXPECT_EQ(r.places, 26);  // the window follows the cursor while it fades in
    EXPECT_EQ(r.fader.state(), HintFader::State::Holding);
    EXPECT_EQ(r.fader.counter(), 255);

    r.clear();
    r.fader.advance(1999);  // held for 2 s
    EXPECT_TRUE(r.alphas.empty());
    EXPECT_TRUE(r.visible);

    // The hold ends at 2000 ms and fade-out steps are 10 each. 25 steps give 245 down to 5 with
    // the window still shown, and the 26th reaches 0 and closes it.
    r.fader.advance(25);
    EXPECT_EQ(r.fader.state(), HintFader::State::FadingOut);
    EXPECT_TRUE(r.visible);
    r.fader.advance(1);
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.fader.state(), HintFader::State::Hidden);
    ASSERT_EQ(r.alphas.size(), 26u);
    EXPECT_EQ(r.alphas.front(), 245);
    EXPECT_EQ(r.alphas.back(), 0);
    EXPECT_FALSE(r.fader.fadeInTimer().running);
    EXPECT_FALSE(r.fader.fadeOutTimer().running);
}

TEST(HintFaderTest, ANewRequestWhileWaitingStartsTheDelayOver) {
    Recorder r;
    r.fader.requestShow();
    r.fader.advance(1500);
    // The second request at 1500 ms restarts the wait, so the window appears only 2000 ms after
    // this call, not after the first.
    r.fader.requestShow();
    r.fader.advance(1999);
    EXPECT_EQ(r.shows, 0);
    r.fader.advance(1);
    EXPECT_EQ(r.shows, 1);
}

TEST(HintFaderTest, FadeOutWhileWaitingNeverShows) {
    Recorder r;
    r.fader.requestShow();
    r.fader.advance(1000);
    r.fader.startFadeOut();
    EXPECT_FALSE(r.fader.fadeInTimer().running);
    r.fader.advance(10000);
    EXPECT_EQ(r.shows, 0);
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.fader.state(), HintFader::State::Hidden);
}

TEST(HintFaderTest, FadeOutFromAnyShownStateStartsAtFullAlphaAtOnce) {
    for (int shownFor : {0, 10, 1000}) {  // fading in, just held, holding
        Recorder r;
        r.fader.requestShow();
        r.fader.advance(2000 + shownFor);
        ASSERT_TRUE(r.visible);
        r.fader.startFadeOut();
        // Whatever alpha the fade-in had reached, the fade-out counts down from 255, so the timing
        // below is the same 26 steps in every case.
        EXPECT_EQ(r.fader.alpha(), 255) << shownFor;
        r.clear();
        r.fader.advance(25);
        EXPECT_TRUE(r.visible) << shownFor;
        EXPECT_EQ(r.alphas.front(), 245) << shownFor;
        r.fader.advance(1);
        EXPECT_FALSE(r.visible) << shownFor;
    }
}

TEST(HintFaderTest, CloseNowHidesAndStopsBothTimers) {
    Recorder r;
    r.fader.requestShow();
    r.fader.advance(2005);
    ASSERT_TRUE(r.visible);
    r.fader.closeNow();
    EXPECT_FALSE(r.visible);
    EXPECT_FALSE(r.fader.fadeInTimer().running);
    EXPECT_FALSE(r.fader.fadeOutTimer().running);
    r.fader.advance(5000);
    EXPECT_FALSE(r.visible);

    // A new request after closing runs the whole cycle again.
    r.fader.requestShow();
    r.fader.advance(2000);
    EXPECT_TRUE(r.visible);
}

TEST(HintFaderTest, ARequestWhileShownHidesAndWaitsAgain) {
    Recorder r;
    r.fader.requestShow();
    r.fader.advance(2100);
    ASSERT_TRUE(r.visible);
    // At 2100 ms the hint is holding; a new request closes it at once and resets alpha to 0 before
    // the wait begins again.
    r.fader.requestShow();
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.fader.alpha(), 0);
    r.fader.advance(1999);
    EXPECT_FALSE(r.visible);
    r.fader.advance(1);
    EXPECT_TRUE(r.visible);
}

TEST(HintFaderTest, TimersRestartOnlyWhenTheirPeriodStartsOver) {
    HintFader f;
    unsigned changes = 0;
    f.timersChanged = [&] { ++changes; };
    f.requestShow();
    // The generation changes on each timer restart, so comparing it separates a restart from a
    // timer left running with the same interval.
    const unsigned waiting = f.fadeInTimer().generation;
    EXPECT_EQ(f.fadeInTimer().interval, 2000);
    f.fadeInTick();  // first step switches to 1 ms: restart
    EXPECT_EQ(f.fadeInTimer().interval, 1);
    const unsigned stepping = f.fadeInTimer().generation;
    EXPECT_NE(stepping, waiting);
    f.fadeInTick();  // further steps keep the running timer
    EXPECT_EQ(f.fadeInTimer().generation, stepping);
    // A repeated request restarts the delay even though it is the same 2 s.
    f.requestShow();
    const unsigned again = f.fadeInTimer().generation;
    f.requestShow();
    EXPECT_NE(f.fadeInTimer().generation, again);
    EXPECT_GT(changes, 0u);
}

}  // namespace
}  // namespace kvm
