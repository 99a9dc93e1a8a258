/*
 * Checks the text parsers for car definitions, paints, plain colour lists and the car collection.
 * They are forgiving: unknown keys and bad values are skipped or read as zero instead of raising
 * an error, so the tests pin down what is left after such a line. The formats differ in details
 * that are easy to mix up, such as when an unclosed car is kept and whether colours are divided by
 * 255. The found cars then feed find and partList.
 */
#include "gamedata/car_collection.h"
#include "gamedata/car_defs.h"

#include <gtest/gtest.h>

namespace {

using assets::Rgb;

TEST(CarDefs, ReadsCarsWithPartsAndDefaults) {
    // The text mixes good lines with ones that must leave no trace: a CUSTOM and a STANDARD line
    // without a part name, an unknown key, and a key after [EndCar].
    const auto defs = assets::parseCarDefs(
        "[BeginCar] civic \"Civic Type R\"\r\n"
        "  MANUFACTURER Honda Japan\n"
        "  VALUE 25000usd\n"
        "  STATE Used ; second hand\n"
        "  STANDARD FBUMP fb_std\n"
        "  STANDARD FBUMP fb_std2\n"
        "  STANDARD BONNET None\n"
        "  STANDARDWHEELS wheel_a\n"
        "  STANDARDEXHAUST ex_a\n"
        "  CUSTOM FBUMP fb_1 Brandy\n"
        "  CUSTOM FBUMP fb_2\n"
        "  CUSTOM SPOILER sp_1 Acme\n"
        "  CUSTOM SPOILER\n"
        "  ALLOW_NONE SPOILER\n"
        "  ENGINE_SOUND civic_eng\n"
        "  STOCKTURBO\n"
        "  MAXDROPHEIGHT 4.5\n"
        "  UNKNOWNKEY 1 2\n"
        "  STANDARD RBUMP\n"
        "[EndCar]\n"
        "MANUFACTURER Outside Car\n"
        "[BeginCar] lonely\n"
        "STATE new\n"
        "MAXDROPHEIGHT abc\n"
        "[BeginCar]\n");
    // A car is kept even if [EndCar] never comes, and a new [BeginCar] starts the next one. The
    // last car has no id at all and still counts.
    ASSERT_EQ(defs.cars.size(), 3u);
    const auto& c = defs.cars[0];
    EXPECT_EQ(c.id, "civic");
    EXPECT_EQ(c.displayName, "Civic Type R");
    EXPECT_EQ(c.make, "Honda");
    EXPECT_EQ(c.country, "Japan");
    // Only the leading digits are used, so "25000usd" gives 25000.
    EXPECT_EQ(c.value, 25000);
    EXPECT_TRUE(c.used);
    // A second STANDARD for the same category replaces the first. "None" is stored as written
    // here, and partList is what gives it a meaning.
    EXPECT_EQ(c.standardParts, (std::map<std::string, std::string>{{"FBUMP", "fb_std2"}, {"BONNET", "None"}}));
    EXPECT_EQ(c.standardWheels, "wheel_a");
    EXPECT_EQ(c.standardExhaust, "ex_a");
    ASSERT_EQ(c.customParts.size(), 3u);
    EXPECT_EQ(c.customParts[0].brand, "Brandy");
    EXPECT_EQ(c.customParts[1].name, "fb_2");
    EXPECT_TRUE(c.customParts[1].brand.empty());
    EXPECT_EQ(c.customParts[2].category, "SPOILER");
    EXPECT_EQ(c.allowNone, (std::set<std::string>{"SPOILER"}));
    EXPECT_EQ(c.engineSound, "civic_eng");
    EXPECT_TRUE(c.stockTurbo);
    EXPECT_FLOAT_EQ(c.maxDropHeight, 4.5f);

    const auto& lonely = defs.cars[1];
    EXPECT_EQ(lonely.id, "lonely");
    EXPECT_TRUE(lonely.displayName.empty());
    EXPECT_TRUE(lonely.make.empty());
    EXPECT_FALSE(lonely.used);
    // A value that is no number gives 0, while a car without the key keeps the default of 6, as
    // the last car shows.
    EXPECT_FLOAT_EQ(lonely.maxDropHeight, 0.0f);
    EXPECT_TRUE(defs.cars[2].id.empty());
    EXPECT_FLOAT_EQ(defs.cars[2].maxDropHeight, 6.0f);
}

TEST(CarDefs, StateWords) {
    const std::pair<const char*, bool> cases[] = {
        {"used", true}, {"Used", true}, {"OLD", true}, {"new", false}, {"NEW", false}};
    for (const auto& [word, used] : cases) {
        const auto defs = assets::parseCarDefs(std::string("[BeginCar] a\nSTATE ") + word + "\n");
        EXPECT_EQ(defs.cars.at(0).used, used) << word;
    }
}

// Empty quotes count as a word, so the first car has an empty display name. An open quote runs to
// the end of the line. A closing quote ends the word even without a space, so "e" becomes the
// display name of the third car.
TEST(CarDefs, QuotedWords) {
    const auto defs = assets::parseCarDefs(
        "[BeginCar] a \"\"\n"
        "[BeginCar] b \"Open to the end\n"
        "[BeginCar] \"c d\"e\n");
    ASSERT_EQ(defs.cars.size(), 3u);
    EXPECT_TRUE(defs.cars[0].displayName.empty());
    EXPECT_EQ(defs.cars[1].displayName, "Open to the end");
    EXPECT_EQ(defs.cars[2].id, "c d");
    EXPECT_EQ(defs.cars[2].displayName, "e");
}

TEST(CarDefs, BytesAreTakenAsTheyAre) {
    // The literal is split before the d because a hex escape takes as many hex digits as follow,
    // and d is one. The bytes above 0x7F do not form valid UTF-8, so any decoding on the way would
    // change the id. Each parser picks its own lines out of the shared text.
    const std::string text = "[BeginCar] \"Caf\xE9 R\xF6" "d\"\n[NeonColour] 1 2 3\nBeginCar x\nEndCar\n";
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    EXPECT_EQ(assets::parseCarDefs(bytes).cars.at(0).id, "Caf\xE9 R\xF6" "d");
    EXPECT_EQ(assets::parseNeonColours(bytes), (std::vector<Rgb>{{1, 2, 3}}));
    EXPECT_EQ(assets::parseColourList(bytes, "[neoncolour]").size(), 1u);
    EXPECT_EQ(assets::parseCarCollection(bytes).count("x"), 1u);
}

TEST(CarDefs, PaintsTakeTheLastCommentAsName) {
    // The name comes from the last comment before the paint, with semicolons and spaces trimmed
    // off both ends. The first paint has no comment before it, so its name is empty.
    const auto defs = assets::parseCarDefs(
        "[BeginColour]\n"
        "BaseColour 255 0 0\n"
        "[EndColour]\n"
        ";;; Deep Red ;;\n"
        "; ignored earlier comment\n"
        ";  Sky Blue  ;\n"
        "[BeginColour]\n"
        "MetallicColour 255 128 0 20\n"
        "PearlescentColour 0 255 x\n"
        "[BeginCar] hidden\n"
        "MANUFACTURER Nobody\n"
        "[EndColour]\n"
        "MANUFACTURER Somebody Land\n"
        "[BeginColour]\n"
        "MetallicColour 1 2\n"
        "[EndColour]\n"
        "[DialColour] 255 0 0 0 255\n");
    ASSERT_EQ(defs.paints.size(), 3u);
    EXPECT_TRUE(defs.paints[0].name.empty());
    EXPECT_EQ(defs.paints[0].base, (Rgb{1, 0, 0}));
    const auto& sky = defs.paints[1];
    EXPECT_EQ(sky.name, "Sky Blue");
    EXPECT_FLOAT_EQ(sky.metallic[0], 1.0f);
    // Colour parts are divided by 255, and 128 / 255 is 0.50196. The fourth number is a power and
    // is kept as it is.
    EXPECT_NEAR(sky.metallic[1], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(sky.metallic[2], 0.0f);
    EXPECT_FLOAT_EQ(sky.metallicPower, 20.0f);
    // The "x" reads as 0, and the missing fourth number leaves the power at 0.
    EXPECT_EQ(sky.pearl, (Rgb{0, 1, 0}));
    EXPECT_FLOAT_EQ(sky.pearlPower, 0.0f);
    // Two paints without a comment between them share the name.
    EXPECT_EQ(defs.paints[2].name, "Sky Blue");
    EXPECT_FLOAT_EQ(defs.paints[2].metallic[2], 0.0f);

    // The car opened inside the paint ignores its keywords until the paint ends.
    ASSERT_EQ(defs.cars.size(), 1u);
    EXPECT_EQ(defs.cars[0].make, "Somebody");
    EXPECT_EQ(defs.cars[0].country, "Land");

    ASSERT_EQ(defs.dialColours.size(), 1u);
    EXPECT_EQ(defs.dialColours[0].first, (Rgb{1, 0, 0}));
    // Five numbers are given for two colours. The sixth is missing and counts as 0, so the second
    // colour is still complete.
    EXPECT_EQ(defs.dialColours[0].second, (Rgb{0, 1, 0}));
}

TEST(CarDefs, EmptyTextGivesNothing) {
    const auto defs = assets::parseCarDefs("");
    EXPECT_TRUE(defs.cars.empty() && defs.paints.empty() && defs.dialColours.empty());
}

// Both cars stay in the list although their ids differ only in case, so the second can be reached
// through defs.cars but not through find.
TEST(CarDefs, FindIgnoresCaseAndTakesTheFirst) {
    const auto defs = assets::parseCarDefs(
        "[BeginCar] SUPRA first\n[EndCar]\n[BeginCar] supra second\n[EndCar]\n");
    ASSERT_NE(defs.find("supra"), nullptr);
    EXPECT_EQ(defs.find("supra")->displayName, "first");
    EXPECT_EQ(defs.find("Supra")->displayName, "first");
    EXPECT_EQ(defs.find("supr"), nullptr);
}

TEST(CarDefs, PartListBySlot) {
    const auto defs = assets::parseCarDefs(
        "[BeginCar] a\n"
        "STANDARD FBUMP fb_std\n"
        "STANDARD BONNET None\n"
        "CUSTOM FBUMP fb_1\nCUSTOM fbump fb_lower\nCUSTOM BONNET bn_1\nCUSTOM FBUMP fb_2\n"
        "CUSTOM SPOILER sp_1\nALLOW_NONE SPOILER\n");
    const auto& car = defs.cars.at(0);

    const auto front = assets::partList(car, 0);
    // The standard part comes first, then the custom ones in file order. Categories must match in
    // case here, so the part filed under "fbump" is left out.
    EXPECT_EQ(front.names, (std::vector<std::string>{"fb_std", "fb_1", "fb_2"}));
    EXPECT_TRUE(front.hasStandard);
    EXPECT_FALSE(front.allowNone);

    const auto bonnet = assets::partList(car, 2);
    // A standard part called "None" keeps its place in the list, but hasStandard is false, so the
    // first name must not be taken as a real part without checking the flag.
    EXPECT_EQ(bonnet.names, (std::vector<std::string>{"None", "bn_1"}));
    EXPECT_FALSE(bonnet.hasStandard);

    const auto spoiler = assets::partList(car, 3);
    EXPECT_EQ(spoiler.names, (std::vector<std::string>{"sp_1"}));
    EXPECT_FALSE(spoiler.hasStandard);
    EXPECT_TRUE(spoiler.allowNone);

    // Numbers that name no slot give an empty list and not an error.
    for (int slot : {-1, 9}) {
        const auto none = assets::partList(car, slot);
        EXPECT_TRUE(none.names.empty());
        EXPECT_FALSE(none.hasStandard || none.allowNone);
    }
}

TEST(CarDefs, ColourListsMatchHeadingInAnyCase) {
    const std::string text =
        "[NeonColour] 255 0 10\n"
        "[neoncolour] 1.5 2 3 extra\n"
        "[NeonColour] 1 2 ; 3\n"
        "[NeonColour] 1 x 3\n"
        "[WheelColour] 9 9 9\n"
        "; [NeonColour] 4 4 4\n"
        "  [NEONCOLOUR]\t7 8 9\r\n";
    // These numbers stay as written and are not divided by 255, unlike the paints. Extra words are
    // ignored, but a line with fewer than three numbers is dropped whole, as with "1 2 ; 3", where
    // the comment hides the third.
    EXPECT_EQ(assets::parseNeonColours(text), (std::vector<Rgb>{{255, 0, 10}, {1.5f, 2, 3}, {7, 8, 9}}));
    EXPECT_EQ(assets::parseColourList(text, "[wheelcolour]"), (std::vector<Rgb>{{9, 9, 9}}));
    EXPECT_TRUE(assets::parseColourList(text, "[decalColour]").empty());
}

TEST(CarCollection, ReadsEntriesWithCollectionDefaults) {
    const auto list = assets::parseCarCollectionList(
        "BeginCar Civic\n"
        "EndCar\n"
        "BeginCar Supra\n"
        "  BaseColour 255 0 0\n"
        "EndCar\n"
        "; BeginCar Commented\n"
        "BeginCar Golf\n"
        "BaseColour 0 0 255 ; trailing words ignored\n"
        "PearlescentColour 0 255\n"
        "MetallicColour 255 255 255 99\n"
        "BeginCar\n"
        "EndCar\n"
        "EndCar\n"
        "BeginCar Lost\n");
    // Here a car is added by its EndCar, so "Lost", which is never closed, does not appear, and
    // the spare EndCar after Golf adds nothing. This is the opposite of parseCarDefs.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "Civic");
    const auto& plain = list[0].second;
    EXPECT_TRUE(plain.name.empty());
    // With no colour lines a car gets this white paint, whose powers are not zero, unlike the
    // paints in the car definitions.
    EXPECT_EQ(plain.base, (Rgb{1, 1, 1}));
    EXPECT_EQ(plain.metallic, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(plain.metallicPower, 0.5f);
    EXPECT_EQ(plain.pearl, (Rgb{1, 1, 1}));
    EXPECT_FLOAT_EQ(plain.pearlPower, 0.1f);
    // A base colour without a pearl line becomes the pearl colour too.
    EXPECT_EQ(list[1].second.pearl, (Rgb{1, 0, 0}));
    // A "BeginCar" without a name is ignored: Golf stays open and its first EndCar adds it.
    EXPECT_EQ(list[2].first, "Golf");
    EXPECT_EQ(list[2].second.base, (Rgb{0, 0, 1}));
    // Golf has its own pearl line, so the base colour is not copied over it. Its missing third
    // number counts as 0.
    EXPECT_EQ(list[2].second.pearl, (Rgb{0, 1, 0}));
    EXPECT_EQ(list[2].second.metallic, (Rgb{1, 1, 1}));
    // The 99 on the metallic line is not used: the collection keeps its fixed power of 0.5.
    EXPECT_FLOAT_EQ(list[2].second.metallicPower, 0.5f);
}

// "Civic" and "CIVIC" share the key "civic", and the later green paint replaces the red one.
// Lookups in this map need a lower-case name, while the list form keeps the names as written.
TEST(CarCollection, MapKeysAreLowerCaseAndLaterWins) {
    const auto map = assets::parseCarCollection(
        "BeginCar Civic\nBaseColour 255 0 0\nEndCar\nBeginCar CIVIC\nBaseColour 0 255 0\nEndCar\n"
        "BeginCar Golf\nEndCar\n");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("civic").base, (Rgb{0, 1, 0}));
    EXPECT_TRUE(map.count("golf"));
}

}  // namespace
