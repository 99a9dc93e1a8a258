// The game's car definitions ("cardefs.txt"): every car with its maker, value, body parts and
// engine sound, the named paints and the gauge dial colours, the colour lists kept in the same
// file, and the part names one visual slot of a car offers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// A named car paint. Colours are r, g, b nominally 0 to 1; the powers are stored as written.
struct Paint {
    std::string name;
    std::array<float, 3> base{};
    std::array<float, 3> metallic{};
    float metallicPower = 0.0f;
    std::array<float, 3> pearl{};
    float pearlPower = 0.0f;
};

// One gauge dial colour choice: two RGB colours.
struct DialColour {
    std::array<float, 3> first{};
    std::array<float, 3> second{};
};

// One optional visual part of a car.
struct CarPart {
    std::string category;  // the category word, such as "FBUMP"
    std::string name;      // the name of the part's mesh
    std::string brand;     // empty when the file gives none
};

struct CarDef {
    std::string id;
    std::string displayName;
    std::string make;
    std::string country;
    std::int32_t value = 0;
    bool used = false;
    std::map<std::string, std::string> standardParts;  // category word -> part name
    std::string standardWheels;
    std::string standardExhaust;
    std::vector<CarPart> customParts;
    std::set<std::string> allowNone;
    std::string engineSound;  // empty: the car's id names the engine sound
    bool stockTurbo = false;
    float maxDropHeight = 6.0f;
};

struct CarDefs {
    std::vector<CarDef> cars;
    std::vector<Paint> paints;
    std::vector<DialColour> dialColours;

    // The first car whose id equals the given one ignoring ASCII case, or null.
    const CarDef* find(std::string_view id) const;
};

// What one visual slot of a car offers.
struct PartList {
    std::vector<std::string> names;  // the standard part first (when there is one), then the optional ones
    bool hasStandard = false;
    bool allowNone = false;
};

// The visual part category words by slot index 0 to 8.
inline constexpr std::array<const char*, 9> kPartSlotWords = {
    "FBUMP", "RBUMP", "BONNET", "SPOILER", "SKIRT", "HEADLIGHTS", "REARLIGHTS", "WMIRROR", "DECAL"};

using Rgb = std::array<float, 3>;

// The bytes of one of the game's 8-bit texts, taken byte for byte.
inline std::string_view textOf(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads "cardefs.txt". Never fails: lines it does not understand are passed over.
CarDefs parseCarDefs(std::string_view text);
inline CarDefs parseCarDefs(const std::vector<unsigned char>& bytes) { return parseCarDefs(textOf(bytes)); }

// The parts of one visual slot (0 to 8) of a car; empty with both flags false for other slots.
PartList partList(const CarDef& car, std::int32_t slot);

// The RGB triples (as written, not scaled) of every line whose first word equals the heading
// ignoring ASCII case, such as "[WheelColour]" or "[decalColour]" in "cardefs.txt".
std::vector<Rgb> parseColourList(std::string_view text, std::string_view heading);
inline std::vector<Rgb> parseColourList(const std::vector<unsigned char>& bytes, std::string_view heading) {
    return parseColourList(textOf(bytes), heading);
}

// The "[NeonColour]" list.
std::vector<Rgb> parseNeonColours(std::string_view text);
inline std::vector<Rgb> parseNeonColours(const std::vector<unsigned char>& bytes) {
    return parseNeonColours(textOf(bytes));
}

}  // namespace assets
