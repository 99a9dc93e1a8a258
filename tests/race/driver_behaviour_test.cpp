/*
 * Checks the computer drivers' decision parts one at a time, without running a race. Every random
 * choice draws from a small multiplicative generator, so the tests either seed it directly or run
 * it backwards to force the next draw to a chosen value. Each part then gets a hand-filled input
 * and a step of 1/60 s, and the tests read the fields it leaves behind. Several checks reuse one
 * object, so the order of the statements in a test matters.
 */
#include "race/ai_driver.h"
#include "race/driver_behaviour.h"

#include "tests/support/car_dynamics_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kDriverStep = 1.0f / 60;

// The dice state whose next draw is the given state: the generator run backwards.
std::uint32_t before(std::uint32_t next) {
    // Both factors are below 2^31, so the product fits in 64 bits before the modulo.
    constexpr std::uint64_t kModulus = 2147483647u, kInverse = 1899818559u;  // 48271 x kInverse = 1 (mod m)
    return static_cast<std::uint32_t>(next * kInverse % kModulus);
}

// Dice whose next value is u.
game::Dice diceFor(float u) {
    game::Dice dice;
    // A draw is (state - 1) / 2^31, hence the + 1: for u = 0.25 the next state must be 536870913.
    // u must stay below 1, or that state would pass the modulus.
    dice.state = before(static_cast<std::uint32_t>(u * 2147483648.0) + 1);
    return dice;
}

TEST(Dice, MinimalStandardSteps) {
    game::Dice dice;
    dice.state = 1;
    EXPECT_FLOAT_EQ(dice.next(), (48271.0f - 1) / 2147483648.0f);
    EXPECT_EQ(dice.state, 48271u);
    EXPECT_NEAR(static_cast<float>(48270) * 4.656612873e-10f, 2.24775e-5f, 1e-9f);
    // The reference starts at 48271 because the first draw above has already moved the state there
    // from 1.
    std::uint64_t reference = 48271;
    for (int i = 0; i < 1000; ++i) {
        dice.next();
        reference = reference * 48271 % 2147483647u;
    }
    EXPECT_EQ(dice.state, reference);
    EXPECT_NEAR(diceFor(0.25f).next(), 0.25f, 1e-6f);
}

TEST(DriverMode, OrdersMistakeIntervalsAndExhaustion) {
    game::DriverMode mode;
    mode.mode = 2;
    // Two orders down bring mode 2 to 0, and a third leaves it there. The order up below shows the
    // same stop at 2.
    mode.order(-1, 2);
    mode.order(-1, 2);
    EXPECT_EQ(mode.mode, 0);
    mode.order(-1, 2);
    EXPECT_EQ(mode.mode, 0);
    mode.mode = 2;
    mode.order(1, 2);
    EXPECT_EQ(mode.mode, 2);

    struct Case {
        int mode;
        float effort;
        float interval;
    };
    for (const auto& c : {Case{1, 0, 212}, Case{2, 0, 40.5f}, Case{0, 1.95f, 200}, Case{2, 1.95f, 0.5f}, Case{1, 1, 112}}) {
        mode.mode = c.mode;
        mode.effort = c.effort;
        EXPECT_FLOAT_EQ(mode.mistakeInterval(), c.interval) << c.mode << " " << c.effort;
    }
    mode.mode = 2;
    mode.effort = 1.95f;
    // Effort 1.95 and hold 6 also remain set for the update at the end, where just the mode is put
    // back to 0.
    mode.effortHold = 6;
    EXPECT_TRUE(mode.exhausted(false));
    EXPECT_FALSE(mode.exhausted(true));

    // A crew mate holding back lets a team mate through for 10 s.
    mode.mode = 0;
    game::DriverMode::Input input;
    input.teamMateCloseBehind = true;
    mode.update(input, kDriverStep);
    EXPECT_EQ(mode.override, 2);
    EXPECT_EQ(mode.mode, 0);
}

TEST(Mistakes, ChanceFollowsTheIntervalAndWhoIsAhead) {
    // The interval 212 s gives a chance of dt / 212 a step, about 7.9e-5.
    struct Case {
        float u;
        bool rival;
        int playerPlace;
        bool hard;
        // Compared just for being non-zero, since a mistake may come back as 1 or 2.
        int result;
    };
    const Case cases[] = {
        {5e-5f, true, 0, false, 1},   // within dt / 212
        {5e-5f, true, 1, false, 0},   // the player ahead: x 10
        {5e-6f, true, 1, false, 1},
        {5e-6f, true, 1, true, 0},    // and x 5 when hard
        {1.5e-6f, true, 1, true, 1},
        {5e-5f, false, 0, false, 0},  // a crew mate's interval is x 10
    };
    // The draw must fall below dt / interval. With the player ahead, 212 becomes 2120 and the
    // chance 7.9e-6, so 5e-5 misses and 5e-6 hits. Hard makes it 10600 and 1.6e-6, which 5e-6
    // misses and 1.5e-6 still hits. A player place of 0 does not count as ahead of place 3.
    for (const auto& c : cases) {
        game::Mistakes mistakes;
        game::DriverDecision decision{1, 0, 0.3f, 0};
        game::Mistakes::Input input;
        input.speed = 20;
        input.forwardSpeed = 20;
        input.rival = c.rival;
        input.place = 3;
        input.playerPlace = c.playerPlace;
        input.hard = c.hard;
        input.interval = 212;
        game::Dice dice = diceFor(c.u);
        // 1 a slide or 2 a spin, as the next draw decides.
        EXPECT_EQ(mistakes.update(decision, input, dice, kDriverStep) != 0, c.result != 0) << c.u << " " << c.playerPlace;
    }
    // A running spin steers to its side with the handbrake until the car nearly stops.
    game::Mistakes spinning;
    spinning.spin = true;
    spinning.timer = 6.2f;
    game::DriverDecision decision{1, 1, 0, 0};
    game::Mistakes::Input input;
    input.forwardSpeed = 3;
    game::Dice dice;
    // The return value is 0 because no new mistake starts while one is running. At forward speed 3
    // the spin counts as finished, so the timer drops from 6.2 to 5 at once instead of losing one
    // step.
    EXPECT_EQ(spinning.update(decision, input, dice, kDriverStep), 0);
    EXPECT_EQ(decision.handbrake, 1.0f);
    EXPECT_EQ(decision.steering, 1.0f);
    EXPECT_TRUE(spinning.spunOut);
    EXPECT_EQ(spinning.timer, 5.0f);
}

TEST(NitroPolicy, ExtremeNitroNeverRunsOut) {
    physics::Vehicle car(testing_support::roadCarDynamics(), {1, 1.5f, 3}, {});
    game::NitroPolicy policy;
    game::NitroPolicy::Input input;
    input.extremeNitro = true;
    game::Dice dice;
    // The bottle is emptied before every update, so 15 shows a refill each time. Going from 0.96
    // back to 0.95 shows that nitro switches off again, and that 0.95 itself is not enough.
    for (float throttle : {0.5f, 0.96f, 0.95f, 1.0f}) {
        car.nitroLeft = 0;
        input.throttle = throttle;
        policy.update(car, input, dice, kDriverStep);
        EXPECT_EQ(car.nitroLeft, 15.0f);
        EXPECT_EQ(policy.nitro, throttle > 0.95f);
    }
    EXPECT_EQ(dice.state, 1u);  // no draws
    input.extremeNitro = false;
    // The last round left nitro on and the throttle at 1, so the policy has to clear the flag
    // here.
    input.finished = true;
    policy.update(car, input, dice, kDriverStep);
    EXPECT_FALSE(policy.nitro);
}

TEST(GridRevs, BlipsGrowTowardsTheStart) {
    game::Dice dice;
    dice.state = 42;
    game::GridRevs revs;
    revs.start(dice);
    EXPECT_EQ(revs.phase, 1);
    EXPECT_GE(revs.levels[0], 0.5f);
    EXPECT_LE(revs.levels[1], 0.36f);
    struct Case {
        float timeToStart, chance;
    };
    // One object runs through the countdown. The switch chance follows the time left, whatever was
    // drawn before.
    for (const auto& c : {Case{10, 0.7f}, Case{4, 0.2f}, Case{0, 0.0f}}) {
        const float level = revs.update(c.timeToStart, kDriverStep, dice);
        EXPECT_NEAR(revs.switchChance, c.chance, 1e-6f) << c.timeToStart;
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 1.0f);
    }
}

TEST(Pace, SkillModeAndThePlayersPlace) {
    struct Case {
        float skill;
        bool hard;
        int mode;
        float raceTime;
        float pace;
        float throttle;
    };
    // A rival behind the player (place 5, player 3) who has not looked yet: no catch-up term.
    for (const auto& c : {Case{0.8f, false, 1, 1, 0.8f, 1}, Case{0.8f, true, 1, 1, 0.85f, 1},
                          Case{0.6f, false, 2, 6, 0.8f, 1}, Case{0.6f, false, 0, 6, 0.4f, 0.98f},
                          Case{0.8f, false, 1, 6, 0.8f, 0.99f}}) {
        game::Pace pace;
        // Equal to the place below, so the driver has seen no change of place.
        pace.seenPlace = 5;
        game::Pace::Input input;
        input.skill = c.skill;
        input.rival = true;
        input.hard = c.hard;
        input.mode = c.mode;
        input.raceTime = c.raceTime;
        input.place = 5;
        input.playerPlace = 3;
        game::Dice dice = diceFor(0.5f);
        // Passed in and trimmed in place. Rows two and five differ from the first: hard adds 0.05
        // to the pace, and race time 6 instead of 1 lowers the throttle to 0.99. Modes 2 and 0
        // move skill 0.6 by 0.2 up or down.
        float throttle = 1;
        pace.update(input, dice, kDriverStep, throttle);
        EXPECT_NEAR(pace.pace, c.pace, 1e-5f) << c.skill << " " << c.mode;
        EXPECT_NEAR(throttle, c.throttle, 1e-6f);
    }
}

}  // namespace
