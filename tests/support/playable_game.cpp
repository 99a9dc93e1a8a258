#include "tests/support/playable_game.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "core/text.h"
#include "gamedata/languages.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/game_text.h"
#include "tests/support/media_files.h"
#include "tests/support/playable_car.h"
#include "tests/support/playable_career.h"
#include "tests/support/playable_game_names.h"
#include "tests/support/playable_sounds.h"
#include "tests/support/playable_text.h"
#include "tests/support/playable_track.h"
#include "tests/support/playable_views.h"
#include "tests/support/playable_windows.h"
#include "tests/support/race_game.h"
#include "tests/support/session_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

// The rows of the race results' table, each with its place.
constexpr int kResultRows = 6;
// A sprint heat's results show four cars.
constexpr int kSprintRows = 4;
const char* const kResultPlaces[kResultRows] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};

// The race windows' papers: the pause menu's over the whole window, the HUD's speedometer (dark,
// for the HUD's light figures on it) and the finish message's flag in the lower right corner, the
// replay's panel along the bottom.
const std::vector<PlayableScreen> kRaceScreens = {{"hud_race", {190, 20, 70}},
                                                  {"hud_pause", {200, 40, 200}},
                                                  {"hud_race_complete", {170, 60, 40}},
                                                  {"hud_race_results", {40, 170, 200}},
                                                  {"hud_sprint_results", {40, 200, 120}},
                                                  {"hud_cruise_results", {210, 150, 30}},
                                                  {"hud_challenge_results", {60, 40, 170}},
                                                  {"hud_replay", {20, 60, 90}}};

assets::UiElement paper(const std::string& window, float x = 0, float y = 0, float w = 1, float h = 1) {
    const std::array<int, 3> colour = playableColour(window);
    return uiElement("Box", "PAPER", x, y, w, h,
                     {"Colour 255 " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
                      std::to_string(colour[2])});
}

// The HUD's curve warning arrows, white on clear so that the HUD's colour of the bend's
// severity shows in the arrow's shape alone: "ui_arrow01" a gentle bend's arrow leaning to the
// right, "ui_arrow02" a sharper bend's arrow bent at a right angle. Both point right; the HUD
// mirrors them for bends the other way.
constexpr int kArrowSide = 32;

assets::DdtTexture arrowTexture(const std::function<bool(float, float)>& inside) {
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, kArrowSide, kArrowSide, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (int y = 0; y < kArrowSide; ++y)
        for (int x = 0; x < kArrowSide; ++x) {
            unsigned char* texel = &bytes[static_cast<std::size_t>((y * kArrowSide + x) * 4)];
            const unsigned char level = inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? 255 : 0;
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = level;
        }
    return texture;
}

// Whether (x, y) lies within `width` / 2 of the segment from (ax, ay) to (bx, by).
bool nearSegment(float x, float y, float ax, float ay, float bx, float by, float width) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2;
}

// Whether (x, y) lies in the triangle of the three corners.
bool inTriangle(float x, float y, const std::array<std::array<float, 2>, 3>& c) {
    const auto side = [&](int i, int j) {
        return (c[j][0] - c[i][0]) * (y - c[i][1]) - (c[j][1] - c[i][1]) * (x - c[i][0]);
    };
    const float a = side(0, 1), b = side(1, 2), d = side(2, 0);
    return (a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0);
}

void addCurveArrows(UiGame& ui) {
    // Rows run down the picture: the shaft rises from the foot, the head at the top right.
    ui.texture("ui_arrow01", arrowTexture([](float x, float y) {
        return nearSegment(x, y, 10, 30, 10, 20, 6) || nearSegment(x, y, 10, 20, 21, 10, 6) ||
               inTriangle(x, y, {{{29, 3}, {15, 5}, {27, 17}}});
    }));
    ui.texture("ui_arrow02", arrowTexture([](float x, float y) {
        return nearSegment(x, y, 10, 30, 10, 13, 6) || nearSegment(x, y, 10, 13, 21, 13, 6) ||
               inTriangle(x, y, {{{30, 13}, {20, 3}, {20, 23}}});
    }));
}

// A picture in a corner of a race window, drawn in the window's own colour: the HUD's speedometer
// dial, the finish's chequered flag. Each covers the paper probe with a part of the picture that
// shows that colour alone (the dial's face, a light square of the flag), so that the play-throughs
// know the window by it as by a menu page's paper.
struct CornerPicture {
    const char* texture;
    float x, y, w, h;
    assets::UiElement element(const std::string& window) const {
        const std::array<int, 3> colour = playableColour(window);
        return uiElement("Box", "PAPER", x, y, w, h,
                         {"Colour 255 " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
                              std::to_string(colour[2]),
                          std::string("Texture ") + texture});
    }
};

// The probe lies right of the dial's middle, between the gear above and the speed below.
constexpr CornerPicture kHudDial{"ui_hud_dial", 0.84f, 0.72f, 0.15f, 0.26f};
static_assert(kHudSpeedLine[0] == kHudDial.x && kHudSpeedLine[2] == kHudDial.w &&
                  kHudSpeedLine[1] + kHudSpeedLine[3] < kHudDial.y + kHudDial.h,
              "the speed's line lies across the dial");
// The probe lies in the middle of the flag's third light square of the third row.
constexpr CornerPicture kFinishFlag{"ui_finish_flag", 0.875f, 0.725f, 0.12f, 0.2f};
constexpr int kCornerSide = 64;

assets::DdtTexture cornerTexture(const std::function<std::array<int, 4>(float, float)>& texelAt) {
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, kCornerSide, kCornerSide, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (int y = 0; y < kCornerSide; ++y)
        for (int x = 0; x < kCornerSide; ++x) {
            const std::array<int, 4> rgba = texelAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            unsigned char* texel = &bytes[static_cast<std::size_t>((y * kCornerSide + x) * 4)];
            texel[0] = static_cast<unsigned char>(rgba[2]);
            texel[1] = static_cast<unsigned char>(rgba[1]);
            texel[2] = static_cast<unsigned char>(rgba[0]);
            texel[3] = static_cast<unsigned char>(rgba[3]);
        }
    return texture;
}

// A round dial: a white face (the window's colour tints it) with a dark rim and thirteen dark
// ticks round its sweep, from the lower left over the top to the lower right.
assets::DdtTexture dialTexture() {
    return cornerTexture([](float x, float y) -> std::array<int, 4> {
        const float half = kCornerSide / 2.0f;
        const float dx = x - half, dy = y - half;
        const float r = std::hypot(dx, dy);
        if (r > half - 0.5f)
            return {0, 0, 0, 0};
        if (r > half - 3.0f)
            return {40, 40, 40, 255};
        constexpr float kPi = 3.14159265f;
        if (r > half - 10.0f) {
            // The sweep runs through 270 degrees; the angle is measured clockwise from straight down.
            const float angle = std::atan2(-dx, dy) + kPi;
            for (int tick = 0; tick < 13; ++tick) {
                const float at = kPi / 4 + 1.5f * kPi * static_cast<float>(tick) / 12;
                if (std::fabs(angle - at) * r < 1.2f)
                    return {30, 30, 30, 255};
            }
        }
        return {255, 255, 255, 255};
    });
}

// A chequered flag of four squares by four, light in its top left corner.
assets::DdtTexture flagTexture() {
    return cornerTexture([](float x, float y) -> std::array<int, 4> {
        const int square = kCornerSide / 4;
        const bool light = (static_cast<int>(x) / square + static_cast<int>(y) / square) % 2 == 0;
        return light ? std::array<int, 4>{255, 255, 255, 255} : std::array<int, 4>{20, 20, 20, 255};
    });
}

// The respect a career race won, on a results page: its icon and the count beside it, in the
// upper right corner.
void addFinishRespect(assets::UiWindow& window) {
    const std::string font = std::string("Font ") + kPlayableFont + " 255 255 255 255";
    window.elements.push_back(uiElement("Box", "RESPECT_ICON", 0.72f, 0.03f, 0.04f, 0.06f, {"Colour 255 240 200 40"}));
    window.elements.push_back(uiElement("Text", "COUNTER", 0.77f, 0.03f, 0.2f, 0.06f, {"Colour 0", font, "Align left"}));
}

// The race's pause menu and the circuit's HUD are the session game's dressed by the playable
// game: the pause menu on a paper over the whole window, the HUD's figures round a speedometer
// in its lower right corner.
void paintRaceWindows(UiGame& ui) {
    assets::UiWindow pause = sessionPauseLayout();
    // "quit" moves to the end of the menu, where an arrow key held down stops; the items are a
    // row of letters high, so that the menu shows all four at once.
    for (assets::UiElement& element : pause.elements) {
        if (element.id == "MENU")
            element.properties.push_back(uiElement("Box", "", 0, 0, 0, 0, {"ItemHeight 0.06"}).properties.front());
        auto& items = element.properties;
        const auto quit = std::find_if(items.begin(), items.end(), [](const assets::UiProperty& item) {
            return item.args.size() > 2 && item.args[2] == "quit";
        });
        if (quit != items.end())
            std::rotate(quit, quit + 1, items.end());
    }
    giveLetters(pause);
    pause.elements.insert(pause.elements.begin(), paper("hud_pause"));
    ui.window("hud_pause", pause);
    addPlayableCaptions(ui, "hud_pause", {"Continue", "Restart", "Quit", "Options"});
    // The session's crew panel, with the race's own texts placed below.
    assets::UiWindow hud;
    for (const assets::UiElement& element : sessionHudLayout().elements)
        if (element.id.rfind("DPAD", 0) == 0)
            hud.elements.push_back(element);
    giveLetters(hud);
    const std::string font = std::string("Font ") + kPlayableFont + " 255 255 255 255";
    const auto text = [&](const std::string& id, float x, float y, float w, const std::string& align = "left") {
        hud.elements.push_back(uiElement("Text", id, x, y, w, 0.06f, {"Colour 0", font, "Align " + align}));
    };
    const auto label = [&](const std::string& id, int caption, float x, float y) {
        hud.elements.push_back(
            uiElement("Text", id, x, y, 0.1f, 0.05f, {"Colour 0", font, "Align left", "Caption " + std::to_string(caption)}));
    };
    // Place and lap in the upper left, the times under them, the mini-map in the upper right.
    label("PLACE_LABEL", 0, 0.02f, 0.02f);
    text("POS1", 0.12f, 0.02f, 0.05f);
    text("POSTH1", 0.16f, 0.02f, 0.05f);
    text("POSNUM1", 0.21f, 0.02f, 0.08f);
    label("LAP_LABEL", 1, 0.02f, 0.08f);
    text("LAP1", 0.12f, 0.08f, 0.05f);
    text("LAPNUM1", 0.16f, 0.08f, 0.08f);
    text("TIME1", 0.02f, 0.14f, 0.2f);
    text("BEST", 0.02f, 0.2f, 0.2f);
    text("MSG1", 0.25f, 0.4f, 0.5f, "centre");
    hud.elements.push_back(uiElement("3d", "MAP3D", 0.76f, 0.03f, 0.22f, 0.3f));
    // The speedometer in the lower right: the gear above the dial's middle, the speed and its
    // unit below it, clear of the face's right half, which the play-throughs know the HUD by.
    hud.elements.push_back(kHudDial.element("hud_race"));
    text("GEAR1", kHudDial.x, kHudDial.y + 0.04f, kHudDial.w, "centre");
    hud.elements.push_back(uiElement("Text", "SPEED1", kHudSpeedLine[0], kHudSpeedLine[1], kHudSpeedLine[2],
                                     kHudSpeedLine[3], {"Colour 0", font, "Align centre"}));
    hud.elements.push_back(uiElement("Text", "MPH1", kHudDial.x, kHudDial.y + 0.2f, kHudDial.w, 0.04f,
                                     {"Colour 0", font, "Align centre"}));
    // Every race kind's HUD shows the same figures.
    for (const char* name : {"hud_race", "hud_sprint"}) {
        ui.window(name, hud);
        addPlayableCaptions(ui, name, {"Place", "Lap"});
    }
    // A show-off run's adds its panel under the times: the score and the best score, the points
    // of the move under way and its combo, the zone's name, and the moves made, one a row.
    assets::UiWindow cruise = hud;
    label("SCORE_LABEL", 2, 0.02f, 0.27f);
    text("SCORE", 0.14f, 0.27f, 0.12f);
    label("TOPSCORE_LABEL", 3, 0.02f, 0.32f);
    text("TOPSCORE", 0.14f, 0.32f, 0.12f);
    text("POINTS", 0.02f, 0.37f, 0.11f);
    text("COMBO", 0.14f, 0.37f, 0.1f);
    text("REGIONMESSAGE", 0.25f, 0.48f, 0.5f, "centre");
    hud.elements.push_back(uiElement("Menu", "MENU", 0.02f, 0.44f, 0.22f, 0.26f,
                                     {"Colour 0", font, "ItemHeight 0.045", "Align left"}));
    std::swap(cruise, hud);
    ui.window("hud_cruise", cruise);
    addPlayableCaptions(ui, "hud_cruise", {"Place", "Lap", "Score", "Best"});
    // The solo run's (a challenge's, a test drive's) adds the record panel under the times: its
    // label, which a challenge makes the target's, and the route's lap record or, in a challenge,
    // the target.
    hud.elements.push_back(
        uiElement("Text", "LR_LAPTIME1", 0.02f, 0.27f, 0.2f, 0.05f, {"Colour 0", font, "Align left", "Caption 2"}));
    text("LR_TIME1", 0.02f, 0.32f, 0.2f);
    ui.window("hud_solo", hud);
    addPlayableCaptions(ui, "hud_solo", {"Place", "Lap", "Record"});
    ui.texture(kHudDial.texture, dialTexture());
    ui.texture(kFinishFlag.texture, flagTexture());
    addCurveArrows(ui);

    // The race's end: the finish message over the race, on a dark band so that it reads over
    // any scene, then the results table of every car, its places the window's own texts.
    assets::UiWindow complete;
    complete.elements = {uiElement("Box", "BAND", 0.1f, 0.34f, 0.8f, 0.2f, {"Colour 255 20 20 28"}),
                         uiElement("Text", "MSG", 0.1f, 0.35f, 0.8f, 0.08f, {"Colour 0", font}),
                         uiElement("Text", "POS", 0.1f, 0.45f, 0.8f, 0.08f, {"Colour 0", font}),
                         kFinishFlag.element("hud_race_complete")};
    ui.window("hud_race_complete", complete);
    std::vector<std::string> resultCaptions = {"Restart", "Replay", "Quit"};
    assets::UiWindow results;
    results.elements.push_back(paper("hud_race_results"));
    const std::pair<const char*, float> columns[] = {{"POS", 0.05f}, {"NAME", 0.12f}, {"TEAM", 0.35f},
                                                     {"CAR", 0.55f}, {"TIME", 0.78f}};
    for (int row = 0; row < kResultRows; ++row) {
        const float y = 0.1f + 0.07f * static_cast<float>(row);
        results.elements.push_back(uiElement("Box", "POSBAR" + std::to_string(row), 0.03f, y, 0.9f, 0.06f,
                                             {"Colour 60 0 0 0"}));
        for (const auto& [prefix, x] : columns) {
            std::vector<std::string> properties = {"Colour 0", font, "Align left"};
            if (std::string(prefix) == "POS") {
                properties.push_back("Caption " + std::to_string(resultCaptions.size()));
                resultCaptions.push_back(kResultPlaces[row]);
            }
            results.elements.push_back(uiElement("Text", prefix + std::to_string(row), x, y, 0.2f, 0.06f, properties));
        }
    }
    // Below the table, tall enough for its three items at once.
    results.elements.push_back(uiElement("Menu", "MENU", 0.05f, 0.6f, 0.3f, 0.3f,
                                         {"Colour 0", font, std::string("HighFont ") + kPlayableFont + " 255 80 255 80",
                                          "ItemHeight 0.06", "Align left", "additem 0 0 restart 0",
                                          "additem 1 0 replay 0", "additem 2 0 quit 0"}));
    ui.window("hud_race_results", results);
    addPlayableCaptions(ui, "hud_race_results", resultCaptions);
    // A sprint heat's results: the four cars' rows, each car's series points and its time, the
    // respect won, and the call to the next heat that the first confirmation shows.
    std::vector<std::string> sprintCaptions = {"Heat results", "Next heat: press again"};
    assets::UiWindow sprint;
    sprint.elements = {paper("hud_sprint_results"),
                       uiElement("Text", "TITLE", 0.05f, 0.03f, 0.5f, 0.06f, {"Colour 0", font, "Align left", "Caption 0"})};
    // Each column reaches to the next one's start; the points and time, the longest, to the bar's end.
    const std::pair<const char*, float> sprintColumns[] = {{"POS", 0.04f}, {"NAME", 0.1f}, {"TEAM", 0.3f},
                                                           {"CAR", 0.48f}, {"TIME", 0.7f}, {"", 0.96f}};
    for (int row = 0; row < kSprintRows; ++row) {
        const float y = 0.1f + 0.07f * static_cast<float>(row);
        sprint.elements.push_back(uiElement("Box", "POSBAR" + std::to_string(row), 0.03f, y, 0.94f, 0.06f,
                                            {"Colour 60 0 0 0"}));
        for (std::size_t column = 0; column + 1 < std::size(sprintColumns); ++column) {
            const auto& [prefix, x] = sprintColumns[column];
            std::vector<std::string> properties = {"Colour 0", font, "Align left"};
            if (std::string(prefix) == "POS") {
                properties.push_back("Caption " + std::to_string(sprintCaptions.size()));
                sprintCaptions.push_back(kResultPlaces[row]);
            }
            sprint.elements.push_back(uiElement("Text", prefix + std::to_string(row), x, y,
                                                sprintColumns[column + 1].second - x - 0.01f, 0.06f, properties));
        }
    }
    sprint.elements.push_back(uiElement("Text", "LARGE", 0.05f, 0.45f, 0.9f, 0.08f, {"Colour 0", font, "Align centre"}));
    sprint.elements.push_back(
        uiElement("Text", "NEXTHEAT", 0.05f, 0.6f, 0.6f, 0.06f, {"Colour 0", font, "Align left", "Caption 1"}));
    addFinishRespect(sprint);
    ui.window("hud_sprint_results", sprint);
    addPlayableCaptions(ui, "hud_sprint_results", sprintCaptions);
    // A show-off run's results: its score over the results' menu, and the respect won.
    assets::UiWindow showOff;
    showOff.elements = {paper("hud_cruise_results"),
                        uiElement("Text", "TITLE", 0.1f, 0.2f, 0.14f, 0.08f, {"Colour 0", font, "Align left", "Caption 3"}),
                        uiElement("Text", "SCORE", 0.25f, 0.2f, 0.4f, 0.08f, {"Colour 0", font, "Align left"}),
                        uiElement("Menu", "MENU", 0.05f, 0.6f, 0.3f, 0.3f,
                                  {"Colour 0", font, std::string("HighFont ") + kPlayableFont + " 255 80 255 80",
                                   "ItemHeight 0.06", "Align left", "additem 0 0 restart 0", "additem 1 0 replay 0",
                                   "additem 2 0 quit 0"})};
    addFinishRespect(showOff);
    ui.window("hud_cruise_results", showOff);
    addPlayableCaptions(ui, "hud_cruise_results", {"Restart", "Replay", "Quit", "Score"});
    // A challenge's end: whether it was won (its best lap, or the speed reached) or lost (and
    // why), over the results' menu.
    assets::UiWindow challenge;
    challenge.elements = {paper("hud_challenge_results"),
                          uiElement("Text", "msg1", 0.1f, 0.25f, 0.8f, 0.08f, {"Colour 0", font, "Align centre"}),
                          uiElement("Text", "msg2", 0.1f, 0.35f, 0.8f, 0.08f, {"Colour 0", font, "Align centre"}),
                          uiElement("Menu", "MENU", 0.05f, 0.6f, 0.3f, 0.3f,
                                    {"Colour 0", font, std::string("HighFont ") + kPlayableFont + " 255 80 255 80",
                                     "ItemHeight 0.06", "Align left", "additem 0 0 restart 0",
                                     "additem 1 0 replay 0", "additem 2 0 quit 0"})};
    ui.window("hud_challenge_results", challenge);
    addPlayableCaptions(ui, "hud_challenge_results", {"Restart", "Replay", "Quit"});

    // The replay's panel along the bottom, over the race: the state line and the progress meter,
    // the commands across, the selected command's tooltip, and the keys' hints.
    const std::string highFont = std::string("HighFont ") + kPlayableFont + " 255 80 255 80";
    // The panel is the window's paper, which a play-through knows it by.
    assets::UiElement panel = paper("hud_replay", 0, 0.72f, 1, 0.28f);
    panel.id = "RP_BOTTOMPANEL2";
    assets::UiWindow replay;
    replay.elements = {
        panel,
        uiElement("Box", "RP_ANILINE3", 0, 0.72f, 1, 0.006f, {"Colour 255 80 255 80"}),
        uiElement("Text", "RP_INFO", 0.03f, 0.73f, 0.3f, 0.05f, {"Colour 0", font, "Align left"}),
        uiElement("Meter", "RP_METER", 0.36f, 0.745f, 0.6f, 0.025f,
                  {"Colour 255 10 30 50", "MeterVertexColour topleft 255 80 160 255",
                   "MeterVertexColour topright 255 80 255 80"}),
        uiElement("Menu", "RP_MENU", 0.02f, 0.78f, 0.96f, 0.06f,
                  {"Colour 0", font, highFont, "MenuType horizontal", "ItemHeight 0.1", "additem 0 0 rew 0",
                   "additem 1 0 slow 0", "additem 2 0 play 0", "additem 3 0 stop 0", "additem 4 0 ff 0",
                   "additem 5 0 next_car 0", "additem 6 0 hide 0", "additem 7 0 eject 0"}),
        uiElement("Text", "RP_TOOLTIP", 0.03f, 0.87f, 0.6f, 0.05f, {"Colour 0", font, "Align left"})};
    const char* const hints[3][2] = {{"RP_NEXT_BUT", "RP_NEXT_TEXT"}, {"RP_SEL_BUT", "RP_SEL_TEXT"},
                                     {"RP_BACK_BUT", "RP_BACK_TEXT"}};
    for (int hint = 0; hint < 3; ++hint) {
        const float x = 0.03f + 0.24f * static_cast<float>(hint);
        replay.elements.push_back(uiElement("Box", hints[hint][0], x, 0.93f, 0.03f, 0.05f, {"Colour 255 200 200 200"}));
        replay.elements.push_back(uiElement("Text", hints[hint][1], x + 0.04f, 0.93f, 0.18f, 0.05f,
                                            {"Colour 0", font, "Align left", "Caption " + std::to_string(8 + hint)}));
    }
    ui.window("hud_replay", replay);
    addPlayableCaptions(ui, "hud_replay",
                        {"Rewind", "Slow", "Play", "Stop", "Fast", "Camera", "Hide", "Eject", "Next car", "Select",
                         "Back"});
    // The few frames before a replay starts or starts again: a dark window that names it.
    for (const char* waiting : {"start_replay", "restart_replay"}) {
        assets::UiWindow wait;
        wait.elements = {uiElement("Box", "WAIT", 0, 0, 1, 1, {"Colour 255 24 8 40"}),
                         uiElement("Text", "TEXT", 0.1f, 0.45f, 0.8f, 0.08f,
                                   {"Colour 0", font, "Align centre", "Caption 0"})};
        ui.window(waiting, wait);
        addPlayableCaptions(ui, waiting, {"Replay"});
    }
}

// The game's controls text: the menus' keys (Tab the second select, which opens the help the
// game's texts name it for; Delete the third select, which deletes a profile on the profile
// page), and the driver's on the keyboard: the arrows drive (left and right one
// steering axis), space the handbrake, P or Escape pause. No menu key is one the name keyboard
// types (a letter, a digit, space or backspace): there a key press would be taken twice, as a
// character and as a menu key, and the second select toggles the keyboard's caps lock.
std::string controlsText() {
    const auto action = [](const std::string& name, const std::string& control) {
        return "[BeginAction]\nName " + name + "\nType DIGITAL\nControl " + control + "\n[EndAction]\n";
    };
    std::string text = "[BeginActionMap]\nName UI\n";
    for (const auto& [name, control] : std::vector<std::pair<std::string, std::string>>{
             {"UP", "KEY_UP"}, {"DOWN", "KEY_DOWN"}, {"LEFT", "KEY_LEFT"}, {"RIGHT", "KEY_RIGHT"},
             {"SELECT", "KEY_RETURN"}, {"SELECT2", "KEY_TAB"}, {"BACK", "KEY_ESCAPE"}, {"SELECT3", "KEY_DELETE"}})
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

// Five circuits of one lap, on the tracks' routes in turn: the player and three computer cars,
// all in the fixture car.
std::string arcadeRaces() {
    std::string text;
    const std::vector<RingTrackLook> tracks = playableTrackLooks();
    for (int race = 1; race <= 5; ++race) {
        text += "[Race] " + std::to_string(race) + "\n Type Circuit\n Location " +
                tracks[static_cast<std::size_t>(race - 1) % tracks.size()].route + "\n NumLaps 1\n Car PLAYER " +
                kRaceGameCar + " 0\n";
        for (int driver = 1; driver <= 3; ++driver)
            text += " Car " + std::to_string(driver) + " " + kRaceGameCar + " 0\n";
        text += "[EndRace]\n";
    }
    // The first series opens the tracks' sprint and show-off routes to the custom race, which
    // offers only the routes the arcade has opened.
    text += "[UnlockTracks] 1\n";
    for (const RingTrackLook& track : tracks)
        for (const auto* routes : {&track.sprints, &track.cruises})
            for (const std::string& route : *routes)
                text += " Track " + route + "\n";
    return text + "[EndUnlock]\n";
}

// The game's intro movie, which the flow's movie window after the title plays, and its
// tutorials, which the tutorial page plays by their menu words ("what", "boot"): a moving test
// picture, long enough that a player always meets it playing. ffmpeg makes it once a run; every
// game written after gets a copy under each name.
void writeMovies(const std::filesystem::path& movies) {
    static const TempDir made;
    static const std::filesystem::path movie =
        makeMedia(made.path(), "intro.webm", "-f lavfi -i testsrc=s=160x90:r=2:d=120 -c:v libvpx -b:v 64k -deadline realtime");
    std::filesystem::create_directories(movies);
    for (const char* name : {"intro", "whatis", "bootleg"})
        std::filesystem::copy_file(movie, movies / (std::string(name) + ".webm"),
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

std::array<int, 3> playableColour(const std::string& window) {
    for (const PlayableScreen& screen : kRaceScreens)
        if (window == screen.window)
            return screen.colour;
    return playableWindowColour(window);
}

std::vector<std::string> playableRaceScreens() {
    std::vector<std::string> names;
    for (const PlayableScreen& screen : kRaceScreens)
        names.push_back(screen.window);
    return names;
}

std::string writePlayableGame(const TempDir& dir, const std::vector<std::string>& without) {
    RaceGame game = makeRaceGame();
    // The race game's loop becomes the first ring track (the small track's shared textures and
    // effects kept), the second is written beside it.
    const std::vector<RingTrackLook> looks = playableTrackLooks();
    std::vector<SmallTrack> tracks;
    for (const RingTrackLook& look : looks)
        tracks.push_back(makeRingTrack(look));
    tracks.front().gameArchives = game.track.gameArchives;
    game.track = tracks.front();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        // The opening's fly-by over the ring: the route's intro camera.
        for (const std::string& route : routesOf(looks[i]))
            game.scripts[route + "_intro.cam"] = tracks[i].introCamera;
    dressPlayableCar(game);
    addPlayableCareer(game);
    // Every line in double quotes, as the game writes them, so that a line's blanks at either end
    // are kept.
    const auto quoted = [](std::vector<std::string> lines) {
        for (std::string& line : lines)
            line = "\"" + line + "\"";
        return gameTextFile(lines);
    };
    game.scripts[std::string(kPlayableLanguage) + ".txt"] = quoted(playableSecondLanguageLines());
    game.scripts[assets::englishLanguage().text] = quoted(playableGameLines());
    game.scripts["arcaderaces.txt"] = toBytes(arcadeRaces());
    game.scripts["controls_dx9_e.txt"] = toBytes(controlsText());
    UiGame ui;
    addPlayableWindows(ui);
    addPlayableMakerLogos(ui, game.scripts["cardefs.txt"]);
    paintRaceWindows(ui);
    addPlayableNames(game, ui, playableGameLines());
    const std::string folder = writeSessionGame(dir, game, ui, without);
    for (std::size_t i = 1; i < tracks.size(); ++i)
        writeSmallTrack(dir, tracks[i]);
    // The mini-map's models, and the scenes of the menus' 3D views.
    DatWriter models;
    for (const auto& [name, bytes] : playableMapEntries())
        models.stored(name, bytes);
    for (const auto& [name, bytes] : playableViewEntries())
        models.stored(name, bytes);
    models.write(dir, "models.dat");
    // The car's menu archive, which the menus' views build the car from: the same model.
    DatWriter menuCar;
    for (const auto& [name, bytes] : game.car)
        menuCar.stored(name, bytes);
    menuCar.write(dir, std::filesystem::relative(std::filesystem::path(folder) / "cars" / (std::string(kRaceGameCar) + "_ui.dat"),
                                                 dir.path())
                           .string());
    writePlayableNameFiles(game, folder);
    for (const char* archive : {"scripts.dat", "ui.dat", "textures.dat", "mesh.dat", "models.dat", "effects.dat",
                                "carmesh.dat", "cartextures.dat"})
        if (!std::filesystem::exists(std::filesystem::path(folder) / archive))
            DatWriter().write(dir, std::filesystem::relative(std::filesystem::path(folder) / archive, dir.path()).string());
    writePlayableSounds(dir);
    for (const char* sub : {"cars", "tracks", "audio", "movies"})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub);
    writeMovies(std::filesystem::path(folder) / "movies");
    return folder;
}

std::filesystem::path writePlayableProgram(const std::filesystem::path& program, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path linked = folder / program.filename();
    fs::remove(linked);
    std::error_code error;
    fs::create_hard_link(program, linked, error);
    if (error)
        fs::copy_file(program, linked);
    for (const char* own : {"config", "data"})
        if (fs::exists(program.parent_path() / own))
            fs::copy(program.parent_path() / own, folder / own,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path config = folder / "config";
    const auto write = [&config](const std::string& name, const std::string& text) {
        std::ofstream(config / name, std::ios::binary) << text;
    };
    write("languages.toml", readFileText(config / "languages.toml") + "\n[[language]]\nid = \"" + kPlayableLanguage +
                                "\"\nname = \"PSEUDO\"\nlabel = \"LANGUAGE\"\nwindows = 99\nletter = \"p\"\ntext = \"" +
                                kPlayableLanguage + ".txt\"\ncaptions = \"" + kPlayableLanguage + "\"\nextension = \"psd\"\n");
    return linked;
}

}  // namespace testing_support
