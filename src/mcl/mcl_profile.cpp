#include "mcl/mcl_profile.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cctype>

namespace kvm::mcl {

namespace {

constexpr AVRational kPalRate{25, 1};
constexpr AVRational kNtscRate{30000, 1001};

// Bit rates as a player expects them at the kind's own picture size, scaled
// up by area for the larger pictures made here, up to a ceiling.
struct RateRule {
    int referenceArea;
    int64_t referenceRate;
    int64_t ceiling;
};

RateRule rateRule(Container c) {
    switch (c) {
    case Container::Vcd: return {352 * 288, 1150000, 12000000};
    case Container::Svcd: return {480 * 576, 2400000, 20000000};
    case Container::Dvd: return {720 * 576, 6000000, 25000000};
    case Container::Avi: return {720 * 576, 3000000, 16000000};
    case Container::Images: break;
    }
    return {1, 0, 0};
}

std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return ext;
}

Profile mpegProfile(int preset, bool ntsc) {
    Profile p;
    p.video.frameRate = ntsc ? kNtscRate : kPalRate;
    p.video.pixelFormat = AV_PIX_FMT_YUV420P;
    p.video.gop = ntsc ? 18 : 15;
    p.video.bFrames = 2;
    switch (preset) {
    case kMclFormatVcd:
        p.container = Container::Vcd;
        p.muxer = "vcd";
        p.video.codec = AV_CODEC_ID_MPEG1VIDEO;
        p.audio = AudioSettings{"mp2", 44100, 224000};
        break;
    case kMclFormatSvcd:
        p.container = Container::Svcd;
        p.muxer = "svcd";
        p.video.codec = AV_CODEC_ID_MPEG2VIDEO;
        p.audio = AudioSettings{"mp2", 44100, 224000};
        break;
    default:
        p.container = Container::Dvd;
        p.muxer = "dvd";
        p.video.codec = AV_CODEC_ID_MPEG2VIDEO;
        // AC-3 is the one compressed sound every DVD player of both systems plays.
        p.audio = AudioSettings{"ac3", 48000, 192000};
        break;
    }
    return p;
}

std::optional<Profile> imageProfile(const std::string& ext) {
    Profile p;
    p.container = Container::Images;
    p.video.frameRate = kPalRate;
    if (ext == "jpg" || ext == "jpeg") {
        p.video.codec = AV_CODEC_ID_MJPEG;
        p.video.pixelFormat = AV_PIX_FMT_YUVJ420P;
        p.video.quality = 2;
    } else if (ext == "bmp") {
        p.video.codec = AV_CODEC_ID_BMP;
        p.video.pixelFormat = AV_PIX_FMT_BGR24;
    } else if (ext == "tga") {
        p.video.codec = AV_CODEC_ID_TARGA;
        p.video.pixelFormat = AV_PIX_FMT_BGR24;
    } else if (ext == "pcx") {
        p.video.codec = AV_CODEC_ID_PCX;
        p.video.pixelFormat = AV_PIX_FMT_RGB24;
    } else {
        return std::nullopt;
    }
    return p;
}

}  // namespace

std::optional<Profile> chooseProfile(int preset, int system, const std::string& outputPath) {
    if (preset != kNoPreset) {
        if (preset < kMclFormatVcd || preset > kMclFormatDvd) return std::nullopt;
        if (system != kMclSystemPal && system != kMclSystemNtsc) return std::nullopt;
        return mpegProfile(preset, system == kMclSystemNtsc);
    }
    const std::string ext = lowerExtension(outputPath);
    if (ext == "avi") {
        Profile p;
        p.container = Container::Avi;
        p.muxer = "avi";
        p.video.codec = AV_CODEC_ID_MPEG4;
        p.video.pixelFormat = AV_PIX_FMT_YUV420P;
        p.video.frameRate = kPalRate;
        p.video.gop = 50;
        // B-frames in AVI need the packed-bitstream hack many players mishandle.
        p.video.bFrames = 0;
        p.audio = AudioSettings{"libmp3lame", 44100, 192000};
        return p;
    }
    return imageProfile(ext);
}

Size encodedSize(Size chosen, Size format, Size source) {
    Size s = chosen.valid() ? chosen : format.valid() ? format : source;
    if (!s.valid()) return {};
    if (format.valid()) {
        s.width = std::min(s.width, format.width);
        s.height = std::min(s.height, format.height);
    }
    s.width = std::max(2, s.width & ~1);
    s.height = std::max(2, s.height & ~1);
    return s;
}

void fitBitRates(Profile& profile, Size encoded) {
    if (profile.container == Container::Images) return;
    const RateRule rule = rateRule(profile.container);
    const int64_t area = int64_t(encoded.width) * encoded.height;
    const int64_t scaled = av_rescale(rule.referenceRate, area, rule.referenceArea);
    VideoSettings& v = profile.video;
    v.bitRate = std::clamp(scaled, rule.referenceRate, rule.ceiling);
    if (profile.container == Container::Avi) return;
    // MPEG streams carry a VBV model the muxer sizes its buffers from: allow
    // peaks of 1.5 times the mean and a quarter second of buffer, within what
    // an MPEG-1 sequence header can state (1023 units of 16 kbit).
    v.maxRate = v.bitRate * 3 / 2;
    const int64_t unit = 16384;
    const int64_t buffer = (v.maxRate / 4 + unit - 1) / unit * unit;
    v.bufferSize = int(std::min<int64_t>(buffer, 1023 * unit));
}

int64_t outputFramesFor(int64_t sourceFrames, AVRational outputRate, bool keepDuration) {
    if (!keepDuration) return sourceFrames;
    // ceil(n * rate / 25): the frames that start before the n-th entry ends.
    return av_rescale_rnd(sourceFrames, int64_t(outputRate.num) * kSourceRate.den,
                          int64_t(outputRate.den) * kSourceRate.num, AV_ROUND_UP);
}

}  // namespace kvm::mcl
