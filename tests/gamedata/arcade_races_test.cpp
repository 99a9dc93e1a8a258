/*
 * Feeds short race texts to parseArcadeRaces and compares the parsed races and unlocks, or the
 * exact error text, with what the format promises. The good inputs go from a bare block, through
 * one that uses the known keys, to repeated keys and odd numbers. The bad ones run through
 * arcadeRacesError, which turns a failed parse into a string. Lookups through find and player give
 * pointers into the parsed result, so that result has to outlive them.
 */
#include "gamedata/arcade_races.h"

#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::parseArcadeRaces;

// Drops the parsed result, since what counts is the text of the error raised on the way. The fixed
// file name is the prefix that the expected messages in ErrorsNameLineAndKeyword begin with.
std::string arcadeRacesError(const std::string& text) {
    return testing_support::parseErrorText([&] { parseArcadeRaces(text, "arcaderaces.txt"); });
}

// Pins what a race holds when its block has no keys. One lap is the default rather than zero, and
// player() gives null when the race has no cars, so callers have to check it.
TEST(ArcadeRaces, BareRaceHasDefaults) {
    const auto races = parseArcadeRaces("[Race] 7\n[EndRace]\n", "arcaderaces.txt");
    ASSERT_EQ(races.races.size(), 1u);
    const auto& r = races.races[0];
    EXPECT_EQ(r.number, 7);
    EXPECT_EQ(r.laps, 1);
    EXPECT_TRUE(r.cars.empty() && r.type.empty() && r.location.empty() && r.time.empty() && r.weather.empty());
    EXPECT_FLOAT_EQ(r.challenge, 0.0f);
    EXPECT_FALSE(r.extremeNitro || r.isDevChallenge || r.hasPaint);
    EXPECT_EQ(r.decal, 0);
    EXPECT_EQ(r.player(), nullptr);
    EXPECT_TRUE(races.unlocks.empty());
}

TEST(ArcadeRaces, ReadsEveryKey) {
    const auto races = parseArcadeRaces(
        "; arcade mode\n"
        "[Race] 12\n"
        "  Type Circuit\n"
        "  Location Docks_R1\n"
        "  NumLaps 3.9 ; laps\n"
        "  Car 3 Skyline 2\n"
        "  Car PLAYER Civic_Type_R 2\n"
        "  Car player civic_type_r 1 extra\n"
        "  Time Night\n"
        "  Weather\tWet\r\n"
        "  Challenge 95.5\n"
        "  DevChallenge 80\n"
        "  AILevel -10\n"
        "  ExtremeNitro yes\n"
        "  CarColour 255 0 0 0 0 0 0.5 0 0 0\n"
        "  CarDecal 4 255 0 0\n"
        "  CarWheel 2 0 255 0\n"
        "  CarNeon 0 0 255\n"
        "[EndRace]\n"
        "[Race] 13\n"
        "  CarColour 255 255 255 0 0 255 20 255 0 0 0.3\n"
        "  DevChallenge\n"
        "[EndRace]\n"
        "[UnlockTracks] 1\n"
        "  Track Docks\n"
        "  BonusTrack Hills\n"
        "  Track Centre\n"
        "[EndUnlock]\n",
        "arcaderaces.txt");
    ASSERT_EQ(races.races.size(), 2u);
    const auto& r = races.races[0];
    EXPECT_EQ(r.type, "Circuit");
    EXPECT_EQ(r.location, "Docks_R1");
    // NumLaps goes through the number reader that drops the fraction, so 3.9 becomes 3, and the
    // comment after the semicolon is cut off first.
    EXPECT_EQ(r.laps, 3);
    ASSERT_EQ(r.cars.size(), 3u);
    EXPECT_EQ(r.cars[0].driver, 3);
    EXPECT_EQ(r.cars[0].car, "skyline");
    // The word "player" in any case stands for driver 0. Car names are put in lower case, while
    // the type, location and time keep the case of the file.
    EXPECT_EQ(r.cars[1].driver, 0);
    EXPECT_EQ(r.cars[1].car, "civic_type_r");
    EXPECT_EQ(r.cars[1].partsLevel, 2);
    EXPECT_EQ(r.cars[2].car, "civic_type_r");
    // Two cars are marked as the player's, and the first one wins. Comparing addresses shows that
    // player() points into the cars of the race and not at a copy.
    EXPECT_EQ(r.player(), &r.cars[1]);
    EXPECT_EQ(r.time, "Night");
    EXPECT_EQ(r.weather, "Wet");
    EXPECT_FLOAT_EQ(r.challenge, 95.5f);
    EXPECT_FLOAT_EQ(r.devChallenge, 80.0f);
    EXPECT_TRUE(r.isDevChallenge);
    EXPECT_FLOAT_EQ(r.aiLevel, -10.0f);
    EXPECT_TRUE(r.extremeNitro);
    EXPECT_TRUE(r.hasPaint);
    EXPECT_EQ(r.paint.name, "arcade race 12");
    EXPECT_EQ(r.paint.base, (std::array<float, 3>{1, 0, 0}));
    // CarColour is read as three base numbers, three metallic ones and the metallic power, then
    // three pearl ones and an optional pearl power. Ten numbers are given here, so the seventh,
    // 0.5, is the metallic power and the pearl power stays 0. Colour parts are divided by 255, the
    // powers are not.
    EXPECT_FLOAT_EQ(r.paint.metallicPower, 0.5f);
    EXPECT_FLOAT_EQ(r.paint.pearlPower, 0.0f);
    EXPECT_EQ(r.decal, 4);
    EXPECT_EQ(r.decalColour, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(r.wheel, 2);
    EXPECT_EQ(r.wheelColour, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(r.neonColour, (std::array<float, 3>{0, 0, 1}));

    const auto& eleven = races.races[1];
    EXPECT_EQ(eleven.paint.name, "arcade race 13");
    EXPECT_EQ(eleven.paint.metallic, (std::array<float, 3>{0, 0, 1}));
    EXPECT_FLOAT_EQ(eleven.paint.metallicPower, 20.0f);
    EXPECT_EQ(eleven.paint.pearl, (std::array<float, 3>{1, 0, 0}));
    EXPECT_FLOAT_EQ(eleven.paint.pearlPower, 0.3f);
    // A DevChallenge line without a value still marks the race and leaves the number at 0, so the
    // flag has to be tested and not the number.
    EXPECT_TRUE(eleven.isDevChallenge);
    EXPECT_FLOAT_EQ(eleven.devChallenge, 0.0f);

    ASSERT_EQ(races.unlocks.size(), 1u);
    EXPECT_EQ(races.unlocks[0].series, 1);
    EXPECT_EQ(races.unlocks[0].tracks, (std::vector<std::string>{"Docks", "Centre"}));
    EXPECT_EQ(races.unlocks[0].bonusTracks, (std::vector<std::string>{"Hills"}));

    EXPECT_EQ(races.find(13), &races.races[1]);
    EXPECT_EQ(races.find(14), nullptr);
}

// A later line replaces the whole earlier one. The first CarColour has an eleventh number, 9, and
// the second has none, so the pearl power must go back to 0 instead of keeping the 9.
TEST(ArcadeRaces, RepeatedKeysReplace) {
    const auto races = parseArcadeRaces(
        "[Race] 1\nType Sprint\nType Circuit\nCarColour 1 1 1 1 1 1 1 1 1 1 9\nCarColour 1 1 1 1 1 1 1 1 1 1\n[EndRace]\n"
        "[Race] 1\nType Drag\n[EndRace]\n",
        "a");
    EXPECT_EQ(races.races[0].type, "Circuit");
    EXPECT_FLOAT_EQ(races.races[0].paint.pearlPower, 0.0f);
    // find gives the first race of a number.
    EXPECT_EQ(races.find(1)->type, "Circuit");
}

TEST(ArcadeRaces, ErrorsNameLineAndKeyword) {
    // Keys must match in case, so "type" is unknown. A race key inside an unlock block counts as
    // outside a block, because no race is open there. An unterminated block is reported at the
    // last line with that line's keyword, which is empty when the line holds just a comment.
    const std::pair<std::string, std::string> cases[] = {
        {"[Race]\n", "arcaderaces.txt:1: missing value ([Race])"},
        {"[Race] seven\n", "arcaderaces.txt:1: not a number: seven ([Race])"},
        {"[Race] 1\nNumLaps 3x\n", "arcaderaces.txt:2: not a number: 3x (NumLaps)"},
        {"[Race] 1\n[Race] 2\n", "arcaderaces.txt:2: a block inside a block ([Race])"},
        {"[UnlockTracks] 1\n[Race] 2\n", "arcaderaces.txt:2: a block inside a block ([Race])"},
        {"[UnlockTracks] 1\n[EndRace]\n", "arcaderaces.txt:2: end of a race that was not begun ([EndRace])"},
        {"[EndUnlock]\n", "arcaderaces.txt:1: end of an unlock that was not begun ([EndUnlock])"},
        {"[Race] 1\nTrack Docks\n", "arcaderaces.txt:2: unknown key (Track)"},
        {"[Race] 1\ntype Circuit\n", "arcaderaces.txt:2: unknown key (type)"},
        {"[UnlockTracks] 1\nType Circuit\n", "arcaderaces.txt:2: a key outside a block (Type)"},
        {"Type Circuit\n", "arcaderaces.txt:1: a key outside a block (Type)"},
        {"[UnlockTracks] 1\nTrack\n", "arcaderaces.txt:2: missing value (Track)"},
        {"[Race] 1\nCarColour 1 2 3 4 5 6 7 8 9\n", "arcaderaces.txt:2: missing value (CarColour)"},
        {"[Race] 1\nCar player civic\n", "arcaderaces.txt:2: missing value (Car)"},
        {"[Race] 1\nCar someone civic 1\n", "arcaderaces.txt:2: not a number: someone (Car)"},
        {"[Race] 1\nLocation\n", "arcaderaces.txt:2: missing value (Location)"},
        {"[UnlockTracks] 1\nTrack Docks\n", "arcaderaces.txt:2: unterminated block (Track)"},
        {"[Race] 1\n; trailing comment\n", "arcaderaces.txt:2: unterminated block ()"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(arcadeRacesError(text), message) << text;
}

// Fractions are cut towards zero, so -2.7 gives -2 and -1.9 gives -1. An exponent is part of the
// number, so 1e1 gives 10 laps, while AILevel stays a float and keeps its 2.5.
TEST(ArcadeRaces, NumbersMustUseTheWholeWordAndTruncate) {
    const auto races = parseArcadeRaces(
        "[Race] -2.7\nNumLaps 1e1\nCarDecal -1.9 0 0 0\nAILevel 2.5\n[EndRace]\n", "a");
    EXPECT_EQ(races.races[0].number, -2);
    EXPECT_EQ(races.races[0].laps, 10);
    EXPECT_EQ(races.races[0].decal, -1);
    EXPECT_FLOAT_EQ(races.races[0].aiLevel, 2.5f);
    // Out-of-range numbers stop at the ends of the integer range rather than wrapping.
    const auto big = parseArcadeRaces("[Race] 1e20\nNumLaps -1e20\n[EndRace]\n", "a");
    EXPECT_EQ(big.races[0].number, 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so putting a minus
    // before it would give a wider type.
    EXPECT_EQ(big.races[0].laps, -2147483647 - 1);
}

}  // namespace
