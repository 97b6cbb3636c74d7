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
KscLine partOf(const KscLine& line, int from, int to, bool last, ChineseScript script) {
    KscLine part = line;
    long long before = 0;
    for (int e = 0; e < from && e < int(line.milliseconds.size()); ++e) before += line.milliseconds[size_t(e)];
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
    part.processedText = convertChineseScript(part.units.join(QString()), script);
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
        int from = 0;
        while (from < line.units.size()) {
            int to = from;
            int width = 0;
            while (to < line.units.size()) {
                const int w = metrics.horizontalAdvance(convertChineseScript(line.units[to], script));
                if (to > from && width + w > room) break;
                width += w;
                ++to;
            }
            out.lines.push_back(partOf(line, from, to, to == line.units.size(), script));
            out.fonts.push_back(fitted.font);
            from = to;
        }
    }
    for (size_t i = 0; i < out.lines.size(); ++i) out.lines[i].displayLine = i % 2 == 0 ? QLatin1Char('A') : QLatin1Char('B');
    return out;
}

}  // namespace kvm::audio
