#include "sample_song.h"

#include <QDir>

#include <cmath>

#include "content_files.h"
#include "lyric_files.h"
#include "mp3_encoder.h"
#include "song_score.h"
#include "synth.h"

namespace kvm::content {

namespace {

// Each line must fill the bars up to the next one exactly, or the lyric
// stamps would drift away from the melody.
bool checkScore(const Score& score, QString* error) {
    for (const LyricLine& line : score.lines) {
        double beats = line.restBeats;
        for (const SungNote& n : line.notes) beats += n.beats;
        if (std::abs(beats - 2 * score.beatsPerBar) > 1e-9) {
            *error = QStringLiteral("the line \"%1\" lasts %2 beats instead of two bars").arg(line.text).arg(beats);
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeSampleSong(const QString& programDir, QString* error) {
    const Score& score = sampleScore();
    if (!checkScore(score, error)) return false;
    const QDir folder(QDir(programDir).filePath(QStringLiteral("yinyuegeci")));
    const QString base = folder.filePath(score.title);
    return writeMp3(renderSong(score), {score.title, score.artist, score.album}, base + QStringLiteral(".mp3"), error) &&
           writeFile(base + QStringLiteral(".lrc"), lrcText(score).toUtf8(), error) &&
           writeFile(base + QStringLiteral(".ksc"), kscText(score).toUtf8(), error);
}

}  // namespace kvm::content
