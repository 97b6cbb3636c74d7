#include "drawing/text_fit.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "drawing/text_label.h"

namespace kvm::audio {

namespace {

QFont atPoints(QFont font, int points) {
    font.setPixelSize(std::max(1, pixelsForPoints(points)));
    return font;
}

// Where the text may break (positions after which a new line may start),
// grapheme boundaries standing in within pieces too wide on their own.
std::vector<qsizetype> breaksOf(const QString& text, QTextBoundaryFinder::BoundaryType type) {
    std::vector<qsizetype> at;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) at.push_back(p);
    if (at.empty() || at.back() != text.size()) at.push_back(text.size());
    return at;
}

// Greedy lines: each takes as many pieces as fit; a piece that does not fit
// on a line of its own is cut between graphemes.
QStringList wrap(const QFont& font, const QString& text, int width, int maxLines) {
    const QFontMetrics metrics(font);
    const auto fits = [&](const QString& line) { return labelSize(font, line.trimmed()).width() <= width; };
    const std::vector<qsizetype> breaks = breaksOf(text, QTextBoundaryFinder::Line);
    QStringList lines;
    qsizetype start = 0;
    size_t b = 0;
    while (start < text.size()) {
        if (int(lines.size()) + 1 >= maxLines) {
            lines << text.mid(start).trimmed();
            break;
        }
        // The furthest break that still fits.
        qsizetype end = -1;
        while (b < breaks.size() && breaks[b] <= start) ++b;
        size_t k = b;
        while (k < breaks.size() && fits(text.mid(start, breaks[k] - start))) end = breaks[k++];
        if (end < 0) {
            // The next piece alone is too wide: as many graphemes as fit,
            // at least one.
            const qsizetype pieceEnd = k < breaks.size() ? breaks[k] : text.size();
            const QString piece = text.mid(start, pieceEnd - start);
            qsizetype cut = 0;
            for (qsizetype g : breaksOf(piece, QTextBoundaryFinder::Grapheme)) {
                if (cut > 0 && !fits(piece.left(g))) break;
                cut = g;
            }
            end = start + cut;
        }
        const QString line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty()) lines << line;
        start = end;
    }
    if (lines.isEmpty()) lines << QString();
    return lines;
}

}  // namespace

int widestLine(const QFont& font, const QStringList& lines) {
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, labelSize(font, line).width());
    return widest;
}

FittedText fitTextToWidth(const QFont& font, int points, const QString& text, int width, int smallestPoints,
                          int maxLines) {
    FittedText fitted{points, atPoints(font, points), {text}};
    const int full = labelSize(fitted.font, text).width();
    if (full <= width || width <= 0 || text.isEmpty()) return fitted;
    const int smallest = std::clamp(smallestPoints, 1, points);
    // The width shrinks about in step with the size; the first guess is
    // then checked one point at a time.
    int p = std::max(smallest, int(static_cast<long long>(points) * width / full));
    while (p > smallest && labelSize(atPoints(font, p), text).width() > width) --p;
    while (p < points && labelSize(atPoints(font, p + 1), text).width() <= width) ++p;
    fitted.points = p;
    fitted.font = atPoints(font, p);
    if (labelSize(fitted.font, text).width() > width && maxLines > 1) fitted.lines = wrap(fitted.font, text, width, maxLines);
    return fitted;
}

}  // namespace kvm::audio
