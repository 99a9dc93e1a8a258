// The game's keyword texts and text tables: cars, paints and colour lists, dynamics, car groups,
// crews, arcade races, parts lists, route lists, window layouts and captions, the game text and
// the languages list.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/arcade_races.h"
#include "gamedata/car_collection.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/car_groups.h"
#include "gamedata/career_crews.h"
#include "gamedata/crews.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "gamedata/numbered_list.h"
#include "gamedata/part_catalogue.h"
#include "gamedata/race_spec.h"
#include "gamedata/ui_captions.h"
#include "gamedata/ui_window.h"
#include "tests/support/game_text.h"
#include "tests/support/ui_window.h"

namespace fuzzing {
namespace {

// Gives one seed for each string, in the same order, so two strings make two separate inputs and
// not one joined file. String literals written side by side with no comma between them are joined
// by the language first: the long car text is one seed, while the two route list lines, parted by
// a comma, are two.
std::vector<Bytes> texts(const std::vector<std::string>& all) {
    std::vector<Bytes> bytes;
    for (const std::string& text : all)
        bytes.push_back(bytesOf(text));
    return bytes;
}

}  // namespace

// Each entry is a name, a function that runs one input, and the seeds. The functions here capture
// nothing, and the seeds are written out while the table is being built, so no entry refers to a
// local of this function after it returns.
std::vector<Reader> makeReaders() {
    assets::UiWindow window;
    window.nextStringId = 40;
    // Font has one word after its name and Colour has four, so the written layout holds both a
    // single value and a longer list of values.
    window.elements.push_back({"Text", "TXT_Title", 0.1f, 0.2f, 0.5f, 0.034f,
                               {{"Font", {"Frutiger"}}, {"Colour", {"255", "0", "0", "255"}}}});
    // A second element of another kind, so that the seed also has the step from one element to the
    // next.
    window.elements.push_back({"Button", "BTN_Go", 0.25f, 0.75f, 0.5f, 0.1f, {{"Align", {"Left"}}}});
    // Text readers get the input through textOf, but captions and game text take the raw bytes,
    // and their seeds come straight from the writers and not through texts(). In the game text
    // seed the last word is split before its final e because a hex escape takes every hex digit
    // that follows: unsplit, 9F and e would be read as the single number 9FE.
    return {
        {"car defs",
         [](const Bytes& input) {
             // Parsing and the walk over the cars share one refusing block, since the walk needs
             // the parsed result. If the parse throws, no slot is asked for.
             refusing([&] {
                 const auto defs = assets::parseCarDefs(textOf(input));
                 // Each car is asked for five slots, -1, 0, 1, 2 and 3, so the lookup also meets a
                 // negative slot. The lists are dropped, as only the running of the lookup matters
                 // here.
                 for (const auto& car : defs.cars)
                     for (std::int32_t slot = -1; slot < 4; ++slot)
                         assets::partList(car, slot);
             });
         },
         made(texts({"[BeginCar] civic \"Civic Type R\"\r\n  MANUFACTURER Honda Japan\n  VALUE 25000usd\n"
                "  STATE Used ; second hand\n  STANDARD FBUMP fb_std\n  STANDARDWHEELS wheel_a\n"
                "  CUSTOM FBUMP fb_1 Brandy\n  CUSTOM SPOILER\n  ALLOW_NONE SPOILER\n  ENGINE_SOUND civic_eng\n"
                "  STOCKTURBO\n  MAXDROPHEIGHT 4.5\n[EndCar]\n[BeginCar] lonely\nSTATE new\n"}))},
        {"colour lists",
         [](const Bytes& input) {
             // Both readers get the same whole text, and the seed mixes lines of both tags, so
             // each reader also meets lines meant for the other. If the first one throws, the
             // second does not see that input.
             refusing([&] {
                 assets::parseNeonColours(textOf(input));
                 // The tag is passed in lower case, while the seed writes it with capitals.
                 assets::parseColourList(textOf(input), "[wheelcolour]");
             });
         },
         made(texts({"[NeonColour] 255 0 10\n[neoncolour] 1.5 2 3 extra\n[WheelColour] 9 9 9\n  [NEONCOLOUR]\t7 8 9\r\n"}))},
        {"car collection",
         [](const Bytes& input) {
             // The list reader and the full reader go over the same text. The seed begins with a
             // block that has nothing between BeginCar and EndCar, then one with values and a
             // trailing comment.
             refusing([&] {
                 assets::parseCarCollectionList(textOf(input));
                 assets::parseCarCollection(textOf(input));
             });
         },
         made(texts({"BeginCar Civic\nEndCar\nBeginCar Supra\n  BaseColour 255 0 0\n  Pearl 1 ; shiny\nEndCar\n"}))},
        {"dynamics",
         [](const Bytes& input) { refusing([&] { assets::parseCarDynamics(textOf(input), "dynamic_fuzz.txt"); }); },
         made(texts({"[BeginCar]\n[BeginDynamicObject]\nName\tcivic  \r\nPrimary\nMass 1200;kg\nInertia 1 2 3 4\n"
                "CentreOfGravity 0 -5.5 10\nTorqueCurveX 1000 2000 3000\nTorqueCurveY 0.5 0.9 abc\n"
                "ForwardGearRatios 3.5 2.1 1.4 1.0\nABS\nASRFactor 0.4\n[EndDynamicObject]\n[EndCar]\n"}))},
        {"car groups",
         [](const Bytes& input) { refusing([&] { assets::parseCarGroups(textOf(input), "arcadeunlock.txt"); }); },
         made(texts({"; car groups\nLEVEL 1\n  Car Civic_Type_R ; comment\n  car Golf extra words\n\nlevel 2\nCAR Supra\r\n"}))},
        {"career crews",
         [](const Bytes& input) {
             // All three readers get each input, whichever kind of block it holds: the first seed
             // has a crew block, the second a phone number line and a crew mate block. They run in
             // this order, so a throw from one keeps the later ones from that input.
             refusing([&] {
                 assets::parseCareerCrews(textOf(input));
                 assets::parseCrewMates(textOf(input));
                 assets::parseCrewChallenges(textOf(input));
             });
         },
         made(texts({"[BeginCrew] 2 ; second rival\n  CarColours 256 -1 10 1 2 3 0.5 4 5 6 0.25\n  EntranceFee 500\n"
                "  PrizeMoney 1000 500 250\n  DriverName \"Big Mike\" 85 60\n  WillAttendAt \"RIVAL CREW 5\"\n"
                "  Circuit Docks Docks_R1 2.5 7\n  Challenge LapTime 95 Docks_R1 1000 2\n[EndCrew]\n",
                "PhoneNumber 5551234 5559876\n[BeginCrewMate] 1\n  Name \"Joe Smith\"\n  JoinThreshold 300\n"
                "  DrivingAbility 0.75\n[EndCrewMate]\n"}))},
        {"crews",
         [](const Bytes& input) { refusing([&] { assets::parseCrews(textOf(input)); }); },
         made(texts({"[BeginCrew] 3\n  DriverName \"Big Mike\" 85.5 60\n  DriverName \"Unclosed 1 2\n[EndCrew]\n"
                "[begincrew] 4\nDriverName \"Lowercase block\" 1 2\n"}))},
        {"arcade races",
         [](const Bytes& input) {
             // Goes on from the parsed races to the form the game runs, so values that the reader
             // lets through are also tried in raceSpec. A throw while converting one race ends the
             // loop for the rest.
             refusing([&] {
                 const auto races = assets::parseArcadeRaces(textOf(input), "arcaderaces.txt");
                 for (const auto& race : races.races)
                     game::raceSpec(race);
             });
         },
         made(texts({"[Race] 12\n  Type Circuit\n  Location Docks_R1\n  NumLaps 3.9 ; laps\n  Car 3 Skyline 2\n"
                "  Car PLAYER Civic_Type_R 2\n  Time Night\n  Weather\tWet\r\n  Challenge 95.5\n"
                "  CarColour 255 0 0 0 0 0 0.5 0 0 0\n  CarDecal 4 255 0 0\n[EndRace]\n"}))},
        {"parts",
         [](const Bytes& input) {
             // Declared outside the refusing block so that it outlives it. Whenever refusing
             // returns, the lookups below run on whatever addParts has put in by then, which may
             // be less than the whole text.
             assets::PartCatalogue catalogue;
             refusing([&] { assets::addParts(catalogue, textOf(input), "wheels.txt", "base"); });
             // Asks for every index from 0 up to, but not including, kPartCategoryCount, whether
             // or not the text added a part to that category. This loop is not inside refusing, so
             // a lookup that throws leaves the reader.
             for (std::size_t category = 0; category < assets::kPartCategoryCount; ++category)
                 catalogue.find(static_cast<assets::PartCategory>(category), 1);
         },
         made(texts({"; wheels\n[beginmod] wheel\n  SHAPE rim_a\n  COST 500\n[endmod]\n[BeginMod] Turbo\n  level Sports\n"
                "  SUPPLIER Garrett extra\n  TEXT \"Big  turbo\" ; the best\n  PHYSICS 0.1 0.2 0.3 0.4\n"
                "  DATAVAL 1.25\n  COST 2500.7\n[EndMod]\n"}))},
        {"route list",
         [](const Bytes& input) { refusing([&] { assets::parseRouteList(textOf(input), "record-routes.toml"); }); },
         made(texts({"3 = 'three'\n10 = \"ten\"\n", "4095 = 'last'\n"}))},
        {"window layout",
         [](const Bytes& input) { refusing([&] { assets::parseUiWindow(textOf(input), "fuzz.ui"); }); },
         made(texts({testing_support::writeUiWindow(window)}))},
        {"captions",
         [](const Bytes& input) { refusing([&] { assets::parseUiCaptions(input); }); },
         made({testing_support::writeUiCaptions({"ARCADE", "CAREER", "Caf\xC3\xA9"}),
          testing_support::writeUiCaptions({"OPTIONS"}, false)})},
        {"game text",
         [](const Bytes& input) { refusing([&] { assets::parseGameText(input); }); },
         made({testing_support::gameTextFile({"Race", "Career", "Stra\xC3\x9F" "e"})})},
        {"languages",
         [](const Bytes& input) { refusing([&] { assets::parseLanguages(textOf(input), "languages.toml"); }); },
         made(texts({"[[language]]\nid = 'german'\nname = 'DEUTSCH'\nlabel = 'SPRACHE'\nwindows = 7\nletter = 'g'\n"
                "text = 'german.txt'\ncaptions = 'german'\nextension = 'ger'\nmovie-track = 2\n"
                "[[language]]\nid = 12\nname = ['x']\n"}))},
    };
}

}  // namespace fuzzing
