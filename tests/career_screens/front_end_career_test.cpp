// The career's screens inside the front end, over the real career families on a career game
// built in code and the profile hooks wired to a real profile store: a new career from the
// main menu through its first race and back, the car page walking the grid unless the player is
// alone on it, the pages after a race, the advice's outcomes, the phone's unasked calls, and the
// garage car page with the rolling road and the music they set, the statistics menu, and the
// career's cheats reaching the career stored in the profile.
#include "career_screens/front_end_career_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "career/career_state.h"
#include "core/game_files.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/garage_screen_fixture.h"

namespace {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::textElement;

// The windows are laid out before start(), which writes the career game and creates the front end
// over it. A test that runs several cases therefore resets the front end and calls start() again
// for each.
class FrontEndCareerTest : public career_testing::FrontEndCareerFixture<career_testing::GarageScreenTest> {};

// The flow of one race day. It sends "grid" to a window it does not have, so a test on it has to
// leave the player alone on the grid and take the "go" way.
const char* const kRaceDay = R"(
[window.main]
kind = "menu"
on.career_new = "goto cars"
[window.cars]
kind = "careercars"
on.go = "goto loading"
on.grid = "goto grid"
[window.loading]
kind = "careerloading"
on.done = "goto results"
on.left = "goto main"
[window.results]
kind = "careerresults"
on.dealer = "goto dealer"
on.continue = "goto main"
[window.dealer]
kind = "menu"
[message.save_failed]
text = "not saved"
)";

// Follows one career through the flow's events: the main menu's "cmshub" item raises career_new,
// the accepted cars raise go, the loading page asks for the race and later raises done, and the
// results raise dealer. The race itself is not driven; its outcome is handed in.
TEST_F(FrontEndCareerTest, ANewCareerRunsItsFirstMeetingFromTheMainMenuToTheDealer) {
    layout("main", {menuElement("MENU", {"cmshub"})});
    layout("cars", testing_support::carsLayout().elements);
    layout("loading", {textElement("TIP_MSG")});
    layout("results", {textElement("TEXT")});
    layout("dealer", {menuElement("MENU", {"back"})});
    writeViewArchives();
    start(kRaceDay, "main");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "cars") << "a new profile starts a new career";
    ASSERT_TRUE(glue->career());
    // The introduction mark is still set when the results are left, and it is what sends the
    // player to the dealer instead of back to the main menu.
    EXPECT_NE(open().state.player.intro, 0);
    // The fixture's career files start the player without a car; the introduction needs one, and
    // a track holding its route.
    EXPECT_FALSE(glue->events.meeting);
    giveCar(open());
    writeDocksTrack();
    ASSERT_TRUE(glue->events.beginIntro(open()));
    // The cars page was entered while there was no meeting, so it is opened again by hand now that
    // one has begun.
    glue->events.openCars(frontEnd->window("cars"));

    // Alone on the grid, the player skips the grid walk.
    glue->events.meeting->meetingEvent().attending = {};
    // The marks and crewCount have to agree: one marked crew, the player's own, and a count of 1.
    // The built grid then holds a single car, as checked below.
    glue->events.meeting->meetingEvent().attending[0] = 1;
    glue->events.meeting->meetingEvent().crewCount = 1;
    select("cars", "CARMENU", 0);
    // The race is looked for after this second Select; select() above has already sent the first
    // one with item 0 chosen.
    step(UiCode::Select);
    ASSERT_NE(glue->events.race, nullptr) << "the cars were accepted and the race built";
    ASSERT_EQ(glue->events.meeting->grid.size(), 1u);
    steps(2);
    ASSERT_EQ(top(), "loading");
    ASSERT_NE(glue->pendingRace(), nullptr);
    // The loading page may take a few steps before it asks for the race. The limit of eight makes
    // a request that does not come a failed check instead of an endless loop.
    for (int i = 0; i < 8 && !frontEnd->raceRequested(); ++i)
        step();
    ASSERT_TRUE(frontEnd->raceRequested());
    EXPECT_TRUE(frontEnd->careerPlace().careerRacePending);

    // The shell plays the race and hands its outcome back.
    frontEnd->releaseForRace();
    // The career's side gets the outcome before the front end is told that the race is over, so
    // the finish is already known when the loading page moves on to the results. The single finish
    // is crew-less data for a grid of one: 61.5 s, the same as the race time.
    glue->events.raceEnded({.finishes = {{1, 61.5f, {}, 0, 0, 0}}, .raceTime = 61.5f}, {}, 0);
    frontEnd->raceEnded({});
    EXPECT_EQ(glue->pendingRace(), nullptr);
    // Ends the loading page's transitions at once, so that the results have to come up within the
    // eight steps below.
    frontEnd->window("loading").transitions->finish();
    for (int i = 0; i < 8 && top() != "results"; ++i)
        step();
    ASSERT_EQ(top(), "results");
    EXPECT_FALSE(frontEnd->careerPlace().careerRacePending);

    // Awards and respect notes are shown before the introduction goes on, through "summary" and
    // "respect", which this flow does not route. With both lists empty the Select leads straight
    // to the dealer.
    open().notes.clear();
    open().awards.clear();
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "dealer") << "the introduction goes on at the dealer";
    // The money mark equals the player's money once the career has been saved; the stored bytes
    // are compared as well, since the mark alone does not show what was written.
    EXPECT_EQ(open().moneyAtSave, open().state.player.money);
    const std::optional<std::vector<unsigned char>> saved = store->readCareer("Ann");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, game::career::writeCareerSave(open().state)) << "read back, the career is the one saved";
}

// The hub is a plain menu that begins no meeting of its own, so a meeting found after the Select
// comes from starting the career.
const char* const kNewCareerFlow = R"(
[window.main]
kind = "menu"
on.career_new = "goto hub"
[window.hub]
kind = "menu"
)";

// A new career's first race is checked as any meeting's is: when its route cannot be raced, its
// meeting is not begun (neither entered nor its grid built), the log names the meeting and its
// route once, and the career goes on at the hub. A route a track holds begins it as before.
TEST_F(FrontEndCareerTest, ANewCareersFirstMeetingBeginsOnlyWhenItsRouteCanBeRaced) {
    const struct {
        const char* name;
        const char* route;  // crew 1's circuit
        bool track;         // the track "Docks" holds the route "Docks"
        // Text expected in the log. The checks below take an empty one to mean that the meeting
        // begins and that nothing is logged.
        const char* logged;
    } cases[] = {
        {"a route without a number", "Nowhere", true, "its route \"Nowhere\" has no number in config/record-routes.toml"},
        {"a route no track holds", "Docks", false, "no track of the game has its route \"Docks\""},
        {"a route a track holds", "Docks", true, ""},
    };
    layout("main", {menuElement("MENU", {"cmshub"})});
    layout("hub", {menuElement("MENU", {"back"})});
    writeViewArchives();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the text replaced below is there again and one
        // case's route does not leak into the next.
        testing_support::CareerFilesFixture files = testing_support::careerFiles();
        std::string& crews = files.extra["cmscrews.txt"];
        const std::string docks = "Circuit Area Docks";
        // For the first case "Circuit Area Docks" becomes "Circuit Area Nowhere". The text has to
        // be in the file: if find() came back with npos, replace() would throw.
        crews.replace(crews.find(docks), docks.size(), std::string("Circuit Area ") + c.route);
        files.collection = "BeginCar alpha\nBaseColour 200 20 20\nEndCar\n";  // the starting car
        // The folder outlives the cases, so the track written by the first case would still be
        // there in the second, which needs it gone. Removing a file that does not exist is no
        // error.
        std::filesystem::remove(dir.path() / "tracks" / "Docks.dat");
        if (c.track)
            writeDocksTrack();
        // The career files differ from the last case's: their archive is read anew.
        core::forgetArchives();
        // The counts below are exact, so lines logged by an earlier case must not be left in.
        log.clear();
        start(kNewCareerFlow, "main", files);
        step(UiCode::Select);
        steps(2);
        ASSERT_TRUE(glue->career());
        ASSERT_NE(open().state.player.intro, 0) << "a new career";
        ASSERT_EQ(open().state.garage.size(), 1u) << "with its starting car";
        EXPECT_EQ(top(), "hub");
        EXPECT_EQ(glue->events.race, nullptr);
        if (*c.logged) {
            EXPECT_FALSE(glue->events.meeting) << "the first meeting is not begun";
            // The common beginning and the reason are counted apart: a second complaint with
            // another reason would pass the second count but fail this one.
            EXPECT_EQ(log.count("career race: the meeting of ", 3), 1);
            EXPECT_EQ(log.count(c.logged, 3), 1);
        } else {
            ASSERT_TRUE(glue->events.meeting);
            EXPECT_TRUE(glue->events.meeting->entered);
            EXPECT_FALSE(glue->events.meeting->grid.empty());
            EXPECT_EQ(log.count("career race: ", 3), 0);
        }
        // The front end goes before its profile's career is removed. Without the removal the next
        // case would find this one's career in the store and would not begin a new one.
        frontEnd.reset();
        store->remove("Ann");
    }
}

// Both ways out of the cars page end on plain menus, so the window on top shows which way was
// taken without a loading page or a grid walk going on from there.
const char* const kCarsPage = R"(
[window.home]
kind = "menu"
[window.cars]
kind = "careercars"
on.go = "goto loading"
on.grid = "goto grid"
[window.loading]
kind = "menu"
[window.grid]
kind = "menu"
)";

// The same page is left with the same two Selects in both cases; the number of crews at the
// meeting alone decides between loading and grid.
TEST_F(FrontEndCareerTest, TheCarsPageWalksTheGridUnlessThePlayerIsAloneOnIt) {
    struct Case {
        int crews;
        const char* top;
    };
    layout("cars", testing_support::carsLayout().elements);
    for (const char* page : {"home", "loading", "grid"})
        layout(page, {menuElement("MENU", {"back"})});
    writeViewArchives();
    for (const Case c : {Case{1, "loading"}, Case{3, "grid"}}) {
        SCOPED_TRACE(c.crews);
        start(kCarsPage, "home");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        giveCar(open());
        writeDocksTrack();
        // The meeting is begun and its crews are set before the move to the cars page, so the page
        // finds them when it opens.
        ASSERT_TRUE(glue->events.beginIntro(open()));
        game::career::Event& event = glue->events.meeting->meetingEvent();
        event.attending = {};
        // Three crews mark slots 0, 1 and 2 and give a count of 3. Slot 0 is marked in both cases,
        // so the player's crew is always there.
        for (int crew = 0; crew < c.crews; ++crew)
            event.attending[static_cast<std::size_t>(crew)] = 1;
        event.crewCount = static_cast<std::uint8_t>(c.crews);
        frontEnd->requestMove(frontend::Navigator::Move::Goto, "cars");
        steps(2);
        select("cars", "CARMENU", 0);
        step(UiCode::Select);
        steps(2);
        EXPECT_EQ(top(), c.top);
        // With rivals present the grid is filled but the race is not built yet: it is still
        // missing when the grid page is on top.
        EXPECT_EQ(glue->events.race != nullptr, c.crews == 1) << "a lone car races at once";
        EXPECT_EQ(glue->events.meeting->grid.size() > 1, c.crews > 1);
        frontEnd.reset();
        store->remove("Ann");
    }
}

// One plain menu carries all the ways on from the results. The test calls careerNext() itself, so
// no results page is needed.
const char* const kAfterRace = R"(
[window.after]
kind = "menu"
on.summary = "goto summary"
on.respect = "goto respect"
on.dealer = "goto dealer"
on.continue = "goto continue"
on.garage = "goto garage"
[message.save_failed]
text = "not saved"
)";

// Each case sets what the race left behind, asks once for the next page and checks the route
// together with what was settled on the way. The first case has both an award and a note and goes
// to the summary, so awards come before notes.
TEST_F(FrontEndCareerTest, AfterTheResultsTheAwardsRespectIntroPinkSlipAndGarageLeadOn) {
    struct Case {
        const char* name;
        bool award, note, intro, pinkSlipLost, watched, saveFails;
        const char* route;
        int garageSlot;
        // Whether leaving settles the race: pending respect is paid, testDriveReturned is set and
        // a save is tried. With awards or notes still to show, none of this happens yet.
        bool committed;
    };
    const Case cases[] = {
        {"awards first", true, true, false, false, false, false, "summary", -1, false},
        {"respect notes", false, true, false, false, false, false, "respect", -1, false},
        {"introduction", false, false, true, false, false, false, "dealer", -1, true},
        {"lost pink slip", false, false, false, true, false, false, "continue", -1, true},
        {"watched", false, false, false, false, true, false, "continue", -1, true},
        {"raced", false, false, false, false, false, false, "garage", 2, true},
        {"save failed", false, false, false, false, false, true, "garage", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* page : {"after", "summary", "respect", "dealer", "continue", "garage"})
            layout(page, {textElement("TEXT")});
        start(kAfterRace, "after");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        game::career::Career& career = open();
        // A started career has its introduction mark set, so the mark is cleared for the cases
        // that are not about it; otherwise they could end at the dealer.
        career.state.player.intro = c.intro ? 1 : 0;
        career.pinkSlipLost = c.pinkSlipLost ? 1 : 0;
        giveCar(career);
        // The grid below names garage cars 1 and 2, so the garage needs three cars; the added ones
        // are copies of the first.
        career.state.garage.resize(3, career.state.garage.front());
        career.garageChanged();
        glue->events.begin(career, glue->events.eventIndex >= 0 ? glue->events.eventIndex : 0);
        glue->events.meeting->watching = c.watched;
        // The player's crew-mate drove garage car 1, the player himself car 2.
        glue->events.meeting->grid = {{2, 0, 0, 1, "rival"}, {0, 1, 1, 1, "mate"}, {0, 0, 2, 1, "me"}};
        if (c.award)
            career.awards.push_back({});
        if (c.note)
            career.notes.push_back({});
        career.pendingRespect[3] = 40;
        // Replacing the profile hook makes the save fail before anything reaches the store, which
        // the check for a stored career relies on.
        if (c.saveFails)
            glue->hub.run.profile.writeCareer = [](const std::vector<std::uint8_t>&) { return false; };
        // Starts from -1 so that a slot set on a route other than the garage's would show.
        frontEnd->careerPlace().garageSlot = -1;

        glue->careerNext(*frontEnd, "after");
        EXPECT_EQ(shownMessage(), c.saveFails ? "save_failed" : "");
        // A failed save does not hold the player back: once its message is closed, the move to the
        // garage goes on, with the respect paid all the same.
        if (c.saveFails)
            step(UiCode::Select);
        steps(2);
        EXPECT_EQ(top(), c.route);
        EXPECT_EQ(frontEnd->careerPlace().garageSlot, c.garageSlot);
        // Crew 3's pending 40 points have to arrive when the race is settled and must not arrive
        // early when it is not.
        EXPECT_EQ(career.state.crews[3].respect == 40, c.committed);
        EXPECT_EQ(frontEnd->careerPlace().testDriveReturned, c.committed);
        EXPECT_EQ(store->readCareer("Ann").has_value(), c.committed && !c.saveFails);
        // The mark is also expected after the failed save, so it does not prove that the store
        // holds the career; the check above does that.
        if (c.committed && std::string(c.route) != "continue") {
            EXPECT_EQ(career.moneyAtSave, career.state.player.money);
        }
        frontEnd.reset();
        store->remove("Ann");
    }
}

// No event leads to the phone's page, so the advice has to open it by its window name. The host
// page is reached from the calendar, not from the hub.
const char* const kAdvicePages = R"(
[window.hub]
kind = "menu"
on.Dealership = "goto dealer"
on.GoRace = "goto calendar"
[window.calendar]
kind = "menu"
on.host = "goto host"
[window.cmsmobilephone]
kind = "menu"
[window.dealer]
kind = "menu"
[window.host]
kind = "menu"
)";

// One call acts on one mark, in the order phone, dealer, race, host. Hosting takes two pages: the
// hub moves to the calendar and keeps the mark, and the calendar then opens the host page and
// clears it.
TEST_F(FrontEndCareerTest, AdviceMarksActInOrderAndHostingWaitsForTheCalendar) {
    struct Case {
        const char* kind;
        bool phone, dealer, race, host;
        bool acted;
        const char* opened;  // the window on top afterwards
        bool hostLeft;
    };
    // In the third case race and host are both set: the calendar opens and the host mark stays for
    // it. In the sixth the calendar ignores the dealer and race marks, so nothing moves and "hub"
    // stays on top.
    const Case cases[] = {
        {"careerhub", true, true, true, true, true, "cmsmobilephone", true},
        {"careerhub", false, true, true, false, true, "dealer", false},
        {"careerhub", false, false, true, true, true, "calendar", true},
        {"careerhub", false, false, false, true, true, "calendar", true},
        {"careercalendar", false, false, false, true, true, "host", false},
        {"careercalendar", false, true, true, false, false, "hub", false},
        {"careerhub", false, false, false, false, false, "hub", false},
    };
    for (const char* page : {"hub", "calendar", "cmsmobilephone", "dealer", "host"})
        layout(page, {menuElement("MENU", {"back"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.phone << c.dealer << c.race << c.host);
        start(kAdvicePages, "hub");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        game::career::Career& career = open();
        career.phoneYes = c.phone;
        career.dealerYes = c.dealer;
        career.raceYes = c.race;
        career.hostYes = c.host;
        // The window and its kind are passed in by hand; the front end itself stands on the hub in
        // every case, also in those for the calendar.
        EXPECT_EQ(glue->stepAdvice(*frontEnd, c.kind == std::string("careerhub") ? "hub" : "calendar", c.kind),
                  c.acted);
        steps(2);
        EXPECT_EQ(top(), c.opened);
        EXPECT_EQ(career.hostYes != 0, c.hostLeft);
        if (c.dealer && std::string(c.opened) == "dealer") {
            EXPECT_EQ(career.moneyAtSave, career.state.player.money);
        }
        frontEnd.reset();
    }
}

// One posted call is kept waiting through three refusals, by page, by message and by pending move,
// and has to ring once none of them holds.
TEST_F(FrontEndCareerTest, PhoneCallsRingInOnlyOnTheirPagesWithoutAMessageOrAMove) {
    layout("hub", {menuElement("MENU", {"back"})});
    layout("other", {menuElement("MENU", {"back"})});
    layout("cmsmobilephone", {menuElement("MENU", {"back"})});
    start("[window.hub]\nkind = \"menu\"\n[message.note]\ntext = \"n\"\n", "hub");
    ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
    glue->phone.use(&open(), glue->run().careerSerial);
    game::career::PhoneCall call;
    call.caller = "Leader 2";
    call.text = "hello";
    glue->phone.phone->post(call);
    // Makes the call due at once, so that a refusal below cannot come from the waiting time.
    glue->phone.phone->wait = 0;
    play::FrontEndWindow& hub = frontEnd->window("hub");
    // Steps the glue alone, up to 600 menu steps or ten seconds, and stops at the first ring. The
    // front end is not stepped, so a shown message or a pending move stays as it is for the whole
    // run.
    auto rings = [&](const std::string& kind) {
        bool rang = false;
        for (int i = 0; i < 600 && !rang; ++i)
            rang = glue->step(*frontEnd, 1, "hub", kind, hub, UiCode::None, front_end_testing::kMenuStep);
        return rang;
    };

    EXPECT_FALSE(rings("careerdealer"));
    frontEnd->showMessage("note");
    EXPECT_FALSE(rings("careerhub")) << "a message is shown";
    // Closes the message, so that the pending move is the one thing left to keep the call back.
    step(UiCode::Select);
    frontEnd->requestMove(frontend::Navigator::Move::Open, "other");
    EXPECT_FALSE(rings("careerhub")) << "a move is pending";
    // Carries out the pending move; the assertion after it makes sure that nothing blocks the call
    // any more.
    steps(1);
    ASSERT_FALSE(frontEnd->navigator().pending());
    EXPECT_TRUE(rings("careerrespectoverview"));
    steps(2);
    EXPECT_EQ(top(), "cmsmobilephone");
}

// The garage menu's actions. The test looks its items up by these words, so their positions do not
// matter to it.
const std::vector<std::string> kGarageActions = {"repair", "sell",    "details", "shop", "cust",
                                                 "scheme", "testtrack", "rolling", "race", "leave"};

// Walks from the garage car page to the rolling road, back, and out to the hub, checking the
// soundtrack target at each stop: 1, 0.25, 1 and 0.
TEST_F(FrontEndCareerTest, TheGarageCarPageAndRollingRoadSetTheMusicAndLeavingAfterATestDriveSaves) {
    std::vector<assets::UiElement> elements{menuElement("MENU", kGarageActions)};
    for (const char* id : {"BACKMENU", "INFOBOX", "BACK_TEXT", "FRAME_CASH", "PRICE", "PRICEBOX", "FRAME_CAR3D"})
        elements.push_back(textElement(id));
    layout("carsel", elements);
    layout("dyno", {textElement("TEXT")});
    layout("hubpage", {menuElement("MENU", {"back"})});
    writeViewArchives();
    start(R"(
[window.hubpage]
kind = "menu"
[window.carsel]
kind = "careercarmenu"
on.dyno = "open dyno"
on.hub = "goto hubpage"
on.back = "goto hubpage"
[window.dyno]
kind = "careerdyno"
on.back = "close"
[message.save_failed]
text = "not saved"
)",
          "hubpage");
    testing_support::TempDir silent;
    // The folder is empty, so there is nothing to play; the test looks at the levels the pages ask
    // for, not at sound.
    play::MusicPlayer player(silent.path().string());
    frontEnd->setMusicPlayer(&player);
    addCar(200);
    // The fixture's career is moved into the hub, so from here on it has to be reached through
    // open().
    glue->hub.career = std::move(career);
    frontEnd->careerPlace().garageSlot = 0;

    frontEnd->requestMove(frontend::Navigator::Move::Goto, "carsel");
    steps(2);
    ASSERT_EQ(top(), "carsel");
    EXPECT_EQ(frontEnd->soundtrackTarget(), 1.0f);
    // The two levels work against each other: the garage page raises the soundtrack to 1 and takes
    // the music share to 0, and the hub puts both back.
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 0);
    // This reference is used again after the rolling road has closed. That page is opened over the
    // garage page, not gone to, and the garage page's menus have to stay alive beneath it.
    const frontend::Menu& menu = *frontEnd->window("carsel").menus->find("MENU");
    select("carsel", "MENU", menu.find("rolling"));
    steps(2);
    ASSERT_EQ(top(), "dyno");
    EXPECT_EQ(frontEnd->soundtrackTarget(), 0.25f);
    step(UiCode::Back);
    steps(2);
    ASSERT_EQ(top(), "carsel");
    EXPECT_EQ(frontEnd->soundtrackTarget(), 1.0f);

    // A test drive has been run: the cash mark forces a save, and the page leaves for the hub.
    frontEnd->careerPlace().testDriveReturned = true;
    open().moneyAtSave = -1;
    select("carsel", "MENU", menu.find("leave"));
    steps(2);
    EXPECT_EQ(top(), "hubpage");
    EXPECT_EQ(open().moneyAtSave, open().state.player.money);
    EXPECT_TRUE(store->readCareer("Ann"));
    EXPECT_EQ(frontEnd->soundtrackTarget(), 0.0f);
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1);
    // The front end was given a pointer to the player, a local of this test, so it has to go
    // before the player does; TearDown would come too late.
    frontEnd.reset();
}

const char* const kStatsMenu = R"(
[window.home]
kind = "menu"
[window.stats]
kind = "careerstatsmenu"
on.graph = "goto graph"
on.cars = "goto cars"
on.map = "goto map"
on.back = "goto home"
)";

// The menu's items carry page numbers 0, 1 and 2, which lead to graph, cars and map. Back raises
// its own event, and an item numbered -1 leaves the page where it is.
TEST_F(FrontEndCareerTest, TheStatisticsMenuRoutesItsPagesAndBackAndAnUnnumberedItemNothing) {
    struct Case {
        int item;  // -1: the back key
        const char* top;
    };
    layout("stats", {testing_support::uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f,
                                                {"additem 0 0 graph", "additem 1 1 cars", "additem 2 2 map",
                                                 "additem 3 -1 none"})});
    for (const char* page : {"home", "graph", "cars", "map"})
        layout(page, {menuElement("MENU", {"back"})});
    // The -1 here stands for the back key and is no item; the item whose number is -1 in the
    // layout is item 3, which has to stay on "stats".
    const Case cases[] = {{0, "graph"}, {1, "cars"}, {2, "map"}, {-1, "home"}, {3, "stats"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        start(kStatsMenu, "stats");
        ASSERT_EQ(top(), "stats");
        if (c.item < 0)
            step(UiCode::Back);
        else
            select("stats", "MENU", c.item);
        steps(2);
        EXPECT_EQ(top(), c.top);
        frontEnd.reset();
    }
}

// The effect is read from the stored career, not from the open one, so a cheat that changed memory
// alone would fail.
TEST_F(FrontEndCareerTest, CareerCheatsChangeTheCareerStoredInTheProfile) {
    struct Case {
        const char* word;
        std::function<bool(const game::career::CareerState&)> applied;
    };
    const Case cases[] = {
        {"money", [](const game::career::CareerState& s) { return s.player.money == 10000000; }},
        {"unlock-cars", [](const game::career::CareerState& s) { return s.player.money == 10000000; }},
        {"respect",
         [](const game::career::CareerState& s) {
             // Crew 0 is the player's own and is skipped; the right has to be held over every
             // other crew.
             return std::all_of(s.crews.begin() + 1, s.crews.end(), [](const auto& crew) { return crew.rights[3] == 1; });
         }},
        {"full-crew",
         [](const game::career::CareerState& s) {
             return std::all_of(s.mates.begin(), s.mates.end(), [](const auto& mate) { return mate.member != 0; });
         }},
    };
    layout("home", {menuElement("MENU", {"back"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        start("[window.home]\nkind = \"menu\"\n", "home");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        // Puts a career into the store first, so that the next check can show that the effect was
        // not there before the cheat.
        ASSERT_TRUE(glue->save());
        ASSERT_FALSE(c.applied(game::career::readCareerSave(*store->readCareer("Ann"))));
        EXPECT_EQ(frontEnd->applyCheat(c.word), tarnvale::CheatResult::applied);
        EXPECT_TRUE(c.applied(game::career::readCareerSave(*store->readCareer("Ann"))));
        frontEnd.reset();
        // "money" and "unlock-cars" are known by the same 10000000. If the first one's career
        // stayed in the store, the second could start with the money already there and fail its
        // check beforehand.
        store->remove("Ann");
    }

    // An unknown word changes nothing; "win-all" hides the won car of the career's results.
    start("[window.home]\nkind = \"menu\"\n", "home");
    ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
    ASSERT_TRUE(glue->save());
    const std::optional<std::vector<std::uint8_t>> before = store->readCareer("Ann");
    // The result is "applied" for an unknown word too, so it tells nothing about the effect; the
    // unchanged stored bytes do.
    EXPECT_EQ(frontEnd->applyCheat("no-such-effect"), tarnvale::CheatResult::applied);
    EXPECT_EQ(store->readCareer("Ann"), before);
    EXPECT_FALSE(glue->run().winAll);
    EXPECT_EQ(frontEnd->applyCheat("win-all"), tarnvale::CheatResult::applied);
    EXPECT_TRUE(glue->run().winAll);
    // "win-all" sets a mark on the running career and not in its save, so the stored bytes are
    // still those from before.
    EXPECT_EQ(store->readCareer("Ann"), before);
}

}  // namespace
