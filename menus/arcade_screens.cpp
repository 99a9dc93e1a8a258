/*
 * Fills the arcade windows from one ArcadeProgress built over the parsed race list. The open calls
 * rebuild a window's menu; the step calls re-show the highlighted entry and then turn the input
 * code into a Result. Showing a series stores selectedSeries_ and showing a race stores
 * selectedRace_, and the race, loading and results windows work from these, so a series has to be
 * chosen before its races are opened. finishRace leaves its news in unlockNews_, which openResults
 * then announces. Power figures, car looks and parts data are computed on first use and kept,
 * while the two 3D views last from openRaces to releaseViews.
 */
#include "menus/arcade_screens.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/numbered_list.h"
#include "gamedata/race_spec.h"
#include "race/car_value.h"
#include "race/race_entry.h"
#include "race/race_parts.h"
#include "session/race_time.h"
#include "views/front_end_window.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace tarnvale {

namespace {

using frontend::UiCode;

// The final race of a series is index kRacesPerSeries - 1, that is 4. The " / 5 " in showSeries is
// written out by hand, so a new count has to be changed there too.
constexpr int kRacesPerSeries = 5;
// Series names, by series kind, counted within the kind.
constexpr std::size_t kSeriesNames[] = {1888, 1943, 1948};
// The word constants are indexes into the game's text lines. They are read through line(), so with
// a shorter text file a label goes blank instead of reading past the end.
constexpr std::size_t kCompletedWord = 338;
constexpr std::size_t kPointToPointWord = 150;
constexpr std::size_t kCircuitWord = 151;
constexpr std::size_t kSprintWord = 152;
constexpr std::size_t kTimedLapWord = 1815;
constexpr std::size_t kPerfectLapWord = 1816;
constexpr std::size_t kSpeedWord = 1817;
constexpr std::size_t kShowOffWord = 1818;
constexpr std::size_t kNoLapCount = 432;
constexpr std::size_t kMorning = 67;
constexpr std::size_t kAfternoon = 68;
constexpr std::size_t kEvening = 69;
constexpr std::size_t kNight = 70;
constexpr std::size_t kDry = 71;
constexpr std::size_t kWet = 72;
constexpr std::size_t kDistrictNames = 576;
constexpr std::size_t kReverseWord = 127;
constexpr std::size_t kLongRouteWords = 599;  // positions 8, 9 and 10
constexpr std::size_t kLastRouteWord = 1972;  // position 11
constexpr std::size_t kPowerUnit = 484;
constexpr std::size_t kSpeedUnit = 1494;
// Results titles, each followed by its comment line.
constexpr std::size_t kAllSeriesTitle = 1905;
constexpr std::size_t kFinalOpenedTitle = 1899;
constexpr std::size_t kNextSeriesTitle = 1903;
constexpr std::size_t kFinalWonTitle = 1901;

// The lap-record slots: twelve per district after slot 0; positions 10 and 11 are
// point-to-point routes.
constexpr int kSlotsPerDistrict = 12;
// Positions count from 0 inside a district. Slot 11 gives (11 - 1) % 12 = 10, the first
// point-to-point route, and slot 13 starts the next district at position 0.
constexpr int kFirstPointToPoint = 10;

constexpr float kGreen[4] = {50.0f / 255, 1, 50.0f / 255, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};

// Picture names count from 1, so series 0 uses UI_ARCADE_IMAGE1.
std::string seriesPicture(int series) { return "UI_ARCADE_IMAGE" + std::to_string(series + 1); }

// Expects a type already in lower case. For these types showRace puts a target on screen in place
// of the opponent count.
bool soloRace(const std::string& lowerType) {
    return lowerType == "timedlap" || lowerType == "speed" || lowerType == "showoff" || lowerType == "perfectlap";
}

}  // namespace

// The text lines and the device are held by reference and must outlive this object; the folder
// name is copied.
ArcadeScreens::ArcadeScreens(gfx::Device& device, const std::string& gameFolder,
                             const std::vector<std::string>& textLines, bool widescreen)
    : textLines_(textLines), gameFolder_(gameFolder), device_(device), widescreen_(widescreen) {
    // A throw abandons the rest of the block but keeps what was already assigned. If the race list
    // fails to parse, the car definitions and the route list stay empty as well, whereas a read
    // that yields nothing just skips its own file.
    try {
        core::GameFiles files(gameFolder_);
        files.mount("scripts.dat");
        if (const auto bytes = files.read("arcaderaces.txt"))
            races_ = assets::parseArcadeRaces(assets::textOf(*bytes), "arcaderaces.txt");
        if (const auto bytes = files.read("cardefs.txt"))
            carDefs_ = assets::parseCarDefs(*bytes);
        routeList_ = assets::readRouteList();
    } catch (const std::exception& error) {
        // An error, not a warning: the arcade mode is missing races, and the log should say why.
        core::log(3, std::string("arcade: ") + error.what());
    }
    // Made after races_ has its final contents, and outside the try so that it exists even when
    // reading failed. The other methods use progress_ without testing it.
    progress_ = std::make_unique<game::ArcadeProgress>(races_);
}

// Defined here because the header just forward-declares the views and PartsData, and unique_ptr
// needs the complete types to delete them.
ArcadeScreens::~ArcadeScreens() = default;

std::string ArcadeScreens::line(std::size_t i) const { return i < textLines_.size() ? textLines_[i] : std::string(); }

std::string ArcadeScreens::seriesName(int series) const {
    // The clamp keeps an unexpected kind from indexing outside the three entries of kSeriesNames.
    const int kind = std::clamp(progress_->kind(series), 0, 2);
    int earlier = 0;
    for (int s = 0; s < series; ++s)
        if (progress_->kind(s) == kind)
            ++earlier;
    return line(kSeriesNames[kind] + static_cast<std::size_t>(earlier));
}

int ArcadeScreens::slotOf(const std::string& location) const {
    // Runs from the last slot down to 1, so a location listed twice gives its highest slot. Slot 0
    // is left out because 0 is the answer for "not found". An empty list fails the first test, and
    // the wrapped counter is not used.
    for (std::size_t g = routeList_.size(); g-- > 1;)
        if (core::equalsIgnoringCase(routeList_[g], location))
            return static_cast<int>(g);
    return 0;
}

const game::PartsData& ArcadeScreens::partsData() {
    if (!partsData_) {
        // The empty object is stored before the load is tried, so there is something to return by
        // reference even when loading throws.
        partsData_ = std::make_unique<game::PartsData>();
        try {
            *partsData_ = game::loadPartsData(gameFolder_);
        } catch (const std::exception& error) {
            // Kept empty: the preview goes on with stock cars and is not read again.
            core::log(3, std::string("arcade: ") + error.what());
        }
    }
    return *partsData_;
}

// ---------------------------------------------------------------------------------------------
// Series

void ArcadeScreens::openSeries(play::FrontEndWindow& window) {
    // Hidden series are skipped, so menu positions and series numbers can differ. This list maps
    // one to the other, and showSeries depends on it matching the menu items.
    shownSeries_.clear();
    std::vector<std::string> names;
    std::vector<frontend::MenuItem> items;
    int current = 0;
    for (int s = 0; s < static_cast<int>(progress_->series.size()); ++s) {
        if (!progress_->shown(s))
            continue;
        // Taken before the push, so the size is the position this series is about to get. With
        // series 0, 2 and 3 shown and 2 the last one, current becomes 1. A last series that is now
        // hidden leaves the first entry selected.
        if (s == progress_->lastSeries)
            current = static_cast<int>(shownSeries_.size());
        shownSeries_.push_back(s);
        frontend::MenuItem item;
        item.caption = seriesName(s);
        item.value = static_cast<float>(s);
        item.action = "series";
        // A series counts as locked when its first race is.
        item.enabled = !progress_->locked(s, 0);
        names.push_back(item.caption);
        items.push_back(std::move(item));
    }
    window.screen->setMenuCaptions("CHAMPIONSHIP_MENU", names);
    if (frontend::Menu* menu = window.menus->find("CHAMPIONSHIP_MENU")) {
        menu->setItems(items);
        menu->select(current);
    }
    // Must follow the select above, since showSeries reads the series back from the menu.
    showSeries(window);
}

void ArcadeScreens::showSeries(play::FrontEndWindow& window) {
    const frontend::Menu* menu = window.menus->find("CHAMPIONSHIP_MENU");
    // Without a menu or a shown series, the earlier selection and the window are left as they
    // were.
    if (!menu || shownSeries_.empty())
        return;
    const int position = std::clamp(menu->selected, 0, static_cast<int>(shownSeries_.size()) - 1);
    const int s = shownSeries_[static_cast<std::size_t>(position)];
    selectedSeries_ = s;
    // Highlighting a series is enough to remember it; the next openSeries starts on it without a
    // Select having been made.
    progress_->lastSeries = s;
    scene::UiScreen& screen = *window.screen;
    screen.setTexture("IMAGEBOX1", seriesPicture(s));
    const bool locked = progress_->locked(s, 0);
    screen.setVisible("LOCKED", locked);
    screen.setVisible("LOCKEDBOX", locked);
    screen.setVisible("COMPLETED", !locked);
    // The final race alone decides whether the series reads as completed, in green. Otherwise the
    // count is shown in white: three completed races give "3 / 5 " and the word.
    if (progress_->completed(s, kRacesPerSeries - 1)) {
        screen.setText("COMPLETED", line(kCompletedWord));
        screen.setTextColour("COMPLETED", kGreen);
    } else {
        screen.setText("COMPLETED", std::to_string(progress_->completedCount(s)) + " / 5 " + line(kCompletedWord));
        screen.setTextColour("COMPLETED", kWhite);
    }
}

int ArcadeScreens::stepSeries(play::FrontEndWindow& window, UiCode code) {
    // Runs before the code is judged, so Select applies to the entry highlighted now and not to
    // the one from the previous step.
    showSeries(window);
    if (code == UiCode::Select)
        return progress_->locked(selectedSeries_, 0) ? kLocked : kSelect;
    return code == UiCode::Back ? kBack : kStay;
}

// ---------------------------------------------------------------------------------------------
// Races

void ArcadeScreens::openRaces(play::FrontEndWindow& window) {
    // The views are made on demand, either the first time or after releaseViews has dropped them.
    if (!turntable_)
        turntable_ = std::make_unique<play::TurntableView>(device_, gameFolder_, widescreen_);
    // The callback captures this object, not the view, and tests the pointer at every draw. The
    // window may therefore go on drawing after releaseViews, but it must not draw once this object
    // is gone.
    window.screen->setView("CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (turntable_)
            turntable_->draw(target, rect);
    });
    turntable_->restart();
    // Forgets the race shown last, so the showRace call at the end hands car and route to the
    // views again. Without it, reopening the same race after releaseViews would leave the new
    // turntable without its car.
    shownRaceNumber_ = -1;

    if (!routePreview_)
        routePreview_ = std::make_unique<play::RoutePreview>(device_, gameFolder_, widescreen_);
    // Every opening may show another series; routes loaded before are kept.
    std::vector<std::string> locations;
    for (int i = 0; i < kRacesPerSeries; ++i)
        if (const assets::ArcadeRace* race = progress_->race(selectedSeries_, i))
            locations.push_back(race->location);
    // Has to come before showRace, which selects one of these routes in the preview.
    routePreview_->load(locations);
    window.screen->setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (routePreview_)
            routePreview_->draw(target, rect);
    });

    std::vector<std::string> texts;
    std::vector<frontend::MenuItem> items;
    for (int i = 0; i < kRacesPerSeries; ++i) {
        const assets::ArcadeRace* race = progress_->race(selectedSeries_, i);
        std::string word;
        if (race) {
            const std::string type = core::toLower(race->type);
            const int slot = slotOf(race->location);
            // An unknown location has slot 0 and does not count as point-to-point. Slot 23 gives
            // (23 - 1) % 12 = 10 and does. The solo types below are named first, and a
            // point-to-point route takes precedence over the sprint type.
            const bool pointToPoint = slot > 0 && (slot - 1) % kSlotsPerDistrict >= kFirstPointToPoint;
            if (type == "speed")
                word = line(kSpeedWord);
            else if (type == "showoff")
                word = line(kShowOffWord);
            else if (type == "timedlap")
                word = line(kTimedLapWord);
            else if (type == "perfectlap")
                word = line(kPerfectLapWord);
            else if (type == "p2p" || pointToPoint)
                word = line(kPointToPointWord);
            else if (type == "sprint")
                word = line(kSprintWord);
            else
                word = line(kCircuitWord);
        }
        // A missing race still gets an item, with just its number and disabled. This keeps the
        // menu position equal to the race index, which showRace relies on.
        frontend::MenuItem item;
        item.caption = std::to_string(i + 1) + " " + word;
        item.value = static_cast<float>(i);
        item.action = "race";
        item.enabled = race && !progress_->locked(selectedSeries_, i);
        texts.push_back(item.caption);
        items.push_back(std::move(item));
        window.screen->setVisible("TICK" + std::to_string(i + 1), progress_->completed(selectedSeries_, i));
    }
    window.screen->setVisible("CROSS", progress_->locked(selectedSeries_, kRacesPerSeries - 1));
    window.screen->setMenuCaptions("RACE_MENU", texts);
    if (frontend::Menu* menu = window.menus->find("RACE_MENU")) {
        menu->setItems(items);
        // The selection must be set before showRace below, which takes the race to display from
        // the menu.
        menu->select(progress_->firstToPlay(selectedSeries_));
    }
    window.screen->setText("CHALLENGE", seriesName(selectedSeries_));
    showRace(window);
}

void ArcadeScreens::showRace(play::FrontEndWindow& window) {
    const frontend::Menu* menu = window.menus->find("RACE_MENU");
    if (!menu)
        return;
    // Stored before the race is looked up, so selectedRace_ may name a race that does not exist.
    // stepRaces, openLoading and finishRace each look it up again and test it.
    selectedRace_ = menu->selected;
    const assets::ArcadeRace* race = progress_->race(selectedSeries_, selectedRace_);
    if (!race)
        return;
    scene::UiScreen& screen = *window.screen;
    const int slot = slotOf(race->location);
    // Splits the slot into district and place within it: slot 30 gives 29 / 12 = 2 and 29 % 12 =
    // 5. An unknown location gets -1 for both, which fails every range test below, so the route
    // stays blank and the raw location stands in for the district name.
    const int district = slot > 0 ? (slot - 1) / kSlotsPerDistrict : -1;
    const int position = slot > 0 ? (slot - 1) % kSlotsPerDistrict : -1;
    const std::string type = core::toLower(race->type);

    // A lap count appears just for circuit races on positions 0 to 7; the rest show a fixed text
    // line.
    screen.setText("LAP", type == "circuit" && position >= 0 && position <= 7 ? std::to_string(race->laps)
                                                                                : line(kNoLapCount));
    const std::string time = core::toLower(race->time);
    // A time of day that is not recognised reads as morning, and in the next call any weather
    // other than "dry" reads as wet.
    screen.setText("TIME", line(time == "night"       ? kNight
                                : time == "evening"   ? kEvening
                                : time == "afternoon" ? kAfternoon
                                                      : kMorning));
    screen.setText("WEATHER", line(core::toLower(race->weather) == "dry" ? kDry : kWet));
    // The list includes the player's car. The size is cast before subtracting, so an empty list
    // gives -1 and then 0 instead of a huge unsigned number.
    screen.setText("OPPONENTS", std::to_string(std::max(0, static_cast<int>(race->cars.size()) - 1)));
    screen.setText("WORLD_NAME",
                   slot > 0 ? line(kDistrictNames + static_cast<std::size_t>(district)) : race->location);
    std::string route;
    // Positions 4 to 7 are the reversed routes 1 to 4: position 5 becomes "ROUTE 2" with the
    // reverse word.
    if (position >= 0 && position <= 3)
        route = "ROUTE " + std::to_string(position + 1);
    else if (position >= 4 && position <= 7)
        route = "ROUTE " + std::to_string(position - 3) + " " + line(kReverseWord);
    else if (position >= 8 && position <= 10)
        route = line(kLongRouteWords + static_cast<std::size_t>(position - 8));
    else if (position == 11)
        route = line(kLastRouteWord);
    screen.setText("ROUTE", route);

    const assets::ArcadeRaceCar* player = race->player();
    std::string car;
    if (player) {
        const assets::CarDef* def = carDefs_.find(player->car);
        car = def ? def->displayName : player->car;
        // A power figure of zero or less is left out, so the name stands alone.
        if (const int bhp = previewBhp(*race); bhp > 0)
            car += " (" + std::to_string(bhp) + " " + line(kPowerUnit) + ")";
    }
    screen.setText("CAR", car);
    // stepRaces calls this method on every step, so the number check keeps the car and the route
    // from being set up again while the same race stays highlighted.
    if (player && turntable_ && race->number != shownRaceNumber_) {
        shownRaceNumber_ = race->number;
        turntable_->show(player->car, playerLook(*race));
        if (routePreview_)
            routePreview_->select(race->location);
    }

    const bool solo = soloRace(type);
    screen.setVisible("OPPONENTS", !solo);
    screen.setVisible("OPPONENTSTEXT", !solo);
    screen.setVisible("TARGET", solo);
    screen.setVisible("TARGETVAL", solo);
    if (solo) {
        // Targets are whole numbers on screen, cut rather than rounded.
        const double whole = std::isfinite(race->challenge)
                                 ? std::clamp(std::trunc(static_cast<double>(race->challenge)), -2147483648.0,
                                              2147483647.0)
                                 : 0.0;
        if (type == "speed")
            screen.setText("TARGETVAL", std::to_string(static_cast<int>(whole)) + " " + line(kSpeedUnit));
        else if (type == "showoff")
            screen.setText("TARGETVAL", core::withThousands(static_cast<int>(whole)));
        else
            screen.setText("TARGETVAL", game::formatRaceTime(race->challenge));
    }
}

int ArcadeScreens::stepRaces(play::FrontEndWindow& window, UiCode code) {
    showRace(window);
    if (code == UiCode::Select)
        return progress_->locked(selectedSeries_, selectedRace_) || !progress_->race(selectedSeries_, selectedRace_)
                   ? kLocked
                   : kSelect;
    return code == UiCode::Back ? kBack : kStay;
}

int ArcadeScreens::previewBhp(const assets::ArcadeRace& race) {
    // Keyed by race number, so numbers must be unique across all series. A result of zero is
    // cached too and not computed again.
    if (const auto cached = bhpCache_.find(race.number); cached != bhpCache_.end())
        return cached->second;
    const int bhp = game::arcadePreviewBhp(game::raceSpec(race), partsData(), gameFolder_);
    bhpCache_[race.number] = bhp;
    return bhp;
}

// The reference points into lookCache_; a std::map keeps its elements in place, so later
// insertions leave it valid.
const assets::CarLook& ArcadeScreens::playerLook(const assets::ArcadeRace& race) {
    if (const auto cached = lookCache_.find(race.number); cached != lookCache_.end())
        return cached->second;
    const game::PartsData& parts = partsData();
    assets::CarLook look;
    try {
        const game::RaceSpec spec = game::raceSpec(race);
        const auto entries = game::arcadeEntries(spec, game::loadCrews(gameFolder_), &parts.catalogue);
        // The looks are matched to spec.cars by index, and the shorter length bounds the loop. The
        // player is the car with driver 0.
        const auto looks =
            game::arcadeLooks(spec, entries, parts.cars, parts.catalogue, game::loadLookTables(gameFolder_));
        for (std::size_t i = 0; i < std::min(looks.size(), spec.cars.size()); ++i)
            if (spec.cars[i].driver == 0)
                look = looks[i];
    } catch (const std::exception& error) {
        core::log(3, std::string("arcade: ") + error.what());
    }
    // Also reached after a failure, when look still has its default value. Caching that means the
    // files are not read again and the error is not logged on every step.
    return lookCache_[race.number] = look;
}

void ArcadeScreens::stepRaceViews(play::FrontEndWindow& window, float dt) {
    if (routePreview_)
        routePreview_->step(dt);
    if (turntable_) {
        turntable_->step(dt);
        // The box covers the picture by the complement of the turntable's fade: a fade of 0.25
        // gives an alpha of 0.75, and at 1 the box is fully transparent.
        window.screen->setAlpha("FADEBOX", 1 - turntable_->fade);
    }
}

void ArcadeScreens::releaseViews() {
    // The draw callbacks set in openRaces stay with the window and simply draw nothing while these
    // pointers are empty.
    turntable_.reset();
    routePreview_.reset();
}

// ---------------------------------------------------------------------------------------------
// Loading and results

void ArcadeScreens::openLoading(play::FrontEndWindow& window, bool returned, game::LoadingTips& tips) {
    window.screen->setTexture("IMAGEBOX1", returned ? std::string() : seriesPicture(selectedSeries_));
    game::LoadingTips::Race tipRace;
    // With no such race, the tip is picked with the default kind.
    if (const assets::ArcadeRace* race = progress_->race(selectedSeries_, selectedRace_))
        tipRace.kind = game::raceSpec(*race).type;
    const int tip = tips.pick(tipRace);
    // A negative tip means none was picked; it is tested before the cast, which would turn it into
    // a huge index.
    window.screen->setText("TIP_MSG", tip >= 0 ? line(static_cast<std::size_t>(tip)) : std::string());
    window.screen->state("TIP_MSG").wrap = true;
}

ArcadeScreens::News ArcadeScreens::finishRace(const std::vector<game::ArcadeProgress::Result>& results) {
    // Cleared before anything can return, so openResults cannot announce the news of an earlier
    // race.
    unlockNews_ = {};
    const assets::ArcadeRace* race = progress_->race(selectedSeries_, selectedRace_);
    std::vector<game::ArcadeProgress::Result> counted = results;
    // With winAll_ set, an empty list gets one default result so that the loop runs once. The loop
    // then skips the pass test, and the race counts as won.
    if (winAll_ && counted.empty())
        counted.emplace_back();
    if (!race)
        return unlockNews_;
    for (const auto& result : counted) {
        if (!winAll_ && !game::ArcadeProgress::passed(*race, result))
            continue;
        const game::ArcadeProgress::News news = progress_->won(selectedSeries_, selectedRace_);
        // Merged with |= because several results may pass, and what one of them opened must
        // survive a later one that opens nothing.
        unlockNews_.finalRaceWon |= news.finalWon;
        unlockNews_.finalRaceUnlocked |= news.finalOpened;
        unlockNews_.nextSeriesOpened |= news.nextOpened;
        unlockNews_.allSeriesDone |= news.challengesOpened;
    }
    return unlockNews_;
}

void ArcadeScreens::openResults(play::FrontEndWindow& window) {
    std::size_t title = 0;
    if (unlockNews_.allSeriesDone)
        title = kAllSeriesTitle;
    else if (unlockNews_.finalRaceUnlocked)
        title = kFinalOpenedTitle;
    else if (unlockNews_.nextSeriesOpened)
        title = kNextSeriesTitle;
    else if (unlockNews_.finalRaceWon)
        title = kFinalWonTitle;
    scene::UiScreen& screen = *window.screen;
    screen.setText("TITLE2", title ? line(title) : std::string());
    // The comment is the line right after the title and appears just for series of kind 0; other
    // kinds show the title alone.
    screen.setText("COMMENT", title && progress_->kind(selectedSeries_) == 0 ? line(title + 1) : std::string());
    // The comment runs up through its box by the element's own scrolling.
    screen.state("COMMENT").wrap = true;
    // Puts the text back at its start, since the element may have scrolled during an earlier
    // opening.
    screen.state("COMMENT").scroll = 0;
    screen.setTexture("IMAGEBOX1", seriesPicture(selectedSeries_));
    screen.setTexture("IMAGEBOX2", seriesPicture(selectedSeries_));
}

}  // namespace tarnvale
