#include "tests/support/playable_game.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/race_game.h"
#include "tests/support/session_game.h"
#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

const std::vector<PlayableScreen> kScreens = {
    {"disclaimer", {160, 0, 0}},      {"title", {0, 160, 0}},          {"intro", {0, 0, 160}},
    {"driver", {160, 160, 0}},        {"keyboard", {0, 160, 160}},     {"cmschooselogo", {160, 0, 160}},
    {"cmsmobilechoose", {96, 32, 0}}, {"saveprofile", {32, 96, 0}},    {"msgbox", {96, 0, 32}},
    {"mainmenu", {0, 96, 32}},        {"arcadeseries", {32, 0, 96}},   {"arcaderaces", {96, 96, 160}},
    {"arcadeloading", {160, 96, 0}},  {"arcaderesults", {0, 160, 96}}, {"hud_race", {200, 200, 40}},
    {"hud_pause", {200, 40, 200}},
};

// The main menu's words, top to bottom.
const std::vector<std::string> kMainMenu = {"arcade", "custom", "cmshub", "options", "extras", "profiles", "quit"};

std::string colourWords(const std::array<int, 3>& colour) {
    return "255 " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " + std::to_string(colour[2]);
}

assets::UiElement paper(const std::string& window, float x = 0, float y = 0, float w = 1, float h = 1) {
    return uiElement("Box", "PAPER", x, y, w, h, {"Colour " + colourWords(playableColour(window))});
}

// A menu "id" in the window's upper left part with one item per word.
assets::UiElement menu(const std::string& id, const std::vector<std::string>& words) {
    assets::UiElement items = greenMenu(words);
    items.id = id;
    return items;
}

assets::UiWindow page(const std::string& name, std::vector<assets::UiElement> more = {}) {
    assets::UiWindow layout;
    layout.elements = {paper(name)};
    layout.elements.insert(layout.elements.end(), more.begin(), more.end());
    return layout;
}

// The windows of the program's flow from the start screen through the arcade, each on its own
// paper: the menus' items carry the words the flow routes.
void addFlowWindows(UiGame& ui) {
    ui.window("disclaimer", page("disclaimer"));
    ui.window("title", page("title"));
    ui.window("intro", page("intro", {uiElement("Movie", "MOVIE", 0.7f, 0.7f, 0.1f, 0.1f)}));
    ui.window("driver", page("driver", {menu("MENU", {"new"}), uiElement("Text", "TITLE", 0.5f, 0, 0.5f, 0.1f)}));
    ui.window("keyboard", page("keyboard", {uiElement("Text", "INSTRUCTION", 0.1f, 0.05f, 0.8f, 0.1f),
                                            uiElement("Text", "STRING", 0.1f, 0.2f, 0.8f, 0.1f),
                                            uiElement("Button", "DONE", 0.1f, 0.4f, 0.3f, 0.1f)}));
    ui.window("cmschooselogo", page("cmschooselogo", {menu("MENU", {"logo", "logo", "logo"})}));
    ui.window("cmsmobilechoose", page("cmsmobilechoose", {menu("MOBILENAMES", {"phone", "phone"})}));
    ui.window("saveprofile", page("saveprofile"));
    ui.window("mainmenu", page("mainmenu", {menu("MENU", kMainMenu)}));
    ui.window("arcadeseries", page("arcadeseries", {menu("CHAMPIONSHIP_MENU", {}),
                                                    uiElement("Text", "COMPLETED", 0.6f, 0.1f, 0.3f, 0.1f)}));
    ui.window("arcaderaces", page("arcaderaces", {menu("RACE_MENU", {"race", "race", "race", "race", "race"}),
                                                  uiElement("Text", "CHALLENGE", 0.6f, 0.1f, 0.3f, 0.1f)}));
    ui.window("arcadeloading", page("arcadeloading", {uiElement("Text", "TIP_MSG", 0.1f, 0.8f, 0.8f, 0.1f)}));
    ui.window("arcaderesults", page("arcaderesults", {uiElement("Text", "TITLE2", 0.1f, 0.1f, 0.8f, 0.1f)}));
    ui.window("msgbox", [] {
        assets::UiWindow box;
        box.elements = {paper("msgbox", 0.5f, 0.5f, 0.5f, 0.5f),
                        uiElement("Text", "msg_data", 0, 0.2f, 1, 0.3f, {"Colour 0", "Font body"}),
                        uiElement("Menu", "MSG_MENU", 0, 0.6f, 0.5f, 0.2f,
                                  {"Colour 0", "Font body", "additem 1 0 yes 0", "additem 2 0 no 0"}),
                        uiElement("Box", "MSG_CONTINUE", 0, 0.9f, 0.5f, 0.1f, {"Colour 0"})};
        return box;
    }());
    ui.font("body", 800, blockFont("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789L", 4, 6, 6, 5));
}

// The race's pause menu and the circuit's HUD are the session game's with a paper: the pause
// menu's over the whole window, the HUD's in its lower right quarter.
void paintRaceWindows(UiGame& ui) {
    assets::UiWindow pause = sessionPauseLayout();
    // "quit" moves to the end of the menu, where an arrow key held down stops.
    for (assets::UiElement& element : pause.elements) {
        auto& items = element.properties;
        const auto quit = std::find_if(items.begin(), items.end(), [](const assets::UiProperty& item) {
            return item.args.size() > 2 && item.args[2] == "quit";
        });
        if (quit != items.end())
            std::rotate(quit, quit + 1, items.end());
    }
    pause.elements.insert(pause.elements.begin(), paper("hud_pause"));
    ui.window("hud_pause", pause);
    assets::UiWindow hud = sessionHudLayout();
    hud.elements.push_back(paper("hud_race", 0.75f, 0.75f, 0.25f, 0.25f));
    ui.window("hud_race", hud);
}

// The game's controls text: the menus' keys and the driver's pause key.
std::string controlsText() {
    const auto action = [](const std::string& name, const std::string& control) {
        return "[BeginAction]\nName " + name + "\nType DIGITAL\nControl " + control + "\n[EndAction]\n";
    };
    std::string text = "[BeginActionMap]\nName UI\n";
    for (const auto& [name, control] : std::vector<std::pair<std::string, std::string>>{
             {"UP", "KEY_UP"}, {"DOWN", "KEY_DOWN"}, {"LEFT", "KEY_LEFT"}, {"RIGHT", "KEY_RIGHT"},
             {"START", "KEY_SPACE"}, {"SELECT", "KEY_RETURN"}, {"BACK", "KEY_ESCAPE"}})
        text += action(name, control);
    text += "[EndActionMap]\n[BeginActionMap]\nName DRIVER1\n";
    text += action("PAUSE", "KEY_P");
    text += action("CHANGE_CAMERA", "KEY_C");
    return text + "[EndActionMap]\n";
}

// The race loop's route name, as races name their location.
std::string routeName() { return std::string(kRaceGameRoute).substr(0, std::string(kRaceGameRoute).find('.')); }

// Five circuits of one lap on the race loop, the player alone in the fixture car.
std::string arcadeRaces() {
    std::string text;
    const std::string route = routeName();
    for (int race = 1; race <= 5; ++race)
        text += "[Race] " + std::to_string(race) + "\n Type Circuit\n Location " + route +
                "\n NumLaps 1\n Car PLAYER " + kRaceGameCar + " 0\n[EndRace]\n";
    return text;
}

}  // namespace

const std::vector<PlayableScreen>& playableScreens() { return kScreens; }

std::array<int, 3> playableColour(const std::string& window) {
    for (const PlayableScreen& screen : kScreens)
        if (window == screen.window)
            return screen.colour;
    throw std::invalid_argument("no playable screen " + window);
}

std::string writePlayableGame(const TempDir& dir) {
    RaceGame game = makeRaceGame();
    game.scripts["arcaderaces.txt"] = toBytes(arcadeRaces());
    game.scripts["controls_dx9_e.txt"] = toBytes(controlsText());
    // The opening's fly-by over the loop: the route's intro camera.
    game.scripts[routeName() + "_intro.cam"] = game.track.introCamera;
    UiGame ui;
    addFlowWindows(ui);
    paintRaceWindows(ui);
    const std::string folder = writeSessionGame(dir, game, ui);
    for (const char* archive : {"scripts.dat", "ui.dat", "textures.dat", "mesh.dat", "models.dat", "effects.dat",
                                "carmesh.dat", "cartextures.dat"})
        if (!std::filesystem::exists(std::filesystem::path(folder) / archive))
            DatWriter().write(dir, std::filesystem::relative(std::filesystem::path(folder) / archive, dir.path()).string());
    for (const char* sub : {"cars", "tracks", "audio", "movies"})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub);
    return folder;
}

}  // namespace testing_support
