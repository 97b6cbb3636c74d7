#pragma once

// What an output kind means: container, codecs, rates and picture size.

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <optional>
#include <string>

namespace kvm::mcl {

struct Size {
    int width = 0;
    int height = 0;
    bool valid() const { return width > 0 && height > 0; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

enum class Container { Vcd, Svcd, Dvd, Avi, Images };

struct VideoSettings {
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{25, 1};
    int64_t bitRate = 0;  // 0: fixed quality `quality` instead
    int64_t maxRate = 0;
    int bufferSize = 0;  // bits
    int gop = 0;
    int bFrames = 0;
    int quality = 0;  // qscale, 1 (best) .. 31
};

struct AudioSettings {
    const char* encoder = nullptr;  // FFmpeg encoder name
    int sampleRate = 0;
    int64_t bitRate = 0;
};

struct Profile {
    Container container = Container::Images;
    const char* muxer = nullptr;  // nullptr: one file per picture
    VideoSettings video;
    std::optional<AudioSettings> audio;
};

constexpr int kNoPreset = -1;
// The album clock: entries are taken as this many per second.
constexpr AVRational kSourceRate{25, 1};

// preset is kNoPreset or an MclFormat, system an MclSystem. Without a preset
// the extension of the output path decides; nullopt when it names nothing we
// write (or the preset or system is unknown).
std::optional<Profile> chooseProfile(int preset, int system, const std::string& outputPath);

// The chosen size, else the format, else the source; never larger than the
// format in either direction, and even, as 4:2:0 pictures need.
Size encodedSize(Size chosen, Size format, Size source);

// Sets the video bit rates for the encoded picture size.
void fitBitRates(Profile& profile, Size encoded);

// Output frames that cover the first `sourceFrames` entries. With
// keepDuration the entries last 1/25 s each, so at 30000/1001 some repeat.
int64_t outputFramesFor(int64_t sourceFrames, AVRational outputRate, bool keepDuration);

}  // namespace kvm::mcl
