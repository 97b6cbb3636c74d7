#include "lyrics/lrc_timeline.h"

#include <algorithm>

namespace kvm::audio {

namespace {

const QString kOffsetTag = QStringLiteral("offset");

long long offsetOf(const LrcTable& table) {
    long long offset = 0;
    for (const LrcRow& row : table) {
        if (row.stamp != kOffsetTag) continue;
        bool ok = false;
        const long long value = row.text.trimmed().toLongLong(&ok);  // "+500" reads as 500
        if (ok) offset = value;
    }
    return offset;
}

}  // namespace

LrcTimeline lrcTimeline(const LrcTable& table) {
    LrcTimeline timeline;
    timeline.offsetMs = offsetOf(table);
    // The start row only stands for the silence before the first line.
    std::vector<std::pair<long long, const QString*>> timed;
    for (size_t r = 1; r < table.size(); ++r) {
        const long long ms = lrcStampMilliseconds(table[r].stamp);
        if (ms >= 0) timed.emplace_back(std::max(0LL, ms - timeline.offsetMs), &table[r].text);
    }
    // Stable: lines sharing a stamp keep the order of the file.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [ms, text] : timed) {
        if (timeline.cues.empty() || timeline.cues.back().ms != ms) timeline.cues.push_back({ms, {}});
        // An empty stamp next to a line of the same time adds nothing to it.
        if (!text->isEmpty()) timeline.cues.back().lines << *text;
    }
    return timeline;
}

QStringList lrcLinesAt(const LrcTimeline& timeline, long long ms) {
    const auto after = std::upper_bound(timeline.cues.begin(), timeline.cues.end(), ms,
                                        [](long long t, const LrcCue& cue) { return t < cue.ms; });
    if (after == timeline.cues.begin()) return {};
    return std::prev(after)->lines;
}

}  // namespace kvm::audio
