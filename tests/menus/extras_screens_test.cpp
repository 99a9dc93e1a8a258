// The extras screens on real front-end windows: a district's lap records from a fixture
// lap-record file (whole, damaged and missing), the credits pages, the letter dials of the
// cheat entry, and codes looked up in "cheats.toml" from a temporary configuration layer.
#include "menus/extras_screens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/config.h"
#include "core/layers.h"
#include "gamedata/car_defs.h"
#include "gamedata/numbered_list.h"
#include "menus/profile_store.h"
#include "tests/support/game_settings.h"
#include "views/game_numbering.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/log_capture.h"

namespace {

using frontend::UiCode;
using tarnvale::ExtrasScreens;
using Cells = std::vector<std::string>;

// Slot 0 belongs to no district: district d shows the twelve slots from 12 * d + 1 to 12 * d + 12,
// so nine districts need 1 + 9 * 12 = 109 slots. District 2, which the tests use, shows slots 25
// to 36.
constexpr std::size_t kRecordSlots = 109;

// Lays out the three windows with the element names the tests look up, and owns one ExtrasScreens
// that the tests drive directly through its open, step and show methods. Tests set the record
// path, the text lines or the configuration layer first, since the screens read them when they
// open, step or change district.
class ExtrasScreensTest : public menu_testing::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        std::vector<assets::UiElement> records = {testing_support::uiElement("Menu", "M_TRACK", 0, 0, 0.2f, 0.5f)};
        // The columns start at 0.2, 0.4, 0.6 and 0.8, so with the district menu they fill the
        // width without overlapping. They hold, in order, the row titles, holders, times or
        // points, and cars.
        for (int i = 1; i <= 4; ++i)
            records.push_back(testing_support::uiElement("Menu", "M_COL" + std::to_string(i), 0.2f * i, 0, 0.2f, 1));
        layout("hiscores", records);
        layout("credits", {menu_testing::textElement("CREDITS", 0.1f, {"Autoscroll"})});
        std::vector<assets::UiElement> cheats;
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            // The four slots form a chain for Left and Right: L2 names L1 and L3 as its
            // neighbours, while L1 has none on the left and L4 none on the right.
            cheats.push_back(menu_testing::button("L" + n, 0.5f, "", "", i > 1 ? "L" + std::to_string(i - 1) : "",
                                                  i < 4 ? "L" + std::to_string(i + 1) : ""));
            cheats.push_back(menu_testing::textElement("TOPARROW" + n));
            cheats.push_back(menu_testing::textElement("BOTTOMARROW" + n));
        }
        layout("cheats", cheats);
    }

    // Returns a copy of the cells, so a result kept in a variable still holds the old text after a
    // later step refills the column.
    Cells column(play::FrontEndWindow& window, int i) {
        return window.screen->state("M_COL" + std::to_string(i)).items;
    }
    int dial(play::FrontEndWindow& window, UiCode code) {
        later();
        return screens.stepCheats(window, code, sounds);
    }
    // Writes "cheats.toml" (none when `text` is null) into a program folder of its own.
    void cheatsFile(const char* text) {
        // A new folder for each call keeps an earlier case's file out of reach. With a shared
        // folder, the case without a file would still find the previous one.
        const std::string folder = "program" + std::to_string(++programs_);
        if (text)
            dir.write(folder + "/config/cheats.toml", text);
        core::setLayers({(dir.path() / folder).string(), {}});
    }

    // Line n reads "L<n>", so an expected text names the line it came from. Tests change entries
    // after the screens are built and expect to see the change shown, so the screens have to work
    // on this vector, which is declared before them and so outlives them.
    std::vector<std::string> lines = menu_testing::numberedLines(2000);
    std::string recordsPath;
    // The path is fetched through a callback, so a test can assign recordsPath after construction
    // and the next read of the file uses it.
    ExtrasScreens screens{lines, [this] { return recordsPath; }};
    testing_support::LogCapture log;

private:
    int programs_ = 0;
};

TEST_F(ExtrasScreensTest, ADistrictShowsItsTwelveSlotsWithTimesPointsAndCars) {
    std::vector<testing_support::LapRecordFixture> slots(kRecordSlots);
    // The second letter repeats every 26 slots and identifies the slot within a district: slot 25
    // is "Hz", and slot 36 is "Hk" because 36 % 26 is 10.
    for (std::size_t s = 0; s < kRecordSlots; ++s)
        slots[s].name = u"H" + std::u16string(1, static_cast<char16_t>(u'a' + s % 26));
    // Values for district 2, where row r is slot 25 + r. Both 300 and 0 count as no time and show
    // dashes; 65.5 shows as one minute and five seconds, with 49 as its last two digits.
    slots[25].value = 300;
    slots[26].value = 0;
    slots[27].value = 65.5f;
    // Row 8 holds points, not a time. The fraction is dropped, not rounded: 1234567.8 shows as
    // 1,234,567.
    slots[33].value = 1234567.8f;
    slots[29].car = 5;
    slots[30].car = 0;
    recordsPath = dir.write("HS/USERDATA", testing_support::lapRecordsFile(slots)).string();

    auto window = open("hiscores");
    screens.openHiScores(*window);
    EXPECT_EQ(window->screen->state("M_TRACK").items[2], "L578");
    EXPECT_EQ(window->menus->find("M_TRACK")->items.size(), 9u);
    EXPECT_EQ(column(*window, 1)[0], "L586");  // district 0 shows slots 1 to 12
    // Selecting in the menu alone redraws nothing; the next step notices that the selection
    // differs from the shown district and refills the columns. Row 4 is selected too, to check
    // that the refill keeps the player's row.
    window->menus->find("M_TRACK")->select(2);
    window->menus->find("M_COL2")->select(4);
    EXPECT_EQ(screens.stepHiScores(*window, UiCode::Down), ExtrasScreens::kStay);
    EXPECT_EQ(screens.shownDistrict, 2);

    EXPECT_EQ(column(*window, 1),
              (Cells{"L586", "L587", "L588", "L589", "L590", "L591", "L592", "L593", "L599", "L600", "L601", "L1972"}));
    EXPECT_EQ(column(*window, 2)[0], "Hz");  // slot 25
    EXPECT_EQ(column(*window, 2)[11], "Hk");  // slot 36
    const Cells times = column(*window, 3);
    EXPECT_EQ(times[0], "--:--:--");
    EXPECT_EQ(times[1], "--:--:--");
    EXPECT_EQ(times[2], "01:05:49");
    EXPECT_EQ(times[8], "1,234,567");
    EXPECT_EQ(column(*window, 4)[4], "L216");
    EXPECT_EQ(column(*window, 4)[5], "-");
    EXPECT_TRUE(window->screen->state("M_COL2").fitCaptions);
    EXPECT_EQ(window->menus->find("M_COL2")->selected, 4);
    EXPECT_EQ(window->menus->find("M_COL3")->items[0].action, "row");
    EXPECT_EQ(screens.stepHiScores(*window, UiCode::Back), ExtrasScreens::kBack);
}

// A lap record set on a route that the game's files number is shown on the records page under
// the route's district and row, with the car the text line of its number names.
TEST_F(ExtrasScreensTest, ARecordOnAFoundRouteShowsUnderItsDistrictAndRow) {
    const testing_support::EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    core::setLayers({(dir.path() / "program").string(), {}});
    // The same name appears here and in the car definition below, which ties the car "alpha" to
    // this text line. The records page then shows the line's text for the car.
    lines[play::kCarNameLine + 3] = "Comet";
    assets::setFoundList("car-table.toml",
                         play::numberCars(lines, {}, assets::parseCarDefs("[BeginCar] alpha \"Comet\"\n[EndCar]\n")));
    // Quarry is listed second, which makes it district 1, and Speedway_R1 is its second route,
    // expected in row 1.
    assets::setFoundList("record-routes.toml",
                         play::numberRoutes({"docks", "quarry"}, {{"Docks", {"Loop2"}}, {"Quarry", {"Ring", "Speedway_R1"}}}));
    const tarnvale::ProfileStore store{(dir.path() / "user").string()};
    // Route and car are written in a different case from the lists above, so the record is found
    // only if names are compared without regard to case.
    ASSERT_TRUE(store.submitRecord("speedway_r1", "ALPHA", 62.25f, "Ann"));
    recordsPath = store.recordsPath();

    auto window = open("hiscores");
    screens.openHiScores(*window);
    window->menus->find("M_TRACK")->select(1);
    screens.showDistrict(*window);
    Cells holders(12, "-");
    holders[1] = "Ann";
    EXPECT_EQ(column(*window, 2), holders);
    // Only minutes and seconds are compared for 62.25 s; the last two digits are left open.
    EXPECT_EQ(column(*window, 3)[1].substr(0, 6), "01:02:");
    EXPECT_EQ(column(*window, 4)[1], "Comet");
    EXPECT_EQ(column(*window, 4)[0], "-");
    // The neighbouring district must stay empty, which shows that the record was filed under one
    // district only.
    window->menus->find("M_TRACK")->select(0);
    screens.showDistrict(*window);
    EXPECT_EQ(column(*window, 2), Cells(12, "-"));
    // The layers are shared state outside the fixture, so they are put back before the temporary
    // folder goes.
    core::setLayers({});
}

TEST_F(ExtrasScreensTest, ADamagedOrMissingRecordFileShowsEmptyRowsWithTheCarsItStillGives) {
    std::vector<testing_support::LapRecordFixture> slots(kRecordSlots);
    slots[29].car = 5;
    slots[30].car = 6;
    std::vector<unsigned char> bytes = testing_support::lapRecordsFile(slots);
    // Eight bytes come before the slots and each slot takes 40, so 30 whole slots (0 to 29) remain
    // plus half of slot 30. Car 5 in slot 29 must survive, while car 6 in slot 30 is lost and
    // shows "-".
    bytes.resize(8 + 40 * 30 + 20);  // slot 29 is the last whole record
    recordsPath = dir.write("HS/USERDATA", bytes).string();

    auto window = open("hiscores");
    screens.openHiScores(*window);
    EXPECT_EQ(log.count("hi-scores: ", 2), 1);
    window->menus->find("M_TRACK")->select(2);
    screens.showDistrict(*window);
    // A change of district reads the file again, so the damage is logged a second time.
    EXPECT_EQ(log.count("hi-scores: ", 2), 2);
    EXPECT_EQ(column(*window, 2), Cells(12, "-"));
    EXPECT_EQ(column(*window, 3)[8], "0");
    EXPECT_EQ(column(*window, 3)[0], "--:--:--");
    EXPECT_EQ(column(*window, 4)[4], "L216");
    EXPECT_EQ(column(*window, 4)[5], "-");

    // Shown already: the file is not read again until the district changes.
    screens.showDistrict(*window);
    EXPECT_EQ(log.count("hi-scores: ", 2), 2);

    // An empty path and a path to no file give the same empty page. Opening again must also clear
    // the car name left by the damaged file.
    for (const std::string& path : {std::string(), (dir.path() / "nothing").string()}) {
        recordsPath = path;
        screens.openHiScores(*window);
        EXPECT_EQ(column(*window, 2), Cells(12, "-"));
        EXPECT_EQ(column(*window, 3)[8], "0");
        EXPECT_EQ(column(*window, 4), Cells(12, "-"));
    }
}

TEST_F(ExtrasScreensTest, CreditsTurnThroughFourPagesAndTheLastKeepsTheThirdsGaps) {
    lines[1102].clear();
    auto window = open("credits");
    screens.openCredits(*window);
    // A reference, so the checks after each step see the text and scroll as they are then.
    const auto& credits = window->screen->state("CREDITS");
    EXPECT_TRUE(credits.wrap);
    EXPECT_EQ(credits.text.substr(0, 10), "L780\nL781\n");
    EXPECT_EQ(std::count(credits.text.begin(), credits.text.end(), '\n'), 873 - 780 + 1);
    for (int page = 1; page <= 4; ++page) {
        // Scrolled away from the top first, so that the check below proves that turning the page
        // resets it.
        window->screen->state("CREDITS").scroll = 50;
        later();
        EXPECT_EQ(screens.stepCredits(*window, UiCode::Select, sounds), ExtrasScreens::kStay);
        EXPECT_EQ(credits.scroll, 0);
        if (page == 2) {
            EXPECT_EQ(credits.text.substr(0, 16), "L1100\nL1101\n\nL11");
        } else if (page == 3) {
            EXPECT_EQ(credits.text.substr(0, 19), "L1311\nL1312\n\nL1314\n");
        }
    }
    // Pages count from 0, so the fourth Select wraps from page 3 back to the first.
    EXPECT_EQ(screens.creditsPage, 0);
    EXPECT_EQ(credits.text.substr(0, 5), "L780\n");
    EXPECT_EQ(timesPlayed("CLICK"), 4);
    EXPECT_EQ(screens.stepCredits(*window, UiCode::Back, sounds), ExtrasScreens::kBack);
}

TEST_F(ExtrasScreensTest, LettersDialRoundThroughTheFullStopAndOnlyTheFocusedSlotShowsArrows) {
    auto window = open("cheats");
    EXPECT_EQ(dial(*window, UiCode::Down), 0);  // nothing before the window opens
    screens.openCheats(*window);
    EXPECT_EQ(window->screen->state("L1").text, "A");
    EXPECT_TRUE(window->screen->visible("TOPARROW1"));
    EXPECT_FALSE(window->screen->visible("BOTTOMARROW2"));
    // The dial is a ring of A to Z and then the full stop: Down from A gives the full stop, and
    // Down again gives Z.
    dial(*window, UiCode::Down);
    EXPECT_EQ(screens.letters, ".AAA");
    dial(*window, UiCode::Down);
    EXPECT_EQ(screens.letters, "ZAAA");
    dial(*window, UiCode::Up);
    EXPECT_EQ(screens.letters, ".AAA");
    dial(*window, UiCode::Up);
    EXPECT_EQ(screens.letters, "AAAA");
    dial(*window, UiCode::Right);
    dial(*window, UiCode::Up);
    EXPECT_EQ(screens.letters, "ABAA");
    EXPECT_EQ(window->screen->state("L2").text, "B");
    EXPECT_TRUE(window->screen->visible("TOPARROW2"));
    EXPECT_FALSE(window->screen->visible("TOPARROW1"));
    // Four dial turns, the move to the right and one more turn make six; the Down before the
    // window opened stays silent.
    EXPECT_EQ(timesPlayed("SELECT"), 6);
    EXPECT_EQ(dial(*window, UiCode::Back), ExtrasScreens::kBack);
    screens.openCheats(*window);
    EXPECT_EQ(screens.letters, "AAAA");
}

TEST_F(ExtrasScreensTest, CodesMatchExactlyAndEveryBadCheatsFileMakesThemInvalid) {
    auto window = open("cheats");
    screens.openCheats(*window);
    // The first three entries must be passed over: one is no table, one has no code and one
    // differs in case. Of the two "AAAA" entries the first wins. A message of 12.5 is not whole
    // and counts as 0, while 40.0 gives 40 and true gives 1.
    const char* const entries =
        "cheat = [ \"loose\", { effect = \"no code\" }, { code = \"aaaa\", effect = \"lower\" },\n"
        "  { code = \"AAAA\", effect = \"money\", message = 12.5 },\n"
        "  { code = \"AAAA\", effect = \"second\" },\n"
        "  { code = \"ZZZ.\", effect = \"all\", message = 7, text = { english = \"E\", german = \"G\" } },\n"
        "  { code = \"ZZZZ\", message = true }, { code = \"YYYY\", message = 40.0 } ]\n";
    struct Case {
        const char* file;  // null: no file
        const char* code;
        int result;
        const char* effect;
        int message;
    };
    // The order matters: a miss leaves effect and message as the last match set them, so the rows
    // after "YYYY" expect its empty effect and 40.
    const Case cases[] = {
        {entries, "AAAA", ExtrasScreens::kMatched, "money", 0},
        {entries, "ZZZ.", ExtrasScreens::kMatched, "all", 7},
        {entries, "ZZZZ", ExtrasScreens::kMatched, "", 1},
        {entries, "YYYY", ExtrasScreens::kMatched, "", 40},
        {entries, "ABCD", ExtrasScreens::kNoMatch, "", 40},
        {nullptr, "AAAA", ExtrasScreens::kNoMatch, "", 40},
        {"", "AAAA", ExtrasScreens::kNoMatch, "", 40},
        {"cheat = 5\n", "AAAA", ExtrasScreens::kNoMatch, "", 40},
        {"cheat = [\n", "AAAA", ExtrasScreens::kNoMatch, "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "no file").substr(0, 12) + " " + c.code);
        cheatsFile(c.file);
        screens.letters = c.code;
        played.clear();
        EXPECT_EQ(dial(*window, UiCode::Select), c.result);
        EXPECT_EQ(screens.effect, c.effect);
        EXPECT_EQ(screens.message, c.message);
        EXPECT_EQ(played.front(), "CLICK");
        // Both outcomes start with the click; only a match adds the warning sound after it.
        EXPECT_EQ(played.back(), c.result == ExtrasScreens::kMatched ? "WARNING" : "CLICK");
        if (std::string(c.code) == "ZZZ.") {
            EXPECT_EQ(screens.cheatText("german"), "G");
            // There is no French text, so the English one stands in.
            EXPECT_EQ(screens.cheatText("french"), "E");
        }
        if (std::string(c.code) == "AAAA" && c.result == ExtrasScreens::kMatched) {
            EXPECT_EQ(screens.cheatText("english"), "");
        }
    }
    // Only the file with broken syntax logs a line number; a missing, empty or wrongly typed one
    // does not.
    EXPECT_EQ(log.count("config/cheats.toml line", 3), 1);
}

TEST_F(ExtrasScreensTest, TheShippedCheatsGiveEveryEffectACodeThatCanBeDialled) {
    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    const auto bytes = core::GameFiles::readConfig("cheats.toml");
    ASSERT_TRUE(bytes);
    const toml::table file = core::parseConfig(std::string(bytes->begin(), bytes->end()), "cheats.toml");
    auto window = open("cheats");
    screens.openCheats(*window);
    std::vector<std::string> effects;
    for (const toml::node& node : *file["cheat"].as_array()) {
        const std::string code = core::configText(*node.as_table()->get("code"));
        ASSERT_EQ(code.size(), 4u);
        // These are exactly the characters the dial can reach, so a player can enter any code that
        // passes.
        EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ."), std::string::npos) << code;
        screens.letters = code;
        EXPECT_EQ(dial(*window, UiCode::Select), ExtrasScreens::kMatched) << code;
        // A cheat needs an English text or a positive message number, or the player would be told
        // nothing.
        EXPECT_FALSE(screens.cheatText("english").empty() && screens.message <= 0) << code;
        effects.push_back(screens.effect);
    }
    std::sort(effects.begin(), effects.end());
    // Sorted, so the order in the file is free. Two entries sharing a code would fail here, since
    // the lookup gives the first one's effect twice. A new effect has to be added to this list.
    EXPECT_EQ(effects, (std::vector<std::string>{"all", "all-cars", "full-crew", "money", "respect", "unlock-arcade",
                                                 "unlock-cars"}));
}

}  // namespace
