/*
 * Plans how long each template instance plays so that all of them together last exactly the songs'
 * length, changing only their holds. fitToLength first compares the target with the sums of the
 * instances' limits and reports photos to add or remove when the target falls outside them.
 * Otherwise shareOut finds one common scale by bisection, rounds each length down and hands out
 * the remainder. The starts are running sums of those lengths, and with beats each start then
 * snaps to a nearby beat inside bounds that keep every later instance within its limits.
 */
#include "production/fit_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kvm::fit {

namespace {

constexpr int kLongestTimes = 4;

// Cutting always leaves one hold frame, so a hold needs two frames before anything can go. A hold
// of one frame can still be repeated, which is what canWait allows.
bool canCut(const Instance& i) { return i.holdLength >= 2 && i.frames > 0; }
bool canWait(const Instance& i) { return i.holdLength >= 1 && i.frames > 0; }

// Rounds up, and gives 0 instead of dividing when the divisor is not positive.
int ceilDiv(long long a, long long b) { return b <= 0 ? 0 : int((a + b - 1) / b); }

// Lengths in proportion to the instances' own, kept in their limits, that
// add up to `target` (which lies between the sums of the limits).
std::vector<int> shareOut(const std::vector<Instance>& in, int target) {
    const size_t n = in.size();
    auto total = [&](double scale) {
        double sum = 0;
        for (const Instance& i : in)
            sum += std::clamp(i.frames * scale, double(shortestLength(i)), double(longestLength(i)));
        return sum;
    };
    // The scale lies between 0 and one past the longest factor. After 80 halvings, high is the
    // side whose clamped total reaches the target.
    double low = 0, high = kLongestTimes + 1.0;
    for (int step = 0; step < 80; ++step) {
        const double mid = (low + high) / 2;
        (total(mid) < target ? low : high) = mid;
    }
    std::vector<double> exact(n);
    std::vector<int> lengths(n);
    long long sum = 0;
    for (size_t k = 0; k < n; ++k) {
        exact[k] = std::clamp(in[k].frames * high, double(shortestLength(in[k])), double(longestLength(in[k])));
        // Flooring and then clamping keeps each whole length inside its limits.
        lengths[k] = std::clamp(int(std::floor(exact[k])), shortestLength(in[k]), longestLength(in[k]));
        sum += lengths[k];
    }
    // The frames rounding left over go to the largest fractions first.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return exact[a] - std::floor(exact[a]) > exact[b] - std::floor(exact[b]);
    });
    // Each pass moves at most one frame per instance, taking instances in fraction order. The loop
    // ends once the sum is reached or a pass finds every instance at its limit.
    while (sum != target) {
        bool moved = false;
        for (size_t k : order) {
            if (sum < target && lengths[k] < longestLength(in[k])) {
                ++lengths[k];
                ++sum;
                moved = true;
            } else if (sum > target && lengths[k] > shortestLength(in[k])) {
                --lengths[k];
                --sum;
                moved = true;
            }
            if (sum == target) break;
        }
        if (!moved) break;
    }
    return lengths;
}

}  // namespace

int shortestLength(const Instance& i) {
    // With 100 frames and a hold of 10, the shortest is 100 - 9 = 91. The min keeps a hold longer
    // than the instance from cutting past it.
    return std::max(1, canCut(i) ? i.frames - (std::min(i.holdLength, i.frames) - 1) : i.frames);
}

int longestLength(const Instance& i) { return std::max(1, canWait(i) ? kLongestTimes * i.frames : i.frames); }

Plan fitToLength(const Request& request) {
    Plan plan;
    const std::vector<Instance>& in = request.instances;
    if (in.empty()) return plan;
    long long shortest = 0, longest = 0, slotShortest = 0, slotLongest = 0;
    int photos = 0;
    for (const Instance& i : in) {
        shortest += shortestLength(i);
        longest += longestLength(i);
        // Only instances showing photos feed the photo estimates. The ending's limits count toward
        // the totals but not toward the slots.
        if (i.photos > 0) {
            slotShortest += shortestLength(i);
            slotLongest += longestLength(i);
            photos += i.photos;
        }
    }
    const int target = request.targetFrames;
    if (target > longest) {
        // Each photo added brings about the longest share an album photo has.
        plan.photosToAdd = std::max(1, ceilDiv((target - longest) * std::max(photos, 1),
                                               photos > 0 ? slotLongest : kLongestTimes * 100));
        return plan;
    }
    if (target < shortest) {
        // Never asks to remove more photos than the album has, and asks for 0 when it has none.
        plan.photosToRemove = photos > 0 ? std::min(photos, std::max(1, ceilDiv((shortest - target) * photos, slotShortest))) : 0;
        return plan;
    }
    plan.fits = true;
    plan.lengths = shareOut(in, target);

    const size_t n = in.size();
    // suffixShortest[k] and suffixLongest[k] are the fewest and the most frames instances k onward
    // can take.
    std::vector<long long> suffixShortest(n + 1, 0), suffixLongest(n + 1, 0);
    for (size_t k = n; k-- > 0;) {
        suffixShortest[k] = suffixShortest[k + 1] + shortestLength(in[k]);
        suffixLongest[k] = suffixLongest[k + 1] + longestLength(in[k]);
    }
    plan.starts.assign(n, 0);
    for (size_t k = 1; k < n; ++k) plan.starts[k] = plan.starts[k - 1] + plan.lengths[k - 1];
    if (request.beats.empty()) return plan;

    // Each start moves to the beat nearest its share's place, within what
    // the instance before it and all those after it can still take.
    const std::vector<int> ideal = plan.starts;
    for (size_t k = 1; k < n; ++k) {
        const long long previous = plan.starts[k - 1];
        // Start k must leave instance k-1 within its limits and leave the remaining instances room
        // to fill the target exactly.
        const long long lo = std::max(previous + shortestLength(in[k - 1]), target - suffixLongest[k]);
        const long long hi = std::min(previous + longestLength(in[k - 1]), target - suffixShortest[k]);
        long long best = std::clamp<long long>(ideal[k], lo, hi);
        double bestDistance = -1;
        // Looks at beats within half a frame of the range, rounding and clamping each one. The
        // beat nearest the ideal start wins, and a tie keeps the earlier beat. When no beat is in
        // range, the ideal start clamped to the range stays.
        auto first = std::lower_bound(request.beats.begin(), request.beats.end(), lo - 0.5);
        for (auto b = first; b != request.beats.end() && *b < hi + 0.5; ++b) {
            const long long frame = std::clamp<long long>(std::llround(*b), lo, hi);
            const double distance = std::abs(*b - ideal[k]);
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = frame;
            }
        }
        plan.starts[k] = int(best);
        // The previous instance's length follows its successor's chosen start.
        plan.lengths[k - 1] = int(best - previous);
    }
    // The ending takes what remains, and the bounds chosen for the last start keep this within its
    // limits.
    plan.lengths[n - 1] = target - plan.starts[n - 1];
    return plan;
}

}  // namespace kvm::fit
