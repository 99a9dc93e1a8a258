#include "race/car_value.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace game {
namespace {

// The largest power sampled every 250 rpm along the curve, or nothing for a curve that has no
// points or does not rise in rpm.
std::optional<float> largestPower(const assets::CarDynamics& dynamics, float boost) {
    const std::vector<float>& x = dynamics.torqueCurveX;
    const std::vector<float>& y = dynamics.torqueCurveY;
    const std::size_t m = std::min(x.size(), y.size());
    if (m == 0 || !(x[0] < x[m - 1]))
        return std::nullopt;
    const auto torque = [&](float r) {
        if (r <= x[0])
            return y[0];
        for (std::size_t i = 0; i + 1 < m; ++i) {
            if (r <= x[i + 1])
                return x[i + 1] == x[i] ? y[i] : y[i] + (r - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        }
        return y[m - 1];
    };
    float largest = 0;
    // Counted in steps rather than by adding 250 so that a huge curve cannot stall the float.
    for (long step = 0;; ++step) {
        const float r = x[0] + 250.0f * static_cast<float>(step);
        if (!(r < x[m - 1]))
            break;
        largest = std::max(largest, r * 0.10471976f * (torque(r) * boost * dynamics.maxTorque) * 2.8f);
    }
    return largest;
}

}  // namespace

float carPower(const assets::CarDynamics& dynamics, float boost) {
    const auto x = dynamics.torqueCurveX.size(), y = dynamics.torqueCurveY.size();
    if (std::min(x, y) == 0)
        return 0;
    const auto largest = largestPower(dynamics, boost);
    return largest ? *largest * 0.00048103448f - 0.5f : -0.5f;
}

std::int32_t carBhp(const assets::CarDynamics& dynamics, float boost) {
    const auto largest = largestPower(dynamics, boost);
    if (!largest)
        return 0;
    const float figure = *largest * 0.00048103448f - 0.5f;
    return figure < 1 ? 0 : static_cast<std::int32_t>(std::min(figure, 2147483520.0f));
}

std::int32_t LoadingTips::pick(const Race& race) {
    careerTip = (careerTip == -1 ? random() : careerTip + 1) & 15;
    generalTip = generalTip == -1 ? random() % 13 : (generalTip + 1) % 13;
    const std::string kind = core::toLower(race.kind);
    if (kind == "speed")
        return 75;
    if (kind == "sprint")
        return 73;
    if (kind == "timedlap")
        return 76;
    if (kind == "perfectlap")
        return 74;
    if (kind == "showoff") {
        static constexpr std::int32_t kShowOffTips[] = {77, 1878, 1879};
        return kShowOffTips[random() % 3];
    }
    if (!race.career)
        return 1849 + generalTip;
    if (race.extraTip && random() % 2 == 1)
        return 1822;
    return random() % 2 == 1 ? 1862 + careerTip : 1849 + generalTip;
}

}  // namespace game
