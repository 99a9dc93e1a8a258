// One career car: its model, paint and styling, fitted parts, wear, dents and earnings, as a
// flat record of fixed size; and what one race did to a car's body.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace game::career {

inline constexpr std::size_t kCarIdSize = 64;
inline constexpr std::size_t kSlotCount = 10;
inline constexpr std::size_t kDamageCells = 256;

// The race counters of `CarRecord::statistics`, in the record's order, as the race result keeps
// them and the car list shows them.
enum CarStatistic : std::size_t {
    kSprintRaces = 0,
    kSprintWins = 1,
    kCircuitRaces = 2,  // point to point and circuits
    kCircuitWins = 3,
    kShowOffs = 4,
    kPinkSlipRaces = 5,
    kWins = 6,   // show-offs included
    kRaces = 7,  // other than show-offs
};

// The fields in the record's own order; the save keeps them in another (Part of the save
// section). New records take the values given here.
struct CarRecord {
    // The model name, zero padded; a stock car's is the name followed by "_STOCK". (Named
    // `idText` because the member function id() gives the model name.)
    std::array<char, kCarIdSize> idText = {};
    std::uint32_t baseColour = 0xFF8B8B8B;
    std::uint32_t metalColour = 0xFFC3C3C3;
    std::uint32_t pearlColour = 0xFF8B8B8B;
    float metalShine = 0.5f;
    float pearlShine = 0.1f;  // 0..0.2
    std::uint32_t neonColour = 0xFFFF0000;
    std::uint32_t dialColour = 0xC82627C2;
    std::uint32_t dialLightColour = 0xFFB6B6FD;
    std::uint32_t decalColour = 0xFF808080;
    std::uint32_t stickerColour = 0xFFFFFFFF;
    std::uint32_t wheelColour = 0xFF808080;
    std::uint32_t wheelColoured = 0;
    // Visual slots 0..8 (body kit, decal) and 9 (neon): -1 nothing chosen, 127 no shape.
    std::array<std::int8_t, kSlotCount> visual = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Performance part per catalogue category; -1 none.
    std::array<std::int8_t, kSlotCount> parts = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float rideHeight = 0.0f;
    float gearTuning = 0.5f;
    std::uint16_t tintLevel = 0;
    std::array<std::uint16_t, 8> statistics = {};
    float spent = 0.0f;
    float won = 0.0f;
    std::uint32_t variant = 1;
    std::uint32_t metalBought = 0;
    std::uint32_t pearlBought = 0;
    float brakeWear = 0.0f;
    std::uint32_t afterBrakeWear = 0;  // kept and saved; no rule reads it
    float tyreWear = 0.0f;
    std::uint32_t afterTyreWear = 0;  // kept and saved; no rule reads it
    float nitro = 0.0f;               // 0..15, 15 full
    float power = 0.0f;
    std::array<float, 3> kept = {-1.0f, -1.0f, -1.0f};  // kept and saved; no rule reads them
    std::uint8_t hasDamageMap = 1;
    std::array<std::uint8_t, kDamageCells> damageMap = {};
    float chip = 1.0f;
    std::uint32_t faultA = 0;
    std::uint32_t faultB = 0;
    std::uint32_t neonKept = 0;
    std::uint32_t faultC = 0;
    std::uint32_t showStickers = 1;

    // The model name: the id up to its first zero byte, without a last "_STOCK" (any case)
    // when the id is longer than that.
    std::string id() const;
    void setId(const std::string& text);

    bool operator==(const CarRecord&) const = default;
};

struct RaceDamage {
    std::array<float, kDamageCells> dents = {};
    // 0..2 the race car's fault flags, 3 kept in `neonKept`, 4 the neon broke off.
    std::array<std::uint8_t, 5> flags = {};
};

}  // namespace game::career
