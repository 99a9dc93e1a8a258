#include "race/car_value.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

assets::CarDynamics curve(std::vector<float> rpm, std::vector<float> factor, float maxTorque) {
    assets::CarDynamics dynamics;
    dynamics.torqueCurveX = std::move(rpm);
    dynamics.torqueCurveY = std::move(factor);
    dynamics.maxTorque = maxTorque;
    return dynamics;
}

TEST(CarPower, LargestPowerAlongTheCurve) {
    const auto car = curve({1000, 1250}, {0.5f, 1.0f}, 300);
    EXPECT_EQ(game::carBhp(car, 1), 20);  // only 1000 rpm is sampled: 20.657
    EXPECT_NEAR(game::carPower(car, 1), 20.657f, 0.01f);
    EXPECT_EQ(game::carPower(curve({}, {}, 300), 1), 0);
    EXPECT_EQ(game::carBhp(curve({}, {}, 300), 1), 0);
    EXPECT_EQ(game::carPower(curve({2000, 1000}, {1, 1}, 300), 1), -0.5f);
    EXPECT_EQ(game::carBhp(curve({2000, 1000}, {1, 1}, 300), 1), 0);
    // Figures below 1 show as 0.
    const float for09 = (0.9f + 0.5f) / 0.00048103448f / (1000 * 0.10471976f * 2.8f);
    const float for19 = (1.9f + 0.5f) / 0.00048103448f / (1000 * 0.10471976f * 2.8f);
    EXPECT_EQ(game::carBhp(curve({1000, 2000}, {1, 0}, for09), 1), 0);
    EXPECT_EQ(game::carBhp(curve({1000, 2000}, {1, 0}, for19), 1), 1);
}

TEST(LoadingTips, KindsPickTheirTipAndBothCyclesAdvance) {
    std::vector<int> draws = {5, 27};
    std::size_t next = 0;
    game::LoadingTips tips([&] { return draws.at(next++ % draws.size()); });
    EXPECT_EQ(tips.pick({"circuit", false, false}), 1850);
    EXPECT_EQ(tips.careerTip, 5);
    EXPECT_EQ(tips.pick({"circuit", false, false}), 1851);
    EXPECT_EQ(tips.careerTip, 6);
    const std::pair<const char*, int> kinds[] = {{"speed", 75}, {"Sprint", 73}, {"timedlap", 76}, {"perfectlap", 74}};
    for (const auto& [kind, line] : kinds)
        EXPECT_EQ(tips.pick({kind, false, false}), line);
    EXPECT_EQ(tips.generalTip, 6);
    const int showOff = tips.pick({"ShowOff", false, false});
    EXPECT_TRUE(showOff == 77 || showOff == 1878 || showOff == 1879);

    game::LoadingTips career([] { return 1; });  // odd draws
    EXPECT_EQ(career.pick({"circuit", true, true}), 1822);
    EXPECT_EQ(career.pick({"circuit", true, false}), 1862 + 2);

    game::LoadingTips none{std::function<int()>{}};
    EXPECT_THROW(none.pick({"circuit", false, false}), std::bad_function_call);
}

}  // namespace
