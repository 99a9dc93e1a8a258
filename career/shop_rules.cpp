/*
 * Prices styling, looks up parts by level and maker, builds tuning packs and changes the parts on
 * a garage car. Part categories are plain indexes shared by the record's parts, the unlocked
 * levels, the catalogue and the packs, with -1 for an empty slot or, in a pack, no change.
 * tuningPacks tries combinations on a copy of the record, and fitPack later writes a chosen pack
 * to the real one. Functions that change parts recompute power afterwards. Random picks draw from
 * the caller's generator, so the number and order of draws affect the results.
 */
#include "career/shop_rules.h"

#include "career/car_rules.h"
#include "core/math.h"
#include "core/text.h"
#include "race/race_parts.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace game::career {

namespace {

using assets::PartCategory;

// Indexed by slot 0 to 8. The names are upper case because slotBrands compares them with
// upper-cased shape categories.
const char* const kSlotNames[] = {"FBUMP", "RBUMP", "BONNET", "SPOILER", "SKIRT", "HEADLIGHTS", "REARLIGHTS", "WMIRROR", "DECAL"};

constexpr std::int32_t kInduction = 8;
constexpr std::int32_t kExhaust = 1;
constexpr std::int32_t kTurbo = 3;
constexpr std::int32_t kNitro = 2;
constexpr std::int32_t kSuspension = 0;
constexpr std::int32_t kBrake = 5;
constexpr std::int32_t kTyre = 6;

// Gives null without a catalogue or for a category out of range, which the maker and supplier
// lists turn into an empty result.
const std::vector<assets::PerformancePart>* categoryParts(const CareerData& data, std::int32_t category) {
    if (!data.parts || category < 0 || category >= static_cast<std::int32_t>(assets::kPartCategoryCount))
        return nullptr;
    return &data.parts->catalogue.parts[static_cast<std::size_t>(category)];
}

const assets::PerformancePart* findPart(const CareerData& data, std::int32_t category, std::int32_t index) {
    if (!data.parts || category < 0 || category >= static_cast<std::int32_t>(assets::kPartCategoryCount))
        return nullptr;
    return data.parts->catalogue.find(static_cast<PartCategory>(category), index);
}

// The level of a record's fitted part of a category; -1 when none is fitted or found.
std::int32_t fittedLevel(const CareerData& data, const CarRecord& record, std::int32_t category) {
    // Part indexes are stored in a signed byte, so reading it as unsigned restores those above
    // 127: -56 is part 200. That leaves 255, stored as -1, to mean an empty slot.
    const auto byte = static_cast<std::uint8_t>(record.parts[static_cast<std::size_t>(category)]);
    if (byte == 255)
        return -1;
    const assets::PerformancePart* part = findPart(data, category, byte);
    return part ? part->level : -1;
}

// Snaps a value to the nearest of 255 steps: 0.5 becomes 128/255, about 0.502.
float toBar(float value) {
    return std::round(value * 255.0f) / 255.0f;
}

// The brand table of the body-kit shapes without a brand of their own, drawn once per career
// data from a private generator seeded with 1, so every run names them alike.
struct BrandTable {
    // Compared by address: slotBrands redraws the table when it is given another data object.
    const CareerData* builtFor = nullptr;
    std::map<std::string, std::string> brands;  // by shape name
};

BrandTable& brandTable() {
    static BrandTable table;
    return table;
}

}  // namespace

// 127 is tested before the fitted kit, so it costs 500 even when already fitted. Otherwise keeping
// the fitted kit is free, kit 3 costs 3500, and a change to 0 costs 500.
std::int32_t bodyKitPrice(std::int32_t chosen, std::int32_t fitted) {
    if (chosen == 127)
        return 500;
    if (chosen == fitted)
        return 0;
    if (chosen > 0)
        return 500 * chosen + 2000;
    return 500;
}

// The order of tests matters: 127 would otherwise fall into the 9000 band and 0 into the 1000
// band. Decals 1 to 14 cost 1000, 15 to 22 cost 5000, and higher ones 9000.
std::int32_t decalPrice(std::int32_t chosen) {
    if (chosen == 127)
        return 0;
    if (chosen == 0)
        return 12000;
    if (chosen < 15)
        return 1000;
    if (chosen <= 22)
        return 5000;
    return 9000;
}

// Lists one brand per choice in the slot, in the order of the car's custom shapes, so repeats are
// kept. An unknown slot gives an empty list.
std::vector<std::string> slotBrands(const CareerData& data, const assets::CarDef& car, std::int32_t slot) {
    std::vector<std::string> brands;
    if (slot < 0 || slot > 8)
        return brands;
    const std::string slotName = kSlotNames[slot];
    // The standard part takes the first entry, with no brand, and moves the custom shapes to index
    // 1 onward.
    if (car.standardParts.count(slotName) != 0)
        brands.emplace_back();
    BrandTable& table = brandTable();
    if (table.builtFor != &data) {
        table = BrandTable{};
        table.builtFor = &data;
        // One draw per unbranded shape, over all cars in catalogue order, so reordering cars or
        // adding a draw changes later brands. A shape name met again is redrawn and the last draw
        // stands.
        core::CrtRandom random{1};
        if (data.parts)
            for (const assets::CarDef& def : data.parts->cars.cars)
                for (const assets::CarPart& shape : def.customParts)
                    if (shape.brand.empty())
                        table.brands[shape.name] = random.next() % 3 == 2 ? "NUUK" : "AERO";
    }
    for (const assets::CarPart& shape : car.customParts) {
        if (core::toUpper(shape.category) != slotName)
            continue;
        if (!shape.brand.empty()) {
            brands.push_back(shape.brand);
        } else if (const auto found = table.brands.find(shape.name); found != table.brands.end()) {
            brands.push_back(found->second);
        } else {
            // Reached by an unbranded shape the table lacks, such as one on a car outside the
            // catalogue.
            brands.emplace_back("AERO");
        }
    }
    return brands;
}

// A slot is offered only if there is something to change to: a lone custom part is enough, a lone
// standard part is not.
bool slotOffered(const assets::CarDef& car, std::int32_t slot) {
    const assets::PartList list = assets::partList(car, slot);
    return !list.names.empty() && (list.names.size() > 1 || !list.hasStandard);
}

// Looks at categories 0 to 8 only; the record's last slot, 9, does not count.
bool anyPerformancePart(const CarRecord& record) {
    for (std::size_t c = 0; c < 9; ++c)
        if (record.parts[c] >= 0)
            return true;
    return false;
}

// Returns positions in the category's list, in ascending order. Makers are compared without regard
// to case.
std::vector<std::int32_t> supplierParts(const CareerData& data, std::int32_t category, const std::string& maker,
                                        std::int32_t level) {
    std::vector<std::int32_t> found;
    if (const auto* parts = categoryParts(data, category))
        for (std::size_t i = 0; i < parts->size(); ++i)
            if ((*parts)[i].level == level && core::toLower((*parts)[i].supplier) == core::toLower(maker))
                found.push_back(static_cast<std::int32_t>(i));
    return found;
}

// Lists each maker once, in order of first appearance and in that first spelling; the lower-case
// copies serve only to spot repeats.
std::vector<std::string> partMakers(const CareerData& data, std::int32_t category, std::int32_t level) {
    std::vector<std::string> makers;
    std::vector<std::string> lower;
    if (const auto* parts = categoryParts(data, category))
        for (const auto& part : *parts)
            if (part.level == level && std::find(lower.begin(), lower.end(), core::toLower(part.supplier)) == lower.end()) {
                makers.push_back(part.supplier);
                lower.push_back(core::toLower(part.supplier));
            }
    return makers;
}

// Takes the maker's first part of the level in catalogue order, or -1 if there is none.
std::int32_t makersPart(const CareerData& data, std::int32_t category, std::int32_t level, const std::string& maker) {
    const std::vector<std::int32_t> parts = supplierParts(data, category, maker, level);
    return parts.empty() ? -1 : parts.front();
}

std::int32_t partLevel(const CareerData& data, std::int32_t category, std::int32_t index) {
    if (index < 0)
        return -1;
    const assets::PerformancePart* part = findPart(data, category, index);
    return part ? part->level : -1;
}

// The price is taken from the player's money and added both to this car's spending and to the
// player's total, so the two sums grow together. The garage is reported changed after the record
// is updated.
void payStyling(Career& career, CarRecord& record, std::int32_t price) {
    career.addMoney(-price);
    record.spent += static_cast<float>(price);
    career.state.player.spentOnCars += price;
    career.garageChanged();
}

std::int32_t pickPart(const CareerData& data, std::int32_t category, std::int32_t level, core::CrtRandom& random) {
    const std::vector<std::string> makers = partMakers(data, category, level);
    if (makers.empty())
        return -1;
    // One draw picks the maker, and makersPart then settles on that maker's first part of the
    // level, so its other parts of that level never come up.
    const std::string& maker = makers[static_cast<std::size_t>(random.next()) % makers.size()];
    return makersPart(data, category, level, maker);
}

// Tries each allowed mix of turbo (i), exhaust (j) and induction (k) levels and keeps the most
// powerful one per class, at most eight packs. Supporting parts are added to match, and costs and
// bars are summed for the new parts. The record itself is left alone.
std::vector<TuningPack> tuningPacks(const CarRecord& record, const CareerData& data, const PlayerState& player,
                                    core::CrtRandom& random) {
    const std::int32_t model = recordCar(record, data);
    // The clamp keeps the row index valid when the model number lies outside 0 to 52.
    const auto& unlocked = player.partLevels[static_cast<std::size_t>(std::clamp(model, 0, 52))];
    const auto u = [&](std::int32_t category) { return static_cast<std::int32_t>(unlocked[static_cast<std::size_t>(category)]); };
    const std::int32_t curI = fittedLevel(data, record, kInduction);
    const std::int32_t curE = fittedLevel(data, record, kExhaust);
    const std::int32_t curT = fittedLevel(data, record, kTurbo);
    const std::int32_t curN = fittedLevel(data, record, kNitro);
    const std::int32_t p0 = core::truncateToInt(record.power);

    struct Candidate {
        bool valid = false;
        TuningPack pack;
    };
    std::array<Candidate, 8> candidates;
    CarRecord work = record;
    const auto slot = [](std::int32_t category) { return static_cast<std::size_t>(category); };

    for (std::int32_t i = -1; i <= 3; ++i)
        for (std::int32_t j = -1; j <= 3; ++j)
            for (std::int32_t k = -1; k <= 3; ++k) {
                // Levels never go below the fitted part or above the unlocked level, so a pack
                // does not downgrade the engine. The mix with none of the three parts is skipped.
                if (i < curT || j < curE || (i == -1 && j == -1 && k == -1) || k > u(kInduction) || j > u(kExhaust) ||
                    k < curI || i > u(kTurbo))
                    continue;
                // Starts again from the car's own parts, or the previous mix's picks would carry
                // over.
                work.parts = record.parts;
                const std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>> engine[] = {
                    {kInduction, {k, curI}}, {kExhaust, {j, curE}}, {kTurbo, {i, curT}}};
                for (const auto& [category, levels] : engine) {
                    const auto [level, current] = levels;
                    if (level == -1) {
                        work.parts[slot(category)] = -1;
                        continue;
                    }
                    // The draw happens even when the fitted part stays. Moving it under the test
                    // below would shift the random sequence and change later picks.
                    const std::int32_t picked = pickPart(data, category, level, random);
                    if (record.parts[slot(category)] == -1 || level > current)
                        work.parts[slot(category)] = static_cast<std::int8_t>(picked);
                }
                computePower(work, data);
                const float p = work.power;
                const std::int32_t q = std::clamp(data.classOf(p), 0, 7);
                Candidate& candidate = candidates[static_cast<std::size_t>(q)];
                // A mix must beat the current power in whole units and the best so far in its
                // class. At a power of 200.3, a mix giving 200.4 rounds to 200 and fails, while
                // 200.5 rounds to 201 and passes. Equal power keeps the earlier mix.
                if (!(std::lround(p) > p0 && (!candidate.valid || p > candidate.pack.power)))
                    continue;
                // Clears the beaten pack, since price and bars are added up from zero below.
                candidate = Candidate{};
                candidate.valid = true;
                TuningPack& pack = candidate.pack;
                pack.power = p;
                // Supporting parts follow the highest engine level, as far as unlocked. With
                // levels 2, 0 and 1 and tyres unlocked to 1, level 1 tyres are picked unless the
                // car already has that level or better.
                const std::int32_t s = std::max({i, j, k});
                for (std::int32_t category : {kNitro, kSuspension, kBrake, kTyre}) {
                    if (u(category) < 0)
                        continue;
                    const std::int32_t l = std::min(s, u(category));
                    if (record.parts[slot(category)] == -1 || fittedLevel(data, record, category) < l)
                        pack.parts[slot(category)] = static_cast<std::int8_t>(pickPart(data, category, l, random));
                }
                for (std::int32_t category : {kInduction, kExhaust, kTurbo})
                    pack.parts[slot(category)] = work.parts[slot(category)];

                // Parts kept at their fitted level add nothing to the price or the bars.
                for (const auto& [category, levels] : engine) {
                    if (pack.parts[slot(category)] == -1 || levels.first == levels.second)
                        continue;
                    if (const assets::PerformancePart* part = findPart(data, category, pack.parts[slot(category)])) {
                        pack.price += static_cast<float>(part->cost);
                        pack.speed += toBar(part->physics[1]);
                        pack.accel += toBar(part->physics[0]);
                    }
                }
                if (pack.parts[slot(kNitro)] != -1)
                    if (const assets::PerformancePart* part = findPart(data, kNitro, pack.parts[slot(kNitro)])) {
                        pack.price += static_cast<float>(part->cost);
                        // Nitro of level 0 to 2 sets the speed bar outright, replacing the sum
                        // from the engine parts.
                        if (part->level >= 0 && part->level <= 2)
                            pack.speed = part->level == 0 ? 0.1f : part->level == 1 ? 0.25f : 0.35f;
                    }
                if (pack.parts[slot(kSuspension)] != -1)
                    if (const auto* part = findPart(data, kSuspension, pack.parts[slot(kSuspension)])) {
                        pack.price += static_cast<float>(part->cost);
                        pack.handling += toBar(part->physics[3]);
                    }
                if (pack.parts[slot(kBrake)] != -1)
                    if (const auto* part = findPart(data, kBrake, pack.parts[slot(kBrake)])) {
                        pack.price += static_cast<float>(part->cost);
                        pack.braking += toBar(part->physics[2]);
                    }
                if (pack.parts[slot(kTyre)] != -1)
                    if (const auto* part = findPart(data, kTyre, pack.parts[slot(kTyre)])) {
                        pack.price += static_cast<float>(part->cost);
                        pack.braking += toBar(part->physics[2]);
                        pack.handling += toBar(part->physics[3]);
                    }
                // The scaling leaves room for several parts in one bar: suspension 0.8 and tyres
                // 0.6 add to 1.4 and show as 0.56. Speed is clamped without scaling.
                pack.handling = std::clamp(pack.handling * 0.4f, 0.0f, 1.0f);
                pack.braking = std::clamp(pack.braking * 0.4f, 0.0f, 1.0f);
                pack.speed = std::clamp(pack.speed, 0.0f, 1.0f);
                pack.accel = std::clamp(pack.accel * 0.3f, 0.0f, 1.0f);
                // Engine slots were copied whole above, so those still at the fitted level go back
                // to -1. This has to come before the test for an empty pack.
                if (k == curI)
                    pack.parts[slot(kInduction)] = -1;
                if (j == curE)
                    pack.parts[slot(kExhaust)] = -1;
                if (i == curT)
                    pack.parts[slot(kTurbo)] = -1;
                if (std::all_of(pack.parts.begin(), pack.parts.end(), [](std::int8_t part) { return part == -1; }))
                    candidate.valid = false;
            }

    // The work record still holds the last mix, so it is reset to find the class of the car as it
    // stands. If that class has no pack and better nitro is unlocked, a pack with nitro alone
    // fills it.
    work.parts = record.parts;
    computePower(work, data);
    const float p1 = work.power;
    Candidate& own = candidates[static_cast<std::size_t>(std::clamp(data.classOf(p1), 0, 7))];
    if (curN < u(kNitro) && !own.valid) {
        own = Candidate{};
        own.valid = true;
        own.pack.power = p1;
        own.pack.parts[slot(kNitro)] = static_cast<std::int8_t>(pickPart(data, kNitro, u(kNitro), random));
        if (const assets::PerformancePart* part = findPart(data, kNitro, own.pack.parts[slot(kNitro)])) {
            own.pack.price = static_cast<float>(part->cost);
            if (part->level >= 0 && part->level <= 2)
                own.pack.speed = part->level == 0 ? 0.1f : part->level == 1 ? 0.25f : 0.35f;
        }
    }

    std::vector<TuningPack> packs;
    // Runs from class index 7 down to 0, so packs come out with the highest carClass first.
    for (std::int32_t q = 7; q >= 0; --q)
        if (candidates[static_cast<std::size_t>(q)].valid) {
            TuningPack pack = candidates[static_cast<std::size_t>(q)].pack;
            pack.carClass = q + 1;
            packs.push_back(pack);
        }
    return packs;
}

// Writes only the slots the pack changes, then recomputes power. Nitro, wear and the fault fields
// are reset whichever slots changed. The price goes into both spending totals, but the player's
// money is not touched here.
void fitPack(CarRecord& record, PlayerState& player, const TuningPack& pack, const CareerData& data) {
    for (std::size_t c = 0; c < pack.parts.size(); ++c)
        if (pack.parts[c] != -1)
            record.parts[c] = pack.parts[c];
    computePower(record, data);
    record.nitro = 15.0f;
    record.tyreWear = 0.0f;
    record.brakeWear = 0.0f;
    record.faultA = 0;
    record.neonKept = 0;
    record.faultC = 0;
    record.spent += pack.price;
    // The sum is made in float and truncated: 1000 plus 250.75 gives 1250.
    player.spentOnCars = static_cast<std::int32_t>(static_cast<float>(player.spentOnCars) + pack.price);
}

// Fits one part and renews only what belongs to its category: a nitro refill, or brake or tyre
// wear back to 0. No cost is recorded, and a category outside 0 to 9 changes nothing.
void fitPart(CarRecord& record, std::int32_t category, std::int32_t index, const CareerData& data) {
    if (category < 0 || category > 9)
        return;
    record.parts[static_cast<std::size_t>(category)] = static_cast<std::int8_t>(index);
    if (category == kNitro)
        record.nitro = 15.0f;
    else if (category == kBrake)
        record.brakeWear = 0.0f;
    else if (category == kTyre)
        record.tyreWear = 0.0f;
    computePower(record, data);
}

void removePart(CarRecord& record, std::int32_t category, const CareerData& data) {
    if (category < 0 || category > 9)
        return;
    record.parts[static_cast<std::size_t>(category)] = -1;
    // Ride height goes back to 0 along with the suspension, so no earlier setting outlives the
    // part.
    if (category == kSuspension)
        record.rideHeight = 0.0f;
    computePower(record, data);
}

}  // namespace game::career
