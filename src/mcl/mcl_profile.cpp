#include "mcl/mcl_profile.h"

#include "mcl/mcl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cctype>
#include <mutex>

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
    case Container::Mp4:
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

// The disc standards' figures, as disc players and authoring tools check
// them: fixed picture sizes, a key frame at least every 15 (PAL) or 18
// (NTSC) pictures, a VBV buffer of 40 KiB (VCD) or 224 KiB, packs of one
// sector's payload and the mux rate of the disc.
Profile discMpegProfile(int preset, bool ntsc) {
    Profile p = mpegProfile(preset, ntsc);
    p.disc = true;
    VideoSettings& v = p.video;
    switch (preset) {
    case kMclFormatVcd:
        p.discSize = {352, ntsc ? 240 : 288};
        v.bitRate = v.maxRate = v.minRate = 1150000;
        v.bufferSize = 40 * 1024 * 8;
        p.audio = AudioSettings{"mp2", 44100, 224000};
        // 75 sectors a second of 2352 bytes; the first packs of a VCD carry
        // no media, so the time stamps start later than the clock.
        p.mux = MuxSettings{2324, 2352 * 75 * 8, (36000 + 3 * 1200) * 1000 / 90};
        break;
    case kMclFormatSvcd:
        p.discSize = {480, ntsc ? 480 : 576};
        v.bitRate = 2040000;
        v.maxRate = 2516000;
        v.bufferSize = 224 * 1024 * 8;
        v.scanOffset = true;
        p.audio = AudioSettings{"mp2", 44100, 224000};
        p.mux = MuxSettings{2324, 0, -1};
        break;
    default:
        p.discSize = {720, ntsc ? 480 : 576};
        // With 192 kbit/s of AC-3 the peak stays below the 9.8 Mbit/s a DVD
        // player reads.
        v.bitRate = 6000000;
        v.maxRate = 9000000;
        v.bufferSize = 224 * 1024 * 8;
        p.mux = MuxSettings{2048, 10080000, -1};
        break;
    }
    return p;
}

std::mutex encoderMutex;
std::string h264EncoderName = "libx264";

// H.264 levels (Table A-1): frame size and decoding rate in macroblocks, and
// the Baseline/Main bit rate and coded picture buffer in kbit/s, which High
// profile may exceed by a quarter.
struct Level {
    int idc;
    int64_t maxMbPerSecond;
    int maxFrameMbs;
    int64_t maxKbps;
    int64_t maxCpbKbits;
};
constexpr Level kLevels[] = {
    {30, 40500, 1620, 10000, 10000},     {31, 108000, 3600, 14000, 14000},    {32, 216000, 5120, 20000, 20000},
    {40, 245760, 8192, 20000, 25000},    {41, 245760, 8192, 50000, 62500},    {42, 522240, 8704, 50000, 62500},
    {50, 589824, 22080, 135000, 135000}, {51, 983040, 36864, 240000, 240000}, {52, 2073600, 36864, 240000, 240000},
};

const Level* levelFor(Size size, AVRational rate) {
    const int64_t mbW = (size.width + 15) / 16, mbH = (size.height + 15) / 16;
    const int64_t frameMbs = mbW * mbH;
    for (const Level& l : kLevels) {
        // A side may not exceed sqrt(8 * MaxFS) macroblocks either.
        const int64_t side = int64_t(l.maxFrameMbs) * 8;
        if (frameMbs > l.maxFrameMbs || mbW * mbW > side || mbH * mbH > side) continue;
        if (frameMbs * rate.num > l.maxMbPerSecond * rate.den) continue;
        return &l;
    }
    return nullptr;
}

Profile mp4Profile(bool ntsc) {
    Profile p;
    p.container = Container::Mp4;
    p.muxer = "mp4";
    p.fastStart = true;
    VideoSettings& v = p.video;
    v.codec = AV_CODEC_ID_H264;
    v.encoder = h264Encoder();
    v.pixelFormat = AV_PIX_FMT_YUV420P;
    v.frameRate = ntsc ? kNtscRate : kPalRate;
    // A key frame every four seconds keeps seeking on phones quick.
    v.gop = ntsc ? 120 : 100;
    v.bFrames = kMp4BFrames;
    v.crf = kMp4DefaultCrf;
    v.preset = kMp4Preset;
    v.encoderParams = kMp4EncoderParams;
    v.profile = "high";
    // The scaler converts with the BT.601 matrix; say so, or players assume
    // BT.709 for HD pictures and shift the colours.
    v.colorSpace = AVCOL_SPC_SMPTE170M;
    v.colorPrimaries = AVCOL_PRI_SMPTE170M;
    v.colorTransfer = AVCOL_TRC_SMPTE170M;
    p.audio = AudioSettings{"aac", 48000, 192000};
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
        if (preset < kMclFormatVcd || preset > kMclFormatMp4) return std::nullopt;
        if (system != kMclSystemPal && system != kMclSystemNtsc) return std::nullopt;
        if (preset == kMclFormatMp4) return mp4Profile(system == kMclSystemNtsc);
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

std::optional<Profile> discProfile(int preset, int system) {
    if (preset < kMclFormatVcd || preset > kMclFormatDvd) return std::nullopt;
    if (system != kMclSystemPal && system != kMclSystemNtsc) return std::nullopt;
    return discMpegProfile(preset, system == kMclSystemNtsc);
}

AVRational discDisplayAspect(const Profile& profile, Size source) {
    if (!profile.disc) return AVRational{0, 1};
    if (profile.container != Container::Dvd || !source.valid()) return AVRational{4, 3};
    // Wider than the middle of 4:3 and 16:9 (about 1.54): the 16:9 flag
    // shows it with the smaller bars.
    return int64_t(source.width) * 100 >= int64_t(source.height) * 154 ? AVRational{16, 9} : AVRational{4, 3};
}

Area pictureArea(Size source, Size encoded, AVRational displayAspect) {
    const Area whole{0, 0, encoded.width, encoded.height};
    if (displayAspect.num <= 0 || displayAspect.den <= 0 || !source.valid() || !encoded.valid()) return whole;
    // Compare source w/h with the display aspect: s = sw * dd, d = sh * dn.
    const int64_t s = int64_t(source.width) * displayAspect.den;
    const int64_t d = int64_t(source.height) * displayAspect.num;
    auto even = [](int64_t v) { return int(std::max<int64_t>(2, v & ~int64_t(1))); };
    Area a = whole;
    // Within one percent the bars would be a line or two: fill the picture.
    if (s * 100 > d * 101) {
        a.height = even(av_rescale(encoded.height, d, s));
        a.y = (encoded.height - a.height) / 2 & ~1;
    } else if (d * 100 > s * 101) {
        a.width = even(av_rescale(encoded.width, s, d));
        a.x = (encoded.width - a.width) / 2 & ~1;
    }
    return a;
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

std::string h264Encoder() {
    std::lock_guard<std::mutex> lock(encoderMutex);
    return h264EncoderName;
}

void setH264Encoder(const std::string& name) {
    std::lock_guard<std::mutex> lock(encoderMutex);
    h264EncoderName = name;
}

int h264LevelFor(Size size, AVRational rate) {
    const Level* l = levelFor(size, rate);
    return l ? l->idc : 0;
}

std::optional<std::string> missingEncoder(const Profile& profile) {
    const VideoSettings& v = profile.video;
    const AVCodec* video = v.encoder.empty() ? avcodec_find_encoder(v.codec) : avcodec_find_encoder_by_name(v.encoder.c_str());
    if (!video || video->id != v.codec)
        return "The video encoder " + (v.encoder.empty() ? std::string(avcodec_get_name(v.codec)) : v.encoder) +
               " is not available";
    if (profile.audio && !avcodec_find_encoder_by_name(profile.audio->encoder))
        return std::string("The audio encoder ") + profile.audio->encoder + " is not available";
    return std::nullopt;
}

void fitBitRates(Profile& profile, Size encoded) {
    if (profile.container == Container::Images || profile.disc) return;
    if (profile.container == Container::Mp4) {
        // Constant quality, but never above the level's peak rate and buffer,
        // so that players built for the level keep up.
        VideoSettings& v = profile.video;
        const Level* l = levelFor(encoded, v.frameRate);
        v.level = l ? l->idc : 0;
        v.maxRate = l ? l->maxKbps * 1000 * 5 / 4 : 0;
        v.bufferSize = l ? int(l->maxCpbKbits * 1000 * 5 / 4) : 0;
        return;
    }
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
