// A career played on the real program by key presses: a new profile's career from the fly-by to
// the hub, the calendar, the introduction's race day from the meeting through the grid walk and
// the side bet to the race, driven to its results, the aftermath and a purchase at the dealer,
// then leaving the career with a save; a second start continues it at the hub.
// The pages' 3D views are checked on the way: the city under the fly-by and on the map, the
// meeting's route, and the cars turning on the car choice, the dealer's and the garage's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "career/career.h"
#include "career/career_data.h"
#include "career/career_state.h"
#include "core/crt_random.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "gamedata/arcade_races.h"
#include "gamedata/game_text.h"
#include "gamedata/numbered_list.h"
#include "menus/arcade_progress.h"
#include "ui/flow.h"
#include "views/game_names.h"
#include "views/game_numbering.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "menus/profile_store.h"
#include "ui/ui_screen.h"
#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_text.h"
#include "tests/support/race_game.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using play_testing::ViewBox;

// The views' boxes on the career's pages, as their layouts place them.
constexpr ViewBox kFlybyView{0.05f, 0.08f, 0.9f, 0.78f};
constexpr ViewBox kLowerLeftView{0.05f, 0.55f, 0.4f, 0.85f};  // the meeting's map, the car lists' cars
constexpr ViewBox kBuyView{0.05f, 0.2f, 0.45f, 0.6f};

// The career's draws, seeded alike on both starts, so that the calendar the second start opens
// is the one the first start saved, and its days stay as they were.
constexpr const char* kCareerSeed = "20261216";

// Drives the race from its opening to the results: throttle held, steering pulses toward the
// ring's inside; true when the results showed.
bool driveToTheResults(play_testing::Player& player) {
    if (!player.waitFor("hud_race", 90s))
        return false;
    player.press("Return");  // skips the opening
    player.shot("race", 1500ms);
    for (int second = 0; second < 90 && !player.showing("hud_race_results"); ++second) {
        player.hold({"Up", "Left"}, 300ms);
        player.hold({"Up"}, 700ms);
    }
    if (!player.waitFor("hud_race_results", 30s))
        return false;
    player.shot("results");
    // The results menu moves one item a press and does not wrap, and the driving keys may have
    // moved its highlight: two taps down reach quit, its last item, from any of its three.
    player.sleep(1s);
    player.tap("Down", 2);
    return player.leaveByTap("hud_race_results", "Return");
}

// At 1280 x 720 the letter font shows its 800 tier at its own size: cells of 3 pixels.
constexpr int kWideCell = 3;

// The first of the texts that reads in white letters in the box of the frame (fractions:
// left, top, right, bottom), or empty.
std::string firstReading(const play_testing::Frame& frame, const std::vector<std::string>& texts, float left = 0,
                         float top = 0, float right = 1, float bottom = 1) {
    for (const std::string& text : texts)
        if (testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, kWideCell, left, top, right,
                                            bottom))
            return text;
    return {};
}

// Whether the figure reads on its own in the box: its text, with no digit or thousands' comma
// drawn right before or after it (a "0" read inside "10" is not the figure "0").
bool figureReads(const play_testing::Frame& frame, const std::string& figure, float left, float top, float right,
                 float bottom) {
    if (firstReading(frame, {figure}, left, top, right, bottom).empty())
        return false;
    for (const char c : std::string("0123456789,"))
        if (!firstReading(frame, {c + figure, figure + c}, left, top, right, bottom).empty())
            return false;
    return true;
}

// The rival crews' respect written into the career before its second start: each crew's own,
// none a figure a new career gives (400 for the first crew, 0 for the others), so that a row
// showing another crew's figure, or the new career's, or none, is told.
constexpr std::array<std::int32_t, 8> kRivalRespect = {455, 35, 1120, 7, 260, 58, 2190, 315};

// The rival crews (1 to 8) whose respect, `respect[crew - 1]`, does not read on its own row of the
// respect overview at 1280 x 720, as the page writes it with its thousands' commas.
std::vector<int> respectRowsMisread(const play_testing::Frame& frame, const std::array<std::int32_t, 8>& respect) {
    std::vector<int> misread;
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string figure = core::withThousands(respect[static_cast<std::size_t>(crew - 1)]);
        const float top = 0.1f + 0.075f * static_cast<float>(crew - 1);
        if (!figureReads(frame, figure, 0.5f, top - 0.02f, 0.72f, top + 0.05f))
            misread.push_back(crew);
    }
    return misread;
}

// Every date the career can show: the day with its ending and the month.
std::vector<std::string> careerDates() {
    const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    std::vector<std::string> dates;
    for (const char* month : months)
        for (int day = 1; day <= 31; ++day) {
            const int last = day % 10;
            const char* ending = day >= 11 && day <= 13 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
            dates.push_back(std::to_string(day) + ending + " " + month);
        }
    return dates;
}

// Goes from the hub to one of its pages by its menu's row, shoots the page and comes back by
// Escape; the frame, or an empty one when the page did not show.
play_testing::Frame visitFromTheHub(play_testing::Player& player, int row, const std::string& page) {
    if (!player.waitFor("cmsmainmenu"))
        return {};
    player.tap("Up", 10);
    player.tap("Down", row);
    player.leaveByTap("cmsmainmenu", "Return");
    if (!player.waitFor(page))
        return {};
    const play_testing::Frame frame = player.shot(page);
    player.leave(page, "Escape");
    return frame;
}

// Whether the menu's highlighted item reads `caption`, in the highlight's green at whatever shade
// of its pulse the shot catches.
bool highlightReads(play_testing::Player& player, const std::string& window, const std::string& caption) {
    if (!player.showing(window))
        return false;
    const play_testing::Frame menu = player.shot(window, 300ms);
    return testing_support::findScreenText(menu.rgb, menu.width, menu.height, caption, kWideCell, 0, 0, 0.5f, 1,
                                           testing_support::LetterColour::green)
        .has_value();
}

// The menus of the garage car's page and of the workshop over it: the left of the window, clear
// of the car's view and the back prompt below.
constexpr play_testing::PageBox kCarMenuBox{0.03f, 0.1f, 0.46f, 0.9f};

// Moves the window's menu by `key` (Down to an item below the highlight, Up to one above it) to
// the item of that caption, found by its highlight, each press waited for until the highlight
// moved; whether it was found.
bool selectByCaption(play_testing::Player& player, const std::string& window, const std::string& caption,
                     const std::string& key = "Down") {
    return player.moveUntil(window, key, kCarMenuBox, [&] { return highlightReads(player, window, caption); });
}

using play_testing::careerAnswer;

// Walks on to `window` with the career's answers, each page's key pressed once.
bool pressOnTo(play_testing::Player& player, const std::string& window) {
    return player.walkTo(window, careerAnswer);
}

TEST(PlayThrough, ACareerFromTheFlyByThroughARaceDayAndAPurchaseIsSavedAndContinued) {
    SKIP_WITHOUT_DISPLAY();
    play_testing::PlayFolders folders;
    play_testing::PlayRun& run = folders.run;
    run.timeoutSeconds = 280;
    run.environment.push_back({"TARNVALE_CAREER_SEED", kCareerSeed});

    // The pages whose views are checked, as they were shot.
    play_testing::Frame flyby, meeting, carBuy;
    play_testing::TurningCar carChoice, dealer, garage;
    play_testing::Frame careerResults;
    const play_testing::PlayOutcome first =
        play_testing::playProgram(run, play_testing::shotFolder("career"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.tap("Down", 2);  // arcade, custom race, career
            player.leave("mainmenu", "Return");
            if (!player.waitFor("cmsflyby", 60s))
                return;
            // The city shows once the cover has faded, while the narration speaks.
            flyby = play_testing::shotUntil(player, "flyby", [](const play_testing::Frame& frame) {
                return play_testing::showsCity(frame, kFlybyView, "cmsflyby");
            });
            player.leave("cmsflyby", "Return");
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.shot("hub");
            player.leave("cmsmainmenu", "Return");  // the calendar
            if (!player.waitFor("cmscalendar"))
                return;
            player.shot("calendar");
            // Today's meeting: go to it.
            if (!pressOnTo(player, "cmsatmeeting"))
                return;
            meeting = play_testing::shotUntil(player, "meeting", [](const play_testing::Frame& frame) {
                return play_testing::showsRoute(frame, kLowerLeftView);
            });
            if (!pressOnTo(player, "cmscars"))
                return;
            carChoice = play_testing::shotTurningCar(player, "cars", "cmscars", kLowerLeftView);
            if (!pressOnTo(player, "cmsgridwalk"))
                return;
            player.shot("gridwalk");
            // The bet button, the rival's car, then the talk until the race starts.
            int betPages = 0;
            player.walkTo("hud_race", [&](const std::string& window) {
                if (window == "cmsbet" && betPages++ < 6)
                    player.shot("bet", 0ms);
                return careerAnswer(window);
            });
            if (!driveToTheResults(player))
                return;
            if (!player.waitFor("cmsresults", 30s))
                return;
            careerResults = player.shot("career-results");
            // The aftermath and its bill, then the dealer: the first car bought.
            if (!pressOnTo(player, "cmsdealer"))
                return;
            dealer = play_testing::shotTurningCar(player, "dealer", "cmsdealer", kLowerLeftView);
            player.leave("cmsdealer", "Return");
            if (!player.waitFor("cmscarbuy"))
                return;
            carBuy = play_testing::shotUntil(player, "carbuy", [](const play_testing::Frame& frame) {
                return play_testing::showsCar(frame, kBuyView, "cmscarbuy");
            });
            if (!pressOnTo(player, "cmsworkshop"))
                return;
            garage = play_testing::shotTurningCar(player, "workshop", "cmsworkshop", kLowerLeftView);
            player.pass("cmsworkshop", "Escape");
            // Leaving the career saves it.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.shot("hub-after");
            play_testing::leaveCareerAndQuit(player);
        });
    ASSERT_TRUE(first.played);
    ASSERT_EQ(first.failure, "") << first.result.err;
    EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_TRUE(play_testing::showsCity(flyby, kFlybyView, "cmsflyby")) << "the fly-by's city";
    EXPECT_TRUE(play_testing::showsRoute(meeting, kLowerLeftView)) << "the meeting's route";
    play_testing::expectTurningCar(carChoice, kLowerLeftView, "cmscars");
    play_testing::expectTurningCar(dealer, kLowerLeftView, "cmsdealer");
    EXPECT_TRUE(play_testing::showsCar(carBuy, kBuyView, "cmscarbuy")) << "the car bought";
    play_testing::expectTurningCar(garage, kLowerLeftView, "cmsworkshop");
    const tarnvale::ProfileStore store(run.settings.string());
    const std::optional<std::vector<unsigned char>> saved = store.readCareer("Kit7");
    ASSERT_TRUE(saved) << "the career was saved";
    // What the second start's pages show of it: the player, the crew's first mate, with the race
    // day counted, the cash, and the first day from today without an event, where a race can be
    // hosted.
    const game::career::CareerState career = game::career::readCareerSave(*saved);
    ASSERT_GE(career.player.memberCount, 1);
    const game::career::MateState& own = career.mates.at(static_cast<std::size_t>(career.player.members[0]));
    EXPECT_EQ(own.races, 1) << "the race day counted for the player";
    const std::string cash = tarnvale::careerMoney(career.player.money);
    const auto eventOn = [&career](const game::career::Date& day) {
        return std::any_of(career.events.begin(), career.events.end(),
                           [&day](const game::career::Event& event) { return event.listed != 0 && event.date == day; });
    };
    int daysToFree = 1;
    while (daysToFree < 7 && eventOn(game::career::addDays(career.date, daysToFree)))
        ++daysToFree;
    // The career's results: the first two crews' places, times and drivers.
    for (int row = 0; row < 2; ++row) {
        const float top = 0.12f + 0.2f * static_cast<float>(row);
        EXPECT_GT(careerResults.count(0.03f, top, 0.95f, top + 0.07f, play_testing::letterPixel), 100) << "row " << row;
        EXPECT_GT(careerResults.count(0.2f, top + 0.08f, 0.95f, top + 0.15f, play_testing::letterPixel), 20)
            << "row " << row << "'s drivers";
    }

    // Each rival crew gets a respect of its own before the second start, none of the new career's
    // (400 and seven times 0), for the respect overview to show on its rows.
    game::career::CareerState rivals = career;
    for (std::size_t crew = 1; crew <= kRivalRespect.size(); ++crew)
        rivals.crews.at(crew).respect = kRivalRespect[crew - 1];
    ASSERT_TRUE(store.writeCareer("Kit7", game::career::writeCareerSave(rivals)));

    // The second start goes from the main menu straight to the hub of the saved career; in a
    // window large enough to read its texts, it looks at the hub's pages.
    play_testing::PlayRun wide = run;
    wide.size = "1280x720";
    wide.timeoutSeconds = 400;
    play_testing::Frame hub, calendar, host, crew, stats, cityMap, respect, question, styling;
    play_testing::Frame bodyKit;
    const ViewBox carPageView{0.48f, 0.45f, 0.88f, 0.75f};  // the garage car's page's car
    const play_testing::PlayOutcome second =
        play_testing::playProgram(wide, play_testing::shotFolder("career-continued"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (player.waitForAny({"cmsmainmenu", "cmsflyby"}, 60s) != "cmsmainmenu") {
                player.failure = "the career began anew";
                return;
            }
            hub = player.shot("hub");
            // The calendar, and from its first free day after today the host's set-up.
            if (player.waitFor("cmsmainmenu")) {
                player.tap("Up", 10);
                player.leaveByTap("cmsmainmenu", "Return");
            }
            if (player.waitFor("cmscalendar")) {
                calendar = player.shot("cmscalendar");
                player.tap("Right", daysToFree);
                player.leaveByTap("cmscalendar", "Return");
                if (player.waitFor("cmshostsetup")) {
                    host = player.shot("cmshostsetup");
                    // Leaving asks whether to stop setting up the race: yes.
                    player.leave("cmshostsetup", "Escape");
                    if (player.waitFor("msgbox")) {
                        player.tap("Up");
                        player.leaveByTap("msgbox", "Return");
                    }
                }
                player.pass("cmscalendar", "Escape");
            }
            crew = visitFromTheHub(player, 5, "cmscrew");
            // The statistics menu, and from it the city map.
            if (player.waitFor("cmsmainmenu")) {
                player.tap("Up", 10);
                player.tap("Down", 6);
                player.leaveByTap("cmsmainmenu", "Return");
            }
            if (player.waitFor("cmsstatsmenu")) {
                stats = player.shot("cmsstatsmenu");
                player.tap("Down", 2);
                player.leaveByTap("cmsstatsmenu", "Return");
                if (player.waitFor("cmscitymap")) {
                    cityMap = player.shot("cmscitymap");
                    player.leave("cmscitymap", "Escape");
                }
                player.pass("cmsstatsmenu", "Escape");
            }
            respect = visitFromTheHub(player, 7, "cmsrespectoverview");
            // The garage's first car, and the question of its sale, answered no.
            if (player.waitFor("cmsmainmenu")) {
                player.tap("Up", 10);
                player.tap("Down", 2);
                player.leaveByTap("cmsmainmenu", "Return");
            }
            if (player.waitFor("cmsworkshop")) {
                player.shot("cmsworkshop");
                player.leaveByTap("cmsworkshop", "Return");
            }
            if (player.waitFor("carsel")) {
                // The menu opens on its first item, the repair where the car needs it (the race day
                // may or may not have damaged it).
                const bool damaged = highlightReads(player, "carsel", "Repair");
                selectByCaption(player, "carsel", "Sell");
                player.leaveByTap("carsel", "Return");
                if (player.waitFor("msgbox")) {
                    question = player.shot("question");
                    player.leaveByTap("msgbox", "Return");
                }
                // A car that needs repair keeps its styling shut: it is repaired first, answering
                // yes to the bill.
                if (damaged && player.waitFor("carsel") && selectByCaption(player, "carsel", "Repair", "Up")) {
                    player.leaveByTap("carsel", "Return");
                    if (player.waitFor("msgbox")) {
                        player.tap("Up");
                        player.leaveByTap("msgbox", "Return");
                    }
                }
                // The styling menu.
                if (player.waitFor("carsel") && selectByCaption(player, "carsel", "Customise")) {
                    player.leaveByTap("carsel", "Return");
                    if (player.waitFor("custmenu") && selectByCaption(player, "custmenu", "Styling")) {
                        player.leaveByTap("custmenu", "Return");
                        // A low cash is told of once, as the menu opens.
                        player.sleep(500ms);
                        if (player.showing("msgbox"))
                            player.leaveByTap("msgbox", "Return");
                        if (player.waitFor("cmsstyling")) {
                            // The garage car's page stays under the styling pages: its car beside
                            // the menu, and on the body-kit page of the first item (the front
                            // bumper) the price of the kit chosen.
                            styling = play_testing::shotUntil(player, "cmsstyling", [&](const play_testing::Frame& frame) {
                                return play_testing::showsCar(frame, carPageView, "carsel");
                            });
                            player.leaveByTap("cmsstyling", "Return");
                            if (player.waitFor("cmsbodykit")) {
                                player.tap("Down");
                                bodyKit = play_testing::shotUntil(player, "cmsbodykit", [](const play_testing::Frame& frame) {
                                    return !firstReading(frame, {"$2,500"}, 0.47f, 0.05f, 0.8f, 0.42f).empty();
                                });
                                player.leave("cmsbodykit", "Escape");
                            }
                            player.pass("cmsstyling", "Escape");
                        }
                    }
                    player.pass("custmenu", "Escape");
                }
                player.pass("carsel", "Escape");
                player.pass("cmsworkshop", "Escape");
            }
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.tap("Down", 10);  // back, the last item
            player.leaveByTap("cmsmainmenu", "Return");
            player.waitFor("msgbox");
            player.tap("Up");
            player.leave("msgbox", "Return");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(second.played);
    EXPECT_EQ(second.failure, "") << second.result.err;
    EXPECT_EQ(second.result.exitCode, 0) << second.result.err;
    // The game's own words where the pages take them from its text: the hub's date, the
    // calendar's month, the crews' names on the city map's menu.
    EXPECT_NE(firstReading(hub, careerDates(), 0.45f, 0, 1, 0.3f), "") << "the hub's date";
    std::vector<std::string> months;
    for (const char* month : {"January", "February", "March"})
        months.push_back(std::string(month) + " Year 1");
    EXPECT_NE(firstReading(calendar, months, 0, 0, 0.5f, 0.2f), "") << "the calendar's month";
    EXPECT_NE(firstReading(cityMap, testing_support::playableCrewNames()), "") << "a crew's name";
    EXPECT_TRUE(play_testing::showsCity(cityMap, play_testing::kCityMapView, "cmscitymap")) << "the city map";
    // The sale's question: its sentence with the price after it, and the game's question below.
    EXPECT_NE(firstReading(question, {"Sell this car for $"}, 0.5f, 0.5f, 1, 1), "") << "the sentence";
    const std::optional<testing_support::TextPlace> sure =
        testing_support::findScreenText(question.rgb, question.width, question.height, "Are you sure?", kWideCell, 0.5f, 0.5f);
    const std::optional<testing_support::TextPlace> sentence =
        testing_support::findScreenText(question.rgb, question.width, question.height, "Sell this car", kWideCell, 0.5f, 0.5f);
    ASSERT_TRUE(sure) << "the game's question";
    ASSERT_TRUE(sentence);
    EXPECT_GT(sure->y, sentence->y) << "the question follows the sentence";
    // The hub's pages show the career's figures: the player's races and wins beside their
    // labels on the crew page (its first mate is shown), the cash on the statistics menu, and the
    // host's set-up's cash and settings in its column of texts.
    EXPECT_NE(firstReading(crew, {std::to_string(own.races)}, 0.68f, 0.11f, 0.97f, 0.165f), "") << "the crew's races";
    EXPECT_NE(firstReading(crew, {std::to_string(own.wins)}, 0.68f, 0.17f, 0.97f, 0.225f), "") << "the crew's wins";
    EXPECT_NE(firstReading(stats, {cash}), "") << "the statistics menu's cash " << cash;
    EXPECT_NE(firstReading(respect, {"Press Tab for help"}), "") << "the respect overview";
    // The respect overview's figures: each rival crew's respect on its own row, as saved.
    EXPECT_EQ(respectRowsMisread(respect, kRivalRespect), std::vector<int>()) << "crews whose respect is not on their row";
    EXPECT_NE(firstReading(host, {cash}, 0.5f, 0, 1, 0.08f), "") << "the host's set-up's cash " << cash;
    EXPECT_GT(host.count(0.02f, 0.05f, 0.45f, 0.5f, play_testing::letterPixel), 500) << "the host's set-up";
    // The set-up's settings named on their buttons, the first focused: its name in green.
    EXPECT_TRUE(testing_support::findScreenText(host.rgb, host.width, host.height, "Meeting", kWideCell, 0, 0.05f,
                                                0.3f, 0.2f, testing_support::LetterColour::green))
        << "the focused setting's name";
    for (const char* setting : {"Location", "Cars", "Class"})
        EXPECT_NE(firstReading(host, {setting}, 0, 0.1f, 0.3f, 0.5f), "") << "the setting " << setting;
    // The styling menu's items are their lines' pictures, with no words drawn over them.
    EXPECT_EQ(firstReading(styling, {"Neon", "Wheels", "Dials"}), "") << "words over the styling menu's pictures";
    for (const char* item : {"neon", "wheels", "hud"}) {
        const auto picture = [item](const std::array<int, 3>& c) {
            return play_testing::menuPicturePixel(c, testing_support::playableItemColour(item, false),
                                                  testing_support::playableColour("cmsstyling")) ||
                   play_testing::nearColour(c, testing_support::playableItemColour(item, true), 12);
        };
        EXPECT_GT(styling.count(0, 0, 0.5f, 1, picture), 2000) << "the styling menu's picture of " << item;
    }
    EXPECT_TRUE(play_testing::showsCar(styling, carPageView, "carsel")) << "the garage car beside the styling menu";
    EXPECT_NE(firstReading(bodyKit, {"$2,500"}, 0.47f, 0.05f, 0.8f, 0.42f), "") << "the body kit's price";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

// A career saved for the profile "Kit7" of a new profile store, its introduction behind it and a
// second crew mate in its crew, whose day is that of a meeting for one car a crew the player may
// enter on the route of record slot `slot`: the career as
// the program loads it from the generated game with its configuration as it ships. The meeting's
// event slot, or -1 when no meeting on that route comes within the calendar's first months.
int saveCareerBeforeAMeetingOn(const play_testing::PlayRun& run, int slot) {
    core::setLayers({run.program.parent_path().string(), {}});
    frontend::Flow flow;
    for (const core::GameFiles::ConfigText& text : core::GameFiles::readConfigLayers("frontend.toml"))
        flow.add(text.text, text.source);
    core::GameFiles files(run.game.string());
    files.mount("scripts.dat");
    const std::vector<std::string> lines = assets::readGameText(files);
    const play::GameNames names = play::findGameNames(run.game.string(), lines, flow);
    play::useFoundNumbering(names, lines);
    const auto data = game::career::loadCareerData(run.game.string(), names);
    core::CrtRandom random{20261217};
    game::career::Career career{data, random};
    career.startNew("Kit7");
    // The introduction behind it: its meeting, today's, raced, and the garage open with the car it
    // came with.
    career.state.player.intro = 0;
    career.state.garageOpen = 1;
    career.state.player.money = 50000;
    // A second crew mate has joined, so that entering asks who drives.
    career.addMate(1, "");
    for (game::career::Event& event : career.state.events)
        if (event.listed != 0 && event.date == career.state.date)
            event.listed = 0;
    int found = -1;
    for (int day = 0; day < 90 && found < 0; ++day) {
        for (std::size_t e = 0; e < career.state.events.size() && found < 0; ++e) {
            const game::career::Event& event = career.state.events[e];
            if (event.listed != 0 && event.finished == 0 && event.route == slot && event.raceKind == 4 &&
                event.carsPerCrew == 1 && event.date != career.state.date &&
                game::career::entryReason(career.entry(event)) == 6)
                found = static_cast<int>(e);
        }
        if (found < 0)
            career.advanceDay();
    }
    if (found >= 0) {
        career.travelTo(found);
        // The profile as the program makes a new one: the arcade progress of a fresh game.
        const auto arcadeText = files.read("arcaderaces.txt");
        const assets::ArcadeRaces races =
            assets::parseArcadeRaces(arcadeText ? assets::textOf(*arcadeText) : std::string_view(), "arcaderaces.txt");
        assets::ArcadeSave arcade;
        const game::ArcadeProgress fresh(races);
        fresh.store(arcade);
        game::ArcadeUnlocks(fresh, races).store(arcade, assets::readNumberedList("car-table.toml"), assets::readRouteList());
        const tarnvale::ProfileStore store(run.settings.string());
        if (!store.create({"Kit7", "Night Owls", 3, 0}, arcade) ||
            !store.writeCareer("Kit7", game::career::writeCareerSave(career.state)))
            found = -1;
    }
    core::setLayers({});
    return found;
}

// The generated game's districts as its captions give them, not as its crews' homes do: the custom
// race's district page lists the docks under "Wharf" above the quarry under "Pit", and a career
// meeting on the docks' loop (no crew's first circuit) is driven, its result reaching the career
// and its lap the records page under district 0 "Wharf", row 1, with nothing in the log. On the
// way, the meeting's prize from its host crew's file shows on the meeting and results pages, and
// with two mates in the crew the drivers page asks who drives, each of its texts read apart.
TEST(PlayThrough, TheDistrictsTheCaptionsNameHoldTheCustomRaceTheCareerAndTheRecords) {
    SKIP_WITHOUT_DISPLAY();
    play_testing::PlayFolders folders;
    play_testing::PlayRun& run = folders.run;
    run.size = "1280x720";
    run.timeoutSeconds = 600;
    const int slot = saveCareerBeforeAMeetingOn(run, 1);
    ASSERT_GE(slot, 0) << "a meeting on the docks' loop";
    const tarnvale::ProfileStore store(run.settings.string());
    const std::optional<std::vector<unsigned char>> before = store.readCareer("Kit7");
    ASSERT_TRUE(before);
    const game::career::CareerState entering = game::career::readCareerSave(*before);
    const game::career::Event& meetingEvent = entering.events.at(static_cast<std::size_t>(slot));
    const std::int32_t prize = meetingEvent.prizes[0];
    EXPECT_GT(prize, 0) << "the meeting's prize, from its host crew's file";

    play_testing::Frame districts, meetingPage, drivers, driversPicked, results, records, tally, tallyNote;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("districts"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            // The custom race's district page: car group, car and race type on their first items.
            if (!play_testing::openCustomSetUp(player))
                return;
            districts = play_testing::shotUntil(player, "customsetup", [](const play_testing::Frame& frame) {
                return !firstReading(frame, {"Pit"}, 0, 0, 0.5f, 1).empty();
            });
            for (const char* window : {"customsetup", "customtype", "customcar", "customgroups"})
                if (!player.pass(window, "Escape"))
                    return;
            // The career's hub, its calendar on today's meeting, the race and back to the hub.
            if (!player.waitFor("mainmenu"))
                return;
            player.tap("Up", 6);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (!player.pass("cmsmainmenu", "Return", 60s) || !pressOnTo(player, "cmsatmeeting"))
                return;
            meetingPage = player.shot("meeting");
            // Entering asks who drives: the first slot, the player, picked; the focus goes on to
            // the finish button, which leads to the car page.
            if (!pressOnTo(player, "cmsdrivers"))
                return;
            drivers = player.shot("drivers");
            player.tap("Return");
            driversPicked = player.shot("drivers-picked");
            player.leave("cmsdrivers", "Return");
            if (!pressOnTo(player, "hud_race") || !driveToTheResults(player))
                return;
            if (!player.waitFor("cmsresults", 30s))
                return;
            results = player.shot("career-results");
            // The pages after the race (the respect tally's first note, once its markers have flown
            // to their rows, and the others skipped by the key its prompt names), then the garage,
            // left for the hub.
            const bool hub = player.walkTo("cmsmainmenu", [&](const std::string& window) {
                if (window == "cmsrespect") {
                    tally = player.shot("respect");
                    tallyNote = play_testing::shotUntil(player, "respect-note", [](const play_testing::Frame& frame) {
                        return frame.count(0.03f, 0.69f, 0.97f, 0.75f, play_testing::letterPixel) > 100;
                    });
                    return play_testing::Answer{.taps = {{"Tab", 1}}};
                }
                return window == "cmsworkshop" ? play_testing::Answer{.key = "Escape"} : careerAnswer(window);
            });
            if (!hub)
                return;
            player.leave("cmsmainmenu", "Escape");
            player.waitFor("msgbox");
            player.tap("Up");
            player.leave("msgbox", "Return");
            // The records, first district first.
            if (!player.waitFor("mainmenu"))
                return;
            player.tap("Up", 6);
            if (!play_testing::openRecords(player))
                return;
            records = play_testing::shotUntil(player, "hiscores", [](const play_testing::Frame& frame) {
                return !firstReading(frame, {testing_support::kRaceGameCarName}, 0.78f, 0.08f, 1, 0.2f).empty();
            });
            player.leave("hiscores", "Escape");
            player.pass("extras", "Escape");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(outcome.played);
    EXPECT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;

    // The district page: the docks' caption, highlighted as the first item, above the quarry's,
    // and no district without a track.
    const auto read = [](const play_testing::Frame& frame, const std::string& text, testing_support::LetterColour colour,
                         float left = 0, float right = 0.5f) {
        return testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, kWideCell, left, 0, right, 1,
                                               colour);
    };
    const auto wharf = read(districts, "Wharf", testing_support::LetterColour::green);
    const auto pit = read(districts, "Pit", testing_support::LetterColour::white);
    ASSERT_TRUE(wharf) << "the docks' district";
    ASSERT_TRUE(pit) << "the quarry's district";
    EXPECT_LT(wharf->y, pit->y) << "district 0 above district 1";
    EXPECT_EQ(firstReading(districts, {"Hill", "Docks", "Quarry"}, 0, 0, 0.5f, 1), "") << "a district without a track";

    // The meeting page's prize; the drivers page's texts each in a place of their own: the mates'
    // names on their slots, the count to pick, the cash, date, kind of race and the way back; once
    // the driver is picked, the highlighted finish button's caption.
    const std::string prizeText = tarnvale::careerMoney(prize);
    EXPECT_NE(firstReading(meetingPage, {prizeText}, 0.45f, 0, 1, 1), "") << "the meeting's prize " << prizeText;
    // The meeting's figures each after its name, on its row: the route's number is not the laps.
    const auto named = [&meetingPage](const std::string& name, const std::string& figure) {
        const auto at = [&meetingPage](const std::string& text) {
            return testing_support::findScreenText(meetingPage.rgb, meetingPage.width, meetingPage.height, text,
                                                   kWideCell, 0.45f, 0.08f, 1, 0.5f);
        };
        const std::optional<testing_support::TextPlace> label = at(name), value = at(figure);
        return label && value && value->x > label->x && std::abs(value->y - label->y) <= kWideCell;
    };
    EXPECT_TRUE(named("Prize", prizeText)) << "the prize after its name";
    // A circuit's route, numbered from 1 with its reverse after the forward routes.
    EXPECT_EQ(meetingEvent.kind, 4) << "a circuit meeting";
    const int routeIndex = meetingEvent.routeIndex;
    EXPECT_TRUE(named("Route", std::to_string(routeIndex < 4 ? routeIndex + 1 : routeIndex - 3)))
        << "the route after its name";
    EXPECT_NE(firstReading(drivers, {"Dell Amory"}, 0, 0.1f, 0.45f, 0.4f), "") << "the second mate's slot";
    EXPECT_NE(firstReading(drivers, {"Drivers to choose: 1"}, 0, 0.4f, 0.5f, 0.5f), "") << "the count to pick";
    EXPECT_NE(firstReading(drivers, {tarnvale::careerMoney(entering.player.money - meetingEvent.fee),
                                     tarnvale::careerMoney(entering.player.money)},
                           0.45f, 0, 1, 0.5f),
              "")
        << "the cash";
    EXPECT_NE(firstReading(drivers, careerDates(), 0.45f, 0, 1, 0.5f), "") << "the date";
    EXPECT_NE(firstReading(drivers, {"One driver a crew"}, 0.45f, 0, 1, 0.5f), "") << "the kind of race";
    EXPECT_NE(firstReading(drivers, {"Back"}, 0, 0.85f, 0.5f, 1), "") << "the way back";
    EXPECT_EQ(firstReading(driversPicked, {"Drivers to choose: 0"}, 0, 0.4f, 0.5f, 0.5f), "Drivers to choose: 0");
    EXPECT_TRUE(testing_support::findScreenText(driversPicked.rgb, driversPicked.width, driversPicked.height, "Done",
                                                kWideCell, 0, 0.3f, 0.45f, 0.45f, testing_support::LetterColour::green))
        << "the finish button's caption, highlighted";
    // The respect tally: while its notes may be skipped, the key that skips them and what it does
    // on the row below the comment; its first note tells a crew's respect for what a circuit
    // meeting earns (the circuit, the crashes, the best car, the collection, the meeting's stakes,
    // a right) in the words of that category, after the crew's name.
    const std::optional<testing_support::TextPlace> tab = testing_support::findScreenText(
        tally.rgb, tally.width, tally.height, "Tab", kWideCell, 0, 0.75f, 0.5f, 0.85f);
    const std::optional<testing_support::TextPlace> skip = testing_support::findScreenText(
        tally.rgb, tally.width, tally.height, "Skip the notes", kWideCell, 0, 0.75f, 0.6f, 0.85f);
    EXPECT_TRUE(tab && skip) << "the tally's skip prompt";
    if (tab && skip) {
        EXPECT_TRUE(skip->x > tab->x && std::abs(skip->y - tab->y) <= kWideCell) << "what the key does, beside it";
    }
    const std::vector<std::string> lines = testing_support::playableGameLines();
    std::vector<std::string> notes;
    for (const std::string& crewName : testing_support::playableCrewNames()) {
        for (const int line : {277, 278, 280, 281, 283, 287, 288, 290, 291, 293})
            notes.push_back(crewName + lines.at(static_cast<std::size_t>(line)));
        for (int line = 269; line <= 276; ++line)
            notes.push_back(crewName + lines.at(static_cast<std::size_t>(line)));
    }
    EXPECT_NE(firstReading(tallyNote, notes, 0, 0.68f, 1, 0.76f), "") << "the first note's comment";

    // The results page's first row: the first place's prize.
    EXPECT_NE(firstReading(results, {prizeText}, 0.6f, 0.1f, 1, 0.3f), "") << "the winner's prize " << prizeText;

    // The meeting's result in the saved career: the race counted for the player, the meeting done;
    // a win paid the prize.
    const std::optional<std::vector<unsigned char>> saved = store.readCareer("Kit7");
    ASSERT_TRUE(saved);
    const game::career::CareerState career = game::career::readCareerSave(*saved);
    ASSERT_GE(career.player.memberCount, 1);
    const game::career::MateState& own = career.mates.at(static_cast<std::size_t>(career.player.members[0]));
    EXPECT_EQ(own.races, 1);
    EXPECT_NE(career.events.at(static_cast<std::size_t>(slot)).finished, 0);
    if (own.wins == 1) {
        EXPECT_GE(career.player.prizesWon, prize) << "the won meeting's prize paid";
    }

    // The records: district 0 under its caption, its first row the lap by the profile in the car.
    EXPECT_TRUE(read(records, "Wharf", testing_support::LetterColour::green, 0, 1)) << "district 0's caption";
    EXPECT_NE(firstReading(records, {testing_support::kRaceGameCarName}, 0.78f, 0.08f, 1, 0.2f), "")
        << "row 1's car";
    EXPECT_NE(firstReading(records, {"Kit7"}, 0.4f, 0.08f, 0.78f, 0.2f), "") << "row 1's holder";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

class PlayCareerGpu : public testing_support::GpuTest {};

// The respect overview's check on the page drawn by the program's window code at 1280 x 720 with
// its rows' figures set: the rival crews' respect on their rows reads; two rows swapped, or every
// rival at the new career's figure, are told by their crews.
TEST_F(PlayCareerGpu, TheRespectOverviewsCheckTellsTheCrewsWhoseRowShowsAnotherFigure) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    std::array<std::int32_t, 8> swapped = kRivalRespect;
    std::swap(swapped[2], swapped[5]);
    std::array<std::int32_t, 8> newCareer = {400, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        std::array<std::int32_t, 8> shown;
        std::vector<int> misread;
    } cases[] = {
        {"every crew's own", kRivalRespect, {}},
        {"crews 3 and 6 swapped", swapped, {3, 6}},
        {"the new career's", newCareer, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene::UiScreen page(*device, folder, "cmsrespectoverview");
        for (int crew = 1; crew <= 8; ++crew)
            page.setText("VAL" + std::to_string(crew), core::withThousands(c.shown[static_cast<std::size_t>(crew - 1)]));
        const play_testing::Frame frame =
            play_testing::frameOf(drawInto(1280, 720, [&] { page.draw(*device, 1280, 720, 1); }));
        EXPECT_EQ(respectRowsMisread(frame, kRivalRespect), c.misread);
    }
}

}  // namespace
