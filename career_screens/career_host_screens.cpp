/*
 * Lets the player plan a race meeting: Left and Right change settings of one shared plan, and the
 * page is rewritten from that plan after a change. begin has to run first, since it binds the
 * career and makes the plan; the pages do nothing without one. Select runs the page's check, which
 * yields 0 or an error number; an error is turned into the refusal text, and 0 moves on. Reopening
 * the set-up page replaces the plan, so what was chosen on the later pages goes with it.
 */
#include "career_screens/career_host_screens.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "career/career.h"
#include "career_screens/career_route.h"
#include "career_screens/career_text.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/port_text.h"
#include "views/front_end_window.h"
#include "views/route_preview.h"

namespace tarnvale {

namespace {

using Setting = game::career::Hosting::Setting;

// Packed as 0xAARRGGBB for careerColour; all four are opaque. kFixed dims a value that the current
// race kind or restriction leaves nothing to choose for.
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kWarning = 0xffbc381d;
constexpr std::uint32_t kRuleWarning = 0xffba381d;
constexpr std::uint32_t kFixed = 0xff646432;
constexpr float kMilesPerKm = 0.625f;

// Game text lines of the pages.
constexpr int kOrdinals = 36;
constexpr int kReversed = 127;
constexpr int kKinds = 140;
constexpr int kCrewNames = 108;
constexpr int kNoRestriction = 164;
constexpr int kRestrictions = 184;
constexpr int kRefusals = 476;
constexpr int kBhp = 484;
constexpr int kCrewCounts = 491;
constexpr int kClasses = 604;
constexpr int kNoFittingCar = 1996;

// Meeting checks and race kinds that the pages treat apart.
constexpr int kNoRight = 1;
constexpr int kNoMoney = 2;
constexpr int kTooFewCrews = 4;
constexpr int kNoCar = 5;
constexpr int kUnraceableRoute = 6;  // the program's own: the chosen route cannot be raced
// The three race kinds have to stay consecutive in this order, because bookingError subtracts
// kPointToPoint to index its table of names.
constexpr int kPointToPoint = 3;
constexpr int kCircuit = 4;
constexpr int kSprint = 5;
constexpr int kForwardRoutes = 4;  // route indices from 4 on run the first routes reversed

struct Adjustable {
    const char* button;
    Setting setting;
};

constexpr Adjustable kSetupButtons[] = {{"Type", Setting::meetKind},
                                        {"Location", Setting::district},
                                        {"CriteriaType", Setting::restriction},
                                        {"Criteria", Setting::countryOrMake},
                                        {"carclass", Setting::carClass}};
constexpr Adjustable kRaceButtons[] = {{"Type", Setting::raceKind},
                                       {"Route", Setting::routeIndex},
                                       {"Laps", Setting::lapsChoice},
                                       {"Crewnum", Setting::carsPerCrew},
                                       {"prize", Setting::prizeTier}};

// Finds the table entry of the focused button. A null result means the focus is on a button
// without an adjustable setting, and the callers then change nothing.
template <std::size_t N>
const Adjustable* focusedSetting(const frontend::ButtonFocus& focus, const Adjustable (&buttons)[N]) {
    for (const Adjustable& adjustable : buttons)
        if (focus.focused(adjustable.button))
            return &adjustable;
    return nullptr;
}

void highlight(play::FrontEndWindow& window, const frontend::ButtonFocus& focus) {
    for (const std::string& id : focus.order)
        window.screen->setHighlighted(id, focus.focused(id));
}

bool isDirection(frontend::UiCode code) {
    return code == frontend::UiCode::Up || code == frontend::UiCode::Down;
}

int sideStep(frontend::UiCode code) {
    return code == frontend::UiCode::Left ? -1 : code == frontend::UiCode::Right ? 1 : 0;
}

}  // namespace

CareerHostScreens::CareerHostScreens(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                                     bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(lines), widescreen(widescreen) {}

// Defined here because the header only forward-declares RoutePreview, and destroying the
// unique_ptr to it needs the complete type.
CareerHostScreens::~CareerHostScreens() = default;

std::string CareerHostScreens::line(int index) const {
    return careerLine(lines, index);
}

std::string CareerHostScreens::refusalText() const {
    return refusal == kRouteRefusal ? assets::portText("message.host_route_failed") : line(refusal);
}

// The restriction is read before the old plan is replaced, and is 0 when there was none. The date
// arrives by value, so openSetup can pass the date of the very plan that is being replaced.
void CareerHostScreens::restart(game::career::Career& bound, game::career::Date date) {
    const int restriction = plan ? plan->restriction : 0;
    plan = std::make_unique<game::career::Hosting>(bound, date);
    plan->restriction = restriction;
}

// The career is kept as a pointer and has to stay alive while the pages are used. A restriction
// kind chosen in an earlier plan carries over.
void CareerHostScreens::begin(game::career::Career& bound, game::career::Date date) {
    career = &bound;
    restart(bound, date);
}

void CareerHostScreens::colour(play::FrontEndWindow& window, const std::string& id, std::uint32_t argb) {
    window.screen->setTextColour(id, careerColour(argb).data());
}

// The district is found through the label of the first circuit in the host crew's file. A crew
// without circuits gets the name of district 0, which avoids calling front on an empty list.
std::string CareerHostScreens::districtName() const {
    const auto& circuits = career->crewData(plan->district).file.circuits;
    return careerDistrictName(lines, *career->data,
                              circuits.empty() ? 0 : career->data->districtOf(circuits.front().label));
}

std::string CareerHostScreens::hostCrewName() const {
    return plan->district == 0 && !career->crewName.empty() ? career->crewName : line(kCrewNames + plan->district);
}

void CareerHostScreens::showMoney(play::FrontEndWindow& window) {
    window.screen->setText("CASH", careerMoney(career->state.player.money));
}

void CareerHostScreens::showAttendance(play::FrontEndWindow& window, bool warn) {
    window.screen->setText("ATTENDANCE", std::to_string(plan->attendance(nullptr)));
    colour(window, "ATTENDANCE", warn ? kWarning : kWhite);
}

void CareerHostScreens::showCosts(play::FrontEndWindow& window, bool moneyShort, bool crewsShort) {
    window.screen->setText("COSTVALUE", careerMoney(plan->trackCost()));
    window.screen->setText("CASHVALUE", careerMoney(career->state.player.money));
    colour(window, "CASHVALUE", moneyShort ? kWarning : kWhite);
    showAttendance(window, crewsShort);
}

// `check` runs only on Select, so the route test and its log entry happen per key press. The
// refusal is stored before kRefused goes back, ready for refusalText.
int CareerHostScreens::selectOrBack(frontend::UiCode code, frontend::UiSounds& sounds, int next,
                                    const std::function<int()>& check) {
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        const int e = check();
        if (e == 0)
            return next;
        refuse(e);
        return kRefused;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kLeave;
    }
    return kStay;
}

void CareerHostScreens::refuse(int error) {
    refusal = error == kNoCar ? kNoFittingCar : error == kUnraceableRoute ? kRouteRefusal : kRefusals + error;
}

int CareerHostScreens::summaryError() const {
    return plan->attendance(nullptr) < 2 ? kTooFewCrews : plan->finalError();
}

int CareerHostScreens::bookingError(int error) const {
    if (error != 0)
        return error;
    static const char* const kKindNames[] = {"point-to-point", "circuit", "sprint"};
    const game::career::Hosting& p = *plan;
    // Without a route there is nothing to test, so the fault is worded here. The clamp keeps the
    // table index within 0 to 2; a circuit, kind 4, takes entry 1. The route index counts from
    // zero and is reported from one.
    const std::string fault =
        p.hasRoute() ? careerRouteFault(gameFolder, p.route().route, p.routeLine())
                     : std::string("the crew's file lists no ") + kKindNames[std::clamp(p.raceKind, kPointToPoint, kSprint) - kPointToPoint] +
                           " route " + std::to_string(p.routeIndex + 1);
    if (fault.empty())
        return 0;
    // Refused before anything is paid or booked, as a plan the player cannot pay for is.
    core::log(3, "career host: the race planned for " + careerDate(p.date, lines) + " in the district of crew " +
                     std::to_string(p.district) + " (" + hostCrewName() + ") cannot be booked: " + fault);
    return kUnraceableRoute;
}

// ---- The set-up page ----

void CareerHostScreens::openSetup(play::FrontEndWindow& window) {
    if (!plan)
        return;
    // Every setting but the restriction kind starts again from the career's defaults.
    restart(*career, plan->date);
    if (!setupFocus)
        setupFocus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    showMoney(window);
    showMap(window, false);
    showSetup(window);
}

// Rewrites the whole page from the plan, since one change can alter the error and with it the
// colours of other lines. meetError gives one error at a time: 1 colours the location, 2 the cash
// and 5 the car rules.
void CareerHostScreens::showSetup(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    const game::career::Hosting& p = *plan;
    const int e = p.meetError();
    screen.setText("TYPETEXT", line(kKinds + p.meetKind));

    screen.setText("LOCATIONTEXT", hostCrewName() + " (" + districtName() + ")");
    colour(window, "LOCATIONTEXT", e == kNoRight ? kWarning : kWhite);

    screen.setText("BHPTEXT", line(kClasses + p.carClass) + " (" + std::to_string(careerClassLow(p.carClass)) + " - " +
                                  std::to_string(careerClassHigh(p.carClass)) + line(kBhp) + ")");
    screen.setText("CRITERIATYPETEXT", line(kRestrictions + p.restriction));
    if (p.restriction == 2)
        screen.setText("CRITERIATEXT", careerMakeName(lines, *career->data, p.make));
    else if (p.restriction == 1)
        screen.setText("CRITERIATEXT", careerCountryName(lines, *career->data, p.country));
    else
        screen.setText("CRITERIATEXT", line(kNoRestriction));
    const std::uint32_t rules = e == kNoCar ? kRuleWarning : kWhite;
    colour(window, "BHPTEXT", rules);
    colour(window, "CRITERIATYPETEXT", rules);
    // Without a restriction the criterion has nothing to choose, so it stays dimmed even when the
    // other rules turn to the warning colour.
    colour(window, "CRITERIATEXT", p.restriction != 0 ? rules : kFixed);

    showCosts(window, e == kNoMoney, p.attendance(nullptr) < 2);
    highlight(window, *setupFocus);
}

int CareerHostScreens::stepSetup(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!plan || !setupFocus)
        return kStay;
    if (isDirection(code)) {
        if (setupFocus->step(code))
            showSetup(window);
        return kStay;
    }
    if (const int step = sideStep(code); step != 0) {
        sounds.play("CLICK");
        const Adjustable* focused = focusedSetting(*setupFocus, kSetupButtons);
        if (focused)
            plan->change(focused->setting, step);
        showSetup(window);
        if (focused && focused->setting == Setting::district)
            showMap(window, false);
        return kStay;
    }
    return selectOrBack(code, sounds, kNext, [&] { return plan->meetError(); });
}

// ---- The race page ----

void CareerHostScreens::openRace(play::FrontEndWindow& window) {
    if (!plan)
        return;
    plan->startRace();
    if (!raceFocus)
        raceFocus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    showMoney(window);
    showMap(window, true);
    showRace(window);
}

void CareerHostScreens::showRace(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    game::career::Hosting& p = *plan;
    const bool sprint = p.raceKind == kSprint;
    screen.setText("TYPETEXT", line(kKinds + p.raceKind));
    screen.setText("ROUTETEXT", routeText(true));
    colour(window, "ROUTETEXT", sprint ? kFixed : kWhite);

    // Laps count for a circuit only; another kind is run once. The length shown is the whole race:
    // 3 laps of 5 km read "3 (15.0km)", or "3 (9.4m)" in miles, from 15 * 0.625 = 9.375.
    const int laps = p.raceKind == kCircuit ? p.laps() : 1;
    float length = p.routeKm() * static_cast<float>(laps);
    char text[64];
    if (miles)
        std::snprintf(text, sizeof text, "%d (%.1fm)", laps, static_cast<double>(length * kMilesPerKm));
    else
        std::snprintf(text, sizeof text, "%d (%.1fkm)", laps, static_cast<double>(length));
    screen.setText("LAPSTEXT", text);
    colour(window, "LAPSTEXT", p.raceKind == kCircuit ? kWhite : kFixed);

    // Applied whenever the page is drawn and ahead of the text, prizes and costs below, so a step
    // on "Crewnum" in a sprint is undone before it can show.
    if (sprint)
        p.carsPerCrew = 1;
    screen.setText("NUMCREWTEXT", line(kCrewCounts + p.carsPerCrew));
    colour(window, "NUMCREWTEXT", sprint ? kFixed : kWhite);

    const std::array<std::int32_t, 3> prizes = p.prizes();
    for (int n = 1; n <= 3; ++n)
        screen.setText("PRIZEMONEYTEXT" + std::to_string(n), std::to_string(n) + line(kOrdinals + n) + " $" +
                                                                 core::withThousands(prizes[static_cast<std::size_t>(n - 1)]));
    showCosts(window, p.raceError() == kNoMoney, p.attendance(nullptr) < 2);
    highlight(window, *raceFocus);
}

int CareerHostScreens::stepRace(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!plan || !raceFocus)
        return kStay;
    if (isDirection(code)) {
        if (raceFocus->step(code))
            showRace(window);
        return kStay;
    }
    if (const int step = sideStep(code); step != 0) {
        sounds.play("CLICK");
        const int route = plan->routeIndex;
        if (const Adjustable* focused = focusedSetting(*raceFocus, kRaceButtons))
            plan->change(focused->setting, step);
        showRace(window);
        if (plan->routeIndex != route)
            showMap(window, true);
        return kStay;
    }
    return selectOrBack(code, sounds, kNext, [&] { return bookingError(plan->raceError()); });
}

// ---- The summary ----

void CareerHostScreens::openSummary(play::FrontEndWindow& window) {
    if (!plan)
        return;
    showMoney(window);
    showMap(window, true);
    showSummary(window);
}

void CareerHostScreens::showSummary(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    const game::career::Hosting& p = *plan;
    const int e = summaryError();
    screen.setText("LOCATION", districtName());
    screen.setText("EVENT", line(kKinds + p.meetKind));
    screen.setText("RACE1TYPE", line(kKinds + p.raceKind));
    screen.setText("RACE1ROUTE", routeText(false));
    screen.setText("RACE1LAPS", p.raceKind == kCircuit ? std::to_string(p.laps()) : std::string("-"));
    screen.setText("RACE1NUMCREW", std::to_string(p.carsPerCrew));
    const std::array<std::int32_t, 3> prizes = p.prizes();
    // The ids are "RACE1" followed by the place. A prize of 2750 reads "$2k" and one of 750 reads
    // "$750".
    const char* const places[] = {"RACE11ST", "RACE12ND", "RACE13RD"};
    // Whole thousands, rounded down; a prize below a thousand would read "$0k" and shows whole.
    for (std::size_t n = 0; n < 3; ++n)
        screen.setText(places[n], prizes[n] > -1000 && prizes[n] < 1000 ? "$" + std::to_string(prizes[n])
                                                                         : "$" + std::to_string(prizes[n] / 1000) + "k");
    // summaryError stops at too few crews, so the cash stays white then even if it would not cover
    // the meeting.
    showCosts(window, e == kNoMoney, e == kTooFewCrews);
}

int CareerHostScreens::stepSummary(play::FrontEndWindow&, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!plan)
        return kStay;
    return selectOrBack(code, sounds, kCreate, [&] { return bookingError(summaryError()); });
}

// ---- Texts, the map and the event ----

std::string CareerHostScreens::routeText(bool longForm) const {
    if (!plan)
        return {};
    const std::string reverse = longForm ? " (" + line(kReversed) + ")" : std::string(" R");
    const int k = plan->routeIndex;
    // A point-to-point race has a single route number, and a higher index only means reversed. For
    // other kinds index 2 reads "3", while index 5 is 5 - 4 + 1, route 2 reversed.
    if (plan->raceKind == kPointToPoint)
        return k <= 0 ? "1" : "1" + reverse;
    return k < kForwardRoutes ? std::to_string(k + 1) : std::to_string(k - kForwardRoutes + 1) + reverse;
}

void CareerHostScreens::showMap(play::FrontEndWindow& window, bool withRoute) {
    if (!map) {
        // A game folder whose map archives cannot be opened plans without the map.
        try {
            // Made on first use. After a failure `map` stays null, so the next call tries again.
            map = std::make_unique<play::RoutePreview>(device, gameFolder, widescreen);
        } catch (const std::exception& e) {
            core::log(2, std::string("host route map: ") + e.what());
            return;
        }
    }
    std::string name;
    if (withRoute && plan) {
        // Looking up the route may throw; the name then stays empty, nothing is loaded and the
        // page still opens.
        try {
            name = careerRouteName(plan->route().route);
        } catch (const std::exception& e) {
            core::log(2, std::string("host route map: ") + e.what());
        }
        if (!name.empty())
            map->load({name});
    }
    map->select(name);
    // The callback runs later, at draw time, so it tests `map` again: releaseViews may have
    // destroyed it by then. It also holds `this`, which must outlive the view's use.
    window.screen->setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (map)
            map->draw(target, rect);
    });
}

std::string CareerHostScreens::cost() const {
    return plan ? careerMoney(plan->trackCost()) : std::string();
}

int CareerHostScreens::create() {
    return plan ? plan->create() : -1;
}

void CareerHostScreens::animate(float dt) {
    if (map)
        map->step(dt);
}

// Drops the map view alone; the plan and both focuses stay, and the next showMap builds the view
// again.
void CareerHostScreens::releaseViews() {
    map.reset();
}

}  // namespace tarnvale
