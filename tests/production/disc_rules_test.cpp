/*
 * Checks the pure rules behind disc production. They cover which output sizes each kind offers and
 * which one is the disc standard, and how long an album a disc holds, with its message when the
 * album is longer. They also cover where DVD chapters start and how they are written out, and how
 * image, folder and volume names and tool timeouts come from the album path. Each function is
 * called with fixed inputs and compared with exact results.
 */
#include <gtest/gtest.h>

#include "production/disc_chapters.h"
#include "production/disc_image.h"
#include "production/disc_standard.h"
#include "production/output_sizes.h"

namespace kvm {

// The disc kinds offer the disc player's size first and by default, in the
// TV system chosen; the sizes for computers follow as before.
TEST(DiscSizes, DiscKindsOfferTheStandardSizeFirstThenTheComputerSizes) {
    struct Case {
        const char* kind;
        const char* system;
        const char* quality;
        // first and last are the texts of the default size and the final size; count is how many
        // sizes are offered.
        const char* first;  // the default
        int count;
        const char* last;
    };
    const Case cases[] = {
        {"VCD", "PAL", "gaoqing_huazhi", "352 × 288 VCD光盘", 6, "1280 × 720 电脑播放"},
        {"VCD", "NTSC", "yiban_huazhi", "352 × 240 VCD光盘", 6, "1280 × 720 电脑播放"},
        {"SVCD", "PAL", "gaoqing_huazhi", "480 × 576 SVCD光盘", 9, "1920 × 1080 电脑播放"},
        {"SVCD", "NTSC", "gaoqing_huazhi", "480 × 480 SVCD光盘", 9, "1920 × 1080 电脑播放"},
        {"DVD", "PAL", "gaoqing_huazhi", "720 × 576 DVD光盘", 9, "1920 × 1080 电脑播放"},
        {"DVD", "NTSC", "yiban_huazhi", "720 × 480 DVD光盘", 6, "1280 × 720 电脑播放"},
        // The other kinds have no disc: unchanged, sizes without a purpose.
        {"AVI", "PAL", "gaoqing_huazhi", "1920 × 1080", 8, "1920 × 1080"},
        {"MP4", "NTSC", "gaoqing_huazhi", "1920 × 1080", 3, "1920 × 1080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.system + " " + c.quality);
        const QString kind = QString::fromLatin1(c.kind);
        const QualitySizes s = outputSizesFor(kind, QString::fromLatin1(c.quality), QString::fromLatin1(c.system));
        // VCD offers 6 sizes. SVCD and DVD offer 9 at high quality but 6 at ordinary quality.
        ASSERT_EQ(int(s.sizes.sizes.size()), c.count);
        const QSize chosen = s.sizes.sizes[size_t(s.sizes.defaultIndex)];
        // The disc label is shown only when the disc size comes first and is the default.
        EXPECT_EQ(outputSizeItemText(kind, chosen, s.discFirst && s.sizes.defaultIndex == 0), QString::fromUtf8(c.first));
        EXPECT_EQ(outputSizeItemText(kind, s.sizes.sizes.back(), false), QString::fromUtf8(c.last));
        EXPECT_EQ(isDiscStandardSize(kind, QString::fromLatin1(c.system), chosen), s.discFirst);
        // A computer size is never taken for the disc's.
        for (size_t i = 1; i < s.sizes.sizes.size(); ++i)
            EXPECT_FALSE(isDiscStandardSize(kind, QString::fromLatin1(c.system), s.sizes.sizes[i]));
    }
    // SECAM has no disc standard size.
    EXPECT_FALSE(discStandardSize(QStringLiteral("DVD"), QStringLiteral("SECAM")));
    // The PAL DVD size does not count as the NTSC one.
    EXPECT_FALSE(isDiscStandardSize(QStringLiteral("DVD"), QStringLiteral("NTSC"), QSize(720, 576)));
}

TEST(DiscSizes, AnAlbumLongerThanTheDiscIsToldBeforeProduction) {
    // VCD packs take 75 sectors a second of an 80-minute CD; SVCD and DVD
    // are reckoned at their mean rate with a tenth to spare.
    EXPECT_EQ(discCapacitySeconds(QStringLiteral("VCD")), 4786);
    // VCD holds 4786 s, SVCD 2680 s and DVD 5520 s; kinds without a disc report 0.
    EXPECT_EQ(discCapacitySeconds(QStringLiteral("SVCD")), 2680);
    EXPECT_EQ(discCapacitySeconds(QStringLiteral("DVD")), 5520);
    EXPECT_EQ(discCapacitySeconds(QStringLiteral("AVI")), 0);
    // 5520 s at 25 frames a second fills a DVD exactly, so there is no message. One second more
    // reads as 92:01 against 92:00, since 5520 s is 92 minutes.
    EXPECT_EQ(discTooLongMessage(QStringLiteral("DVD"), 5520LL * 25), QString());
    EXPECT_EQ(discTooLongMessage(QStringLiteral("DVD"), 5521LL * 25),
              QStringLiteral("相册时长 92分01秒，一张DVD光盘最多能放 92分00秒。\n请减少相片，或选择“电脑播放”的尺寸。"));
    EXPECT_FALSE(discTooLongMessage(QStringLiteral("SVCD"), 2681LL * 25).isEmpty());
    // MP4 has no limit, even at 2^40 frames.
    EXPECT_EQ(discTooLongMessage(QStringLiteral("MP4"), 1LL << 40), QString());
}

TEST(DiscChapters, ChaptersStartAtEachTemplateAndNeverRunPastFiveMinutes) {
    // Five minutes at 25 frames a second is 7500 frames.
    const int fiveMinutes = 5 * 60 * 25;
    struct Case {
        const char* name;
        std::vector<int> templates;
        int album;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"one per template, the ending in the last", {100, 150, 125}, 475, {0, 100, 250}},
        {"empty templates add nothing", {100, 0, 50}, 250, {0, 100}},
        {"a long stretch is cut every five minutes", {100, 2 * fiveMinutes + 10}, 2 * fiveMinutes + 210,
         {0, 100, 100 + fiveMinutes, 100 + 2 * fiveMinutes}},
        {"no templates: the five-minute marks", {}, fiveMinutes + 1, {0, fiveMinutes}},
        {"nothing to play", {10}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dvdChapterStarts(c.templates, c.album), c.starts);
    }
    // A title holds 99 chapters: more templates are thinned evenly, from the start.
    const std::vector<int> many = dvdChapterStarts(std::vector<int>(300, 50), 300 * 50 + 100);
    ASSERT_EQ(many.size(), 99u);
    EXPECT_EQ(many.front(), 0);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
    EXPECT_LT(many.back(), 300 * 50);
    // 131 frames is 5.24 s, and 90025 frames is 3601 s, written as 1:00:01.000.
    EXPECT_EQ(dvdChapterList({0, 131, 90000 + 25}), QStringLiteral("0:00:00.000,0:00:05.240,1:00:01.000"));
}

TEST(DiscImageNames, TheImageGoesBesideTheAlbumUnderItsName) {
    const DiscImageNames dvd = discImageNames(QStringLiteral("DVD"), QStringLiteral("/a/b/假期.mpg"));
    EXPECT_EQ(dvd.dvdFolder, QStringLiteral("/a/b/假期_DVD"));
    EXPECT_EQ(dvd.iso, QStringLiteral("/a/b/假期.iso"));
    EXPECT_TRUE(dvd.bin.isEmpty());
    const DiscImageNames vcd = discImageNames(QStringLiteral("SVCD"), QStringLiteral("/a/x.y.MPG"));
    EXPECT_EQ(vcd.bin, QStringLiteral("/a/x.y.bin"));
    EXPECT_EQ(vcd.cue, QStringLiteral("/a/x.y.cue"));
    // Spaces become underscores, letters are uppercased, and the Chinese part and punctuation fall
    // away.
    EXPECT_EQ(discVolumeLabel(QStringLiteral("/a/Summer 2026 - 假期!.mpg")), QStringLiteral("SUMMER_2026"));
    // A name with no usable characters gets the label ALBUM.
    EXPECT_EQ(discVolumeLabel(QStringLiteral("/a/假期.mpg")), QStringLiteral("ALBUM"));
    // A 40-character name is cut to 32 characters.
    EXPECT_EQ(discVolumeLabel(QStringLiteral("/a/") + QString(40, QLatin1Char('x')) + QStringLiteral(".mpg")).size(), 32);
    EXPECT_EQ(discToolTimeoutMs(0), 60000);
    // 4,000,000,000 adds 2,000,000 ms to the 60,000 ms base.
    EXPECT_EQ(discToolTimeoutMs(4000000000LL), 60000 + 2000000);
}

}  // namespace kvm
