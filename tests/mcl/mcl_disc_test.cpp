/*
 * Checks that the layer's disc presets write streams a disc player accepts. readDiscStream opens
 * each encoded file with FFmpeg, decodes every video packet to measure picture size, rate, display
 * aspect, key-frame spacing and duration, and reads the rate and buffer figures straight from the
 * first sequence header. The MclDisc fixture writes flat-colour JPEG pictures into a program
 * folder and hands their paths to writeDiscMpeg. Each case is then compared with its preset's
 * figures, its pack layer and colours sampled inside and outside the black bars. A last test
 * checks pictureArea's letterbox and pillarbox placement on its own.
 */
#include "mcl/mcl.h"
#include "mcl/mcl_disc_media.h"
#include "mcl/mcl_profile.h"
#include "mcl/mcl_test_media.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kvm;

namespace {

// What a disc player checks in a stream: picture, rate, display aspect,
// key frame spacing, the rate control figures of the sequence header and
// the sound.
struct DiscStream {
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    // Taken from the stream's r_frame_rate; displayAspect is worked out from the first decoded
    // picture.
    AVRational frameRate{0, 1};
    AVRational displayAspect{0, 1};
    int longestGop = 0;  // pictures from one key frame to the next, at most
    // Counts decoded pictures, including those flushed out at the end.
    int64_t frames = 0;
    int64_t headerBitRate = 0;  // bit/s the sequence header states
    int bufferSize = 0;         // VBV buffer, bits
    int sampleRate = 0, channels = 0;
    int64_t audioBitRate = 0;
    // frames divided by frameRate; stays 0 when the rate numerator is 0.
    double seconds = 0;
};

// When the file cannot be opened, probed or has no video stream, the returned DiscStream keeps its
// zero defaults, so every later comparison in a test fails instead of reading garbage.
DiscStream readDiscStream(const std::string& path) {
    DiscStream d;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return d;
    // Closes the input on every return path once it has been opened.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(in, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(in, nullptr) < 0) return d;
    const int v = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // May be negative; then all audio fields stay at zero and the audio checks fail.
    const int a = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (v < 0) return d;
    const AVCodecParameters* vp = in->streams[v]->codecpar;
    d.videoCodec = avcodec_get_name(vp->codec_id);
    d.frameRate = in->streams[v]->r_frame_rate;
    if (a >= 0) {
        const AVCodecParameters* ap = in->streams[a]->codecpar;
        d.audioCodec = avcodec_get_name(ap->codec_id);
        d.sampleRate = ap->sample_rate;
        d.channels = ap->ch_layout.nb_channels;
        d.audioBitRate = ap->bit_rate;
    }
    const AVCodec* codec = avcodec_find_decoder(vp->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, vp);
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int sinceKey = -1;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            if (d.frames++ == 0) {
                d.width = frame->width;
                d.height = frame->height;
                // Sample aspect times size gives the display aspect, reduced with terms capped at
                // 65536; for example 720x576 with a sample aspect of 64:45 gives 46080:25920,
                // which reduces to 16:9.
                av_reduce(&d.displayAspect.num, &d.displayAspect.den, int64_t(frame->sample_aspect_ratio.num) * frame->width,
                          int64_t(frame->sample_aspect_ratio.den) * frame->height, 1 << 16);
            }
            if (frame->pict_type == AV_PICTURE_TYPE_I) sinceKey = 0;
            if (sinceKey >= 0) d.longestGop = std::max(d.longestGop, ++sinceKey);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        // Only video packets reach the decoder; audio packets are just released.
        if (packet->stream_index == v) {
            avcodec_send_packet(ctx, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    // A null packet drains the decoder, so pictures it held back for reordering are still counted.
    avcodec_send_packet(ctx, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    // For example 50 pictures at 25/1 give 50 * 1 / 25 = 2.0 seconds.
    d.seconds = d.frameRate.num ? double(d.frames) * d.frameRate.den / d.frameRate.num : 0;
    // The rate and VBV buffer a player reads from the first sequence header
    // (18 bits of 400 bit/s, 10 bits of 16 kbit; the MPEG-2 extension's high
    // bits are zero at disc rates).
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(256 * 1024);
        const int at = head.indexOf(QByteArray("\x00\x00\x01\xb3", 4));
        // Requires the 4-byte start code plus 8 header bytes within what was read.
        if (at >= 0 && at + 12 <= head.size()) {
            const auto b = [&](int i) { return static_cast<unsigned char>(head[at + 4 + i]); };
            // b(0) is the first byte after the start code; bytes 0 to 3 hold size, aspect and rate
            // codes, so the 18-bit rate begins at byte 4. A VCD's 1150000 bit/s is stored as 2875.
            d.headerBitRate = ((int64_t(b(4)) << 10) | (b(5) << 2) | (b(6) >> 6)) * 400;
            // 10 bits of buffer size in 16384-bit units; 327680 is stored as 20 and 1835008 as
            // 112.
            d.bufferSize = (((b(6) & 0x1f) << 5) | (b(7) >> 3)) * 16384;
        }
    }
    return d;
}

class MclDisc : public ::testing::Test {
protected:
    kvm::test::ProgramFolder pf;
    std::string path(const QString& name) const { return pf.path(name).toStdString(); }

    // Wide album pictures (16:9), each a flat colour, so black bars show.
    std::vector<std::string> frames(int n, int width = 384, int height = 216) const {
        std::vector<std::string> list;
        for (int i = 0; i < n; ++i) {
            // Size and index are in the name, so pictures of different sizes never overwrite one
            // another.
            const QString name = QStringLiteral("w%1x%2_%3.jpg").arg(width).arg(height).arg(i);
            QImage image(width, height, QImage::Format_RGB32);
            // Hues step by 29 degrees at HSV value 230, well above the 150 the inside checks need
            // and far from the bars' value below 30.
            image.fill(QColor::fromHsv((i * 29) % 360, 160, 230));
            EXPECT_TRUE(image.save(pf.path(name), "JPG", 95));
            list.push_back(path(name));
        }
        return list;
    }
};

}  // namespace

TEST_F(MclDisc, EveryKindAndSystemMakesTheStandardsStream) {
    struct Case {
        const char* name;
        int preset, system;
        const char* video;
        int width, height;
        AVRational rate;
        AVRational aspect;
        int gop;
        int64_t headerRate;  // constant rate, or the peak of a variable one
        int buffer;
        const char* audio;
        int sampleRate;
        int64_t audioRate;
        int packSize;
        long long muxRate;  // 0: not checked
        // For a 16:9 album on a 4:3 PAL VCD the picture takes 288 * 3/4 = 216 rows, leaving (288 -
        // 216) / 2 = 36 above it.
        int barRows;        // black rows above the picture
    };
    const Case cases[] = {
        {"VCD PAL", kMclFormatVcd, kMclSystemPal, "mpeg1video", 352, 288, {25, 1}, {4, 3}, 15, 1150000, 327680, "mp2",
         44100, 224000, 2324, 1411200, 36},
        {"VCD NTSC", kMclFormatVcd, kMclSystemNtsc, "mpeg1video", 352, 240, {30000, 1001}, {4, 3}, 18, 1150000, 327680,
         "mp2", 44100, 224000, 2324, 1411200, 30},
        {"SVCD PAL", kMclFormatSvcd, kMclSystemPal, "mpeg2video", 480, 576, {25, 1}, {4, 3}, 15, 2516000, 1835008,
         "mp2", 44100, 224000, 2324, 0, 72},
        {"SVCD NTSC", kMclFormatSvcd, kMclSystemNtsc, "mpeg2video", 480, 480, {30000, 1001}, {4, 3}, 18, 2516000,
         1835008, "mp2", 44100, 224000, 2324, 0, 60},
        {"DVD PAL", kMclFormatDvd, kMclSystemPal, "mpeg2video", 720, 576, {25, 1}, {16, 9}, 15, 9000000, 1835008, "ac3",
         48000, 192000, 2048, 10080000, 0},
        {"DVD NTSC", kMclFormatDvd, kMclSystemNtsc, "mpeg2video", 720, 480, {30000, 1001}, {16, 9}, 18, 9000000,
         1835008, "ac3", 48000, 192000, 2048, 10080000, 0},
    };
    // Two seconds: more than one GOP in either system.
    const std::vector<std::string> entries = frames(50);
    // Three seconds of music against two seconds of pictures, so writeDiscMpeg's truncate-to-video
    // setting has audio to cut.
    const std::string music = path(QStringLiteral("song.mp3"));
    ASSERT_TRUE(kvm::test::writeMp3(music, 3.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "VCD PAL" becomes "VCD_PAL.mpg", so each case writes its own file.
        const std::string out = path(QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".mpg"));
        ASSERT_EQ(kvm::test::writeDiscMpeg(out, c.preset, c.system, entries, music), "");
        const DiscStream d = readDiscStream(out);
        EXPECT_EQ(d.videoCodec, c.video);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(av_cmp_q(d.frameRate, c.rate), 0) << d.frameRate.num << "/" << d.frameRate.den;
        // MPEG-1 states the pixel shape by a table entry close to 4:3.
        EXPECT_NEAR(av_q2d(d.displayAspect), av_q2d(c.aspect), 0.01) << d.displayAspect.num << ":" << d.displayAspect.den;
        EXPECT_GT(d.longestGop, 1);
        // At most 15 pictures per GOP in PAL and 18 in NTSC.
        EXPECT_LE(d.longestGop, c.gop);
        EXPECT_EQ(d.headerBitRate, c.headerRate);
        EXPECT_EQ(d.bufferSize, c.buffer);
        EXPECT_NEAR(d.seconds, 2.0, 0.05);
        EXPECT_EQ(d.audioCodec, c.audio);
        EXPECT_EQ(d.sampleRate, c.sampleRate);
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.audioBitRate, c.audioRate);
        const kvm::test::PackLayer packs = kvm::test::readPackLayer(QString::fromStdString(out));
        EXPECT_EQ(packs.packSize, c.packSize);
        if (c.muxRate) EXPECT_EQ(packs.muxRate, c.muxRate);

        // A 16:9 album on a 4:3 disc keeps its shape between black bars;
        // a DVD flagged 16:9 fills the picture.
        const std::vector<QColor> top = kvm::test::coloursAt(out, QPoint(c.width / 2, 4));
        // Six rows below the upper bar's edge, or row 6 when there are no bars.
        const std::vector<QColor> inside = kvm::test::coloursAt(out, QPoint(c.width / 2, c.barRows + 6));
        ASSERT_FALSE(top.empty());
        // Row 4 is dark exactly when the case expects bars.
        EXPECT_EQ(top.front().value() < 30, c.barRows > 0) << top.front().name().toStdString();
        EXPECT_GT(inside.front().value(), 150);
        if (c.barRows > 0) {
            // Three rows above the bar's edge lies inside the upper bar; height - 4 checks the
            // lower bar, since the picture is centred.
            const std::vector<QColor> lastBar = kvm::test::coloursAt(out, QPoint(c.width / 2, c.barRows - 3));
            const std::vector<QColor> bottom = kvm::test::coloursAt(out, QPoint(c.width / 2, c.height - 4));
            EXPECT_LT(lastBar.front().value(), 30);
            EXPECT_LT(bottom.front().value(), 30);
        }
    }
}

TEST_F(MclDisc, AFourByThreeAlbumIsFlaggedFourByThreeOnDvdAndTheDiscStandardNeedsADiscPreset) {
    const std::string out = path(QStringLiteral("square.mpg"));
    // 320x240 is 4:3, so a DVD flags it 4:3 and still encodes 720 pixels wide.
    ASSERT_EQ(kvm::test::writeDiscMpeg(out, kMclFormatDvd, kMclSystemPal, frames(25, 320, 240), std::string()), "");
    const DiscStream d = readDiscStream(out);
    EXPECT_EQ(d.width, 720);
    EXPECT_EQ(av_cmp_q(d.displayAspect, AVRational{4, 3}), 0);
    // Without music a disc still carries a sound track: silence, as long as the pictures.
    EXPECT_EQ(d.audioCodec, "ac3");
    // 25 pictures at 25 per second give about one second of silence.
    EXPECT_NEAR(kvm::test::probeMedia(out).audioSeconds(), 1.0, 0.1);

    const std::string mp4 = path(QStringLiteral("a.mp4"));
    // The disc standard combined with a non-disc preset must fail, set the format error and leave
    // no output file.
    EXPECT_NE(kvm::test::writeDiscMpeg(mp4, kMclFormatMp4, kMclSystemPal, frames(2), std::string()), "");
    EXPECT_EQ(MclGetError(), kMclErrorFormat);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mp4)));
}

TEST(MclPictureArea, TheSourceKeepsItsShapeInsideTheDisplayAspect) {
    using mcl::Area;
    struct Case {
        mcl::Size source, encoded;
        AVRational aspect;
        Area area;
    };
    // Each area is x, y, width, height: 16:9 in a 4:3 frame scales the height by 3/4 (480 to 360,
    // 60 above), 4:3 in 16:9 scales the width by 3/4 (720 to 540, 90 at the left), an aspect of
    // 0/1 uses the whole encoded size, and 1920x1088 is within a percent of 16:9, so it fills.
    const Case cases[] = {
        {{1920, 1080}, {352, 288}, {4, 3}, {0, 36, 352, 216}},    // letterbox, PAL VCD
        {{1920, 1080}, {480, 480}, {4, 3}, {0, 60, 480, 360}},    // NTSC SVCD
        {{1920, 1080}, {720, 576}, {16, 9}, {0, 0, 720, 576}},    // anamorphic DVD: fills
        {{1920, 1088}, {720, 576}, {16, 9}, {0, 0, 720, 576}},    // within a percent: fills
        {{1440, 1080}, {720, 576}, {16, 9}, {90, 0, 540, 576}},   // 4:3 in 16:9: pillarbox
        {{1920, 1080}, {320, 176}, {0, 1}, {0, 0, 320, 176}},     // square pixels: as before
        {{}, {352, 288}, {4, 3}, {0, 0, 352, 288}},
    };
    for (const Case& c : cases) {
        const Area a = mcl::pictureArea(c.source, c.encoded, c.aspect);
        EXPECT_EQ(a, c.area) << c.source.width << "x" << c.source.height << " -> " << a.x << "," << a.y << " " << a.width
                             << "x" << a.height;
    }
}
