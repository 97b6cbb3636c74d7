#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>

#include "core/board.h"
#include "ui/fonts.h"
#include "album/karaoke_rows.h"
#include "drawing/text_label.h"
#include "album/media_rows.h"
#include "lyrics/karaoke_overlay.h"
#include "lyrics/karaoke_song.h"
#include "test_support.h"

namespace kvm {

namespace {

const QString kMusic = QStringLiteral("ListView_daoru_yinyue");
const QSize kFrame(1920, 1080);

// Lines 1-3 sung at 1, 2 and 4 seconds; line 1 has a bracketed word.
const QByteArray kThreeLines =
    "karaoke.songname := 'test';\n"
    "karaoke.add('00:01.000', '00:02.000', '甜蜜[Hi]', '200,400,400');\n"
    "karaoke.add('00:02.000', '00:03.500', '你好', '500,500');\n"
    "karaoke.add('00:04.000', '00:05.000', '再见', '500,500');\n";

// Pixels of the line's own colour (white) and of the sung colour (blue).
struct Colours {
    int white = 0;
    int blue = 0;
};
Colours count(const QImage& image, const QRect& area) {
    Colours c;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) > 128 && qGreen(p) > 128 && qBlue(p) > 128) ++c.white;
            if (qBlue(p) > 128 && qRed(p) < 64 && qGreen(p) < 64) ++c.blue;
        }
    }
    return c;
}

QImage paintOn(KaraokeOverlay& overlay, const QColor& background) {
    QImage frame(kFrame, QImage::Format_RGB32);
    frame.fill(background);
    QPainter p(&frame);
    overlay.paint(p);
    return frame;
}

Colours paintAndCount(KaraokeOverlay& overlay, const QRect& area) { return count(paintOn(overlay, Qt::black), area); }

// Bounding box of the pixels of an area that pass a test.
template <typename Test>
QRect boxOf(const QImage& image, const QRect& area, Test test) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}
bool isWhite(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; }
bool isBlue(QRgb p) { return qBlue(p) > 128 && qRed(p) < 64 && qGreen(p) < 64; }
bool isDark(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

}  // namespace

class KaraokeOverlayTest : public ::testing::Test {
protected:
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board production{QStringLiteral("TfrmMain")};

    void SetUp() override { mapChineseFontFaces(); }

    void addSong(int seconds) {
        Table& music = main.table(kMusic);
        music.addRow(audio::musicRowCells(music.count() + 1, pf.path("song.mp3"), seconds * 1000LL));
    }
    void addKaraoke(const QString& name, const QByteArray& text) {
        if (!text.isNull()) pf.write(name, text);
        Table& karaoke = main.table(audio::kKaraokeTable);
        karaoke.addRow(audio::kscRowCells(karaoke.count() + 1, pf.path(name)));
    }
    KaraokeOverlay make(QStringList* problems = nullptr) {
        return KaraokeOverlay(production,
                              readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), kFrame.width(), problems),
                              kFrame);
    }
};

TEST_F(KaraokeOverlayTest, RowLooksAndLayoutScaleFromThePanelToTheFrame) {
    const KaraokeLayout l = karaokeLayout(1920, 1080);
    EXPECT_EQ(l.aLeft, 180);
    EXPECT_EQ(l.aTop, 811);  // 338 x 1080 / 450
    EXPECT_EQ(l.bTop, 931);
    QStringList row = audio::kscRowCells(1, "/k.ksc");
    row[audio::kKscItalic] = "T";
    const KaraokeStyle s = karaokeStyleOfRow(row, 1920);
    EXPECT_EQ(s.size, 60);
    EXPECT_TRUE(s.font.bold());
    EXPECT_TRUE(s.font.italic());
    EXPECT_EQ(s.colour, QColor(Qt::white));
    EXPECT_EQ(s.sungColour, QColor(0, 0, 255));
}

TEST_F(KaraokeOverlayTest, SungColourGrowsAcrossTheLineUnitByUnit) {
    addSong(10);
    addKaraoke("a.ksc", kThreeLines);
    KaraokeOverlay overlay = make();
    overlay.step(1);  // 00:00: line 1 appears on line A
    const KaraokeOverlay::DisplayLine& a = overlay.line('A');
    ASSERT_TRUE(a.base.shown);
    EXPECT_EQ(a.base.text, QStringLiteral("甜蜜Hi     "));
    EXPECT_EQ(a.base.rect.topLeft(), QPoint(180, 811));
    EXPECT_FALSE(a.sung.shown);
    const QRect area = a.base.rect;
    const QImage unsungFrame = paintOn(overlay, Qt::black);
    const Colours unsung = count(unsungFrame, area);
    EXPECT_GT(unsung.white, 2000);
    EXPECT_EQ(unsung.blue, 0);

    for (int f = 2; f <= 24; ++f) overlay.step(f);
    EXPECT_FALSE(overlay.colouring());
    // 00:01: the line is sung; 200 ms is 5 frames, 400 ms 10 frames.
    std::vector<Colours> seen;
    std::vector<int> widths;
    for (int f = 25; f <= 49; ++f) {
        overlay.step(f);
        // The glyph pixels still in the line's own colour (the rim of the
        // sung colour is white as well, but lies outside the glyphs).
        const QImage frame = paintOn(overlay, Qt::black);
        Colours c = count(frame, area);
        c.white = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (isWhite(unsungFrame.pixel(x, y)) && isWhite(frame.pixel(x, y))) ++c.white;
        seen.push_back(c);
        widths.push_back(overlay.line('A').sung.rect.width());
    }
    ASSERT_TRUE(overlay.line('A').sung.shown);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].blue, seen[i - 1].blue) << i;
        EXPECT_LE(seen[i].white, seen[i - 1].white + 50) << i;
    }
    // Each unit's colour ends where its glyphs end: after 5 frames the sung
    // part is exactly one 60-point (80-pixel) character wide.
    EXPECT_EQ(widths[4], 80);
    EXPECT_LT(seen[2].blue, seen[4].blue);
    EXPECT_LT(seen[4].blue, seen[14].blue);
    // The last unit finishes within its 10 frames and the line is done.
    const int hi = QFontMetrics(karaokeStyleOfRow(audio::kscRowCells(1, ""), 1920).font).horizontalAdvance("Hi");
    EXPECT_GE(widths[24], 160 + hi);
    EXPECT_FALSE(overlay.colouring());
    EXPECT_EQ(production.text("Edit_ksc_gundong_kaiguan"), QString());
    EXPECT_GT(seen.back().blue, unsung.white * 8 / 10);
    // Every glyph pixel of the line is now in the sung colour: no trace of
    // the line's own colour is left inside the glyphs.
    const QImage sungFrame = paintOn(overlay, Qt::black);
    int glyph = 0, turned = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isWhite(unsungFrame.pixel(x, y))) continue;
            ++glyph;
            if (isBlue(sungFrame.pixel(x, y))) ++turned;
        }
    }
    EXPECT_GT(turned, glyph * 95 / 100) << turned << " of " << glyph;
}

TEST_F(KaraokeOverlayTest, LinesStartingWithinTheFirstSecondAppearOnceAndColourInWithoutResets) {
    // The first line is sung from 00:00.300, the second from 00:01.500: both
    // appear at "00:00". The second song's clock stays at "00:00" for two
    // seconds.
    const QByteArray early = "karaoke.add('00:00.300', '00:01.500', '一二三', '400,400,400');\n"
                             "karaoke.add('00:01.500', '00:02.500', '四五', '500,500');\n";
    addSong(4);
    addSong(4);
    addKaraoke("1.ksc", early);
    addKaraoke("2.ksc", early);
    KaraokeOverlay overlay = make();
    int done = 0;
    for (int song = 1; song <= 2; ++song) {
        SCOPED_TRACE(song);
        const int first = done + 1;
        const KaraokeOverlay::DisplayLine& a = overlay.line('A');
        const KaraokeOverlay::DisplayLine& b = overlay.line('B');
        int lastBlue = -1, lastWidth = -1;
        // Line 1 is coloured in until line 2 starts at 00:01 (frame 25, or
        // 49 for the second song); after that it stays complete.
        const int until = first - 1 + (song == 1 ? 40 : 64);
        while (done < until) {
            overlay.step(++done);
            ASSERT_EQ(overlay.song(), song) << done;
            ASSERT_TRUE(a.base.shown) << done;
            EXPECT_EQ(a.base.text, QStringLiteral("一二三     ")) << done;
            if (done > first) {
                ASSERT_TRUE(b.base.shown) << done;
                EXPECT_EQ(b.base.text, QStringLiteral("四五     ")) << done;
            }
            const int blue = count(paintOn(overlay, Qt::black), a.base.rect).blue;
            EXPECT_GE(blue, lastBlue) << done;
            EXPECT_GE(a.sung.rect.width(), lastWidth) << done;
            lastBlue = blue;
            lastWidth = a.sung.rect.width();
        }
        // Three 80-pixel characters are sung.
        EXPECT_GE(a.sung.rect.width(), 240);
        EXPECT_TRUE(b.sung.shown);
        EXPECT_GT(lastBlue, 3000);
        while (done < first - 1 + 100) overlay.step(++done);
    }
}

TEST_F(KaraokeOverlayTest, DurationEntriesBeyondTheUnitsOnlyTakeTime) {
    // Two units and four entries of 5 frames: the line is fully sung after
    // 10 frames and stays so while the extra entries run out.
    addSong(10);
    addKaraoke("a.ksc", "karaoke.add('00:01.000', '00:02.000', '一二', '200,200,200,200');\n");
    KaraokeOverlay overlay = make();
    for (int f = 1; f <= 24; ++f) overlay.step(f);
    const KaraokeOverlay::DisplayLine& a = overlay.line('A');
    int fullBlue = 0;
    for (int f = 25; f <= 60; ++f) {
        overlay.step(f);
        const int blue = count(paintOn(overlay, Qt::black), a.base.rect).blue;
        if (f >= 34) {
            EXPECT_GE(a.sung.rect.width(), 160) << f;
            EXPECT_GE(blue, fullBlue) << f;
        }
        fullBlue = std::max(fullBlue, blue);
    }
    EXPECT_FALSE(overlay.colouring());
    EXPECT_GT(fullBlue, 1200);
}

TEST_F(KaraokeOverlayTest, LinesHaveARimOfTheirContrastColour) {
    addSong(10);
    addKaraoke("a.ksc", kThreeLines);
    KaraokeOverlay overlay = make();
    for (int f = 1; f <= 10; ++f) overlay.step(f);
    const QRect area = overlay.line('A').base.rect.adjusted(-20, -20, 20, 20);
    // White lines get a black rim: over grey it shows on every side of the
    // glyphs, also above and left of them where the shadow never falls.
    const QImage grey = paintOn(overlay, QColor(128, 128, 128));
    const QRect white = boxOf(grey, area, isWhite);
    const QRect dark = boxOf(grey, area, isDark);
    ASSERT_FALSE(white.isEmpty());
    EXPECT_LE(dark.left(), white.left() - 3);
    EXPECT_LE(dark.top(), white.top() - 3);

    // The blue of the sung part gets a white rim that reads over black.
    for (int f = 11; f <= 60; ++f) overlay.step(f);
    ASSERT_TRUE(overlay.line('A').sung.shown);
    const QImage black = paintOn(overlay, Qt::black);
    const QRect blue = boxOf(black, area, isBlue);
    const QRect rim = boxOf(black, area, isWhite);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_LE(rim.left(), blue.left() - 3);
    EXPECT_LE(rim.top(), blue.top() - 3);
    EXPECT_GE(rim.bottom(), blue.bottom() + 3);
    EXPECT_GT(count(black, area).white, count(black, area).blue / 4);
}

TEST_F(KaraokeOverlayTest, DisplayLinesDoNotOverlapAndTheirAreaHoldsThem) {
    addSong(10);
    addKaraoke("a.ksc", kThreeLines);
    // The row's size is that of the 800-pixel panel: 40 makes lines taller
    // than the model's spacing.
    const std::pair<QSize, const char*> cases[] = {{{1920, 1080}, "25"}, {{1920, 1080}, "40"}, {{720, 576}, "25"},
                                                   {{720, 576}, "40"},   {{352, 240}, "25"},   {{352, 240}, "40"}};
    for (const auto& [frame, size] : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(frame.width()).arg(QLatin1String(size)).toStdString());
        main.table(audio::kKaraokeTable).setCell(0, audio::kKscSize, QString::fromLatin1(size));
        KaraokeOverlay overlay(production,
                               readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), frame.width(), nullptr),
                               frame);
        for (int f = 1; f <= 30; ++f) overlay.step(f);
        const QRect a = overlay.line('A').base.rect;
        const QRect b = overlay.line('B').base.rect;
        ASSERT_TRUE(overlay.line('B').base.shown);
        // Lines of any length: line A's label ends above line B's.
        EXPECT_LT(a.bottom(), b.top());
        EXPECT_TRUE(overlay.area().contains(a));
        EXPECT_TRUE(overlay.area().contains(b));
        EXPECT_LE(overlay.area().bottom(), frame.height() - 1);
    }
}

TEST_F(KaraokeOverlayTest, LinesTakeTurnsOnTheTwoDisplayLinesAndLeaveAfterTheLast) {
    addSong(10);
    addKaraoke("a.ksc", kThreeLines);
    KaraokeOverlay overlay = make();
    int done = 0;
    auto stepTo = [&](int frame) {
        while (done < frame) overlay.step(++done);
    };
    stepTo(25);  // 00:01: line 1 is sung and line 2 appears on line B in the same frame
    const KaraokeOverlay::DisplayLine& a = overlay.line('A');
    const KaraokeOverlay::DisplayLine& b = overlay.line('B');
    EXPECT_TRUE(a.sung.shown);
    ASSERT_TRUE(b.base.shown);
    EXPECT_EQ(b.base.text, QStringLiteral("你好     "));
    EXPECT_EQ(b.base.rect.top(), 931);
    EXPECT_EQ(b.base.rect.right() + 1, 1920 - 20);
    EXPECT_FALSE(b.sung.shown);

    stepTo(50);  // 00:02: line 2 is sung; line 1 is complete
    EXPECT_TRUE(b.sung.shown);
    EXPECT_EQ(a.sung.rect.width(), a.base.rect.width());
    EXPECT_EQ(production.text("Edit_hang"), QStringLiteral("1"));
    EXPECT_EQ(production.text("Edit_ksc_gundong"), QStringLiteral("00:02"));

    stepTo(75);  // 00:03: line 3 takes line A over, not yet sung
    EXPECT_EQ(a.base.text, QStringLiteral("再见     "));
    EXPECT_FALSE(a.sung.shown);
    EXPECT_EQ(a.sung.rect.width(), 11);
    EXPECT_TRUE(b.base.shown);

    stepTo(149);
    EXPECT_TRUE(a.base.shown);
    stepTo(150);  // 00:06: the second after the last line's end
    for (const auto* l : {&a.base, &a.sung, &b.base, &b.sung}) {
        EXPECT_FALSE(l->shown);
        EXPECT_TRUE(l->text.isEmpty());
    }
    EXPECT_EQ(paintAndCount(overlay, QRect(QPoint(0, 0), kFrame)).white, 0);
}

// Draws the display lines straight onto the frame, each label clipped to its
// sung width, as the overlay's pictures of them must look.
QImage paintDirectly(const KaraokeOverlay& overlay, const KaraokeStyle& style, const QColor& background) {
    QImage frame(kFrame, QImage::Format_RGB32);
    frame.fill(background);
    QPainter p(&frame);
    for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
        const KaraokeOverlay::DisplayLine& d = overlay.line(letter);
        const int rim = audio::outlineWidthFor(d.font);
        if (d.base.shown) {
            p.save();
            if (d.sung.shown) {
                const int left = d.sung.rect.right() + 1;
                p.setClipRect(QRect(left, 0, std::max(0, 1920 - left), 1080));
            }
            audio::paintLabelText(p, d.font, style.colour, d.base.rect, d.base.text,
                                  {audio::outlineColourFor(style.colour), rim});
            p.restore();
        }
        if (d.sung.shown)
            audio::paintLabelText(p, d.font, style.sungColour, d.sung.rect, d.sung.text,
                                  {audio::outlineColourFor(style.sungColour), rim});
    }
    return frame;
}

TEST_F(KaraokeOverlayTest, LinesFarWiderThanTheFrameLookAsIfDrawnDirectly) {
    // Two lines of one bracketed word of 100 characters, which no break
    // can fit into the frame: line A runs far off the right edge, line B
    // (right-aligned) far off the left one. At 400 characters only the
    // glyphs near the picture are drawn, which must not show.
    for (const int units : {100, 400}) {
    SCOPED_TRACE(units);
    main.table(kMusic).clear();
    main.table(audio::kKaraokeTable).clear();
    QString text;
    for (int i = 0; i < units; ++i) text += QString(QChar(0x4e00 + i * 7));
    const QByteArray ksc = QStringLiteral("karaoke.add('00:01.000', '00:05.000', '[%1]', '%2');\n"
                                          "karaoke.add('00:05.000', '00:09.000', '[%1]', '%2');\n")
                               .arg(text, QString::number(units * 40))
                               .toUtf8();
    addSong(12);
    addKaraoke(units == 100 ? "long.ksc" : "longer.ksc", ksc);
    KaraokeOverlay overlay = make();
    const KaraokeStyle style = karaokeStyleOfRow(audio::kscRowCells(1, ""), 1920);
    int done = 0;
    for (int frame : {24, 40, 126, 140, 200}) {
        while (done < frame) overlay.step(++done);
        const QImage cached = paintOn(overlay, QColor(90, 140, 60));
        const QImage direct = paintDirectly(overlay, style, QColor(90, 140, 60));
        int differing = 0, worst = 0;
        for (int y = 0; y < kFrame.height(); ++y) {
            for (int x = 0; x < kFrame.width(); ++x) {
                const QRgb a = cached.pixel(x, y), b = direct.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                if (d > 0) ++differing;
            }
        }
        // Blending a picture of the line instead of its glyphs rounds once
        // more, nothing else.
        EXPECT_LE(worst, 2) << "frame " << frame;
        const Colours c = count(direct, QRect(QPoint(0, 0), kFrame));
        EXPECT_GT(c.white + c.blue, 20000) << "frame " << frame;
        EXPECT_LT(differing, (c.white + c.blue) / 2) << "frame " << frame;
    }
    EXPECT_TRUE(overlay.line('B').sung.shown);
    }
}

TEST_F(KaraokeOverlayTest, LaterSongsStartTwentyFourFramesLateAndSongsWithoutKaraokeShowNone) {
    addSong(2);
    addSong(2);
    addSong(2);
    const QByteArray oneLine = "karaoke.add('00:01.000', '00:01.800', '%1', '400,400');\n";
    addKaraoke("1.ksc", QByteArray(oneLine).replace("%1", "一二"));
    addKaraoke("2.ksc", QByteArray(oneLine).replace("%1", "三四"));
    KaraokeOverlay overlay = make();
    int done = 0;
    auto stepTo = [&](int frame) {
        while (done < frame) overlay.step(++done);
    };
    stepTo(25);
    EXPECT_TRUE(overlay.colouring());
    stepTo(50);  // song 1 is over: song 2 starts at -24 and its line appears at once
    EXPECT_EQ(overlay.song(), 2);
    EXPECT_EQ(overlay.songFrames(), -24);
    EXPECT_EQ(overlay.clock(), QStringLiteral("00:00"));
    EXPECT_EQ(overlay.line('A').base.text, QStringLiteral("三四     "));
    EXPECT_FALSE(overlay.line('A').sung.shown);
    EXPECT_EQ(production.text("Edit_ksc_xuhao_leijia"), QStringLiteral("2"));
    stepTo(98);
    EXPECT_FALSE(overlay.colouring());
    stepTo(99);  // 24 + 25 frames into the song
    EXPECT_TRUE(overlay.colouring());
    EXPECT_EQ(overlay.clock(), QStringLiteral("00:01"));

    stepTo(124);  // song 2 is over; song 3 has no karaoke row
    EXPECT_EQ(overlay.song(), 3);
    const KaraokeOverlay::DisplayLine last = overlay.line('A');
    stepTo(300);
    EXPECT_EQ(overlay.line('A').base.text, last.base.text);  // what was shown last stays
    EXPECT_EQ(overlay.line('A').sung.rect, last.sung.rect);
    EXPECT_EQ(overlay.clock(), QStringLiteral("00:02"));
}

TEST_F(KaraokeOverlayTest, UnreadableFilesAndLinesAreReportedAndTheRestPlays) {
    addSong(10);
    addSong(10);
    addKaraoke("gone.ksc", QByteArray());
    addKaraoke("b.ksc", "karaoke.add('00:01.000', '00:02.000', '[ab', '500');\n" + kThreeLines);
    QStringList problems;
    const std::vector<KaraokeSong> songs =
        readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), 1920, &problems);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains("gone.ksc"));
    EXPECT_TRUE(problems[1].contains("b.ksc"));
    EXPECT_TRUE(problems[1].contains(QStringLiteral("第 1 行")));
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_TRUE(songs[0].file.lines.empty());
    EXPECT_EQ(songs[1].file.lines.size(), 3u);
    EXPECT_EQ(songs[1].measures.size(), 3u);
}

// A line colours from the first frame at or after its written start, not
// from the start of its second; a unit of 0 ms takes no frame, so the units
// after it keep their time.
TEST_F(KaraokeOverlayTest, LinesColourFromTheirExactStartAndZeroUnitsTakeNoFrame) {
    addSong(10);
    addKaraoke("a.ksc", "karaoke.add('00:04.800', '00:06.000', '一二三', '200,0,200');\n");
    KaraokeOverlay overlay = make();
    const KaraokeOverlay::DisplayLine& a = overlay.line('A');
    for (int f = 1; f <= 119; ++f) overlay.step(f);  // 4.76 s
    ASSERT_TRUE(a.base.shown);
    EXPECT_FALSE(a.sung.shown);
    EXPECT_FALSE(overlay.colouring());
    overlay.step(120);  // 4.80 s
    EXPECT_TRUE(a.sung.shown);
    EXPECT_TRUE(overlay.colouring());
    // 200 ms is 5 frames: the first unit is done with frame 124, the second
    // is coloured at once in frame 125 and the third is done with frame 129.
    for (int f = 121; f <= 125; ++f) overlay.step(f);
    EXPECT_GE(a.sung.rect.width(), 160);
    EXPECT_TRUE(overlay.colouring());
    for (int f = 126; f <= 129; ++f) overlay.step(f);
    EXPECT_FALSE(overlay.colouring());
    EXPECT_GE(a.sung.rect.width(), 240);
}

// An LRC file that times its words, imported as karaoke, colours frame by
// frame exactly as the KSC file of the same timing does.
TEST_F(KaraokeOverlayTest, WordTimedLrcColoursAsTheSameKscDoes) {
    addSong(10);
    addSong(10);
    addKaraoke("a.ksc", "karaoke.add('00:01.300', '00:02.300', '甜蜜[Hi]', '200,400,400');\n"
                        "karaoke.add('00:02.500', '00:03.700', '你[好 ]', '600,600');\n"
                        "karaoke.add('00:04.000', '00:05.000', '再见', '0,1000');\n");
    addKaraoke("a.lrc", "[ti:test]\n"
                        "[00:01.30]<00:01.30>甜<00:01.50>蜜<00:01.90>Hi<00:02.30>\n"
                        "[00:02.50]<00:02.50>你<00:03.10>好 <00:03.70>\n"
                        "[00:04.00]<00:04.00><00:04.00>再<00:04.00>见<00:05.00>\n");
    QStringList problems;
    std::vector<KaraokeSong> songs = readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), kFrame.width(), &problems);
    ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    ASSERT_EQ(songs.size(), 2u);
    ASSERT_EQ(songs[1].file.lines.size(), 3u);
    // Each song on its own, so both clocks start alike.
    std::vector<KaraokeSong> ksc{songs[0]}, lrc{songs[1]};
    Board other{QStringLiteral("TfrmMain")};
    KaraokeOverlay fromKsc(production, ksc, kFrame);
    KaraokeOverlay fromLrc(other, lrc, kFrame);
    for (int f = 1; f <= 150; ++f) {
        fromKsc.step(f);
        fromLrc.step(f);
        for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
            const KaraokeOverlay::DisplayLine& k = fromKsc.line(letter);
            const KaraokeOverlay::DisplayLine& l = fromLrc.line(letter);
            ASSERT_EQ(k.base.text, l.base.text) << f;
            ASSERT_EQ(k.base.shown, l.base.shown) << f;
            ASSERT_EQ(k.base.rect, l.base.rect) << f;
            ASSERT_EQ(k.sung.shown, l.sung.shown) << f;
            ASSERT_EQ(k.sung.rect, l.sung.rect) << f;
        }
        ASSERT_EQ(fromKsc.colouring(), fromLrc.colouring()) << f;
        if (f == 90) EXPECT_EQ(fromLrc.line('B').base.text, QStringLiteral("你好      "));
    }
}

// Where each line of a song is, frame by frame: a display line holds its
// line until that line is sung to its end, and no line shows any sung
// colour before its written start.
struct Shown {
    QString text;
    bool sung = false;  // any of it in the sung colour
    bool done = false;  // all of it
};

TEST_F(KaraokeOverlayTest, LinesStayUntilSungAndColourOnlyWhenSung) {
    struct Case {
        const char* what;
        const char* file;
        QByteArray text;
        // Frame, display line, the line it shows (start of its text) and
        // whether it has started to colour.
        struct Check {
            int frame;
            char letter;
            const char* shows;
            bool sung;
        };
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {"a word-timed line put up while the other display line is being sung",
         "short.lrc",
         "[00:01.50]<00:01.50>one<00:02.50>\n"
         "[00:03.32]<00:03.32>let<00:04.32>\n"
         "[00:04.33]<00:04.33>go<00:04.58>\n"
         "[00:04.58]<00:04.58>world<00:05.27> well<00:06.46> well<00:09.00> shot<00:09.50>\n",
         {{76, 'B', "let", false},      // 3.04 s: "let" waits to be sung
          {82, 'B', "let", false},
          {83, 'B', "let", true},       // 3.32 s
          {107, 'B', "let", true},      // sung to its end
          {108, 'B', "world", false},   // 4.32 s: its display line is free
          {109, 'A', "go", true},
          {114, 'B', "world", false},
          {115, 'B', "world", true}}},  // 4.58 s
        {"a long line holds its display line past the next one's second",
         "long.ksc",
         "karaoke.add('00:15.000', '00:17.750', '一二三', '1000,1000,750');\n"
         "karaoke.add('00:16.500', '00:18.000', '四五', '750,750');\n"
         "karaoke.add('00:18.200', '00:19.000', '六七', '400,400');\n",
         {{425, 'A', "一二三", true},  // 17.00 s: "六七" is due, but line A is being sung
          {443, 'A', "一二三", true},
          {444, 'A', "六七", false},   // 17.76 s
          {455, 'A', "六七", true},
          {455, 'B', "四五", true}}},
        {"a line takes the other display line when that one is free first",
         "other.ksc",
         "karaoke.add('00:01.000', '00:04.000', '一二三', '1000,1000,1000');\n"
         "karaoke.add('00:01.500', '00:02.000', '四', '500');\n"
         "karaoke.add('00:03.000', '00:03.500', '五', '500');\n",
         {{49, 'B', "四", true},
          {50, 'B', "五", false},  // 2.00 s, "一二三" still sung on line A
          {50, 'A', "一二三", true},
          {75, 'B', "五", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.table(kMusic).clear();
        main.table(audio::kKaraokeTable).clear();
        addSong(20);
        addKaraoke(c.file, c.text);
        QStringList problems;
        std::vector<KaraokeSong> songs =
            readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), kFrame.width(), &problems);
        ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        // The first frame of each line's singing, by its text.
        std::map<QString, int> startFrame;
        for (const audio::KscLine& l : songs[0].file.lines)
            startFrame[l.processedText + QStringLiteral("     ")] = int((l.startMs + 39) / 40);
        KaraokeOverlay overlay(production, songs, kFrame);
        Shown before[2];
        size_t next = 0;
        for (int f = 1; f <= 475; ++f) {
            overlay.step(f);
            for (int slot = 0; slot < 2; ++slot) {
                const KaraokeOverlay::DisplayLine& d = overlay.line(slot == 0 ? 'A' : 'B');
                Shown now;
                if (d.base.shown) {
                    now.text = d.base.text;
                    now.sung = d.sung.shown;
                    now.done = d.sung.shown && d.sung.rect.width() >= d.base.rect.width();
                }
                if (now.sung) EXPECT_GE(f, startFrame.at(now.text)) << "frame " << f << " " << now.text.toStdString();
                if (!before[slot].text.isEmpty() && now.text != before[slot].text && !now.text.isEmpty())
                    EXPECT_TRUE(before[slot].done) << "frame " << f << ": " << before[slot].text.toStdString()
                                                   << " replaced before it was sung";
                before[slot] = now;
            }
            while (next < c.checks.size() && c.checks[next].frame == f) {
                const auto& check = c.checks[next++];
                const KaraokeOverlay::DisplayLine& d = overlay.line(QLatin1Char(check.letter));
                EXPECT_TRUE(d.base.shown) << "frame " << f;
                EXPECT_TRUE(d.base.text.startsWith(QString::fromUtf8(check.shows)))
                    << "frame " << f << " line " << check.letter << " shows " << d.base.text.toStdString();
                EXPECT_EQ(d.sung.shown, check.sung) << "frame " << f << " line " << check.letter;
                if (!check.sung) {
                    const Colours drawn = count(paintOn(overlay, Qt::black), d.base.rect);
                    EXPECT_EQ(drawn.blue, 0) << "frame " << f;
                }
            }
        }
        EXPECT_EQ(next, c.checks.size());
    }
}

// The sung colour of a line put up late keeps to its own timing: at 6 s
// "world" (4.58-5.27 s) is sung and the first " well" (5.27-6.46 s) more
// than half.
TEST_F(KaraokeOverlayTest, ALineUpLateColoursByItsOwnTimeInTheFrame) {
    addSong(12);
    addKaraoke("short.lrc", "[00:01.50]<00:01.50>one<00:02.50>\n"
                            "[00:03.32]<00:03.32>let<00:04.32>\n"
                            "[00:04.33]<00:04.33>go<00:04.58>\n"
                            "[00:04.58]<00:04.58>world<00:05.27> well<00:06.46> well<00:09.00> shot<00:09.50>\n");
    KaraokeOverlay overlay = make();
    const QFontMetrics metrics(karaokeStyleOfRow(audio::kscRowCells(1, ""), 1920).font);
    for (int f = 1; f <= 150; ++f) overlay.step(f);
    const KaraokeOverlay::DisplayLine& b = overlay.line('B');
    ASSERT_TRUE(b.base.text.startsWith(QStringLiteral("world well")));
    const QImage frame = paintOn(overlay, Qt::black);
    const QRect blue = boxOf(frame, b.base.rect, isBlue);
    ASSERT_FALSE(blue.isEmpty());
    const int left = b.base.rect.left();
    const int world = metrics.horizontalAdvance(QStringLiteral("world"));
    const int well = metrics.horizontalAdvance(QStringLiteral("world well"));
    EXPECT_GE(blue.right(), left + world + (well - world) / 2);
    EXPECT_LT(blue.right(), left + well);
}

// A line too wide for the frame is drawn smaller; one still too wide is cut
// between units into lines that follow each other. Every display line stays
// inside the frame, so the unit being sung is always seen.
TEST_F(KaraokeOverlayTest, LinesWiderThanTheFrameShrinkThenBreakBetweenUnits) {
    const auto lineOf = [](int units) {
        QString text;
        QStringList durations;
        for (int i = 0; i < units; ++i) {
            text += QChar(0x4e00 + 37 * i);
            durations << QStringLiteral("100");
        }
        return QStringLiteral("karaoke.add('00:01.000', '00:09.000', '%1', '%2');\n")
            .arg(text, durations.join(QLatin1Char(',')))
            .toUtf8();
    };
    const KaraokeStyle style = karaokeStyleOfRow(audio::kscRowCells(1, ""), 1920);
    struct Case {
        int units;
        int lines;
        bool smaller;
    } cases[] = {{15, 1, false}, {22, 1, true}, {40, 2, true}, {90, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        main.table(kMusic).clear();
        main.table(audio::kKaraokeTable).clear();
        addSong(20);
        addKaraoke(QStringLiteral("wide%1.ksc").arg(c.units), lineOf(c.units));
        std::vector<KaraokeSong> songs =
            readKaraokeSongs(main.table(kMusic), main.table(audio::kKaraokeTable), kFrame.width(), nullptr);
        const audio::KscFile& file = songs[0].file;
        ASSERT_EQ(int(file.lines.size()), c.lines);
        ASSERT_EQ(songs[0].fonts.size(), file.lines.size());
        EXPECT_EQ(songs[0].fonts[0].pixelSize() < style.font.pixelSize(), c.smaller);
        // The parts hold every unit once, each timed from its first unit.
        QStringList units;
        long long start = 1000;
        for (const audio::KscLine& l : file.lines) {
            EXPECT_EQ(l.startMs, start);
            start += 100LL * l.units.size();
            units += l.units;
        }
        EXPECT_EQ(units.size(), c.units);

        KaraokeOverlay overlay(production, songs, kFrame);
        int shown = 0;
        for (int f = 1; f <= 250; ++f) {
            overlay.step(f);
            for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
                const KaraokeOverlay::DisplayLine& d = overlay.line(letter);
                if (!d.base.shown) continue;
                ++shown;
                ASSERT_GE(d.base.rect.left(), 0) << f;
                ASSERT_LE(d.base.rect.right(), kFrame.width() - 1) << f;
            }
            // 100 ms a unit: the unit sung in this frame is on a display
            // line, coloured up to it.
            if (f * 40 < 1000) continue;
            const int sung = (f * 40 - 1000) / 100;
            if (sung >= c.units) continue;
            int before = 0;
            size_t part = 0;
            while (before + file.lines[part].units.size() <= sung) before += int(file.lines[part++].units.size());
            bool found = false;
            for (QChar letter : {QLatin1Char('A'), QLatin1Char('B')}) {
                const KaraokeOverlay::DisplayLine& d = overlay.line(letter);
                if (!d.base.shown || d.base.text != file.lines[part].processedText + QStringLiteral("     ")) continue;
                found = true;
                EXPECT_TRUE(d.sung.shown) << f;
                EXPECT_LE(d.sung.rect.right(), kFrame.width() - 1) << f;
            }
            EXPECT_TRUE(found) << "frame " << f << ": the part of unit " << sung << " is not shown";
        }
        EXPECT_GT(shown, 0);
    }
}

}  // namespace kvm
