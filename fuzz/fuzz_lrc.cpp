// LRC text: the timed lyric table and the lines the player shows from it,
// which must come in time order and never hold an empty line.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "lyrics/lrc_reader.h"
#include "lyrics/lrc_timeline.h"
#include "core/text_decoding.h"

using namespace kvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const audio::LrcTable rows = audio::parseLrc(text);
    if (rows.empty()) abort();  // the start row is always there
    const audio::LrcTimeline timeline = audio::lrcTimeline(rows);
    long long previous = -1;
    for (const audio::LrcCue& cue : timeline.cues) {
        if (cue.ms <= previous || cue.ms < 0) abort();
        previous = cue.ms;
        if (audio::lrcLinesAt(timeline, cue.ms) != cue.lines) abort();
        for (const QString& line : cue.lines)
            if (line.isEmpty()) abort();
    }
    return 0;
}
