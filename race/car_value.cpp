#include "race/car_value.h"

#include "core/text.h"
#include "race/race_car.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace game {
namespace {

constexpr float kSampleRpm = 250.0f;
// No engine turns anywhere near this: a curve spanning more samples (an end at 1e30 or "inf" in
// a damaged or modded dynamics text) counts as degenerate rather than being walked for ever.
constexpr float kMaxSamples = 100000.0f;

// The largest power sampled every 250 rpm along the curve, or nothing for a curve that has no
// points, does not rise in rpm or spans more rpm than any engine.
std::optional<float> largestPower(const assets::CarDynamics& dynamics, float boost) {
    const std::vector<float>& x = dynamics.torqueCurveX;
    const std::vector<float>& y = dynamics.torqueCurveY;
    const std::size_t m = std::min(x.size(), y.size());
    if (m == 0 || !(x[0] < x[m - 1]))
        return std::nullopt;
    if (!std::isfinite(x[0]) || !((x[m - 1] - x[0]) / kSampleRpm <= kMaxSamples))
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
        const float r = x[0] + kSampleRpm * static_cast<float>(step);
        if (!(r < x[m - 1]))
            break;
        largest = std::max(largest, r * 0.10471976f * (torque(r) * boost * dynamics.maxTorque) * 2.8f);
    }
    return largest;
}

// Visual part choices above this are not priced.
constexpr std::int32_t kLastPricedChoice = 126;

}  // namespace

std::int32_t carValue(std::int32_t baseValue, const assets::CarLook& look, const FittedParts& fitted,
                      const assets::PartCatalogue& catalogue) {
    double value = baseValue;
    for (const std::int32_t choice : look.partChoices)
        if (choice >= 1 && choice <= kLastPricedChoice)
            value += choice * 500.0 + 1500.0;
    if (look.neonShown)
        value += 2000.0;
    for (std::size_t c = 0; c < fitted.parts.size(); ++c)
        if (const assets::PerformancePart* part = catalogue.find(static_cast<assets::PartCategory>(c), fitted.parts[c]))
            value += part->cost;
    return static_cast<std::int32_t>(std::lround(std::max(static_cast<float>(value), 199.0f)));
}

std::int32_t arcadePlayerValue(const RaceSpec& spec, const std::vector<RaceEntry>& entries, const PartsData& partsData,
                               const std::string& gameFolder) {
    const std::vector<assets::CarLook> looks =
        arcadeLooks(spec, entries, partsData.cars, partsData.catalogue, loadLookTables(gameFolder));
    for (std::size_t i = 0; i < entries.size() && i < looks.size(); ++i) {
        if (!entries[i].player)
            continue;
        const assets::CarDef* definition = partsData.cars.find(entries[i].name);
        return carValue(definition ? definition->value : 0, looks[i], entries[i].parts, partsData.catalogue);
    }
    return 0;
}

std::int32_t arcadePreviewBhp(const RaceSpec& spec, const PartsData& partsData, const std::string& gameFolder) {
    const RaceSpecCar* car = spec.player();
    if (car == nullptr)
        return 0;
    // The preview draws its parts one level below the race's own draw, from a fresh generator.
    FittedParts fitted;
    if (car->partsLevel > 0) {
        std::minstd_rand engine(1);
        std::int32_t horn = 1;
        fitted = car->partsLevel >= 4 ? randomParts(partsData.catalogue, true, -1, engine, horn)
                                      : randomParts(partsData.catalogue, false, car->partsLevel - 1, engine, horn);
    }
    try {
        const RaceCar raceCar = loadRaceCar(gameFolder, car->car, fitted, &partsData);
        return carBhp(raceCar.dynamics, raceCar.upgrades.boost);
    } catch (const std::exception&) {
        return 0;
    }
}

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
