// The texts every career screen shows alike: money, dates, the power band of a car class and
// crew leaders' portraits; the reading of a game text line by number and the lines the shops'
// questions share; and the conversion of a 0xAARRGGBB colour into the four channels the window
// takes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "career/career_state.h"

namespace game::career {
class Career;
struct CareerData;
}

namespace tarnvale {

// Game text line `index`; empty when the index is negative or past the last line.
std::string careerLine(const std::vector<std::string>& lines, int index);

// The name of make m (game text line 193 + m), country c (188 + c) or career district k (575 + k).
// A number past the lines is a word of the game's files that no line names: it shows as the
// career's list (the one found at start, or "config/career.toml"'s) writes it, never another
// table's line.
std::string careerMakeName(const std::vector<std::string>& lines, const game::career::CareerData& data, int make);
std::string careerCountryName(const std::vector<std::string>& lines, const game::career::CareerData& data,
                              int country);
std::string careerDistrictName(const std::vector<std::string>& lines, const game::career::CareerData& data,
                               int district);

// `word`, the number and `tail` as one text: the name of a numbered layout object ("NUM1").
inline std::string numbered(const char* word, int number, const char* tail = "") {
    return std::string(word) + std::to_string(number) + tail;
}

// An amount of money with its fraction cut off, held within two billion either way.
int careerTruncated(float value);

// Game text lines the shops share: "Are you sure?" under a purchase or a leave question, the
// answer for what is fitted already, the price's label, and the refusal for too little cash.
constexpr int kQuestionLine = 86;
constexpr int kFittedLine = 103;
constexpr int kPriceLine = 1829;
constexpr int kNoCashLine = 1884;

// The lower and upper power bound in bhp of a car class, the class clamped into 0 to 7.
int careerClassLow(int carClass);
int careerClassHigh(int carClass);

// The name of the class a car of `power` bhp is in (game text lines 604 on), the class clamped
// into 0 to 7.
std::string careerClassName(const std::vector<std::string>& lines, const game::career::CareerData& data, float power);

// The class meter of the car frame: the power's place within its hundred, capped at 999; an
// exact hundred reads full.
float careerClassMeter(float power);

// The amount with a group separator ("." in Italian and French, else ",") and the dollar sign
// (after it in French, before it elsewhere); a minus stands in front of the digits.
std::string careerMoney(int amount);

// The day of the month with its language's ending and the month name (lines 128 to 139).
std::string careerDate(const game::career::Date& date, const std::vector<std::string>& lines);

// The portrait texture of a crew's leader; crew 0 and any number outside 1 to 8 give the
// crew member's portrait.
const char* careerLeaderTexture(int crew);
// The same with the leader's name as the career's game files carry it, when they do.
std::string careerLeaderTexture(const game::career::Career* career, int crew);

// The portrait texture of crew mate `mate`: "ui_crewmember_" and the number in two digits.
std::string careerMateTexture(int mate);

// The respect category 0 to 9 a crew's factors weigh most: the first of the greatest factor
// above 0, category 3 never counting; 0 when no factor is above 0.
int careerMainRespect(const std::array<float, 10>& factors);

// Red, green, blue and alpha of a 0xAARRGGBB colour, each out of 1.
std::array<float, 4> careerColour(std::uint32_t argb);

}  // namespace tarnvale
