// The game's performance parts lists (ten texts in "scripts.dat") gathered into one catalogue of
// parts by category.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// The categories in the order the catalogue stores them; each is named in the files by its type
// word (SUSPENSION, EXHAUST, NITRO, TURBO, WHEEL, BRAKE, TYRE, ICE, INDUCTION, GEARBOX).
enum class PartCategory : std::int32_t {
    Suspension = 0,
    Exhaust = 1,
    Nitro = 2,
    Turbo = 3,
    Wheel = 4,
    Brake = 5,
    Tyre = 6,
    Ice = 7,
    Induction = 8,
    Gearbox = 9,
};

inline constexpr std::size_t kPartCategoryCount = 10;

struct PerformancePart {
    std::int32_t level = 0;  // 0 street, 1 sports, 2 any other level word, 3 prototype
    std::string supplier;
    std::string shape;
    std::string text;
    std::string uiOnTex;
    std::int32_t cost = 0;
    std::array<float, 4> physics{};  // the four ratings the parts shop shows
    float dataVal = 0.0f;            // the value the vehicle physics takes from the part
    std::string origin;              // "base" for the game's files, else a mod's id
};

struct PartCatalogue {
    // Indexed by PartCategory; a part's number is its position in its category.
    std::array<std::vector<PerformancePart>, kPartCategoryCount> parts;

    // Null for a number below 0 or an empty category; the category's first part for a number
    // at or past its end.
    const PerformancePart* find(PartCategory category, std::int32_t number) const;
};

// The parts files in the order they are read.
inline constexpr std::array<const char*, kPartCategoryCount> kPartFiles = {
    "gearboxes.txt", "suspensions.txt", "exhausts.txt", "wheels.txt", "nitros.txt",
    "turbos.txt",    "brakes.txt",      "tyres.txt",    "ice.txt",    "induction.txt"};

// Adds every part of one parts list text; throws core::ParseError naming the source and line.
// Parts closed before an error stay in the catalogue.
void addParts(PartCatalogue& catalogue, std::string_view text, const std::string& sourceName,
              const std::string& origin);

}  // namespace assets
