#pragma once

#include <random>

namespace kvm {

// Where random template draws come from; tests script them.
class DrawSource {
public:
    virtual ~DrawSource() = default;
    // A uniformly distributed index 0 ... count - 1 (count > 0).
    virtual int draw(int count) = 0;
};

// One generator, seeded once. Seeding again before every draw from the
// clock would give the same index to every draw within one clock tick.
class RandomDraws : public DrawSource {
public:
    explicit RandomDraws(unsigned seed) : gen_(seed) {}
    int draw(int count) override { return std::uniform_int_distribution<int>(0, count - 1)(gen_); }

private:
    std::mt19937 gen_;
};

}  // namespace kvm
