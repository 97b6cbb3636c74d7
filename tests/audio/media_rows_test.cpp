/*
 * Checks the pure helpers behind music and lyric table rows: length text, frame count, name and
 * extension taken from a path, and the full cells of a new row.
 */
#include "album/media_rows.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kvm::audio {
namespace {

// Frames are whole seconds times 25, so the fraction is dropped. For example, 185999 ms is 185 s,
// giving 00:03:05 and 4625, and 999 ms gives 0. Minutes go past 59 instead of carrying into the
// hour field.
TEST(Mp3MusicTable, LengthTextAndFrames) {
    const struct {
        long long ms;
        const char* text;
        long long frames;
    } cases[] = {
        {185000, "00:03:05", 4625},
        {185999, "00:03:05", 4625},
        {59900, "00:00:59", 1475},
        {999, "00:00:00", 0},
        {600000, "00:10:00", 15000},
        {(75 * 60 + 3) * 1000LL, "00:75:03", (75 * 60 + 3) * 25LL},  // minutes are not wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(musicLengthText(c.ms), QString::fromLatin1(c.text));
        EXPECT_EQ(musicFrames(c.ms), c.frames);
    }
}

// The name is the file name up to its last dot, so a dot in the folder or inside the name is kept.
// A file with no dot gives an empty name and an empty extension.
TEST(Mp3MusicTable, NamesCountCharactersAndKeepTheExtensionsCase) {
    const struct {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/songs/甜蜜蜜.mp3", "甜蜜蜜", ".mp3"},
        {"/songs/a.MP3", "a", ".MP3"},
        {"/songs.v2/a.b.mp3", "a.b", ".mp3"},
        {"/songs/𠀀x.mp3", "𠀀x", ".mp3"},  // a character outside the basic plane is one character
        {"/songs/abc", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mediaName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
        EXPECT_EQ(mediaExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension));
    }
}

// The first argument becomes the first cell, followed by name, extension and full path. The music
// row then takes its length text and frames from the milliseconds, as above.
TEST(Mp3MusicTable, NewRowsOfTheMusicAndLyricTables) {
    EXPECT_EQ(musicRowCells(3, QStringLiteral("/s/甜蜜蜜.mp3"), 185000),
              QStringList({"3", "甜蜜蜜", ".mp3", "/s/甜蜜蜜.mp3", "00:03:05", "4625", "wu", "wu"}));
    EXPECT_EQ(lyricRowCells(1, QStringLiteral("/s/甜蜜蜜.lrc")),
              QStringList({"1", "甜蜜蜜", ".lrc", "/s/甜蜜蜜.lrc", "wu", "wu", "clWhite", "16777215", "10", "黑体",
                           "cuti", "wu", "wu", "juzhong", "xiamian"}));
}

}  // namespace
}  // namespace kvm::audio
