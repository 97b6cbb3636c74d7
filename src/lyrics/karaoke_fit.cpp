#include "lyrics/karaoke_fit.h"

#include <QFontMetrics>
#include <algorithm>

#include "drawing/text_fit.h"
#include "drawing/text_label.h"

namespace kvm::audio {

namespace {

QString kscTime(long long ms) {
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Units [from, to) of a line as a line of their own, with their entries
// (the last part also takes the entries beyond the units).
// `before` is the milliseconds of the entries before `from`. Only the
// line's own fields are copied: a line of many units is cut into many parts,
// and copying its unit lists into each would grow with the square of it.
KscLine partOf(const KscLine& line, int from, int to, bool last, long long before, const QString& processed) {
    KscLine part;
    part.fileLine = line.fileLine;
    part.end = line.end;
    part.displayLine = line.displayLine;
    part.startMs = line.startMs + before;
    part.start = kscTime(part.startMs);
    part.units = line.units.mid(from, to - from);
    const int entries = int(line.milliseconds.size());
    const int entryEnd = last ? entries : std::min(to, entries);
    const int entryFrom = std::min(from, entries);
    part.durationEntries = line.durationEntries.mid(entryFrom, entryEnd - entryFrom);
    part.milliseconds.assign(line.milliseconds.begin() + entryFrom, line.milliseconds.begin() + entryEnd);
    part.frames.assign(line.frames.begin() + entryFrom, line.frames.begin() + entryEnd);
    long long sung = 0;
    for (int ms : part.milliseconds) sung += ms;
    if (!last) part.end = kscTime(part.startMs + sung);
    QString text;
    for (const QString& unit : part.units) text += unit.size() == 1 ? unit : QLatin1Char('[') + unit + QLatin1Char(']');
    part.text = text;
    part.durations = part.durationEntries.join(QLatin1Char(','));
    part.appearKey = kscAppearKey(part.start);
    part.hideKey = kscHideKey(part.end);
    part.scrollKey = kscScrollKey(part.start);
    part.processedText = processed;
    return part;
}

}  // namespace

FittedKaraokeLines fitKaraokeLines(const std::vector<KscLine>& lines, const QFont& font, int points, int room,
                                   ChineseScript script) {
    FittedKaraokeLines out;
    for (const KscLine& line : lines) {
        const FittedText fitted = fitTextToWidth(font, points, line.processedText, room, smallestFittedSize(points), 1);
        if (labelSize(fitted.font, line.processedText).width() <= room || line.units.size() < 2) {
            out.lines.push_back(line);
            out.fonts.push_back(fitted.font);
            continue;
        }
        // Cut between units, each part as many units as fit (one at least).
        const QFontMetrics metrics(fitted.font);
        // The characters keep their count in either script, so unit k's
        // shown text lies in the processed text where its characters lie.
        const bool sameLength = line.processedText.size() == line.units.join(QString()).size();
        std::vector<int> unitAt;
        unitAt.reserve(size_t(line.units.size()) + 1);
        int at = 0;
        for (const QString& unit : line.units) {
            unitAt.push_back(at);
            at += int(unit.size());
        }
        auto shown = [&](int k) {
            return sameLength ? line.processedText.mid(unitAt[size_t(k)], line.units[k].size())
                              : convertChineseScript(line.units[k], script);
        };
        int from = 0;
        long long before = 0;  // milliseconds of the entries before `from`
        while (from < line.units.size()) {
            int to = from;
            int width = 0;
            while (to < line.units.size()) {
                const int w = metrics.horizontalAdvance(shown(to));
                if (to > from && width + w > room) break;
                width += w;
                ++to;
            }
            const QString processed =
                sameLength ? line.processedText.mid(unitAt[size_t(from)],
                                                    (to < line.units.size() ? unitAt[size_t(to)] : at) - unitAt[size_t(from)])
                           : convertChineseScript(line.units.mid(from, to - from).join(QString()), script);
            out.lines.push_back(partOf(line, from, to, to == line.units.size(), before, processed));
            out.fonts.push_back(fitted.font);
            for (int e = from; e < to && e < int(line.milliseconds.size()); ++e) before += line.milliseconds[size_t(e)];
            from = to;
        }
    }
    for (size_t i = 0; i < out.lines.size(); ++i) out.lines[i].displayLine = i % 2 == 0 ? QLatin1Char('A') : QLatin1Char('B');
    return out;
}

}  // namespace kvm::audio
