/*
 * Pins the default values of the session's plain records and checks its static helpers, with no
 * session object built. Most helpers are run over tables of inputs with expected results, and a
 * failing row prints its inputs. Reflection faces are the exception to one-call checks, because a
 * cursor passed by reference links one frame to the next.
 */
#include "session/track_session.h"

#include <gtest/gtest.h>

namespace {

using play::TrackSession;

TEST(TrackSessionRecords, DefaultsDescribeATrackOnlySessionWithNoResults) {
    const TrackSession::Config config;
    EXPECT_FALSE(config.race);
    EXPECT_TRUE(config.car.empty());
    EXPECT_EQ(config.timeOfDay, "noon");
    EXPECT_EQ(config.notYet, "Not in Tarnvale yet");
    EXPECT_EQ(config.reflections, 3);
    EXPECT_TRUE(config.playOpening);

    const TrackSession::Outcome outcome;
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.place, 0);
    EXPECT_EQ(outcome.seriesPlace, 0);
    EXPECT_EQ(outcome.showOffScore, 0.0f);
    EXPECT_FALSE(outcome.challengeFailed);

    const TrackSession::LiveResult result;
    EXPECT_TRUE(result.finishes.empty());
    EXPECT_EQ(result.contacts, TrackSession::Contacts{});
    EXPECT_TRUE(result.standings.empty());
    EXPECT_EQ(result.standingsTime, 0.0f);

    const play::SprintSeries series;
    EXPECT_EQ(series.heat, 0);
    EXPECT_EQ(series.heats, 3);
    EXPECT_TRUE(series.points.empty());
}

TEST(TrackSessionRecords, MoneyUsesTheFormatterOrGroupsDollars) {
    TrackSession::Config config;
    EXPECT_EQ(TrackSession::moneyText(config, 12500), "$12,500");
    EXPECT_EQ(TrackSession::moneyText(config, 7), "$7");
    config.moneyText = [](int amount) { return std::to_string(amount) + " cr"; };
    // A copied config keeps its formatter.
    const TrackSession::Config copy = config;
    EXPECT_EQ(TrackSession::moneyText(copy, 12500), "12500 cr");
}

TEST(TrackSessionRecords, RaceIndicesBelowTwoSeedWithOne) {
    const struct {
        int raceIndex;
        // Negative, zero and one all give seed 1; from 2 upward the index itself is the seed.
        std::uint32_t seed;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {37, 37}};
    for (const auto& c : cases) EXPECT_EQ(TrackSession::effectsSeed(c.raceIndex), c.seed) << c.raceIndex;
}

TEST(TrackSessionRecords, ShowOffFactorScalesTheCarValueWithinItsBounds) {
    const struct {
        float value;
        float discount;
        // The discount scales the factor down, so 500000 at 0.2 gives 3 * 0.8 = 2.4. At 0.95 plain
        // scaling would give 0.15, but 0.3 is the expected floor for that row.
        float factor;
    } cases[] = {
        {100000.0f, 0.0f, 3.0f},  {100000.0f, 0.5f, 1.5f}, {30000.0f, 0.0f, 1.5f},
        {0.0f, 0.0f, 1.0f},       {100000.0f, 0.95f, 0.3f}, {500000.0f, 0.2f, 2.4f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TrackSession::showOffFactor(c.value, c.discount), c.factor) << c.value << " " << c.discount;
}

TEST(TrackSessionRecords, ReflectionFacesFollowLevelLimitAndFrame) {
    const struct {
        int reflections;
        int limit;
        // Each mask has one bit per face, six in all. With a limit of 4 the faces go round in
        // turn: 0-3 is 15, then 4, 5, 0, 1 is 51, then 2-5 is 60, then 15 again.
        std::vector<unsigned> masks;  // of frames 0, 1, 2, ...
    } cases[] = {
        {1, 6, {21, 42, 21}},
        {2, 6, {21, 42}},
        {3, 6, {63, 63}},
        {3, 4, {15, 51, 60, 15}},
        {3, 0, {0, 0}},
        {0, 6, {0, 0}},
        {3, 2, {3, 12, 48, 3}},
    };
    for (const auto& c : cases) {
        // Must stay outside the frame loop, since it carries the position from one frame to the
        // next; each case starts over at 0.
        int cursor = 0;
        for (std::size_t frame = 0; frame < c.masks.size(); ++frame)
            EXPECT_EQ(TrackSession::reflectionFaces(c.reflections, c.limit, frame, cursor), c.masks[frame])
                << c.reflections << " limit " << c.limit << " frame " << frame;
    }
}

}  // namespace
