// The rules on one career car: its value, sale price and repair bill, body damage and repair,
// the wear and dents a race leaves, the damage of a used car, a new stock record, the parts
// handed to a race car, the garage list, the prototype count, the random make-up of rival and
// starting cars, its power figure, the look of a crew's car and the unlocks a car gives.
#pragma once

#include "career/car_record.h"
#include "career/career_data.h"
#include "career/career_state.h"
#include "core/crt_random.h"
#include "gamedata/car_look.h"
#include "race/race_parts.h"

#include <cstdint>
#include <vector>

namespace game::career {

struct GarageRow {
    std::int32_t slot = 0;
    std::int32_t model = 0;
    bool damaged = false;
    bool prototype = false;
    std::int32_t power = 0;
    std::int32_t sellValue = 0;
    std::int32_t cornering = 0;
};

std::int32_t carValue(const CarRecord& record, const CareerData& data);
// The same with each extra (visual slot, part) capped at 15000.
std::int32_t cappedCarValue(const CarRecord& record, const CareerData& data);
std::int32_t sellValue(const CarRecord& record, const CareerData& data, float repairCost);
float repairCost(const CarRecord& record, const CareerData& data, float bodyDamage);
float bodyDamage(const CarRecord& record);
void repairCar(CarRecord& record);
bool needsRepair(const CarRecord& record, const CareerData& data);
void keepRaceWear(CarRecord& record, float tyreWear, float brakeWear, float nitroLeft);
void addRaceDamage(CarRecord& record, const RaceDamage& damage);
RaceDamage poorCarDamage(std::int32_t kind, core::CrtRandom& random);
CarRecord newCarRecord(const CareerData& data, std::int32_t model);
FittedParts recordParts(const CarRecord& record, bool withWear);
std::int32_t recordCar(const CarRecord& record, const CareerData& data);
std::vector<GarageRow> garageRows(const std::vector<CarRecord>& garage, const CareerData& data);
std::int32_t prototypeParts(const std::array<std::int8_t, kSlotCount>& parts, const CareerData& data);
void randomiseRecord(CarRecord& record, const CareerData& data, bool top, std::int32_t partLevel,
                     core::CrtRandom& random);
void computePower(CarRecord& record, const CareerData& data);
void applyCrewLook(CarRecord& record, std::int32_t crew, const CareerData& data);
void unlockFitted(PlayerState& player, const CarRecord& record, const CareerData& data);
// The look a car is drawn with: its record's visual parts, colours, tint and ride height, its
// fitted wheel and exhaust, and its stickers when the record shows them.
assets::CarLook recordLook(const CarRecord& record, const CareerData& data);
bool giveUnlocks(PlayerState& player, std::int32_t model, std::int32_t count, const CareerData& data);

}  // namespace game::career
