#include "ui/hint_fader.h"

namespace kvm {

HintFader::HintFader() {
    fadeIn_.interval = kDelayMs;
    fadeOut_.interval = kTickMs;
}

HintFader::State HintFader::state() const {
    if (fadeIn_.running) return visible_ ? State::FadingIn : State::Waiting;
    if (fadeOut_.running && visible_) return fadeOut_.interval == kDelayMs ? State::Holding : State::FadingOut;
    return visible_ ? State::Holding : State::Hidden;
}

void HintFader::start(Timer& t) {
    t.running = true;
    ++t.generation;
}

void HintFader::stop(Timer& t) { t.running = false; }

void HintFader::setInterval(Timer& t, int ms) {
    // Like a system timer re-armed with a new period: a running timer starts
    // counting again from zero, even when the value stays the same.
    t.interval = ms;
    if (t.running) ++t.generation;
}

void HintFader::setAlpha(int a) {
    alpha_ = a;
    if (actions_.setAlpha) actions_.setAlpha(a);
}

void HintFader::show() {
    visible_ = true;
    if (actions_.show) actions_.show();
}

void HintFader::close() {
    visible_ = false;
    if (actions_.close) actions_.close();
}

void HintFader::notify() {
    if (timersChanged) timersChanged();
}

void HintFader::requestShow() {
    stop(fadeIn_);
    stop(fadeOut_);
    setInterval(fadeOut_, kDelayMs);
    close();
    setAlpha(0);
    counter_ = 0;
    setInterval(fadeIn_, kDelayMs);
    start(fadeIn_);
    notify();
}

void HintFader::startFadeOut() {
    stop(fadeIn_);
    setAlpha(255);
    counter_ = 255;
    setInterval(fadeOut_, kTickMs);
    start(fadeOut_);
    notify();
}

void HintFader::closeNow() {
    stop(fadeIn_);
    setAlpha(255);
    counter_ = 255;
    setInterval(fadeOut_, kTickMs);
    stop(fadeOut_);
    close();
    notify();
}

void HintFader::fadeInTick() {
    if (!fadeIn_.running) return;
    if (actions_.place) actions_.place();
    show();
    if (fadeIn_.interval != kTickMs) setInterval(fadeIn_, kTickMs);
    counter_ += kStep;
    // The last step overshoots 255; alpha is a byte, so never hand it on.
    if (counter_ <= 255) setAlpha(counter_);
    if (counter_ > 254) {
        stop(fadeIn_);
        setAlpha(255);
        counter_ = 255;
        setInterval(fadeOut_, kDelayMs);
        start(fadeOut_);
    }
    notify();
}

void HintFader::fadeOutTick() {
    if (!fadeOut_.running) return;
    if (fadeOut_.interval != kTickMs) setInterval(fadeOut_, kTickMs);
    counter_ -= kStep;
    if (counter_ < 0) {
        stop(fadeOut_);
        setAlpha(0);
        counter_ = 0;
        close();
    } else {
        setAlpha(counter_);
    }
    notify();
}

void HintFader::advance(int ms) {
    for (int i = 0; i < ms; ++i) {
        // A timer that restarted since the last step counts from zero.
        if (fadeIn_.generation != fadeInSeen_) fadeInElapsed_ = 0, fadeInSeen_ = fadeIn_.generation;
        if (fadeOut_.generation != fadeOutSeen_) fadeOutElapsed_ = 0, fadeOutSeen_ = fadeOut_.generation;
        const bool inDue = fadeIn_.running && ++fadeInElapsed_ >= fadeIn_.interval;
        const bool outDue = fadeOut_.running && ++fadeOutElapsed_ >= fadeOut_.interval;
        if (inDue) {
            fadeInElapsed_ = 0;
            fadeInTick();
        }
        // The fade-in tick may have just started the fade-out timer; that
        // one counts from the next step.
        if (outDue && fadeOut_.generation == fadeOutSeen_) {
            fadeOutElapsed_ = 0;
            fadeOutTick();
        }
    }
}

}  // namespace kvm
