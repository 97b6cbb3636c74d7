// The previews' player and lyric panel:
// - open() + play() of a 4-minute MP3 until the first PCM reaches the device
//   (or, without a device, the silent clock), against the 150 ms budget, and
//   how long the whole song takes to decode behind it;
// - the CPU the lyric preview takes while it plays (timer ticks, lookups and
//   repaints, with the player's pump), in percent of one core, against the
//   5 % budget, at real speed and with the clock running 10 times as fast.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <cstdio>
#include <ctime>

#include "../tests/audio/tone_mp3.h"
#include "player/audio_player.h"
#include "player/audio_preview_window.h"
#include "lyrics/lrc_reader.h"
#include "album/media_lists.h"
#include "album/media_rows.h"
#include "core/board.h"

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void measureFirstBuffer(const QString& song, kvm::audio::AudioPlayer::Output output, const char* name) {
    for (int round = 1; round <= 5; ++round) {
        kvm::audio::AudioPlayer player(output);
        QElapsedTimer t;
        t.start();
        QString problem;
        if (!player.open(song, &problem)) {
            std::printf("%s\n", qPrintable(problem));
            return;
        }
        const double opened = t.nsecsElapsed() / 1e6;
        player.play();
        if (!pumpUntil([&] { return player.firstBufferDelayMs() >= 0; }, 5000)) {
            std::printf("%s round %d: no buffer within 5 s\n", name, round);
            return;
        }
        const double first = t.nsecsElapsed() / 1e6;
        pumpUntil([&] { return player.decodingDone(); }, 30000);
        const double decoded = t.nsecsElapsed() / 1e6;
        std::printf("%s round %d (%s): open %.1f ms, open+play to first buffer %.1f ms (budget 150 ms), "
                    "whole song decoded after %.0f ms, %lld ms of PCM\n",
                    name, round, player.hasSound() ? "sound" : "silent", opened, first, decoded,
                    player.decodedMs());
    }
}

void measurePanel(const QString& song, const QString& lrc, int speed, int seconds) {
    kvm::Board main(QStringLiteral("TForm1"));
    main.table(kvm::audio::kMusicTable).addRow(kvm::audio::musicRowCells(1, song, 240000));
    main.table(kvm::audio::kLyricTable).addRow(kvm::audio::lyricRowCells(1, lrc));
    kvm::audio::AudioPreviewWindow window(kvm::audio::AudioPreviewWindow::Mode::Lyric, main,
                                          kvm::audio::AudioPlayer::Output::Silent);
    QElapsedTimer clock;
    clock.start();
    window.player().setSilentClock([&] { return clock.elapsed() * speed; });
    window.prepare();
    window.show();
    window.chooseLyric(0);
    window.chooseSong(0);
    window.playCommand();
    pumpUntil([&] { return window.player().decodingDone(); }, 30000);
    QString lastLine;
    int changes = 0;
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A real event loop: one that polls in a loop of its own would measure
    // itself rather than the window.
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        if (window.lyricText() != lastLine) {
            lastLine = window.lyricText();
            ++changes;
        }
        if (wall.elapsed() >= seconds * 1000 || !window.timerRunning()) loop.quit();
    });
    sample.start(20);
    loop.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("lyric preview at %dx clock speed: %.1f s, %d line changes, CPU %.2f %% of one core (budget 5 %%)\n",
                speed, elapsed, changes, 100.0 * cpu / elapsed);
    window.stopCommand();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kvm::test::ToneMp3 tone;
    tone.seconds = 240.0;
    tone.channels = 2;
    tone.bitRate = 128000;
    const QString song = dir.filePath(QStringLiteral("四分钟.mp3"));
    std::printf("encoding a song of 4 minutes...\n");
    QString error;
    if (!kvm::test::writeToneMp3(song, tone, &error)) {
        std::printf("cannot make the song: %s\n", qPrintable(error));
        return 1;
    }
    // A line every second, the busiest a lyric gets.
    const QString lrc = dir.filePath(QStringLiteral("每秒一句.lrc"));
    QFile f(lrc);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    for (int s = 1; s < 240; ++s)
        f.write(QStringLiteral("[%1:%2.10]第 %3 句歌词，每秒换一句\n")
                    .arg(s / 60, 2, 10, QLatin1Char('0'))
                    .arg(s % 60, 2, 10, QLatin1Char('0'))
                    .arg(s)
                    .toUtf8());
    f.close();

    measureFirstBuffer(song, kvm::audio::AudioPlayer::Output::Device, "device");
    measureFirstBuffer(song, kvm::audio::AudioPlayer::Output::Silent, "silent");
    measurePanel(song, lrc, 1, 10);
    measurePanel(song, lrc, 10, 10);
    return 0;
}
