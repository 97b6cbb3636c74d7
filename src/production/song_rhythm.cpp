#include "production/song_rhythm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <aubio/aubio.h>
#include <cmath>
#include <memory>

#include "mcl/mcl_audio_decoder.h"

namespace kvm {

namespace {

constexpr int kRate = 44100;
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
const QByteArray kCacheHeader = QByteArrayLiteral("kalvimo-song-rhythm 1");

struct TempoFree {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct VecFree {
    void operator()(fvec_t* v) const { del_fvec(v); }
};

QByteArray contentHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

bool readCache(const QString& file, SongRhythm* rhythm) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    if (f.readLine().trimmed() != kCacheHeader) return false;
    bool ok = false;
    const double seconds = f.readLine().trimmed().toDouble(&ok);
    if (!ok || !(seconds > 0)) return false;
    std::vector<double> beats;
    for (const QByteArray& item : f.readLine().trimmed().split(' ')) {
        if (item.isEmpty()) continue;
        const double t = item.toDouble(&ok);
        if (!ok || t < 0 || t > seconds + 1) return false;
        beats.push_back(t);
    }
    rhythm->readable = true;
    rhythm->seconds = seconds;
    rhythm->beats = std::move(beats);
    return true;
}

void writeCache(const QString& file, const SongRhythm& rhythm) {
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QByteArray text = kCacheHeader + '\n' + QByteArray::number(rhythm.seconds, 'f', 6) + '\n';
    for (double t : rhythm.beats) text += QByteArray::number(t, 'f', 4) + ' ';
    text += '\n';
    out.write(text);
    out.commit();
}

SongRhythm track(const QString& path) {
    SongRhythm rhythm;
    mcl::SampleShape shape;
    shape.format = AV_SAMPLE_FMT_FLT;
    shape.sampleRate = kRate;
    shape.layout = AV_CHANNEL_LAYOUT_MONO;
    mcl::AudioDecoder decoder;
    mcl::Failure failure;
    if (!decoder.open(path.toStdString(), shape, &failure)) return rhythm;
    mcl::FifoPtr fifo(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, 1, 8192));
    std::unique_ptr<aubio_tempo_t, TempoFree> tempo(new_aubio_tempo("default", kWindow, kHop, kRate));
    std::unique_ptr<fvec_t, VecFree> in(new_fvec(kHop)), out(new_fvec(1));
    if (!fifo || !tempo || !in || !out) return rhythm;
    long long samples = 0;
    double loudest = 0;
    bool ended = false;
    while (!ended) {
        const mcl::AudioDecoder::Step step = decoder.decodeSome(fifo.get(), &failure);
        if (step == mcl::AudioDecoder::Step::Error) return rhythm;
        ended = step == mcl::AudioDecoder::Step::End;
        while (av_audio_fifo_size(fifo.get()) >= int(kHop) || (ended && av_audio_fifo_size(fifo.get()) > 0)) {
            float block[kHop] = {};
            void* planes[1] = {block};
            const int got = av_audio_fifo_read(fifo.get(), planes, int(kHop));
            if (got <= 0) break;
            samples += got;
            for (uint_t i = 0; i < kHop; ++i) {
                in->data[i] = block[i];
                loudest = std::max(loudest, double(std::fabs(block[i])));
            }
            aubio_tempo_do(tempo.get(), in.get(), out.get());
            if (out->data[0] != 0) rhythm.beats.push_back(aubio_tempo_get_last_s(tempo.get()));
        }
    }
    if (samples == 0) return rhythm;
    rhythm.readable = true;
    rhythm.seconds = double(samples) / kRate;
    // Silence, or beats too few to follow (a spoken recording): none at all
    // rather than changes at random places.
    if (loudest < 1e-3 || double(rhythm.beats.size()) < rhythm.seconds / 3.0) rhythm.beats.clear();
    return rhythm;
}

}  // namespace

QString rhythmCacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("rhythm"));
}

SongRhythm songRhythmOf(const QString& path, const QString& cacheFolder) {
    const QByteArray hash = contentHash(path);
    if (hash.isEmpty()) return {};
    const QString cached = QDir(cacheFolder).filePath(QString::fromLatin1(hash) + QStringLiteral(".txt"));
    SongRhythm rhythm;
    if (!cacheFolder.isEmpty() && readCache(cached, &rhythm)) return rhythm;
    rhythm = track(path);
    if (rhythm.readable && !cacheFolder.isEmpty()) writeCache(cached, rhythm);
    return rhythm;
}

}  // namespace kvm
