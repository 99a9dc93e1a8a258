#include "tests/support/playable_game.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/playable_windows.h"
#include "tests/support/race_game.h"
#include "tests/support/session_game.h"
#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

// The race windows' papers: the pause menu's over the whole window, the HUD's in its lower
// right quarter.
const std::vector<PlayableScreen> kRaceScreens = {{"hud_race", {200, 200, 40}}, {"hud_pause", {200, 40, 200}}};

assets::UiElement paper(const std::string& window, float x = 0, float y = 0, float w = 1, float h = 1) {
    const std::array<int, 3> colour = playableColour(window);
    return uiElement("Box", "PAPER", x, y, w, h,
                     {"Colour 255 " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
                      std::to_string(colour[2])});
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

// The game's controls text: the menus' keys, and the driver's on the keyboard: the arrows drive
// (left and right one steering axis), space the handbrake, P or Escape pause.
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
    text += "[BeginAction]\nName STEERING\nType ANALOGUE\nControl KEY_LEFT\nControl2 KEY_RIGHT\n[EndAction]\n";
    for (const auto& [name, control] : std::vector<std::pair<std::string, std::string>>{
             {"THROTTLE", "KEY_UP"}, {"BRAKE", "KEY_DOWN"}, {"REVERSE", "KEY_R"}, {"HANDBRAKE", "KEY_SPACE"},
             {"NITRO", "KEY_N"}, {"GEAR_UP", "KEY_A"}, {"GEAR_DOWN", "KEY_Z"}, {"RESET", "KEY_BACK"},
             {"PAUSE", "KEY_P"}, {"PAUSE", "KEY_ESCAPE"}, {"CHANGE_CAMERA", "KEY_C"}})
        text += action(name, control);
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

std::array<int, 3> playableColour(const std::string& window) {
    for (const PlayableScreen& screen : kRaceScreens)
        if (window == screen.window)
            return screen.colour;
    return playableWindowColour(window);
}

std::string writePlayableGame(const TempDir& dir) {
    RaceGame game = makeRaceGame();
    game.scripts["arcaderaces.txt"] = toBytes(arcadeRaces());
    game.scripts["controls_dx9_e.txt"] = toBytes(controlsText());
    // The opening's fly-by over the loop: the route's intro camera.
    game.scripts[routeName() + "_intro.cam"] = game.track.introCamera;
    UiGame ui;
    addPlayableWindows(ui);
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
