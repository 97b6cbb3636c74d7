// Checks the content the build writes into the program folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "effects/picture_effect_rows.h"
#include "templates/layered_package.h"
#include "test_support.h"

namespace kvm {

namespace {

// Resolves a path relative to the folder the build writes the program into.
QString shipped(const QString& relative) { return QDir(kvm::test::builtProgramDir()).filePath(relative); }

// An empty array when the file cannot be opened, which `expand` then reports as missing.
QByteArray readShipped(const QString& relative) {
    QFile f(shipped(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expands a shipped package in memory; empty with a test failure when it is
// missing or damaged.
QByteArray expand(const QString& relative, int depth) {
    const QByteArray packed = readShipped(relative);
    QByteArray plain;
    QString error;
    EXPECT_FALSE(packed.isEmpty()) << relative.toStdString() << " is missing";
    EXPECT_TRUE(package::unwrap(packed, depth, &plain, &error)) << relative.toStdString() << ": " << error.toStdString();
    return plain;
}

// Effects are numbered from 1. A plain number names a preview frame, and `2_` plus a number names
// a production frame.
QString effectFrame(int effect, const QString& name) {
    return shipped(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0/wj_x_g_c_l_%1/%2.png")
                       .arg(effect)
                       .arg(name));
}

double meanLuminance(const QImage& image, const QRect& area) {
    double sum = 0;
    // `QRect` `right()` and `bottom()` are inclusive, hence `<=`; the count then equals `width() *
    // height()`, the divisor.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

// An effect frame as it is shown: drawn at its place and scale on a
// transparent picture of the panel's or frame's size.
QImage shownFrame(const QString& path, QSize shown) {
    // Painting uses the premultiplied format, and the result is converted to plain ARGB32 so
    // `qAlpha` and the colour channels read directly.
    QImage image(shown, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const effects::picture::EffectFrame f = effects::picture::readEffectFrame(path);
    EXPECT_FALSE(f.image.isNull()) << path.toStdString();
    QPainter p(&image);
    effects::picture::drawEffectFrame(p, f);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Frames are compared as coarse copies, where small particles that moved a
// few pixels count for little while particles that jumped elsewhere count
// fully.
QImage coarse(const QImage& frame) {
    // 64 by 36 keeps the 16:9 shape of both the panel and the frame.
    return frame.scaled(64, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGBA8888);
}

// Mean absolute difference of all channels, alpha included.
double frameDistance(const QImage& x, const QImage& y) {
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Four bytes per pixel, the RGBA8888 that `coarse` produces; both images must have the
        // same size.
        for (int i = 0; i < x.width() * 4; ++i) sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (x.width() * x.height() * 4.0);
}

}  // namespace

TEST(ContentDefaultPicture, ExpandsAtDepth17ToAFullHdJpeg) {
    const QString path = QStringLiteral("smxcwjj/tp_load/p_w_j_y_s_w_j_t_p.rar");
    const QByteArray jpeg = expand(path, package::kDefaultPictureDepth);
    // The first three bytes of any JPEG file.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    // One layer fewer must not already be the picture: the depth is exact.
    QByteArray shallow;
    QString error;
    // Unwrapping one layer less must still succeed but must not yet give JPEG data.
    ASSERT_TRUE(package::unwrap(readShipped(path), package::kDefaultPictureDepth - 1, &shallow, &error));
    EXPECT_FALSE(shallow.startsWith("\xff\xd8\xff"));

    const QImage image = QImage::fromData(jpeg, "JPEG");
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    // A picture, not a flat fill: the title stands out from the background.
    const double middle = meanLuminance(image, QRect(660, 440, 600, 120));
    const double corner = meanLuminance(image, QRect(0, 0, 100, 100));
    EXPECT_GT(middle, 100);
    EXPECT_GT(corner, 100);
    int bright = 0;
    // Counts near-white pixels along row 470, from x = 400 to 1519.
    for (int x = 400; x < 1520; ++x) bright += qGray(image.pixel(x, 470)) > 245;
    EXPECT_GT(bright, 50) << "no white title letters across the middle";
}

TEST(ContentStockPictures, ExpandToPngsSizedForTheirTiles) {
    struct Case {
        const char* name;
        QSize size;
        bool background;  // opaque, with a dark band where the white name is written
    };
    const Case cases[] = {
        {"tp_slt_tp_0_1", {180, 180}, true},  {"tp_slt_tp_0", {172, 172}, false}, {"tp_slt_0_0", {150, 150}, true},
        {"tp_slt_0_1", {150, 150}, false},    {"tp_slt_1_0", {150, 150}, true},   {"tp_slt_1_1", {150, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = expand(QStringLiteral("smxcwjj/tp_0/%1.rar").arg(QLatin1String(c.name)), package::kStockPictureDepth);
        // The eight-byte signature that starts every PNG file.
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), c.size);
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) transparent += qAlpha(image.pixel(x, y)) < 255;
        if (c.background) {
            EXPECT_EQ(transparent, 0);
            // Music and lyric names are drawn at y = 137, photo names 13 above the bottom.
            const int nameTop = c.size.height() == 150 ? 137 : c.size.height() - 13;
            // The strip from `nameTop` to the bottom must be dark: on a 150-pixel tile that is
            // rows 137 to 149, and on the 180-pixel tile rows 167 to 179.
            EXPECT_LT(meanLuminance(image, QRect(0, nameTop, c.size.width(), c.size.height() - nameTop)), 110);
        } else {
            EXPECT_GT(transparent, 0);
            EXPECT_LT(transparent, image.width() * image.height());
        }
    }
}

TEST(ContentEffects, EveryFolderHas120PreviewAnd120ProductionFrames) {
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        for (int n = 1; n <= 120; ++n) {
            SCOPED_TRACE(n);
            // Preview frames are drawn on the 513 × 289 panel and production frames on the 1920 ×
            // 1080 video frame.
            for (const auto& [name, shown] : {std::pair{QString::number(n), QSize(513, 289)},
                                              std::pair{QStringLiteral("2_%1").arg(n), QSize(1920, 1080)}}) {
                const effects::picture::EffectFrame f = effects::picture::readEffectFrame(effectFrame(k, name));
                ASSERT_FALSE(f.image.isNull()) << name.toStdString();
                // The stored part lies on the panel or frame it is made for;
                // a magnified part may reach past its edge by less than one
                // stored pixel.
                const QRect reach = QRect(QPoint(0, 0), shown).adjusted(0, 0, f.scale - 1, f.scale - 1);
                EXPECT_TRUE(reach.contains(f.area())) << name.toStdString();
            }
        }
        // Numbering starts at 1 and stops at 120.
        EXPECT_FALSE(QFile::exists(effectFrame(k, QStringLiteral("0"))));
        EXPECT_FALSE(QFile::exists(effectFrame(k, QStringLiteral("2_121"))));
    }
    // Exactly ten effect folders: an eleventh has no frames.
    EXPECT_FALSE(QFile::exists(effectFrame(11, QStringLiteral("1"))));
}

// What ships is small enough to download and install quickly.
TEST(ContentEffects, TheTenEffectsTakeLessThan80MB) {
    qint64 bytes = 0;
    QDirIterator files(shipped(QStringLiteral("smxcwjj/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_1/wj_x_g_c_l_0")), QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) bytes += QFileInfo(files.next()).size();
    EXPECT_GT(bytes, 0);
    // 80 million bytes, counted in decimal.
    EXPECT_LT(bytes, 80LL * 1000 * 1000);
}

TEST(ContentEffects, ProductionFramesLetThePictureShowThrough) {
    for (int k = 1; k <= 10; ++k) {
        for (int n : {1, 60}) {
            SCOPED_TRACE(testing::Message() << "effect " << k << " frame " << n);
            const QImage frame = shownFrame(effectFrame(k, QStringLiteral("2_%1").arg(n)), QSize(1920, 1080));
            qint64 seeThrough = 0, drawn = 0;
            // Every second pixel in both directions: 960 × 540 = 518,400 samples, the `sampled`
            // count below.
            for (int y = 0; y < frame.height(); y += 2) {
                const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); x += 2) {
                    seeThrough += qAlpha(row[x]) < 128;
                    drawn += qAlpha(row[x]) > 0;
                }
            }
            const qint64 sampled = qint64(frame.width() / 2) * (frame.height() / 2);
            EXPECT_GT(seeThrough, sampled / 2) << "the overlay hides most of the picture";
            // At least 518 sampled pixels must be drawn at all.
            EXPECT_GT(drawn, sampled / 1000) << "the overlay is empty";
        }
    }
}

TEST(ContentEffects, LastFrameLeadsIntoTheFirst) {
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(testing::Message() << "effect " << k);
        std::vector<QImage> frames;
        for (int n = 1; n <= 120; ++n) frames.push_back(coarse(shownFrame(effectFrame(k, QString::number(n)), QSize(513, 289))));
        // The wrap from the last frame to the first must look like any other
        // step of the animation, not like a cut.
        double step = 0;
        // The largest change between neighbouring frames sets the scale for a normal step.
        for (int n = 0; n + 1 < 120; ++n) step = std::max(step, frameDistance(frames[n], frames[n + 1]));
        EXPECT_GT(step, 0) << "the effect does not move";
        // Going from frame 120 back to frame 1 may change at most 1.25 times the largest normal
        // step.
        EXPECT_LE(frameDistance(frames[119], frames[0]), 1.25 * step);
    }
}

TEST(ContentSample, SongIsARealMp3OfThirtyToSixtySeconds) {
    // The file name's native bytes, because FFmpeg takes a C string.
    const QByteArray path = QFile::encodeName(shipped(QStringLiteral("yinyuegeci/甜蜜蜜.mp3")));
    // The decoder's notes on the encoder's padding are expected; keep them quiet here only.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    EXPECT_STREQ(format->iformat->name, "mp3");
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(stream, 0);
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    EXPECT_EQ(par->codec_id, AV_CODEC_ID_MP3);

    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, par);
    ASSERT_EQ(avcodec_open2(codec, decoder, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    qint64 samples = 0;
    double energy = 0;
    // Takes every frame the decoder has ready, counting samples and adding up the left channel's
    // squared values.
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            samples += frame->nb_samples;
            // The decoder gives planar floats; the left channel is enough for loudness.
            const float* left = reinterpret_cast<const float*>(frame->data[0]);
            for (int i = 0; i < frame->nb_samples; ++i) energy += double(left[i]) * left[i];
        }
    };
    // Checked before any frame is read, so the float reading in `receive` only runs on planar
    // float data.
    ASSERT_EQ(codec->sample_fmt, AV_SAMPLE_FMT_FLTP);
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) == 0) receive();
        av_packet_unref(packet);
    }
    // A null packet drains the frames still held by the decoder.
    avcodec_send_packet(codec, nullptr);
    receive();
    // Length from the decoded samples: for example, 1,323,000 samples at 44,100 Hz is 30 seconds.
    const double seconds = double(samples) / codec->sample_rate;
    EXPECT_GE(seconds, 30);
    EXPECT_LE(seconds, 60);
    // The container's duration, in `AV_TIME_BASE` units, must agree with the decoded length within
    // one second.
    EXPECT_NEAR(double(format->duration) / AV_TIME_BASE, seconds, 1.0);
    // The RMS of the left channel must exceed 0.05; the `max` with 1 avoids dividing by zero when
    // nothing was decoded.
    EXPECT_GT(std::sqrt(energy / std::max<qint64>(1, samples)), 0.05) << "the song is (nearly) silent";

    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    av_log_set_level(logLevel);
}

namespace {
QString utf8Text(const QString& relative) {
    const QByteArray bytes = readShipped(relative);
    // The decoder records invalid bytes, so `hasError` reports text that is not UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    EXPECT_FALSE(decoder.hasError()) << relative.toStdString() << " is not UTF-8";
    EXPECT_FALSE(text.trimmed().isEmpty()) << relative.toStdString() << " is empty";
    return text;
}
}  // namespace

TEST(ContentSample, LrcHasTagsAndRepeatedStamps) {
    const QString text = utf8Text(QStringLiteral("yinyuegeci/甜蜜蜜.lrc"));
    // Each tag must fill a whole line, with an optional trailing carriage return.
    for (const char* tag : {"ti", "ar", "al", "by"})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\[%1:[^\\]]+\\]\\r?$").arg(QLatin1String(tag)),
                                                     QRegularExpression::MultilineOption)))
            << tag;
    // Lyric lines must not end in "]", or the reader would take them for tags.
    const QRegularExpression timed(QStringLiteral("^((?:\\[\\d\\d:\\d\\d\\.\\d\\d\\])+)([^\\r\\n]*[^\\]\\r\\n])\\r?$"),
                                   QRegularExpression::MultilineOption);
    int lines = 0, repeated = 0;
    for (auto it = timed.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        ++lines;
        // A line counts as repeated when its stamp group holds more than one `[`.
        repeated += m.captured(1).count(QLatin1Char('[')) > 1;
    }
    EXPECT_GE(lines, 6);
    EXPECT_GE(repeated, 1);
}

TEST(ContentSample, KscUnitsMatchTheirDurations) {
    const QString text = utf8Text(QStringLiteral("yinyuegeci/甜蜜蜜.ksc"));
    int lines = 0, bracketed = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("karaoke.add"))) continue;
        ++lines;
        SCOPED_TRACE(line.toStdString());
        const QStringList quoted = line.split(QLatin1Char('\''));
        // Four quoted fields split into nine pieces, with the fields at 1, 3, 5 and 7.
        ASSERT_EQ(quoted.size(), 9) << "four quoted fields";
        // Milliseconds of an `mm:ss.mmm` time: `00:27.280` gives 27,280.
        auto ms = [](const QString& t) { return t.mid(0, 2).toInt() * 60000 + t.mid(3, 2).toInt() * 1000 + t.mid(6, 3).toInt(); };
        const QString words = quoted[5];
        int units = 0;
        // Each character is one unit, except that a bracketed group up to its `]` is one unit
        // together; `units` grows once per loop pass either way.
        for (int i = 0; i < words.size(); ++i, ++units) {
            if (words[i] != QLatin1Char('[')) continue;
            const int close = words.indexOf(QLatin1Char(']'), i);
            ASSERT_GT(close, i + 1);
            i = close;
            ++bracketed;
        }
        const QStringList durations = quoted[7].split(QLatin1Char(','));
        EXPECT_EQ(durations.size(), units);
        int sum = 0;
        for (const QString& d : durations) sum += d.toInt();
        // The durations must add up to the line's end minus its start.
        EXPECT_EQ(ms(quoted[3]) - ms(quoted[1]), sum) << "the units do not fill the line";
        EXPECT_GE(ms(quoted[1]), 1000) << "a line in the first second never appears";
    }
    EXPECT_GE(lines, 6);
    EXPECT_GE(bracketed, 1);
}

}  // namespace kvm
