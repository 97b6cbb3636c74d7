/*
 * Turns LRC lines that carry <mm:ss.xx> word stamps into karaoke.add script lines. readTimedLine
 * cuts one line into words, each with its start time, and notes whether a stamp closes the last
 * word. The conversion also collects the start of every stamped line, so a last word that nothing
 * closes can end at the next line's start. It then applies the file's offset and formats the times
 * and the per-word durations.
 */
#include "lyrics/word_timed_lrc.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "lyrics/text_lines.h"

namespace kvm::audio {

namespace {

// The stamps a line starts with, and the first of them.
const QRegularExpression kLineStamps(QStringLiteral("^(?:\\[\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?\\])+"));
// Captures only the time text inside the first bracket stamp.
const QRegularExpression kFirstStamp(QStringLiteral("^\\[(\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?)\\]"));
const QRegularExpression kWordStamp(QStringLiteral("<(\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?)>"));

struct Word {
    QString text;
    long long startMs = 0;
};

// One line's words and the moment its last word ends (-1: not closed).
struct TimedLine {
    long long lineMs = 0;
    std::vector<Word> words;
    long long closedMs = -1;
};

// Minutes are padded but not wrapped: 75250 ms gives "01:15.250" and 3600000 ms gives "60:00.000".
QString kscTime(long long ms) {
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Doubles single quotes inside the quotes, so it's becomes 'it''s'.
QString literal(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

bool readTimedLine(const QString& line, TimedLine* out) {
    const QRegularExpressionMatch stamps = kLineStamps.match(line);
    if (!stamps.hasMatch()) return false;
    // Stamps that hold no time are dropped as the other markup is.
    const QString rest = removeWordStamps(line.mid(stamps.capturedEnd()), true);
    // A line with no word stamp after its line stamps is rejected, so plain LRC lines give
    // nothing.
    if (!kWordStamp.match(rest).hasMatch()) return false;
    // The first of side-by-side stamps: a line sung again is timed once.
    out->lineMs = lrcStampMilliseconds(kFirstStamp.match(line).captured(1));
    // Text before the first word stamp starts at the line's own stamp.
    long long at = out->lineMs;
    qsizetype from = 0;
    auto it = kWordStamp.globalMatch(rest);
    const auto addWord = [&](qsizetype to) {
        // A bracket would split the unit; the words show without them anyway.
        QString text = rest.mid(from, to - from);
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // Empty text between two adjacent stamps adds no word; the next word takes the later
        // stamp.
        if (!text.isEmpty()) out->words.push_back({text, at});
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        addWord(m.capturedStart());
        at = lrcStampMilliseconds(m.captured(1));
        from = m.capturedEnd();
    }
    addWord(rest.size());
    // A stamp after the last word closes it.
    if (from >= rest.size() || rest.mid(from).trimmed().isEmpty()) out->closedMs = at;
    return !out->words.empty();
}

}  // namespace

QString kscTextFromWordTimedLrc(const QString& lrc) {
    std::vector<TimedLine> lines;
    std::vector<long long> lineStarts;  // every stamped line, word-timed or not
    for (const QString& text : splitTextLines(lrc)) {
        const QRegularExpressionMatch stamps = kLineStamps.match(text);
        // Lines without word stamps are included too, so they still bound the end of the previous
        // line's last word.
        if (stamps.hasMatch()) lineStarts.push_back(lrcStampMilliseconds(kFirstStamp.match(text).captured(1)));
        TimedLine line;
        if (readTimedLine(text, &line)) lines.push_back(std::move(line));
    }
    std::sort(lineStarts.begin(), lineStarts.end());
    const long long offset = lrcTimeline(parseLrc(lrc)).offsetMs;
    // A time shifted before zero is clamped to zero.
    const auto shifted = [offset](long long ms) { return std::max(0LL, ms - offset); };

    QString out;
    for (const TimedLine& line : lines) {
        long long end = line.closedMs;
        if (end < 0) {
            const long long lastStart = line.words.back().startMs;
            // upper_bound finds the first line start strictly after the last word starts. For
            // example, a last word at 12500 with the next line at 13000 ends at 13000; with no
            // later line it ends at 13500.
            const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), lastStart);
            end = lastStart + kLastWordMs;
            if (next != lineStarts.end()) end = std::min(end, *next);
        }
        QString text;
        QStringList durations;
        for (size_t w = 0; w < line.words.size(); ++w) {
            // Durations are differences of unshifted times, so the offset does not change them; a
            // negative gap counts as 0.
            const long long until = w + 1 < line.words.size() ? line.words[w + 1].startMs : end;
            text += QLatin1Char('[') + line.words[w].text + QLatin1Char(']');
            durations << QString::number(std::max(0LL, until - line.words[w].startMs));
        }
        out += QStringLiteral("karaoke.add(%1, %2, %3, %4);\n")
                   .arg(literal(kscTime(shifted(line.words.front().startMs))), literal(kscTime(shifted(end))),
                        literal(text), literal(durations.join(QLatin1Char(','))));
    }
    return out;
}

}  // namespace kvm::audio
