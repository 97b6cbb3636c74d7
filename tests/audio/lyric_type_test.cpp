/*
 * Checks, over a table of album states, when the lyric type question is asked and whether karaoke
 * lines, LRC lines, both or neither are drawn. The inputs are the song, lyric and karaoke counts
 * and the stored choice, which may be empty.
 */
#include "album/lyric_type.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kvm::audio {
namespace {

TEST(LyricType, WhichLinesAreDrawn) {
    const struct {
        int music, lyrics, karaoke;
        QString choice;
        bool asks, karaokeLines, lrcLines;
    } cases[] = {
        {2, 1, 1, kUseBoth, true, true, true},
        {2, 1, 1, kUseKaraoke, true, true, false},  // no LRC even for songs without karaoke
        {2, 1, 1, kUseLrc, true, false, true},
        {2, 1, 0, kUseKaraoke, false, false, true},  // no karaoke files: LRC whatever the choice
        {2, 1, 0, QString(), false, false, true},
        {2, 0, 1, kUseBoth, true, true, false},
        {0, 1, 1, kUseBoth, false, false, false},  // no songs, no lines
        {2, 0, 0, kUseBoth, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " songs, " << c.lyrics << " lyrics, " << c.karaoke << " karaoke, "
                                        << c.choice.toStdString());
        // The asking rule takes only the song and karaoke counts. It is true exactly when both are
        // above zero, whatever the lyric count or choice.
        EXPECT_EQ(asksLyricType(c.music, c.karaoke), c.asks);
        EXPECT_EQ(drawsKaraoke(c.music, c.karaoke, c.choice), c.karaokeLines);
        EXPECT_EQ(drawsLrc(c.music, c.lyrics, c.karaoke, c.choice), c.lrcLines);
    }
}

}  // namespace
}  // namespace kvm::audio
