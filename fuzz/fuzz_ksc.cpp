// KSC text in both scripts: karaoke lines, their units and frames, and the
// message about skipped lines.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "lyrics/ksc_reader.h"
#include "core/text_decoding.h"

using namespace kvm::audio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = kvm::decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const ChineseScript script : {ChineseScript::Simplified, ChineseScript::Traditional}) {
        const KscFile file = parseKsc(text, script);
        for (const KscLine& line : file.lines) {
            // Every duration entry read gives its milliseconds and at least one frame.
            if (line.milliseconds.size() != size_t(line.durationEntries.size()) ||
                line.frames.size() != line.milliseconds.size())
                abort();
            for (const int f : line.frames)
                if (f < 1) abort();
        }
        (void)kscSkippedMessage(QStringLiteral("fuzz.ksc"), file);
    }
    return 0;
}
