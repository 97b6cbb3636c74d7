#pragma once

#include <QString>

#include <vector>

namespace kvm::content {

// One sung unit: a character, or a word that karaoke colours in one go.
struct SungNote {
    QString unit;
    int pitch;     // MIDI note number
    double beats;
};

struct LyricLine {
    QString text;               // as the LRC file shows it
    int bar;                    // bar where the line is first sung
    std::vector<int> repeats;   // further first bars where the same line comes back
    std::vector<SungNote> notes;
    double restBeats;           // silence after the last note, up to the next line
};

struct Chord {
    std::vector<int> voicing;  // pad notes, MIDI
    int bass;                  // MIDI
};

// The sample song: the arrangement and the sung lines. The audio and both
// lyric files are derived from this one description, so the timing of the
// words always matches the melody.
struct Score {
    QString title;
    QString artist;
    QString album;
    double bpm;
    int beatsPerBar;
    std::vector<Chord> bars;   // one chord per bar
    int drumsFrom;             // first and one-past-last bar with drums
    int drumsTo;
    std::vector<LyricLine> lines;
    QString introLine;         // shown over the intro and the outro
    int outroBar;

    double secondsPerBeat() const { return 60.0 / bpm; }
    double barSeconds(int bar) const { return bar * beatsPerBar * secondsPerBeat(); }
    double lengthSeconds() const { return barSeconds(int(bars.size())); }
};

const Score& sampleScore();

}  // namespace kvm::content
