// The pages around a race as a player reads them on the real program: the opening's caption over
// the fly-by, the finish message and the places of the results, the race's lap on the records
// page, the calendar on coming back from an event, and the respect overview's help.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/race_game.h"
#include "tests/support/screen_text.h"

namespace {

using namespace std::chrono_literals;
using play_testing::Frame;
using testing_support::TextPlace;

// At 1280 x 720 the letter font shows its 800 tier at its own size: cells of 3 pixels, a letter
// 7 cells high; the program's own font, the caption's, is drawn in cells of its own.
constexpr int kRacePagesCell = 3;
constexpr int kCaptionCell = testing_support::kProgramLayoutCell;
constexpr int kLetterRows = 7;

// The places of the race's four cars, as the results' rows write them.
const char* const kRacePlaces[] = {"1st", "2nd", "3rd", "4th"};

std::optional<TextPlace> racePagesReading(const Frame& frame, const std::string& text, int cell, float left = 0,
                                          float top = 0, float right = 1, float bottom = 1,
                                          testing_support::LetterColour colour = testing_support::LetterColour::white) {
    return testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, cell, left, top, right, bottom,
                                           colour);
}

// The calendar's focused cell, the first day (today, the career's first), as its page places it,
// and its "Back" button below the days.
constexpr play_testing::ViewBox kFirstDayCell{0.02f, 0.14f, 0.08f, 0.215f};
constexpr play_testing::ViewBox kCalendarBack{0.02f, 0.58f, 0.22f, 0.63f};
// The days of an even month (the career's first) are written in light blue.
constexpr std::array<int, 3> kEvenMonthDay = {155, 208, 226};
// Where the tutorial page plays its movie.
constexpr play_testing::ViewBox kTutorialMovie{0.4f, 0.14f, 0.94f, 0.7f};

bool highlightGreen(const std::array<int, 3>& c) { return c[1] > 200 && c[0] < 150 && c[2] < 150; }

struct RacePagesSeen {
    Frame opening, finish, results, records, overview, tutorial, crew;
    std::vector<Frame> calendar;
    bool helpShown = false;
};

// From the arcade's first race to its results: the opening shot once its caption and district read, then
// the opening skipped, the ring driven (throttle held, steering pulses toward its inside) and the
// finish message shot as it shows.
void racePagesDrive(play_testing::Player& player, RacePagesSeen& seen) {
    player.pass("arcadeseries", "Return");
    player.pass("arcaderaces", "Return");
    if (!player.waitFor("arcadeloading", 30s))
        return;
    for (int i = 0; i < 600 && player.showing("arcadeloading") && player.failure.empty(); ++i)
        player.sleep(100ms);
    seen.opening = play_testing::shotUntil(
        player, "opening",
        // Both lines read: the fly-by's road markings cross the district now and then.
        [](const Frame& frame) {
            return racePagesReading(frame, "Get ready", kCaptionCell, 0, 0.6f, 0.6f, 1).has_value() &&
                   racePagesReading(frame, "'Wharf'", kCaptionCell, 0, 0.6f, 0.6f, 1).has_value();
        },
        30);
    player.press("Return");  // skips the opening
    for (int second = 0; second < 120 && player.failure.empty(); ++second) {
        if (player.showing("hud_race_complete")) {
            seen.finish = player.shot("finish", 0ms);
            break;
        }
        if (player.showing("hud_race_results"))
            break;
        player.hold({"Up", "Left"}, 300ms);
        player.hold({"Up"}, 700ms);
    }
    if (!player.waitFor("hud_race_results", 30s))
        return;
    seen.results = player.shot("results");
    // The results menu moves one item a press and does not wrap, and the driving keys may have
    // moved its highlight: two taps down reach quit, its last item, from any of its three.
    player.sleep(1s);
    player.tap("Down", 2);
    player.leaveByTap("hud_race_results", "Return");
    if (player.waitForAny({"arcaderesults", "arcaderaces"}, 30s) == "arcaderesults")
        player.leaveByTap("arcaderesults", "Return");
    player.pass("arcaderaces", "Escape", 30s);
    player.pass("arcadeseries", "Escape");
}

// The run of a race-pages play-through: wide enough for the letter font to read at its own size.
play_testing::PlayRun racePagesRun(const play_testing::PlayFolders& folders) {
    play_testing::PlayRun run = folders.run;
    run.size = "1280x720";
    run.timeoutSeconds = 400;
    return run;
}

// The race and the records on one start, the career's pages on another: the two halves play
// side by side on a machine of several cores.
TEST(PlayThrough, TheRacePagesShowTheirPlacesAndTheCarsName) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    const play_testing::PlayRun run = racePagesRun(folders);
    RacePagesSeen seen;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("race-pages"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.leave("mainmenu", "Return");  // arcade
            racePagesDrive(player, seen);
            // The records of the extras, which now hold the race's lap.
            if (!play_testing::openRecords(player))
                return;
            // The first row is the columns' selected item, whose letters pulse.
            seen.records = play_testing::shotUntil(player, "hiscores", [](const Frame& frame) {
                return racePagesReading(frame, testing_support::kRaceGameCarName, kRacePagesCell, 0.78f, 0.08f, 1,
                                        0.2f)
                    .has_value();
            });
            player.leave("hiscores", "Escape");
            player.pass("extras", "Escape");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(outcome.played);
    EXPECT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;

    // The opening's caption and, below it, the district the race is in, on lines of their own.
    const std::optional<TextPlace> caption =
        racePagesReading(seen.opening, "Get ready", kCaptionCell, 0, 0.6f, 0.6f, 1);
    const std::optional<TextPlace> district = racePagesReading(seen.opening, "'Wharf'", kCaptionCell, 0, 0.6f, 0.6f, 1);
    EXPECT_TRUE(caption) << "the opening's caption";
    EXPECT_TRUE(district) << "the opening's district";
    if (caption && district) {
        EXPECT_GE(district->y, caption->y + (kLetterRows + 1) * kCaptionCell) << "the district below the caption";
    }

    // The finish message names the player's place, a blank before the word.
    EXPECT_GT(seen.finish.width, 0) << "the finish message";
    bool placeRead = false;
    for (const char* place : kRacePlaces)
        placeRead = placeRead || racePagesReading(seen.finish, std::string(place) + " place", kRacePagesCell, 0.05f,
                                                  0.4f, 0.95f, 0.6f);
    EXPECT_TRUE(placeRead) << "the finish message's place";

    // The results: a place a row, first to fourth, beside each car's name as the race calls it.
    for (int row = 0; row < 4; ++row) {
        const float top = 0.1f + 0.07f * static_cast<float>(row);
        EXPECT_TRUE(racePagesReading(seen.results, kRacePlaces[row], kRacePagesCell, 0.03f, top, 0.12f, top + 0.07f))
            << "the place of row " << row;
        EXPECT_TRUE(racePagesReading(seen.results, testing_support::kRaceGameCarName, kRacePagesCell, 0.53f, top,
                                     0.8f, top + 0.07f))
            << "the car of row " << row;
    }

    // The records name the lap's car as the race does.
    EXPECT_TRUE(racePagesReading(seen.records, testing_support::kRaceGameCarName, kRacePagesCell, 0.78f, 0.08f, 1, 0.2f))
        << "the record's car";

    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

TEST(PlayThrough, TheCareerPagesShowTheCalendarAndTheHelp) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    const play_testing::PlayRun run = racePagesRun(folders);
    RacePagesSeen seen;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("career-pages"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            // The extras' tutorial: its list beside its movie, which plays; back to the extras.
            if (!player.waitFor("mainmenu"))
                return;
            player.tap("Up", 7);
            player.tap("Down", 4);
            player.leave("mainmenu", "Return");
            if (!player.waitFor("extras"))
                return;
            player.tap("Down", 3);
            player.leave("extras", "Return");
            if (!player.waitFor("vid_tutorial"))
                return;
            // The movie is decoded on a thread of its own: shots until its frame shows.
            seen.tutorial = play_testing::shotUntil(player, "vid_tutorial", [](const Frame& frame) {
                return play_testing::drawnPixels(frame, kTutorialMovie, "vid_tutorial") >
                       kTutorialMovie.pixels(frame) / 2;
            });
            player.leave("vid_tutorial", "Escape");
            player.pass("extras", "Escape");
            // The career: the calendar's event of today, gone to and left again.
            if (!player.waitFor("mainmenu"))
                return;
            player.tap("Up", 6);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (!player.pass("cmsflyby", "Return", 60s) || !player.pass("cmsmainmenu", "Return") ||
                !player.pass("cmscalendar", "Return"))
                return;
            // Going to the event asks first: yes, above no.
            if (player.waitForAny({"msgbox", "cmsatmeeting"}) == "msgbox") {
                player.tap("Up");
                player.leaveByTap("msgbox", "Return");
            }
            // Leaving it asks first too: yes.
            if (!player.pass("cmsatmeeting", "Escape") || !player.waitFor("msgbox"))
                return;
            player.tap("Up");
            player.leaveByTap("msgbox", "Return");
            if (!player.waitFor("cmscalendar"))
                return;
            // The focus marker pulses twice a second: looks through one pulse.
            seen.calendar.push_back(player.shot("calendar"));
            for (int look = 1; look < 6; ++look)
                seen.calendar.push_back(player.shot("calendar", 110ms));
            // The next days' flyers, with their reasons below them.
            for (int day = 2; day <= 3; ++day) {
                player.tap("Right");
                player.shot("calendar-day" + std::to_string(day));
            }
            player.leave("cmscalendar", "Escape");
            // The respect overview, the hub's eighth item, and its help on the key it names.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Up", 10);
            player.tap("Down", 7);
            player.leave("cmsmainmenu", "Return");
            if (!player.waitFor("cmsrespectoverview"))
                return;
            seen.overview = player.shot("cmsrespectoverview");
            player.leave("cmsrespectoverview", "Tab");
            seen.helpShown = player.waitFor("cmsrespecthelp");
            if (!seen.helpShown)
                return;
            player.shot("cmsrespecthelp");
            player.leave("cmsrespecthelp", "Escape");
            player.pass("cmsrespectoverview", "Escape");
            // The crew page, two items above the respect overview: the player in the first slot.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Up", 2);
            player.leave("cmsmainmenu", "Return");
            if (!player.waitFor("cmscrew"))
                return;
            seen.crew = player.shot("cmscrew");
            player.leave("cmscrew", "Escape");
            if (player.waitFor("cmsmainmenu"))
                play_testing::leaveCareerAndQuit(player);
        });
    ASSERT_TRUE(outcome.played);
    EXPECT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;

    // Back on the calendar the focused first day keeps its number through the marker's pulse,
    // and the focus shows on the day alone: "Back" stays in the plain letters.
    EXPECT_EQ(seen.calendar.size(), 6u);
    const auto dayLetter = [](const std::array<int, 3>& c) { return play_testing::nearColour(c, kEvenMonthDay, 30); };
    bool backRead = false;
    for (std::size_t look = 0; look < seen.calendar.size(); ++look) {
        const Frame& frame = seen.calendar[look];
        EXPECT_GT(frame.count(kFirstDayCell.x0, kFirstDayCell.y0, kFirstDayCell.x1, kFirstDayCell.y1, dayLetter), 30)
            << "the first day's number, look " << look;
        EXPECT_EQ(frame.count(kCalendarBack.x0, kCalendarBack.y0, kCalendarBack.x1, kCalendarBack.y1, highlightGreen),
                  0)
            << "Back lit, look " << look;
        backRead = backRead || racePagesReading(frame, "Back", kRacePagesCell, kCalendarBack.x0, kCalendarBack.y0,
                                                kCalendarBack.x1, kCalendarBack.y1);
    }
    EXPECT_TRUE(backRead) << "the calendar's Back";

    // The tutorial page lists its tutorials, the first chosen, beside the movie it plays.
    EXPECT_TRUE(racePagesReading(seen.tutorial, "What is show-off", kRacePagesCell, 0, 0.1f, 0.4f, 0.45f,
                                 testing_support::LetterColour::green))
        << "the tutorial's list";
    EXPECT_GT(play_testing::drawnPixels(seen.tutorial, kTutorialMovie, "vid_tutorial"),
              kTutorialMovie.pixels(seen.tutorial) / 2)
        << "the tutorial's movie";
    // The crew page names the player, as the profile was named, in the first slot (focused).
    EXPECT_TRUE(racePagesReading(seen.crew, "Kit7", kRacePagesCell, 0, 0.1f, 0.4f, 0.2f,
                                 testing_support::LetterColour::green))
        << "the crew's first slot";

    // The respect overview's help line names the key that opens the help.
    EXPECT_TRUE(racePagesReading(seen.overview, "Press Tab for help", kRacePagesCell)) << "the overview's help line";
    EXPECT_TRUE(seen.helpShown) << "Tab opens the respect help";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
