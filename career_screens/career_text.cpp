/*
 * Turns career numbers into the strings, texture names, meter fractions and colour channels that
 * screens display. The functions keep no state of their own. The text ones read game lines by
 * number through `careerLine`, which gives an empty string for a number out of range, so a short
 * table leaves gaps in a text instead of being read past its end. Money and dates also depend on
 * the current language.
 */
#include "career_screens/career_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "career/career.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "views/game_numbering.h"

namespace tarnvale {

namespace {

// Indexed by class, strongest first: class 0 runs from 800 to 1200 and class 7 from 0 to 199. From
// class 1 on, each upper bound is one below the lower bound of the class before it, so both tables
// must change together.
constexpr std::array<int, 8> kLow = {800, 700, 600, 500, 400, 300, 200, 0};
constexpr std::array<int, 8> kHigh = {1200, 799, 699, 599, 499, 399, 299, 199};

// The leaders' portraits are "ui_leader_" and the leader's first name in lower case, crews 1
// to 8 in order. The names are the game's own: the career's data has them as the game's files
// show them, and these bare stems stand for any it lacks.
const std::array<std::string, 9> kLeaders = {
    "ui_crewmember_00", "ui_leader_", "ui_leader_", "ui_leader_", "ui_leader_",
    "ui_leader_",       "ui_leader_", "ui_leader_", "ui_leader_",
};

constexpr int kMonthLine = 128;
constexpr int kFirstClassLine = 604;
constexpr int kOrdinalFirst = 37;  // "st", "nd", "rd", then "th" at 40
constexpr int kOrdinalOther = 40;

bool languageIs(const char* id) {
    return core::equalsIgnoringCase(assets::language().id, id);
}

}  // namespace

std::string careerLine(const std::vector<std::string>& lines, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        return {};
    return lines[static_cast<std::size_t>(index)];
}

namespace {

std::string numberedName(const std::vector<std::string>& lines, int firstLine, int count,
                         const std::vector<std::string>& list, int index) {
    // An `index` equal to `count` still reads a game line; only a greater one goes to the list,
    // where the number itself is the position, with nothing taken off.
    if (index > count) {
        const auto at = static_cast<std::size_t>(index);
        return at < list.size() ? list[at] : std::string();
    }
    return careerLine(lines, firstLine + index);
}

}  // namespace

std::string careerMakeName(const std::vector<std::string>& lines, const game::career::CareerData& data, int make) {
    return numberedName(lines, play::kMakeLine, play::kMakeCount, data.makes, make);
}

std::string careerCountryName(const std::vector<std::string>& lines, const game::career::CareerData& data,
                              int country) {
    return numberedName(lines, play::kCountryLine, play::kCountryCount, data.countries, country);
}

std::string careerDistrictName(const std::vector<std::string>& lines, const game::career::CareerData& data,
                               int district) {
    return numberedName(lines, play::kDistrictLine, play::kNumberedDistricts, data.districts, district);
}

int careerTruncated(float value) {
    // Clamped while still a float, because casting a float beyond int's range is undefined. -3.7
    // gives -3.
    return static_cast<int>(std::clamp(std::trunc(value), -2.0e9f, 2.0e9f));
}

int careerClassLow(int carClass) {
    return kLow[static_cast<std::size_t>(std::clamp(carClass, 0, 7))];
}

int careerClassHigh(int carClass) {
    return kHigh[static_cast<std::size_t>(std::clamp(carClass, 0, 7))];
}

std::string careerClassName(const std::vector<std::string>& lines, const game::career::CareerData& data, float power) {
    return careerLine(lines, kFirstClassLine + std::clamp(data.classOf(power), 0, 7));
}

std::string careerMoney(int amount) {
    const bool french = languageIs("french");
    const char separator = french || languageIs("italian") ? '.' : ',';
    // The magnitude in 64 bits, so that the lowest int has one too.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: in 1234567 that is
        // before the 2 and the 5. `i > 0` keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    // The minus goes in before the dollar sign is added, so -1500 reads "$-1,500" in English and
    // "-1.500 $" in French.
    if (amount < 0)
        text.insert(text.begin(), '-');
    return french ? text + " $" : "$" + text;
}

std::string careerDate(const game::career::Date& date, const std::vector<std::string>& lines) {
    const long long n = static_cast<long long>(date.day) + 1;
    std::string day = std::to_string(n);
    const bool spanish = languageIs("spanish");
    if (languageIs("french")) {
        if (n == 1)
            day += "er";
    } else if (languageIs("italian")) {
        if (n == 1)
            day += careerLine(lines, kOrdinalOther);
    } else if (spanish) {
        day += " de ";
    } else {
        const long long last = n % 10;
        const long long tens = n % 100;
        const bool teen = tens >= 11 && tens <= 13;
        day += careerLine(lines, !teen && last >= 1 && last <= 3 ? kOrdinalFirst + static_cast<int>(last) - 1
                                                                 : kOrdinalOther);
    }
    // Adding 12 lifts a negative remainder into range: month -1 becomes 11, the last month line.
    const int month = ((date.month % 12) + 12) % 12;
    const std::string name = careerLine(lines, kMonthLine + month);
    return spanish ? day + name : day + " " + name;
}

const char* careerLeaderTexture(int crew) {
    if (crew < 0 || crew > 8)
        crew = 0;
    return kLeaders[static_cast<std::size_t>(crew)].c_str();
}

std::string careerLeaderTexture(const game::career::Career* career, int crew) {
    if (career && career->data && crew >= 1 && crew <= 8) {
        const std::string& found = career->data->names.leaderPortraits[static_cast<std::size_t>(crew)];
        if (!found.empty())
            return found;
    }
    return careerLeaderTexture(crew);
}

std::string careerMateTexture(int mate) {
    char name[32];
    // The prefix is 14 characters and an int at most 11, so the buffer holds any number; one above
    // 99 simply prints longer.
    std::snprintf(name, sizeof name, "ui_crewmember_%02d", mate);
    return name;
}

int careerMainRespect(const std::array<float, 10>& factors) {
    // Category 3 takes no part; the earliest of equal factors wins.
    int best = 0;
    // Zero is the floor, so with all factors negative the result stays 0 and not the least
    // negative category.
    float bestValue = std::max(0.0f, factors[0]);
    for (int category : {1, 2, 4, 5, 6, 7, 8, 9}) {
        const float factor = factors[static_cast<std::size_t>(category)];
        if (factor > bestValue) {
            best = category;
            bestValue = factor;
        }
    }
    return best;
}

float careerClassMeter(float power) {
    float m = std::min(power, 999.0f);
    // Stopping at 100 and not below it makes 300 read 1.0. 450 reads 0.5, and 1200 is first cut to
    // 999 and reads 0.99.
    while (m > 100.0f)
        m -= 100.0f;
    return m * 0.01f;
}

std::array<float, 4> careerColour(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

}  // namespace tarnvale
