/*
 * Checks what the crew page, the respect overview and the respect help show, and how the
 * information pages behave without a career. The tests write figures into the career state and
 * tables, open a page and hand UI codes straight to its step method, then read texts, textures,
 * meters and visibility back from the window's screen, with nothing drawn. The fixture's one info
 * object keeps the focus, the shown button and the blink clock between calls, so a page is opened
 * before it is stepped and the order of steps matters. The names of the sounds gather in a list
 * that grows until a test clears it.
 */
#include "career_screens/career_info_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/career_screens/info_screens_fixture.h"

namespace {

using career_testing::InfoScreensTest;
using frontend::UiCode;

// Gives the mates figures that lead to different texts, so that a page showing the wrong mate is
// noticed.
class CareerCrewPageTest : public InfoScreensTest {
protected:
    void SetUp() override {
        InfoScreensTest::SetUp();
        layout("careercrew", career_testing::crewLayout());
        window = open("careercrew");
        auto& mates = career->state.mates;
        // Mate 0 starts from defaults, so the only figures it has are the ones set here and its
        // joining month is 0.
        mates[0] = {};
        mates[0].races = 4;
        mates[0].wins = 1;
        // Mate 0 gets an ability although its skills must stay hidden. That shows they are hidden
        // because of who it is and not because the value is zero.
        mates[0].drivingAbility = 40;
        mates[2].races = 3;
        mates[2].wins = 1;
        mates[2].drivingAbility = 70;
        mates[2].recover = 25;
        mates[2].joinedMonth = 2;
        mates[1].races = 0;
        // The time in the crew is this month minus the joining month: 5 - 2 = 3 for mate 2 and 5 -
        // 0 = 5 for mate 0.
        career->state.date.month = 5;
    }
    // Fills the slots from the front and sets the count, but leaves the slots behind it as they
    // were. After a longer crew these still hold old mates, so the page has to go by memberCount.
    void crew(std::vector<int> members) {
        auto& player = career->state.player;
        player.memberCount = static_cast<int>(members.size());
        for (std::size_t i = 0; i < members.size(); ++i)
            player.members[i] = members[i];
    }
    const scene::UiScreen::State& at(const std::string& id) { return window->screen->state(id); }

    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerCrewPageTest, ButtonsPicturesAndMessageFollowTheCrew) {
    struct Case {
        std::vector<int> members;
        std::vector<std::string> buttons;  // "1" to "4"
        bool messageShown;
    };
    // The message shows for a crew of fewer than two. The skipped mate in the last case leaves its
    // button empty, and mate 2 stays on button 3 instead of moving up.
    const Case cases[] = {
        {{}, {"-", "-", "-", "-"}, true},
        {{0}, {"Mate 0", "-", "-", "-"}, true},
        {{0, 2}, {"Mate 0", "Mate 2", "-", "-"}, false},
        {{1, 7, 2}, {"Mate 1", "-", "Mate 2", "-"}, false},  // a mate number above 3 is skipped
    };
    // One window is opened again for each case, so opening must also take away what the case
    // before it had shown.
    for (const Case& c : cases) {
        // The four cases differ in size, so the size is enough to name the failing one.
        SCOPED_TRACE(c.members.size());
        crew(c.members);
        info.openCrew(*window);
        for (int n = 1; n <= 4; ++n) {
            const std::string button = std::to_string(n);
            const std::string picture = "CREWPIC" + button;
            EXPECT_EQ(at(button).text, c.buttons[static_cast<std::size_t>(n - 1)]) << button;
            EXPECT_EQ(at(picture).visible, c.buttons[static_cast<std::size_t>(n - 1)] != "-") << picture;
        }
        for (const char* id : {"MSG_BOX", "MSG_TEXT1", "MSG_TEXT2", "MSG_TEXT3"})
            EXPECT_EQ(at(id).visible, c.messageShown) << id;
        EXPECT_TRUE(at("MSG_TEXT2").wrap);
        EXPECT_EQ(at("CASH").text, tarnvale::careerMoney(10000));
        // The focus starts on the first button even when the crew is empty and that button shows a
        // dash.
        EXPECT_EQ(info.crewFocus->current, "1");
        EXPECT_TRUE(at("SELECTION1").visible);
        EXPECT_FALSE(at("SELECTION2").visible);
    }
    // The last case is still shown, with mate 2 on button 3. The picture's number is therefore the
    // mate's and not the button's.
    EXPECT_EQ(at("CREWPIC3").texture, "ui_crewmember_02");

    // A slot the career keeps a name for shows that name: the player's own in the first slot,
    // not the crew-mate file's name of mate 0.
    crew({0, 2});
    const std::string player = "Kit Vance";
    // Only the characters are copied, with no terminator, so the name relies on the rest of the
    // slot being zero already.
    std::copy(player.begin(), player.end(), career->state.crews[0].memberNames[0].begin());
    info.openCrew(*window);
    EXPECT_EQ(at("1").text, player);
    // The second slot has no kept name, so it falls back to the name of the mate who fills it.
    EXPECT_EQ(at("2").text, "Mate 2");

    // No mates: every figure is a dash.
    crew({});
    info.openCrew(*window);
    for (const char* id : {"RACESVALUE", "WINSVALUE", "TIMEVALUE", "PER_WINSVALUE"})
        EXPECT_EQ(at(id).text, "-") << id;
}

TEST_F(CareerCrewPageTest, FocusedMateShowsFiguresAndOnlyHiredMatesShowSkills) {
    // The order differs from the mates' numbers: buttons 1, 2 and 3 hold mates 0, 2 and 1, and
    // button 4 stays empty.
    crew({0, 2, 1});
    info.openCrew(*window);
    // Mate 0: races, wins, rate and time, but no skills.
    EXPECT_EQ(at("RACESVALUE").text, "4");
    EXPECT_EQ(at("WINSVALUE").text, "1");
    // One win in four races.
    EXPECT_EQ(at("PER_WINSVALUE").text, "25.0%");
    EXPECT_EQ(at("TIMEVALUE").text, "5 L1821");
    for (const char* id : {"SKILL1", "SKILL1METER", "SKILL3", "SKILL3METER", "SKILL2", "SKILL4METER"})
        EXPECT_FALSE(at(id).visible) << id;
    EXPECT_EQ(at("1").highlighted, 1);
    EXPECT_EQ(at("2").highlighted, 0);

    // Right to mate 2: skills 1 and 3 with their meters.
    EXPECT_FALSE(info.stepCrew(*window, UiCode::Right, sounds));
    EXPECT_EQ(played, std::vector<std::string>{"SELECT"});
    EXPECT_EQ(info.shownButton, "2");
    // One win in three races, rounded to one decimal.
    EXPECT_EQ(at("PER_WINSVALUE").text, "33.3%");
    EXPECT_EQ(at("TIMEVALUE").text, "3 L1821");
    for (const char* id : {"SKILL1", "SKILL1METER", "SKILL3", "SKILL3METER"})
        EXPECT_TRUE(at(id).visible) << id;
    for (const char* id : {"SKILL2", "SKILL2METER", "SKILL4", "SKILL4METER"})
        EXPECT_FALSE(at(id).visible) << id;
    // The meters take hundredths of the mate's figures: a drivingAbility of 70 fills 0.7 and a
    // recover of 25 fills 0.25.
    EXPECT_FLOAT_EQ(at("SKILL1METER").value, 0.7f);
    EXPECT_FLOAT_EQ(at("SKILL3METER").value, 0.25f);
    EXPECT_TRUE(at("SELECTION2").visible);
    EXPECT_FALSE(at("SELECTION1").visible);
    EXPECT_EQ(at("2").highlighted, 1);

    // Mate 1 has no races: a rate of 0.0%.
    info.stepCrew(*window, UiCode::Right, sounds);
    // With no races there is nothing to divide by, so the rate has to be settled without the
    // division. It is a figure all the same, unlike the dash of an empty button.
    EXPECT_EQ(at("PER_WINSVALUE").text, "0.0%");
    EXPECT_EQ(at("RACESVALUE").text, "0");

    // The empty fourth button: dashes and no skills.
    later();
    info.stepCrew(*window, UiCode::Right, sounds);
    for (const char* id : {"RACESVALUE", "WINSVALUE", "TIMEVALUE", "PER_WINSVALUE"})
        EXPECT_EQ(at(id).text, "-") << id;
    EXPECT_FALSE(at("SKILL1").visible);

    // No neighbour: no move, no sound; back leaves.
    played.clear();
    later();
    // Button 4 is the last to the right. The step returns false, as it does for a move that
    // succeeds; true is kept for leaving.
    EXPECT_FALSE(info.stepCrew(*window, UiCode::Right, sounds));
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(info.stepCrew(*window, UiCode::Back, sounds));
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});

    // Reopening puts the focus back on the first button.
    info.openCrew(*window);
    // The focus had been left on button 4, so this shows that opening does not keep the old one.
    EXPECT_EQ(info.crewFocus->current, "1");
    EXPECT_EQ(at("RACESVALUE").text, "4");
}

class CareerRespectPagesTest : public InfoScreensTest {
protected:
    void SetUp() override {
        InfoScreensTest::SetUp();
        // Each layout has a single text element. The other ids the tests read, such as METER1 or
        // CHALL2-1, are states the page sets without an element in the layout.
        layout("careerrespectoverview", {menu_testing::textElement("HELP_TEXT")});
        layout("careerrespecthelp", {menu_testing::textElement("HELP")});
        overview = open("careerrespectoverview");
        help = open("careerrespecthelp");
    }
    bool tickShown(const std::string& id) { return overview->screen->state(id).visible; }

    std::unique_ptr<play::FrontEndWindow> overview;
    std::unique_ptr<play::FrontEndWindow> help;
};

TEST_F(CareerRespectPagesTest, OverviewShowsRespectProgressAndTicks) {
    auto& crews = career->state.crews;
    crews[1].respect = 2000;
    crews[2].respect = 750;
    crews[2].challengesWon = {1, 0, 0};
    info.openOverview(*overview);
    EXPECT_EQ(overview->screen->state("HELP_TEXT").text, "L1623");
    // The meter's full length stands for 1500: crew 2's 750 fills half of it, and crew 1's 2000 is
    // capped at 1. The number beside it is not capped.
    EXPECT_FLOAT_EQ(overview->screen->state("METER1").value, 1.0f);
    EXPECT_EQ(overview->screen->state("VAL1").text, "2,000");
    EXPECT_FLOAT_EQ(overview->screen->state("METER2").value, 0.5f);
    EXPECT_EQ(overview->screen->state("CHALL2-1").texture, "ui_yes");
    EXPECT_EQ(overview->screen->state("CHALL2-2").texture, "ui_no");
    EXPECT_EQ(overview->screen->state("CHALL8-3").texture, "ui_no");
    // (1000 + 750 + 40 for the won challenge) / 8960.
    EXPECT_FLOAT_EQ(overview->screen->state("PROGRESS").value, 1790.0f / 8960.0f);
    // The share is 19.98 percent, so the text is rounded; cutting it off would give 19. The total
    // of 8960 is 1000 for each of eight crews plus 40 for each of their 24 challenges, which is
    // why crew 1 adds only 1000.
    EXPECT_EQ(overview->screen->state("PROGRESSVAL").text, "20% L338");
}

TEST_F(CareerRespectPagesTest, OpenChallengesBlinkOnlyWithTheCrewsContactAndItsCar) {
    auto& data = *tables.data;
    // Every crew first accepts model 1, so the car added below would serve for all of them. Crew 3
    // is then changed to a model the player lacks.
    for (int crew = 1; crew <= 8; ++crew)
        data.crews[static_cast<std::size_t>(crew)].challengeCars = {1, 1, 1};
    addCar(300);  // model 1
    auto& state = career->state;
    ASSERT_TRUE(game::career::addPhoneContact(state, 0, "Crew two", 2));
    ASSERT_TRUE(game::career::addPhoneContact(state, 0, "Crew three", 3));
    // The second argument tells the kinds of contact apart: 0 for a crew and 1 for a mate. Number
    // 4 alone must not count as crew 4.
    ASSERT_TRUE(game::career::addPhoneContact(state, 1, "A mate", 4));  // a crew mate, not crew 4
    state.crews[2].challengesWon = {1, 0, 0};
    data.crews[3].challengeCars = {2, 2, 2};  // no car of that model
    info.openOverview(*overview);

    struct Tick {
        const char* id;
        bool blinks;
    };
    const Tick ticks[] = {
        {"CHALL2-1", false},  // done
        {"CHALL2-2", true},   {"CHALL2-3", true},
        {"CHALL3-1", false},  // contact, no car
        {"CHALL4-1", false},  // car, no crew contact
        {"CHALL5-2", false},
    };
    // A clock of exactly 0.75 still shows every tick; past it the blinking ones hide.
    bool toHelp = true;
    info.blinkClock = 0.5f;
    EXPECT_FALSE(info.stepOverview(*overview, UiCode::None, sounds, 0.25f, toHelp));
    // The flag was true before the call, so the step must write it each time and not only when
    // help is asked for.
    EXPECT_FALSE(toHelp);
    for (const Tick& tick : ticks)
        EXPECT_TRUE(tickShown(tick.id)) << tick.id;
    // The clock goes from 0.75 to 0.76. The sums up to 0.75 are exact in binary, so the check on
    // the limit itself does not hang on rounding.
    info.stepOverview(*overview, UiCode::None, sounds, 0.01f, toHelp);
    for (const Tick& tick : ticks)
        EXPECT_EQ(tickShown(tick.id), !tick.blinks) << tick.id;
    // Past a second the clock starts again.
    info.stepOverview(*overview, UiCode::Up, sounds, 0.3f, toHelp);
    // 0.76 + 0.3 is 1.06, and the clock goes to 0 and not to the remaining 0.06.
    EXPECT_FLOAT_EQ(info.blinkClock, 0);
    EXPECT_TRUE(tickShown("CHALL2-2"));

    // SELECT2 asks for help without leaving; back leaves and asks nothing. Neither touches the ticks.
    info.blinkClock = 0.8f;
    EXPECT_FALSE(info.stepOverview(*overview, UiCode::Select2, sounds, 0.0f, toHelp));
    EXPECT_TRUE(toHelp);
    // At 0.8 a blinking tick would be hidden if this step had updated it. It is still shown, so a
    // step that handles SELECT2 leaves the ticks as they were.
    EXPECT_TRUE(tickShown("CHALL2-2"));
    later();
    EXPECT_TRUE(info.stepOverview(*overview, UiCode::Back, sounds, 0.0f, toHelp));
    EXPECT_FALSE(toHelp);
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "CLICK"}));

    // A won challenge stops blinking at the next opening.
    state.crews[2].challengesWon = {1, 1, 0};
    info.openOverview(*overview);
    // Opening has not reset the clock, which still stands at 0.8. A step of no time at all is
    // therefore enough to hide the ticks that blink.
    info.stepOverview(*overview, UiCode::None, sounds, 0.0f, toHelp);
    EXPECT_TRUE(tickShown("CHALL2-2"));
    EXPECT_EQ(overview->screen->state("CHALL2-2").texture, "ui_yes");
    EXPECT_FALSE(tickShown("CHALL2-3"));
}

TEST_F(CareerRespectPagesTest, HelpNamesWhatEachCrewRespectsMost) {
    struct Case {
        int crew;
        std::array<float, 10> factors;
        int line;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 297},          // nothing above 0
        {2, {-1, -2, 0, 0, -5, 0, 0, 0, 0, 0}, 297},       // all below 0
        {3, {0, 2, 0, 9, 1, 0, 0, 0, 0, 0}, 298},          // category 3 never counts
        {4, {1, 0, 0, 0, 3, 0, 0, 3, 0, 0}, 301},          // a tie goes to the lower category
        {5, {4, 1, 0, 0, 0, 0, 0, 0, 0, 2}, 297},          // category 0 leads
        {6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f}, 306},
    };
    for (const Case& c : cases)
        tables.data->crews[static_cast<std::size_t>(c.crew)].file.respectFactors = c.factors;
    tables.data->names.leaderCaption = "IVO RAN";
    info.openHelp(*help);
    for (const Case& c : cases) {
        const std::string id = "RESPECTTXT" + std::to_string(c.crew);
        EXPECT_EQ(help->screen->state(id).text, "L" + std::to_string(c.line)) << id;
        EXPECT_TRUE(help->screen->state(id).wrap) << id;
        EXPECT_EQ(info.mainRespectSource(c.crew), c.line - 297);
    }
    EXPECT_EQ(help->screen->state("HELP").text, "L1969");
    EXPECT_TRUE(help->screen->state("HELP").wrap);
    EXPECT_EQ(help->screen->state("LEADERTXT3").text, "IVO RAN");
}

// Without a career every page opens to nothing and every step only leaves on back.
TEST_F(InfoScreensTest, NoCareerOpensNothingAndStepsOnlyLeaveOnBack) {
    layout("careercrew", career_testing::crewLayout());
    layout("careerstats", career_testing::graphLayout());
    layout("careerstatscars", career_testing::carListLayout());
    layout("careercitymap", career_testing::cityMapLayout());
    layout("careerstatsmenu", {menu_testing::menuElement("MENU", {"graph", "cars", "map"})});
    auto crewPage = open("careercrew");
    auto graph = open("careerstats");
    auto cars = open("careerstatscars");
    auto map = open("careercitymap");
    auto menu = open("careerstatsmenu");
    info.career = nullptr;
    info.openCrew(*crewPage);
    // The crew window also stands in for the overview and help pages, whose own layouts are not
    // needed when nothing is written.
    info.openOverview(*crewPage);
    info.openHelp(*crewPage);
    info.openStatsMenu(*menu);
    info.openGraph(*graph);
    info.openCars(*cars);
    info.openMap(*map);
    EXPECT_FALSE(info.crewFocus);
    EXPECT_FALSE(info.graphFocus);
    EXPECT_FALSE(info.cityMap);
    EXPECT_TRUE(graph->screen->lines.empty());
    EXPECT_TRUE(crewPage->screen->state("CASH").text.empty());
    // No view is registered either, so drawing the page would not call into a map that was never
    // made.
    EXPECT_EQ(map->screen->views.count("map3d"), 0u);

    for (UiCode code : {UiCode::None, UiCode::Select, UiCode::Left, UiCode::Back}) {
        const bool back = code == UiCode::Back;
        bool toHelp = false;
        EXPECT_EQ(info.stepCrew(*crewPage, code, sounds), back);
        EXPECT_EQ(info.stepGraph(*graph, code, sounds), back);
        EXPECT_EQ(info.stepMap(*map, code, sounds), back);
        EXPECT_EQ(info.stepOverview(*crewPage, code, sounds, 0.1f, toHelp), back);
        // The car list always leaves.
        EXPECT_EQ(info.stepCars(*cars, code, sounds), tarnvale::CareerInfoScreens::kCarsLeave);
    }
}

}  // namespace
