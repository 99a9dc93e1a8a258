/*
 * Sets up and draws the flat layer over the 3D race view. The constructor settles the HUD window's
 * name, opens it, gives it a mini-map and a presenter where it can, and makes the pixel-font HUD
 * when the settings ask for it or no presenter came about. Each frame, draw moves the presenter
 * and the respect feed on by simulated time taken from the session's step counter, runs the
 * finish, then draws at most one window. The layer works from its own copy of the settings, which
 * setOptions keeps current for its three options.
 */
#include "session/race_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/files.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/game_text.h"
#include "gamedata/lap_records.h"
#include "gamedata/numbered_list.h"
#include "race/race_session.h"
#include "scene/track_model.h"
#include "ui/ui_screen.h"

namespace play {

namespace {

// Seconds. It is both the starting value of the record time and the bound a stored time must stay
// under, so an untouched option reads as no record.
constexpr float kNoRecord = 300.0f;
// Show-off records keep a score in the time field; these bound the scores an int holds.
constexpr float kLowestScore = -2147483648.0f;
// Exclusive bound: a float cannot hold 2147483647, and 2147483648 is already one past the largest
// int.
constexpr float kHighestScore = 2147483648.0f;
const std::array<float, 3> kDefaultPanel{0.14901961f, 0.15294118f, 0.7607843f};  // (38, 39, 194) / 255
const std::array<float, 3> kDefaultText{0.7137255f, 0.7137255f, 0.99215686f};   // (182, 182, 253) / 255

}  // namespace

std::string hudWindowName(const ScreenSettings& settings, bool hasDriver, const game::RaceSpec* spec) {
    // A name from the settings wins over everything else, even without a driver or with the
    // pixel-font HUD chosen.
    if (!settings.hudWindow.empty())
        return settings.hudWindow;
    if (!hasDriver || settings.pixelHud)
        return "";
    if (!spec)
        return "hud_race";
    const std::string& kind = spec->type;
    if (kind == "Sprint")
        return "hud_sprint";
    if (kind == "ShowOff")
        return "hud_cruise";
    if (game::RaceSession::challengeOf(kind) != 0 || kind == "TestDrive" || kind == "Solo")
        return "hud_solo";
    return "hud_race";
}

// The order of the body matters: raceKind is set before openRaceHud reads it, the window exists
// before the map, the presenter and hideMap use it, and the pixel-font HUD is decided last because
// it depends on whether a presenter was made.
RaceScreen::RaceScreen(gfx::Device& device_, const ScreenSettings& settings_, const scene::TrackModel* track,
                       RaceScreenDriver* driver_, const game::RaceSpec* spec, const SprintSeries* series_,
                       game::RespectFeed* feed_)
    : series(series_), feed(feed_), driver(driver_),
      outputSize{static_cast<float>(settings_.width), static_cast<float>(settings_.height)}, device(&device_),
      gameFolder(settings_.gameFolder), settings(settings_) {
    // A replay leaves the feed as it stands; draw skips feeding it under the same condition.
    if (feed && (!driver || !driver->replaying()))
        feed->start();
    if (spec)
        raceKind = spec->type;

    const std::string name = hudWindowName(settings, driver != nullptr, spec);
    // Only a name derived from the race's kind is looked up first. A name from the settings goes
    // straight to openWindow, which notes a window it cannot load in `missing`.
    if (!name.empty() && settings.hudWindow.empty() && !hasGameWindow(name)) {
        // A game without the HUD window of this kind of race races with the built-in HUD.
        core::log(1, "no HUD window " + name + ": the built-in HUD shows instead");
    } else if (!name.empty()) {
        hudWindow = openWindow(name);
        hudWindow->anchorSides = true;
    }

    if (track && driver && hudWindow && hudWindow->window.find("MAP3D")) {
        // The map is optional: a failure here is logged and the race goes on with the rest of the
        // window.
        try {
            raceMap = std::make_unique<scene::RaceMap>(device_, gameFolder, track->routeName);
            if (track->hasAtmosphere)
                raceMap->setLights(track->lighting);
            // The callback captures this screen, which can be neither copied nor assigned, and
            // asks the driver for the viewed car on each call, so the map follows a change of car.
            hudWindow->setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& view) {
                const game::RaceSession& session = driver->session();
                const int viewed = driver->viewedIndex();
                // A negative index means no car to centre on. The sign is tested before the cast,
                // since -1 would turn into a huge unsigned number.
                if (viewed < 0 || static_cast<std::size_t>(viewed) >= session.cars.size())
                    return;
                const core::Mat4 placement = session.drawnPlacement(viewed);
                const float rect[4] = {view.x, view.y, view.width, view.height};
                raceMap->draw(target, rect, view.outputWidth, view.outputHeight, view.aspect,
                              placement.translation(),
                              {placement.at(0, 2), placement.at(1, 2), placement.at(2, 2)}, driver->mapMarkers());
            });
        } catch (const std::exception& e) {
            raceMap.reset();
            core::log(2, std::string("no race map: ") + e.what());
        }
    }
    if (track && driver && hudWindow)
        openRaceHud(track->routeName, spec);
    if (!settings.showMap)
        hideMap();
    if (driver) {
        // The presenter is absent without a window, but also with a window and no track, so the
        // pixel-font HUD can exist beside a window.
        if (settings.pixelHud || !raceHud)
            pixelHud = std::make_unique<Hud>(device_);
        // Starts from the steps already run, so the first draw does not count them as elapsed: a
        // session at 120 steps starts at 2.0 s.
        lastStepTime = static_cast<float>(driver->session().steps) / 60.0f;
    }
}

// Defined here because the header merely declares scene::UiScreen, and a unique_ptr needs the
// complete type to delete it.
RaceScreen::~RaceScreen() = default;

// An archive that cannot be mounted counts as a missing window, so the constructor falls back to
// the built-in HUD instead of failing.
bool RaceScreen::hasGameWindow(const std::string& name) const {
    core::GameFiles files(gameFolder);
    try {
        files.mount("ui.dat");
    } catch (const std::exception&) {
        return false;
    }
    return files.contains("windows\\" + core::toLower(name) + ".ui");
}

std::unique_ptr<scene::UiScreen> RaceScreen::openWindow(const std::string& name) const {
    auto window = loadScreen(*device, gameFolder, name, missing);
    // The display-layout flags every window of the game copies.
    if (settings.layout43)
        window->fourByThree = 1;
    if (settings.fontLayout)
        window->spanFonts = 1;
    return window;
}

// Needs hudWindow and driver, which the constructor checks. The options are complete, colours and
// lap record included, before the presenter is built from them, and the car colours are handed
// over before it opens on the session.
void RaceScreen::openRaceHud(const std::string& routeName, const game::RaceSpec* spec) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    texts = assets::readGameText(files);

    const bool hasSpec = spec != nullptr;
    const std::string& kind = raceKind;
    game::RaceHud::Options options;
    options.mph = !settings.kph;
    options.panelColour = kDefaultPanel;
    options.textColour = kDefaultText;
    options.recordFade = !hasSpec || !(kind == "Solo" || kind == "Sprint" || kind == "ShowOff" || kind == "TestDrive");
    options.recordTime = kNoRecord;
    options.recordScore = 0;
    options.aids = true;
    options.splits = !hasSpec || kind != "Sprint";
    // Without a spec raceKind is empty and matches neither name, so the hasSpec test is what turns
    // events on there.
    options.events = !hasSpec || kind == "P2P" || kind == "Circuit";
    options.sprintHeat = series != nullptr;
    options.heat = series ? series->heat : 0;
    options.heats = series ? series->heats : 1;
    options.curveWarnings = aidArrow(settings.hudAids);
    options.aidTexts = aidText(settings.hudAids);

    if (const auto defs = files.read("cardefs.txt")) {
        carDefs = std::make_unique<assets::CarDefs>(assets::parseCarDefs(*defs));
        const int index = settings.dialColour;
        // An index inside the table beats the custom colours; those apply when it is out of range,
        // such as -1. With neither, or without cardefs.txt, the defaults stay.
        if (index >= 0 && static_cast<std::size_t>(index) < carDefs->dialColours.size()) {
            options.panelColour = carDefs->dialColours[index].first;
            options.textColour = carDefs->dialColours[index].second;
        } else if (settings.customDialColours) {
            options.panelColour = {settings.dialColours[0], settings.dialColours[1], settings.dialColours[2]};
            options.textColour = {settings.dialColours[3], settings.dialColours[4], settings.dialColours[5]};
        }
    }

    if (!settings.recordsFile.empty())
        lookUpLapRecord(routeName, options);

    // The view holds on to the window and the presenter works through the view. Members are
    // destroyed in reverse order of declaration, so presenter, view and window go in that order;
    // keep their declarations so.
    hudView = std::make_unique<HudWindow>(hudWindow.get());
    raceHud = std::make_unique<game::RaceHud>(*hudView, texts, options);
    const game::RaceSession& session = driver->session();
    for (std::size_t i = 0; i < session.cars.size(); ++i) {
        const std::array<float, 3> colour = driver->carColour(static_cast<int>(i));
        raceHud->setCarColour(static_cast<int>(i), colour.data());
    }
    raceHud->open(session, driver->viewedIndex());
}

// Records carry no route name here: record i belongs to route i of the list, and names are
// compared in lower case. An exception is logged and leaves the options with what they held so
// far.
void RaceScreen::lookUpLapRecord(const std::string& routeName, game::RaceHud::Options& options) const {
    try {
        const auto bytes = core::readFile(settings.recordsFile);
        // A file that cannot be read is parsed as empty data.
        const std::vector<assets::LapRecord> records =
            assets::parseHighScores(bytes ? *bytes : std::vector<unsigned char>{});
        const std::vector<std::string> routes = assets::readRouteList();
        const std::string route = core::toLower(routeName);
        if (std::none_of(routes.begin(), routes.end(), [&](const std::string& listed) { return core::toLower(listed) == route; }))
            assets::logUnnumbered("record-routes.toml", "the route \"" + routeName + "\"",
                                  "the race display shows no lap record for it");
        // Stops at the shorter of the two lists. The search does not end at a match, so with a
        // route listed twice the later usable record wins.
        for (std::size_t i = 0; i < routes.size() && i < records.size(); ++i) {
            if (core::toLower(routes[i]) != route)
                continue;
            const float time = records[i].time;
            // For other kinds a stored 95.2 becomes the record time, while 0 or 300 leaves it at
            // no record. For a show-off, 12500.7 becomes the score 12500.
            if (raceKind == "ShowOff") {
                // A score that is not a number or beyond an int is no record.
                if (std::isfinite(time) && time >= kLowestScore && time < kHighestScore)
                    options.recordScore = static_cast<int>(time);
            }
            else if (time > 0 && time < kNoRecord)
                options.recordTime = time;
        }
        core::log(1, "lap record for " + routeName + ": " +
                         (options.recordTime < kNoRecord ? game::formatRaceTime(options.recordTime) : "none"));
    } catch (const std::exception& e) {
        core::log(2, std::string("lap records: ") + e.what());
    }
}

// Matches any element whose id contains "map" in either case, and remembers the ids so that
// setOptions can show the same ones again.
void RaceScreen::hideMap() {
    if (!hudWindow)
        return;
    for (const assets::UiElement& element : hudWindow->window.elements)
        if (core::toUpper(element.id).find("MAP") != std::string::npos) {
            hudWindow->setVisible(element.id, false);
            hiddenMapElements.push_back(element.id);
        }
}

void RaceScreen::setOptions(bool kph, bool trackMap, bool drivingAids) {
    if (raceHud && driver && (kph != settings.kph || drivingAids != settings.hudAids))
        raceHud->setPlayerOptions(driver->session(), !kph, aidArrow(drivingAids), aidText(drivingAids));
    // Acts on a change alone; hiding twice in a row would list the ids twice.
    if (trackMap != settings.showMap) {
        if (!trackMap) {
            hideMap();
        } else if (hudWindow) {
            for (const std::string& id : hiddenMapElements)
                hudWindow->setVisible(id, true);
            hiddenMapElements.clear();
        }
    }
    // Stored last, because the comparisons above need the old values.
    settings.kph = kph;
    settings.showMap = trackMap;
    settings.hudAids = drivingAids;
}

float RaceScreen::now() const { return driver ? static_cast<float>(driver->session().steps) / 60.0f : 0.0f; }

void RaceScreen::draw(gfx::Device& target, bool hudShown, bool openingShown, float clock) {
    if (hudShown && pixelHud && driver)
        pixelHud->draw(target, driver->session(), driver->recording(), driver->replaying());
    if (raceHud && driver) {
        const game::RaceSession& session = driver->session();
        const float stepTime = static_cast<float>(session.steps) / 60.0f;
        // Simulated time, so a standing step counter gives 0 and a counter set back is clamped to
        // 0. From step 600 to 603 it is 0.05 s.
        const float dt = std::max(0.0f, stepTime - lastStepTime);
        // Runs even while the HUD is hidden, so the presenter is up to date when it shows again.
        raceHud->update(session, driver->viewedIndex(), dt);
        if (feed && !completeWindow && !resultsWindow && !driver->replaying()) {
            feed->update(session, series ? &series->points : nullptr, dt);
            raceHud->respect(*feed, dt);
        }
        lastStepTime = stepTime;
    }
    // Comes before the choice of window, so a window opened in the finish is drawn in the same
    // frame.
    if (driver)
        finish(target, clock);
    // Results take precedence over race-complete, and that over the HUD. A hidden window still
    // holds its place: nothing lower is drawn instead. Each gets the time since it opened.
    if (resultsWindow) {
        if (hudShown)
            resultsWindow->draw(target, outputSize[0], outputSize[1], clock - resultsOpenedAt);
    } else if (completeWindow) {
        if (hudShown)
            completeWindow->draw(target, outputSize[0], outputSize[1], clock - completeOpenedAt);
    } else if (hudWindow && !openingShown && (hudShown || !raceHud)) {
        // A window without a presenter is drawn even when the HUD is hidden; the opening hides
        // both sorts.
        hudWindow->draw(target, outputSize[0], outputSize[1], clock);
    }
}

}  // namespace play
