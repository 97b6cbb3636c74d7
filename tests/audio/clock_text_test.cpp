/*
 * Checks that clockText turns a count of frames into minutes and seconds at 25 frames a second,
 * wraps the minutes after an hour, and gives 00:00 for counts below zero.
 */
#include "album/clock_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kvm::audio {
namespace {

TEST(ClockText, FramesToMinutesAndSeconds) {
    const struct {
        long long frames;
        const char* text;
    } cases[] = {
        {0, "00:00"},    {24, "00:00"},   {25, "00:01"},    {1499, "00:59"},
        {1500, "01:00"}, {4625, "03:05"}, {89999, "59:59"}, {90000, "00:00"},  // minutes wrap after an hour
        {-1, "00:00"},   {-24, "00:00"},  {-200, "00:00"},                     // before a song's start
    };
    for (const auto& c : cases) {
        // Each failure is labelled with the frame count of the case that failed.
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(clockText(c.frames), QString::fromLatin1(c.text));
    }
}

}  // namespace
}  // namespace kvm::audio
