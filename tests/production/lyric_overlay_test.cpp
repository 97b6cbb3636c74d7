/*
 * Tests the overlays that put song lyrics on album frames. The fixture fills the main board's
 * music and lyric tables, plus the karaoke table, and writes the lyric files into a test program
 * folder. The tests then build overlays either directly from readSongs or through
 * makeLyricOverlays, step them one frame at a time from frame 1, and check the label text, the
 * song clock, the position, and the light pixels painted on a black frame. The last two tests run
 * the overlays inside a FrameRenderer and read back the frame file it wrote. At 25 frames a
 * second, step 25 lands on 00:01.
 */
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/board.h"
#include "ui/fonts.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "album/karaoke_rows.h"
#include "lyrics/lyric_look.h"
#include "album/lyric_type.h"
#include "album/media_rows.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/frame_renderer.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/lyric_overlay.h"
#include "production/lyric_overlays.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

const QString kMusic = QStringLiteral("ListView_daoru_yinyue");
const QString kLyrics = QStringLiteral("ListView_daoru_LRC");
// Column indexes of the token cell in the music and lyric rows. A song and a lyric belong together
// when these cells hold the same token.
constexpr int kMusicToken = 6;
constexpr int kLyricToken = 4;

// A pixel counts as ink only when all three channels exceed 160. Anti-aliased edges that are
// darker are left out of both the count and the box.
bool whitish(QRgb p) { return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160; }

// Bounding box and count of the light pixels of a picture.
struct Ink {
    int count = 0;
    QRect box;
};
// The area is walked inclusively, from top() to bottom() and left() to right(). Each scan line is
// read as QRgb, so the image must be a 32-bit format such as Format_RGB32. If no pixel is light,
// the count is 0 and the box stays an empty QRect.
Ink lightInk(const QImage& image, const QRect& area) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!whitish(line[x])) continue;
            ++ink.count;
            // Uniting 1×1 rectangles grows the box to the tightest rectangle holding every light
            // pixel found so far.
            ink.box |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Paints one overlay onto a black frame of renderer size. Anything light in the result therefore
// comes from the overlay alone.
QImage paintOver(FrameOverlay& overlay) {
    QImage frame(FrameRenderer::kWidth, FrameRenderer::kHeight, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    overlay.paint(p);
    return frame;
}

}  // namespace

class LyricOverlayTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board production{QStringLiteral("TfrmMain")};

    void SetUp() override { mapChineseFontFaces(); }

    // Adds one row to the music table. The first cell is numbered count()+1. The length is passed
    // in milliseconds as a long long, so seconds*1000 cannot overflow int.
    void addSong(int seconds, const QString& token) {
        Table& music = main.table(kMusic);
        const int row = music.addRow(audio::musicRowCells(music.count() + 1, pf.path("song.mp3"), seconds * 1000LL));
        music.setCell(row, kMusicToken, token);
    }
    // A null text writes no file, so the row names a lyric file that does not exist. The returned
    // row index lets a test store a look on that lyric.
    int addLyric(const QString& name, const QByteArray& text, const QString& token) {
        if (!text.isNull()) pf.write(name, text);
        Table& lyrics = main.table(kLyrics);
        const int row = lyrics.addRow(audio::lyricRowCells(lyrics.count() + 1, pf.path(name)));
        lyrics.setCell(row, kLyricToken, token);
        return row;
    }
    // A null text here also leaves the karaoke file missing.
    void addKaraoke(const QString& name, const QByteArray& text) {
        if (!text.isNull()) pf.write(name, text);
        Table& karaoke = main.table(audio::kKaraokeTable);
        karaoke.addRow(audio::kscRowCells(karaoke.count() + 1, pf.path(name)));
    }
};

TEST_F(LyricOverlayTest, LyricOfASongIsTheLastLyricCarryingItsToken) {
    // Songs 0 to 3 carry t1, wu, t2, t3. Lyric rows 0 to 3 carry t1, t2, t1, wu.
    for (const char* token : {"t1", "wu", "t2", "t3"}) addSong(10, QString::fromLatin1(token));
    for (const char* token : {"t1", "t2", "t1", "wu"}) addLyric("x.lrc", QByteArray(), QString::fromLatin1(token));
    // Song t1 gets row 2, the later of rows 0 and 2. Song wu gets -1 even though lyric row 3
    // carries wu. Song t2 gets row 1, and t3 has no match.
    const int expected[] = {2, -1, 1, -1};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(lyricRowOfSong(main.table(kMusic), main.table(kLyrics), s), expected[s]) << s;
    // A song index past the last song also gives -1.
    EXPECT_EQ(lyricRowOfSong(main.table(kMusic), main.table(kLyrics), 4), -1);
}

TEST_F(LyricOverlayTest, EachSongShowsItsLinesByItsOwnClock) {
    // Songs of 2, 3 and 3 seconds; the first and the last share one lyric,
    // the middle one has none.
    addSong(2, "a");
    addSong(3, "wu");
    addSong(3, "a");
    // Line one is at 00:01.00, which is frame 25. Line two is at 00:02.50, which is frame 62.5 and
    // so first shows on frame 63. The 2-second song ends at frame 50, so its second line never
    // appears.
    addLyric("shared.lrc", "[ti:Shared]\n[00:01.00]第一句\n[00:02.50]第二句\n", "a");
    QStringList problems;
    // With a null problems pointer allowed elsewhere, passing one here lets the test prove that a
    // song without a lyric is not reported as a problem.
    LyricOverlay overlay(main, production, LyricOverlay::readSongs(main.table(kMusic), main.table(kLyrics), &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(production.text("Edit_lrc_kaiguan"), QStringLiteral("kaishi"));

    struct Expect {
        int step;
        const char* text;
        int song;
        int songFrames;
    } table[] = {
        {1, "", 0, 1},          // nothing before the first line
        {24, "", 0, 24},        //
        {25, "第一句", 0, 25},  // 00:01
        {49, "第一句", 0, 49},  //
        {50, "", 1, 0},         // the song is over after 需要帧数 frames
        {100, "", 1, 50},       // a song without a lyric
        {125, "", 2, 0},        //
        {149, "", 2, 24},       //
        {150, "第一句", 2, 25}, // the shared lyric starts again with its song
        {175, "第一句", 2, 50}, // 00:02.00
        {187, "第一句", 2, 62}, // 00:02.48
        {188, "第二句", 2, 63}, // 00:02.52, the first frame at or after 00:02.50
        {199, "第二句", 2, 74}, //
        {200, "", 3, 0},        // after the last song
        {400, "", 3, 0},
    };
    // Steps are taken one by one up to each row's step, so the overlay sees every frame in order,
    // as the renderer would feed it.
    int done = 0;
    for (const Expect& e : table) {
        while (done < e.step) overlay.step(++done);
        EXPECT_EQ(overlay.label().text, QString::fromUtf8(e.text)) << "step " << e.step;
        EXPECT_EQ(overlay.song(), e.song) << "step " << e.step;
        EXPECT_EQ(overlay.songFrames(), e.songFrames) << "step " << e.step;
    }
    // Song lengths of 50, 75 and 75 frames end at step 200. From then on the overlay reports song
    // 3 and no longer runs.
    EXPECT_FALSE(overlay.running());
    EXPECT_EQ(production.text("Edit_lrc_kaiguan"), QStringLiteral("tingzhi2"));
    EXPECT_EQ(production.text("Edit_shijian_lrc_num"), QStringLiteral("3"));
    EXPECT_EQ(production.text("Edit_shijian_lrc_0"), QStringLiteral("00:03"));
}

TEST_F(LyricOverlayTest, LineIsDrawnInItsLyricsLookOnTheFrame) {
    addSong(10, "a");
    const int lyric = addLyric("a.lrc", "[00:01.00]甜蜜蜜 - 我的电子相册\n[00:03.00]翻开那一本旧相册\n", "a");
    LyricOverlay overlay(main, production, LyricOverlay::readSongs(main.table(kMusic), main.table(kLyrics), nullptr));
    for (int f = 1; f <= 25; ++f) overlay.step(f);
    // Frame 25 is 00:01, so the first line is up, drawn in the default look.
    ASSERT_EQ(overlay.label().size, 37);

    // White bold, centred, its lowest row 10 pixels above the lower edge.
    const Ink centred = lightInk(paintOver(overlay), QRect(0, 0, 1920, 1080));
    // The label must sit in the bottom strip. Its top is below row 990, its lowest light row is at
    // or above 1070, and its left and right margins differ by at most 8 pixels.
    EXPECT_GT(centred.count, 3000);
    EXPECT_LE(centred.box.bottom(), 1070);
    EXPECT_GT(centred.box.top(), 990);
    // 1919 - right() is the width of the right margin, since the frame's last column is 1919.
    EXPECT_LE(std::abs(centred.box.left() - (1919 - centred.box.right())), 8);

    // A changed look shows with the next line.
    audio::LyricLook look;
    look.size = 20;
    look.horizontal = audio::HorizontalPlace::Left;
    look.vertical = audio::VerticalPlace::Top;
    // The look is stored after the first line is already up. Only the next line, at 00:03.00
    // (frame 75), picks it up.
    audio::storeLyricLook(main.table(kLyrics), lyric, look);
    for (int f = 26; f <= 75; ++f) overlay.step(f);
    ASSERT_EQ(overlay.label().text, QStringLiteral("翻开那一本旧相册"));
    const Ink topLeft = lightInk(paintOver(overlay), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(overlay.label().size, 74);
    EXPECT_GE(topLeft.box.left(), 10);
    EXPECT_LT(topLeft.box.left(), 30);
    EXPECT_GE(topLeft.box.top(), 10);
    EXPECT_LT(topLeft.box.bottom(), 130);
    // Going by the comment's figure of about 99 pixels a glyph, eight glyphs must be wider than
    // 640 pixels.
    EXPECT_GT(topLeft.box.width(), 8 * 80);  // eight glyphs of about 99 pixels
}

TEST_F(LyricOverlayTest, LyricTypeDecidesWhichOverlaysAreMade) {
    // One karaoke line from 00:01 to 00:02. The cases below add it zero or one time.
    const QByteArray ksc = "karaoke.add('00:01.000', '00:02.000', 'ab', '500,500');\n";
    struct Case {
        int karaoke;
        QString choice;
        bool karaokeLines, lrcLines;
    } cases[] = {
        {0, audio::kUseKaraoke, false, true},  // no karaoke files: LRC lines whatever the choice
        {1, audio::kUseKaraoke, true, false},  // karaoke only, also for songs without karaoke
        {1, audio::kUseLrc, false, true},
        {1, audio::kUseBoth, true, true},
    };
    addSong(10, "a");
    addSong(10, "wu");
    addLyric("a.lrc", "[00:01.00]x\n", "a");
    for (const Case& c : cases) {
        // The karaoke table is emptied before each case, so only that case's karaoke files count.
        main.table(audio::kKaraokeTable).clear();
        for (int k = 0; k < c.karaoke; ++k) addKaraoke("a.ksc", ksc);
        QStringList problems;
        const auto overlays = makeLyricOverlays(main, production, c.choice, &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        // makeLyricOverlays returns the karaoke overlay first and the LRC overlay last. The size
        // is the number of kinds expected.
        ASSERT_EQ(overlays.size(), size_t(c.karaokeLines) + size_t(c.lrcLines)) << c.choice.toStdString();
        // The karaoke lines lie under the LRC line.
        if (c.karaokeLines) EXPECT_NE(dynamic_cast<KaraokeOverlay*>(overlays.front().get()), nullptr);
        if (c.lrcLines) EXPECT_NE(dynamic_cast<LyricOverlay*>(overlays.back().get()), nullptr);
    }
    main.table(kMusic).clear();
    // With no songs at all, no overlay is made, even for the choice that asks for both.
    EXPECT_TRUE(makeLyricOverlays(main, production, audio::kUseBoth, nullptr).empty());
}

TEST_F(LyricOverlayTest, LrcLineKeepsALineHeightClearOfTheKaraokeLines) {
    addSong(4, "a");
    // Two 4-second songs share one lyric and one karaoke file. Song two runs from frame 100 to
    // frame 199.
    addSong(4, "a");
    const int lyric = addLyric("a.lrc", "[00:01.00]甜蜜蜜 - 我的电子相册\n", "a");
    addKaraoke("a.ksc",
               "karaoke.add('00:01.000', '00:02.000', '甜蜜蜜你笑得甜蜜蜜', '100,100,100,100,100,100,100,100,100');\n"
               "karaoke.add('00:02.000', '00:04.000', '好像花儿开在春风里', '100,100,100,100,100,100,100,100,100');\n");
    struct Case {
        audio::VerticalPlace place;
        int size;
        QString choice;
        bool movesUp;
    } cases[] = {
        {audio::VerticalPlace::Bottom, 10, audio::kUseBoth, true},
        {audio::VerticalPlace::Bottom, 40, audio::kUseBoth, true},
        {audio::VerticalPlace::Middle, 40, audio::kUseBoth, true},  // 149 points reach down to the karaoke lines
        {audio::VerticalPlace::Middle, 10, audio::kUseBoth, false},
        {audio::VerticalPlace::Top, 10, audio::kUseBoth, false},
        {audio::VerticalPlace::Bottom, 10, audio::kUseLrc, false},  // no karaoke lines: the line stays at the bottom
    };
    for (const Case& c : cases) {
        // The trace value packs the case as place*100 + size, e.g. 110 for place 1 and size 10, so
        // a failure names its case.
        SCOPED_TRACE(int(c.place) * 100 + c.size);
        audio::LyricLook look;
        look.vertical = c.place;
        look.size = c.size;
        audio::storeLyricLook(main.table(kLyrics), lyric, look);
        auto overlays = makeLyricOverlays(main, production, c.choice, nullptr);
        auto* lrc = dynamic_cast<LyricOverlay*>(overlays.back().get());
        ASSERT_NE(lrc, nullptr);
        // Only the both-kinds choice puts a karaoke overlay at the front. For LRC alone the
        // karaoke checks are skipped.
        auto* karaoke = c.choice == audio::kUseBoth ? dynamic_cast<KaraokeOverlay*>(overlays.front().get()) : nullptr;
        // Both karaoke lines are up in the first song and still up in the
        // second, after their song.
        for (int f = 1; f <= 175; ++f) {
            // Every overlay steps on every frame, the karaoke overlay first, in the order the
            // renderer would use.
            for (auto& o : overlays) o->step(f);
            // Frame 30 is 1.2 s into song one, just after its line at 1.00 s. Frame 175 is 3.0 s
            // into song two.
            if (f != 30 && f != 175) continue;
            const QRect line = lrc->label().rect;
            ASSERT_FALSE(line.isEmpty()) << f;
            // The unmoved rect is where the look alone would place the text on a 1920×1080 frame.
            // A different top means the overlay shifted the line to clear the karaoke lines.
            const QRect unmoved = audio::applyLyricLook(look, lrc->label().text, QSize(1920, 1080)).rect;
            EXPECT_EQ(line.top() != unmoved.top(), c.movesUp) << f;
            if (!karaoke) continue;
            ASSERT_TRUE(karaoke->line('A').base.shown && karaoke->line('B').base.shown) << f;
            for (const QRect& k : {karaoke->line('A').base.rect, karaoke->line('B').base.rect, karaoke->area()}) {
                // Clear means a gap of at least one line height on one side. The line's bottom
                // plus its height must be above the karaoke rect's top, or its top minus its
                // height must be below the rect's bottom.
                const bool above = line.bottom() + line.height() < k.top();
                const bool below = line.top() - line.height() > k.bottom();
                EXPECT_TRUE(above || below) << f << ": " << line.top() << "-" << line.bottom() << " against "
                                            << k.top() << "-" << k.bottom();
            }
            // Moving up must still leave the line at least 10 pixels below the top edge.
            EXPECT_GE(line.top(), 10);
        }
    }
}

TEST_F(LyricOverlayTest, FilesThatCannotBeOpenedAreNamedAndTheirSongsPlayWithoutLines) {
    addSong(2, "a");
    addSong(2, "b");
    // gone.lrc and gone.ksc are named in rows but never written. Song b's lyric exists.
    addLyric("gone.lrc", QByteArray(), "a");
    addLyric("b.lrc", "[00:01.00]second song\n", "b");
    addKaraoke("gone.ksc", QByteArray());
    QStringList problems;
    auto overlays = makeLyricOverlays(main, production, audio::kUseBoth, &problems);
    // Missing files still produce both overlays, and each missing file gives exactly one problem.
    ASSERT_EQ(overlays.size(), 2u);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems.join('\n').contains("gone.lrc"));
    EXPECT_TRUE(problems.join('\n').contains("gone.ksc"));
    auto* lyric = dynamic_cast<LyricOverlay*>(overlays.back().get());
    // Frame 75 is 1.0 s into song b, which starts at frame 50, so song b's line is up.
    for (int f = 1; f <= 75; ++f)
        for (auto& o : overlays) o->step(f);
    EXPECT_EQ(lyric->label().text, QStringLiteral("second song"));
    // The karaoke overlay whose file could not be read paints nothing at all.
    EXPECT_EQ(lightInk(paintOver(*overlays.front()), QRect(0, 0, 1920, 1080)).count, 0);
}

// The overlays in a real render: the line is in the frame file the encoder reads.
TEST_F(LyricOverlayTest, RenderedFramesCarryTheLine) {
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};
    test::makeOnePhotoAlbum(pf, main, window, paths);
    addSong(60, "a");
    addLyric("a.lrc", "[00:01.00]甜蜜蜜 - 我的电子相册\n", "a");

    FrameRenderer renderer(main, production, paths);
    // prepare must succeed before the overlays are attached. loadNextTemplate comes only after
    // they are in the renderer's list.
    ASSERT_TRUE(renderer.prepare()) << renderer.error().toStdString();
    QStringList problems;
    auto overlays = makeLyricOverlays(main, production, audio::kUseBoth, &problems);
    // The renderer holds raw pointers. The overlays vector keeps ownership and outlives every
    // renderFrame call.
    for (auto& o : overlays) renderer.overlays.push_back(o.get());
    ASSERT_TRUE(renderer.loadNextTemplate()) << renderer.error().toStdString();
    // The bottom 100 rows of a 1920×1080 frame, where the default look puts the line.
    const QRect band(0, 980, 1920, 100);
    auto frameInk = [&] {
        QImageReader reader(renderer.frameFile());
        // The format is taken from the file's bytes rather than from its name.
        reader.setDecideFormatFromContent(true);
        return lightInk(reader.read().convertToFormat(QImage::Format_RGB32), band).count;
    };
    for (int call = 1; call <= 25; ++call) ASSERT_TRUE(renderer.renderFrame());
    const int before = frameInk();
    // The step after frame 25 finds the line; the frame after that shows it.
    ASSERT_TRUE(renderer.renderFrame());
    EXPECT_GT(frameInk(), before + 2000);
}

// A rendered album: a line shows from the first frame at or after its
// stamp, and lines stamped alike are drawn one under the other, clear of
// the karaoke lines.
TEST_F(LyricOverlayTest, RenderedFramesShowLinesAtTheirExactTimeAndTranslationsTogether) {
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};
    test::makeOnePhotoAlbum(pf, main, window, paths);
    addSong(60, "a");
    addLyric("a.lrc", "[00:01.40]甜蜜蜜\n[00:02.00]Sweet as honey\n[00:02.00]甜蜜蜜你笑得甜蜜蜜\n", "a");
    // Karaoke lines from 2 s to 4 s. At 2.16 s the first one is shown.
    addKaraoke("a.ksc", "karaoke.add('00:02.000', '00:03.000', '好像花儿开在春风里', '100,100,100,100,100,100,100,100,100');\n"
                        "karaoke.add('00:03.000', '00:04.000', '开在春风里', '200,200,200,200,200');\n");

    FrameRenderer renderer(main, production, paths);
    ASSERT_TRUE(renderer.prepare()) << renderer.error().toStdString();
    QStringList problems;
    auto overlays = makeLyricOverlays(main, production, audio::kUseBoth, &problems);
    ASSERT_EQ(overlays.size(), 2u);
    auto* karaoke = dynamic_cast<KaraokeOverlay*>(overlays.front().get());
    auto* lyric = dynamic_cast<LyricOverlay*>(overlays.back().get());
    ASSERT_TRUE(karaoke && lyric);
    for (auto& o : overlays) renderer.overlays.push_back(o.get());
    ASSERT_TRUE(renderer.loadNextTemplate()) << renderer.error().toStdString();
    auto frame = [&] {
        QImageReader reader(renderer.frameFile());
        reader.setDecideFormatFromContent(true);
        return reader.read().convertToFormat(QImage::Format_RGB32);
    };
    // The LRC line keeps clear of the karaoke lines, so it is above them.
    const QRect lrcBand(0, 0, 1920, karaoke->area().top());
    // Call k writes frame k - 1, at (k - 1) x 40 ms.
    for (int call = 1; call <= 35; ++call) ASSERT_TRUE(renderer.renderFrame());
    EXPECT_LT(lightInk(frame(), lrcBand).count, 100) << "1.36 s";
    // Call 36 writes frame 35, which is exactly 1.40 s, so the first line must be in this frame.
    ASSERT_TRUE(renderer.renderFrame());
    EXPECT_GT(lightInk(frame(), lrcBand).count, 1000) << "1.40 s";
    EXPECT_EQ(lyric->labels().size(), 1u);

    // Call 55 writes frame 54, at 2.16 s, after both 00:02.00 lines.
    for (int call = 37; call <= 55; ++call) ASSERT_TRUE(renderer.renderFrame());  // 2.16 s
    ASSERT_EQ(lyric->labels().size(), 2u);
    // The labels keep file order: the line stamped first in the file is labels()[0] and sits above
    // the next one.
    const audio::LyricLabel& first = lyric->labels()[0];
    const audio::LyricLabel& second = lyric->labels()[1];
    EXPECT_EQ(first.text, QStringLiteral("Sweet as honey"));
    EXPECT_EQ(second.text, QStringLiteral("甜蜜蜜你笑得甜蜜蜜"));
    // The second line of a shared stamp is drawn smaller, in the same font family and colour, and
    // starts at or below the first line's bottom.
    EXPECT_LT(second.size, first.size);
    EXPECT_EQ(first.font.family(), second.font.family());
    EXPECT_EQ(first.colour, second.colour);
    EXPECT_GE(second.rect.top(), first.rect.bottom());
    ASSERT_TRUE(karaoke->line('A').base.shown);
    const QImage shown = frame();
    for (const audio::LyricLabel* label : {&first, &second}) {
        SCOPED_TRACE(label->text.toStdString());
        EXPECT_FALSE(label->rect.intersects(karaoke->area()));
        EXPECT_GT(lightInk(shown, label->rect).count, 500);
    }
    // The karaoke line is drawn too, below them.
    EXPECT_GT(lightInk(shown, karaoke->line('A').base.rect).count, 500);
}

}  // namespace kvm
