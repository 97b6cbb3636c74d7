/*
 * Turns an album's template lengths into the frames where its DVD chapters start, and formats
 * those starts as the comma-separated time list that dvdauthor's chapters attribute takes.
 * dvdChapterStarts produces the list that dvdChapterList then writes out.
 */
#include "production/disc_chapters.h"

#include <QStringList>

namespace kvm {

std::vector<int> dvdChapterStarts(const std::vector<int>& templateFrames, int albumFrames) {
    if (albumFrames <= 0) return {};
    std::vector<int> marks{0};
    int at = 0;
    // The end of the last template starts only the short ending: no chapter.
    for (size_t i = 0; i + 1 < templateFrames.size(); ++i) {
        // A template with no frames adds neither time nor a chapter.
        if (templateFrames[i] <= 0) continue;
        at += templateFrames[i];
        // A template that ends at or past the album's end would make a start with nothing after
        // it.
        if (at >= albumFrames) break;
        marks.push_back(at);
    }
    marks.push_back(albumFrames);  // the end, to fill the last stretch up to
    std::vector<int> starts;
    for (size_t i = 0; i + 1 < marks.size(); ++i)
        for (int s = marks[i]; s < marks[i + 1]; s += kMaxChapterFrames) starts.push_back(s);
    if (int(starts.size()) <= kMaxDvdChapters) return starts;
    std::vector<int> thinned;
    // Keeps 99 starts at evenly spaced indices i*size/99. With 150 starts the second pick is index
    // 1 and the last is index 148, and index 0 is always kept.
    for (int i = 0; i < kMaxDvdChapters; ++i)
        thinned.push_back(starts[size_t(int64_t(i) * int64_t(starts.size()) / kMaxDvdChapters)]);
    return thinned;
}

QString dvdChapterList(const std::vector<int>& starts) {
    QStringList times;
    for (int frames : starts) {
        // At 25 frames a second each frame is 40 ms, so frame 131 is 5240 ms, written as
        // 0:00:05.240.
        const int ms = frames * 40;
        times << QStringLiteral("%1:%2:%3.%4")
                     .arg(ms / 3600000)
                     .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                     .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                     .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    }
    return times.join(QLatin1Char(','));
}

}  // namespace kvm
