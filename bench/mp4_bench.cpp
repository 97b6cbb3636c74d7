// The same 1920 x 1080 frames through the media conversion layer as "DVD"
// (MPEG-2) and as "MP4" (H.264 + AAC), with a song cut to the pictures:
// frames per second, file size, and MP4 against DVD.
//
//   mp4_bench [frames=500] [rounds=2]
// The kinds take turns going first; each keeps its fastest round.

#include "mcl/mcl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include "../tests/audio/tone_mp3.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using namespace kvm;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::string framePath(const QString& dir, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%04d.jpg", i);
    return dir.toStdString() + name;
}

// A slow zoom and pan over a photo-like picture, as album templates move.
bool writeFrames(const QString& dir, int count) {
    QImage photo(kWidth * 5 / 4, kHeight * 5 / 4, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, photo.height());
        sky.setColorAt(0, QColor(70, 120, 200));
        sky.setColorAt(0.6, QColor(230, 200, 160));
        sky.setColorAt(1, QColor(60, 90, 40));
        p.fillRect(photo.rect(), sky);
        std::mt19937 rng(7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 60; ++i) {
            const QPointF c(rng() % photo.width(), rng() % photo.height());
            const qreal r = 20 + rng() % 160;
            QRadialGradient g(c, r);
            g.setColorAt(0, QColor::fromHsv(rng() % 360, 120 + rng() % 100, 150 + rng() % 100));
            g.setColorAt(1, QColor::fromHsv(rng() % 360, 80, 90));
            p.setBrush(g);
            p.drawEllipse(c, r, r * 0.7);
        }
    }
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        const qreal t = count > 1 ? qreal(i) / (count - 1) : 0;
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(-t * kWidth / 8, -t * kHeight / 10);
        p.scale(1.0 + 0.15 * t, 1.0 + 0.15 * t);
        p.drawImage(0, 0, photo);
        p.end();
        if (!frame.save(QString::fromStdString(framePath(dir, i)), "JPG", 90)) return false;
    }
    return true;
}

struct Sources {
    QString dir;
    int count;
    std::string song;
};

void video(MclSource source, int index, void* user) {
    const auto* s = static_cast<const Sources*>(user);
    if (index < s->count) MclSourceSetFile(source, framePath(s->dir, index).c_str());
    else MclSourceFinished(source);
}

void audio(MclSource source, int index, void* user) {
    const auto* s = static_cast<const Sources*>(user);
    if (index == 0) MclSourceSetFile(source, s->song.c_str());
    else MclSourceFinished(source);
}

// Seconds of one conversion, or -1.
double convert(const Sources& sources, int format, const std::string& out) {
    MclHandle h = MclCreate();
    MclAssignVideoSource(h, &video, const_cast<Sources*>(&sources));
    MclAssignAudioSource(h, &audio, const_cast<Sources*>(&sources));
    MclSetFormatPreset(h, format, kMclSystemPal);
    MclAudioSetTruncateToVideo(h, kMclTrue);
    MclVideoSetFormat(h, kWidth, kHeight, 32);
    MclVideoSetOutputSize(h, kWidth, kHeight);
    if (format == kMclFormatMp4) MclVideoSetQuality(h, 20);
    MclVideoSetFileName(h, out.c_str());
    MclAudioSetFileName(h, out.c_str());
    QElapsedTimer clock;
    clock.start();
    const int done = MclConvert(h);
    const double seconds = clock.nsecsElapsed() / 1e9;
    MclFree(h);
    if (done != kMclTrue) {
        std::fprintf(stderr, "conversion failed: %s\n", MclGetErrorStr());
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    if (MclFormatAvailable(kMclFormatMp4) != kMclTrue) {
        std::fprintf(stderr, "%s\n", MclGetErrorStr());
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFrames(dir.path(), frames)) {
        std::fprintf(stderr, "cannot write the frames\n");
        return 1;
    }
    Sources sources{dir.path(), frames, (dir.path() + QStringLiteral("/song.mp3")).toStdString()};
    test::ToneMp3 tone;
    tone.seconds = frames / 25.0 + 1;
    tone.channels = 2;
    tone.bitRate = 192000;
    if (!test::writeToneMp3(QString::fromStdString(sources.song), tone, nullptr)) {
        std::fprintf(stderr, "cannot write the song\n");
        return 1;
    }
    struct Kind {
        const char* name;
        int format;
        std::string out;
        double best = 0;
        qint64 bytes = 0;
    } kinds[] = {{"DVD", kMclFormatDvd, (dir.path() + QStringLiteral("/a.mpg")).toStdString()},
                 {"MP4", kMclFormatMp4, (dir.path() + QStringLiteral("/a.mp4")).toStdString()}};
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            Kind& kind = kinds[(k + r) % 2];
            const double seconds = convert(sources, kind.format, kind.out);
            if (seconds <= 0) return 1;
            const double fps = frames / seconds;
            std::printf("round %d %-3s %7.1f frames/s\n", r + 1, kind.name, fps);
            kind.best = std::max(kind.best, fps);
            kind.bytes = QFileInfo(QString::fromStdString(kind.out)).size();
        }
    }
    std::printf("%d frames of 1920 x 1080 (%.1f s of album), best of %d:\n", frames, frames / 25.0, rounds);
    for (const Kind& k : kinds)
        std::printf("  %-3s %7.1f frames/s  %9.2f MB\n", k.name, k.best, k.bytes / 1e6);
    std::printf("  MP4 / DVD: speed %.2f, size %.2f\n", kinds[1].best / kinds[0].best,
                double(kinds[1].bytes) / double(kinds[0].bytes));
    return 0;
}
