// The career's long lists, its phone and a question as a player sees them in a 1280 x 720 window,
// in one start: the dealer's stock before and after it is scrolled to its end, and the city map's
// crews scrolled to theirs, each list held to its box, clear of the page's name above it and the
// car or map below it; a question over the hub, the hub's paper and name still showing beside the
// box; the phone's contacts, once the respect cheat has put every crew's leader in the phone book,
// in their box under the phone's face, and scrolled within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_career.h"
#include "tests/support/playable_game_names.h"
#include "tests/support/playable_windows.h"
#include "tests/support/screen_text.h"

namespace {

using namespace std::chrono_literals;
using play_testing::Frame;
using play_testing::ViewBox;

// At 1280 x 720 the letter font shows its 800 tier at its own size: cells of 3 pixels.
constexpr int kListsCell = 3;

// The boxes of the generated layouts: the lists' menus, the views below them, the bands between
// a page's name and its list's first row, and the phone's contact list.
constexpr ViewBox kDealerList{0.05f, 0.12f, 0.45f, 0.52f};
constexpr ViewBox kDealerCar{0.05f, 0.55f, 0.4f, 0.85f};
constexpr ViewBox kCityMapList{0.05f, 0.12f, 0.35f, 0.42f};
constexpr ViewBox kUnderPageName{0, 0.065f, 0.47f, 0.12f};
constexpr ViewBox kContactList{0.52f, 0.76f, 0.98f, 0.98f};
// Where the phone's face shows the phone's and the caller's pictures, from the left.
constexpr float kFacePictures = 0.88f;

// Whether the text reads in the box (fractions of the frame) in white letters.
bool listsReading(const Frame& frame, const std::string& text, const ViewBox& box = {0, 0, 1, 1}) {
    return frame.width > 0 && testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, kListsCell,
                                                              box.x0, box.y0, box.x1, box.y1)
                                  .has_value();
}

// What the window draws in the box over its paper: nothing, where no row may reach.
int listsDrawn(const Frame& frame, const ViewBox& box, const std::string& window) {
    return frame.width > 0 ? play_testing::drawnPixels(frame, box, window) : -1;
}

TEST(PlayThrough, ListsHeldToTheirBoxesAndThePhonesContacts) {
    SKIP_WITHOUT_DISPLAY();
    play_testing::PlayFolders folders;
    play_testing::PlayRun& run = folders.run;
    run.size = "1280x720";
    run.timeoutSeconds = 400;
    Frame dealerTop, dealerEnd, cityMap, question, contacts, contactsEnd, call, challenges;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("lists"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (!player.waitFor("cmsflyby", 60s))
                return;
            player.leave("cmsflyby", "Return");
            // A new career's hub: calendar, dealer, the workshop (shut, skipped), advice, phone,
            // crew, statistics.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Down");
            player.leaveByTap("cmsmainmenu", "Return");
            if (!player.waitFor("cmsdealer"))
                return;
            // The stock slid in whole, then scrolled to its end (held down: the menu repeats).
            dealerTop = player.shot("dealer", 3s);
            player.hold({"Down"}, 20s);
            dealerEnd = player.shot("dealer-end");
            player.leave("cmsdealer", "Escape");
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Up", 10);
            player.tap("Down", 5);
            player.leaveByTap("cmsmainmenu", "Return");
            if (!player.waitFor("cmsstatsmenu"))
                return;
            player.tap("Down");  // the car list is shut in a new career: down reaches the map
            player.leaveByTap("cmsstatsmenu", "Return");
            if (!player.waitFor("cmscitymap"))
                return;
            player.hold({"Down"}, 3s);
            cityMap = player.shot("citymap-end");
            player.leave("cmscitymap", "Escape");
            player.pass("cmsstatsmenu", "Escape");
            // Leaving the career asks whether to save it: the question over the hub. Yes.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.leave("cmsmainmenu", "Escape");
            if (!player.waitFor("msgbox"))
                return;
            question = player.shot("question");
            player.tap("Up");
            player.leave("msgbox", "Return");
            // The respect cheat on the saved career, from the extras' third item: "REPS" dialled
            // (down from A to R and P and S, up to E).
            if (!play_testing::openCheats(player))
                return;
            player.tap("Down", 10);
            player.tap("Right");
            player.tap("Up", 4);
            player.tap("Right");
            player.tap("Down", 12);
            player.tap("Right");
            player.tap("Down", 9);
            player.leave("cheats", "Return");
            player.pass("msgbox", "Return");
            player.pass("cheats", "Escape");
            player.pass("extras", "Escape");
            // The career again, and its phone: the face, the contact list on top.
            player.waitFor("mainmenu");
            player.tap("Up", 7);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (!player.waitFor("cmsmainmenu", 60s))
                return;
            player.tap("Up", 10);
            player.tap("Down", 3);
            player.leaveByTap("cmsmainmenu", "Return");
            if (!player.waitFor("cmsmobilephonecontacts"))
                return;
            contacts = player.shot("contacts", 2s);
            player.hold({"Down"}, 3s);
            contactsEnd = player.shot("contacts-end");
            // The first crew's leader dialled: once the leader answers, the answers come on top,
            // the leader's portrait on the face; "Goodbye", the last answer, ends the call.
            player.hold({"Up"}, 3s);
            player.leave("cmsmobilephonecontacts", "Return");
            if (!player.waitFor("cmsmobilephonemenu", 60s))
                return;
            call = player.shot("call");
            // The crew's challenges, asked by the first answer: the list replaces the answers, its
            // first row's challenge told beside it.
            if (testing_support::findScreenText(call.rgb, call.width, call.height, "Your challenges?", kListsCell,
                                                kContactList.x0, kContactList.y0, kContactList.x1, kContactList.y1,
                                                testing_support::LetterColour::green)) {
                player.tap("Return");
                challenges = player.shot("challenges", 2s);
            }
            player.tap("Down", 3);
            player.leave("cmsmobilephonemenu", "Return");
            if (!player.waitFor("cmsmainmenu"))
                return;
            play_testing::leaveCareerAndQuit(player);
        });
    ASSERT_TRUE(outcome.played);
    EXPECT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;

    // The dealer: the first rows in the box and none past it, over the gap to the car or under
    // the car; scrolled to its end, no row over the page's name or between it and the box.
    EXPECT_GT(listsDrawn(dealerTop, kDealerList, "cmsdealer"), 1000) << "the dealer's rows";
    EXPECT_EQ(listsDrawn(dealerTop, {0, kDealerList.y1, 0.47f, kDealerCar.y0}, "cmsdealer"), 0)
        << "between the list and the car";
    EXPECT_EQ(listsDrawn(dealerTop, {0, kDealerCar.y1 + 0.01f, 0.47f, 1}, "cmsdealer"), 0) << "under the car";
    EXPECT_TRUE(listsReading(dealerEnd, "cmsdealer", {0, 0, 0.5f, 0.1f})) << "the dealer's name, scrolled";
    EXPECT_EQ(listsDrawn(dealerEnd, kUnderPageName, "cmsdealer"), 0) << "above the dealer's list, scrolled";
    EXPECT_GT(listsDrawn(dealerEnd, kDealerList, "cmsdealer"), 1000) << "the dealer's last rows";
    // The city map scrolled to its last crew: held to its box, above the map.
    EXPECT_TRUE(listsReading(cityMap, "cmscitymap", {0, 0, 0.5f, 0.1f})) << "the city map's name, scrolled";
    EXPECT_EQ(listsDrawn(cityMap, kUnderPageName, "cmscitymap"), 0) << "above the city map's list";
    EXPECT_EQ(listsDrawn(cityMap, {0, kCityMapList.y1, 0.47f, play_testing::kCityMapView.y0}, "cmscitymap"), 0)
        << "between the list and the map";
    EXPECT_TRUE(play_testing::showsCity(cityMap, play_testing::kCityMapView, "cmscitymap")) << "the map under the list";
    EXPECT_TRUE(listsReading(cityMap, "Dust Devils", kCityMapList)) << "the crew before the last (selected)";

    // The question in the box its layout places in the lower right quarter; the hub beside it,
    // its paper and its name, frames both.
    EXPECT_TRUE(listsReading(question, "Save and leave the career?", {0.5f, 0.5f, 1, 1})) << "the question";
    const std::array<int, 3> hub = testing_support::playableWindowColour("cmsmainmenu");
    const std::array<int, 3> box = testing_support::playableWindowColour("msgbox");
    const auto share = [&](const ViewBox& area, const std::array<int, 3>& colour) {
        return question.count(area.x0, area.y0, area.x1, area.y1,
                              [&](const std::array<int, 3>& c) { return play_testing::nearColour(c, colour, 11); }) /
               static_cast<float>(std::max(1, area.pixels(question)));
    };
    EXPECT_GT(share({0, 0.1f, 0.5f, 0.5f}, hub), 0.9f) << "the hub's paper in the upper left quarter";
    EXPECT_GT(share({0.5f, 0.5f, 1, 1}, box), 0.8f) << "the box's paper in the lower right quarter";
    EXPECT_TRUE(listsReading(question, "cmsmainmenu", {0, 0, 0.5f, 0.1f})) << "the hub's name beside the question";

    // The phone: the contacts under the face, named by their leaders' short names; scrolled to the
    // last, the first gone from the box and none over the face; the hub's menu clear of both.
    // (The selected row pulses; the rows beside it are read.)
    EXPECT_TRUE(listsReading(contacts, "Piet (", kContactList)) << "the second crew's leader";
    EXPECT_TRUE(listsReading(contacts, "Dealership", {0, 0, 0.5f, 1})) << "the hub's menu, clear of the phone";
    EXPECT_TRUE(listsReading(contactsEnd, "Tobin (", kContactList)) << "the seventh crew's leader, scrolled";
    EXPECT_FALSE(listsReading(contactsEnd, "Odile (")) << "the first contact, scrolled out of the box";
    EXPECT_TRUE(listsReading(contactsEnd, "cmsmobilephonecontacts", {0.5f, 0.7f, 1, 0.77f})) << "the list's name";
    EXPECT_TRUE(listsReading(contactsEnd, "cmsmobilephone", {0.5f, 0.5f, 1, 0.56f})) << "the face's name";
    // The face's prompts under the caller, each read wholly left of the phone's and the caller's
    // pictures: its first letter at least its width (6 cells a letter) before them.
    for (const char* prompt : {"Tab", "New phone", "Esc", "Back"}) {
        const float width = static_cast<float>(6 * kListsCell * std::string(prompt).size()) /
                            static_cast<float>(std::max(1, contactsEnd.width));
        EXPECT_TRUE(listsReading(contactsEnd, prompt, {0.5f, 0.6f, kFacePictures - width, 0.7f}))
            << "the face's prompt \"" << prompt << "\", clear of its pictures";
    }
    // A dialled leader's call: what the player may ask, and whom, by the portrait.
    EXPECT_TRUE(listsReading(call, "Goodbye", kContactList)) << "the call's last answer";
    const auto chosen = [&call](const std::string& text) {
        return testing_support::findScreenText(call.rgb, call.width, call.height, text, kListsCell, kContactList.x0,
                                               kContactList.y0, kContactList.x1, kContactList.y1,
                                               testing_support::LetterColour::green)
            .has_value();
    };
    EXPECT_TRUE(chosen("Your challenges?") || chosen("Pink slips?")) << "the player's question, the first answer";
    EXPECT_GT(call.count(0.88f, 0.55f, 0.98f, 0.7f,
                         [](const std::array<int, 3>& c) {
                             return play_testing::nearColour(c, testing_support::kLeaderPortraitColour, 12);
                         }),
              1000)
        << "the leader's portrait on the face";
    // The crew's challenges: its file defines one, a lap time, listed above the goodbye with no
    // empty slot after it; beside it the game's car it is driven in and the time to beat.
    const auto rowReads = [&challenges](const std::string& text, testing_support::LetterColour colour) {
        return challenges.width > 0 &&
               testing_support::findScreenText(challenges.rgb, challenges.width, challenges.height, text, kListsCell,
                                               kContactList.x0, kContactList.y0, 0.77f, kContactList.y1, colour)
                   .has_value();
    };
    EXPECT_TRUE(rowReads("Beat our lap time", testing_support::LetterColour::green)) << "the crew's challenge, chosen";
    const std::optional<testing_support::TextPlace> goodbye = testing_support::findScreenText(
        challenges.rgb, challenges.width, challenges.height, "Goodbye", kListsCell, kContactList.x0, kContactList.y0,
        0.77f, kContactList.y1);
    const std::optional<testing_support::TextPlace> challenge = testing_support::findScreenText(
        challenges.rgb, challenges.width, challenges.height, "Beat our lap time", kListsCell, kContactList.x0,
        kContactList.y0, 0.77f, kContactList.y1, testing_support::LetterColour::green);
    ASSERT_TRUE(goodbye && challenge) << "the challenge and the goodbye";
    EXPECT_LT(goodbye->y - challenge->y, 0.07f * static_cast<float>(challenges.height)) << "the goodbye on the next row";
    EXPECT_FALSE(listsReading(challenges, "Beat our", {kContactList.x0, kContactList.y0, 0.77f, kContactList.y1}))
        << "a challenge slot the crew leaves empty";
    const ViewBox panel{0.77f, 0.7f, 1, 1};
    EXPECT_TRUE(listsReading(challenges, testing_support::kRaceGameCarName, panel) ||
                listsReading(challenges, testing_support::kPlayableCoupeName, panel))
        << "the challenge's car";
    EXPECT_TRUE(listsReading(challenges, "01:30", panel)) << "the time to beat";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
