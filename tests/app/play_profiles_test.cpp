// The profile page as a player uses it: left at the start it goes back to the title, left after
// the main menu opened it it goes back to the main menu, also after a profile was deleted there
// with the key the game's controls give the page's third select, answering the page's question;
// once the current profile is deleted, leaving it goes the start's way round to the page, where a
// profile is made before the main menu shows again, its crew name typed with a space. The logo
// page shows its pictures.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/profile_store.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// At 1280 x 720 the letter font shows its 800 tier at its own size: cells of 3 pixels.
constexpr int kProfileTextCell = 3;

// From the main menu to the profile page, by the menu's sixth item.
bool openProfilesFromMainMenu(play_testing::Player& player) {
    if (!player.waitFor("mainmenu"))
        return false;
    player.tap("Up", 6);
    player.tap("Down", 5);  // arcade, custom race, career, options, extras, profiles
    player.leave("mainmenu", "Return");
    return player.waitFor("driver");
}

// Types the text on the real keyboard: a capital with the left Shift held, a space by the space bar.
void typeText(play_testing::Player& player, const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ')
            player.press("space");
        else if (std::isupper(u))
            player.press(std::string(1, static_cast<char>(std::tolower(u))), {"Shift_L"});
        else
            player.press(std::string(1, c));
    }
}

// Makes a profile from the open profile page: the new-profile item at the list's top, the name
// typed, the first logo and phone, the crew name typed or, when none is given, as offered; the
// logo page is shot into `logos` when given.
void makeProfile(play_testing::Player& player, const std::string& name, play_testing::Frame* logos = nullptr,
                 const std::string& crew = "") {
    player.tap("Up", 4);
    player.leave("driver", "Return");
    if (!player.waitFor("keyboard"))
        return;
    typeText(player, name);
    player.leave("keyboard", "Return");
    if (logos && player.waitFor("cmschooselogo"))
        *logos = player.shot("logos");
    player.pass("cmschooselogo", "Return");
    player.pass("cmsmobilechoose", "Return");
    if (!player.waitFor("keyboard"))
        return;
    if (!crew.empty()) {
        typeText(player, crew);
        player.shot("crew-typed");
    }
    player.leave("keyboard", "Return");
    player.pass("msgbox", "Return");  // the profile is saved
}

// Escape on the profile page; `left` is where it led. False, and the play stopped saying where,
// when that is not `wanted`.
bool escapeLeadsTo(play_testing::Player& player, const std::string& wanted, std::string& left, const std::string& what) {
    player.leave("driver", "Escape");
    left = player.waitForAny({"title", "mainmenu"});
    if (left == wanted)
        return true;
    player.failure = what + " led to " + left;
    return false;
}

TEST(PlayThrough, TheProfilePageDeletesAProfileAndGoesBackWhereItWasOpened) {
    SKIP_WITHOUT_DISPLAY();
    play_testing::PlayFolders folders;
    play_testing::PlayRun& run = folders.run;
    run.size = "1280x720";
    run.timeoutSeconds = 330;

    std::string leftAtStart, leftFromMenu, leftAfterDeleting, leftWithoutProfile;
    play_testing::Frame question, deleted, logos;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("profiles"), [&](play_testing::Player& player) {
            player.waitFor("disclaimer");
            player.pass("title", "Return");
            player.pass("intro", "Return");
            if (!player.waitFor("driver"))
                return;
            player.shot("driver-at-start");
            if (!escapeLeadsTo(player, "title", leftAtStart, "Escape at the start"))
                return;
            // In again, and a first profile made on the way.
            player.pass("title", "Return");
            player.pass("intro", "Return");
            if (!player.waitFor("driver"))
                return;
            makeProfile(player, "Kit7", &logos);
            if (!openProfilesFromMainMenu(player))
                return;
            if (!escapeLeadsTo(player, "mainmenu", leftFromMenu, "Escape from the main menu's profile page"))
                return;
            // A second profile, which becomes the current one.
            if (!openProfilesFromMainMenu(player))
                return;
            makeProfile(player, "Pam3");
            // The first profile deleted: the list opens on the current one, the second of two;
            // the first is above it.
            if (!openProfilesFromMainMenu(player))
                return;
            player.shot("driver-from-menu");
            player.tap("Up");
            player.leave("driver", "Delete");
            if (!player.waitFor("msgbox"))
                return;
            question = player.shot("delete-question");
            // Yes; the box that says the profile is deleted follows at once.
            player.tap("Up");
            player.tap("Return");
            deleted = player.shot("deleted");
            player.leave("msgbox", "Return");
            if (!player.waitFor("driver"))
                return;
            player.shot("driver-after-deleting");
            if (!escapeLeadsTo(player, "mainmenu", leftAfterDeleting, "Escape after deleting"))
                return;
            // The current profile deleted, the only one: the list opens on it. Leaving the list
            // then takes the start's way, the title and the opening, back to it, where a profile
            // is made before the main menu shows.
            if (!openProfilesFromMainMenu(player))
                return;
            player.leave("driver", "Delete");
            if (!player.waitFor("msgbox"))
                return;
            player.tap("Up");
            player.tap("Return");
            player.leave("msgbox", "Return");
            if (!player.waitFor("driver"))
                return;
            if (!escapeLeadsTo(player, "title", leftWithoutProfile, "Escape after deleting the current profile"))
                return;
            player.pass("title", "Return");
            player.pass("intro", "Return");
            if (!player.waitFor("driver"))
                return;
            // Its crew name typed with a space, which takes nothing from the letters after it.
            makeProfile(player, "Lea5", nullptr, "Night Owls");
            player.waitFor("mainmenu");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(outcome.played);
    EXPECT_EQ(leftAtStart, "title") << "Escape on the page the start leads to";
    EXPECT_EQ(leftFromMenu, "mainmenu") << "Escape on the page the main menu opened";
    EXPECT_EQ(leftAfterDeleting, "mainmenu") << "Escape after a profile was deleted";
    EXPECT_EQ(leftWithoutProfile, "title") << "Escape after the current profile was deleted";
    EXPECT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;
    ASSERT_GT(question.width, 0);
    EXPECT_TRUE(testing_support::findScreenText(question.rgb, question.width, question.height,
                                                "Delete the profile Kit7?", kProfileTextCell))
        << "the question names the profile";
    // The profile page stays under the question: its paper, a frame, in the upper left quarter.
    const std::array<int, 3> page = testing_support::playableWindowColour("driver");
    EXPECT_GT(question.count(0, 0, 0.5f, 0.5f,
                             [&](const std::array<int, 3>& c) { return play_testing::nearColour(c, page, 11); }),
              question.width * question.height / 8)
        << "the profile page under the question";
    EXPECT_TRUE(testing_support::findScreenText(deleted.rgb, deleted.width, deleted.height, "The profile was deleted.",
                                                kProfileTextCell))
        << "the answer";
    const tarnvale::ProfileStore store(run.settings.string());
    EXPECT_EQ(store.names(), std::vector<std::string>{"Lea5"});
    EXPECT_EQ(store.crew("Lea5").name, "Night Owls") << "the crew name as typed";
    // The logo page shows the game's logos, pictures of a colour each: the first several of them.
    ASSERT_GT(logos.width, 0);
    const std::array<int, 3> logoPaper = testing_support::playableColour("cmschooselogo");
    for (int logo = 1; logo <= 5; ++logo) {
        const std::array<int, 3> colour = testing_support::playableLogoColour(logo);
        EXPECT_GT(logos.count(0, 0, 1, 1,
                              [&](const std::array<int, 3>& c) {
                                  return play_testing::menuPicturePixel(c, colour, logoPaper);
                              }),
                  1000)
            << "logo " << logo;
    }
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
