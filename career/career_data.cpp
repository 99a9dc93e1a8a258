/*
 * Turns names and power figures into the numbers the career works with, and reads the crews' flyer
 * text into the tables. The lookups only read lists and maps that must be filled first, and they
 * give 0 for a name that is not found. The flyer reader takes one line at a time and applies each
 * value to the crew opened last.
 */
#include "career/career_data.h"

#include "core/text.h"

#include <algorithm>
#include <sstream>

namespace game::career {

std::int32_t CareerData::carIndex(const std::string& name) const {
    const auto found = carIndexByName.find(core::toLower(name));
    return found == carIndexByName.end() ? 0 : found->second;
}

std::int32_t CareerData::districtOf(const std::string& name) const {
    return wordNumber(districts, name);
}

std::int32_t wordNumber(const std::vector<std::string>& list, const std::string& word) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (core::sameLettersAndDigits(list[i], word))
            return static_cast<std::int32_t>(i);
    return 0;
}

std::int32_t CareerData::classOf(float power) const {
    // Truncated toward zero; a figure beyond the 32-bit range counts as its nearest end.
    const double truncated = static_cast<double>(static_cast<long long>(std::max(-2.0e18f, std::min(power, 2.0e18f))));
    // The first floor reached wins, so the floors must run from high to low. With floors of 300,
    // 200 and 100 in front, 199.9 counts as 199 and gives class 2.
    for (std::size_t k = 0; k < classBhp.size(); ++k)
        if (truncated >= classBhp[k])
            return static_cast<std::int32_t>(k);
    return kClassCount;
}

void readFlyers(CareerData& data, const std::string& text) {
    int crew = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a semicolon find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        key = core::toLower(key);
        if (key == "crew") {
            // Crews are numbered by the order of their "crew" lines; whatever follows the word is
            // not read. Values before the first such line, or after the ninth crew, are dropped.
            ++crew;
        } else if (key == "logo") {
            std::string logo;
            if ((words >> logo) && crew >= 0 && crew < kCrewCount)
                data.crewLogos[static_cast<std::size_t>(crew)] = logo;
        } else if (key == "fontcolour") {
            long long r = 0, g = 0, b = 0;
            if ((words >> r >> g >> b) && crew >= 0 && crew < kCrewCount)
                data.crewFontColours[static_cast<std::size_t>(crew)] =
                    0xFF000000u | (static_cast<std::uint32_t>(r) & 0xFF) << 16 |
                    (static_cast<std::uint32_t>(g) & 0xFF) << 8 | (static_cast<std::uint32_t>(b) & 0xFF);
        }
    }
}

}  // namespace game::career
