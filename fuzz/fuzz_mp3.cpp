// MP3 length from memory: any bytes give a length or a reason.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

#include "media/mp3_length.h"

// ffmpeg logging is silenced so that bad input does not flood the output on every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Starting at -1 means a success that leaves the length unset fails the check below.
    long long ms = -1;
    QString error;
    // A success must give a length of zero or more, and a failure must give a reason.
    if (kvm::audio::measureMp3Bytes(bytes, QStringLiteral("fuzz.mp3"), &ms, &error)) {
        if (ms < 0) abort();
    } else if (error.isEmpty()) {
        abort();
    }
    return 0;
}
