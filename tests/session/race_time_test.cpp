/*
 * Checks the race clock text, whose last pair counts ninety-ninths of a second.
 */
#include "session/race_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RaceTime, FormatsMinutesSecondsAndNinetyNinths) {
    // The last pair is cut, not rounded: 83.25 s leaves 0.25 * 99 = 24.75, shown as 24. Negative
    // and NaN times read as zero.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "00:00:00"},   {61.5f, "01:01:49"},  {59.999f, "00:59:98"},
        {-3.0f, "00:00:00"},  {600.0f, "10:00:00"}, {83.25f, "01:23:24"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::formatRaceTime(c.seconds), c.text) << c.seconds;
    // Absurdly long times still give a text, never an overflowing conversion.
    EXPECT_FALSE(game::formatRaceTime(std::numeric_limits<float>::infinity()).empty());
}

}  // namespace
