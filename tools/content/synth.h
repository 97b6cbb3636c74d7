#pragma once

#include <vector>

#include "song_score.h"

namespace kvm::content {

struct StereoAudio {
    int sampleRate = 44100;
    std::vector<float> left;
    std::vector<float> right;
    double seconds() const { return double(left.size()) / sampleRate; }
};

// Plays the score: a soft lead for the melody, a pad and a plucked arpeggio
// for the chords, a bass, light drums in the middle part and a small room.
StereoAudio renderSong(const Score& score, int sampleRate = 44100);

}  // namespace kvm::content
