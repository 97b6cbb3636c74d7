/*
 * Builds the sample song's two lyric texts from a Score: LRC with time stamps per sung line, and
 * KSC script lines with one duration per sung unit. Both turn bar numbers into seconds through
 * Score::barSeconds. sungBars expands a lyric line into every bar where it is sung, so LRC writes
 * a repeated line once with several stamps, while KSC writes it once per singing, sorted by bar.
 * Both texts join their lines with CR LF and end with one more.
 */
#include "lyric_files.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kvm::content {

namespace {

const QString kNewline = QStringLiteral("\r\n");

// Rounding to whole hundredths first lets the minute, second and hundredth fields all come from
// one integer; e.g. 75.456 s gives 7546, printed "[01:15.46]".
QString lrcStamp(double seconds) {
    const int hundredths = int(std::lround(seconds * 100));
    return QStringLiteral("[%1:%2.%3]")
        .arg(hundredths / 6000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Same scheme in milliseconds for KSC: 75.456 s gives 75456 ms, printed "01:15.456".
QString kscTime(double seconds) {
    const int ms = int(std::lround(seconds * 1000));
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The line's own bar comes first, then its repeats in stored order.
std::vector<int> sungBars(const LyricLine& line) {
    std::vector<int> bars{line.bar};
    bars.insert(bars.end(), line.repeats.begin(), line.repeats.end());
    return bars;
}

}  // namespace

QString lrcText(const Score& score) {
    QStringList out;
    out << QStringLiteral("[ti:%1]").arg(score.title) << QStringLiteral("[ar:%1]").arg(score.artist)
        << QStringLiteral("[al:%1]").arg(score.album) << QStringLiteral("[by:%1 示例歌词]").arg(score.artist);
    // The intro line carries two stamps: one second in, and again at the outro bar.
    out << lrcStamp(1.0) + lrcStamp(score.barSeconds(score.outroBar)) + score.introLine;
    for (const LyricLine& line : score.lines) {
        QString stamps;
        for (int bar : sungBars(line)) stamps += lrcStamp(score.barSeconds(bar));
        out << stamps + line.text;
    }
    return out.join(kNewline) + kNewline;
}

QString kscText(const Score& score) {
    std::vector<std::pair<int, const LyricLine*>> sung;
    for (const LyricLine& line : score.lines)
        for (int bar : sungBars(line)) sung.emplace_back(bar, &line);
    std::sort(sung.begin(), sung.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QStringList out;
    out << QStringLiteral("karaoke.songname := '%1';").arg(score.title)
        << QStringLiteral("karaoke.singer := '%1';").arg(score.artist);
    const double beat = score.secondsPerBeat();
    for (const auto& [bar, line] : sung) {
        QString text;
        QStringList durations;
        double length = 0;
        for (const SungNote& n : line->notes) {
            // A unit longer than one character is bracketed so KSC treats it as one sung unit;
            // single characters stay plain.
            text += n.unit.size() > 1 ? QLatin1Char('[') + n.unit + QLatin1Char(']') : n.unit;
            // Each duration is beats × seconds per beat in whole milliseconds, e.g. 1.5 beats at
            // 0.5 s a beat gives 750; the end time uses the unrounded sum instead.
            durations << QString::number(std::lround(n.beats * beat * 1000));
            length += n.beats * beat;
        }
        const double start = score.barSeconds(bar);
        out << QStringLiteral("karaoke.add('%1', '%2', '%3', '%4');")
                   .arg(kscTime(start), kscTime(start + length), text, durations.join(QLatin1Char(',')));
    }
    return out.join(kNewline) + kNewline;
}

}  // namespace kvm::content
