// The pages around a race as a player reads them on the real program: the opening's caption over
// the fly-by, the finish message and the places of the results, the race's lap on the records
// page, the calendar on coming back from an event, the respect overview's help, the rival crews'
// flyers on the calendar, and a race hosted on the player's own turf, booked, paid and started.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "career/career.h"
#include "career/career_state.h"
#include "career_screens/career_text.h"
#include "menus/profile_store.h"
#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_career.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_text.h"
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

// The phone's answers, which an answer replaces with the next.
constexpr play_testing::PageBox kPhoneAnswers{0.5f, 0.7f, 1, 1};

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
    // The hosting: its three pages, its question, the meeting booked and the race started.
    Frame hostSetup, hostRace, hostSummary, hostAsk, hosted, race, raceLater;
    // The calendar's days after the hosted day as the calendar showed them, each its day number
    // from the career's first day, before the hosting travelled to the hosted day.
    std::vector<std::pair<int, Frame>> laterDays;
    // The day number of the day the race was hosted on.
    int hostDay = 0;
};

// The career's draws of the career pages' play-through, so that its calendar is the same on every
// run: the first free day a race can be hosted on is followed by rival crews' meetings.
constexpr const char* kCareerPagesSeed = "20261218";

// The flyer's texts, as the calendar shows them, left of the days (the fee) and right of them.
constexpr play_testing::ViewBox kFlyerFee{0, 0.6f, 0.5f, 0.8f};
constexpr play_testing::ViewBox kFlyerTexts{0.45f, 0.45f, 1, 0.86f};
// How many days after the hosted day the calendar is looked at.
constexpr int kDaysAfterHosting = 6;
// The race's clock on its HUD, below the place and the lap, in the HUD's lavender figures; the
// pixels of its figures that differ between two frames where the clock reads otherwise.
constexpr play_testing::ViewBox kRaceClock{0.02f, 0.14f, 0.18f, 0.19f};
constexpr int kRaceClockChange = 20;

bool raceClockPixel(const std::array<int, 3>& c) {
    return c[2] > 230 && c[0] > 150 && c[0] < 220 && c[1] > 150 && c[1] < 220;
}

// The pixels of the clock's box that are of its figures in one frame and not in the other.
int raceClockChanges(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 0;
    int n = 0;
    for (int y = static_cast<int>(kRaceClock.y0 * static_cast<float>(a.height));
         y < static_cast<int>(kRaceClock.y1 * static_cast<float>(a.height)); ++y)
        for (int x = static_cast<int>(kRaceClock.x0 * static_cast<float>(a.width));
             x < static_cast<int>(kRaceClock.x1 * static_cast<float>(a.width)); ++x)
            n += raceClockPixel(a.at(x, y)) != raceClockPixel(b.at(x, y)) ? 1 : 0;
    return n;
}

// The frame with the pixels of one colour white and every other black: the letters of a text in
// that colour, and no other, read as white letters.
Frame lettersOfColour(const Frame& frame, const std::array<int, 3>& colour) {
    Frame only = frame;
    for (std::size_t i = 0; i + 2 < only.rgb.size(); i += 3) {
        bool near = true;
        for (std::size_t c = 0; c < 3; ++c)
            near = near && std::abs(static_cast<int>(frame.rgb[i + c]) - colour[c]) <= 6;
        only.rgb[i] = only.rgb[i + 1] = only.rgb[i + 2] = near ? 255 : 0;
    }
    return only;
}

// The colour of an event's flyer texts: grey for a pink slip or a leader's race,
// white for a sponsored race, red for a prototype race, white under a territory or make rule, and
// otherwise the host crew's flyer colour from the game's "cmsflyers.txt".
std::array<int, 3> flyerColour(const game::career::Event& e) {
    if (e.pinkSlip != 0 || e.leaderRace != 0)
        return {212, 212, 212};
    if (e.sponsored != 0)
        return {255, 255, 255};
    if (e.prototype != 0)
        return {255, 50, 50};
    if (e.country != 0 || e.make != 0)
        return {255, 255, 255};
    return testing_support::kPlayableFlyerColours.at(e.hostCrew);
}

// What a rival crew's flyer writes in its colour: the race kind, the class (but for a show-off or
// a pink slip) and its power band, the laps and length, as the game's text words them; and apart,
// the fee.
struct FlyerTexts {
    std::string fee;
    std::vector<std::string> texts;
};
FlyerTexts flyerTexts(const game::career::Event& e, const std::vector<std::string>& lines) {
    const auto line = [&lines](int n) { return lines.at(static_cast<std::size_t>(n)); };
    FlyerTexts out;
    out.fee = e.fee == 0 ? line(165) : tarnvale::careerMoney(e.fee);
    out.texts.push_back(line(147 + e.kind));
    if (e.kind != 2 && e.pinkSlip == 0)
        out.texts.push_back(line(e.carClass < 0 ? 604 : e.carClass >= 8 ? 612 : 604 + e.carClass));
    if (e.carClass >= 0 && e.carClass < 8)
        out.texts.push_back(std::to_string(tarnvale::careerClassLow(e.carClass)) + "-" +
                            std::to_string(tarnvale::careerClassHigh(e.carClass)) + " bhp");
    char laps[64];
    if (e.kind == 2)
        out.texts.push_back(line(1819));
    else if (e.kind == 3 || e.kind == 5)
        out.texts.push_back((std::snprintf(laps, sizeof laps, "%.1fkm", static_cast<double>(e.distance)), laps));
    else
        out.texts.push_back(line(174) + (std::snprintf(laps, sizeof laps, " %d (%.1fkm)", e.laps,
                                                       static_cast<double>(e.distance)),
                                         laps));
    return out;
}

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

// The career's pages as a new player meets them: the tutorial, the calendar, the respect overview
// and its help, the crew; then back on the calendar, the next days' rival flyers up to the first
// free day, where a race is hosted on the player's own turf, its track paid, and the meeting
// entered until its race starts; the race is left by the pause menu, and the career with a save.
TEST(PlayThrough, TheCareerPagesShowTheCalendarAndTheHelp) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    play_testing::PlayRun run = racePagesRun(folders);
    run.environment.push_back({"TARNVALE_CAREER_SEED", kCareerPagesSeed});
    // The hosted race's start and the pages after it, on a busy machine.
    run.timeoutSeconds = 520;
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
            // The calendar again: the days from today on until one offers to host a race, and
            // the rival flyers of the days after it; then back to that day.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Up", 10);
            player.leave("cmsmainmenu", "Return");
            if (!player.waitFor("cmscalendar"))
                return;
            int& hostDay = seen.hostDay;
            for (int day = 1; day <= 9 && hostDay == 0 && player.failure.empty(); ++day) {
                player.tap("Right");
                const Frame frame = player.shot("calendar-day" + std::to_string(day), 300ms);
                if (racePagesReading(frame, "Host a race", kRacePagesCell, 0.45f, 0.8f, 1, 1))
                    hostDay = day;
            }
            if (hostDay == 0) {
                player.failure = "no day of the calendar's next nine offered to host a race";
                return;
            }
            for (int day = hostDay + 1; day <= hostDay + kDaysAfterHosting; ++day) {
                player.tap("Right");
                seen.laterDays.emplace_back(day, player.shot("calendar-day" + std::to_string(day), 300ms));
            }
            player.tap("Left", kDaysAfterHosting);
            // Hosting: on the player's own turf, where the set-up opens, a circuit meeting on its
            // first route; the question of its cost answered yes.
            player.leave("cmscalendar", "Return");
            if (!player.waitFor("cmshostsetup"))
                return;
            player.tap("Right");  // the kind of meeting: from point to point on to circuit
            seen.hostSetup = player.shot("cmshostsetup");
            player.leave("cmshostsetup", "Return");
            if (!player.waitFor("cmshostrace"))
                return;
            seen.hostRace = player.shot("cmshostrace");
            player.leave("cmshostrace", "Return");
            if (!player.waitFor("cmshostmeetingsummary"))
                return;
            seen.hostSummary = player.shot("cmshostmeetingsummary");
            player.leave("cmshostmeetingsummary", "Return");
            if (!player.waitFor("msgbox"))
                return;
            seen.hostAsk = player.shot("host-question");
            player.tap("Up");
            player.leaveByTap("msgbox", "Return");
            if (!player.waitFor("cmsatmeeting"))
                return;
            seen.hosted = player.shot("hosted-meeting");
            // Entered: the car choice and the grid walk to the race, whose opening is skipped.
            if (!player.walkTo("hud_race", play_testing::careerAnswer))
                return;
            player.press("Return");
            seen.race = play_testing::shotUntil(player, "hosted-race", [](const Frame& frame) {
                return play_testing::speedFigurePixels(frame) > 20;
            });
            // Once the start's count is over, the race's clock runs.
            seen.raceLater = play_testing::shotUntil(player, "hosted-race-running", [&seen](const Frame& frame) {
                return raceClockChanges(seen.race, frame) > kRaceClockChange;
            });
            // Out by the pause menu's quit question, answered yes (menus do not wrap: Down held
            // reaches quit, the last item, and Up held the answer yes).
            player.press("p");
            if (!player.waitFor("hud_pause"))
                return;
            player.hold({"Down"}, 1500ms);
            player.leave("hud_pause", "Return");
            if (!player.waitFor("msgbox"))
                return;
            player.hold({"Up"}, 1000ms);
            player.leave("msgbox", "Return");
            // The pages after the race to the hub, and out of the career saving it. The day the
            // hosting travelled brings a crew mate's call, answered yes, wherever it rings.
            const bool left = player.walkTo("mainmenu", [](const std::string& window) {
                if (window == "cmsmainmenu" || window == "cmsdealer" || window == "cmsworkshop")
                    return play_testing::Answer{.key = "Escape"};
                if (window == "cmsmobilephonemenu")
                    return play_testing::Answer{.pages = kPhoneAnswers};
                return play_testing::careerAnswer(window);
            });
            if (left)
                play_testing::quitFromMainMenu(player);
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

    // The career as it was left: the days after the hosted day hold the meetings the calendar
    // showed, each rival flyer writing its fee, kind of race, class and laps in its colour.
    const std::optional<std::vector<unsigned char>> saved = tarnvale::ProfileStore(run.settings.string()).readCareer("Kit7");
    ASSERT_TRUE(saved) << "the career was saved";
    const game::career::CareerState career = game::career::readCareerSave(*saved);
    const std::vector<std::string> lines = testing_support::playableGameLines();
    int rivalFlyers = 0;
    for (const auto& [day, frame] : seen.laterDays) {
        const game::career::Date date = game::career::addDays(game::career::Date{}, day);
        SCOPED_TRACE("the flyer of " + tarnvale::careerDate(date, lines));
        for (const game::career::Event& e : career.events) {
            if (e.listed == 0 || !(e.date == date) || e.hostCrew < 1 || e.hostCrew > 8)
                continue;
            ++rivalFlyers;
            const Frame letters = lettersOfColour(frame, flyerColour(e));
            const FlyerTexts flyer = flyerTexts(e, lines);
            EXPECT_TRUE(racePagesReading(letters, flyer.fee, kRacePagesCell, kFlyerFee.x0, kFlyerFee.y0, kFlyerFee.x1,
                                         kFlyerFee.y1))
                << "the fee " << flyer.fee;
            for (const std::string& text : flyer.texts)
                EXPECT_TRUE(racePagesReading(letters, text, kRacePagesCell, kFlyerTexts.x0, kFlyerTexts.y0,
                                             kFlyerTexts.x1, kFlyerTexts.y1))
                    << text;
        }
    }
    EXPECT_GE(rivalFlyers, 1) << "a rival crew's flyer after the hosted day";

    // The hosting: on the player's own turf (the crew's name as the profile gave it, the docks'
    // district), a circuit, its track cost paid from the new career's cash once the question
    // was answered; the meeting booked on the hosted day, and its race started.
    const std::int32_t cash = game::career::PlayerState{}.money;
    constexpr std::int32_t kTrackCost = 1000;  // district 0's, config/career.toml
    const std::string cost = tarnvale::careerMoney(kTrackCost);
    const auto hostReading = [](const Frame& frame, const std::string& text) {
        return racePagesReading(frame, text, kRacePagesCell, 0, 0.03f, 0.5f, 0.75f).has_value();
    };
    EXPECT_TRUE(hostReading(seen.hostSetup, "Circuit")) << "the set-up's kind of meeting";
    EXPECT_TRUE(hostReading(seen.hostSetup, "Street Crew (Wharf)")) << "the set-up's place: the player's turf";
    EXPECT_TRUE(hostReading(seen.hostSetup, cost)) << "the set-up's cost";
    EXPECT_TRUE(hostReading(seen.hostSetup, tarnvale::careerMoney(cash))) << "the set-up's cash";
    EXPECT_TRUE(hostReading(seen.hostRace, "Circuit")) << "the race's kind";
    EXPECT_TRUE(hostReading(seen.hostRace, cost)) << "the race page's cost";
    EXPECT_TRUE(hostReading(seen.hostSummary, "Wharf")) << "the summary's district";
    EXPECT_TRUE(hostReading(seen.hostSummary, cost)) << "the summary's cost";
    EXPECT_TRUE(racePagesReading(seen.hostAsk, "Host this race for " + cost, kRacePagesCell, 0.5f, 0.5f))
        << "the question of the cost";
    const game::career::Date hostDate = game::career::addDays(game::career::Date{}, seen.hostDay);
    EXPECT_TRUE(racePagesReading(seen.hosted, tarnvale::careerMoney(cash - kTrackCost), kRacePagesCell, 0.45f, 0, 1,
                                 0.4f))
        << "the meeting's cash, the cost paid";
    EXPECT_TRUE(racePagesReading(seen.hosted, tarnvale::careerDate(hostDate, lines), kRacePagesCell, 0.45f, 0, 1, 0.4f))
        << "the meeting's day";
    EXPECT_TRUE(racePagesReading(seen.hosted, "Wharf", kRacePagesCell, 0.45f, 0, 1, 0.4f)) << "the meeting's place";
    // The race's HUD: the place and lap in the upper left, the speed's figures, and the race's
    // clock below them, which runs once the race has started.
    EXPECT_GT(seen.race.count(0.02f, 0.02f, 0.3f, 0.14f, play_testing::letterPixel), 30) << "the race's place and lap";
    EXPECT_GT(play_testing::speedFigurePixels(seen.race), 20) << "the race's speed";
    EXPECT_GT(seen.race.count(kRaceClock.x0, kRaceClock.y0, kRaceClock.x1, kRaceClock.y1, raceClockPixel), 100)
        << "the race's clock";
    EXPECT_GT(raceClockChanges(seen.race, seen.raceLater), kRaceClockChange) << "the race's clock runs";
    EXPECT_EQ(career.date, hostDate) << "the career travelled to the hosted meeting";
    EXPECT_EQ(career.player.lastHostedKind, 4) << "a circuit meeting was hosted";
    const auto hostedEvent = std::find_if(career.events.begin(), career.events.end(), [&](const game::career::Event& e) {
        return e.listed != 0 && e.date == hostDate && e.hostCrew == 0;
    });
    ASSERT_NE(hostedEvent, career.events.end()) << "the hosted meeting on the calendar";
    EXPECT_EQ(hostedEvent->raceKind, 4);
    EXPECT_EQ(hostedEvent->routeIndex, 0) << "the turf's first circuit";
    EXPECT_GT(hostedEvent->route, 0) << "a numbered route";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
