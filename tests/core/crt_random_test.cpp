/*
 * Pins the random generator to fixed draws for two seeds, so that any change to its arithmetic
 * shows, and checks its range and its copies.
 */
#include "core/crt_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CrtRandom, SeedsGiveTheKnownSequences) {
    struct Case {
        std::uint32_t seed;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500}},
        {0, {38, 7719, 21238}},
    };
    for (const Case& c : cases) {
        core::CrtRandom random{c.seed};
        for (int expected : c.draws)
            EXPECT_EQ(random.next(), expected) << c.seed;
    }
}

TEST(CrtRandom, StateWrapsAndDrawsStayInRange) {
    core::CrtRandom random{0xFFFFFFFFu};
    for (int i = 0; i < 1000; ++i) {
        const int draw = random.next();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
    core::CrtRandom copy = random;
    EXPECT_EQ(copy.next(), random.next());  // the state is the whole generator
    // Seed 1 draws 41 first. The divisor is 32767 itself, so a draw of 32767 would give exactly
    // 1.0.
    EXPECT_FLOAT_EQ(core::CrtRandom{1}.unit(), 41.0f / 32767.0f);
}

}  // namespace
