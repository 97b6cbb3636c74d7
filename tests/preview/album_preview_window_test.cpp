/*
 * Tests the album preview window and its helpers: the geometry that maps frames to bar pixels and
 * picks a render size, the song lookup on the album clock, and the window itself as it opens,
 * seeks, steps, follows edits, plays sound and closes. The fixture builds a three-photo coloured
 * album and gives the window a player factory whose counting devices it keeps. It also collects
 * the window's messages. Shown pictures are compared with pictures drawn by a separate
 * AlbumFrameSource working on a copy of the same board. Results that arrive later are awaited with
 * waitUntil rather than read at once.
 */
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "album/media_rows.h"
#include "album/photo_columns.h"
#include "audio/counting_output.h"
#include "audio/tone_mp3.h"
#include "batch/batch_effects.h"
#include "batch/batch_options.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "player/audio_player.h"
#include "preview/album_preview_window.h"
#include "preview/album_sound.h"
#include "preview/time_bar.h"
#include "production/album_fixture.h"
#include "production/album_frame_source.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "ui/fonts.h"
#include "test_support.h"

namespace kvm::preview {

namespace {

const QString kMusic = QStringLiteral("ListView_daoru_yinyue");

}  // namespace

// With a bar 216 wide and margins of 8, the 400 frames spread over pixels 8 to 207, the last being
// 216 - 8 - 1. Pixels outside the bar clamp to the first or last frame.
TEST(AlbumPreviewGeometry, BarAndRenderSizes) {
    // Both ends of the bar are the album's ends; a pixel maps back to its frame.
    EXPECT_EQ(barX(0, 400, 216, 8), 8);
    EXPECT_EQ(barX(399, 400, 216, 8), 207);
    for (int frame : {0, 1, 57, 200, 398, 399}) EXPECT_NEAR(barFrame(barX(frame, 400, 1016, 8), 400, 1016, 8), frame, 1);
    EXPECT_EQ(barFrame(-50, 400, 216, 8), 0);
    EXPECT_EQ(barFrame(5000, 400, 216, 8), 399);
    // A 600 x 300 window renders at 640 x 360, one 961 wide already at 1280 x 720, and a very
    // large one is held at 1920 x 1080.
    EXPECT_EQ(renderSizeFor({600, 300}), QSize(640, 360));
    EXPECT_EQ(renderSizeFor({961, 400}), QSize(1280, 720));
    EXPECT_EQ(renderSizeFor({3000, 2000}), QSize(1920, 1080));
}

// Spans are half open: song a covers 0 to 2999 ms and b starts at 3000 and ends before 5500, so
// 5500 belongs to no song and gives -1.
TEST(AlbumSoundLayout, SongsFollowEachOtherOnTheAlbumClock) {
    const std::vector<SongSpan> songs = {{"a", 0, 3000}, {"b", 3000, 2500}};
    EXPECT_EQ(songAt(songs, 0), 0);
    EXPECT_EQ(songAt(songs, 2999), 0);
    EXPECT_EQ(songAt(songs, 3000), 1);
    EXPECT_EQ(songAt(songs, 5500), -1);
}

class AlbumPreviewTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};
    QTemporaryDir songs;
    // Raw pointers to each counting device the window's player factory made; the players own them,
    // and the tests read the last one as the device now playing.
    std::vector<test::CountingOutput*> outputs;
    QStringList messages;

    void SetUp() override {
        mapChineseFontFaces();
        test::makeColouredAlbum(pf, main, window, paths, {Qt::red, Qt::green, Qt::blue}, 3);
        ASSERT_EQ(main.table(photos::kPhotoTable).count(), 3);
    }

    // Writes a tone MP3 of the given length, named by the current row count so that each song gets
    // its own file. It then adds a music row numbered from 1 with the length in milliseconds, e.g.
    // 3.0 s gives 3000.
    void addSong(double seconds) {
        test::ToneMp3 t;
        t.seconds = seconds;
        const QString path = songs.filePath(QStringLiteral("song%1.mp3").arg(main.table(kMusic).count()));
        QString error;
        ASSERT_TRUE(test::writeToneMp3(path, t, &error)) << error.toStdString();
        main.table(kMusic).addRow(audio::musicRowCells(main.table(kMusic).count() + 1, path, qint64(seconds * 1000)));
    }

    std::unique_ptr<AlbumPreviewWindow> makeWindow() {
        // Each player the window asks for gets a fresh counting device; ownership moves into the
        // player, and the fixture keeps only the pointer.
        auto w = std::make_unique<AlbumPreviewWindow>(main, paths, [this] {
            auto output = std::make_unique<test::CountingOutput>();
            outputs.push_back(output.get());
            return std::make_unique<audio::AudioPlayer>(std::move(output));
        });
        // Every message the window gives is collected so tests can count and read them.
        w->message = [this](const QString& text) { messages << text; };
        w->resize(676, 480);
        return w;
    }

    // The picture the frame source draws for `frame` at `size`.
    QImage expected(int frame, QSize size) {
        // The reference source gets its own copy of the board and its own production board, so
        // drawing it never touches the board the window reads. The picture is copied out because
        // the pointer belongs to the source, which is destroyed on return.
        auto copy = std::make_unique<Board>(main.windowName());
        copyBoardContents(main, *copy);
        AlbumFrameSource source(std::move(copy), std::make_unique<Board>(QStringLiteral("TfrmMain")), pf.path(), size,
                                QStringLiteral("shiyong_lrcksc"));
        EXPECT_TRUE(source.prepare());
        const QImage* picture = source.render(frame);
        return picture ? picture->copy() : QImage();
    }

    static bool showFrame(AlbumPreviewWindow& w, int frame) {
        w.seekFrame(frame);
        // Both values must reach the frame, since the shown picture and the clock frame may update
        // at different moments after a seek.
        return test::waitUntil([&] { return w.shownFrame() == frame && w.clockFrame() == frame; });
    }
};

TEST_F(AlbumPreviewTest, SeeksShowTheAlbumsFramesWhateverCameBefore) {
    auto w = makeWindow();
    w->openAt(0);
    ASSERT_TRUE(test::waitUntil([&] { return w->loaded() && w->shownFrame() >= 0; }));
    w->pause();
    // Three photos of 100 frames each plus a 100-frame ending make 400.
    EXPECT_EQ(w->albumFrames(), 400);
    const QSize size = w->shownPicture().size();
    ASSERT_FALSE(size.isEmpty());
    // Inside a template, right after a template change, in the ending;
    // back and forth, by the bar, the keys and a photo.
    for (int frame : {250, 101, 302, 17, 250, 101}) {
        // Each shown picture must equal, pixel for pixel, what a fresh frame source draws for that
        // frame at the same size.
        ASSERT_TRUE(showFrame(*w, frame)) << frame;
        EXPECT_EQ(w->shownPicture(), expected(frame, size)) << frame;
    }
    // The last seek left frame 101, so one frame forward is 102, and one second back at 25 frames
    // a second is 102 - 25 = 77.
    w->stepFrames(1);
    ASSERT_TRUE(test::waitUntil([&] { return w->shownFrame() == 102; }));
    w->stepSeconds(-1);
    ASSERT_TRUE(test::waitUntil([&] { return w->shownFrame() == 77; }));
    // Frame 77 is 3.08 s, shown as 00:03, and 400 frames last 16 s.
    EXPECT_EQ(w->timeText(), QStringLiteral("00:03 / 00:16"));
    EXPECT_EQ(w->playingInstance(), 0);
    EXPECT_TRUE(w->photoText().contains(QStringLiteral("第 1 张相片")));
    // Instance 2 starts at 201 because frames 1 to 100 and 101 to 200 belong to the first two
    // photos; opening at that photo must play from there.
    EXPECT_EQ(w->firstFrameOfPhoto(2), 201);
    w->openAtPhoto(2);
    ASSERT_TRUE(test::waitUntil([&] { return w->shownFrame() >= 201 && w->playingInstance() == 2; }));
    w->closeCommand();
    EXPECT_FALSE(w->isOpen());
}

TEST_F(AlbumPreviewTest, AnEditReloadsAndGoesOnFromTheSameTime) {
    auto w = makeWindow();
    w->openAt(0);
    ASSERT_TRUE(test::waitUntil([&] { return w->loaded() && w->shownFrame() >= 0; }));
    w->pause();
    ASSERT_TRUE(showFrame(*w, 150));
    const QImage before = w->shownPicture();
    // A caption that crosses the picture from 00:05.
    batch::Options options;
    // The caption starts at 00:05, frame 125 at 25 frames a second, so frame 150 must show it and
    // so differ from the picture taken before.
    options.textEffects << QStringLiteral("新加的字幕@00:05@从左向右@size=40");
    ASSERT_EQ(batch::applyEffects(options, main, paths, stderr), 0);
    // After the edit the window must come back to frame 150 with its clock there too, not restart
    // from the beginning.
    w->followEdits();
    ASSERT_TRUE(test::waitUntil([&] { return w->shownFrame() == 150 && w->shownPicture() != before; }));
    EXPECT_EQ(w->clockFrame(), 150);
    w->closeCommand();
}

TEST_F(AlbumPreviewTest, TheClockFollowsTheSamplesTheDevicePlayed) {
    addSong(3.0);
    auto w = makeWindow();
    w->openAt(0);
    // First wait for the device to play anything, then for more than one second of samples, so the
    // clock has had time to follow the sound.
    ASSERT_TRUE(test::waitUntil([&] { return !outputs.empty() && outputs.back()->counts().played > 0; }));
    test::CountingOutput* device = outputs.back();
    // Pictures follow while the song plays.
    ASSERT_TRUE(test::waitUntil([&] { return device->counts().played > device->rate(); }));
    const qint64 rate = device->rate();
    ASSERT_GT(rate, 0);
    w->pause();
    // Played samples divided by the rate give what was heard, e.g. 48000 samples at 48000 Hz are
    // 1000 ms. The sound position must lie within 120 ms of that, and the clock frame is that
    // position at 25 frames a second.
    const qint64 heardMs = device->counts().played * 1000 / rate;
    EXPECT_NEAR(double(w->sound()->positionMs()), double(heardMs), 120.0);
    EXPECT_GT(w->shownFrame(), 0);
    EXPECT_EQ(w->clockFrame(), int(w->sound()->positionMs() * 25 / 1000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    w->closeCommand();
}

TEST_F(AlbumPreviewTest, EmptyAlbumSaysSoAndDoesNotOpen) {
    // With the photo table emptied, opening refuses and gives exactly one message.
    main.table(photos::kPhotoTable).clear();
    auto w = makeWindow();
    w->openAt(0);
    EXPECT_FALSE(w->isOpen());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("没有相片")));
}

TEST_F(AlbumPreviewTest, ClosingWhileItLoadsLeavesNothingRunning) {
    // Opening at frames 0, 120 and 240 and closing at once, before loading ends, must leave the
    // window closed each round.
    for (int round = 0; round < 3; ++round) {
        auto w = makeWindow();
        w->openAt(round * 120);
        w->closeCommand();
        EXPECT_FALSE(w->isOpen());
    }
    auto w = makeWindow();
    w->openAt(0);
    w->seekFrame(300);
    // Destroyed in the middle of its work: the drawing thread is ended.
    w.reset();
}

}  // namespace kvm::preview
