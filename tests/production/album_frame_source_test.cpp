/*
 * Checks that AlbumFrameSource draws any album frame exactly as the full production does.
 * AlbumTimeline is tested first for how album frames map to template instances and movie frames.
 * The fixture builds a three-photo album with a song, lyric and karaoke files, a caption and a
 * picture effect. producedFrames runs a FrameRenderer with the album's overlays through its whole
 * budget and keeps the asked frames. Frame sources built on a copy of the board then render those
 * frames out of order, with preloading, and at preview size, and difference compares the results.
 */
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "album/media_rows.h"
#include "album/karaoke_rows.h"
#include "album/photo_columns.h"
#include "batch/batch_effects.h"
#include "batch/batch_options.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "effects/picture_effect_rows.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/album_frame_source.h"
#include "production/album_overlays.h"
#include "production/album_timeline.h"
#include "production/frame_renderer.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "ui/fonts.h"
#include "test_support.h"

namespace kvm {

namespace {

const QString kLyricType = QStringLiteral("shiyong_lrcksc");

// The largest difference of one colour channel between two pictures of one
// size, and the mean difference over all channels.
struct Difference {
    int largest = 0;
    double mean = 0;
};
// Both pictures go to RGB32, so different formats compare by colour alone. The loops use a's size,
// so b must be at least as large. E.g. a 2 x 1 pair that differs only by 30 in one red channel
// gives largest 30 and mean 30 / 6 = 5.
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = std::abs(qRed(p[col]) - qRed(q[col]));
            const int dg = std::abs(qGreen(p[col]) - qGreen(q[col]));
            const int db = std::abs(qBlue(p[col]) - qBlue(q[col]));
            d.largest = std::max({d.largest, dr, dg, db});
            sum += dr + dg + db;
        }
    }
    d.mean = double(sum) / (3.0 * x.width() * x.height());
    return d;
}

}  // namespace

TEST(AlbumTimeline, PlacesFramesAsTheRendererPlaysThem) {
    // Instances of 100, 1 and 60 frames plus a 100-frame ending give 261 frames, and the ending
    // starts at 100 + 1 + 60 = 161.
    const AlbumTimeline t({100, 1, 60}, 100);
    EXPECT_EQ(t.frameCount(), 261);
    EXPECT_EQ(t.endingStart(), 161);
    // Frames past the end stay on the ending's last frame and negative frames on the first. The
    // one-frame instance owns only frame 100.
    struct Case {
        int frame, instance, local, movie;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 1, 0},       {2, 0, 2, 1},       {99, 0, 99, 98},  // frame 0 twice, stops at T - 2
        {100, 1, 0, 0},   {101, 2, 0, 0},     {160, 2, 59, 58},   {161, -1, 0, 0},
        {260, -1, 99, 98}, {999, -1, 99, 98}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const AlbumTimeline::Place p = t.locate(c.frame);
        EXPECT_EQ(p.instance, c.instance) << c.frame;
        EXPECT_EQ(p.localFrame, c.local) << c.frame;
        EXPECT_EQ(p.templateFrame, c.movie) << c.frame;
    }
    EXPECT_EQ(t.instanceAt(160), 2);
    // The ending counts as the instance after the last photo, index 3 here.
    EXPECT_EQ(t.instanceAt(161), 3);
    // Without instances there is no ending either, so there are no frames at all.
    EXPECT_EQ(AlbumTimeline({}, 100).frameCount(), 0);
}

// An album of three photos with a song, its lyric and karaoke lines, a
// caption and a picture effect: every kind of overlay over every kind of
// template change.
class AlbumFrameSourceTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};

    void SetUp() override {
        mapChineseFontFaces();
        test::makeColouredAlbum(pf, main, window, paths, {Qt::red, Qt::green, Qt::blue}, 7);
        ASSERT_EQ(main.table(photos::kPhotoTable).count(), 3);

        // One 20-second song. Its lyric lines start at 1, 3.5 and 7 s, and an empty line follows
        // at 11 s.
        Table& music = main.table(QStringLiteral("ListView_daoru_yinyue"));
        const int song = music.addRow(audio::musicRowCells(1, pf.path("song.mp3"), 20000));
        music.setCell(song, 6, QStringLiteral("a"));
        pf.write("song.lrc", "[00:01.00]第一句歌词\n[00:03.50]Second line\n[00:07.00]第三句\n[00:11.00]\n");
        Table& lyrics = main.table(QStringLiteral("ListView_daoru_LRC"));
        const int lyric = lyrics.addRow(audio::lyricRowCells(1, pf.path("song.lrc")));
        lyrics.setCell(lyric, 4, QStringLiteral("a"));
        // Two karaoke lines, 2 to 4 s and 4.5 to 6.5 s, each of four characters at 500 ms, which
        // fills its two seconds.
        pf.write("song.ksc",
                 "karaoke.add('00:02.000', '00:04.000', '甜蜜的歌', '500,500,500,500');\n"
                 "karaoke.add('00:04.500', '00:06.500', '你好世界', '500,500,500,500');\n");
        main.table(audio::kKaraokeTable).addRow(audio::kscRowCells(1, pf.path("song.ksc")));

        batch::Options options;
        // The caption starts at 00:02, album frame 50 at 25 frames a second.
        options.textEffects << QStringLiteral("飞过的字幕@00:02@从左向右@size=30");
        ASSERT_EQ(batch::applyEffects(options, main, paths, stderr), 0);
        // A picture effect at 00:05 whose frames are squares growing redder.
        namespace pe = effects::picture;
        QDir().mkpath(pf.path(pe::effectFolder(0)));
        // Frame n has red n and sits at x = 300 + 4n, from 304 on, so each effect frame differs
        // from the one before.
        for (int n = 1; n <= pe::kFrameCount; ++n) {
            QImage frame(80, 60, QImage::Format_ARGB32);
            frame.fill(QColor(n, 90, 255, 200));
            frame.setOffset(QPoint(300 + 4 * n, 300));
            ASSERT_TRUE(frame.save(pf.path(pe::effectFolder(0) + QStringLiteral("/2_%1.png").arg(n))));
        }
        pe::PictureEffectInput in;
        in.minute = 0;
        in.second = 5;
        in.effect = 0;
        ASSERT_TRUE(pe::addPictureEffect(main.table(pe::kEffectTable), in, nullptr));
    }

    // The album frames the production hands to the encoder, for the album
    // frames asked (the encoder reads the opening picture first, so album
    // frame n is the renderer's frame n - 1).
    std::map<int, QImage> producedFrames(const std::vector<int>& wanted) {
        // Runs the real production: prepare, load the first template, then exactly budget()
        // frames. The overlays are attached as raw pointers while their owning list stays alive in
        // this function.
        Board production(QStringLiteral("TfrmMain"));
        FrameRenderer r(main, production, paths);
        QStringList problems;
        auto overlays = makeAlbumOverlays(main, production, paths, kLyricType, &problems);
        for (auto& o : overlays) r.overlays.push_back(o.get());
        std::map<int, QImage> frames;
        int index = 0;
        r.handFrame = [&](const QString&, const QImage& frame) {
            // Renderer frame index i is album frame i + 1, and only the asked frames are copied
            // out.
            if (std::find(wanted.begin(), wanted.end(), index + 1) != wanted.end()) frames[index + 1] = frame.copy();
            ++index;
            return true;
        };
        EXPECT_TRUE(r.prepare()) << r.error().toStdString();
        EXPECT_TRUE(r.loadNextTemplate()) << r.error().toStdString();
        for (int i = 0; i < r.budget(); ++i) EXPECT_TRUE(r.renderFrame()) << i << r.error().toStdString();
        return frames;
    }

    std::unique_ptr<AlbumFrameSource> source(QSize size) {
        auto copy = std::make_unique<Board>(main.windowName());
        copyBoardContents(main, *copy);
        auto s = std::make_unique<AlbumFrameSource>(std::move(copy), std::make_unique<Board>(QStringLiteral("TfrmMain")),
                                                    pf.path(), size, kLyricType);
        EXPECT_TRUE(s->prepare()) << s->error().toStdString();
        return s;
    }
};

TEST_F(AlbumFrameSourceTest, AnyFrameInAnyOrderIsTheFrameTheProductionMakes) {
    // Inside templates, on both sides of each template change, in the
    // ending, while the caption crosses, the karaoke line colours in and
    // the picture effect plays; visited forwards, backwards and again.
    const std::vector<int> order = {137, 5,   100, 101, 102, 62,  200, 201, 202, 300, 301, 399,
                                    126, 130, 55,  88,  250, 1,   2,   110, 137, 300, 62,  160};
    // Played on across template changes, with the next template loaded
    // ahead on another thread.
    std::vector<int> played;
    // Seven frames from 97, 197 and 297 each cross a template change, at 101, 201 and 301.
    for (int start : {97, 197, 297})
        for (int f = start; f < start + 7; ++f) played.push_back(f);
    std::vector<int> wanted = order;
    wanted.insert(wanted.end(), played.begin(), played.end());
    const std::map<int, QImage> produced = producedFrames(wanted);
    // Some frames are asked for twice, so the number produced equals the number of distinct
    // frames.
    ASSERT_EQ(produced.size(), std::set<int>(wanted.begin(), wanted.end()).size());
    auto full = source(QSize(1920, 1080));
    // Frame 0 is the opening picture, so instance 1 begins at 101 and the ending (-1) at 301.
    EXPECT_EQ(full->frameCount(), 400);
    EXPECT_EQ(full->firstFrameOf(1), 101);
    EXPECT_EQ(full->firstFrameOf(-1), 301);
    for (int frame : order) {
        const QImage* picture = full->render(frame);
        ASSERT_NE(picture, nullptr) << frame << full->error().toStdString();
        const Difference d = difference(*picture, produced.at(frame));
        // Equality is exact: no channel of any pixel may differ.
        EXPECT_EQ(d.largest, 0) << "frame " << frame << " mean " << d.mean;
    }

    auto ahead = source(QSize(1920, 1080));
    // With preloading the next template is loaded ahead on another thread, and the pictures must
    // still match exactly.
    ahead->preloadNext = true;
    for (int frame : played) {
        const QImage* picture = ahead->render(frame);
        ASSERT_NE(picture, nullptr) << frame << ahead->error().toStdString();
        EXPECT_EQ(difference(*picture, produced.at(frame)).largest, 0) << "played on to frame " << frame;
    }

    // At a preview's size the same pictures, drawn smaller.
    auto small = source(QSize(640, 360));
    for (int frame : {62, 137, 202, 126, 301}) {
        const QImage* picture = small->render(frame);
        ASSERT_NE(picture, nullptr) << frame;
        ASSERT_EQ(picture->size(), QSize(640, 360));
        // Scaling differs between the two paths, so the test asks only for a mean channel
        // difference below 4, not equality.
        const QImage scaled = produced.at(frame).scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference d = difference(*picture, scaled);
        EXPECT_LT(d.mean, 4.0) << "frame " << frame;
    }
}

TEST_F(AlbumFrameSourceTest, TemplateThatCannotLoadIsAnErrorNotAWait) {
    auto s = source(QSize(640, 360));
    // The file is removed after prepare, so the failure shows only when a frame needs it: frame
    // 150 returns null with an error instead of waiting, while frames 10 and 20 still render.
    QFile::remove(paths.path(QStringLiteral("smxcwjj/tp_wjj/tp_wjj/tp_wjj_2/picture_1.rar")));
    ASSERT_NE(s->render(10), nullptr);
    EXPECT_EQ(s->render(150), nullptr);
    EXPECT_FALSE(s->error().isEmpty());
    // The other templates still play.
    EXPECT_NE(s->render(20), nullptr);
}

TEST_F(AlbumFrameSourceTest, EmptyAlbumIsRefused) {
    main.table(photos::kPhotoTable).clear();
    auto copy = std::make_unique<Board>(main.windowName());
    copyBoardContents(main, *copy);
    AlbumFrameSource s(std::move(copy), std::make_unique<Board>(QStringLiteral("TfrmMain")), pf.path(), QSize(640, 360),
                       kLyricType);
    // An album without photos fails in prepare, before any frame is drawn.
    EXPECT_FALSE(s.prepare());
    EXPECT_TRUE(s.error().startsWith(QStringLiteral("没有相片")));
}

}  // namespace kvm
