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

enum class Container { Vcd, Svcd, Dvd, Avi, Mp4, Images };

struct VideoSettings {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::string encoder;  // FFmpeg encoder name; empty: FFmpeg's encoder for `codec`
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{25, 1};
    int64_t bitRate = 0;  // 0: fixed quality `quality` instead
    int64_t maxRate = 0;
    int64_t minRate = 0;  // = bitRate = maxRate: constant rate
    int bufferSize = 0;  // bits
    int gop = 0;
    int bFrames = 0;
    int quality = 0;  // qscale, 1 (best) .. 31
    // H.264: constant quality (CRF, 0 best .. 51) instead of a bit rate when
    // >= 0, with the encoder's speed preset, profile and level (level_idc,
    // e.g. 40 for 4.0; 0 none). maxRate and bufferSize then cap the peaks at
    // what the level allows.
    int crf = -1;
    const char* preset = nullptr;
    const char* encoderParams = nullptr;  // x264's own settings over the preset
    const char* profile = nullptr;
    int level = 0;
    // The aspect the picture is shown at; {0, 1}: square pixels. A source of
    // another aspect is fitted inside it with black bars.
    AVRational displayAspect{0, 1};
    // SVCD players expect the scan offset user data in every picture.
    bool scanOffset = false;
    // Colour description written into the stream (unspecified by default).
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic colorTransfer = AVCOL_TRC_UNSPECIFIED;
};

struct AudioSettings {
    const char* encoder = nullptr;  // FFmpeg encoder name
    int sampleRate = 0;
    int64_t bitRate = 0;
};

// What an MPEG muxer writes around the packets; zero/negative: its own choice.
struct MuxSettings {
    int packetSize = 0;     // bytes of one pack (a disc sector's payload)
    int64_t muxRate = 0;    // bit/s announced in the pack headers
    int preloadMicros = -1;  // first time stamp after the system clock's start
};

struct Profile {
    Container container = Container::Images;
    const char* muxer = nullptr;  // nullptr: one file per picture
    // A disc player's stream: picture size, rates and buffers are the disc
    // standard's and never follow the chosen size.
    bool disc = false;
    Size discSize;
    MuxSettings mux;
    // The index goes before the media, so the file plays while it downloads.
    bool fastStart = false;
    VideoSettings video;
    std::optional<AudioSettings> audio;
};

constexpr int kNoPreset = -1;
// H.264 constant quality unless MclVideoSetQuality says otherwise.
constexpr int kMp4DefaultCrf = 16;
// The encoder's speed and what it spends it on, measured on a 2-core machine
// over an album of photographs against the DVD kind at 1920 x 1080, where
// H.264 competes with the renderer for the same cores. An album is mostly
// still or slowly moving pictures, so B-frames and the macroblock tree (which
// keeps the quality of what later frames copy) give most of the saving; they
// are kept, and nearly everything else is left out. x264's fastest preset with
// CABAC, adaptive quantisation, three fixed B-frames, the tree over five frames
// and the 8 x 8 transform (which keeps the stream High profile) makes the file
// about 0.48 of the DVD's at a slightly higher SSIM, the encoder costing about
// 1.2 times the MPEG-2 encoder's CPU. "superfast" (deblocking, sub-pixel
// motion, intra partitions, weighted prediction) made a file of 0.43 but cost
// 1.55 times MPEG-2; CAVLC instead of CABAC saves about a tenth but makes the
// file 0.55; ten frames of lookahead keep a little more quality per byte for
// about a tenth more. Fixed B-frames: the adaptive choice costs lookahead time
// and, on pictures that barely move, picks fewer B-frames than pay.
constexpr const char* kMp4Preset = "ultrafast";
constexpr const char* kMp4EncoderParams = "cabac=1:8x8dct=1:aq-mode=1:mbtree=1:rc-lookahead=5:b-adapt=0";
constexpr int kMp4BFrames = 3;

// The FFmpeg encoder the MP4 kind uses for H.264, process-wide.
std::string h264Encoder();
void setH264Encoder(const std::string& name);

// The album clock: entries are taken as this many per second.
constexpr AVRational kSourceRate{25, 1};

// preset is kNoPreset or an MclFormat, system an MclSystem. Without a preset
// the extension of the output path decides; nullopt when it names nothing we
// write (or the preset or system is unknown).
std::optional<Profile> chooseProfile(int preset, int system, const std::string& outputPath);

// The stream a disc player plays: VCD (MPEG-1 352 x 288 / 352 x 240, constant
// 1150 kbit/s, MP2 224 kbit/s), SVCD (MPEG-2 480 x 576 / 480 x 480) or DVD
// (MPEG-2 720 x 576 / 720 x 480, AC-3 48 kHz), with the GOP, buffer and mux
// rate the standards allow. nullopt for MP4 and unknown presets.
std::optional<Profile> discProfile(int preset, int system);

// The aspect a disc stream is shown at for pictures of `source` (square
// pixels): DVD flags 16:9 for wide pictures and 4:3 for the others; VCD and
// SVCD players know 4:3 only. {0, 1} for other containers.
AVRational discDisplayAspect(const Profile& profile, Size source);

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};
// Where a source picture (square pixels) goes in an encoded picture shown at
// `displayAspect`, keeping its shape: the whole picture for {0, 1} or a
// matching aspect, else centred between black bars, at even positions and
// sizes (4:2:0 halves the colour both ways).
Area pictureArea(Size source, Size encoded, AVRational displayAspect);

// The chosen size, else the format, else the source; never larger than the
// format in either direction, and even, as 4:2:0 pictures need.
Size encodedSize(Size chosen, Size format, Size source);

// Sets the video bit rates for the encoded picture size (for MP4 the level
// that fits the size and rate, and the peaks that level allows).
void fitBitRates(Profile& profile, Size encoded);

// The lowest H.264 level (level_idc) from 3.0 up whose frame size and
// macroblock rate hold `size` at `rate`; 0 when none does.
int h264LevelFor(Size size, AVRational rate);

// Why the profile cannot be encoded here: an encoder it names is missing
// from FFmpeg; nullopt when every one is there.
std::optional<std::string> missingEncoder(const Profile& profile);

// Output frames that cover the first `sourceFrames` entries. With
// keepDuration the entries last 1/25 s each, so at 30000/1001 some repeat.
int64_t outputFramesFor(int64_t sourceFrames, AVRational outputRate, bool keepDuration);

}  // namespace kvm::mcl
