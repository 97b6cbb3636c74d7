#pragma once

#include <functional>

namespace kvm {

// The fade of one hint window, free of widgets and of real time: two timers
// (fade-in, fade-out) modelled as interval + running flag, a counter and the
// window's alpha. The window side supplies the actions; a driver runs the
// ticks, either real timers (`HintTimerDriver`) or `advance()` for tests.
//
// Cycle: a show request waits 2000 ms, then fades in by 10 per 1 ms tick
// (26 steps to pass 254), holds at 255 for 2000 ms and fades out by 10 per
// tick until the counter drops below 0, where the window closes.
class HintFader {
public:
    enum class State { Hidden, Waiting, FadingIn, Holding, FadingOut };

    struct Timer {
        bool running = false;
        int interval = 0;
        // Bumped whenever the timer (re)starts counting from zero: started,
        // or its interval set while running. A real timer must restart then.
        unsigned generation = 0;
    };

    struct Actions {
        std::function<void()> place;           // move the window to the cursor
        std::function<void()> show;            // make it visible (no-op when it is)
        std::function<void(int)> setAlpha;     // 0..255
        std::function<void()> close;           // hide it
    };

    static constexpr int kDelayMs = 2000;
    static constexpr int kTickMs = 1;
    static constexpr int kStep = 10;

    HintFader();
    void setActions(Actions actions) { actions_ = std::move(actions); }
    // Called after any operation that may have changed a timer.
    std::function<void()> timersChanged;

    // Any show request: start over from hidden and wait for the delay.
    void requestShow();
    // Fade out from full alpha at once (mouse left or pressed a control). A
    // hint still waiting is dropped without ever showing.
    void startFadeOut();
    // Close at once, no fade.
    void closeNow();

    void fadeInTick();
    void fadeOutTick();

    // Runs `ms` milliseconds of virtual time: every running timer fires each
    // time its interval has passed since it was last (re)started.
    void advance(int ms);

    const Timer& fadeInTimer() const { return fadeIn_; }
    const Timer& fadeOutTimer() const { return fadeOut_; }
    int counter() const { return counter_; }
    int alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    State state() const;

private:
    void start(Timer& t);
    void stop(Timer& t);
    void setInterval(Timer& t, int ms);
    void setAlpha(int a);
    void show();
    void close();
    void notify();

    Actions actions_;
    Timer fadeIn_;
    Timer fadeOut_;
    int counter_ = 0;
    int alpha_ = 0;
    bool visible_ = false;
    // Virtual time elapsed since each timer last restarted (advance() only).
    int fadeInElapsed_ = 0;
    int fadeOutElapsed_ = 0;
    unsigned fadeInSeen_ = 0;
    unsigned fadeOutSeen_ = 0;
};

}  // namespace kvm
