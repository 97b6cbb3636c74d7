#pragma once

#include <memory>
#include <random>

namespace kvm {

// Where random template draws come from; tests script them.
class DrawSource {
public:
    virtual ~DrawSource() = default;
    // A uniformly distributed index 0 ... count - 1 (count > 0).
    virtual int draw(int count) = 0;
    // A copy that goes on with the same draws, so a caller can draw ahead and
    // keep the draws or forget them; nothing when the source cannot be copied.
    virtual std::unique_ptr<DrawSource> clone() const { return nullptr; }
    // Goes on from where `copy` (made by clone()) has come.
    virtual void adopt(const DrawSource& copy) { (void)copy; }
};

// One generator, seeded once. Seeding again before every draw from the
// clock would give the same index to every draw within one clock tick.
class RandomDraws : public DrawSource {
public:
    explicit RandomDraws(unsigned seed) : gen_(seed) {}
    int draw(int count) override { return std::uniform_int_distribution<int>(0, count - 1)(gen_); }
    std::unique_ptr<DrawSource> clone() const override { return std::make_unique<RandomDraws>(*this); }
    void adopt(const DrawSource& copy) override {
        if (const auto* same = dynamic_cast<const RandomDraws*>(&copy)) gen_ = same->gen_;
    }

private:
    std::mt19937 gen_;
};

}  // namespace kvm
