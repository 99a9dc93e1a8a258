/*
 * Tests how career data is read from text, and the lookups made on it afterwards. read() parses a
 * string into a new CareerData, so keys left out keep their defaults and no test sees another's
 * values. Odd values are mostly converted or dropped without an error, while a malformed unlock
 * stops the reading with a message. The shipped configuration goes through the same reader, and
 * the flyer text has a reader of its own.
 */
#include "career/career_data.h"

#include "core/text.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using game::career::CareerData;

// The file name only labels the text: error messages begin with it, and the content comes from the
// argument.
CareerData read(const std::string& text) {
    CareerData data;
    game::career::readCareerConfig(data, text, "career.toml");
    return data;
}

// The keys do not share one conversion. rights-respect and class-limits cut off the fraction,
// 100.9 to 100 and -7.9 to -7, whereas phone-prices turns 2.5 into 0 and keeps the low 32 bits of
// 4294967297, which is 1. no-pink-right rounds 2.5 to 3. Fixed-size lists drop extra entries and
// fill missing ones with zero or an empty string, and dealer names are stored in lower case.
TEST(CareerConfig, NumbersAreConvertedByEachKeysRule) {
    const CareerData data = read(
        "crew-names = [\"a\", 2, true]\n"
        "side-bet-stakes = [1000, \"x\", 3000.5]\n"
        "rights-respect = [100.9]\n"
        "class-bhp = [9, 8, 7, 6, 5, 4, 3, 2, 1]\n"
        "class-limits = [9007199254740993, 2, 1e300, -7.9]\n"
        "phone-prices = [500, 2.5, true, \"x\", 4294967297]\n"
        "host-prize-tiers = [[1, 2], 5, [1, 2, 3, 4]]\n"
        "countries = [\"none\", 3]\n"
        "crew-vinyls = 4\n"
        "[advice-open]\n"
        "no-pink-right = 2.5\n"
        "prototype-mods = 7.0\n"
        "vantz-third-any = true\n"
        "[dealer-tiers]\n"
        "CAR_ONE = 2\n"
        "car_two = \"x\"\n");
    EXPECT_EQ(data.crewNames[0], "a");
    EXPECT_EQ(data.crewNames[1], "2");
    EXPECT_EQ(data.crewNames[2], "true");
    EXPECT_EQ(data.crewNames[3], "");
    EXPECT_EQ(data.sideBetStakes[0], 1000.0f);
    EXPECT_EQ(data.sideBetStakes[1], 0.0f);
    EXPECT_EQ(data.sideBetStakes[2], 3000.5f);
    EXPECT_EQ(data.rightsRespect, (std::array<std::int32_t, 4>{100, 0, 0, 0}));
    EXPECT_EQ(data.classBhp, (std::array<std::int32_t, 7>{9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(data.classLimits[0], 0);  // beyond what a double holds exactly
    EXPECT_EQ(data.classLimits[1], 2);
    EXPECT_EQ(data.classLimits[2], 0);  // beyond 32 bits: like a value of the wrong type
    EXPECT_EQ(data.classLimits[3], -7);
    EXPECT_EQ(data.phonePrices, (std::vector<std::int32_t>{500, 0, 1, 0, 1}));
    ASSERT_EQ(data.hostPrizeTiers.size(), 3u);
    EXPECT_EQ(data.hostPrizeTiers[0], (std::array<std::int32_t, 3>{1, 2, 0}));
    // An entry that is not a list still takes up a row, so the tiers after it keep their
    // positions.
    EXPECT_EQ(data.hostPrizeTiers[1], (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(data.hostPrizeTiers[2], (std::array<std::int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(data.countries, (std::vector<std::string>{"none", "3"}));
    EXPECT_EQ(data.crewVinyls[0], 0);
    EXPECT_EQ(data.noPinkRight, 3);
    EXPECT_EQ(data.prototypeMods, 7);
    EXPECT_EQ(data.vantzThirdAny, 1);
    EXPECT_EQ(data.dealerTiers, (std::map<std::string, std::int32_t>{{"car_one", 2}, {"car_two", 0}}));
}

TEST(CareerConfig, UnlocksAreReadInOrderAndABadOneNamesItsLine) {
    const CareerData data = read("unlocks = [[\"part\", 1, 0], [\"visual\", 9, 2.0], [\"paint\", 0, true]]");
    ASSERT_EQ(data.unlocks.size(), 3u);
    EXPECT_EQ(data.unlocks[1].kind, 1);
    EXPECT_EQ(data.unlocks[1].slot, 9);
    EXPECT_EQ(data.unlocks[1].level, 2);
    EXPECT_EQ(data.unlocks[2].kind, 2);
    EXPECT_EQ(data.unlocks[2].level, 1);

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"unlocks = [\n  [\"Part\", 1, 0]]", "career.toml line 2: an unlock's kind is part, visual or paint"},
        {"unlocks = [\n\n  [\"paint\", 10, 0]]", "career.toml line 3: an unlock's slot is 0..9"},
        {"unlocks = [[\"part\", 1]]", "career.toml line 1: an unlock is [kind, slot, level]"},
        {"unlocks = [\"part\"]", "career.toml line 1: an unlock is [kind, slot, level]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testing_support::parseErrorText([&] { read(c.text); }), c.message) << c.text;
}

TEST(CareerConfig, ShippedFileHoldsEveryTable) {
    const std::string text = testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/career.toml");
    const CareerData data = read(text);
    // The crews' names, makes, countries and districts are the game's own, found at start; the
    // file shows the lists' form in comments that read as the keys once uncommented.
    for (const std::string& name : data.crewNames)
        EXPECT_TRUE(name.empty());
    EXPECT_TRUE(data.countries.empty());
    EXPECT_TRUE(data.makes.empty());
    EXPECT_TRUE(data.districts.empty());
    // Rebuilds the file with the sample lists switched on. Only lines that start one of the four
    // keys, or continue a list with a quoted name, lose their leading "# "; real remarks stay
    // comments.
    std::string uncommented;
    for (const std::string& line : core::splitLines(text))
        uncommented += (line.starts_with("# countries = ") || line.starts_with("# makes = ") ||
                                line.starts_with("# districts = ") || line.starts_with("# crew-names = ") ||
                                line.starts_with("#               \"")
                            ? line.substr(2)
                            : line) +
                       "\n";
    const CareerData shown = read(uncommented);
    EXPECT_EQ(shown.makes.size(), 3u);
    EXPECT_EQ(shown.countries.size(), 3u);
    EXPECT_EQ(shown.districts.size(), 3u);
    for (const std::string& name : shown.crewNames)
        EXPECT_FALSE(name.empty());
    // The limits must fall strictly, because a car's class is found by comparing its power with
    // them from the highest down.
    for (std::size_t k = 1; k < data.classBhp.size(); ++k)
        EXPECT_GT(data.classBhp[k - 1], data.classBhp[k]);
    EXPECT_GT(data.rightsRespect[0], 0);
    EXPECT_FALSE(data.unlocks.empty());
    EXPECT_EQ(data.hostTrackCosts.size(), 9u);
    EXPECT_GE(data.hostLaps.size(), 11u);
    EXPECT_FALSE(data.phonePrices.empty());
    EXPECT_EQ(data.hostPrizeTiers.size(), 7u);
    EXPECT_EQ(data.classPrizeFactors[8] > 0.0f, true);
}

// A car belongs to the first class whose limit it reaches: 699.9 misses 700 and gets class 2,
// exactly 800 gets 0, and a power below all seven limits gets 7. Names match whatever their case,
// and 0 means not found.
TEST(CareerData, LookupsOfNamesAndClasses) {
    CareerData data;
    data.classBhp = {800, 700, 600, 500, 400, 300, 200};
    data.districts = {"Harbour", "Old Town", "harbour"};
    data.carIndexByName = {{"celica", 3}};
    EXPECT_EQ(data.classOf(699.9f), 2);
    EXPECT_EQ(data.classOf(800.0f), 0);
    EXPECT_EQ(data.classOf(5.0f), 7);
    EXPECT_EQ(data.districtOf("OLD TOWN"), 1);
    EXPECT_EQ(data.districtOf("HARBOUR"), 2);  // index 0 never matches
    EXPECT_EQ(data.districtOf("nowhere"), 0);
    EXPECT_EQ(data.carIndex("CeLiCa"), 3);
    EXPECT_EQ(data.carIndex("other"), 0);
}

// Each crew line moves on to the next crew, starting at 0, and keywords match in any case. Lines
// before the first crew or after the ninth are ignored, as is a colour with a bad number, which
// leaves the earlier one in place.
TEST(CareerData, FlyerLinesGiveEachCrewsLogoAndFontColour) {
    CareerData data;
    game::career::readFlyers(data,
                             "logo early\nfontcolour 1 2 3\n"
                             "crew ; the player's\nlogo ui_logo_0 ; comment\nplayerfontcolour 1 2 3\n"
                             "CREW\nFontColour 300 20 10\nfontcolour 1 x 3\n"
                             "crew\ncrew\ncrew\ncrew\ncrew\ncrew\ncrew\n"
                             "crew\nlogo late\n");
    EXPECT_EQ(data.crewLogos[0], "ui_logo_0");
    EXPECT_EQ(data.crewFontColours[0], 0u);
    // 300 keeps its low byte, 300 - 256 = 44 or 0x2C; 20 and 10 follow as 0x14 and 0x0A, under a
    // full alpha.
    EXPECT_EQ(data.crewFontColours[1], 0xFF2C140Au);
    for (std::size_t crew = 2; crew < 9; ++crew) {
        EXPECT_EQ(data.crewLogos[crew], "");
        EXPECT_EQ(data.crewFontColours[crew], 0u);
    }
}

}  // namespace
