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

// The tracker counts a beat's period in whole hops: hops of about 3 ms keep
// a steady beat from drifting off by more than a few milliseconds, and half
// the usual sample rate halves the work without losing the beat.
constexpr int kRate = 22050;
constexpr uint_t kWindow = 512;
constexpr uint_t kHop = 64;
const QByteArray kCacheHeader = QByteArrayLiteral("kalvimo-song-rhythm 2");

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

QByteArray cacheText(const SongRhythm& rhythm) {
    QByteArray text = kCacheHeader + '\n' + QByteArray::number(rhythm.seconds, 'f', 6) + '\n';
    for (double t : rhythm.beats) text += QByteArray::number(t, 'f', 4) + ' ';
    return text + '\n';
}

bool parseCache(const QByteArray& text, SongRhythm* rhythm) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines[0].trimmed() != kCacheHeader) return false;
    bool ok = false;
    const double seconds = lines[1].trimmed().toDouble(&ok);
    if (!ok || !(seconds > 0)) return false;
    std::vector<double> beats;
    for (const QByteArray& item : lines[2].trimmed().split(' ')) {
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

bool readCache(const QString& file, SongRhythm* rhythm) {
    QFile f(file);
    // An entry is a few kilobytes; anything much larger is not ours.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 22)) return false;
    return parseCache(f.readAll(), rhythm);
}

void writeCache(const QString& file, const QByteArray& text) {
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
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
    // aubio leaves out the hops it finds silent, and loses the beat over a
    // run of them (the digital silence between a click track's clicks):
    // every hop counts, and silence is judged on the whole song below.
    aubio_tempo_set_silence(tempo.get(), -200);
    unsigned dither = 1;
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
                // A noise far below hearing (-140 dB) keeps exact zeros from
                // reading as silence.
                dither = dither * 1664525u + 1013904223u;
                in->data[i] = block[i] + ((dither >> 31) ? 1e-7f : -1e-7f);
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
    if (!rhythm.readable) return rhythm;
    // Returned as it is kept, so a song gives the same plan the first time
    // and every time after.
    const QByteArray text = cacheText(rhythm);
    if (!cacheFolder.isEmpty()) writeCache(cached, text);
    SongRhythm kept;
    return parseCache(text, &kept) ? kept : rhythm;
}

}  // namespace kvm
