/*
 * Records line and word times into a LyricDraft. LineTiming keeps a cursor into the draft's lines
 * and writes each line's startMs there, with -1 marking an unstamped line. WordTiming points at
 * one DraftLine and collects one end time per unit. It writes the line's start, end and unit
 * durations only once every unit has ended.
 */
#include "karaoke/lyric_timing.h"

#include <algorithm>

#include "lyrics/ksc_reader.h"

namespace kvm::audio {

// Clamping to the size rather than size minus one lets the cursor sit one past the last line,
// which is the state finished() tests for.
void LineTiming::setCurrent(int line) { current_ = std::clamp(line, 0, int(draft_->lines.size())); }

bool LineTiming::stamp(qint64 ms) {
    if (finished()) return false;
    // A negative position is stored as 0, because -1 means unstamped.
    draft_->lines[size_t(current_)].startMs = std::max<qint64>(ms, 0);
    ++current_;
    return true;
}

bool LineTiming::undo() {
    if (current_ == 0) return false;
    --current_;
    DraftLine& line = draft_->lines[size_t(current_)];
    line.startMs = -1;
    // Word times hang on the line's start: they go with it.
    line.endMs = -1;
    line.unitMs.clear();
    return true;
}

void LineTiming::nudge(int line, qint64 deltaMs) {
    if (line < 0 || line >= int(draft_->lines.size())) return;
    DraftLine& l = draft_->lines[size_t(line)];
    if (!l.stamped()) return;
    // Only the start is clamped, and endMs moves by the shift actually made. For example, start 50
    // with delta -100 gives start 0 and moves endMs back by 50, so the unit durations stay the
    // same.
    const qint64 moved = std::max<qint64>(l.startMs + deltaMs, 0);
    // Timed words move with the line.
    if (l.endMs >= 0) l.endMs += moved - l.startMs;
    l.startMs = moved;
}

void LineTiming::shiftAll(qint64 deltaMs) {
    for (int i = 0; i < int(draft_->lines.size()); ++i) nudge(i, deltaMs);
}

bool LineTiming::setStampText(int line, const QString& text, QString* problem) {
    if (line < 0 || line >= int(draft_->lines.size())) return false;
    DraftLine& l = draft_->lines[size_t(line)];
    if (text.trimmed().isEmpty()) {
        l.startMs = l.endMs = -1;
        l.unitMs.clear();
        return true;
    }
    const std::optional<qint64> ms = parseStamp(text);
    if (!ms) {
        *problem = QStringLiteral("“%1”不是时间，请按“分:秒.百分秒”填写，例如 01:23.45").arg(text);
        return false;
    }
    if (l.stamped()) {
        // Going through nudge keeps a word-timed line's end in step with its new start.
        nudge(line, *ms - l.startMs);
    } else {
        l.startMs = *ms;
    }
    return true;
}

bool WordTiming::begin(DraftLine* line, QString* problem) {
    QStringList units;
    if (!splitKscUnits(line->text, &units, problem)) return false;
    if (units.isEmpty()) {
        *problem = QStringLiteral("这一行没有歌词");
        return false;
    }
    line_ = line;
    units_ = units;
    ends_.clear();
    start_ = line->startMs;
    return true;
}

void WordTiming::press(qint64 ms) {
    if (!line_ || finished()) return;
    // When the line has no stamp, the first press or release sets its start.
    if (start_ < 0) start_ = std::max<qint64>(ms, 0);
    // The gap before this press belongs to the unit sung before it; the
    // first unit starts at the line's start.
    if (!ends_.empty()) ends_.back() = std::max(ends_.back(), ms);
}

bool WordTiming::release(qint64 ms) {
    if (!line_ || finished()) return false;
    if (start_ < 0) start_ = std::max<qint64>(ms, 0);
    // Ends never go backwards: a release earlier than the previous end is raised to it, so no
    // duration is negative.
    const qint64 previous = ends_.empty() ? start_ : ends_.back();
    ends_.push_back(std::max(ms, previous));
    if (!finished()) return true;
    line_->startMs = start_;
    line_->endMs = ends_.back();
    line_->unitMs.clear();
    qint64 from = start_;
    // Durations are the differences of successive ends. For example, start 1000 with ends 1300 and
    // 1800 gives 300 and 500.
    for (qint64 end : ends_) {
        line_->unitMs.push_back(int(end - from));
        from = end;
    }
    return true;
}

bool WordTiming::undo() {
    if (!line_ || ends_.empty()) return false;
    ends_.pop_back();
    // Dropping an end makes the written result stale, so endMs and the durations are cleared until
    // the line finishes again; startMs is kept.
    line_->endMs = -1;
    line_->unitMs.clear();
    return true;
}

}  // namespace kvm::audio
