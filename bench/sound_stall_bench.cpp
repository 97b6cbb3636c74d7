// Plays a song through the default sound device while the window thread is
// blocked for 1.5 s every few seconds, as a slow paint or a modal box would
// block it, and prints how far the player's clock kept up with real time.
// Record the device's output beside it (see the README) and look for runs
// of silence: with the feeding thread there are none.
//
//   sound_stall_bench [song.mp3] [seconds=20]
//
// Without a sound device it says so and measures the silent clock only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <thread>

#include "player/audio_player.h"
#include "bench_paths.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString song = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : kvm::bench::builtProgramDir() + QStringLiteral("/yinyuegeci/甜蜜蜜.mp3");
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 20;
    kvm::audio::AudioPlayer player;
    QObject::connect(&player, &kvm::audio::AudioPlayer::problem,
                     [](const QString& text) { std::printf("player says: %s\n", qPrintable(text)); });
    QString problem;
    if (!player.open(song, &problem)) {
        std::printf("%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("song %s, %lld ms, %s\n", qPrintable(QFileInfo(song).fileName()), player.lengthMs(),
                player.hasSound() ? "to the sound device" : "no sound device: silent clock");
    QElapsedTimer wall;
    player.play();
    wall.start();
    qint64 worst = 0;
    int stalls = 0;
    while (wall.elapsed() < seconds * 1000 && player.isPlaying()) {
        // Three seconds of a responsive window, then 1.5 s of a blocked one.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 3000 && player.isPlaying()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const qint64 before = player.positionMs();
        const qint64 wallBefore = wall.elapsed();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QCoreApplication::processEvents();
        const qint64 advanced = player.positionMs() - before;
        const qint64 lag = (wall.elapsed() - wallBefore) - advanced;
        worst = std::max(worst, std::abs(lag));
        ++stalls;
        std::printf("stall %d at %.1f s: the clock moved %lld ms in %lld ms\n", stalls, wallBefore / 1000.0, advanced,
                    wall.elapsed() - wallBefore);
    }
    const qint64 drift = player.isPlaying() ? wall.elapsed() - player.positionMs() : 0;
    std::printf("stalls %d, worst clock lag over a stall %lld ms, clock behind the wall by %lld ms at the end\n",
                stalls, worst, drift);
    player.stop();
    return 0;
}
