/*
 * Checks the batch tool's text-effect option from parsing to rendered video. `parseTextEffect`
 * turns one `TEXT@mm:ss@EFFECT` value, with optional settings, into a `TextEffectInput`.
 * `applyTextEffects` adds one effect-table row per value to a `Board`, or writes messages and
 * returns 2. The last test renders the same seeded DVD album twice, once with a caption, and
 * compares the decoded frames. `BandReader` decodes each video's bottom band, `bandChanges` diffs
 * the two videos frame by frame, and `runBatch` runs the tool with seed 1 so the two albums differ
 * only by the caption.
 */
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "batch/batch_run.h"
#include "batch/batch_text_effects.h"
#include "core/board.h"
#include "effects/text_effect_rows.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace col = effects::column;

// The first value shows that the fields are found from the time field on: the `@` inside `a@b`
// stays in the text. Settings after the effect may come in any order, and flags such as `bold`
// take no value.
TEST(BatchTextEffect, ParsesTheSettings) {
    effects::TextEffectInput in;
    QString error;
    ASSERT_TRUE(batch::parseTextEffect(QStringLiteral("a@b@01:02@congyouxiangzuo@colour=#ff0000@font=宋体@size=40@bold@underline"),
                                       &in, &error))
        << error.toStdString();
    EXPECT_EQ(in.text, QStringLiteral("a@b"));
    EXPECT_EQ(in.minute, 1);
    EXPECT_EQ(in.second, 2);
    // The pinyin motion code maps to effect number 3, and the Chinese motion name in the second
    // value maps to 6, so both spellings are accepted.
    EXPECT_EQ(in.effect, 3);
    EXPECT_EQ(in.colourName, QStringLiteral("clRed"));  // a standard colour keeps its name
    // The colour number keeps red in the lowest byte, so `#ff0000` becomes `0x0000ff`, which is
    // 255.
    EXPECT_EQ(in.colourNumber, 255);
    EXPECT_EQ(in.font, QStringLiteral("宋体"));
    EXPECT_EQ(in.size, 40);
    EXPECT_TRUE(in.bold && in.underline && !in.italic);

    ASSERT_TRUE(batch::parseTextEffect(QStringLiteral("字@00:00@从右下到左上@colour=#123456"), &in, &error));
    EXPECT_EQ(in.effect, 6);
    EXPECT_EQ(in.colourName, QStringLiteral("#123456"));
    // The bytes of `#123456` are stored in reverse, blue first: `0x563412`.
    EXPECT_EQ(in.colourNumber, 0x563412);
    // With no font or size given, the defaults are this font and size 10. Size 10 is also the
    // smallest accepted, and 40 the largest.
    EXPECT_EQ(in.font, QStringLiteral("黑体"));
    EXPECT_EQ(in.size, 10);
}

// Each bad value must give exit code 2, a message that quotes the value and names what is wrong,
// and an empty effect table. The cases show the rules: two-digit minutes and seconds, 60 minutes
// or 61 seconds refused, sizes 10 to 40 only, six hex digits or a known colour name, a non-empty
// font, and only known flags with no value.
TEST(BatchTextEffect, BadValuesAreNamedAndAddNothing) {
    const struct {
        const char* value;
        const char* says;
    } cases[] = {
        {"hello", "格式应为 TEXT@mm:ss@EFFECT"},
        {"hello@00:02", "格式应为 TEXT@mm:ss@EFFECT"},
        {"hello@2:00@congzuoxiangyou", "格式应为 TEXT@mm:ss@EFFECT"},
        {"@00:02@congzuoxiangyou", "文字是空的"},
        {"hi@60:00@congzuoxiangyou", "开始时间 60:00"},
        {"hi@00:61@congzuoxiangyou", "开始时间 00:61"},
        {"hi@00:02@suiji", "没有“suiji”这个特效"},
        {"hi@00:02@从居中上向右下", "这个特效"},  // a name without a motion
        {"hi@00:02@congzuoxiangyou@size=9", "字号“9”"},
        {"hi@00:02@congzuoxiangyou@size=41", "字号“41”"},
        {"hi@00:02@congzuoxiangyou@size=abc", "字号“abc”"},
        {"hi@00:02@congzuoxiangyou@colour=#12345", "颜色“#12345”"},
        {"hi@00:02@congzuoxiangyou@colour=pink", "颜色“pink”"},
        {"hi@00:02@congzuoxiangyou@font=", "字体名称是空的"},
        {"hi@00:02@congzuoxiangyou@blink", "没有“blink”这个设置"},
        {"hi@00:02@congzuoxiangyou@bold=1", "没有“bold=1”这个设置"},
    };
    for (const auto& c : cases) {
        // A fresh board for each case, so a row left by one case cannot satisfy or spoil the next.
        Board main(QStringLiteral("TForm1"));
        char* text = nullptr;
        size_t size = 0;
        // `open_memstream` collects everything written to `err` into a malloc'd buffer. `text` and
        // `size` are only valid after the `fclose` below, and the buffer must then be freed with
        // `free`.
        std::FILE* err = open_memstream(&text, &size);
        // A good value before the bad one is not added either.
        const int code = batch::applyTextEffects(
            {QStringLiteral("ok@00:01@congzuoxiangyou"), QString::fromUtf8(c.value)}, main, err);
        std::fclose(err);
        const QString said = QString::fromUtf8(text, int(size));
        std::free(text);
        EXPECT_EQ(code, 2) << c.value;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.value)) && said.contains(QString::fromUtf8(c.says)))
            << said.toStdString();
        EXPECT_EQ(main.table(effects::kEffectTable).count(), 0) << c.value;
    }
}

TEST(BatchTextEffect, AddsRowsAsTheEditorDoes) {
    Board main(QStringLiteral("TForm1"));
    // The messages are not checked here; a temporary file only gives `applyTextEffects` somewhere
    // to write.
    std::FILE* err = std::tmpfile();
    ASSERT_EQ(batch::applyTextEffects({QStringLiteral("一@00:02@从左向右@italic"),
                                       QStringLiteral("二@00:02@congzuoxiangyou@colour=clYellow@size=20")},
                                      main, err),
              0);
    std::fclose(err);
    const Table& t = main.table(effects::kEffectTable);
    ASSERT_EQ(t.count(), 2);
    // The fifteen cells for a value with only `italic` set. The motion code is given as pinyin
    // even though the value used the Chinese name, the colour defaults to `clWhite` with number
    // 16777215 (`0xFFFFFF`), and the italic flag shows as `xieti` where unset flags show `0`.
    EXPECT_EQ(t.row(0), (QStringList{"一", "00:02", "暂无", "tingzhi", "congzuoxiangyou", "0", "256", "从左向右",
                                     "clWhite", "黑体", "10", "0", "xieti", "0", "16777215"}));
    // The motion code takes the name the editor gives that motion.
    EXPECT_EQ(t.cell(1, col::kName), QStringLiteral("从左向右"));
    // `clYellow` is red plus green, so with red in the lowest byte its number is `0x00FFFF`, which
    // is 65535.
    EXPECT_EQ(t.cell(1, col::kColourNumber), QStringLiteral("65535"));
}

namespace {

// Decodes a video one frame at a time, handing out the bottom band of each
// frame (where the horizontal captions run) as RGB.
class BandReader {
public:
    // Height in pixels of the bottom strip returned for each frame; on a 1080-row frame that is
    // rows 960 to 1079.
    static constexpr int kBand = 120;

    // Any failure to open the file or find a video stream returns early and leaves `ctx_` null, so
    // `next()` then yields a null image at once.
    explicit BandReader(const std::string& path) {
        if (avformat_open_input(&in_, path.c_str(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(in_, nullptr);
        stream_ = av_find_best_stream(in_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return;
        const AVCodec* codec = avcodec_find_decoder(in_->streams[stream_]->codecpar->codec_id);
        ctx_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx_, in_->streams[stream_]->codecpar);
        avcodec_open2(ctx_, codec, nullptr);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
    }
    ~BandReader() {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&ctx_);
        avformat_close_input(&in_);
    }
    // The next frame's band; a null image after the last frame.
    QImage next() {
        if (!ctx_) return {};
        // Receiving fails until the decoder has enough input, so packets are read and only those
        // of the chosen stream are sent. At end of file a null packet puts the decoder into
        // draining mode and sets `flushed_`. A later receive failure then means no frames are
        // left, and a null image is returned.
        while (avcodec_receive_frame(ctx_, frame_) < 0) {
            if (flushed_) return {};
            if (av_read_frame(in_, packet_) >= 0) {
                if (packet_->stream_index == stream_) avcodec_send_packet(ctx_, packet_);
                av_packet_unref(packet_);
            } else {
                avcodec_send_packet(ctx_, nullptr);
                flushed_ = true;
            }
        }
        // The cached context is reused while the frame size and format stay the same. The
        // conversion keeps the size and only changes the pixels to packed RGB24, so point sampling
        // never has to interpolate.
        sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format), frame_->width,
                                    frame_->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        QImage rgb(frame_->width, frame_->height, QImage::Format_RGB888);
        uint8_t* planes[4] = {rgb.bits(), nullptr, nullptr, nullptr};
        // The stride comes from `bytesPerLine` because Qt pads each image row to four bytes, which
        // can exceed three times the width.
        int strides[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        // Releases the frame's buffers so `frame_` can receive the next frame.
        av_frame_unref(frame_);
        // `copy` returns a new image holding only the bottom `kBand` rows.
        return rgb.copy(0, rgb.height() - kBand, rgb.width(), kBand);
    }

private:
    AVFormatContext* in_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    // Index of the decoded video stream inside `in_`; packets of other streams are dropped.
    int stream_ = -1;
    // Set once the null packet has been sent; after that a failed receive ends the video.
    bool flushed_ = false;
};

// Per frame: how many band pixels differ plainly between two videos, and
// the rightmost column of such a pixel (-1 for none).
struct BandChange {
    int count = 0;
    int right = -1;
};

std::vector<BandChange> bandChanges(const std::string& plain, const std::string& withEffect) {
    std::vector<BandChange> frames;
    BandReader a(plain), b(withEffect);
    // Frames are paired in decoding order, and the loop stops when either video runs out, so the
    // result has as many entries as the shorter video has frames.
    for (QImage x = a.next(), y = b.next(); !x.isNull() && !y.isNull(); x = a.next(), y = b.next()) {
        BandChange change;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int col = 0; col < x.width(); ++col) {
                // Sum of absolute differences of the three channels, from 0 to 765. Only pixels
                // above 150 count, so small compression differences between the two encodings are
                // ignored.
                const int d = std::abs(p[3 * col] - q[3 * col]) + std::abs(p[3 * col + 1] - q[3 * col + 1]) +
                              std::abs(p[3 * col + 2] - q[3 * col + 2]);
                if (d > 150) {
                    ++change.count;
                    change.right = std::max(change.right, col);
                }
            }
        }
        frames.push_back(change);
    }
    return frames;
}

// Both runs use seed 1, so the albums match except for what the extra arguments change. The tool's
// stderr is handed back through `err`.
int runBatch(const test::ProgramFolder& pf, const QString& photo, const QStringList& more, QString* err) {
    const test::BatchRun r = test::runBatch(
        QStringList{"--program-folder", pf.path(), "--seed", "1", "--photos", photo} + more, pf.path(QStringLiteral("runtime")));
    *err = r.err;
    return r.code;
}

}  // namespace

// The same album with and without a caption at 00:02, decoded and compared.
TEST(BatchTextEffect, DvdShowsTheCaptionMovingFromItsSecondOn) {
    test::ProgramFolder pf;
    test::writeSmallAlbumContent(pf);
    const QString photo = pf.path(QStringLiteral("in/photo.jpg"));
    test::writeFile(photo, test::makeJpeg({1600, 900}));
    QDir().mkpath(pf.path(QStringLiteral("runtime")));
    QDir().mkpath(pf.path(QStringLiteral("out")));
    const QString plain = pf.path(QStringLiteral("out/plain.mpg"));
    const QString captioned = pf.path(QStringLiteral("out/caption.mpg"));
    QString err;
    // The full picture: the caption's steps are measured in album pixels.
    ASSERT_EQ(runBatch(pf, photo, {"--kind", "DVD", "--size", "1920x1080", "--out", plain}, &err), 0)
        << err.toStdString();
    ASSERT_EQ(runBatch(pf, photo,
                       {"--text-effect", "II@00:02@congzuoxiangyou@colour=#FF00FF@size=40@bold", "--kind", "DVD",
                        "--size", "1920x1080", "--out", captioned},
                       &err),
              0)
        << err.toStdString();

    const std::vector<BandChange> frames = bandChanges(plain.toStdString(), captioned.toStdString());
    // 200 frames at the 25 frames a second implied by 00:02 being frame 50, so the album lasts
    // eight seconds.
    ASSERT_EQ(frames.size(), 200u);
    // Video frame k shows the album after k frames; the caption starts when
    // the clock reaches 00:02 (50 frames) and is first drawn in the next one.
    for (int k = 0; k <= 50; ++k) EXPECT_LT(frames[size_t(k)].count, 50) << k;
    int first = -1;
    // The first frame after 50 where more than 300 band pixels differ is taken as the caption's
    // first drawn frame.
    for (int k = 51; k < 200 && first < 0; ++k)
        if (frames[size_t(k)].count > 300) first = k;
    ASSERT_GT(first, 50);
    ASSERT_LT(first, 150);
    // The preview's 3 pixels a tick on the 513 pixels wide panel, scaled to
    // the 1920 pixels of the frame like the caption's place and size: the
    // caption crosses the video in the album seconds it crosses the preview.
    const BandChange& a = frames[size_t(first + 10)];
    const BandChange& b = frames[199];
    EXPECT_GT(a.count, 300);
    EXPECT_GT(b.count, 300);
    // Each frame moves the caption 3 × 1920 / 513 ≈ 11.23 frame pixels. With `first` = 60, frames
    // 70 to 199 are 129 frames apart, so the rightmost changed column should move about 1448
    // pixels, within 12.
    EXPECT_NEAR(b.right - a.right, 3.0 * 1920 / 513 * (199 - first - 10), 12);
}

}  // namespace kvm
