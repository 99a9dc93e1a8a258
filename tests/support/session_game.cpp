/*
 * Writes a game folder for a whole race session, and describes races to run in it.
 * writeSessionGame copies the race game it is given, adds texts and route entries and writes that,
 * then merges the session's windows with the caller's and writes those too. The folder it returns
 * goes into sessionRaceConfig, along with a race from sessionRaceSpec. The pause and HUD windows
 * come from the same layout functions that tests can call, so the two agree unless the caller
 * replaces or leaves out a window.
 */
#include "tests/support/session_game.h"

#include "gamedata/languages.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

assets::UiWindow layoutOf(const std::vector<assets::UiElement>& elements) {
    assets::UiWindow layout;
    layout.elements = elements;
    return layout;
}

void addSessionWindows(UiGame& ui) {
    ui.window("hud_pause", sessionPauseLayout());
    ui.window("restart_race", layoutOf({uiElement("Box", "WIPE", 0, 0, 1, 1, {"Transition fade 0.1"})}));
    ui.window("closedown", layoutOf({uiElement("Box", "PICTURE", 0, 0, 1, 1), uiElement("Text", "TEXT", 0, 0.5f, 1, 0.1f)}));
    ui.window("msgbox", layoutOf({uiElement("Text", "msg_data", 0, 0.2f, 1, 0.3f),
                                  uiElement("Menu", "MSG_MENU", 0, 0.6f, 1, 0.2f, {"additem 1 0 yes 0", "additem 2 0 no 0"}),
                                  uiElement("Box", "MSG_CONTINUE", 0, 0.9f, 1, 0.1f)}));
    std::vector<assets::UiElement> replay = {
        uiElement("Menu", "RP_MENU", 0, 0.8f, 1, 0.1f,
                  {"additem 0 0 rew 0", "additem 1 0 slow 0", "additem 2 0 play 0", "additem 3 0 stop 0",
                   "additem 4 0 ff 0", "additem 5 0 next_car 0", "additem 6 0 hide 0", "additem 7 0 eject 0"}),
        uiElement("Box", "RP_BOTTOMPANEL2", 0, 0.9f, 1, 0.1f)};
    for (const char* id : {"RP_INFO", "RP_METER", "RP_TOOLTIP", "RP_ANILINE3", "RP_NEXT_BUT", "RP_SEL_BUT",
                           "RP_BACK_BUT", "RP_NEXT_TEXT", "RP_SEL_TEXT", "RP_BACK_TEXT"})
        replay.push_back(uiElement("Text", id, 0, 0, 0.5f, 0.05f));
    ui.window("hud_replay", layoutOf(replay));
    ui.window("start_replay", layoutOf({uiElement("Box", "WAIT", 0, 0, 1, 1)}));
    ui.window("restart_replay", layoutOf({uiElement("Box", "WAIT", 0, 0, 1, 1)}));
    for (const char* name : {"hud_race", "hud_sprint", "hud_cruise", "hud_solo"})
        ui.window(name, sessionHudLayout());
    // The race's end: the race-complete window and the results windows with their menus.
    const auto texts = [](std::vector<std::string> ids, const std::vector<std::string>& menu) {
        // Every text lies in the same rectangle; only the ids and the menu tell these windows
        // apart.
        std::vector<assets::UiElement> elements;
        for (const std::string& id : ids)
            elements.push_back(uiElement("Text", id, 0.1f, 0.1f, 0.2f, 0.05f, {"Font f"}));
        if (!menu.empty()) {
            std::vector<std::string> items;
            // The action goes in as given: "restart" becomes "additem 0 0 restart", without the
            // trailing 0 that the other windows' items have.
            for (const std::string& action : menu)
                items.push_back("additem 0 0 " + action);
            elements.push_back(uiElement("Menu", "MENU", 0.1f, 0.5f, 0.3f, 0.3f, items));
        }
        return layoutOf(elements);
    };
    // Eight result rows of six columns make 48 ids, from POSBAR0, POS0 and NAME0 to TIME7; the
    // race and sprint results share them.
    std::vector<std::string> rows;
    for (int k = 0; k < 8; ++k)
        for (const char* prefix : {"POSBAR", "POS", "NAME", "TEAM", "CAR", "TIME"})
            rows.push_back(prefix + std::to_string(k));
    ui.window("hud_race_complete", texts({"MSG", "POS", "COUNTER", "RESPMSG", "RESPCOUNTER", "RESPECT_ICON"}, {}));
    ui.window("hud_race_results", texts(rows, {"restart", "replay", "quit"}));
    ui.window("hud_sprint_results", texts(rows, {"next"}));
    ui.window("hud_cruise_results", texts({"SCORE", "COUNTER"}, {"restart", "replay", "quit"}));
    ui.window("hud_challenge_results", texts({"msg1", "msg2"}, {"restart", "replay", "quit"}));
    // The texts above name font "f". Its characters are the digits and L, which is all that the
    // lines "L0", "L1" and so on need; it is added for both tiers, 800 and 1280.
    for (int tier : {800, 1280})
        ui.font("f", tier, blockFont("0123456789L", 4, 6, 6, 5));
}

}  // namespace

assets::UiWindow sessionPauseLayout() {
    return layoutOf({uiElement("Menu", "MENU", 0.1f, 0.2f, 0.8f, 0.6f,
                               {"additem 0 0 continue 0", "additem 1 0 restart 0", "additem 2 0 quit 0",
                                "additem 3 0 options 0"}),
                     uiElement("Text", "PLAYER", 0, 0, 1, 0.1f), uiElement("Text", "COUNTDOWN", 0, 0.9f, 1, 0.1f)});
}

assets::UiWindow sessionHudLayout() {
    // The crew panel's three rows.
    std::vector<assets::UiElement> hud = {uiElement("Text", "SPEED1", 0, 0, 0.2f, 0.05f),
                                          uiElement("Text", "MSG1", 0, 0.1f, 0.2f, 0.05f)};
    // Row 2, for example, puts DPAD2 and DPADCONTROL02 at height 0.2; the literal 0 in the second
    // name fits single-digit rows only.
    for (int row = 1; row <= 3; ++row) {
        hud.push_back(uiElement("Text", "DPAD" + std::to_string(row), 0.7f, 0.1f * row, 0.2f, 0.05f));
        hud.push_back(uiElement("Box", "DPADCONTROL0" + std::to_string(row), 0.65f, 0.1f * row, 0.04f, 0.05f));
    }
    return layoutOf(hud);
}

std::vector<std::string> sessionGameLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kSessionGameLines; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

std::string writeSessionGame(const TempDir& dir, const RaceGame& game, UiGame ui,
                             const std::vector<std::string>& without) {
    RaceGame withTexts = game;
    // The race loop draws with the first route's textures and materials.
    auto& entries = withTexts.track.archiveEntries;
    // Lends the route's own entries to docks_loop2, suffix by suffix. An entry already there is
    // kept, and a suffix the route lacks is passed over, so at() finds its key.
    for (const char* suffix : {".d8w", ".d8m"})
        if (entries.count(withTexts.track.routeBase + suffix) && !entries.count(std::string("docks_loop2") + suffix))
            entries[std::string("docks_loop2") + suffix] = entries.at(withTexts.track.routeBase + suffix);
    // A game that brings its own English lines keeps them.
    withTexts.scripts.try_emplace(assets::englishLanguage().text, gameTextFile(sessionGameLines()));
    const std::string folder = writeRaceGame(dir, withTexts);
    // An archive with nothing added, so that the file is there to open.
    DatWriter().write(dir, "cartextures.dat");
    UiGame all;
    addSessionWindows(all);
    // Order matters: the caller's windows come after the session's to take their place, and the
    // removals come last so that they reach windows from either side.
    all.add(ui);
    for (const std::string& window : without)
        all.without(window);
    all.write(dir);
    return folder;
}

game::RaceSpec sessionRaceSpec(const char* kind, int cars, int laps) {
    game::RaceSpec spec;
    spec.type = kind;
    spec.location = "loop2";
    spec.laps = laps;
    // Three cars get drivers 0, 1 and 2, all in the same car; a count of zero leaves the race
    // without cars.
    for (int driver = 0; driver < cars; ++driver) {
        game::RaceSpecCar car;
        car.car = kRaceGameCar;
        car.driver = driver;
        spec.cars.push_back(car);
    }
    return spec;
}

play::TrackSession::Config sessionRaceConfig(const std::string& folder, const std::string& settingsFolder,
                                             const game::RaceSpec* spec) {
    play::TrackSession::Config config;
    config.gameFolder = folder;
    config.trackName = "Docks";
    config.route = 1;
    config.car = kRaceGameCar;
    config.race = true;
    config.spec = spec;
    config.autopilot = true;
    config.settingsFolder = settingsFolder;
    // The screen settings carry a game folder of their own, so the path is set in both places.
    config.screenSettings.gameFolder = folder;
    config.screenSettings.width = 320;
    config.screenSettings.height = 180;
    return config;
}

}  // namespace testing_support
