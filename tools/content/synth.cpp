/*
 * Renders a Score as stereo float audio. renderSong sizes a Mix for the score plus a 2.5-second
 * tail. For each bar it adds the pad and the plucked arpeggio, then either bass and drums or a
 * plain held bass; after that it adds the lead melody for every line and repeat. Each instrument
 * function writes straight into the Mix at the sample offset of its start time. One Noise
 * generator is shared by pluck, snare and hat, so the order of those calls decides the noise each
 * one receives. At the end both channels pass through a Room reverb, fade over the tail and are
 * scaled so the loudest sample reaches 0.89.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvm::content {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament with MIDI 69 at 440 Hz. For example, 81 is an octave up, 440 × 2 = 880 Hz.
double frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Deterministic noise for the drums, the same on every build.
class Noise {
public:
    float next() {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 give a value in [0, 2), so the result lies in [-1, 1).
        return float(state_ >> 8) / float(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_ = 12345u;
};

class Mix {
public:
    Mix(int sampleRate, double seconds)
        : rate_(sampleRate), left_(size_t(seconds * sampleRate), 0.f), right_(left_.size(), 0.f) {}

    int rate() const { return rate_; }
    size_t size() const { return left_.size(); }
    // pan: −1 left … +1 right, equal power.
    void add(size_t i, double v, double pan) {
        // Samples past the end are dropped, so an instrument whose release runs beyond the buffer
        // needs no bounds check of its own.
        if (i >= left_.size()) return;
        // The angle runs from 0 at pan −1 to a quarter turn at pan +1. At pan 0 both gains are cos
        // 45° ≈ 0.707, so the summed power stays constant.
        const double a = (pan + 1) * kTwoPi / 8;
        left_[i] += float(v * std::cos(a));
        right_[i] += float(v * std::sin(a));
    }
    std::vector<float>& left() { return left_; }
    std::vector<float>& right() { return right_; }

private:
    int rate_;
    std::vector<float> left_;
    std::vector<float> right_;
};

// Attack, decay to a sustain level, release after the note's length.
double envelope(double t, double length, double attack, double decay, double sustain, double release) {
    double level;
    // attack, decay and release must be non-zero wherever their branch is reached, since each one
    // is a divisor.
    if (t < attack) level = t / attack;
    else if (t < attack + decay) level = 1 - (1 - sustain) * (t - attack) / decay;
    else level = sustain;
    // The release starts from whatever level the note had reached at length and is clamped at zero
    // rather than going negative.
    if (t > length) level *= std::max(0.0, 1 - (t - length) / release);
    return level;
}

// The singing line: a rounded tone with a little vibrato that grows in.
void lead(Mix& mix, double start, double length, int pitch, double gain) {
    const double f = frequency(pitch);
    const double release = 0.12;
    const size_t first = size_t(start * mix.rate());
    const size_t count = size_t((length + release) * mix.rate());
    double angle = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / mix.rate();
        // A 0.5% vibrato at 5.4 Hz, absent for the first 0.18 s and ramping to full depth by 0.43
        // s.
        const double vibrato = 1 + 0.005 * std::min(1.0, std::max(0.0, (t - 0.18) / 0.25)) * std::sin(kTwoPi * 5.4 * t);
        // The phase is accumulated rather than computed as f × t, so the changing pitch never
        // makes the waveform jump.
        angle += kTwoPi * f * vibrato / mix.rate();
        const double tone = std::sin(angle) + 0.32 * std::sin(2 * angle) + 0.12 * std::sin(3 * angle) + 0.05 * std::sin(4 * angle);
        mix.add(first + n, gain * tone * envelope(t, length, 0.03, 0.2, 0.78, release), 0.0);
    }
}

// A warm chord bed: two slightly detuned voices per note, slow to swell.
void pad(Mix& mix, double start, double length, const std::vector<int>& notes, double gain) {
    const size_t first = size_t(start * mix.rate());
    const size_t count = size_t((length + 0.5) * mix.rate());
    for (size_t k = 0; k < notes.size(); ++k) {
        const double f = frequency(notes[k]);
        // Notes are spread from −0.5 to +0.5; three notes get −0.5, 0 and 0.5. The max keeps a
        // one-note chord from dividing by zero.
        const double pan = -0.5 + double(k) / std::max<size_t>(1, notes.size() - 1);
        for (size_t n = 0; n < count; ++n) {
            const double t = double(n) / mix.rate();
            // Two copies detuned by ±0.3% beat slowly against each other, which gives the bed its
            // warmth.
            const double v = std::sin(kTwoPi * f * 1.003 * t) + std::sin(kTwoPi * f * 0.997 * t) + 0.2 * std::sin(kTwoPi * 2 * f * t);
            mix.add(first + n, gain * v * envelope(t, length, 0.35, 0.4, 0.8, 0.5), pan);
        }
    }
}

// A plucked string (Karplus–Strong): a burst of noise in a delay line that
// the averaging filter softens into a tone. Averaging a sample with the one
// after it shortens the loop by half a sample and the line holds whole
// samples only, so an all-pass supplies the remaining fraction (kept between
// 0.1 and 1.1, where it stays accurate); without it the high notes go out of tune.
void pluck(Mix& mix, double start, int pitch, double gain, double pan, Noise& noise) {
    // Worked example at 44100 Hz for MIDI 84 (1046.5 Hz): period 42.14, length = floor(42.54) =
    // 42, fraction = 42.14 + 0.5 − 42 = 0.64, and c = 0.36 / 1.64 ≈ 0.22. Because length is
    // floor(period + 0.4), fraction always lands in [0.1, 1.1).
    const double period = mix.rate() / frequency(pitch);
    const int length = std::max(2, int(std::floor(period + 0.4)));
    const double fraction = period + 0.5 - length;
    const float c = float((1 - fraction) / (1 + fraction));
    std::vector<float> line(static_cast<size_t>(length));
    for (auto& v : line) v = noise.next();
    const size_t first = size_t(start * mix.rate());
    const size_t count = size_t(1.6 * mix.rate());
    size_t pos = 0;
    float allpassIn = 0, allpassOut = 0;
    for (size_t n = 0; n < count; ++n) {
        const size_t next = (pos + 1) % line.size();
        const float out = line[pos];
        // The factor is just under a half, so the string loses a little energy on every pass and
        // dies away.
        const float smoothed = 0.498f * (line[pos] + line[next]);
        allpassOut = c * smoothed + allpassIn - c * allpassOut;
        allpassIn = smoothed;
        line[pos] = allpassOut;
        pos = next;
        // A 40-sample fade-in softens the click of the raw noise burst.
        const double fadeIn = std::min(1.0, double(n) / 40);
        mix.add(first + n, gain * out * fadeIn, pan);
    }
}

void bass(Mix& mix, double start, double length, int pitch, double gain) {
    const double f = frequency(pitch);
    const size_t first = size_t(start * mix.rate());
    const size_t count = size_t((length + 0.08) * mix.rate());
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / mix.rate();
        const double v = std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2 * f * t);
        mix.add(first + n, gain * v * envelope(t, length, 0.01, 0.15, 0.65, 0.08), 0.0);
    }
}

void kick(Mix& mix, double start, double gain) {
    const size_t first = size_t(start * mix.rate());
    double angle = 0;
    for (size_t n = 0; n < size_t(0.35 * mix.rate()); ++n) {
        const double t = double(n) / mix.rate();
        // The pitch sweeps down from 128 Hz towards 48 Hz, the usual thump of a kick.
        angle += kTwoPi * (48 + 80 * std::exp(-t * 28)) / mix.rate();
        mix.add(first + n, gain * std::sin(angle) * std::exp(-t * 11), 0.0);
    }
}

void snare(Mix& mix, double start, double gain, Noise& noise) {
    const size_t first = size_t(start * mix.rate());
    float low = 0;
    for (size_t n = 0; n < size_t(0.25 * mix.rate()); ++n) {
        const double t = double(n) / mix.rate();
        const float white = noise.next();
        // low is a one-pole low-pass of the noise; subtracting it leaves the brighter, high-passed
        // part for the rattle.
        low += 0.35f * (white - low);
        const double body = 0.5 * std::sin(kTwoPi * 185 * t) * std::exp(-t * 30);
        mix.add(first + n, gain * ((white - low) * std::exp(-t * 20) + body), -0.1);
    }
}

void hat(Mix& mix, double start, double gain, Noise& noise) {
    const size_t first = size_t(start * mix.rate());
    float previous = 0;
    for (size_t n = 0; n < size_t(0.06 * mix.rate()); ++n) {
        const double t = double(n) / mix.rate();
        const float white = noise.next();
        // The difference of successive noise samples tilts the noise towards the highs, giving the
        // hat its hiss.
        mix.add(first + n, gain * (white - previous) * std::exp(-t * 70), -0.35);
        previous = white;
    }
}

// A small room: parallel damped combs into two all-passes per side, with
// different lengths left and right for width.
class Room {
public:
    explicit Room(int rate, int spread) {
        // The comb delays run 29–44 ms. spread adds the same number of samples to every line, so
        // the right room (spread 23) echoes slightly differently from the left.
        for (int ms : {29, 37, 41, 44}) combs_.push_back({std::vector<float>(size_t(ms * rate / 1000 + spread)), 0, 0});
        for (int ms : {5, 2}) passes_.push_back({std::vector<float>(size_t(ms * rate / 1000 + spread)), 0});
    }
    float process(float in) {
        float out = 0;
        for (auto& c : combs_) {
            const float delayed = c.line[c.pos];
            // A low-pass in each comb's feedback path, fed back at 0.78, so the echoes dull and
            // decay.
            c.damped = 0.7f * delayed + 0.3f * c.damped;
            c.line[c.pos] = in + 0.78f * c.damped;
            c.pos = (c.pos + 1) % c.line.size();
            out += delayed;
        }
        out *= 0.25f;
        for (auto& a : passes_) {
            const float delayed = a.line[a.pos];
            const float v = out + 0.5f * delayed;
            a.line[a.pos] = v;
            a.pos = (a.pos + 1) % a.line.size();
            // Each all-pass smears the echoes without colouring their overall level.
            out = delayed - 0.5f * v;
        }
        return out;
    }

private:
    struct Comb {
        std::vector<float> line;
        size_t pos;
        float damped;
    };
    struct Pass {
        std::vector<float> line;
        size_t pos;
    };
    std::vector<Comb> combs_;
    std::vector<Pass> passes_;
};

}  // namespace

StereoAudio renderSong(const Score& score, int sampleRate) {
    const double tail = 2.5;
    Mix mix(sampleRate, score.lengthSeconds() + tail);
    Noise noise;
    const double beat = score.secondsPerBeat();

    for (int b = 0; b < int(score.bars.size()); ++b) {
        const Chord& c = score.bars[b];
        const double t0 = score.barSeconds(b);
        // The final bar holds the pad 1.5 s longer, plays only one pluck and stretches the bass,
        // so the song rings out into the tail.
        const bool last = b + 1 == int(score.bars.size());
        pad(mix, t0, last ? 4 * beat + 1.5 : 4 * beat, c.voicing, 0.035);
        // Arpeggio in quavers over the chord an octave up: low, middle, high, middle…
        const int order[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int e = 0; e < (last ? 1 : 8); ++e)
            pluck(mix, t0 + e * beat / 2, c.voicing[size_t(order[e])] + 12, e % 2 ? 0.10 : 0.14, 0.35, noise);
        if (b >= score.drumsFrom && b < score.drumsTo) {
            // Root on the beats, the fifth on the third beat.
            for (int q = 0; q < 4; ++q) bass(mix, t0 + q * beat, beat * 0.85, c.bass + (q == 2 ? 7 : 0), 0.16);
            kick(mix, t0, 0.5);
            kick(mix, t0 + 2 * beat, 0.45);
            kick(mix, t0 + 3.5 * beat, 0.25);
            snare(mix, t0 + beat, 0.16, noise);
            snare(mix, t0 + 3 * beat, 0.16, noise);
            for (int e = 0; e < 8; ++e) hat(mix, t0 + e * beat / 2, e % 2 ? 0.05 : 0.08, noise);
        } else {
            bass(mix, t0, last ? 4 * beat + 1 : 4 * beat * 0.95, c.bass, 0.13);
        }
    }

    for (const LyricLine& line : score.lines) {
        // A line is sung at its first bar and again at every repeat bar.
        std::vector<int> bars{line.bar};
        bars.insert(bars.end(), line.repeats.begin(), line.repeats.end());
        for (int bar : bars) {
            double t = score.barSeconds(bar);
            for (const SungNote& n : line.notes) {
                // Each note sounds for 92% of its length, leaving a small gap, while t advances by
                // the full length so timing stays on the beat.
                lead(mix, t, n.beats * beat * 0.92, n.pitch, 0.17);
                t += n.beats * beat;
            }
        }
    }

    // Room and a gentle fade over the tail, then level the peak.
    Room roomL(sampleRate, 0), roomR(sampleRate, 23);
    StereoAudio out;
    out.sampleRate = sampleRate;
    out.left.resize(mix.size());
    out.right.resize(mix.size());
    // The fade starts where the score ends and runs from 1 to 0 over the tail.
    const size_t fadeFrom = size_t(score.lengthSeconds() * sampleRate);
    // A tiny starting peak keeps the division below finite even if the output is silent.
    float peak = 1e-6f;
    for (size_t i = 0; i < mix.size(); ++i) {
        const float l = mix.left()[i], r = mix.right()[i];
        float wl = l + 0.28f * roomL.process(0.5f * (l + r));
        float wr = r + 0.28f * roomR.process(0.5f * (l + r));
        if (i > fadeFrom) {
            const float fade = 1.0f - float(i - fadeFrom) / float(mix.size() - fadeFrom);
            wl *= fade;
            wr *= fade;
        }
        out.left[i] = wl;
        out.right[i] = wr;
        peak = std::max({peak, std::abs(wl), std::abs(wr)});
    }
    const float gain = 0.89f / peak;
    for (size_t i = 0; i < mix.size(); ++i) {
        out.left[i] *= gain;
        out.right[i] *= gain;
    }
    return out;
}

}  // namespace kvm::content
