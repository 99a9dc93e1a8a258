// The game's numbering found in its files: cars by the text lines that name their definitions,
// route slots by the districts' tracks, and makes, countries and districts by the lines that name
// their words.
#include "views/game_numbering.h"

#include <gtest/gtest.h>

#include "gamedata/car_defs.h"
#include "tests/support/log_capture.h"

namespace {

using Names = std::vector<std::string>;

// Two makers' cars, one shown with its maker in its name, and two definitions sharing a name.
const assets::CarDefs kDefs = assets::parseCarDefs(
    "[BeginCar] alpha \"Comet\"\nMANUFACTURER Arden Aldermark\n[EndCar]\n"
    "[BeginCar] beta \"Arden Zephyr\"\nMANUFACTURER Arden Aldermark\n[EndCar]\n"
    "[BeginCar] gamma \"Twin\"\nMANUFACTURER Belloq Corvessa\n[EndCar]\n"
    "[BeginCar] delta \"Twin\"\nMANUFACTURER Castrel Corvessa\n[EndCar]\n"
    "[BeginCar] Gamma \"Gamma Again\"\nMANUFACTURER Belloq Corvessa\n[EndCar]\n");

TEST(NumberCars, ACarIsTheOneDefinitionItsTextLineNames) {
    const struct {
        const char* line;
        const char* english;  // the English line, where another language is current
        const char* id;
    } cases[] = {
        {"Comet", "", "alpha"},
        {"  cOMET ", "", "alpha"},          // another case, blanks around
        {"Arden Comet", "", "alpha"},       // the maker in front on the line
        {"zephyr", "", "beta"},             // the maker in front in the definition
        {"Arden Zephyr", "", "beta"},
        {"Nova", "", ""},                   // no definition
        {"Twin", "", ""},                   // two definitions
        {"Komet", "Comet", "alpha"},        // the definitions use the English names
        {"Zephyr", "Comet", "beta"},        // the current language's line first
        {"", "", ""},
        {"Arden", "", ""},                  // the maker alone names no car
        {"gamma again", "", "gamma"},       // one identifier, however spelt
    };
    std::vector<std::string> lines(play::kCarNameLine + play::kNumberedCars + 1);
    std::vector<std::string> english(lines.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        lines[play::kCarNameLine + 1 + i] = cases[i].line;
        english[play::kCarNameLine + 1 + i] = cases[i].english;
    }
    const Names table = play::numberCars(lines, english, kDefs);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(play::kNumberedCars + 1));
    EXPECT_EQ(table[0], "");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(table[1 + i], cases[i].id) << "car " << 1 + i << ": \"" << cases[i].line << "\"";
    EXPECT_EQ(table[play::kNumberedCars], "");
    // Text that stops short numbers nothing past its end.
    EXPECT_EQ(play::numberCars({}, {}, kDefs), Names(play::kNumberedCars + 1));
}

std::string routeName(const std::string& track, int r) { return track + "_" + std::to_string(r); }

// District d's routes fill its twelve slots in the track's order; the thirteenth route of a track
// gets no slot, a row 8 that is not a cruise route and a track not found are logged by the file
// that sets them, and a track of fewer routes leaves its last slots empty without a word.
TEST(NumberRoutes, DistrictsTracksFillTheirTwelveSlots) {
    std::vector<std::string> docks;
    for (int r = 0; r < 13; ++r)
        docks.push_back(r == 8 ? "docks_cruise" : routeName("docks", r));
    const game::TrackRoutes tracks = {
        {"Docks", docks},
        {"Hills", {"hills_0", "hills_p2p", "hills_2", "hills_3", "hills_4", "hills_5", "hills_6", "hills_7", "hills_sprint"}},
        {"Quay", {"Quay_a", "Quay_b"}},
    };
    testing_support::LogCapture log;
    const Names list = play::numberRoutes({"docks", "HILLS", "Nowhere", "quay"}, tracks);
    ASSERT_EQ(list.size(), 109u);
    EXPECT_EQ(list[0], "");
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(list[static_cast<std::size_t>(1 + r)], docks[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(list[13], "hills_0");
    EXPECT_EQ(list[14], "hills_p2p");
    EXPECT_EQ(list[21], "hills_sprint");
    EXPECT_EQ(list[22], "");
    EXPECT_EQ(Names(list.begin() + 25, list.begin() + 37), Names(12));  // the district without a track
    EXPECT_EQ(list[37], "Quay_a");
    EXPECT_EQ(list[38], "Quay_b");
    EXPECT_EQ(list[39], "");
    EXPECT_EQ(std::count(list.begin(), list.end(), "docks_12"), 0);

    EXPECT_EQ(log.count("config/record-routes.toml: the track \"Docks\" of district 0 lists 13 routes, more than the "
                        "12 slots of a district; from \"docks_12\" on its routes have no number",
                        3),
              1);
    EXPECT_EQ(log.count("config/record-routes.toml: row 8 of district 1, the route \"hills_sprint\" of the track "
                        "\"Hills\", is not a cruise route",
                        3),
              1);
    EXPECT_EQ(log.count("config/record-routes.toml: district 2's track \"Nowhere\" is not found; slots 25 to 36 "
                        "have no route",
                        3),
              1);
    EXPECT_EQ(log.count("row 8 of district 0", 3), 0);
    EXPECT_EQ(log.count("config/record-routes.toml", 3), 3);

    // Only nine districts have slots; none at all, no list.
    EXPECT_EQ(play::numberRoutes({}, tracks), Names{});
    EXPECT_EQ(play::numberRoutes(Names(10, "quay"), tracks)[97], "Quay_a");
}

// A word of the game's files is numbered by the line that names it, in any case, or by its English
// line; a line that names none keeps its text; a word that no line names follows the lines.
TEST(NumberWords, WordsTakeTheNumbersOfTheLinesThatNameThem) {
    std::vector<std::string> lines(200, "");
    std::vector<std::string> english(200, "");
    lines[194] = "BELLOQ";
    lines[195] = "Marque 2";
    lines[196] = "Les Ardens";
    english[196] = "arden";
    lines[197] = "Belloq";  // a word already numbered keeps its first line
    std::vector<std::string> unmatched;
    EXPECT_EQ(play::numberWords({"Arden", "Belloq", "Zed", "Yarrow"}, lines, english, 193, 4, unmatched),
              (Names{"none", "Belloq", "Marque 2", "Arden", "Belloq", "Zed", "Yarrow"}));
    EXPECT_EQ(unmatched, (Names{"Zed", "Yarrow"}));
    unmatched.clear();
    EXPECT_EQ(play::numberWords({}, lines, english, 193, 4, unmatched), Names{});
    EXPECT_TRUE(unmatched.empty());
}

}  // namespace
