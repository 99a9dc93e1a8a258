/*
 * Fills the career's information pages from the career state: the crew, the respect of the rival
 * crews with its help, and the statistics menu with a graph of money and respect over time. An
 * open method writes a page; the step methods then take one input at a time and report whether to
 * leave or, for the menu, what was picked. `career` has to be set first, as the open methods do
 * nothing without it. The crew page and the graph share shownButton, the button last drawn as
 * selected, so opening either one sets it afresh.
 */
#include "career_screens/career_info_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "ui/button_focus.h"
#include "views/city_map_view.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kMateTimeLine = 1821;
constexpr int kOverviewHelpLine = 1623;
constexpr int kProgressLine = 338;
constexpr int kInfoFirstRespectLine = 297;
constexpr int kRespectHelpLine = 1969;
constexpr float kInfoRespectFull = 1500.0f;
constexpr float kBlinkHidden = 0.75f;  // a blinking tick is hidden for the rest of the second

// The graph's series colours, 0xAARRGGBB: the cash, then rival crews 1 to 8.
constexpr std::uint32_t kSeriesColours[9] = {0xFFFFFFFF, 0xFFFF3737, 0xFF37FF37, 0xFF9B9BFF, 0xFFFFFF37,
                                             0xFFFF37FF, 0xFF37FFFF, 0xFFFF9B9B, 0xFF9BFFFF};
// The plot area in pixels of the 640 x 480 layout.
constexpr float kPlotLeft = 56;
constexpr float kPlotRight = 586;
constexpr float kPlotTop = 90;
// Layout y grows downwards, so the bottom edge has the larger value and plotY subtracts the
// height.
constexpr float kPlotBottom = 350;
constexpr float kPlotWidth = kPlotRight - kPlotLeft;
constexpr float kPlotHeight = kPlotBottom - kPlotTop;
constexpr float kLayoutWidth = 640;
constexpr float kLayoutHeight = 480;
// The respect grid lines at 100, 300, 600 and 1000 out of 1500, as layout fractions.
constexpr float kGridHeights[4] = {0.6930555f, 0.6208333f, 0.5125f, 0.3680555f};
constexpr float kLineWidth = 3;
// A fiftieth of the plot's width, so fifty segments fill it; plotX holds anything further at the
// right edge.
constexpr float kSegmentStep = 0.02f;

void showAll(scene::UiScreen& screen, std::initializer_list<const char*> ids, bool visible) {
    for (const char* id : ids)
        screen.setVisible(id, visible);
}

// Layout pixels to the layout fractions a free line takes.
scene::UiScreen::Line graphLine(float x0, float y0, float x1, float y1, const scene::UiScreen::Colour& colour) {
    scene::UiScreen::Line line;
    line.x0 = x0;
    line.y0 = y0;
    line.x1 = x1;
    line.y1 = y1;
    line.colour = colour;
    line.width = kLineWidth;
    line.shadow = true;
    line.pixels = false;
    return line;
}

// Takes 0 to 1 across the plot and holds values outside at its edges: 0.5 gives (265 + 56) / 640 =
// 0.5016.
float plotX(float fx) {
    return fx < 0 ? kPlotLeft / kLayoutWidth : (std::min(1.0f, fx) * kPlotWidth + kPlotLeft) / kLayoutWidth;
}

// A height of 0.2, respect 300 out of 1500, gives (350 - 52) / 480 = 0.6208, the second grid line.
// Negative cash lies on the bottom edge and values above full scale on the top edge.
float plotY(float fy) {
    return fy < 0 ? kPlotBottom / kLayoutHeight : (std::min(1.0f, fy) * -kPlotHeight + kPlotBottom) / kLayoutHeight;
}

}  // namespace

CareerInfoScreens::CareerInfoScreens(gfx::Device& device, std::string gameFolder,
                                     const std::vector<std::string>& lines, bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(&lines), widescreen(widescreen) {}

CareerInfoScreens::~CareerInfoScreens() = default;

std::string CareerInfoScreens::line(int index) const {
    return careerLine(*lines, index);
}

int CareerInfoScreens::mainRespectSource(int crew) const {
    return careerMainRespect(career->data->crews[static_cast<std::size_t>(crew)].file.respectFactors);
}

// ---------------------------------------------------------------------------------------------
// Crew page

void CareerInfoScreens::openCrew(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    if (!crewFocus)
        crewFocus = std::make_unique<frontend::ButtonFocus>(screen.window);
    // The page starts on the first button each time. shownButton is set along with the focus, so
    // stepCrew sees no change and does not draw the mate a second time.
    crewFocus->focus("1");
    shownButton = "1";
    screen.setText("CASH", careerMoney(career->state.player.money));

    // All four slots are emptied first, because the loop below fills only those in use and the
    // screen may still show an earlier crew.
    for (int n = 1; n <= 4; ++n) {
        screen.setText(std::to_string(n), "-");
        screen.setVisible(numbered("CREWPIC", n), false);
    }
    const game::career::PlayerState& player = career->state.player;
    const int count = std::min(player.memberCount, 4);
    for (int i = 0; i < count; ++i) {
        const int mate = player.members[static_cast<std::size_t>(i)];
        // A mate number the tables do not have stays an empty button.
        if (mate < 0 || mate > 3)
            continue;
        // The career keeps each slot's name, the player's own in the first; a slot without one
        // shows the crew-mate file's name of its mate.
        const auto& kept = career->state.crews[0].memberNames[static_cast<std::size_t>(i)];
        // The name sits in a fixed-size array. The search for the terminator ends at the array's
        // end, so a name that fills it completely is still read within bounds.
        const std::string name(kept.data(), std::find(kept.begin(), kept.end(), '\0'));
        screen.setText(std::to_string(i + 1),
                       name.empty() ? career->data->mates[static_cast<std::size_t>(mate)].name : name);
        screen.setVisible(numbered("CREWPIC", i + 1), true);
        screen.setTexture(numbered("CREWPIC", i + 1), careerMateTexture(mate));
    }
    showAll(screen, {"MSG_BOX", "MSG_TEXT1", "MSG_TEXT2", "MSG_TEXT3"}, player.memberCount < 2);
    for (const char* id : {"MSG_TEXT1", "MSG_TEXT2", "MSG_TEXT3"})
        screen.state(id).wrap = true;
    showMate(window);
}

void CareerInfoScreens::showMate(play::FrontEndWindow& window) {
    if (career == nullptr || !crewFocus)
        return;
    scene::UiScreen& screen = *window.screen;
    for (const std::string& button : crewFocus->order)
        screen.setHighlighted(button, crewFocus->focused(button));
    // The button ids are the slot numbers as text. An id that is not a number gives 0, which
    // selects no frame and no mate.
    const int shown = std::atoi(crewFocus->current.c_str());
    for (int n = 1; n <= 4; ++n)
        screen.setVisible(numbered("SELECTION", n), n == shown);
    // Everything is hidden first, so a mate without skills, or an empty slot, does not keep the
    // previous mate's meters.
    showAll(screen, {"SKILL1METER", "SKILL2METER", "SKILL3METER", "SKILL4METER", "SKILL1", "SKILL2", "SKILL3",
                     "SKILL4"},
            false);

    const game::career::PlayerState& player = career->state.player;
    // The slot on the page and the mate's number differ: slot 2 reads members[1], and that entry
    // is the index into the mate tables. -1 stands for an empty slot and leads to the dashes.
    const int mate = shown >= 1 && shown <= std::min(player.memberCount, 4)
                         ? player.members[static_cast<std::size_t>(shown - 1)]
                         : -1;
    if (mate < 0 || mate > 3) {
        for (const char* id : {"RACESVALUE", "WINSVALUE", "TIMEVALUE", "PER_WINSVALUE"})
            screen.setText(id, "-");
        return;
    }
    const game::career::MateState& record = career->state.mates[static_cast<std::size_t>(mate)];
    // The first crew mate has no skills to show.
    if (mate != 0) {
        // Abilities are hundredths of a full meter, so 75 gives 0.75. Meters 2 and 4 stay hidden.
        screen.setValue("SKILL1METER", record.drivingAbility * 0.01f);
        screen.setValue("SKILL3METER", record.recover * 0.01f);
        showAll(screen, {"SKILL1METER", "SKILL3METER", "SKILL1", "SKILL3"}, true);
    }
    screen.setText("RACESVALUE", std::to_string(record.races));
    screen.setText("WINSVALUE", std::to_string(record.wins));
    // No races gives 0 rather than a division by zero. The wins are widened to double so that
    // integer division does not cut the fraction: 3 wins in 8 races read 37.5%.
    const float rate =
        record.races == 0 ? 0.0f
                          : static_cast<float>(static_cast<double>(record.wins) / record.races * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(rate));
    screen.setText("PER_WINSVALUE", text);
    screen.setText("TIMEVALUE",
                   std::to_string(career->state.date.month - record.joinedMonth) + " " + line(kMateTimeLine));
}

bool CareerInfoScreens::stepCrew(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (career == nullptr || !crewFocus)
        return code == frontend::UiCode::Back;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return true;
    }
    if ((code == frontend::UiCode::Up || code == frontend::UiCode::Down || code == frontend::UiCode::Left ||
         code == frontend::UiCode::Right) &&
        crewFocus->step(code))
        sounds.play("SELECT");
    if (crewFocus->current != shownButton) {
        shownButton = crewFocus->current;
        showMate(window);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Respect overview and help

void CareerInfoScreens::openOverview(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    screen.setText("HELP_TEXT", line(kOverviewHelpLine));

    const std::vector<std::int32_t> kinds = game::career::phoneContactKinds(career->state);
    const std::vector<std::int32_t> values = game::career::phoneContactValues(career->state);
    // The two lists run in parallel: an entry of kind 0 carries a crew number as its value, so
    // both have to match at the same position.
    const auto hasContact = [&](int crew) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == 0 && values[i] == crew)
                return true;
        return false;
    };
    const auto ownsModel = [&](int model) {
        return std::any_of(career->garageRows.begin(), career->garageRows.end(),
                           [model](const game::career::CrewCar& car) { return car.model == model; });
    };

    for (int crew = 1; crew <= 8; ++crew) {
        const game::career::CrewState& state = career->state.crews[static_cast<std::size_t>(crew)];
        // Respect 750 gives a half-full meter, and 1800 is held at full while the text still gives
        // the real figure.
        screen.setValue(numbered("METER", crew), std::min(1.0f, static_cast<float>(state.respect) / kInfoRespectFull));
        screen.setText(numbered("VAL", crew), core::withThousands(state.respect));
        const bool contact = hasContact(crew);
        for (int j = 0; j < 3; ++j) {
            const bool done = state.challengesWon[static_cast<std::size_t>(j)] != 0;
            // A tick blinks for a challenge that is not yet won, whose crew is among the phone
            // contacts and whose car is in the garage. This is worked out on opening and holds
            // until the page is opened again.
            challengeBlink[static_cast<std::size_t>(crew)][static_cast<std::size_t>(j)] =
                !done && contact &&
                ownsModel(career->data->crews[static_cast<std::size_t>(crew)].challengeCars[static_cast<std::size_t>(j)]);
            screen.setTexture(numbered("CHALL", crew, "-") + std::to_string(j + 1), done ? "ui_yes" : "ui_no");
        }
    }
    const float progress = career->progress();
    screen.setValue("PROGRESS", progress);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%% ", static_cast<double>(progress) * 100.0);
    screen.setText("PROGRESSVAL", text + line(kProgressLine));
}

bool CareerInfoScreens::stepOverview(play::FrontEndWindow& window, frontend::UiCode code,
                                     frontend::UiSounds& sounds, float dt, bool& toHelp) {
    // Cleared on each call, so the caller sees true for the one step in which help was asked for;
    // false is returned then as well, since that is not leaving.
    toHelp = false;
    // dt is in seconds and the clock runs from 0 to 1. At 0.8 the blinking ticks are hidden, and
    // once past 1 it restarts and they show again.
    blinkClock += dt;
    if (blinkClock > 1.0f)
        blinkClock = 0;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return true;
    }
    if (code == frontend::UiCode::Select2) {
        sounds.play("CLICK");
        toHelp = true;
        return false;
    }
    for (int crew = 1; crew <= 8; ++crew)
        for (int j = 0; j < 3; ++j)
            window.screen->setVisible(
                numbered("CHALL", crew, "-") + std::to_string(j + 1),
                !(challengeBlink[static_cast<std::size_t>(crew)][static_cast<std::size_t>(j)] &&
                  blinkClock > kBlinkHidden));
    return false;
}

void CareerInfoScreens::openHelp(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string id = numbered("RESPECTTXT", crew);
        screen.setText(id, line(kInfoFirstRespectLine + mainRespectSource(crew)));
        screen.state(id).wrap = true;
    }
    screen.setText("HELP", line(kRespectHelpLine));
    screen.state("HELP").wrap = true;
    // One rival leader's full name in capitals, as the career's game files give it.
    screen.setText("LEADERTXT3", career->data ? career->data->names.leaderCaption : std::string());
}

// ---------------------------------------------------------------------------------------------
// Statistics menu and graph

void CareerInfoScreens::openStatsMenu(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    window.screen->setText("CASH", careerMoney(career->state.player.money));
    frontend::Menu* menu = window.menus->find("MENU");
    if (menu == nullptr)
        return;
    // Item 1 is the car list, which needs a car.
    for (std::size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].value == 1.0f)
            menu->setEnabled(static_cast<int>(i), !career->state.garage.empty());
}

int CareerInfoScreens::stepStatsMenu(play::FrontEndWindow& window, frontend::UiCode code,
                                     frontend::UiSounds& sounds) {
    if (code == frontend::UiCode::Select) {
        const frontend::Menu* menu = window.menus->find("MENU");
        const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
        if (item == nullptr)
            return kStatsNothing;
        sounds.play("CLICK");
        // The menu data supplies the result: the item's value is the number that the caller acts
        // on, so the two must agree.
        return static_cast<int>(item->value);
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kStatsBack;
    }
    return kStatsNothing;
}

int CareerInfoScreens::cashScale() const {
    float most = 0;
    if (career != nullptr)
        for (float sample : career->state.history[0])
            most = std::max(most, sample);
    // Kept within int before the truncation; anything that large takes the largest scale.
    const int peak = static_cast<int>(std::min(most, 2.0e9f));
    // The tests are strict, so a peak of 9999 keeps the scale of 10000, while 10000 moves up to
    // 100000. Cash beyond the largest scale is held at the top edge by plotY.
    if (peak < 10000)
        return 10000;
    if (peak < 100000)
        return 100000;
    if (peak < 1000000)
        return 1000000;
    return 10000000;
}

void CareerInfoScreens::showGraphSelection(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    for (int n = 1; n <= 9; ++n)
        screen.setVisible(numbered("SELECTION", n), false);
    screen.setVisible("SELECTION" + shownButton, true);
    for (const std::string& button : graphFocus->order)
        screen.setHighlighted(button, graphFocus->focused(button));
}

void CareerInfoScreens::openGraph(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    if (!graphFocus)
        graphFocus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    // The focus keeps its place from the last visit here, unlike on the crew page. shownButton may
    // still hold a crew button, so it is taken over from the focus.
    shownButton = graphFocus->current;
    showGraphSelection(window);
    window.screen->setText("CASH", careerMoney(career->state.player.money));
    refreshTicks(window);
    drawGraph(window);
}

void CareerInfoScreens::refreshTicks(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    for (int n = 1; n <= 9; ++n)
        screen.setVisible(numbered("TICK", n), graphSeries[static_cast<std::size_t>(n - 1)]);
    const int scale = cashScale();
    // Labels in thousands for the top and the middle of the plot: a scale of 100000 gives 100 and
    // 50. They belong to the cash curve alone and are hidden with it.
    screen.setText("CASHTOP", careerMoney(scale / 1000) + "k");
    screen.setText("CASHMID", careerMoney(scale / 2000) + "k");
    showAll(screen, {"CASHTOP", "CASHMID"}, graphSeries[0]);
}

void CareerInfoScreens::drawGraph(play::FrontEndWindow& window) {
    // The list is built anew and replaces the screen's lines at the end, so a series that was
    // switched off disappears without being searched for.
    std::vector<scene::UiScreen::Line> graph;
    const scene::UiScreen::Colour white{1, 1, 1, 1};
    const float left = kPlotLeft / kLayoutWidth;
    const float right = kPlotRight / kLayoutWidth;
    const float top = kPlotTop / kLayoutHeight;
    const float bottom = kPlotBottom / kLayoutHeight;
    graph.push_back(graphLine(left, bottom, right, bottom, white));
    graph.push_back(graphLine(right, bottom, right, top, white));
    graph.push_back(graphLine(right, top, left, top, white));
    graph.push_back(graphLine(left, top, left, bottom, white));

    // Series 0 is the cash, so the search begins after it; the respect grid and its labels mean
    // nothing to the cash curve.
    const bool anyCrew = std::any_of(graphSeries.begin() + 1, graphSeries.end(), [](bool on) { return on; });
    if (anyCrew)
        for (float y : kGridHeights)
            graph.push_back(graphLine(left, y, right, y, {0, 180.0f / 255.0f, 1, 1}));
    for (int n = 1; n <= 4; ++n)
        window.screen->setVisible(numbered("RESPTXT", n), anyCrew);

    if (career != nullptr) {
        const auto scale = static_cast<float>(cashScale());
        const float perRespect = 1.0f / kInfoRespectFull;
        const int length = static_cast<int>(game::career::kHistoryLength);
        // A damaged save's ring index is taken modulo the ring.
        const int ring = (career->state.historyIndex % length + length) % length;
        for (std::size_t series = 0; series < graphSeries.size(); ++series) {
            if (!graphSeries[series])
                continue;
            const scene::UiScreen::Colour colour = careerColour(kSeriesColours[series]);
            const auto& samples = career->state.history[series];
            const auto fraction = [&](int i) {
                const float sample = samples[static_cast<std::size_t>(i)];
                return series == 0 ? sample / scale : sample * perRespect;
            };
            float x = 0;
            for (int k = 0; k + 1 < length; ++k) {
                // Walks the ring from its index and wraps at the end. With length 4 and index 2 it
                // joins 2-3, 3-0 and 0-1; the loop stops before 1-2, which would tie the end of
                // the curve back to its start.
                const int from = (ring + k) % length;
                const int to = (ring + k + 1) % length;
                graph.push_back(graphLine(plotX(x), plotY(fraction(from)), plotX(x + kSegmentStep),
                                          plotY(fraction(to)), colour));
                x += kSegmentStep;
            }
        }
    }
    window.screen->lines = std::move(graph);
}

bool CareerInfoScreens::stepGraph(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (career == nullptr || !graphFocus)
        return code == frontend::UiCode::Back;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // The lines belong to the screen and would stay on it after leaving; swapping with an
        // empty list also gives their memory back.
        std::vector<scene::UiScreen::Line>().swap(window.screen->lines);
        return true;
    }
    if ((code == frontend::UiCode::Left || code == frontend::UiCode::Right) && graphFocus->step(code))
        sounds.play("SELECT");
    if (graphFocus->current != shownButton) {
        shownButton = graphFocus->current;
        showGraphSelection(window);
    }
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        // Button "3" switches series 2, the second rival crew. The range check keeps an id that is
        // no number, which reads as 0, from indexing before the array.
        const int series = std::atoi(graphFocus->current.c_str());
        if (series >= 1 && series <= 9)
            graphSeries[static_cast<std::size_t>(series - 1)] = !graphSeries[static_cast<std::size_t>(series - 1)];
        // The ticks and the lines both depend on the switch. The cash scale does not, as cashScale
        // reads the whole cash history whether it is shown or not.
        refreshTicks(window);
        drawGraph(window);
    }
    return false;
}

}  // namespace tarnvale
