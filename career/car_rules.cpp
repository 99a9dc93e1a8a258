/*
 * Prices, repairs, wears, draws and unlocks career cars, working on a CarRecord against the
 * CareerData tables. The prices build on each other: sumValue gives the car values, bodyDamage
 * feeds repairCost, and sellValue takes the bill, all of which garageRows brings together. A race
 * leaves its mark through keepRaceWear and addRaceDamage, and repairCar resets wear and dents. The
 * power figure is stored, not worked out on reading, so computePower has to run after parts or
 * chip change.
 */
#include "career/car_rules.h"

#include "core/math.h"
#include "gamedata/car_defs.h"
#include "race/car_damage.h"
#include "race/race_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::career {

namespace {

using assets::PartCategory;

constexpr float kExtraCap = 15000.0f;
constexpr float kNoCap = std::numeric_limits<float>::max();
constexpr std::int32_t kLeastValue = 199;
constexpr float kWornAbove = 0.1f;
constexpr float kFullNitro = 15.0f;
constexpr float kFullDepth = 20.0f;
constexpr float kDepthToCell = 12.75f;  // a cell holds the dent depth x 12.75; 255 is 20
constexpr std::uint8_t kNoPart = 255;
constexpr std::int8_t kNoChoice = 127;  // the shop's choice of no shape

// The catalogue part of a record's slot byte: 255 none, any other byte read unsigned (an index
// past the category's end gives its first part, an empty category none).
const assets::PerformancePart* slotPart(const CareerData& data, std::size_t category, std::int8_t slot) {
    const auto byte = static_cast<std::uint8_t>(slot);
    if (byte == kNoPart || !data.parts)
        return nullptr;
    return data.parts->catalogue.find(static_cast<PartCategory>(category), byte);
}

bool fitted(std::int8_t slot) {
    return static_cast<std::uint8_t>(slot) != kNoPart;
}

// Adds the model's price and the extras, holding each extra to the cap on its own rather than the
// sum. A visual choice v counts as (v + 3) x 500: choice 5 adds 4000, and choice 40, worth 21500,
// adds 15000 under kExtraCap. The total is truncated and never falls below 199.
std::int32_t sumValue(const CarRecord& record, const CareerData& data, float cap) {
    const std::int32_t model = recordCar(record, data);
    float total = static_cast<float>(data.cars[static_cast<std::size_t>(model)].value);
    for (std::int8_t v : record.visual)
        if (v != -1 && v != 0 && v != kNoChoice)
            total += std::min(static_cast<float>((v + 3) * 500), cap);
    for (std::size_t c = 0; c < record.parts.size(); ++c)
        if (const assets::PerformancePart* part = slotPart(data, c, record.parts[c]))
            total += std::min(static_cast<float>(part->cost), cap);
    return std::max(kLeastValue, static_cast<std::int32_t>(total));
}

// A wear or nitro part's share of the repair bill: its price capped, times a factor, truncated.
float partShare(const CareerData& data, const CarRecord& record, std::size_t category, float cap, float factor) {
    const assets::PerformancePart* part = slotPart(data, category, record.parts[category]);
    const float price = part ? std::min(static_cast<float>(part->cost), cap) : 0.0f;
    return std::trunc(price * factor);
}

std::int8_t asLevel(std::int32_t level) {
    return static_cast<std::int8_t>(std::clamp<std::int32_t>(level, -128, 127));
}

// Raises a level to `to` when it is lower; true when it was raised.
bool raise(std::int8_t& level, std::int32_t to) {
    // Compared after clamping to a signed byte, so a request for 200 stores 127 and, made again,
    // isn't reported as a raise. giveUnlocks counts on that answer.
    if (level >= asLevel(to))
        return false;
    level = asLevel(to);
    return true;
}

// Dents in one cell add up but stop at the full depth: three of 8 give 20, not 24.
void addDent(RaceDamage& damage, float x, float y, float z, float amount) {
    float& dent = damage.dents[game::dentCell(core::Vec3{x, y, z})];
    dent = std::min(kFullDepth, dent + amount);
}

// The visual slot whose choice switches the neon on.
constexpr std::size_t kNeonVisualSlot = 9;

}  // namespace

std::int32_t recordCar(const CarRecord& record, const CareerData& data) {
    return data.carIndex(record.id());
}

std::int32_t carValue(const CarRecord& record, const CareerData& data) {
    return sumValue(record, data, kNoCap);
}

std::int32_t cappedCarValue(const CarRecord& record, const CareerData& data) {
    return sumValue(record, data, kExtraCap);
}

// Takes 70% of the value less three times the repair bill, but at least 20% of the value. A car
// worth 20000 with a bill of 1000 sells for 11000; with a bill of 4000 only 2000 would be left, so
// it sells for 4000.
std::int32_t sellValue(const CarRecord& record, const CareerData& data, float repairCost) {
    const auto value = static_cast<float>(carValue(record, data));
    return static_cast<std::int32_t>(std::max(0.2f * value, 0.7f * value - 3.0f * repairCost));
}

// Averages over the dented cells only, so it tells how deep the dents are, not how much of the
// body they cover: cells of 51 and 153 with the rest at 0 give 102 / 255 = 0.4.
float bodyDamage(const CarRecord& record) {
    if (!record.hasDamageMap)
        return 0.0f;
    float sum = 0.0f;
    int dented = 0;
    for (std::uint8_t cell : record.damageMap)
        if (cell != 0) {
            sum += cell;
            ++dented;
        }
    return dented == 0 ? 0.0f : std::clamp(sum / static_cast<float>(dented) / 255.0f, 0.0f, 1.0f);
}

// `damage` is the 0..1 figure of bodyDamage. Full damage costs a tenth of the capped car value, so
// 0.4 on a car of 20000 adds 800.
float repairCost(const CarRecord& record, const CareerData& data, float damage) {
    float total = 0.0f;
    if (record.hasDamageMap)
        total += damage * static_cast<float>(cappedCarValue(record, data)) * 0.1f;
    if (record.brakeWear > kWornAbove) {
        // Worn brakes or tyres cost 30% of the fitted part, at most 1500: a part of 2000 adds 600.
        // A share of 0, as with no part fitted, becomes a flat 100 for brakes or 200 for tyres.
        const float share = partShare(data, record, static_cast<std::size_t>(PartCategory::Brake), 5000.0f, 0.3f);
        total += share == 0.0f ? 100.0f : share;
    }
    if (record.tyreWear > kWornAbove) {
        const float share = partShare(data, record, static_cast<std::size_t>(PartCategory::Tyre), 5000.0f, 0.3f);
        total += share == 0.0f ? 200.0f : share;
    }
    const std::size_t nitro = static_cast<std::size_t>(PartCategory::Nitro);
    if (record.nitro != kFullNitro && fitted(record.parts[nitro]))
        total += partShare(data, record, nitro, 15000.0f, 0.1f);
    // Only a bill above 0 is held to 500..25000: worn brakes with no part fitted come to 100 and
    // are charged 500, while nothing to repair stays at 0.
    return total > 0.0f ? std::clamp(total, 500.0f, 25000.0f) : 0.0f;
}

// Uses the wear and nitro tests of repairCost, so a change to one must be made in the other.
bool needsRepair(const CarRecord& record, const CareerData&) {
    return bodyDamage(record) > 0.0f || record.tyreWear > kWornAbove || record.brakeWear > kWornAbove ||
           (fitted(record.parts[static_cast<std::size_t>(PartCategory::Nitro)]) && record.nitro != kFullNitro);
}

void repairCar(CarRecord& record) {
    // addRaceDamage sets the neon slot to -1 when the neon breaks off; a nonzero neonKept puts it
    // back as choice 0. This has to come before neonKept is cleared below.
    if (record.neonKept != 0)
        record.visual[9] = 0;
    record.damageMap.fill(0);
    record.tyreWear = 0.0f;
    record.brakeWear = 0.0f;
    record.nitro = kFullNitro;
    record.faultA = 0;
    record.neonKept = 0;
    record.faultC = 0;
}

void keepRaceWear(CarRecord& record, float tyreWear, float brakeWear, float nitroLeft) {
    // A negative nitroLeft leaves the whole record alone, tyres and brakes included. The negated
    // test turns away a NaN as well.
    if (!(nitroLeft >= 0.0f))
        return;
    record.tyreWear = std::clamp(tyreWear, 0.0f, 1.0f);
    record.brakeWear = std::clamp(brakeWear, 0.0f, 1.0f);
    if (fitted(record.parts[static_cast<std::size_t>(PartCategory::Nitro)]))
        record.nitro = std::min(nitroLeft, kFullNitro);
}

void addRaceDamage(CarRecord& record, const RaceDamage& damage) {
    record.hasDamageMap = 1;
    for (std::size_t i = 0; i < record.damageMap.size(); ++i) {
        // The stored cell is turned back into a depth, the new dent is added, and the sum is
        // capped and packed again. A cell of 51 is depth 4; a dent of 6 makes 10, and 10 x 12.75 =
        // 127.5 is stored as 127.
        const float depth = std::max(0.0f, damage.dents[i]) + static_cast<float>(record.damageMap[i]) * kFullDepth / 255.0f;
        record.damageMap[i] = static_cast<std::uint8_t>(
            std::min(255.0f, std::trunc(std::min(kFullDepth, depth) * kDepthToCell)));
    }
    if (damage.flags[0] != 0)
        record.faultA = 1;
    if (damage.flags[1] == 1)
        record.faultB = 1;
    if (damage.flags[2] == 1)
        record.faultC = 1;
    // With no neon on the car, neonKept is cleared so that a later repairCar doesn't put one on.
    if (record.visual[9] < 0) {
        record.neonKept = 0;
        return;
    }
    record.neonKept = damage.flags[3];
    if (damage.flags[4] == 1)
        record.visual[9] = -1;
}

// Kinds 1 and 3 dent the body at z 400 or -400, kind 2 along one side at x 400 or -400; another
// kind gives no damage and draws nothing. The kind thus also decides how far the generator moves
// on.
RaceDamage poorCarDamage(std::int32_t kind, core::CrtRandom& random) {
    RaceDamage damage;
    constexpr int kDents = 25;
    if (kind == 1 || kind == 3) {
        for (int i = 0; i < kDents; ++i) {
            // Each draw has its own statement because C++ leaves the order of operands within an
            // expression open; this fixes which number goes where.
            const int r1 = random.next();
            const int r2 = random.next();
            const int r3 = random.next();
            float x = static_cast<float>(r1) / 65534.0f * 400.0f + 70.0f;
            if (static_cast<float>(r2) * (1.0f / 32767.0f) > 0.5f)
                x = -x;
            const auto y = static_cast<float>(40 + r3 % 30);
            addDent(damage, x, y, kind == 1 ? 400.0f : -400.0f, 8.0f);
        }
    } else if (kind == 2) {
        const float x = static_cast<float>(random.next()) * (1.0f / 32767.0f) > 0.5f ? 400.0f : -400.0f;
        for (int i = 0; i < kDents; ++i) {
            const int r1 = random.next();
            const int r2 = random.next();
            const auto y = static_cast<float>(40 + r1 % 100);
            const float z = (static_cast<float>(r2) * (1.0f / 32767.0f) - 0.5f) * 400.0f;
            addDent(damage, x, y, z, 24.0f);
        }
    }
    return damage;
}

CarRecord newCarRecord(const CareerData& data, std::int32_t model) {
    CarRecord record;
    const CareerCar* row = model >= 0 && model < kCarModels ? &data.cars[static_cast<std::size_t>(model)] : nullptr;
    const std::string name = row ? (row->def ? row->def->id : row->name) : std::string();
    // Cut to 63 characters so that the field of 64 keeps a closing zero. A model out of range has
    // an empty name, which leaves "_STOCK" alone as the id.
    record.setId((name + "_STOCK").substr(0, kCarIdSize - 1));
    return record;
}

FittedParts recordParts(const CarRecord& record, bool withWear) {
    FittedParts parts;
    for (std::size_t c = 0; c < record.parts.size(); ++c)
        parts.parts[c] = record.parts[c];
    parts.gearTuning = record.gearTuning;
    parts.torqueFactor = record.chip;
    parts.nitroCharge = record.nitro;
    parts.wear = withWear ? std::array<float, 2>{record.tyreWear, record.brakeWear} : std::array<float, 2>{};
    parts.horn = static_cast<std::int32_t>(record.variant);
    return parts;
}

// Counts fitted parts of level 3; from four on, garageRows marks the car a prototype and
// applyCrewLook gives it no crew decal.
std::int32_t prototypeParts(const std::array<std::int8_t, kSlotCount>& parts, const CareerData& data) {
    std::int32_t count = 0;
    for (std::size_t c = 0; c < parts.size(); ++c)
        if (const assets::PerformancePart* part = slotPart(data, c, parts[c]); part && part->level == 3)
            ++count;
    return count;
}

std::vector<GarageRow> garageRows(const std::vector<CarRecord>& garage, const CareerData& data) {
    std::vector<GarageRow> rows;
    for (std::size_t i = 0; i < garage.size(); ++i) {
        const CarRecord& car = garage[i];
        GarageRow row;
        row.slot = static_cast<std::int32_t>(i);
        row.model = recordCar(car, data);
        const float damage = bodyDamage(car);
        row.damaged = damage > 0.0f;
        row.prototype = prototypeParts(car.parts, data) >= 4;
        row.power = core::truncateToInt(car.power);
        row.sellValue = sellValue(car, data, repairCost(car, data, damage));
        row.cornering = data.cars[static_cast<std::size_t>(row.model)].cornering;
        rows.push_back(row);
    }
    // The lesser key is sorted first, as the second sort is stable and keeps the power order
    // within each group. Cars of 300 undented, 200 dented and 250 dented come out as 250, 200,
    // 300.
    std::stable_sort(rows.begin(), rows.end(), [](const GarageRow& a, const GarageRow& b) { return a.power > b.power; });
    std::stable_sort(rows.begin(), rows.end(), [](const GarageRow& a, const GarageRow& b) { return a.damaged && !b.damaged; });
    return rows;
}

void randomiseRecord(CarRecord& record, const CareerData& data, bool top, std::int32_t partLevel,
                     core::CrtRandom& random) {
    const CareerCar& row = data.cars[static_cast<std::size_t>(recordCar(record, data))];
    record.rideHeight = top ? 1.0f : 0.65f;
    record.tintLevel = top ? 80 : 50;
    // A count of 1 gives choice 0, a count of 5 gives 1..4, and a count of 0 leaves the slot as it
    // was. Only counts above 1 use up a draw, so the tables affect the numbers drawn later.
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const std::int32_t n = row.partCounts[slot];
        if (n == 1)
            record.visual[slot] = 0;
        else if (n > 1)
            record.visual[slot] = static_cast<std::int8_t>(1 + random.next() % (n - 1));
    }
    if (top)
        record.visual[8] = 0;
    else if (const std::int32_t decals = row.partCounts[8]; decals > 9)
        record.visual[8] = static_cast<std::int8_t>(1 + random.next() % (decals - 9));
    record.visual[9] = 1;

    if (data.parts) {
        std::int32_t counter = 1;
        auto draw = [&random] { return random.next(); };
        const FittedParts parts = game::randomParts(data.parts->catalogue, top, partLevel, draw, counter);
        for (std::size_t c = 0; c < record.parts.size(); ++c)
            record.parts[c] = static_cast<std::int8_t>(parts.parts[c] & 0xFF);
    }
    if (!data.neonColours.empty())
        record.neonColour = data.neonColours[static_cast<std::size_t>(random.next()) % data.neonColours.size()];
    if (!data.decalColours.empty())
        record.decalColour = data.decalColours[static_cast<std::size_t>(random.next()) % data.decalColours.size()];
    record.nitro = kFullNitro;
}

void computePower(CarRecord& record, const CareerData& data) {
    record.power = data.power(recordCar(record, data), record.parts, record.chip);
}

void applyCrewLook(CarRecord& record, std::int32_t crew, const CareerData& data) {
    if (crew < 1 || crew > 8)
        return;
    const assets::CrewFile& file = data.crews[static_cast<std::size_t>(crew)].file;
    const auto colour = [](const std::array<std::uint8_t, 3>& rgb) {
        return 0x80000000u | static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
    };
    record.baseColour = colour(file.carColours[0]);
    record.metalColour = colour(file.carColours[1]);
    record.pearlColour = colour(file.carColours[2]);
    record.metalShine = file.finish[0];
    record.pearlShine = file.finish[1];
    record.parts[static_cast<std::size_t>(PartCategory::Wheel)] = static_cast<std::int8_t>(file.wheels & 0xFF);
    record.visual[9] = 1;
    // An index outside the table gives the first neon colour, while the wheels below keep the
    // colour the record already has.
    if (!data.neonColours.empty()) {
        const std::int32_t index = file.neonColour;
        record.neonColour = index >= 0 && static_cast<std::size_t>(index) < data.neonColours.size()
                                ? data.neonColours[static_cast<std::size_t>(index)]
                                : data.neonColours.front();
    }
    record.wheelColoured = 1;
    if (file.wheelColour >= 0 && static_cast<std::size_t>(file.wheelColour) < data.wheelColours.size())
        record.wheelColour = data.wheelColours[static_cast<std::size_t>(file.wheelColour)];
    // Runs after the crew's wheel is fitted, since that part counts too. The crew decal is counted
    // back from the list's end: 20 decals and a crewVinyls entry of 3 give choice 17. A negative
    // result leaves the slot alone.
    if (prototypeParts(record.parts, data) < 4) {
        const CareerCar& row = data.cars[static_cast<std::size_t>(recordCar(record, data))];
        const std::int32_t decals = row.def ? static_cast<std::int32_t>(assets::partList(*row.def, 8).names.size()) : 0;
        const std::int32_t n = decals - data.crewVinyls[static_cast<std::size_t>(crew)];
        if (n >= 0)
            record.visual[8] = static_cast<std::int8_t>(std::min(n, 127));
    } else {
        record.visual[8] = 0;
    }
    record.decalColour = 0;
}

void unlockFitted(PlayerState& player, const CarRecord& record, const CareerData& data) {
    const std::int32_t model = recordCar(record, data);
    if (model < 0 || model > 52)
        return;
    const auto m = static_cast<std::size_t>(model);
    for (std::size_t c = 0; c < record.parts.size(); ++c)
        if (record.parts[c] >= 0)
            if (const assets::PerformancePart* part = slotPart(data, c, record.parts[c]))
                raise(player.partLevels[m][c], part->level);
    // Slot 3 is raised to 100 whichever choice it holds; the other slots only as far as the choice
    // on the car.
    for (std::size_t slot = 0; slot < record.visual.size(); ++slot)
        if (record.visual[slot] >= 0)
            raise(player.lookLevels[m][slot], slot == 3 ? 100 : record.visual[slot]);
}

// Climbs the model's unlock ladder until `count` steps have raised something. With a count of 2
// and steps that raise no, yes, yes, the position moves by three. False means a model out of range
// or the ladder's end; levels gained before the end stay.
bool giveUnlocks(PlayerState& player, std::int32_t model, std::int32_t count, const CareerData& data) {
    if (model < 0 || model > 52)
        return false;
    if (count <= 0)
        return true;
    const auto m = static_cast<std::size_t>(model);
    for (std::int32_t pass = 0; pass < count; ++pass) {
        bool raised = false;
        while (!raised) {
            const std::size_t position = player.unlockSteps[m];
            if (position >= data.unlocks.size())
                return false;
            // The position is a byte in the save: a ladder longer than 255 steps ends there.
            if (position == 255)
                return false;
            // Moved on before the entry is read, so a step with a slot out of range or a level
            // already held is used up and the loop goes forward.
            player.unlockSteps[m] = static_cast<std::uint8_t>(position + 1);
            const UnlockEntry& entry = data.unlocks[position];
            if (entry.slot < 0 || entry.slot > 9)
                continue;
            const auto slot = static_cast<std::size_t>(entry.slot);
            if (entry.kind == 0) {
                raised = raise(player.partLevels[m][slot], entry.level);
            } else if (entry.kind == 1) {
                raised = raise(player.lookLevels[m][slot], entry.level);
                // Slot 0 takes slots 1 and 4 along, but only its own raise decides whether the
                // step counts.
                if (slot == 0) {
                    raise(player.lookLevels[m][1], entry.level);
                    raise(player.lookLevels[m][4], entry.level);
                }
            } else if (entry.kind == 2) {
                raised = raise(player.paintLevels[m], entry.level);
            }
        }
    }
    return true;
}

assets::CarLook recordLook(const CarRecord& record, const CareerData& data) {
    // Record colours are packed 0xAARRGGBB; a look takes red, green and blue fractions.
    const auto fractions = [](std::uint32_t colour) {
        return std::array<float, 3>{static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                                    static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                                    static_cast<float>(colour & 0xFF) / 255.0f};
    };
    assets::CarLook look;
    for (std::size_t i = 0; i < look.partChoices.size(); ++i)
        look.partChoices[i] = record.visual[i];
    look.neonShown = record.visual[kNeonVisualSlot] >= 0;
    look.paint.base = fractions(record.baseColour);
    look.paint.metallic = fractions(record.metalColour);
    look.paint.metallicPower = record.metalShine;
    look.paint.pearl = fractions(record.pearlColour);
    look.paint.pearlPower = record.pearlShine;
    look.neonColour = fractions(record.neonColour);
    look.windowTint = static_cast<float>(record.tintLevel) / 100.0f;
    look.decalColour = fractions(record.decalColour);
    look.hasDialColours = true;
    look.dialColour = fractions(record.dialColour);
    look.dialLightColour = fractions(record.dialLightColour);
    look.wheelColour = fractions(record.wheelColour);
    look.wheelColoured = record.wheelColoured != 0;
    look.rideHeight = record.rideHeight;

    // Used when there are no part tables: it holds no parts, so the wheel and exhaust names come
    // out empty.
    static const assets::PartCatalogue kNoParts;
    const assets::PartCatalogue& catalogue = data.parts ? data.parts->catalogue : kNoParts;
    std::array<std::int32_t, kSlotCount> indices{};
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = record.parts[i];
    const auto shape = [&](PartCategory category) {
        const assets::PerformancePart* part = catalogue.find(category, indices[static_cast<std::size_t>(category)]);
        return part ? part->shape : std::string();
    };
    look.wheelName = shape(PartCategory::Wheel);
    look.exhaustName = shape(PartCategory::Exhaust);
    if (record.showStickers != 0) {
        fitStickers(look, indices, catalogue);
        look.stickerColour = fractions(record.stickerColour);
    }
    return look;
}

}  // namespace game::career
