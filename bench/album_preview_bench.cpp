// The album preview under the clock: an album of real photos with the
// sample song, its lyrics and karaoke lines and a caption, previewed at
// 960 x 540 with the silent sound clock (it runs at real speed). Prints
// how long the first picture takes, how many frames are dropped while it
// plays, how far the picture shown is from the clock, how long a seek takes
// to show its frame, and the peak memory for a short and a long album (each
// measured in a process of its own).
//
//   album_preview_bench [photos=30] [seconds=120] [program-folder] [photo-folder]
//   album_preview_bench --one PHOTOS SECONDS ...   (one measurement, used by the above)

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "album/clock_text.h"
#include "batch/batch_effects.h"
#include "batch/batch_options.h"
#include "bench_album.h"
#include "bench_paths.h"
#include "player/audio_player.h"
#include "preview/album_preview_window.h"

namespace {

using kvm::preview::AlbumPreviewWindow;

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

int measure(int photoCount, int seconds, const QString& folder, const QString& photoFolder) {
    kvm::bench::Album album;
    // Real photographs; a long album takes them more than once.
    QStringList found;
    // JPEG photographs only: the album takes no other pictures.
    for (const QString& sub : photoFolder.split(QLatin1Char(',')))
        for (const QString& file : kvm::bench::photosIn(sub, 1000))
            if (file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
                file.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
                found << file;
    if (found.isEmpty()) {
        std::printf("no photos in %s\n", qPrintable(photoFolder));
        return 1;
    }
    // Each photo under a name of its own: the import takes a file once.
    QStringList photos;
    const QString copies = QDir::temp().filePath(QStringLiteral("kvm-preview-bench-photos"));
    QDir().mkpath(copies);
    for (int i = 0; i < photoCount; ++i) {
        const QString copy = QDir(copies).filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(copy)) QFile::copy(found[i % found.size()], copy);
        photos << copy;
    }
    if (!kvm::bench::prepareAlbum(album, folder, photos)) {
        std::printf("the album could not be prepared\n");
        return 1;
    }
    kvm::batch::Options options;
    options.textEffects << QStringLiteral("相册预览的字幕@00:03@从左向右@size=30");
    kvm::batch::applyEffects(options, album.main, *album.paths, stderr);

    AlbumPreviewWindow window(album.main, *album.paths,
                              [] { return std::make_unique<kvm::audio::AudioPlayer>(kvm::audio::AudioPlayer::Output::Silent); });
    window.resize(960 + 16, 540 + 37 + 76 + 8);
    std::vector<int> shown;
    std::vector<double> lagMs;
    QElapsedTimer sinceShown;
    window.pictureShown = [&](int frame) {
        shown.push_back(frame);
        if (window.sound() && window.sound()->isPlaying())
            lagMs.push_back(double(window.sound()->positionMs() - kvm::audio::frameMilliseconds(frame)));
    };
    QElapsedTimer clock;
    clock.start();
    window.openAt(0);
    if (!waitFor([&] { return !shown.empty(); }, 20000)) {
        std::printf("no picture within 20 s\n");
        return 1;
    }
    const double firstMs = clock.nsecsElapsed() / 1e6;
    const int frames = window.albumFrames();
    const int playFrames = std::min(frames - 1, seconds * 25);
    waitFor([&] { return window.clockFrame() >= playFrames; }, (seconds + 30) * 1000);
    window.pause();
    // Frames the clock passed while playing: every one of them should have been shown.
    std::vector<int> distinct(shown.begin(), shown.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const int passed = std::max(1, window.clockFrame() + 1);
    const int dropped = std::max(0, passed - static_cast<int>(distinct.size()));

    // Seeks while paused: the time from the click to its picture.
    std::vector<double> seekMs;
    QRandomGenerator random(5);
    for (int i = 0; i < 12; ++i) {
        const int target = random.bounded(frames);
        shown.clear();
        QElapsedTimer t;
        t.start();
        window.seekFrame(target);
        if (!waitFor([&] { return std::find(shown.begin(), shown.end(), target) != shown.end(); }, 20000)) break;
        seekMs.push_back(t.nsecsElapsed() / 1e6);
    }
    window.closeCommand();

    std::printf("album: %d photos, %d frames (%.1f s), previewed at 960 x 540, played %d frames\n", photoCount, frames,
                frames / 25.0, passed);
    std::printf("first picture        %7.1f ms   (goal <= 300 ms)\n", firstMs);
    std::printf("dropped frames       %7.2f %%    (goal <= 1 %%; %d of %d)\n", 100.0 * dropped / passed, dropped, passed);
    std::printf("picture behind clock %7.1f ms median, %.1f ms 95th, %.1f ms 99th (goal <= 40 ms)\n",
                percentile(lagMs, 0.5), percentile(lagMs, 0.95), percentile(lagMs, 0.99));
    std::printf("seek to picture      %7.1f ms median, %.1f ms worst of %zu (goal <= 150 ms)\n", percentile(seekMs, 0.5),
                percentile(seekMs, 1.0), seekMs.size());
    std::printf("peak memory          %7.1f MiB\n", kvm::bench::peakRssMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool one = !args.isEmpty() && args.first() == QLatin1String("--one");
    if (one) args.removeFirst();
    const int photos = args.value(0, QStringLiteral("30")).toInt();
    const int seconds = args.value(1, QStringLiteral("120")).toInt();
    const QString folder = args.value(2, kvm::bench::builtProgramDir());
    const QString photoFolder = args.value(
        3, QStringLiteral("/usr/share/backgrounds/mate/nature,/usr/share/backgrounds/mate/desktop,/usr/share/backgrounds/mate/abstract"));
    if (one) return measure(photos, seconds, folder, photoFolder);
    // Each album in a process of its own, so the peak memory is its own.
    int code = 0;
    for (const auto& [count, secs] : {std::pair{photos, seconds}, std::pair{photos * 4, 20}}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(app.applicationFilePath(), {QStringLiteral("--one"), QString::number(count), QString::number(secs), folder, photoFolder});
        run.waitForFinished(-1);
        code = std::max(code, run.exitCode());
    }
    return code;
}
