#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "photos/photo_fixtures.h"
#include "production/album_fixture.h"
#include "test_support.h"

namespace kvm {

namespace pe = effects::picture;

namespace {

// The colour at one spot of every video frame of a file, in decoding order.
std::vector<QColor> coloursAt(const std::string& path, QPoint at) {
    std::vector<QColor> colours;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return colours;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> inGuard(in, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(in, nullptr) < 0) return colours;
    const int stream = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return colours;
    const AVCodec* codec = avcodec_find_decoder(in->streams[stream]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, in->streams[stream]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            QImage rgb(frame->width, frame->height, QImage::Format_RGB888);
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {rgb.bits()};
            const int strides[1] = {int(rgb.bytesPerLine())};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            colours.push_back(rgb.pixelColor(at));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(ctx, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(ctx, nullptr);
    receive();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return colours;
}

bool magenta(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() > 180; }

}  // namespace

class BatchPictureEffect : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    QString photo = pf.path(QStringLiteral("in/photo.jpg"));

    void SetUp() override {
        test::writeSmallAlbumContent(pf);
        test::writeFile(photo, test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, Qt::darkCyan, Qt::darkCyan));
        QDir().mkpath(pf.path(QStringLiteral("runtime")));
    }
    // Effect 1 as a magenta block at (200, 200), 400 x 300, in every frame.
    void installEffect() {
        QImage block(400, 300, QImage::Format_ARGB32);
        block.fill(QColor(255, 0, 255));
        block.setOffset(QPoint(200, 200));
        QDir().mkpath(pf.path(pe::effectFolder(0)));
        for (int n = 1; n <= pe::kFrameCount; ++n) {
            ASSERT_TRUE(block.save(pe::productionFramePath(WorkPaths(pf.path()), 0, n)));
            ASSERT_TRUE(block.save(pe::previewFramePath(WorkPaths(pf.path()), 0, n)));
        }
    }
    struct Run {
        int code = -1;
        QString out, err;
    };
    Run batch(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pf.path(QStringLiteral("runtime")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KVM_PROGRAM_DIR "/kalvimo-batch"),
                QStringList{"--program-folder", pf.path(), "--seed", "1", "--photos", photo} + args);
        Run r;
        if (!p.waitForFinished(300000)) return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

TEST_F(BatchPictureEffect, BadValuesExitTwoNamingThem) {
    const Run missing = batch({"--picture-effect", "画面特效1@00:04"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("先安装画面特效"))) << missing.err.toStdString();

    installEffect();
    for (const char* bad : {"画面特效0@00:04", "画面特效1@4", "画面特效1@00:61", "画面特效1", "粒子特效5@00:01"}) {
        const Run r = batch({"--picture-effect", "粒子特效6@00:01", "--picture-effect", QString::fromUtf8(bad), "--kind",
                             "DVD", "--out", pf.path(QStringLiteral("never.mpg"))});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(bad))) << bad << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pf.path(QStringLiteral("never.mpg")))) << bad;
    }
    EXPECT_EQ(batch({"--picture-effect", "粒子特效10@59:59"}).code, 0);
}

TEST_F(BatchPictureEffect, DvdShowsTheEffectFromItsStartTimeOn) {
    installEffect();
    const QString out = pf.path(QStringLiteral("album.mpg"));
    const Run r = batch({"--picture-effect", "画面特效1@00:04", "--kind", "DVD", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const std::vector<QColor> inside = coloursAt(out.toStdString(), QPoint(400, 350));
    const std::vector<QColor> outside = coloursAt(out.toStdString(), QPoint(100, 350));
    ASSERT_EQ(inside.size(), 200u);
    ASSERT_EQ(outside.size(), 200u);
    // Frame i (from 0) is the picture composed after i album frames; the
    // clock reads 00:04 after 100, so frame 101 (4.04 s) is the first with
    // the effect.
    for (size_t i = 0; i < inside.size(); ++i) {
        EXPECT_EQ(magenta(inside[i]), i >= 101) << "frame " << i;
        EXPECT_FALSE(magenta(outside[i])) << "frame " << i;
    }
}

}  // namespace kvm
