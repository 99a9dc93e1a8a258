/*
 * Loads the part lists, car definitions and look colours, and works fitted parts into a car's
 * dynamics. A part acts mostly as a factor on values already in the dynamics, with 1 as the
 * neutral value when no part is found. The factors are multiplied in place, so applyParts must run
 * once on freshly read dynamics; a second run would compound them. The cornering class is separate
 * from the parts: it comes from the configuration or from the driven wheels.
 */
#include "race/race_parts.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"

namespace game {

namespace {

using assets::PartCategory;

// The DATAVAL of the fitted part of a category, 1 when none is found.
float partValue(const assets::PartCatalogue& catalogue, PartCategory category, std::int32_t index) {
    const assets::PerformancePart* part = catalogue.find(category, index);
    return part ? part->dataVal : 1.0f;
}

// Up to this size a double holds each whole number exactly, which keeps the range test on a
// configured integer exact.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

}  // namespace

PartsData loadPartsData(const std::string& gameFolder) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    PartsData data;
    for (const char* name : assets::kPartFiles)
        if (const auto bytes = files.read(name))
            assets::addParts(data.catalogue, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                             name, "base");
    for (const core::GameFiles::ModFile& file : core::GameFiles::modFiles("parts")) {
        // A mod file that fails to parse is logged and the next one is tried; an error in one of
        // the game's own lists above is not caught and ends the load.
        try {
            if (const auto bytes = core::GameFiles::readFile(file.path))
                assets::addParts(data.catalogue,
                                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                 file.mod + "/parts/" + file.name, file.mod);
        } catch (const std::exception& error) {
            core::log(2, error.what());
        }
    }
    if (const auto bytes = files.read("cardefs.txt"))
        data.cars = assets::parseCarDefs(*bytes);
    return data;
}

void applyParts(const FittedParts& fitted, const assets::PartCatalogue& catalogue, bool stockTurbo,
                assets::CarDynamics& dynamics, physics::VehicleUpgrades& upgrades) {
    const auto index = [&](PartCategory category) { return fitted.parts[static_cast<std::size_t>(category)]; };
    const auto value = [&](PartCategory category) { return partValue(catalogue, category, index(category)); };

    // Without a nitro part the nitro upgrades are not touched, even if a charge is set. A part
    // value of 1.3 gives a factor of 1.5, and an index that finds no part gives 1.2.
    if (index(PartCategory::Nitro) >= 0) {
        const assets::PerformancePart* nitro = catalogue.find(PartCategory::Nitro, index(PartCategory::Nitro));
        upgrades.nitroFactor = (nitro ? nitro->dataVal : 1.0f) + 0.2f;
        upgrades.nitroAmount = fitted.nitroCharge;
    }
    // A fitted turbo replaces the stock one; the two do not add up.
    if (index(PartCategory::Turbo) >= 0)
        upgrades.boost = value(PartCategory::Turbo);
    else
        upgrades.boost = stockTurbo ? 1.01f : 1.0f;

    const float brake = value(PartCategory::Brake);
    for (assets::DynamicsWheel& wheel : dynamics.wheels)
        wheel.brakeMu *= brake;
    const float suspension = value(PartCategory::Suspension);
    const float tyre = value(PartCategory::Tyre);
    for (assets::DynamicsContact& contact : dynamics.contacts)
        if (contact.kind == 2) {
            contact.stiffness *= suspension;
            contact.lateralMu *= tyre;
        }

    // Exhaust, torque factor and induction multiply together: 1.05, 1.0 and 1.1 raise the maximum
    // torque by 15.5 percent.
    float torque = value(PartCategory::Exhaust) * fitted.torqueFactor;
    if (const assets::PerformancePart* induction = catalogue.find(PartCategory::Induction, index(PartCategory::Induction)))
        torque *= induction->dataVal;
    dynamics.maxTorque *= torque;

    // The tuning range 0 to 1 maps to 0.9 to 1.1, with 0.5 neutral: 0.75 gives 1 + 0.25 * 0.2 =
    // 1.05 on each ratio.
    const float gearing = 1.0f + (fitted.gearTuning - 0.5f) * 2.0f * 0.1f;
    for (float& ratio : dynamics.gearRatios)
        ratio *= gearing;

    // The kits append airfoils, so those the car already has keep their values.
    if (fitted.spoilerKit)
        dynamics.airfoils.push_back({{0.0f, 0.0f, -1.5f}, {0.0f, -0.25f, 0.0f}, 0.0f});
    if (fitted.bumperKit)
        dynamics.airfoils.push_back({{0.0f, 0.0f, 1.5f}, {0.0f, -0.15f, 0.0f}, 0.0f});
}

float carCornering(const std::string& carName, const assets::CarDynamics& dynamics) {
    // A broken configuration file must not stop the car from loading: the error is logged and the
    // driven wheels decide.
    try {
        if (const auto bytes = core::GameFiles::readConfig("car-classes.toml")) {
            const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), "car-classes.toml");
            if (const toml::table* table = root.get("cornering") ? root.get("cornering")->as_table() : nullptr) {
                const std::string name = core::toLower(carName);
                for (const auto& [key, node] : *table) {
                    // Both names are lowered, so the key's case does not matter.
                    if (core::toLower(std::string(key.str())) != name)
                        continue;
                    if (const auto* number = node.as_floating_point())
                        return static_cast<float>(number->get());
                    // A value that is neither a float nor an integer in range is passed over, and
                    // the driven wheels decide unless another key matches.
                    if (const auto* integer = node.as_integer();
                        integer && static_cast<double>(integer->get()) >= -kLargestExactInteger &&
                        static_cast<double>(integer->get()) <= kLargestExactInteger)
                        return static_cast<float>(integer->get());
                }
            }
        }
    } catch (const std::exception& error) {
        core::logConfigFault("config/" + std::string(error.what()) + "; the cornering class follows the tyres");
    }
    bool front = false;
    bool rear = false;
    // Wheel ids 0 and 1 are the front pair and higher ids the rear: drive on 2 and 3 alone gives
    // 0.95.
    for (const assets::DynamicsWheel& wheel : dynamics.wheels)
        if (wheel.drive != 0)
            (wheel.wheelId < 2 ? front : rear) = true;
    if (front && rear)
        return 1.1f;
    return rear ? 0.95f : 1.0f;
}

FittedParts arcadeParts(const assets::PartCatalogue& catalogue, std::int32_t level, std::minstd_rand& generator,
                        std::int32_t& hornCounter) {
    // This return moves neither the generator nor the horn counter, so the car keeps horn 1 and
    // has no nitro charge.
    if (level <= 0)
        return {};
    if (level <= 3)
        return randomParts(catalogue, false, level, generator, hornCounter);
    // The level is not read when the best parts are asked for, but the wheel is still drawn.
    return randomParts(catalogue, true, -1, generator, hornCounter);
}

LookTables loadLookTables(const std::string& gameFolder) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    LookTables tables;
    // Without the text the tables stay empty, and arcadeLooks then skips its neon and decal colour
    // draws.
    if (const auto bytes = files.read("cardefs.txt")) {
        tables.neonColours = assets::parseNeonColours(*bytes);
        tables.decalColours = assets::parseColourList(*bytes, "[decalColour]");
        tables.wheelColours = assets::parseColourList(*bytes, "[WheelColour]");
    }
    return tables;
}

}  // namespace game
