#pragma once

#include <QString>

#include "synth.h"

namespace kvm::content {

struct Mp3Tags {
    QString title;
    QString artist;
    QString album;
};

// Encodes with libavcodec's LAME encoder into an MP3 file with ID3 tags.
bool writeMp3(const StereoAudio& audio, const Mp3Tags& tags, const QString& path, QString* error);

}  // namespace kvm::content
