/*
 * Checks the text helpers the career screens share: money, dates, class bands, leader portraits
 * and the names of makes, countries and districts. Most of them turn a number into a line of the
 * text table, so the fixture supplies numbered lines whose text gives their own index, and an
 * expected "L128" shows exactly which line was read. Money and dates also depend on the current
 * language, which is global state set before each call.
 */
#include "career_screens/career_text.h"

#include <gtest/gtest.h>

#include "career/career.h"
#include "gamedata/languages.h"
#include "tests/support/career_files.h"
#include "tests/support/menu_screen_fixture.h"

namespace {

// Only the id is filled in, so the expected formats below follow from the id alone.
assets::Language languageOf(const std::string& id) {
    assets::Language language;
    language.id = id;
    return language;
}

class CareerTextTest : public ::testing::Test {
protected:
    // The language outlives a test, so English is put back for whichever test runs next.
    void TearDown() override { assets::setLanguage(assets::englishLanguage()); }
    const std::vector<std::string> lines = menu_testing::numberedLines(2000);
};

TEST_F(CareerTextTest, MoneyGroupsDigitsAndPlacesTheSignByLanguage) {
    struct Case {
        const char* language;
        int amount;
        const char* text;
    };
    // French and Italian group with dots, the others here with commas. French also puts the dollar
    // sign last, so the minus leads the number there but follows the sign in English. The lowest
    // int is written as a subtraction because 2147483648 does not fit an int literal, and its
    // positive counterpart does not fit an int either.
    const Case cases[] = {
        {"english", 1234567, "$1,234,567"}, {"french", 1234567, "1.234.567 $"}, {"italian", 1234567, "$1.234.567"},
        {"spanish", 1234567, "$1,234,567"}, {"german", 1234567, "$1,234,567"},  {"english", -1500, "$-1,500"},
        {"french", -1500, "-1.500 $"},      {"english", 950, "$950"},           {"english", 0, "$0"},
        {"english", 1000, "$1,000"},        {"english", -2147483647 - 1, "$-2,147,483,648"},
    };
    for (const Case& c : cases) {
        assets::setLanguage(languageOf(c.language));
        EXPECT_EQ(tarnvale::careerMoney(c.amount), c.text) << c.language << " " << c.amount;
    }
}

TEST_F(CareerTextTest, DatesTakeTheLanguagesDayEndingAndTheMonthOfTheYear) {
    struct Case {
        const char* language;
        int day;
        int month;
        const char* text;
    };
    // Days and months count from 0, so day 20 reads 21 and takes the ending in L37. Days 10 to 12
    // read 11 to 13 and take L40 despite their last digit. Months wrap around the year from L128:
    // 14 becomes 2 and gives L130, 25 becomes 1 and gives L129, and -1 becomes 11 and gives L139.
    const Case cases[] = {
        {"english", 0, 0, "1L37 L128"},   {"english", 20, 0, "21L37 L128"}, {"english", 30, 0, "31L37 L128"},
        {"english", 1, 0, "2L38 L128"},   {"english", 21, 14, "22L38 L130"}, {"english", 2, 0, "3L39 L128"},
        {"english", 22, 0, "23L39 L128"}, {"english", 10, 0, "11L40 L128"}, {"english", 11, 0, "12L40 L128"},
        {"english", 12, 0, "13L40 L128"}, {"english", 3, 0, "4L40 L128"},   {"english", 0, 25, "1L37 L129"},
        {"english", 0, -1, "1L37 L139"},  {"spanish", 4, 0, "5 de L128"},   {"french", 0, 0, "1er L128"},
        {"french", 1, 0, "2 L128"},       {"italian", 0, 0, "1L40 L128"},   {"italian", 1, 0, "2 L128"},
    };
    for (const Case& c : cases) {
        assets::setLanguage(languageOf(c.language));
        EXPECT_EQ(tarnvale::careerDate({c.day, c.month}, lines), c.text) << c.language << " " << c.day << " " << c.month;
    }
    // Each line that does not exist reads empty on its own: with 40 lines the first ending is
    // there but "th" and the months are not.
    assets::setLanguage(assets::englishLanguage());
    EXPECT_EQ(tarnvale::careerDate({0, 0}, menu_testing::numberedLines(40)), "1L37 ");
    EXPECT_EQ(tarnvale::careerDate({3, 0}, menu_testing::numberedLines(40)), "4 ");
    // 139 lines end at L138, one short of the L139 that month 11 needs; the space before the month
    // stays.
    EXPECT_EQ(tarnvale::careerDate({0, 11}, menu_testing::numberedLines(139)), "1L37 ");
}

TEST_F(CareerTextTest, ClassBandsAndLeaderPortraitsClampTheirIndex) {
    // An index below 0 reads the first class and one past the end reads the last, so 12 gives 0.
    // Class 5 spans 300 to 399.
    EXPECT_EQ(tarnvale::careerClassLow(-3), 800);
    EXPECT_EQ(tarnvale::careerClassLow(5), 300);
    EXPECT_EQ(tarnvale::careerClassLow(12), 0);
    EXPECT_EQ(tarnvale::careerClassHigh(0), 1200);
    EXPECT_EQ(tarnvale::careerClassHigh(5), 399);
    EXPECT_EQ(tarnvale::careerClassHigh(7), 199);
    for (int crew : {0, 9, -1})
        EXPECT_STREQ(tarnvale::careerLeaderTexture(crew), "ui_crewmember_00") << crew;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(std::string(tarnvale::careerLeaderTexture(4)).rfind("ui_leader_", 0), 0u);
    EXPECT_EQ(tarnvale::careerLine(lines, 0), "L0");
    EXPECT_EQ(tarnvale::careerLine(lines, -1), "");
    EXPECT_EQ(tarnvale::careerLine(lines, 2000), "");
}

// Makes, countries and districts are named by their text lines; a number past the lines is a word
// no line names, shown as the career's list writes it, never another table's line.
TEST_F(CareerTextTest, NumberedWordsShowTheirLineOrTheirOwnWord) {
    auto tables = testing_support::careerTablesInCode({"alpha"});
    // Each table is one entry longer than the text lines cover, so its last entry can only come
    // from the table.
    tables.data->makes.assign(19, "");
    tables.data->makes[18] = "Quill";
    tables.data->countries.assign(6, "");
    tables.data->countries[5] = "Vale";
    tables.data->districts.assign(11, "");
    tables.data->districts[10] = "Moor";
    const game::career::CareerData& data = *tables.data;
    const struct {
        std::string shown;
        // Country 4 is L192, so counting on to country 5 would reach L193, the line of make 0; it
        // has to show "Vale" instead. Make 19 is past both the lines and the 19 table entries, and
        // reads empty.
        std::string expected;
    } cases[] = {
        {tarnvale::careerMakeName(lines, data, 0), "L193"},
        {tarnvale::careerMakeName(lines, data, 17), "L210"},
        {tarnvale::careerMakeName(lines, data, 18), "Quill"},
        {tarnvale::careerMakeName(lines, data, 19), ""},
        {tarnvale::careerCountryName(lines, data, 4), "L192"},
        {tarnvale::careerCountryName(lines, data, 5), "Vale"},
        {tarnvale::careerDistrictName(lines, data, 9), "L584"},
        {tarnvale::careerDistrictName(lines, data, 10), "Moor"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].shown, cases[i].expected) << i;
}

// With a career, a leader's portrait is the one the game's files show for that crew.
TEST_F(CareerTextTest, LeaderPortraitsComeFromTheCareersNames) {
    auto tables = testing_support::careerTablesInCode({"alpha"});
    tables.data->names.leaderPortraits[5] = "ui_leader_ysolde";
    core::CrtRandom random;
    const game::career::Career career(tables.data, random);
    EXPECT_EQ(tarnvale::careerLeaderTexture(&career, 5), "ui_leader_ysolde");
    // Crews whose portrait was not set here, and a null career, give the same texture as the
    // overload without a career.
    for (int crew : {0, 4, 9})
        EXPECT_EQ(tarnvale::careerLeaderTexture(&career, crew), tarnvale::careerLeaderTexture(crew)) << crew;
    EXPECT_EQ(tarnvale::careerLeaderTexture(nullptr, 5), tarnvale::careerLeaderTexture(5));
}

}  // namespace
