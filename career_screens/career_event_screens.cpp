/*
 * Takes the player through one career meeting at a time: its page, the choice of drivers and cars,
 * the race hand-off and the results. The `open` methods fill a page, the `show` methods redraw
 * what a choice changes, and the `step` methods turn an input code into a choice or a return code
 * for the caller to act on. The pages share the `meeting` that `begin` makes. `buildRace` derives
 * `race` from it, `raceEnded` turns that into `result`, and `openResults` books the winnings once,
 * so the calls depend on one another in that order.
 */
#include "career_screens/career_event_screens.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "career/advice.h"
#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_flyer.h"
#include "career_screens/career_route.h"
#include "career_screens/career_text.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/numbered_list.h"
#include "session/race_time.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// `beginIntro` indexes the career's events up to this count, so the event list must hold at least
// as many entries.
constexpr int kEventSlots = 30;
// The driver page numbers its widgets from 1 to this, while the slots kept in `chosenDrivers`
// count from 0.
constexpr int kMaxSlots = 4;
constexpr float kCountDelay = 3.0f;
// The share is taken of the whole winnings, not of what is left, so the count is even: winnings of
// 2000 move 100 per step and are done in about 20 steps, whatever the frame time.
constexpr float kCountShare = 0.05f;
constexpr int kDriveLine = 1830;

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The value must be in the list, because erasing at the end iterator is undefined. Callers test
// with `contains` first. Only the first match goes, and the rest keep their order.
void remove(std::vector<int>& list, int value) {
    list.erase(std::find(list.begin(), list.end(), value));
}

// The route line of the host crew's file that the event was drawn from, by the event's kind, or
// empty: it names the route when the route list has no name for its number.
std::string crewRouteOf(const game::career::Career& career, const game::career::Event& e) {
    if (e.hostCrew >= game::career::kCrewCount)
        return {};
    const assets::CrewFile& file = career.crewData(e.hostCrew).file;
    // Kinds 2, 3 and 5 have lists of their own, and the remaining kinds share the circuits.
    // `routeIndex` counts from 0 within the chosen list, so kind 5 with index 2 reads the third
    // sprint; an index outside the list gives an empty string.
    const std::vector<assets::CareerRoute>& list = e.kind == 2   ? file.cruises
                                                   : e.kind == 3 ? file.pointToPoints
                                                   : e.kind == 5 ? file.sprints
                                                                 : file.circuits;
    return e.routeIndex >= 0 && static_cast<std::size_t>(e.routeIndex) < list.size()
               ? list[static_cast<std::size_t>(e.routeIndex)].route
               : std::string();
}

}  // namespace

CareerEventScreens::CareerEventScreens(gfx::Device& device, std::string gameFolder,
                                       const std::vector<std::string>& lines, bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(lines), widescreen(widescreen) {}

std::string CareerEventScreens::line(int i) const {
    return careerLine(lines, i);
}

// Dereferences `meeting` without a test, so a caller has to make sure that `begin` has run. The
// page methods do this with their early returns.
const game::career::Event& CareerEventScreens::event() const {
    return meeting->meetingEvent();
}

// Prefers the display name of the car's definition, then the name in the career's car table, then
// the bare id. An index outside the garage gives an empty name.
std::string CareerEventScreens::carName(int garageIndex) const {
    const auto& garage = career->state.garage;
    if (garageIndex < 0 || static_cast<std::size_t>(garageIndex) >= garage.size())
        return {};
    const std::string id = garage[static_cast<std::size_t>(garageIndex)].id();
    // Model 0 is treated as no match: the entry is looked up all the same, but the id is returned
    // in place of its name.
    const std::int32_t model = career->data->carIndex(id);
    const game::career::CareerCar& car = career->data->cars[static_cast<std::size_t>(model)];
    if (model != 0 && car.def != nullptr)
        return car.def->displayName;
    return model != 0 ? car.name : id;
}

// ---- The meeting page ----

void CareerEventScreens::begin(game::career::Career& newCareer, int slot) {
    // Only the address is kept, so the career must outlive its use by these screens.
    career = &newCareer;
    meeting = std::make_unique<game::career::Meeting>(newCareer, slot);
    eventIndex = slot;
    chosenCars.clear();
    // A race built for a meeting that was never raced goes with it.
    race.reset();
    // `openResults` pays only while this is false, so a flag left over from an earlier meeting
    // would withhold the next winnings.
    paid = false;
}

// Sets up the career's first race without the driver and car pages: driver slot 0 in garage car 0,
// which is why an empty garage is turned down at the start. False means that the race was not set
// up.
bool CareerEventScreens::beginIntro(game::career::Career& newCareer) {
    if (newCareer.state.player.intro == 0 || newCareer.state.garage.empty())
        return false;
    // The search does not stop at a match, so the last one wins: if slots 3 and 7 both fit, 7 is
    // taken.
    int found = -1;
    for (int slot = 0; slot < kEventSlots; ++slot) {
        const game::career::Event& e = newCareer.state.events[static_cast<std::size_t>(slot)];
        // The event must be listed, unfinished, hosted by crew 1 and dated today. Day and month
        // are compared, the year is not.
        if (e.listed != 0 && e.finished == 0 && e.hostCrew == 1 && e.date.day == newCareer.state.date.day &&
            e.date.month == newCareer.state.date.month)
            found = slot;
    }
    if (found < 0)
        return false;
    // A first race that cannot be built is refused as any meeting's is, before the meeting
    // changes anything in the career: the career goes on at the hub.
    if (!raceable(newCareer, newCareer.state.events[static_cast<std::size_t>(found)]))
        return false;
    begin(newCareer, found);
    meeting->enter();
    meeting->setDrivers({0});
    if (!meeting->chooseCars({0}))
        return false;
    // The grid is built from the meeting's drivers and cars, so both have to be set before this.
    meeting->buildGrid();
    meeting->bet.begin(newCareer, 1, game::career::SideBet::By::rivalChallenge);
    return true;
}

// Answers true at most once per opening of a meeting whose race kind is 2. `openMeeting` clears
// the flag, so reopening the page lets the question come up again.
bool CareerEventScreens::askTutorial() {
    if (!meeting || tutorialAsked)
        return false;
    if (event().raceKind != 2)
        return false;
    tutorialAsked = true;
    return true;
}

void CareerEventScreens::openMeeting(play::FrontEndWindow& window) {
    tutorialAsked = false;
    if (!meeting)
        return;
    scene::UiScreen& screen = *window.screen;
    game::career::advice::meetingOpened(*career, eventIndex);
    fillCareerFlyer(window, *career, lines, event());
    screen.setText("CASH", careerMoney(career->state.player.money));
    meetingPanel(window);
    screen.setText("DATE", careerDate(career->state.date, lines));

    const int kind = event().raceKind;
    // Items and captions are filled side by side by `add`, so that the entry the menu selects and
    // the text drawn for it share an index.
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    auto add = [&](const std::string& caption, const char* action) {
        items.push_back({caption, 0.0f, action, -1, true});
        captions.push_back(caption);
    };
    if (meeting->canEnter()) {
        const int enterLine = kind == 0 ? 1923 : kind == 2 ? 1922 : kind == 5 ? 1924 : 1925;
        add(line(enterLine), "enter");
    }
    // Entering and watching are tested separately, so the menu may end up with two entries, one or
    // none.
    if (meeting->canWatch())
        add(line(kind == 5 ? 1927 : 1928), "watch");
    scene::UiScreen::State& menuState = screen.state("RACEMENU");
    menuState.itemsSet = true;
    menuState.items = captions;
    if (frontend::Menu* menu = window.menus->find("RACEMENU")) {
        menu->setItems(std::move(items));
        menu->select(0);
    }
}

void CareerEventScreens::meetingPanel(play::FrontEndWindow& window) {
    if (!meeting)
        return;
    scene::UiScreen& screen = *window.screen;
    const game::career::Event& e = event();
    const int crew = e.hostCrew;
    screen.setTexture("CREWLOGO", career->crewLogo(crew));
    screen.setTexture("CD_LEADER", careerLeaderTexture(career, crew));
    screen.setText("CREW", crew == 0 && !career->crewName.empty() ? career->crewName : line(117 + crew));

    // The event's `district` serves as a crew number here, capped at 8. The place name then comes
    // from the first circuit in that crew's file, and a file without circuits falls back to
    // district 0.
    const int territory = std::min<int>(e.district, 8);
    const auto& circuits = career->crewData(territory).file.circuits;
    const int district = circuits.empty() ? 0 : career->data->districtOf(circuits.front().label);
    screen.setText("LOCATION", careerDistrictName(lines, *career->data, district));
    screen.setText("PRIZE", " " + (e.prizes[0] != 0 ? careerMoney(e.prizes[0]) : line(432)));

    const int shown = e.kind;
    const int index = e.routeIndex;
    std::string label;
    if (shown == 0 || shown == 4)
        label = index < 4 ? std::to_string(index + 1) : std::to_string(index - 3) + " " + line(127);
    else if (shown == 5)
        label = line(600);
    else if (shown == 3)
        label = index > 0 ? line(601) + " " + line(127) : line(601);
    else if (shown == 2)
        label = line(599);
    screen.setText("ROUTETXT", " " + label);

    const std::string route = careerRouteName(e.route);
    // The preview stays from earlier openings, so its camera glides on from where it was. A
    // route without a name has no model to look for.
    if (!routePreview)
        routePreview = std::make_unique<play::RoutePreview>(device, gameFolder, widescreen);
    if (!route.empty())
        routePreview->load({route});
    // Called for an empty name too, so that the selection follows the event even when nothing was
    // loaded for it.
    routePreview->select(route);
    // The callback holds `this`, so these screens must outlive the window's use of the view. It
    // tests the pointer at each draw because `releaseViews` can drop the preview while the
    // callback is still registered.
    screen.setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (routePreview)
            routePreview->draw(target, rect);
    });
}

void CareerEventScreens::stepMap(float dt) {
    if (routePreview)
        routePreview->step(dt);
}

std::string CareerEventScreens::feeText() const {
    return meeting ? careerMoney(event().fee) : std::string();
}

bool CareerEventScreens::raceable() const {
    return meeting && raceable(*career, event());
}

// Takes the career and event as arguments so that `beginIntro` can ask before any meeting exists.
// An empty fault text means the route can be raced; otherwise the reason goes to the log and the
// answer is false.
bool CareerEventScreens::raceable(const game::career::Career& owner, const game::career::Event& e) const {
    const std::string fault = careerRouteFault(gameFolder, e.route, crewRouteOf(owner, e));
    if (fault.empty())
        return true;
    const std::string host = line(108 + e.hostCrew);
    core::log(3, "career race: the meeting of " + careerDate(e.date, lines) + " hosted by crew " +
                     std::to_string(e.hostCrew) + (host.empty() ? "" : " (" + host + ")") + " cannot start: " + fault);
    return false;
}

bool CareerEventScreens::enter() {
    return meeting && meeting->enter();
}

// Only reads the event's flags, any one of which is enough, and changes nothing. The leaving
// itself is done by `leave`.
bool CareerEventScreens::leaveCostsRespect() const {
    if (!meeting)
        return false;
    const game::career::Event& e = event();
    return e.leaderRace != 0 || e.pinkSlip != 0 || e.challenge != 0;
}

void CareerEventScreens::leave() {
    if (meeting)
        meeting->leave();
}

// ---- The driver page ----

void CareerEventScreens::openDrivers(play::FrontEndWindow& window) {
    if (!meeting)
        return;
    // Every opening starts from an empty choice, so coming back to this page means picking the
    // drivers again.
    chosenDrivers.clear();
    scene::UiScreen& screen = *window.screen;
    screen.setText("CASH", careerMoney(career->state.player.money));
    screen.setText("DATE", careerDate(career->state.date, lines));
    screen.setText("BACK_TEXT", line(1724));
    // Made afresh from the screen's window at each opening. `showDrivers` and `stepDrivers` do
    // nothing until it exists.
    focus = std::make_unique<frontend::ButtonFocus>(screen.window);
    const int crewSize = career->state.player.memberCount;
    for (int d = 1; d <= kMaxSlots; ++d) {
        const std::string value = numbered("DRIVER", d, "VALUE");
        // Everything in the slot is hidden first and only the parts of a present crew member are
        // shown again, so a smaller crew leaves nothing behind from an earlier opening. The
        // selection marks are left to `showDrivers`.
        for (const std::string& id :
             {value, numbered("SELECTION", d), numbered("BORDER", d), numbered("CREWPIC", d), numbered("DRIVER", d)})
            screen.setVisible(id, false);
        // The focus keeps its own hidden state apart from the screen's, so an absent member's
        // button has to be hidden in both.
        focus->setHidden(value, d > crewSize);
        if (d > crewSize)
            continue;
        const auto& name = career->state.crews[0].memberNames[static_cast<std::size_t>(d - 1)];
        // The name sits in a fixed array. Searching for the terminator within its bounds also
        // handles a name that fills the array and has none.
        screen.setText(value, std::string(name.data(), std::find(name.begin(), name.end(), '\0')));
        screen.setVisible(value, true);
        screen.setVisible(numbered("BORDER", d), true);
        const std::string picture = numbered("CREWPIC", d);
        screen.setTexture(picture, careerMateTexture(career->state.player.members[static_cast<std::size_t>(d - 1)]));
        screen.setVisible(picture, true);
    }
    screen.setText("TYPE", line(491 + event().carsPerCrew));
    focus->focus("DRIVER1VALUE");
    showDrivers(window);
}

// Redraws the page from `chosenDrivers` and the focus. It has to run after either of them changes,
// as neither updates the screen by itself.
void CareerEventScreens::showDrivers(play::FrontEndWindow& window) {
    if (!meeting || !focus)
        return;
    scene::UiScreen& screen = *window.screen;
    const int need = event().carsPerCrew;
    const int chosen = static_cast<int>(chosenDrivers.size());
    // Shows how many drivers are still to be picked: with three needed and one chosen, the text
    // ends in 2.
    screen.setText("CHOOSE", line(1790) + std::to_string(need - chosen));
    screen.setVisible("FINISHED", chosen == need);
    focus->setHidden("FINISHED", chosen != need);
    for (int d = 1; d <= kMaxSlots; ++d)
        screen.setVisible(numbered("SELECTION", d), contains(chosenDrivers, d - 1));
    const std::string& id = focus->current;
    // The seventh character of a driver button's id is its number, so "DRIVER3VALUE" gives '3' and
    // shows panel "3". "FINISHED" gives 'E' there, which falls back to panel "0", as does an id
    // too short to have that character.
    const char c = id.size() > 6 ? id[6] : '0';
    for (const char* panel : {"0", "1", "2", "3", "4"})
        screen.setVisible(panel, false);
    screen.setVisible(c >= '1' && c <= '4' ? std::string(1, c) : std::string("0"), true);
    for (const std::string& button : focus->order)
        screen.setHighlighted(button, focus->focused(button));
}

int CareerEventScreens::stepDrivers(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!meeting || !focus)
        return kDriversStay;
    if (code == frontend::UiCode::Back)
        return kDriversBack;
    // An input that moves the focus is used up here and does not go on to pick anything.
    if (focus->step(code)) {
        sounds.play("SELECT");
        showDrivers(window);
        return kDriversStay;
    }
    if (code != frontend::UiCode::Select)
        return kDriversStay;
    const int need = event().carsPerCrew;
    // Upper case makes the comparisons below independent of how the screen's file spells its ids.
    const std::string id = core::toUpper(focus->current);
    if (id == "FINISHED") {
        if (static_cast<int>(chosenDrivers.size()) == need) {
            sounds.play("CLICK");
            // The slots are passed in the order they were picked, and `openCars` later lays out
            // its driver panels in the order of the meeting's list.
            meeting->setDrivers(chosenDrivers);
            return kDriversSet;
        }
        sounds.play("NO");
        return kDriversStay;
    }
    // Only the crew slots' own buttons pick a driver: "DRIVER" d "VALUE", d within the crew.
    const int crewSize = career->state.player.memberCount;
    // Stays -1 when the focused button is not one of the crew's. "DRIVER2VALUE" becomes slot 1.
    int slot = -1;
    for (int d = 1; d <= std::min(crewSize, kMaxSlots); ++d)
        if (id == numbered("DRIVER", d, "VALUE"))
            slot = d - 1;
    if (slot < 0)
        return kDriversStay;
    // A second press on a chosen driver takes the choice back. This is tested before the limit, so
    // that it still works when the selection is full.
    if (contains(chosenDrivers, slot)) {
        sounds.play("CLICK");
        remove(chosenDrivers, slot);
    } else if (static_cast<int>(chosenDrivers.size()) < need) {
        sounds.play("CLICK");
        chosenDrivers.push_back(slot);
        if (static_cast<int>(chosenDrivers.size()) == need) {
            // `showDrivers` would unhide the button as well, but only after the focus has been
            // moved. Doing it here makes the button available before the focus goes to it.
            focus->setHidden("FINISHED", false);
            focus->focus("FINISHED");
        }
    } else {
        sounds.play("NO");
    }
    showDrivers(window);
    return kDriversStay;
}

// ---- The car page ----

void CareerEventScreens::openCars(play::FrontEndWindow& window) {
    if (!meeting)
        return;
    chosenCars.clear();
    scene::UiScreen& screen = *window.screen;
    if (!turntable)
        turntable = std::make_unique<play::TurntableView>(device, gameFolder, widescreen);
    screen.setView("CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (turntable)
            turntable->draw(target, rect);
    });
    turntable->restart();
    // Forgetting the shown car makes the next `stepCars` put the highlighted one on the restarted
    // turntable, even if it is the same car as before.
    shownCar.clear();
    const int need = event().carsPerCrew;
    for (int i = 1; i <= 3; ++i) {
        for (const char* word : {"CREWMATE", "BORDER", "CREWBG", "DRIVER", "CAR", "SELECTION"})
            screen.setVisible(numbered(word, i), i <= need);
        if (i > need)
            continue;
        // Panel 1 takes the first of the meeting's drivers, and so on. A panel with no driver
        // behind it uses slot 0, and the clamp keeps the slot within the four crew places.
        int slot = static_cast<std::size_t>(i - 1) < meeting->drivers.size()
                       ? meeting->drivers[static_cast<std::size_t>(i - 1)]
                       : 0;
        slot = std::clamp(slot, 0, 3);
        const int mate = career->state.player.members[static_cast<std::size_t>(slot)];
        screen.setTexture(numbered("CREWMATE", i), careerMateTexture(mate));
        const auto& mates = career->data->mates;
        screen.setText(numbered("DRIVER", i),
                       mate >= 0 && static_cast<std::size_t>(mate) < mates.size()
                           ? mates[static_cast<std::size_t>(mate)].name
                           : std::string());
        screen.setText(numbered("CAR", i), "");
    }
    screen.setText("BACK_TEXT", line(career->state.player.memberCount == 1 ? 1724 : 1953));
    // The cursor has to be reset before `showCars`, which otherwise keeps the entry that was
    // selected.
    if (frontend::Menu* menu = window.menus->find("CARMENU"))
        menu->select(0);
    showCars(window);
}

// Rebuilds the whole car menu, because choosing or repairing a car changes its caption and whether
// the last entry is enabled.
void CareerEventScreens::showCars(play::FrontEndWindow& window) {
    if (!meeting)
        return;
    scene::UiScreen& screen = *window.screen;
    const int need = event().carsPerCrew;
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    for (const int g : meeting->eligible) {
        // Marks build up around the name: " (D)" for a car that needs repair, " (P)" from four
        // prototype parts on, and a leading "* " once it is chosen.
        std::string caption = carName(g);
        if (meeting->needsRepair(g))
            caption += " (D)";
        if (g >= 0 && static_cast<std::size_t>(g) < career->state.garage.size() &&
            game::career::prototypeParts(career->state.garage[static_cast<std::size_t>(g)].parts, *career->data) >= 4)
            caption += " (P)";
        if (contains(chosenCars, g))
            caption = "* " + caption;
        // The garage index travels in the item's float value, and `stepCars` casts it back. It is
        // an index into the garage, not the position in the menu.
        items.push_back({caption, static_cast<float>(g), "car", -1, true});
        captions.push_back(caption);
    }
    const bool complete = static_cast<int>(chosenCars.size()) == need;
    // The closing entry is told apart by its action "ok", not by its value, and is enabled only
    // when exactly the needed number of cars is chosen.
    items.push_back({line(29), 999.0f, "ok", -1, complete});
    captions.push_back(line(29));
    scene::UiScreen::State& menuState = screen.state("CARMENU");
    menuState.itemsSet = true;
    menuState.items = captions;
    if (frontend::Menu* menu = window.menus->find("CARMENU")) {
        // Read before the items are replaced, so the cursor can return to the same entry. Once the
        // choice is complete it jumps to the closing entry instead.
        const int selected = menu->selected;
        const int last = static_cast<int>(items.size()) - 1;
        menu->setItems(std::move(items));
        menu->select(complete ? last : selected);
    }
    for (int i = 1; i <= 3; ++i)
        screen.setText(numbered("CAR", i), static_cast<std::size_t>(i - 1) < chosenCars.size()
                                                ? carName(chosenCars[static_cast<std::size_t>(i - 1)])
                                                : std::string());
}

int CareerEventScreens::stepCars(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!meeting)
        return kCarsStay;
    frontend::Menu* menu = window.menus->find("CARMENU");
    const frontend::MenuItem* item = menu != nullptr ? menu->selectedItem() : nullptr;
    // The highlighted car's view and figures are brought up to date on each step, before the input
    // is looked at, so they follow the cursor without a key press.
    if (item != nullptr && core::equalsIgnoringCase(item->action, "car")) {
        const int g = static_cast<int>(item->value);
        if (g >= 0 && static_cast<std::size_t>(g) < career->state.garage.size()) {
            const game::career::CarRecord& car = career->state.garage[static_cast<std::size_t>(g)];
            const std::string id = car.id();
            // The garage index is part of the key because two cars may share an id but differ in
            // parts and look. Without it, moving from one to the other would leave the first on
            // the turntable.
            const std::string key = id + "/" + std::to_string(g);
            if (turntable && key != shownCar) {
                shownCar = key;
                turntable->show(id, game::career::recordLook(car, *career->data));
            }
            window.screen->setText("BHP", std::to_string(static_cast<int>(car.power)));
            const std::int32_t model = career->data->carIndex(id);
            window.screen->setText(
                "DRIVE", line(kDriveLine + career->data->cars[static_cast<std::size_t>(model)].cornering));
        }
    }
    if (code == frontend::UiCode::Back)
        return kCarsBack;
    if (code == frontend::UiCode::Select2) {
        // The spec sheet waits until the turntable has the highlighted car.
        if (item == nullptr || !turntable || turntable->wanted)
            return kCarsStay;
        sounds.play("CLICK");
        if (!core::equalsIgnoringCase(item->action, "car"))
            return kCarsStay;
        // Left for the caller, which gets the garage index of the car to show together with
        // `kCarsSpec`.
        specCar = static_cast<int>(item->value);
        return kCarsSpec;
    }
    if (code != frontend::UiCode::Select || item == nullptr)
        return kCarsStay;
    if (core::equalsIgnoringCase(item->action, "ok")) {
        if (!item->enabled)
            return kCarsRefused;
        // A complete selection can still be turned down by the meeting, and the caller then gets
        // the same code as for a disabled entry.
        return meeting->chooseCars(chosenCars) ? kCarsSet : kCarsRefused;
    }
    const int g = static_cast<int>(item->value);
    sounds.play("CLICK");
    // Taking a car back is tested first, so it works with a full selection. Once the limit is
    // reached, a further sound car is not added.
    if (contains(chosenCars, g)) {
        remove(chosenCars, g);
    } else if (meeting->needsRepair(g)) {
        // Remembered for `repairCost` and `repair`, which the caller uses after either repair
        // code. A cost equal to the player's money still counts as affordable: only a higher one
        // gives `kCarsRepairNoCash`.
        repairCar = g;
        return meeting->repairCostOf(g) > static_cast<float>(career->state.player.money) ? kCarsRepairNoCash
                                                                                          : kCarsRepair;
    } else if (static_cast<int>(chosenCars.size()) < event().carsPerCrew) {
        chosenCars.push_back(g);
    }
    showCars(window);
    return kCarsStay;
}

int CareerEventScreens::repairCost() const {
    if (!meeting || repairCar < 0)
        return 0;
    // The fraction is dropped, so a cost of 250.75 is given as 250.
    return static_cast<int>(meeting->repairCostOf(repairCar));
}

// Repairs the remembered car and forgets it, so a repeated call repairs nothing more. The car is
// not chosen by this: the player still has to select it in the redrawn menu.
void CareerEventScreens::repair(play::FrontEndWindow& window) {
    if (meeting && repairCar >= 0)
        meeting->repair(repairCar);
    repairCar = -1;
    showCars(window);
}

void CareerEventScreens::stepViews(play::FrontEndWindow& window, float dt) {
    if (!turntable)
        return;
    // Stepped before the alpha is set, so the box matches the new fade: a fade of 0.25 gives the
    // box an alpha of 0.75.
    turntable->step(dt);
    // The box covers the view while the car is faded out and clears as the new car turns in.
    window.screen->setAlpha("FADEBOX", 1.0f - turntable->fade);
}

// ---- The race hand-off ----

void CareerEventScreens::buildRace() {
    if (!meeting)
        return;
    // The settings come from starting the meeting's race, and the race is then built from the same
    // meeting, so drivers, cars and grid must be settled by now.
    const game::career::Meeting::RaceSettings settings = meeting->startRace();
    const std::vector<std::string> routes = assets::readRouteList();
    race = std::make_unique<game::career::CareerRace>(game::career::careerRace(*career, *meeting, settings, routes));
    core::log(1, "career race: " + race->spec.type + " " + race->spec.location + ", " +
                     std::to_string(race->entries.size()) + " cars");
    // Cleared first, so that a meeting without a respect contest does not keep the one made for an
    // earlier race.
    respect.reset();
    if (game::career::RaceRespect::runs(*meeting))
        respect = std::make_shared<game::career::RaceRespect>(*career, *meeting, lines, career->playerName);
}

// Undoes the hand-off when the race could not start: the race is dropped and the meeting gives
// back what was paid. True means that there was a race to undo.
bool CareerEventScreens::raceNeverRan() {
    if (!meeting || !race)
        return false;
    // Dropped before anything is given back, so a second call finds no race and returns nothing
    // twice.
    race.reset();
    respect.reset();
    const game::career::Meeting::Paid back = meeting->giveBack();
    std::string given;
    // Puts a comma between parts but not before the first, as in "the entry fee $500, the car
    // staked on the pink slip".
    const auto add = [&given](const std::string& part) { given += (given.empty() ? "" : ", ") + part; };
    if (back.fee > 0)
        add("the entry fee $" + core::withThousands(back.fee));
    if (back.stake > 0)
        add("the side bet's stake $" + core::withThousands(back.stake));
    if (back.slipStakes > 0)
        add("the slip stakes $" + core::withThousands(back.slipStakes));
    if (back.pinkSlip)
        add("the car staked on the pink slip");
    const game::career::Event& e = event();
    core::log(1, "career race: the meeting of " + careerDate(e.date, lines) + " hosted by crew " +
                     std::to_string(e.hostCrew) + " never raced, its race could not start; given back: " +
                     (given.empty() ? std::string("nothing was paid") : given));
    return true;
}

// Returns a position among the race's entries, not in the meeting's grid; `gridSlots` maps the
// first to the second. With slots {2, 0, 1} and no stakes the pole car is entry 1. Without a race,
// or without a match, the answer is 0.
int CareerEventScreens::spectated() const {
    if (!meeting || !race)
        return 0;
    const std::size_t count = std::min(race->entries.size(), race->gridSlots.size());
    // The camera follows the first car of a crew the player has staked on, else the pole car.
    for (std::size_t i = 0; i < count; ++i) {
        const int g = race->gridSlots[i];
        if (g < 0 || static_cast<std::size_t>(g) >= meeting->grid.size())
            continue;
        const int crew = meeting->grid[static_cast<std::size_t>(g)].crew;
        if (crew >= 0 && crew < game::career::kCrewCount && meeting->stakes[static_cast<std::size_t>(crew)] > 0)
            return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (race->gridSlots[i] == 0)
            return static_cast<int>(i);
    return 0;
}

void CareerEventScreens::raceEnded(game::career::RaceOutcome outcome,
                                   const std::vector<game::RaceSession::Standing>& standings, float standingsTime) {
    if (!meeting || !race)
        return;
    // The finishes arrive in the order of the race's entries, but the result needs them in the
    // order of the meeting's grid. They are moved aside so that `outcome` can be refilled.
    const std::vector<game::career::DriverFinish> finishes = std::move(outcome.finishes);
    // A grid place that no entry maps to keeps this default finish.
    outcome.finishes.assign(meeting->grid.size(), game::career::DriverFinish{});
    const std::size_t count = std::min({finishes.size(), race->entries.size(), race->gridSlots.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const int g = race->gridSlots[i];
        // With slots {2, 0, 1} the first finish goes to grid place 2, the second to 0 and the
        // third to 1.
        if (g >= 0 && static_cast<std::size_t>(g) < outcome.finishes.size())
            outcome.finishes[static_cast<std::size_t>(g)] = finishes[i];
    }
    // Filled in before the result is made, since the result takes the gap as part of `outcome`.
    outcome.gap = game::career::RaceRespect::gapBeforeFinish(*career, *meeting, standings, standingsTime);
    result = std::make_unique<game::career::RaceResult>(*career, *meeting, outcome);
    // A new result pays its winnings on its first opening.
    paid = false;
    // `playerPlace` counts from 0, so the log adds one.
    core::log(1, "career race: place " + std::to_string(result->playerPlace() + 1) + ", respect gap " +
                     std::to_string(outcome.gap) + " m");
    for (std::size_t i = 0; i < meeting->grid.size(); ++i) {
        if (meeting->grid[i].crew != 0)
            continue;
        const game::career::DriverFinish& finish = outcome.finishes[i];
        char wear[160];
        std::snprintf(wear, sizeof wear, " left with wear: tyres %.6f, brakes %.6f, nitro %.6f",
                      static_cast<double>(finish.tyreWear), static_cast<double>(finish.brakeWear),
                      static_cast<double>(finish.nitroLeft));
        core::log(1, "  crew car " + std::to_string(meeting->grid[i].car) + wear);
    }
    // With the race gone, a second call returns early and cannot replace the result.
    race.reset();
    respect.reset();
}

// ---- The results page ----

void CareerEventScreens::openResults(play::FrontEndWindow& window) {
    if (!result || !meeting)
        return;
    const game::career::Event& e = event();
    // The winnings are booked on the first opening of a result only; a reopening (back from
    // the won car's spec sheet) shows the same figures again.
    if (!paid) {
        paid = true;
        // Read before the payment below, so the page starts at the old balance and `stepResults`
        // counts it up by the winnings.
        cashShown = static_cast<float>(career->state.player.money);
        const int winnings = e.challenge != 0 ? result->payChallenge() : result->payOut();
        winningsLeft = static_cast<float>(winnings);
        countStep = winningsLeft * kCountShare;
        countDelay = kCountDelay;
    }

    std::string logLine = "career results:";
    for (const auto& place : result->places)
        logLine += " crew " + std::to_string(place.crew) + " " + game::formatRaceTime(place.time) + ";";
    logLine += " " + std::to_string(e.crewCount) + " crews";
    core::log(1, logLine);

    scene::UiScreen& screen = *window.screen;
    // Shows as many rows as there are crews and placed results, up to three: four crews with two
    // places give two rows.
    const int rows = std::min({static_cast<int>(e.crewCount), 3, static_cast<int>(result->places.size())});
    for (int r = 1; r <= 3; ++r) {
        for (const char* word : {"CREW", "TIMETITLE", "DRIVERS", "WINNINGS", "POS", "TIME", "BET", "BOX0"})
            screen.setVisible(numbered(word, r), r <= rows);
        // The ids join row and position, so "DRIVER21" is the first name in row 2. They are
        // emptied before unused rows are skipped, so old names do not stay.
        for (int j = 1; j <= 3; ++j)
            screen.setText(numbered("DRIVER", r) + std::to_string(j), "");
        if (r > rows)
            continue;
        const auto& place = result->places[static_cast<std::size_t>(r - 1)];
        screen.setText(numbered("POS", r), std::to_string(r) + line(36 + r));
        screen.setTexture(numbered("CREW", r), career->crewLogo(place.crew));
        const float first = result->places.front().time;
        // The winner's row shows the full time and the others their distance from it: 90 and 92.5
        // seconds give the second row a plus sign and 2.5 seconds.
        screen.setText(numbered("TIME", r),
                       r == 1 ? game::formatRaceTime(place.time) : "+" + game::formatRaceTime(place.time - first));
        int j = 1;
        // Lists up to three drivers of the placed crew in grid order. `j` moves on only when a
        // name is written, so the names fill the positions without gaps.
        for (const auto& entry : meeting->grid) {
            if (j > 3)
                break;
            if (entry.crew == place.crew)
                screen.setText(numbered("DRIVER", r) + std::to_string(j++), entry.name);
        }
        // A crew challenge's lone car is placed first whether or not it passed; the reward shows
        // only for a challenge passed.
        const bool unearned = e.challenge != 0 && !result->challengePassed;
        screen.setText(numbered("BET", r), careerMoney(unearned ? 0 : e.prizes[static_cast<std::size_t>(r - 1)]));
    }
    screen.setText("DATE", careerDate(career->state.date, lines));
    screen.setText("CASH", careerMoney(static_cast<int>(cashShown)));
    screen.setText("TOTALWINNINGS", line(171) + " " + careerMoney(static_cast<int>(winningsLeft)));
    game::career::CarRecord won;
    // Only the answer matters here: it decides whether the button for the won car is shown, and
    // the copied record is not used.
    const bool offered = winningCar(won);
    screen.setVisible("SEL2_BUT", offered);
    screen.setVisible("SEL2_TEXT", offered);
}

// Writes to `out` only when it returns true. No car is offered while the `winAll` flag is set,
// without a result, or when the prize is not a valid grid place.
bool CareerEventScreens::winningCar(game::career::CarRecord& out) const {
    if (!result || !meeting || (winAll && *winAll))
        return false;
    const int prize = result->pinkSlipPrize;
    if (prize < 0 || static_cast<std::size_t>(prize) >= meeting->grid.size())
        return false;
    const auto& entry = meeting->grid[static_cast<std::size_t>(prize)];
    // The entry's car number counts in the player's garage for crew 0 and in the career's pool for
    // other crews, so the list has to be picked before the index is checked.
    const auto& cars = entry.crew != 0 ? career->poolRecords : career->state.garage;
    if (entry.car < 0 || static_cast<std::size_t>(entry.car) >= cars.size())
        return false;
    // The crew's look goes on a copy, which leaves the record in the career as it was.
    game::career::CarRecord copy = cars[static_cast<std::size_t>(entry.car)];
    game::career::applyCrewLook(copy, entry.crew, *career->data);
    out = copy;
    return true;
}

// Moves the shown figures only, as the winnings were already booked in `openResults`. What leaves
// the remaining winnings is added to the shown cash, so their sum stays the same.
void CareerEventScreens::stepResults(play::FrontEndWindow& window, float dt, frontend::UiSounds& sounds) {
    if (winningsLeft <= 0)
        return;
    // The step that uses up the delay still returns, so counting starts with the step after it.
    if (countDelay > 0) {
        countDelay -= dt;
        return;
    }
    // The last step takes just what is left: with 30 remaining and a step of 50, 30 is counted and
    // the figure ends at zero.
    const float counted = std::min(winningsLeft, countStep);
    winningsLeft -= counted;
    cashShown += counted;
    sounds.play("SWOOSH");
    window.screen->setText("CASH", careerMoney(static_cast<int>(cashShown)));
    window.screen->setText("TOTALWINNINGS", line(171) + " " + careerMoney(static_cast<int>(winningsLeft)));
}

bool CareerEventScreens::closeResults() {
    if (!result)
        return false;
    // The result is closed before it is destroyed, and the notes are looked at after that. True
    // tells the caller that the career has notes waiting; without a result the answer is false.
    result->close();
    result.reset();
    paid = false;
    return !career->notes.empty();
}

// Frees both views. The draw callbacks test for them, and `openCars` and `meetingPanel` make them
// again when next opened.
void CareerEventScreens::releaseViews() {
    turntable.reset();
    routePreview.reset();
}

}  // namespace tarnvale
