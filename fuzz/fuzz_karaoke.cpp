// A KSC file as the album draws it: read with its song, laid out and
// coloured in by the karaoke overlay at a small frame for the song's frames.
// Readers that accept a line the frame cannot carry (a line of many
// thousand units, a unit of hours) show up here as time-outs or memory.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "album/karaoke_rows.h"
#include "album/media_rows.h"
#include "core/board.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/karaoke_song.h"

using namespace kvm;

namespace {

const QSize kFrame(320, 180);
constexpr long long kSongMs = 6000;  // 150 frames at 25 a second

QString scratchFile() {
    return QDir::tempPath() + QStringLiteral("/fuzz_karaoke_%1.ksc").arg(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts need it; no window is shown
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Board main(QStringLiteral("fuzz"));
    Table& music = main.table(QStringLiteral("ListView_daoru_yinyue"));
    Table& karaoke = main.table(audio::kKaraokeTable);
    music.addRow(audio::musicRowCells(1, QStringLiteral("song.mp3"), kSongMs));
    karaoke.addRow(audio::kscRowCells(1, path));
    QStringList problems;
    std::vector<KaraokeSong> songs = readKaraokeSongs(music, karaoke, kFrame.width(), &problems);
    Board production(QStringLiteral("TfrmMain"));
    KaraokeOverlay overlay(production, std::move(songs), kFrame);
    QImage frame(kFrame, QImage::Format_RGB32);
    const int frames = int(kSongMs / 40) + 30;
    for (int f = 1; f <= frames; ++f) {
        overlay.step(f);
        if (f % 5 != 0) continue;
        frame.fill(Qt::darkGreen);
        QPainter p(&frame);
        overlay.paint(p);
    }
    QFile::remove(path);
    return 0;
}
