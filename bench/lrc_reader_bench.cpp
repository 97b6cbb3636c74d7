// Reads LRC texts of 25,000 to 200,000 lines of each kind (tags written with
// a blank after them, which come back from the timed rows; plain tags; timed
// lines) and prints the time per kind and size, and how the time grows from
// the smallest to the largest size (8 when the reader is linear), plus one
// line of 1 MB.
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "lyrics/lrc_reader.h"

namespace {

QString makeText(const char* kind, int lines) {
    QString text;
    text.reserve(lines * 24);
    for (int i = 0; i < lines; ++i) {
        const QString n = QString::number(i);
        if (kind[0] == 'b') text += QStringLiteral("[ti:Song ") + n + QStringLiteral("] \n");
        else if (kind[0] == 't') text += QStringLiteral("[ar:Singer ") + n + QStringLiteral("]\n");
        else text += QStringLiteral("[%1:%2.00]line %3\n").arg(i / 60 % 100, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).arg(n);
    }
    return text;
}

double secondsToRead(const QString& text, size_t* rows) {
    QElapsedTimer t;
    t.start();
    *rows = kvm::audio::parseLrc(text).size();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main() {
    const int sizes[] = {25000, 50000, 100000, 200000};
    const char* kinds[] = {"blank-tags", "tags", "timed"};
    for (const char* kind : kinds) {
        double first = 0, last = 0;
        for (const int lines : sizes) {
            size_t rows = 0;
            const double s = secondsToRead(makeText(kind, lines), &rows);
            if (lines == sizes[0]) first = s;
            last = s;
            std::printf("%-10s %7d lines  %8.3f s  %7zu rows\n", kind, lines, s, rows);
        }
        std::printf("%-10s growth 25k -> 200k lines: %.1f x (linear: 8)\n", kind, first > 0 ? last / first : 0.0);
    }
    QString line = QStringLiteral("[00:01.00]");
    while (line.size() < 1024 * 1024) line += QStringLiteral("[00:02]歌词");
    size_t rows = 0;
    const double s = secondsToRead(line, &rows);
    std::printf("one line of 1 MB: %.3f s, %zu rows\n", s, rows);
    return 0;
}
