// The workshop's rules on a garage car: body-kit and decal prices, the brands of body-kit
// shapes, part makers and their parts, paying for styling, random parts by maker, tuning packs,
// and fitting and removing parts.
#pragma once

#include "career/car_record.h"
#include "career/career.h"
#include "career/career_data.h"
#include "core/crt_random.h"
#include "gamedata/car_defs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

struct TuningPack {
    std::int32_t carClass = 0;  // 1..8: the class index with the pack fitted, plus 1
    float power = 0.0f;
    float price = 0.0f;
    float speed = 0.0f;
    float accel = 0.0f;
    float braking = 0.0f;
    float handling = 0.0f;
    std::array<std::int8_t, kSlotCount> parts = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1 unchanged
};

std::int32_t bodyKitPrice(std::int32_t chosen, std::int32_t fitted);
std::int32_t decalPrice(std::int32_t chosen);
std::vector<std::string> slotBrands(const CareerData& data, const assets::CarDef& car, std::int32_t slot);
bool slotOffered(const assets::CarDef& car, std::int32_t slot);
bool anyPerformancePart(const CarRecord& record);
std::vector<std::int32_t> supplierParts(const CareerData& data, std::int32_t category, const std::string& maker,
                                        std::int32_t level);
std::vector<std::string> partMakers(const CareerData& data, std::int32_t category, std::int32_t level);
std::int32_t makersPart(const CareerData& data, std::int32_t category, std::int32_t level, const std::string& maker);
std::int32_t partLevel(const CareerData& data, std::int32_t category, std::int32_t index);
void payStyling(Career& career, CarRecord& record, std::int32_t price);
// Every maker of the level equally likely, whatever the number of its parts; -1 (no draw)
// when the category has no part of the level.
std::int32_t pickPart(const CareerData& data, std::int32_t category, std::int32_t level, core::CrtRandom& random);
std::vector<TuningPack> tuningPacks(const CarRecord& record, const CareerData& data, const PlayerState& player,
                                    core::CrtRandom& random);
void fitPack(CarRecord& record, PlayerState& player, const TuningPack& pack, const CareerData& data);
void fitPart(CarRecord& record, std::int32_t category, std::int32_t index, const CareerData& data);
void removePart(CarRecord& record, std::int32_t category, const CareerData& data);

}  // namespace game::career
