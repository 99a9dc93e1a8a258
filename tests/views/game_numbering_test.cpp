// The game's numbering found in its files: cars by the text lines that name their definitions,
// route slots by the districts' tracks, and makes, countries and districts by the lines that name
// their words.
#include "views/game_numbering.h"

#include <gtest/gtest.h>

#include "gamedata/car_defs.h"
#include "views/game_names.h"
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
        {"Arden_Zephyr", "", "beta"},       // written with an underscore,
        {"arden-zephyr", "", "beta"},       // a hyphen,
        {"Arden  Zephyr", "", "beta"},      // a doubled blank
        {"ARDENCOMET", "", "alpha"},        // or run together in capitals
        {"Comets", "", ""},                 // another letter is another name
        {"-", "", ""},                      // no letters name nothing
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

// Of definitions that share a display name, the car collections choose: the first that names any
// of them decides, the career's before the arcade's; several or none named leave the number empty,
// with the candidates kept for the log, which names them.
TEST(NumberCars, TheCollectionsChooseAmongDefinitionsThatShareAName) {
    std::vector<std::string> lines(play::kCarNameLine + play::kNumberedCars + 1);
    lines[play::kCarNameLine + 5] = "Twin";
    const struct {
        const char* what;
        play::CarCollections collections;
        const char* id;
    } cases[] = {
        {"no collection", {}, ""},
        {"the career's names one", {{"delta", "alpha"}}, "delta"},
        {"the career's names none, the arcade's one", {{"alpha"}, {"gamma"}}, "gamma"},
        {"the career's before the arcade's", {{"gamma"}, {"delta"}}, "gamma"},
        {"the career's names both", {{"gamma", "delta"}, {"delta"}}, ""},
        {"neither names either", {{"alpha"}, {"beta"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::string>> shared;
        const Names table = play::numberCars(lines, {}, kDefs, c.collections, &shared);
        ASSERT_EQ(table.size(), static_cast<std::size_t>(play::kNumberedCars + 1));
        ASSERT_EQ(shared.size(), table.size());
        EXPECT_EQ(table[5], c.id);
        EXPECT_EQ(shared[5], (std::string(c.id).empty() ? Names{"delta", "gamma"} : Names{}));
        EXPECT_EQ(shared[4], Names{});
    }

    play::GameNames names;
    names.carTable = Names(play::kNumberedCars + 1, "alpha");
    names.carTable[5].clear();
    names.sharedCarNames.resize(play::kNumberedCars + 1);
    names.sharedCarNames[5] = {"delta", "gamma"};
    testing_support::LogCapture log;
    play::useFoundNumbering(names, lines);
    EXPECT_EQ(log.count("config/car-table.toml: no number for car 5: no one car definition shows the name of text "
                        "line 216 \"Twin\" (the definitions \"delta\" and \"gamma\" show it, and the car collections "
                        "choose none of them); the career has no car 5",
                        3),
              1);
    EXPECT_EQ(log.count("config/car-table.toml", 3), 1);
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
    const Names list = play::numberRoutes({"docks", "HILLS", "Nowhere", "quay", ""}, tracks);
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
    const Names nine = play::numberRoutes(Names(10, "quay"), tracks);
    ASSERT_EQ(nine.size(), 109u);
    EXPECT_EQ(nine[97], "Quay_a");
}

// Track t is district d where the caption of district d, text line 576 + d, names t's district word:
// the captions' order, not the tracks'. A district whose caption names a word of the game's files
// that no track carries, a track whose word no caption names and a second track in one district
// are told; a caption naming no word of the game's files is a district the copy lacks. The last
// district, 8, has caption line 584 and slots 97 to 108.
TEST(FindDistrictTracks, EachTrackIsTheDistrictItsWordsCaptionGives) {
    const game::TrackRoutes tracks = {{"Alpha", {"a1"}}, {"Beta", {"b1"}}, {"Gamma", {"c1"}}};
    std::vector<std::string> lines(600);
    lines[576] = "Wharf";
    lines[577] = "Pit";
    lines[578] = "Old Town";
    lines[579] = "Hill";
    const Names gameWords = {"Wharf", "Pit", "Old_Town", "Fen"};
    const std::string noCaption = "no caption, text lines 576 to 584, names the district ";
    const struct {
        const char* what;
        std::map<std::string, std::string> words;  // by lower-cased track
        Names english;                              // the English lines 576 on, where given
        const char* lastCaption;                    // line 584, district 8's
        Names districts;                            // from district 0, the rest empty
        Names faults;                               // the start of each
    } cases[] = {
        {"the captions' order", {{"alpha", "Pit"}, {"beta", "Wharf"}, {"gamma", "old-town"}}, {}, "",
         {"Beta", "Alpha", "Gamma", ""}, {}},
        {"a district without a track", {{"alpha", "Wharf"}, {"beta", "Old Town"}}, {}, "",
         {"Alpha", "", "Beta", ""},
         {"district 1's caption, text line 577, names the district \"Pit\" of the game's files, which no readable "
          "track carries; its slots 13 to 24 have no route"}},
        {"a word no caption names", {{"alpha", "Wharf"}, {"beta", "Pit"}, {"gamma", "Moor"}}, {}, "",
         {"Alpha", "Beta", "", ""}, {noCaption + "\"Moor\" of the track \"Gamma\"; its routes have no number",
                                     "district 2's caption"}},
        {"two tracks in one district", {{"alpha", "Pit"}, {"beta", "PIT"}, {"gamma", "Old Town"}}, {}, "",
         {"", "Alpha", "Gamma", ""},
         {"the tracks \"Alpha\" and \"Beta\" both lie in district 1 (\"PIT\"); \"Beta\" has no district",
          "district 0's caption"}},
        {"the English captions", {{"alpha", "Quay"}, {"beta", "Pit"}, {"gamma", "Old Town"}}, {"Quay"}, "",
         {"Alpha", "Beta", "Gamma", ""}, {}},
        {"a track without a word is told elsewhere", {{"beta", "Pit"}}, {}, "",
         {"", "Beta", "", ""}, {"district 0's caption", "district 2's caption"}},
        {"the last district", {{"alpha", "Wharf"}, {"beta", "Fen"}, {"gamma", "Old Town"}}, {}, "Fen",
         {"Alpha", "", "Gamma", "", "", "", "", "", "Beta"}, {"district 1's caption"}},
        {"the last district without a track", {{"alpha", "Wharf"}, {"beta", "Pit"}, {"gamma", "Old Town"}}, {},
         "Fen", {"Alpha", "Beta", "Gamma", ""},
         {"district 8's caption, text line 584, names the district \"Fen\" of the game's files, which no readable "
          "track carries; its slots 97 to 108 have no route"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> english(600);
        for (std::size_t i = 0; i < c.english.size(); ++i)
            english[576 + i] = c.english[i];
        lines[584] = c.lastCaption;
        Names faults;
        const Names districts = play::findDistrictTracks(lines, english, tracks, c.words, gameWords, faults);
        Names expected = c.districts;
        expected.resize(play::kNumberedDistricts);
        EXPECT_EQ(districts, expected);
        ASSERT_EQ(faults.size(), c.faults.size());
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_EQ(faults[i].rfind(c.faults[i], 0), 0u) << faults[i];
    }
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

    // The game's files and its lines may write one word otherwise: only letters and digits count.
    const struct {
        const char* word;
        const char* line;
        bool named;
    } spellings[] = {
        {"Arden_Motors", "Arden Motors", true}, {"arden-motors", "Arden Motors", true},
        {"Arden  Motors", "Arden Motors", true}, {"ARDEN MOTORS", "arden motors", true},
        {"Arden Motor", "Arden Motors", false}, {"Arden Motors 2", "Arden Motors", false},
    };
    for (const auto& c : spellings) {
        SCOPED_TRACE(c.word);
        std::vector<std::string> own(200, "");
        own[194] = c.line;
        unmatched.clear();
        const Names list = play::numberWords({c.word}, own, {}, 193, 2, unmatched);
        EXPECT_EQ(list, c.named ? (Names{"none", c.word, ""}) : (Names{"none", c.line, "", c.word}));
        EXPECT_EQ(unmatched.size(), c.named ? 0u : 1u);
    }
}

}  // namespace
