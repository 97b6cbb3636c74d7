// An LRC file as the album draws it: read from the lyric row of two songs
// that share it, its lines laid out in a look taken from the first byte and
// drawn by the lyric overlay into a small frame for the songs' frames. What
// the reader accepts (a line of many thousand characters, hundreds of lines
// stamped alike, stamps past the song's end) must lay out and draw within
// the time and memory limits.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "album/media_rows.h"
#include "core/board.h"
#include "drawing/frame_size.h"
#include "lyrics/lyric_look.h"
#include "lyrics/lyric_overlay.h"

using namespace kvm;

namespace {

const QSize kFrame(320, 180);
constexpr long long kSongMs = 3000;  // 75 frames at 25 a second
const QString kToken = QStringLiteral("geci1");

QString scratchFile() { return QDir::tempPath() + QStringLiteral("/fuzz_lrc_overlay_%1.lrc").arg(getpid()); }

// Every look the settings dialog can store: size, styles and place.
audio::LyricLook lookOf(uint8_t b) {
    audio::LyricLook look;
    look.size = audio::kLookSmallestSize + (b % 4) * 10;
    look.bold = b & 0x04;
    look.italic = b & 0x08;
    look.underline = b & 0x10;
    look.horizontal = audio::HorizontalPlace((b >> 5) % 3);
    look.vertical = audio::VerticalPlace((b >> 6) % 3);
    return look;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts need it; no window is shown
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    Board main(QStringLiteral("fuzz"));
    Table& music = main.table(QStringLiteral("ListView_daoru_yinyue"));
    Table& lyrics = main.table(QStringLiteral("ListView_daoru_LRC"));
    for (int s = 1; s <= 2; ++s) {
        QStringList cells = audio::musicRowCells(s, QStringLiteral("song%1.mp3").arg(s), kSongMs);
        cells[6] = kToken;
        music.addRow(cells);
    }
    QStringList lyricCells = audio::lyricRowCells(1, path);
    lyricCells[4] = kToken;
    lyrics.addRow(lyricCells);
    audio::storeLyricLook(lyrics, 0, lookOf(data[0]));

    QStringList problems;
    std::vector<LyricOverlay::Song> songs = LyricOverlay::readSongs(music, lyrics, &problems);
    Board production(QStringLiteral("TfrmMain"));
    LyricOverlay overlay(main, production, std::move(songs));
    // The karaoke band at the bottom, as when both kinds are drawn.
    if (data[0] & 0x01) overlay.keepClearOf(QRect(0, kFrameHeight - 200, kFrameWidth, 160));
    QImage frame(kFrame, QImage::Format_RGB32);
    const int frames = int(2 * kSongMs / 40) + 10;
    for (int f = 1; f <= frames; ++f) {
        overlay.step(f);
        if (f % 5 != 0) continue;
        frame.fill(Qt::darkGreen);
        QPainter p(&frame);
        p.scale(double(kFrame.width()) / kFrameWidth, double(kFrame.height()) / kFrameHeight);
        overlay.paint(p);
    }
    if (overlay.running()) abort();  // both songs end within the frames
    QFile::remove(path);
    return 0;
}
