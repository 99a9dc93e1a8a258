/*
 * Checks which texts, pictures and colours fillCareerFlyer() puts on the calendar's flyer for an
 * event. The event is a plain member of the fixture, and the career comes from a hub, so a test
 * changes either one, calls fill() and reads the window's elements back. fresh() restores the
 * career, the window and the event together, which keeps one case from leaking into the next.
 * Replaced career data is copied first, because the career holds it as shared and constant.
 */
#include "career_screens/career_flyer.h"

#include <gtest/gtest.h>

#include "tests/career_screens/career_screen_fixture.h"

namespace {

using Rgba = std::array<int, 4>;

// A rival crew's circuit the player can enter, on a flyer window over the career of a hub.
class CareerFlyerTest : public career_testing::CareerScreenTest {
public:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("careercalendar", career_testing::calendarLayout().elements);
        folder = careerGame();
        fresh();
    }
    // A new career with one garage car of class 5, and the event anew.
    void fresh() {
        // The game folder is written once in SetUp, and the career is loaded from it again here,
        // which undoes changes to money, rights and garage. The window is opened again too, since
        // fill() works on elements that keep their state between calls.
        hub = std::make_unique<tarnvale::CareerScreens>(careerRun(folder));
        hub->enter();
        career_testing::arrangeClassFiveEntrant(*hub->career);
        window = open("careercalendar");
        e = {};
        e.listed = 1;
        e.hostCrew = 2;
        e.kind = 4;
        e.fee = 1500;
        e.carsPerCrew = 1;
        e.laps = 3;
        e.distance = 7.46f;
        e.carClass = 5;
    }

    void fill() { tarnvale::fillCareerFlyer(*window, *hub->career, lines, e); }
    const scene::UiScreen::State& at(const std::string& id) { return window->screen->state(id); }
    std::string text(const std::string& id) { return at(id).text; }
    bool shown(const std::string& id) { return at(id).visible; }
    // Turns the channels from 0..1 into 0..255. Rounding is needed because a value such as 0x10 /
    // 255 may come back slightly below 16, which a plain cast would cut to 15.
    Rgba textColour(const std::string& id) {
        const auto& c = at(id).textColour;
        return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
                static_cast<int>(std::lround(c[2] * 255)), static_cast<int>(std::lround(c[3] * 255))};
    }

    std::string folder;
    std::unique_ptr<tarnvale::CareerScreens> hub;
    std::unique_ptr<play::FrontEndWindow> window;
    game::career::Event e;
};

TEST_F(CareerFlyerTest, ARivalsRaceShowsItsTypeBandLapsAndFeeInTheCrewsColour) {
    hub->career->data = [&] {
        // The copy is changed and then put in place of the shared data. The colour is written as
        // alpha, red, green, blue, so 0xff102030 is expected below as 0x10, 0x20, 0x30 and full
        // alpha.
        auto data = std::make_shared<game::career::CareerData>(*hub->career->data);
        data->crewFontColours[2] = 0xff102030u;
        return std::shared_ptr<const game::career::CareerData>(data);
    }();
    fill();
    EXPECT_EQ(text("FlyerRaceType"), "L151");
    // The distance is rounded to one decimal, 7.46 to 7.5, and is not multiplied by the three
    // laps.
    EXPECT_EQ(text("FlyerLaps"), "L174 3 (7.5km)");
    EXPECT_FALSE(at("FlyerLaps").wrap);
    EXPECT_EQ(text("FlyerBHP"), "300-399 bhp");
    EXPECT_EQ(text("FlyerClass"), "L609");
    // The fields for the player's own meeting get the same texts but stay hidden, so the host crew
    // decides only which set is visible.
    EXPECT_EQ(text("FlyerPlayerClass"), "L609");
    EXPECT_EQ(text("EventFee"), "$1,500");
    EXPECT_EQ(text("EventPlayerFee"), "$1,500");
    EXPECT_EQ(textColour("FlyerRaceType"), (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_");
    for (const char* id : {"EventFee", "FlyerClass", "FlyerBHP", "FlyerBack"})
        EXPECT_TRUE(shown(id)) << id;
    for (const char* id : {"EventPlayerFee", "FlyerPlayerClass", "FlyerPlayerLogo", "FlyerTeam", "FlyerMod",
                           "FlyerProt", "FlyerCarMake", "FlyerNoEntry", "FlyerNoEntryText"})
        EXPECT_FALSE(shown(id)) << id;

    // A sprint of 4.12 km; a show-off; two drivers a crew; no class; a free entry.
    e.kind = 3;
    e.distance = 4.12f;
    e.carsPerCrew = 2;
    e.carClass = 8;
    e.fee = 0;
    hub->career->state.player.memberCount = 2;
    fill();
    // Kind 3 shows the distance alone, without a lap count: 4.12 becomes 4.1.
    EXPECT_EQ(text("FlyerLaps"), "4.1km");
    EXPECT_EQ(text("FlyerTeam"), "L493");
    EXPECT_FALSE(shown("FlyerBHP"));
    // The class line is 604 plus the class: 609 for class 5 and 612 for class 8. Class 8 has no
    // power band to show.
    EXPECT_EQ(text("FlyerClass"), "L612");
    EXPECT_EQ(text("EventFee"), "L165");
    EXPECT_EQ(text("EventPlayerFee"), "L165");
    e.kind = 2;
    fill();
    EXPECT_EQ(text("FlyerLaps"), "L1819");
    EXPECT_TRUE(at("FlyerLaps").wrap);
    EXPECT_FALSE(shown("FlyerClass"));
}

TEST_F(CareerFlyerTest, ReasonsNotToEnterAreShownInYellowOrRed) {
    struct Case {
        const char* what;
        std::function<void(CareerFlyerTest&)> change;
        std::string first;
        std::string second;  // empty: hidden
        Rgba colour;
    };
    const Case cases[] = {
        {"fee above the money", [](CareerFlyerTest& t) { t.e.fee = 999999; }, "L1884  L1880", "", {236, 236, 0, 255}},
        {"no right to race", [](CareerFlyerTest& t) { t.hub->career->state.crews[2].rights[1] = 0; }, "L1880", "",
         {236, 236, 0, 255}},
        {"too few crew mates", [](CareerFlyerTest& t) { t.e.carsPerCrew = 2; }, "L1887", "", {236, 236, 0, 255}},
        {"no car of the class", [](CareerFlyerTest& t) { t.e.carClass = 2; }, "L1881", "L1935" "3", {236, 236, 0, 255}},
        {"no car of the make", [](CareerFlyerTest& t) { t.e.make = 1; }, "L1881", "L1965", {236, 236, 0, 255}},
        // The car is of the prototype race's class (shown as class 8) but has no prototype parts.
        {"no prototype",
         [](CareerFlyerTest& t) {
             t.hub->career->state.garage[0].power = 150.0f;
             t.hub->career->garageChanged();
             t.e.prototype = 1;
             t.e.carClass = 7;
         },
         "L1881", "L1795", {236, 236, 0, 255}},
        {"done", [](CareerFlyerTest& t) { t.e.finished = 1; }, "L1885", "", {255, 50, 50, 255}},
        {"no right to go", [](CareerFlyerTest& t) { t.hub->career->state.crews[2].rights[0] = 0; }, "L1883", "L1521",
         {255, 50, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes reach into the career as well as the event, so both are restored before each
        // case.
        fresh();
        c.change(*this);
        fill();
        EXPECT_TRUE(shown("FlyerNoEntry"));
        EXPECT_EQ(text("FlyerNoEntryText"), c.first);
        EXPECT_TRUE(at("FlyerNoEntryText").wrap);
        EXPECT_EQ(textColour("FlyerNoEntryText"), c.colour);
        EXPECT_EQ(shown("FlyerNoEntryText2"), !c.second.empty());
        if (!c.second.empty()) {
            EXPECT_EQ(text("FlyerNoEntryText2"), c.second);
            EXPECT_EQ(textColour("FlyerNoEntryText2"), c.colour);
        }
    }
}

TEST_F(CareerFlyerTest, MarksChooseThePosterAndTheLastOneWins) {
    struct Case {
        const char* what;
        std::function<void(game::career::Event&)> change;
        const char* poster;
        Rgba colour;
    };
    // The marks are applied in the order pink slip, make, prototype: a make replaces the pink
    // slip's poster, and a prototype replaces the make's. Text colour is settled separately, so a
    // pink slip with a make keeps its grey under the other poster. A leader race changes only the
    // colour.
    const Case cases[] = {
        {"pink slip", [](game::career::Event& e) { e.pinkSlip = 1; }, "ui_flyer_PinkSlip", {0xd4, 0xd4, 0xd4, 255}},
        {"pink slip with a make", [](game::career::Event& e) { e.pinkSlip = 1; e.make = 3; }, "ui_flyer_CarSponsor",
         {0xd4, 0xd4, 0xd4, 255}},
        {"territory", [](game::career::Event& e) { e.country = 3; }, "ui_flyer_CarSponsor", {255, 255, 255, 255}},
        {"prototype with a make", [](game::career::Event& e) { e.prototype = 1; e.make = 3; }, "ui_flyer_Prototype",
         {255, 50, 50, 255}},
        {"sponsored", [](game::career::Event& e) { e.sponsored = 1; e.sponsorSlot = 8; }, "ui_flyer_PartSponsor",
         {255, 255, 255, 255}},
        {"leader race", [](game::career::Event& e) { e.leaderRace = 1; }, "ui_flyer_", {0xd4, 0xd4, 0xd4, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.change(e);
        fill();
        EXPECT_EQ(at("FLYERMAIN").texture, c.poster);
        EXPECT_EQ(textColour("FlyerRaceType"), c.colour);
    }

    fresh();
    e.pinkSlip = 1;
    fill();
    // A pink slip race hides the class and uses the field that otherwise holds the prototype note.
    EXPECT_FALSE(shown("FlyerClass"));
    EXPECT_EQ(text("FlyerProt"), "L1814");

    fresh();
    e.prototype = 1;
    e.make = 3;
    fill();
    EXPECT_EQ(text("FlyerProt"), "L1796");
    EXPECT_EQ(text("FlyerSpecial2"), "L1795");
    EXPECT_TRUE(shown("FlyerCarMake"));
    EXPECT_EQ(at("FlyerCarMake").texture, "ui_Mitsubishi");

    fresh();
    e.country = 4;
    fill();
    EXPECT_EQ(at("FlyerCarTerritory").texture, "ui_flag_oz");

    fresh();
    e.sponsored = 1;
    e.sponsorSlot = 8;
    fill();
    EXPECT_TRUE(shown("FlyerMod"));
    EXPECT_EQ(at("FlyerMod").texture, "ui_part_airfilter");
    EXPECT_EQ(text("FlyerSpecial"), "L1797");
    EXPECT_EQ(text("FlyerSpecial2"), "L1794");

    // A model rule names the model's make; a model outside the table names make 0.
    fresh();
    e.model = 60;
    fill();
    EXPECT_EQ(text("FlyerSpecial2"), "L193 L271");
    EXPECT_EQ(at("FlyerCarMake").texture, "ui_None");
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_CarSponsor");

    // A make that no text line names (numbered after the seventeen lines) shows as the game's
    // files write it, never the line past the makes' (line 211, car 0's name).
    fresh();
    hub->career->data = [&] {
        auto data = std::make_shared<game::career::CareerData>(*hub->career->data);
        data->makes.resize(19);
        data->makes[18] = "Quill";
        data->cars[1].make = 18;
        return std::shared_ptr<const game::career::CareerData>(data);
    }();
    e.model = 1;
    fill();
    EXPECT_EQ(text("FlyerSpecial2"), "Quill L212");
}

TEST_F(CareerFlyerTest, ThePlayersOwnMeetingShowsItsOwnFieldsAndNoCarRules) {
    e.hostCrew = 0;
    // Make, territory and model are all set, yet none may show or change the poster, because a
    // meeting of the player's own crew puts its own poster first.
    e.make = 3;
    e.country = 2;
    e.model = 1;
    fill();
    for (const char* id : {"EventPlayerFee", "FlyerPlayerClass", "FlyerPlayerLogo"})
        EXPECT_TRUE(shown(id)) << id;
    for (const char* id : {"EventFee", "FlyerClass", "FlyerBHP", "FlyerCarMake", "FlyerCarTerritory"})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_player1");
    EXPECT_EQ(textColour("FlyerLaps"), (Rgba{255, 255, 255, 255}));
}

// The crews' posters as the game's files name them; a crew without one keeps the bare stem, and
// a mark of the event still replaces the poster.
TEST_F(CareerFlyerTest, ACrewsPosterIsTheOneTheGameFilesShow) {
    hub->career->data = [&] {
        auto data = std::make_shared<game::career::CareerData>(*hub->career->data);
        data->names.crewPosters[2] = "ui_flyer_ironreach";
        return std::shared_ptr<const game::career::CareerData>(data);
    }();
    fill();
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_ironreach");
    // Crew 3 has no poster in the data, so the bare stem must return and replace the one that the
    // previous fill left in the element.
    e.hostCrew = 3;
    fill();
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_");
    e.hostCrew = 2;
    e.pinkSlip = 1;
    fill();
    EXPECT_EQ(at("FLYERMAIN").texture, "ui_flyer_PinkSlip");
}

}  // namespace
