/*
 * Keeps a material as plain text pairs and interprets a value only when it is asked for. parsePmd
 * fills the property map and then takes the program name from it; get and colour read the same map
 * and turn to the caller's fallback. textureBaseName works on its own, reducing a reference to a
 * name that can be compared.
 */
#include "gamedata/pmd_material.h"

#include "core/text.h"

#include <algorithm>
#include <optional>

namespace assets {

namespace {

const char* const kProgramKey = "Material Program";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one integer at `at` (leading blanks, an optional sign, digits) and moves past it; empty
// when no digit follows. Very long numbers are held at a bound rather than overflowing.
std::optional<long long> readInteger(const std::string& text, std::size_t& at) {
    while (at < text.size() && isBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    const std::size_t digitsStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Digits past the bound are still consumed, so the position ends behind the whole number
        // while the value stays below 10^13.
        if (value < 1000000000000LL)
            value = value * 10 + (text[at] - '0');
        ++at;
    }
    // A sign with no digit right after it, as in "+ 5", counts as no number.
    if (at == digitsStart)
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::string PmdMaterial::get(const std::string& key, const std::string& fallback) const {
    const auto found = properties.find(key);
    return found == properties.end() ? fallback : found->second;
}

void PmdMaterial::colour(const std::string& key, float out[3], const float fallback[3]) const {
    const auto found = properties.find(key);
    // The result is built in a local array and copied out last, so out and fallback may be the
    // same array.
    float values[3] = {fallback[0], fallback[1], fallback[2]};
    if (found != properties.end()) {
        std::size_t at = 0;
        float read[3];
        bool whole = true;
        for (float& channel : read) {
            const auto integer = readInteger(found->second, at);
            if (!integer) {
                whole = false;
                break;
            }
            channel = static_cast<float>(*integer) / 255.0f;
        }
        // All three channels or none: "255 128" leaves the whole fallback, while "255 0 0 64"
        // gives 1, 0, 0 and ignores the fourth number.
        if (whole)
            std::copy(read, read + 3, values);
    }
    std::copy(values, values + 3, out);
}

PmdMaterial parsePmd(const std::vector<unsigned char>& bytes) {
    PmdMaterial material;
    const std::string text(bytes.begin(), bytes.end());
    core::forEachKeyValue(text, [&](const std::string& key, const std::string& value) {
        material.properties[key] = value;
    });
    material.program = material.get(kProgramKey, "");
    return material;
}

std::string textureBaseName(const std::string& reference) {
    // The folders go first, so that a dot in a folder's name is not taken for the extension:
    // "v1.2/Body" gives "body".
    const std::size_t slash = reference.find_last_of("/\\");
    std::string base = slash == std::string::npos ? reference : reference.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return core::toLower(base);
}

}  // namespace assets
