#pragma once

#include <QString>
#include <QStringList>

#include "karaoke/lyric_draft.h"

namespace kvm::audio {

// Tapping lyric lines to the song: each stamp gives the current line the
// play position and moves on to the next line.
class LineTiming {
public:
    explicit LineTiming(LyricDraft* draft) : draft_(draft) {}

    int current() const { return current_; }
    // The next stamp goes to this line (clamped to the lines).
    void setCurrent(int line);
    bool finished() const { return current_ >= int(draft_->lines.size()); }

    // Stamps the current line and moves to the next; false after the last.
    bool stamp(qint64 ms);
    // Back one line: the line before the current one loses its stamp and
    // becomes current again; false at the first line.
    bool undo();
    // Moves one line's stamp, or every stamp, by delta; stamps stop at 0.
    // Unstamped lines stay unstamped.
    void nudge(int line, qint64 deltaMs);
    void shiftAll(qint64 deltaMs);
    // Sets a stamp typed into the list ("mm:ss.xx"); an empty text removes
    // it. False, with a message, for text that is not a time.
    bool setStampText(int line, const QString& text, QString* problem);

private:
    LyricDraft* draft_;
    int current_ = 0;
};

// Timing the words of one line: the unit being sung is pressed (or the
// previous unit ends with a tap) and released when it ends. The line starts
// at its stamp, or at the first press when it has none.
class WordTiming {
public:
    // False, with the reason, when the line's text cannot be split into
    // units (unbalanced brackets).
    bool begin(DraftLine* line, QString* problem);

    const QStringList& units() const { return units_; }
    // Units ended so far.
    int done() const { return int(ends_.size()); }
    bool finished() const { return line_ && done() == units_.size(); }

    // A unit starts being sung. A gap after the previous unit belongs to it
    // (its colour holds until the next one starts).
    void press(qint64 ms);
    // The current unit ends; when it was the last one the line's durations
    // and end are written. False when nothing is left to end.
    bool release(qint64 ms);
    // Tapping at each unit's end is a release without a press.
    bool tap(qint64 ms) { return release(ms); }
    // Forgets the last unit's end.
    bool undo();

private:
    DraftLine* line_ = nullptr;
    QStringList units_;
    std::vector<qint64> ends_;
    qint64 start_ = -1;
};

}  // namespace kvm::audio
