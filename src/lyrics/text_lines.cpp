/*
 * Splits lyric text into lines and takes substrings counted by code points, so a surrogate pair
 * counts as one character.
 */
#include "lyrics/text_lines.h"

namespace kvm::audio {

QStringList splitTextLines(const QString& text) {
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    QStringList lines = clean.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\n" gives ["a"], "a\n\n" gives ["a", ""], and
    // empty text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString charRange(const QString& text, int from, int to) {
    const QList<uint> chars = text.toUcs4();
    if (from < 1) from = 1;
    if (to > chars.size()) to = int(chars.size());
    if (to < from) return QString();
    // For example, from 2 and to 3 on "abcd" give "bc".
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from - 1, to - from + 1);
}

}  // namespace kvm::audio
