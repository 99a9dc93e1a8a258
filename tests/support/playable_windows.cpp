#include "tests/support/playable_windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "career_screens/career_bet_scene.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "tests/support/career_windows.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/letter_font.h"
#include "tests/support/playable_car.h"
#include "tests/support/playable_text.h"
#include "ui/colour_chart.h"
#include "views/pixel_font.h"

namespace testing_support {

namespace {

// The size tiers the windows pick their fonts from by the output's size.
constexpr int kFontTiers[] = {640, 800, 1024, 1280, 1600};

// Windows whose papers the play-through tests know by colour.
const std::map<std::string, std::array<int, 3>> kKnownColours = {
    {"disclaimer", {160, 0, 0}},      {"title", {0, 160, 0}},          {"intro", {0, 0, 160}},
    {"driver", {160, 160, 0}},        {"keyboard", {0, 160, 160}},     {"cmschooselogo", {160, 0, 160}},
    {"cmsmobilechoose", {96, 32, 0}}, {"saveprofile", {32, 96, 0}},    {"msgbox", {96, 0, 32}},
    {"mainmenu", {0, 96, 32}},        {"arcadeseries", {32, 0, 96}},   {"arcaderaces", {96, 96, 160}},
    {"arcadeloading", {160, 96, 0}},  {"arcaderesults", {0, 160, 96}},
};

std::string colourWords(const std::array<int, 3>& colour, int alpha = 255) {
    return std::to_string(alpha) + " " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
           std::to_string(colour[2]);
}

// A word of the flow or an element's id as a caption: "Dealership", "Music" (a button's id
// without its "_BUT"), "Cash"; a few words read better in other words.
std::string captionOf(const std::string& word) {
    static const std::map<std::string, std::string> kBetter = {
        {"cmshub", "Career"},  {"custom", "Custom race"}, {"hiscores", "Records"},     {"graph", "Graphics"},
        {"control", "Controls"}, {"DON_BUT", "Done"},     {"DONE_BUT", "Done"},        {"VIB_BUT", "Language"},
        {"cust", "Customise"}, {"testtrack", "Test drive"}, {"GO", "Race"},
        {"STEERINGWHEEL_BUT", "Steering wheel"}, {"SPEEDSENSITIVE_BUT", "Speed sensitive"},
        {"FORCE_BUT", "Force feedback"}, {"STRENGTH_BUT", "Strength"}, {"SENSITIVITY_BUT", "Sensitivity"},
        {"AUTO_BUT", "Gears"}, {"MAP_BUT", "Track map"}, {"UNITS_BUT", "Units"}, {"AIDS_BUT", "Driving aids"},
        {"DIFF_BUT", "Difficulty"}, {"SFX_BUT", "Effects"}, {"BRIGHT_BUT", "Brightness"},
        {"REFLECTION_BUT", "Reflections"}, {"MOBLUR_BUT", "Motion blur"}, {"DOF_BUT", "Depth of field"},
        {"what", "What is show-off"}, {"boot", "Bootleg turns"}, {"FINISHED", "Done"}};
    if (const auto better = kBetter.find(word); better != kBetter.end())
        return better->second;
    constexpr std::string_view kButton = "_BUT";
    const std::string_view stem = word.size() > kButton.size() && word.ends_with(kButton)
                                      ? std::string_view(word).substr(0, word.size() - kButton.size())
                                      : std::string_view(word);
    std::string text;
    for (char c : stem)
        text += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

bool hasProperty(const assets::UiElement& element, const char* name) { return element.find(name) != nullptr; }

void addProperty(assets::UiElement& element, const std::string& line) {
    const assets::UiElement parsed = uiElement("Box", "", 0, 0, 0, 0, {line});
    element.properties.push_back(parsed.properties.front());
}

void giveLetters(assets::UiElement& element) {
    const std::string kind = core::toLower(element.kind);
    const bool drawsText = kind == "text" || kind == "button" || kind == "menu" || kind == "ticker";
    if (drawsText && !hasProperty(element, "Font"))
        addProperty(element, std::string("Font ") + kPlayableFont + " 255 235 235 235");
    if ((kind == "button" || kind == "menu") && !hasProperty(element, "HighFont"))
        addProperty(element, std::string("HighFont ") + kPlayableFont + " 255 80 255 80");
    if (!hasProperty(element, "Colour") && !hasProperty(element, "Texture"))
        addProperty(element, kind == "box" ? "Colour 48 0 0 0" : "Colour 0");
}

// How much of the window its paper covers: all of it; the lower right quarter (a window over
// another, which shows in the upper left); or, for the workshop's pages over the garage car's page,
// the left side and the foot, so that the car page's frame (its texts and its car) shows beside
// them and the paper is still read at the probe.
enum class Paper { whole, quarter, besideCar };
constexpr float kCarPageRight = 0.47f;  // the car page's texts and car begin at 0.48
constexpr float kCarPageFoot = 0.78f;   // and its car ends at 0.75

// One window being built: the paper first, then the elements, and the captions its texts and
// menu items name by number.
class Page {
public:
    explicit Page(std::string name) : name_(std::move(name)) {}

    // A menu of the flow's words, one item each, its caption the word in letters.
    Page& menu(const std::string& id, const std::vector<std::string>& words, float x = 0.05f, float y = 0.12f,
               float w = 0.4f, float h = 0.6f) {
        std::vector<std::pair<std::string, std::string>> items;
        for (const std::string& word : words)
            items.emplace_back(word, captionOf(word));
        return captionedMenu(id, items, x, y, w, h);
    }
    // A menu of the flow's words, each with the caption this window gives it.
    Page& captionedMenu(const std::string& id, const std::vector<std::pair<std::string, std::string>>& items,
                        float x = 0.05f, float y = 0.12f, float w = 0.4f, float h = 0.6f) {
        std::vector<std::string> properties = {"ItemHeight 0.06", "Align left"};
        for (std::size_t i = 0; i < items.size(); ++i)
            properties.push_back("additem " + std::to_string(caption(items[i].second)) + " " + std::to_string(i) +
                                 " " + items[i].first + " 0");
        return add(uiElement("Menu", id, x, y, w, h, properties));
    }
    // A list the program fills, as long as the career makes it: it shows the rows its box holds
    // and scrolls within the box.
    Page& list(const std::string& id, float x, float y, float w, float h) {
        return menu(id, {}, x, y, w, h).with(id, "ClipMenu");
    }
    // A menu of pictures: each item's line names its texture and highlighted texture
    // (playableItemTexture), a caption and an action.
    Page& texturedMenu(const std::string& id, const std::vector<std::pair<std::string, std::string>>& items, float x,
                       float y, float w, float h) {
        // Rows a little tighter than the word menus', so that a shop's fifteen parts fit at once.
        std::vector<std::string> properties = {"ItemHeight 0.045", "Align left"};
        for (const auto& [action, text] : items)
            properties.push_back("addtextureditem " + playableItemTexture(action, false) + " " +
                                 playableItemTexture(action, true) + " " + std::to_string(caption(text)) + " 0 " +
                                 action);
        return add(uiElement("Menu", id, x, y, w, h, properties));
    }
    // Buttons down the left side linked up and down, the first with the focus; captioned with
    // their ids.
    Page& buttons(const std::vector<std::string>& ids, float y = 0.12f) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::vector<std::string> properties = {"Caption " + std::to_string(caption(captionOf(ids[i]))),
                                                   "Align left"};
            if (i == 0)
                properties.push_back("Highlight");
            if (i > 0)
                properties.push_back("UpButton " + ids[i - 1]);
            if (i + 1 < ids.size())
                properties.push_back("DownButton " + ids[i + 1]);
            add(uiElement("Button", ids[i], 0.05f, y + 0.06f * static_cast<float>(i), 0.3f, 0.05f, properties));
        }
        return *this;
    }
    // A text the program fills beside a button of the column above, on its row.
    Page& beside(const std::string& button, const std::string& id) {
        for (const assets::UiElement& element : elements_)
            if (element.id == button)
                return add(uiElement("Text", id, 0.38f, element.y, 0.3f, element.h, {"Align left"}));
        throw std::invalid_argument("no button " + button + " on " + name_);
    }
    // A tick box beside a button of the column above, on its row: a picture the program swaps
    // between the ticked and the empty box.
    Page& tick(const std::string& button, const std::string& id) {
        for (const assets::UiElement& element : elements_)
            if (element.id == button)
                return add(uiElement("Box", id, 0.38f, element.y + 0.005f, 0.03f, element.h - 0.01f,
                                     {"Colour 255 255 255 255", "Texture UI_TICKBOX_NO"}));
        throw std::invalid_argument("no button " + button + " on " + name_);
    }
    // Texts the program fills; tidy() places them.
    Page& texts(const std::vector<std::string>& ids) {
        for (const std::string& id : ids)
            add(uiElement("Text", id, 0, 0, 0, 0));
        return *this;
    }
    // A text showing a caption of its own.
    Page& label(const std::string& id, const std::string& text, float x, float y, float w = 0.6f) {
        return add(uiElement("Text", id, x, y, w, 0.05f, {"Caption " + std::to_string(caption(text)), "Align left"}));
    }
    Page& view(const std::string& id, float x = 0.5f, float y = 0.45f, float w = 0.4f, float h = 0.3f) {
        return add(uiElement("3d", id, x, y, w, h));
    }
    Page& slider(const std::string& id, float x, float y) {
        return add(uiElement("Slider", id, x, y, 0.25f, 0.03f, {"Colour 255 200 200 200"}));
    }
    Page& add(assets::UiElement element) {
        elements_.push_back(std::move(element));
        return *this;
    }
    // Every element of a layout built elsewhere.
    Page& layout(const assets::UiWindow& window) {
        for (const assets::UiElement& element : window.elements)
            add(element);
        return *this;
    }
    // Moves an element already on the page.
    Page& at(const std::string& id, float x, float y, float w, float h = 0.04f) {
        for (assets::UiElement& element : elements_)
            if (element.id == id) {
                element.x = x;
                element.y = y;
                element.w = w;
                element.h = h;
                if (core::toLower(element.kind) == "text" && !hasProperty(element, "Align"))
                    addProperty(element, "Align left");
                return *this;
            }
        throw std::invalid_argument("no element " + id + " on " + name_);
    }
    // Moves elements already on the page into a column, one a row.
    Page& column(const std::vector<std::string>& ids, float x, float y, float w, float step = 0.045f) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            at(ids[i], x, y + step * static_cast<float>(i), w, step - 0.005f);
        return *this;
    }
    // A text the program fills, in its place.
    Page& text(const std::string& id, float x, float y, float w = 0.3f, float h = 0.04f) {
        return add(uiElement("Text", id, x, y, w, h, {"Align left"}));
    }
    Page& box(const std::string& id, float x, float y, float w, float h, const std::string& colour = "Colour 255 240 200 40") {
        return add(uiElement("Box", id, x, y, w, h, {colour}));
    }
    Page& meter(const std::string& id, float x, float y, float w, float h = 0.03f) {
        return add(uiElement("Meter", id, x, y, w, h));
    }
    // Gives an element on the page one more property line.
    Page& with(const std::string& id, const std::string& line) {
        for (assets::UiElement& element : elements_)
            if (element.id == id) {
                addProperty(element, line);
                return *this;
            }
        throw std::invalid_argument("no element " + id + " on " + name_);
    }
    // Takes every property line of that name from an element on the page.
    Page& without(const std::string& id, const std::string& name) {
        for (assets::UiElement& element : elements_)
            if (element.id == id) {
                std::erase_if(element.properties, [&name](const assets::UiProperty& property) {
                    return core::toLower(property.name) == core::toLower(name);
                });
                return *this;
            }
        throw std::invalid_argument("no element " + id + " on " + name_);
    }
    // Gives an element on the page a caption of its own.
    Page& caption(const std::string& id, const std::string& text) {
        for (assets::UiElement& element : elements_)
            if (element.id == id) {
                addProperty(element, "Caption " + std::to_string(caption(text)));
                return *this;
            }
        throw std::invalid_argument("no element " + id + " on " + name_);
    }
    Page& captions(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            caption(line);
        return *this;
    }

    // The paper from this corner (fractions of the window) to the window's lower right corner, in
    // place of the whole window or its lower right quarter.
    Page& paperFrom(float x, float y) {
        paperCorner_ = {x, y};
        return *this;
    }

    // Writes the window, its name in the upper left corner over its paper.
    // A window whose paper covers the lower right quarter shows its name there, clear of the
    // window under it. The paper and the name are frames by their ids, so that the page still
    // shows under an open message box.
    void addTo(UiGame& ui, const std::array<int, 3>& paper, Paper cover = Paper::whole) {
        const float quarter = cover == Paper::quarter ? 0.5f : 0;
        const std::array<float, 2> corner = paperCorner_ ? *paperCorner_ : std::array<float, 2>{quarter, quarter};
        label("FRAME_PAGENAME", name_, corner[0] + 0.02f, corner[1] + 0.01f, 0.5f - corner[0] / 2);
        tidy(corner[0] > 0 ? Paper::quarter : cover);
        assets::UiWindow window;
        const std::string colour = "Colour " + colourWords(paper);
        if (cover == Paper::besideCar) {
            window.elements.push_back(uiElement("Box", "FRAME_PAPER", 0, 0, kCarPageRight, 1, {colour}));
            window.elements.push_back(
                uiElement("Box", "FRAME_PAPER_FOOT", kCarPageRight, kCarPageFoot, 1 - kCarPageRight, 1 - kCarPageFoot, {colour}));
        } else {
            window.elements.push_back(
                uiElement("Box", "FRAME_PAPER", corner[0], corner[1], 1 - corner[0], 1 - corner[1], {colour}));
        }
        window.elements.insert(window.elements.end(), elements_.begin(), elements_.end());
        ui.window(name_, window);
        addPlayableCaptions(ui, name_, captions_);
    }

private:
    int caption(const std::string& text) {
        captions_.push_back(text);
        return static_cast<int>(captions_.size()) - 1;
    }

    // Gives every element its letters (giveLetters) and places the texts the program fills in
    // columns over the right part of the window, clear of the corner where the paper is read; on
    // a window whose paper covers the lower right quarter, in one column on that paper; on one
    // beside the car page's frame, in two columns on its foot.
    void tidy(Paper cover) {
        constexpr float kRowHeight = 0.045f;
        const bool quarter = cover == Paper::quarter, foot = cover == Paper::besideCar;
        const float columnWidth = quarter ? 0.46f : 0.24f;
        const int rows = quarter ? 9 : foot ? 4 : 15;
        const float left = quarter ? 0.52f : 0.48f;
        const float top = quarter ? 0.57f : foot ? kCarPageFoot + 0.01f : 0.08f;
        int placed = 0;
        for (assets::UiElement& element : elements_) {
            giveLetters(element);
            const std::string kind = core::toLower(element.kind);
            // A list without a row height of its own would get rows half the window tall and
            // show one item at a time.
            if (kind == "menu" && !hasProperty(element, "ItemHeight") && !hasProperty(element, "MenuType"))
                addProperty(element, "ItemHeight 0.05");
            if (kind == "text" && element.w == 0 && !hasProperty(element, "Caption")) {
                element.x = left + columnWidth * static_cast<float>(placed / rows % 2);
                element.y = top + kRowHeight * static_cast<float>(placed % rows);
                element.w = columnWidth - 0.01f;
                element.h = kRowHeight - 0.005f;
                if (!hasProperty(element, "Align"))
                    addProperty(element, "Align left");
                ++placed;
            }
        }
    }

    std::string name_;
    std::vector<assets::UiElement> elements_;
    std::vector<std::string> captions_;
    std::optional<std::array<float, 2>> paperCorner_;
};

struct PlayableWindow {
    const char* name;
    std::function<void(Page&)> fill;
    bool wholePaper = true;
};

// The words a window's menu routes, as the program's flow gives them.
const std::vector<std::string> kMainMenu = {"arcade", "custom", "cmshub", "options", "extras", "profiles", "quit"};
const std::vector<std::string> kHubMenu = {"calendar", "Dealership", "Workshop", "Advice", "Phone", "crew",
                                           "stats",    "respect",    "save",     "back"};
const std::vector<std::string> kCarMenu = {"repair", "sell",      "details", "shop", "cust",
                                           "scheme", "testtrack", "rolling", "race", "leave"};
// The styling pages' shared way on, as each page's flow entry routes it.
const std::vector<std::string> kStylingWays = {"done", "colour", "exhaust", "back"};

// The styling menu's items: their actions, and the captions their lines name.
const std::vector<std::pair<std::string, std::string>> kStylingMenu = {
    {"fbump", "Front bumper"}, {"rbump", "Rear bumper"}, {"bonnet", "Bonnet"},    {"spoil", "Spoiler"},
    {"skirt", "Skirts"},       {"headlight", "Headlights"}, {"wmirrors", "Mirrors"}, {"decal", "Decals"},
    {"neon", "Neon"},          {"wheels", "Wheels"},      {"hud", "Dials"},        {"ice", "Sound system"},
    {"horn", "Horn"},          {"tints", "Tints"},        {"sponsor", "Sponsor"}};

// A bright colour of its own for each of `count` pictures, round the colour wheel; highlighted,
// half way to white.
std::array<int, 3> wheelColour(int index, int count, bool highlighted) {
    const int sixths = index * 6 * 255 / count;  // the hue, 255 a sixth of the wheel
    const int rise = sixths % 255, fall = 255 - rise;
    std::array<int, 3> colour{};
    switch (sixths / 255) {
    case 0: colour = {255, rise, 0}; break;
    case 1: colour = {fall, 255, 0}; break;
    case 2: colour = {0, 255, rise}; break;
    case 3: colour = {0, fall, 255}; break;
    case 4: colour = {rise, 0, 255}; break;
    default: colour = {255, 0, fall}; break;
    }
    for (int& channel : colour)
        channel = highlighted ? (channel * 200 / 255 + 255) / 2 : channel * 200 / 255;
    return colour;
}

// Texts every career page shows in its header.
const std::vector<std::string> kHeader = {"CASH", "DATE"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calendar: the month's days on the left, the header above, the day's event and the crew's
// panel on the right, the flyer below them.
void calendarPage(Page& p) {
    p.layout(calendarLayout());
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column)
            p.at("D" + std::to_string(column) + "-" + std::to_string(row), 0.02f + 0.066f * static_cast<float>(column),
                 0.14f + 0.085f * static_cast<float>(row), 0.06f, 0.075f);
    p.at("BACK_BUT", 0.02f, 0.58f, 0.2f, 0.05f).caption("BACK_BUT", "Back");
    // The focus shows on the days alone: a new focus starts on the first day, not on "Back", and
    // the marker over the focused day is a frame through which its number shows.
    p.without("BACK_BUT", "Highlight").with("SELECT", "Texture UI_CALENDAR_MARKER");
    p.at("MONTH_YEAR", 0.02f, 0.07f, 0.45f).at("CASH", 0.52f, 0.01f, 0.22f).at("DATE", 0.75f, 0.01f, 0.2f);
    p.column({"EventFee", "EventPlayerFee", "EnterEventText", "HostEventText", "Sel_but"}, 0.02f, 0.66f, 0.46f, 0.06f);
    p.at("CrewInfoBG", 0.5f, 0.07f, 0.48f, 0.29f);
    p.column({"CD_NAME", "CD_CREW", "CD_LEADER", "CD_LOCATION", "CD_RESPECTS", "CD_RESPECT_METER"}, 0.51f, 0.08f, 0.46f);
    p.column({"FLYERMAIN", "FLYERMOD", "FLYERRACETYPE", "FLYERCLASS", "FLYERPLAYERCLASS", "FLYERBHP", "FLYERPLAYERLOGO",
              "FLYERTEAM", "FLYERLAPS"},
             0.5f, 0.4f, 0.21f, 0.05f);
    p.column({"FLYERPROT", "FLYERSPECIAL", "FLYERSPECIAL2", "FLYERCARMAKE", "FLYERCARTERRITORY", "FLYERNOENTRY",
              "FLYERBACK"},
             0.72f, 0.4f, 0.26f, 0.05f);
    // Why the player cannot or should not enter, below both columns and across them: the longest
    // reason ("Not enough cash  Watch only") on one line.
    p.column({"FLYERNOENTRYTEXT", "FLYERNOENTRYTEXT2"}, 0.5f, 0.86f, 0.48f, 0.05f);
}

// The crew: a button a mate on the left with the mate's picture, the focused mate's figures and
// skills on the right, the note of a small crew below.
void crewPage(Page& p) {
    p.buttons({"1", "2", "3", "4"}, 0.12f);
    for (int n = 1; n <= 4; ++n) {
        const float y = 0.12f + 0.06f * static_cast<float>(n - 1);
        p.box("SELECTION" + std::to_string(n), 0.02f, y, 0.02f, 0.05f).box("CREWPIC" + std::to_string(n), 0.36f, y,
                                                                          0.04f, 0.05f, "Colour 255 200 200 200");
    }
    const std::pair<const char*, const char*> figures[] = {
        {"Races", "RACESVALUE"}, {"Wins", "WINSVALUE"}, {"Win rate", "PER_WINSVALUE"}, {"In the crew", "TIMEVALUE"}};
    float y = 0.12f;
    for (const auto& [label, id] : figures) {
        p.label(std::string(id) + "_LABEL", label, 0.48f, y, 0.2f).text(id, 0.7f, y, 0.25f);
        y += 0.06f;
    }
    const char* const skills[] = {"Driving", "Speed", "Nerve", "Luck"};
    for (int n = 1; n <= 4; ++n) {
        const std::string id = "SKILL" + std::to_string(n);
        p.label(id, skills[n - 1], 0.48f, y, 0.2f).meter(id + "METER", 0.7f, y + 0.01f, 0.25f);
        y += 0.06f;
    }
    p.box("MSG_BOX", 0.03f, 0.66f, 0.6f, 0.2f, "Colour 255 30 30 30")
        .label("MSG_TEXT1", "Your crew is small.", 0.05f, 0.68f, 0.56f)
        .label("MSG_TEXT2", "Mates join as your respect grows,", 0.05f, 0.74f, 0.56f)
        .label("MSG_TEXT3", "and your phone finds them.", 0.05f, 0.8f, 0.56f)
        .text("CASH", 0.75f, 0.01f, 0.2f);
}

// The choice of a meeting's drivers: the crew's slots, which the program captions with the mates'
// names, and the finish button below them, where the focus goes once enough drivers are picked;
// it is the last button, so that no key leads on to a button that does nothing. A picked
// driver's marker left of the slot, the mate's picture right of it; the count still to pick
// under the buttons, the cash, date and kind of race in the columns right, the way back below.
void driversPage(Page& p) {
    p.buttons({"DRIVER1VALUE", "DRIVER2VALUE", "DRIVER3VALUE", "DRIVER4VALUE", "FINISHED"}, 0.12f);
    for (int n = 1; n <= 4; ++n) {
        const float y = 0.12f + 0.06f * static_cast<float>(n - 1);
        p.box("SELECTION" + std::to_string(n), 0.02f, y, 0.02f, 0.05f)
            .box("CREWPIC" + std::to_string(n), 0.36f, y, 0.04f, 0.05f, "Colour 255 200 200 200");
    }
    p.text("CHOOSE", 0.05f, 0.44f, 0.4f).texts({"CASH", "DATE", "TYPE"}).text("BACK_TEXT", 0.05f, 0.92f);
}

// The respect overview: a row a rival crew with its name, meter, figure and three challenges,
// the career's progress below.
void respectOverviewPage(Page& p) {
    const std::vector<std::string>& crews = playableCrewNames();
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string n = std::to_string(crew);
        const float y = 0.1f + 0.075f * static_cast<float>(crew - 1);
        p.label("CREW" + n, crews[static_cast<std::size_t>(crew - 1)], 0.03f, y, 0.26f)
            .meter("METER" + n, 0.3f, y + 0.01f, 0.25f)
            .text("VAL" + n, 0.57f, y, 0.14f);
        for (int j = 1; j <= 3; ++j)
            p.box("CHALL" + n + "-" + std::to_string(j), 0.72f + 0.05f * static_cast<float>(j - 1), y, 0.035f, 0.05f,
                  "Colour 255 255 255 255");
    }
    p.meter("PROGRESS", 0.03f, 0.73f, 0.4f).text("PROGRESSVAL", 0.45f, 0.72f, 0.5f).text("HELP_TEXT", 0.03f, 0.8f, 0.6f);
}

// The respect help: what each rival crew respects most, a row a crew.
void respectHelpPage(Page& p) {
    const std::vector<std::string>& crews = playableCrewNames();
    for (int crew = 1; crew <= 8; ++crew) {
        const float y = 0.1f + 0.07f * static_cast<float>(crew - 1);
        p.label("CREW" + std::to_string(crew), crews[static_cast<std::size_t>(crew - 1)], 0.03f, y, 0.3f)
            .text("RESPECTTXT" + std::to_string(crew), 0.35f, y, 0.6f);
    }
    // The leader who tells how respect is won: the portrait, the name in capitals beside it (the
    // one leader whose full name is of two words and seven characters, playable_career.cpp).
    p.text("HELP", 0.03f, 0.7f, 0.9f)
        .box("LEADER3", 0.03f, 0.77f, 0.05f, 0.09f, "Colour 255 255 255 255")
        .with("LEADER3", "Texture ui_leader_ida")
        .text("LEADERTXT3", 0.1f, 0.79f, 0.4f);
}

// A race meeting: its races on the left above the route's map, the header above, and the meeting
// on the right, each figure after its name: the host crew, the district, the route and the prize.
// The route is a number ("1", or "2 reverse"), which without its name reads as the laps.
void meetingPage(Page& p) {
    p.list("RACEMENU", 0.05f, 0.12f, 0.4f, 0.4f)
        .view("MAP3D", 0.05f, 0.55f, 0.35f, 0.3f)
        .text("CASH", 0.52f, 0.01f, 0.22f)
        .text("DATE", 0.75f, 0.01f, 0.2f);
    const std::pair<const char*, const char*> rows[] = {
        {"CREW", "Host crew"}, {"LOCATION", "District"}, {"ROUTETXT", "Route"}, {"PRIZE", "Prize"}};
    float y = 0.12f;
    for (const auto& [id, name] : rows) {
        p.label(std::string(id) + "_NAME", name, 0.5f, y, 0.16f).text(id, 0.67f, y, 0.31f, 0.05f);
        y += 0.06f;
    }
    // Two texts that show nothing here: the leader's portrait, which a text does not draw, and a
    // kind the meeting does not fill.
    p.text("TYPE", 0.5f, y, 0.48f).text("CD_LEADER", 0.5f, y + 0.06f, 0.48f);
}

// The hosting pages: a row a setting, its button captioned with what it sets and beside it the
// text the program fills with the setting's value (the prizes a row each); then the sums, each
// after its name; the route's map on the right and the cash in the header. A button's caption is
// all it draws of its own: without one, the setting the focus is on could not be seen.
struct HostRow {
    std::string button;               // the setting's button, or empty: a name of the page's own
    std::string name;                 // the button's caption, or the name before the figures
    std::vector<std::string> values;  // the texts the program fills, one a row
};
const std::vector<HostRow> kHostSums = {
    {"", "Track cost", {"COSTVALUE"}}, {"", "Your cash", {"CASHVALUE"}}, {"", "Crews coming", {"ATTENDANCE"}}};

void hostRows(Page& p, const assets::UiWindow& layout, const std::vector<HostRow>& rows) {
    constexpr float kRow = 0.055f, kNameX = 0.03f, kNameW = 0.22f, kValueX = 0.26f, kValueW = 0.33f;
    p.layout(layout).at("CASH", 0.75f, 0.01f, 0.2f).at("MAP3D", 0.61f, 0.1f, 0.37f, 0.45f);
    float y = 0.1f;
    for (const std::vector<HostRow>* part : {&rows, &kHostSums}) {
        for (const HostRow& row : *part) {
            if (row.button.empty())
                p.label(row.values.front() + "_NAME", row.name, kNameX, y, kNameW);
            else
                p.at(row.button, kNameX, y, kNameW, 0.05f).caption(row.button, row.name).with(row.button, "Align left");
            for (const std::string& value : row.values) {
                p.at(value, kValueX, y, kValueW, 0.05f);
                y += kRow;
            }
        }
        y += kRow;
    }
}

void hostSetupPage(Page& p) {
    hostRows(p, hostSetupLayout(),
             {{"Type", "Meeting", {"TYPETEXT"}},
              {"Location", "Location", {"LOCATIONTEXT"}},
              {"CriteriaType", "Cars", {"CRITERIATYPETEXT"}},
              {"Criteria", "Country or make", {"CRITERIATEXT"}},
              {"carclass", "Class", {"BHPTEXT"}}});
}

void hostRacePage(Page& p) {
    hostRows(p, hostRaceLayout(),
             {{"Type", "Race", {"TYPETEXT"}},
              {"Route", "Route", {"ROUTETEXT"}},
              {"Laps", "Laps", {"LAPSTEXT"}},
              {"Crewnum", "Drivers", {"NUMCREWTEXT"}},
              {"prize", "Prizes", {"PRIZEMONEYTEXT1", "PRIZEMONEYTEXT2", "PRIZEMONEYTEXT3"}}});
}

void hostSummaryPage(Page& p) {
    hostRows(p, hostSummaryLayout(),
             {{"", "Location", {"LOCATION"}},
              {"", "Meeting", {"EVENT"}},
              {"", "Race", {"RACE1TYPE"}},
              {"", "Route", {"RACE1ROUTE"}},
              {"", "Laps", {"RACE1LAPS"}},
              {"", "Drivers", {"RACE1NUMCREW"}},
              {"", "Prizes", {"RACE11ST", "RACE12ND", "RACE13RD"}}});
}

// The grid walk: its buttons down the left, the six slots in two rows of three, each car's view
// with its crew's logo in the corner and its texts below. Beside each car stand the bet's marks:
// a yellow bar (SELECT), which the program pulses beside the focused car while the player
// chooses whom to bet against, and the word "Bet" (BET), which it blinks beside each car a bet
// may be struck on.
void gridWalkPage(Page& p) {
    assets::UiWindow grid = gridWalkLayout();
    for (assets::UiElement& element : grid.elements)
        if (element.id.rfind("SELECT", 0) == 0)
            element = uiElement("Box", element.id, 0, 0, 0, 0, {"Colour 255 255 220 0"});
    p.layout(grid);
    p.column({"GO", "BET", "1", "2", "3", "4", "5", "6"}, 0.01f, 0.08f, 0.13f, 0.06f).caption("GO", "Race");
    // Two slots a row, wide enough for a driver's name and car on one line.
    for (int k = 1; k <= 6; ++k) {
        const std::string n = std::to_string(k);
        const float x = 0.15f + 0.41f * static_cast<float>((k - 1) % 2);
        const float y = 0.05f + 0.29f * static_cast<float>((k - 1) / 2);
        p.at("CAR3D" + n, x, y, 0.2f, 0.16f).at(n + "LOGO", x, y, 0.04f, 0.05f);
        p.column({n + "INFO", n + "INFO2", "BPH" + n}, x, y + 0.165f, 0.39f, 0.04f);
        // Marks the program shows or hides over the car.
        for (const std::string& mark : {"RECOVERY" + n, "ABILITY" + n + "T", "RECOVER" + n, "ABILITY" + n, "BOX0" + n,
                                        "PS2_CAR" + n})
            p.at(mark, x + 0.21f, y, 0.04f, 0.04f);
        p.at("SELECT" + n, x + 0.205f, y, 0.015f, 0.16f)
            .at("BET" + n, x + 0.23f, y + 0.055f, 0.1f, 0.05f)
            .caption("BET" + n, "Bet");
    }
    p.at("CASH", 0.75f, 0.01f, 0.2f).at("RACEINFO", 0.13f, 0.93f, 0.6f).at("BACK_TEXT", 0.01f, 0.93f, 0.11f);
}

// A race's results: a row for each of the first three crews with place, logo, time, prize and
// drivers; the total below.
void resultsPage(Page& p) {
    for (int r = 1; r <= 3; ++r) {
        const std::string n = std::to_string(r);
        const float y = 0.12f + 0.2f * static_cast<float>(r - 1);
        p.box("BOX0" + n, 0.03f, y, 0.9f, 0.18f, "Colour 96 0 0 0")
            .text("POS" + n, 0.05f, y + 0.01f, 0.1f)
            .box("CREW" + n, 0.15f, y + 0.01f, 0.05f, 0.06f, "Colour 255 255 255 255")
            .label("TIMETITLE" + n, "Time", 0.24f, y + 0.01f, 0.1f)
            .text("TIME" + n, 0.35f, y + 0.01f, 0.22f)
            .label("WINNINGS" + n, "Prize", 0.6f, y + 0.01f, 0.1f)
            .text("BET" + n, 0.71f, y + 0.01f, 0.2f)
            .label("DRIVERS" + n, "Drivers", 0.05f, y + 0.09f, 0.16f);
        for (int j = 1; j <= 3; ++j)
            p.text("DRIVER" + n + std::to_string(j), 0.22f + 0.24f * static_cast<float>(j - 1), y + 0.09f, 0.23f);
    }
    p.text("DATE", 0.52f, 0.01f, 0.22f)
        .text("CASH", 0.75f, 0.01f, 0.2f)
        .text("TOTALWINNINGS", 0.05f, 0.76f, 0.6f)
        .label("SEL2_TEXT", "Take the won car", 0.05f, 0.84f, 0.4f);
}

// The tuning shop: the packs on the left (a panel behind the chosen one), the chosen pack's
// figures and meters on the right, its parts a row each below them.
void tuningShopPage(Page& p) {
    p.add(uiElement("Menu", "BACKMENU", 0.05f, 0.12f, 0.4f, 0.4f, {"ItemHeight 0.06"}))
        .menu("MENU", {}, 0.05f, 0.12f, 0.4f, 0.4f)
        .label("ANALYSIS", "Analysing the car", 0.05f, 0.6f, 0.4f)
        .text("CARNAME", 0.5f, 0.08f, 0.45f);
    float y = 0.14f;
    for (const auto& [label, id] : std::vector<std::pair<const char*, const char*>>{
             {"Power", "BHP"}, {"Class", "CLASS"}, {"Price", "PRICE"}}) {
        p.label(std::string(id) + "_LABEL", label, 0.5f, y, 0.18f).text(id, 0.7f, y, 0.25f);
        y += 0.05f;
    }
    p.meter("CLASSMETER", 0.5f, y + 0.01f, 0.45f);
    y += 0.05f;
    for (const auto& [label, id] : std::vector<std::pair<const char*, const char*>>{
             {"Speed", "SPEED"}, {"Accel", "ACCEL"}, {"Brakes", "BRAKING"}, {"Handling", "HANDLING"}}) {
        p.label(std::string(id) + "_LABEL", label, 0.5f, y, 0.18f).meter(id, 0.7f, y + 0.01f, 0.25f);
        y += 0.05f;
    }
    for (const auto& [label, id] : std::vector<std::pair<const char*, const char*>>{
             {"Induction", "INDUCTION"}, {"Suspension", "SUSPENSION"}, {"Exhaust", "EXHAUST"}, {"Brakes", "BRAKES"},
             {"Tyres", "TYRES"}, {"Turbo", "TURBO"}, {"Nitrous", "NOS"}}) {
        p.box(std::string("ICON_") + id, 0.5f, y, 0.03f, 0.04f, "Colour 255 200 200 200")
            .label(std::string(id) + "_LABEL", label, 0.55f, y, 0.2f)
            .text(std::string("LEVEL_") + id, 0.76f, y, 0.06f)
            .box(std::string("LOGO_") + id, 0.83f, y, 0.05f, 0.04f, "Colour 255 255 255 255");
        y += 0.045f;
    }
}

// The drive tuning pages: the setting's slider with what it changes.
void driveTuningPage(Page& p, const std::string& slider, const std::string& what) {
    p.label("WHAT", what, 0.05f, 0.15f, 0.5f)
        .slider(slider, 0.05f, 0.22f)
        .label("HOW", "Left and right move it, Return buys", 0.05f, 0.3f, 0.6f)
        .text("NEWBHP", 0.05f, 0.38f, 0.3f);
}

// The paint shop's pages, over the garage car's page as the workshop's other pages are, so that
// the car shows its new colours beside them with the price and the cash: the layers' menu with
// the work's buy prompt below it; the colour chart (a picture of the chart's computed colours,
// the program drawing its cursor over it) with the cursor's figures and the help under it; the
// shine's slider with its figure; the rims' colours.
void paintPage(Page& p, const std::string& kind) {
    if (kind == "careerpaint") {
        p.captionedMenu("MENU", {{"base", "Base"}, {"metal", "Metal"}, {"pearl", "Pearl"}, {"wheel", "Rims"}}, 0.05f,
                        0.12f, 0.4f, 0.4f)
            .label("LOCKED", "Locked", 0.05f, 0.55f, 0.4f)
            .text("BUY_TEST", 0.05f, 0.62f, 0.4f)
            .label("BUY_PROMPT", "Tab buys the work", 0.05f, 0.68f, 0.4f);
    } else if (kind == "careerpaintchart") {
        p.add(uiElement("ColourChart", "SELCOLOUR", 0.05f, 0.12f, 0.4f, 0.42f,
                        {"Colour 255 255 255 255", "Texture " + std::string(kPlayableColourChart)}))
            .text("GRIDX", 0.05f, 0.57f, 0.15f)
            .text("GRIDY", 0.22f, 0.57f, 0.15f)
            .label("HELP", "Pick with the arrows", 0.05f, 0.63f, 0.4f);
    } else if (kind == "careerpaintshine") {
        p.label("WHAT", "Shine", 0.05f, 0.15f, 0.4f).slider("FOCUSSLIDER", 0.05f, 0.22f).text("GRIDX", 0.05f, 0.3f, 0.2f);
    } else {
        p.list("COLOURMENU", 0.05f, 0.12f, 0.4f, 0.6f);
    }
}

// The bet talk: the rival's clip and the answers above, the two cars below, the talk's texts in
// a column on the right.
void betTalkPage(Page& p) {
    p.layout(betTalkLayout(tarnvale::kBetRivalNameElement))
        .at("MOVIE", 0.03f, 0.08f, 0.28f, 0.35f)
        .at("SKIPFADE", 0.03f, 0.08f, 0.28f, 0.35f)
        .at("MENU", 0.33f, 0.08f, 0.31f, 0.4f)
        .with("MENU", "ItemHeight 0.05")
        .with("MENU", "Align left")
        .at("CAR_CHARACTER", 0.03f, 0.5f, 0.28f, 0.28f)
        .at("CAR_PLAYER", 0.33f, 0.5f, 0.28f, 0.28f)
        .column({"CHARCREW", "CHARNAME", "PREF", "PREFVAL", "SKILLMETER", "AGGMETER", "CASH", "DATE", "YOURNAME",
                 tarnvale::kBetRivalNameElement, "YOURCAR", "BOSSCAR", "BET_CASH", "POTVAL", "OUTCOME", "CARBOX",
                 "LEFTARROW", "RIGHTARROW", "BETBOX"},
                0.66f, 0.06f, 0.32f, 0.042f);
}

// The race's summary: what was won and by whom down the left, the pictures below.
void raceSummaryPage(Page& p) {
    p.layout(raceSummaryLayout())
        .at("CASH", 0.52f, 0.01f, 0.22f)
        .at("DATE", 0.75f, 0.01f, 0.2f)
        .column({"TYPE", "COMMENT", "SPONSORNAME"}, 0.05f, 0.1f, 0.9f, 0.07f);
    p.at("SPONSORTYPE", 0.05f, 0.3f, 0.1f, 0.12f);
    float x = 0.05f;
    for (const char* picture : {"CARLOGO", "LOGO", "LEADER", "CREWPIC"}) {
        p.at(picture, x, 0.45f, 0.1f, 0.15f);
        x += 0.12f;
    }
    p.at("LEADERBORDER", 0.29f, 0.45f, 0.1f, 0.15f).at("CREWBORDER", 0.41f, 0.45f, 0.1f, 0.15f);
}

// The respect tally: a row a rival crew with its meter, figure and changes, the tally's titles on
// the right and its comment below. The counter stands beside the respect icon that the markers fly
// out of: it shows what is still to fly out, then what of a note is still to count into its
// crew's figure, down to 0. Under a note's caption that 0 would read as the note's amount
// ("Respect lost 0" while the crew's figure falls).
// The page names no crew: each row begins with its crew's name, as on the respect overview. A
// row's shade, shown over the rows of the crews a note is not about, darkens its meter and figure.
// While the notes may still be skipped, the prompt below the comment names the key the controls
// bind to the second select, beside what it does, as the phone's face does.
void respectTallyPage(Page& p) {
    p.layout(respectTallyLayout());
    const std::vector<std::string>& crews = playableCrewNames();
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        const float y = 0.08f + 0.075f * static_cast<float>(k - 1);
        p.label("CREW" + n, crews[static_cast<std::size_t>(k - 1)], 0.02f, y, 0.2f)
            .at("METER" + n, 0.23f, y + 0.01f, 0.2f, 0.03f)
            .at("VAL" + n, 0.44f, y, 0.1f)
            .at("FADE" + n, 0.22f, y, 0.33f, 0.05f)
            .with("FADE" + n, "Colour 160 0 0 0")
            .at("COMP" + n + "1", 0.56f, y, 0.1f)
            .at("COMP" + n + "2", 0.67f, y, 0.1f);
    }
    p.column({"TYPE", "ATTENDTITLE", "RACETITLE", "ILLEGALTITLE", "HOSTTITLE", "NUM1", "NUM2", "NUM3", "NUM4"}, 0.79f,
             0.08f, 0.19f, 0.05f)
        .at("RESPECT_ICON", 0.79f, 0.6f, 0.1f, 0.08f)
        .at("COUNTER", 0.9f, 0.62f, 0.09f, 0.045f)
        .at("COMMENT", 0.05f, 0.7f, 0.9f)
        .at("SEL2_BUT", 0.05f, 0.78f, 0.07f)
        .caption("SEL2_BUT", "Tab")
        .at("SEL2_TEXT", 0.13f, 0.78f, 0.4f)
        .caption("SEL2_TEXT", "Skip the notes");
}

// The car's spec sheet opens over the page it was asked from (the garage car's page, the garage
// list, a race day's page), so it keeps to the left side and the foot, as the workshop's pages
// do: the car page's own figures and its car show beside it. Its figures stand in a column
// beside their names, then the performance parts' rows of four level icons, the look parts'
// icons and the two paint finishes, each named; the prompt for the makers' logos on the foot.
void carSpecPage(Page& p) {
    p.layout(carSpecLayout());
    const std::pair<const char*, const char*> figures[] = {{"BHPVAL", "Power"},      {"CARVAL", "Car"},
                                                           {"CLASSVAL", "Class"},    {"SPENT", "Spent on it"},
                                                           {"WINNINGS", "Won with it"}, {"VALUE", "Value"}};
    float y = 0.07f;
    for (const auto& [id, name] : figures) {
        p.label(std::string(id) + "_NAME", name, 0.03f, y, 0.16f).at(id, 0.2f, y, 0.26f);
        y += 0.045f;
    }
    const auto icon = [&p](const std::string& id, float x, float iconY, float w = 0.04f) {
        p.at(id, x, iconY + 0.005f, w, 0.035f).with(id, "Colour 255 255 255 255");
    };
    const std::pair<const char*, const char*> parts[] = {{"P1", "Induction"}, {"P2", "Suspension"}, {"P3", "Exhaust"},
                                                         {"P4", "Brakes"},    {"P5", "Tyres"},      {"P6", "Turbo"},
                                                         {"P7", "Nitro"},     {"V6", "Wheels"}};
    y = 0.35f;
    for (const auto& [row, name] : parts) {
        p.label(std::string(row) + "_NAME", name, 0.03f, y, 0.16f);
        for (int level = 1; level <= 4; ++level)
            icon(std::string(row) + "-" + std::to_string(level), 0.2f + 0.06f * static_cast<float>(level - 1), y);
        y += 0.045f;
    }
    // The look parts in two columns of three, and the paint finishes below them. The program
    // lights a look row's own label white when the car's model offers the part and dims it when
    // not: here a small square before the row's name.
    const std::pair<const char*, const char*> looks[] = {{"1", "Front bumper"}, {"2", "Bonnet"}, {"3", "Side skirts"},
                                                         {"4", "Rear bumper"},  {"5", "Spoiler"}, {"8", "Neon"}};
    constexpr float kLookColumns[2] = {0.03f, 0.265f};
    constexpr float kLookIcons[2] = {0.22f, 0.438f};
    for (int i = 0; i < 6; ++i) {
        const float x = kLookColumns[i / 3];
        const float rowY = 0.73f + 0.045f * static_cast<float>(i % 3);
        const std::string n = looks[i].first;
        p.at("VB" + n, x, rowY + 0.01f, 0.012f, 0.025f).label("VB" + n + "_NAME", looks[i].second, x + 0.017f, rowY, 0.15f);
        icon("V" + n + "-1", kLookIcons[i / 3], rowY, 0.03f);
    }
    p.label("V7-1_NAME", "Metallic", kLookColumns[0] + 0.017f, 0.865f, 0.15f)
        .label("V7-2_NAME", "Pearl", kLookColumns[1] + 0.017f, 0.865f, 0.15f);
    icon("V7-1", kLookIcons[0], 0.865f, 0.03f);
    icon("V7-2", kLookIcons[1], 0.865f, 0.03f);
    p.at("KEYICON3", 0.49f, 0.835f, 0.02f, 0.03f)
        .at("LOGO_BUT", 0.52f, 0.82f, 0.08f, 0.05f)
        .caption("LOGO_BUT", "Tab")
        .at("LOGO_TEXT", 0.61f, 0.82f, 0.3f, 0.05f)
        .caption("LOGO_TEXT", "Makers' logos");
}

// The makers' logos of the spec sheet's part rows, on the foot beside the sheet, clear of the
// sheet it opens over and of the car page's car: a row of seven logos, "Stock" where the car has
// no part of that row's maker.
void carSpecLogosPage(Page& p) {
    p.paperFrom(kCarPageRight, kCarPageFoot).layout(carSpecLogosLayout());
    for (int k = 1; k <= 7; ++k) {
        const std::string n = std::to_string(k);
        const float x = kCarPageRight + 0.02f + 0.072f * static_cast<float>(k - 1);
        p.at("LOGO" + n, x, 0.86f, 0.06f, 0.1f).with("LOGO" + n, "Colour 255 255 255 255").at("STOCK" + n, x, 0.88f, 0.07f, 0.05f).caption("STOCK" + n, "Stock");
    }
}

// The cheat entry: four letter slots side by side, left and right linked, an arrow above and
// below each; the first has the focus.
void cheatsPage(Page& p) {
    p.texts({"WARNING"}).label("HOW", "Up and down dial a letter, Return tries the code", 0.05f, 0.7f, 0.9f);
    for (int slot = 1; slot <= 4; ++slot) {
        const std::string n = std::to_string(slot);
        const float x = 0.1f + 0.08f * static_cast<float>(slot - 1);
        std::vector<std::string> properties = {"Align centre"};
        if (slot == 1)
            properties.push_back("Highlight");
        if (slot > 1)
            properties.push_back("LeftButton L" + std::to_string(slot - 1));
        if (slot < 4)
            properties.push_back("RightButton L" + std::to_string(slot + 1));
        p.box("TOPARROW" + n, x + 0.02f, 0.33f, 0.02f, 0.03f)
            .add(uiElement("Button", "L" + n, x, 0.38f, 0.06f, 0.08f, properties))
            .box("BOTTOMARROW" + n, x + 0.02f, 0.48f, 0.02f, 0.03f);
    }
}

// The phone: its face on the lower right quarter, the caller and the call's text at the top and
// the keys' prompts below them, all left of the phone's and the caller's pictures, which no prompt
// covers; the contact and answer lists on a paper of their own over the face's lower part, so that
// the caller and the call's text still show above them. The answers' figures stand beside their
// list. The prompts of the second select and of back are the keys the game's controls bind to
// them, each beside what it does: the contact list takes only those two when it is empty. The
// answer prompt stands in their place while a call rings in, when they are hidden.
constexpr float kPhoneListTop = 0.7f;

void phoneFacePage(Page& p) {
    // The caller's picture is a picture: a crew leader's portrait, a crew mate's or the dealer's.
    assets::UiWindow face = phoneFaceLayout();
    for (assets::UiElement& element : face.elements)
        if (element.id == "PIC_PICTURE")
            element = uiElement("Box", "PIC_PICTURE", 0, 0, 0, 0, {"Colour 255 255 255 255"});
    p.layout(face)
        .at("CALLER", 0.52f, 0.555f, 0.34f)
        .at("MESSAGE", 0.52f, 0.6f, 0.34f)
        .at("MOBILE", 0.88f, 0.555f, 0.1f, 0.13f)
        .at("PIC_BORDER", 0.88f, 0.555f, 0.1f, 0.13f)
        .at("PIC_PICTURE", 0.89f, 0.565f, 0.08f, 0.11f)
        .at("ANSWER", 0.52f, 0.645f, 0.14f)
        .caption("ANSWER", "Answer")
        .at("SEL2_BUT", 0.52f, 0.645f, 0.05f)
        .caption("SEL2_BUT", "Tab")
        .at("SEL2_TEXT", 0.575f, 0.645f, 0.135f)
        .caption("SEL2_TEXT", "New phone")
        .at("BACK_BUT", 0.72f, 0.645f, 0.05f)
        .caption("BACK_BUT", "Esc")
        .at("BACK_TEXT", 0.775f, 0.645f, 0.09f)
        .caption("BACK_TEXT", "Back");
}

void phoneContactsPage(Page& p) {
    p.paperFrom(0.5f, kPhoneListTop)
        .layout(phoneContactsLayout())
        .at("MENU", 0.52f, kPhoneListTop + 0.06f, 0.46f, 0.22f)
        .with("MENU", "Align left")
        .with("MENU", "ClipMenu");
}

void phoneAnswersPage(Page& p) {
    // The figures' meters are meters: a text draws no value.
    assets::UiWindow answers = phoneAnswersLayout();
    for (assets::UiElement& element : answers.elements)
        if (element.id.rfind("METER", 0) == 0)
            element = uiElement("Meter", element.id, 0, 0, 0, 0);
    p.paperFrom(0.5f, kPhoneListTop)
        .layout(answers)
        .at("MENU", 0.52f, kPhoneListTop + 0.06f, 0.24f, 0.22f)
        .with("MENU", "Align left")
        .with("MENU", "ClipMenu");
    // The texts wrap downwards from their tops. The first tells a challenge's kind, which with
    // "(completed)" after it takes three lines of the column, so the second begins below those.
    // A figure's meter lies under its text, in the room the text below would take, which the panel
    // does not show with it (a crew mate's skill under its name, where a challenge's kind wraps).
    const float rows[] = {kPhoneListTop + 0.01f, kPhoneListTop + 0.135f, kPhoneListTop + 0.185f,
                          kPhoneListTop + 0.245f};
    for (int n = 1; n <= 4; ++n) {
        const float y = rows[n - 1];
        p.at("DATA" + std::to_string(n), 0.78f, y, 0.2f).at("METER" + std::to_string(n), 0.78f, y + 0.045f, 0.2f, 0.02f);
    }
}

// The options of the race's pause menu: a background over the race, a menu with its paper in
// the lower right quarter, and the pages of the front end's options under the race's names.
std::vector<PlayableWindow> withRaceOptions(std::vector<PlayableWindow> windows) {
    const auto fillOf = [&windows](const std::string& name) {
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const PlayableWindow& window) { return window.name == name; });
        if (found == windows.end())
            throw std::logic_error("no playable window " + name);
        return found->fill;
    };
    windows.push_back({"opts_ingame_bg", [](Page&) {}});
    windows.push_back(
        {"opts_ingame_menu", [](Page& p) { p.menu("MENU", {"audio", "game", "graph", "wheel", "voice", "done"}); },
         false});
    const std::pair<const char*, const char*> pages[] = {{"opts_ingame_audio", "optionsaudio"},
                                                         {"opts_ingame_game", "optionsgame"},
                                                         {"opts_graphics", "optionsgraphics"},
                                                         {"opts_wheel_dx9", "optionswheel"},
                                                         {"opts_voice", "optionsvoice"}};
    for (const auto& [page, like] : pages)
        windows.push_back({page, fillOf(like)});
    return windows;
}

const std::vector<PlayableWindow>& playableWindows() {
    static const std::vector<PlayableWindow> windows = withRaceOptions({
        // The start, the profiles and the main menu.
        {"disclaimer",
         [](Page& p) {
             p.label("NOTICE", "A small game made by Tarnvale's tests,", 0.05f, 0.3f, 0.9f);
             p.label("NOTICE2", "to try the program without Drovik.", 0.05f, 0.36f, 0.9f);
         }},
        {"title", [](Page& p) { p.label("PRESS", "Press Return", 0.3f, 0.6f, 0.4f); }},
        // The intro movie over most of the window, clear of the corner where the paper is read.
        {"intro", [](Page& p) { p.add(uiElement("Movie", "MOVIE", 0.1f, 0.1f, 0.8f, 0.7f)); }},
        {"driver",
         [](Page& p) {
             p.menu("MENU", {"new"}).texts({"TITLE"}).label("HINT", "Delete: delete the profile", 0.05f, 0.8f, 0.5f);
         }},
        {"keyboard",
         [](Page& p) {
             p.texts({"INSTRUCTION", "STRING", "STRING_SMALL", "SYMBOLS_TEXT"})
                 .buttons({"DONE", "SHIFT", "SPACE", "BACKSPACE"}, 0.4f);
         }},
        {"cmschooselogo",
         [](Page& p) {
             // The game's twenty crew logos, pictures without captions in a row across the page.
             std::vector<std::string> properties = {"MenuType horizontal", "ItemHeight 0.04"};
             for (int logo = 1; logo <= kPlayableLogos; ++logo)
                 properties.push_back("addtextureditem " + playableLogoTexture(logo) + " " +
                                      playableLogoTexture(logo) + " -1 0 logo");
             p.add(uiElement("Menu", "MENU", 0.05f, 0.3f, 0.9f, 0.15f, properties));
         }},
        {"cmsmobilechoose", [](Page& p) { p.captions({"Phone one", "Phone two"}).layout(phoneChooseLayout(2)); }},
        {"saveprofile", [](Page&) {}},
        {"mainmenu", [](Page& p) { p.menu("MENU", kMainMenu); }},
        // The arcade.
        {"arcadeseries",
         [](Page& p) {
             p.menu("CHAMPIONSHIP_MENU", {}).texts({"COMPLETED", "COMMENT", "LOCKED"});
         }},
        {"arcaderaces",
         [](Page& p) {
             p.menu("RACE_MENU", {"race", "race", "race", "race", "race"})
                 .texts({"CHALLENGE", "ROUTE", "WORLD_NAME", "LAP", "TIME", "TARGET", "TARGETVAL", "OPPONENTS",
                         "OPPONENTSTEXT", "WEATHER", "CAR"})
                 .view("MAP3D", 0.05f, 0.5f, 0.35f, 0.3f);
         }},
        {"arcadeloading", [](Page& p) { p.texts({"TIP_MSG"}); }},
        {"arcaderesults", [](Page& p) { p.texts({"TITLE2"}); }},
        // The tutorials down the left, the chosen one's movie beside them.
        {"vid_tutorial",
         [](Page& p) {
             p.menu("MENU", {"what", "boot", "done"}, 0.05f, 0.12f, 0.3f, 0.3f)
                 .add(uiElement("Movie", "MOVIE", 0.38f, 0.12f, 0.58f, 0.6f));
         }},
        // The custom race.
        // One group a level of the custom race's car list, which fills one (playable_career.cpp).
        {"customgroups",
         [](Page& p) {
             p.menu("MENU", {"group"}, 0.05f, 0.12f, 0.3f, 0.4f)
                 .menu("CARMENU", {}, 0.05f, 0.55f, 0.4f, 0.3f);
         }},
        {"customcar",
         [](Page& p) {
             p.texts({"CARNAME", "CARLOGO", "CARORIGIN", "BHP", "DRIVE", "LOCKED", "LOCKED_TEXT", "MODDING_TEXT"})
                 .view("FRAME_CAR3D", 0.05f, 0.2f, 0.4f, 0.45f);
         }},
        {"customtype", [](Page& p) { p.menu("MENU", {"circuit", "sprint", "solo", "cruise"}); }},
        {"customsetup",
         [](Page& p) {
             p.menu("MENU", {}, 0.05f, 0.12f, 0.4f, 0.4f)
                 .texts({"LOCKED_TRACK", "TIP_MSG"})
                 .view("MAP3D", 0.05f, 0.55f, 0.35f, 0.3f);
         }},
        {"customloading", [](Page& p) { p.texts({"TIP_MSG"}); }},
        // The options.
        {"options", [](Page& p) { p.menu("MENU", {"game", "control", "graph", "audio", "back"}); }},
        {"optionsgame",
         [](Page& p) {
             p.buttons({"DON_BUT", "AUTO_BUT", "MAP_BUT", "UNITS_BUT", "AIDS_BUT", "DIFF_BUT", "SENSITIVITY_BUT",
                        "VIB_BUT"})
                 .beside("AUTO_BUT", "AUTO")
                 .beside("MAP_BUT", "MAP")
                 .beside("UNITS_BUT", "UNITS")
                 .beside("AIDS_BUT", "AIDS")
                 .beside("DIFF_BUT", "DIFF")
                 .beside("VIB_BUT", "VIB")
                 .slider("STEERING", 0.38f, 0.49f);
         }},
        {"optionsaudio",
         [](Page& p) {
             p.buttons({"DON_BUT", "MUSIC_BUT", "SFX_BUT", "SPEECH_BUT", "PLAYLIST"})
                 .slider("MUSIC", 0.38f, 0.19f)
                 .slider("SFX", 0.38f, 0.25f)
                 .slider("SPEECH", 0.38f, 0.31f);
         }},
        {"optionsgraphics",
         [](Page& p) {
             p.buttons({"DONE_BUT", "BRIGHT_BUT", "DETAIL_BUT", "SHADOWS_BUT", "REFLECTION_BUT", "MOBLUR_BUT",
                        "GLOW_BUT", "DOF_BUT", "RESET_BUT"})
                 .slider("BRIGHT", 0.38f, 0.19f)
                 .slider("DETAIL", 0.38f, 0.25f)
                 .beside("SHADOWS_BUT", "SHADOWS")
                 .beside("REFLECTION_BUT", "REFLECTION")
                 .beside("MOBLUR_BUT", "MOBLUR")
                 .beside("GLOW_BUT", "GLOW")
                 .beside("DOF_BUT", "DOF")
                 .texts({"TITLE"});
         }},
        {"optionsdisplay",
         [](Page& p) {
             p.buttons({"DONE_BUT", "SHADOWS_BUT", "REFLECTION_BUT", "MOBLUR_BUT"})
                 .beside("SHADOWS_BUT", "SHADOWS")
                 .beside("REFLECTION_BUT", "REFLECTION")
                 .beside("MOBLUR_BUT", "MOBLUR");
         }},
        {"optionswheel",
         [](Page& p) {
             p.buttons({"DONE_BUT", "STEERINGWHEEL_BUT", "SPEEDSENSITIVE_BUT", "FORCE_BUT", "STRENGTH_BUT",
                        "SENSITIVITY_BUT"})
                 .tick("STEERINGWHEEL_BUT", "TICK_STEERINGWHEEL")
                 .tick("SPEEDSENSITIVE_BUT", "TICK_SPEED")
                 .tick("FORCE_BUT", "TICK_FORCE")
                 .slider("STRENGTH", 0.38f, 0.37f)
                 .slider("SENSITIVITY", 0.38f, 0.43f);
         }},
        {"optionsvoice", [](Page& p) { p.buttons({"DON_BUT"}).texts({"INPUT", "OUTPUT"}); }},
        // The controls page has no layout in the game's files: the program adds its own to the
        // paper.
        {"optionscontrols", [](Page&) {}},
        {"optionssongs",
         [](Page& p) {
             p.menu("SONGMENU", {}, 0.05f, 0.12f, 0.4f, 0.6f).menu("TICKMENU", {}, 0.42f, 0.12f, 0.05f, 0.6f).buttons({"DONE"}, 0.8f);
         }},
        // The extras.
        {"extras", [](Page& p) { p.menu("MENU", {"hiscores", "credits", "cheats", "tutorial", "back"}); }},
        // The districts down the left, then a district's twelve records in four columns (the
        // route, the holder, the time and the car), a table whose rows read alike.
        {"hiscores",
         [](Page& p) {
             p.menu("M_TRACK", {}, 0.02f, 0.1f, 0.2f, 0.6f);
             const std::pair<const char*, float> columns[] = {
                 {"M_COL1", 0.23f}, {"M_COL2", 0.46f}, {"M_COL3", 0.63f}, {"M_COL4", 0.8f}};
             for (const auto& [column, x] : columns)
                 p.menu(column, {}, x, 0.1f, 0.16f, 0.72f)
                     .with(column, std::string("HighFont ") + kPlayableFont + " 255 235 235 235");
         }},
        {"credits", [](Page& p) { p.add(uiElement("Text", "CREDITS", 0.1f, 0.1f, 0.8f, 0.7f, {"Align centre"})); }},
        {"cheats", cheatsPage},
        // The career: arrival, the hub and its pages.
        {"cmsflyby",
         [](Page& p) {
             p.view("MAP3D", 0.05f, 0.08f, 0.85f, 0.7f).add(uiElement("Box", "FADE", 0, 0, 1, 1, {"Colour 0"}));
         }},
        {"cmsmainmenu", [](Page& p) { p.menu("MENU", kHubMenu, 0.05f, 0.12f, 0.4f, 0.78f).texts(kHeader); }},
        {"saving", [](Page& p) { p.texts({"TEXT", "PROGRESS_BAR"}); }, false},
        {"cmscalendar", calendarPage},
        {"cmskey", [](Page& p) { p.texts({"TEXT"}); }},
        {"cmsadvice",
         [](Page& p) {
             // The crew the advice is about shows by its logo and its leader's portrait: pictures,
             // as on the race summary, where a text would show nothing.
             assets::UiWindow advice = adviceLayout();
             for (assets::UiElement& element : advice.elements)
                 if (element.id == "LOGO" || element.id == "LEADER")
                     element = uiElement("Box", element.id, 0, 0, 0, 0, {"Colour 255 255 255 255"});
             p.layout(advice)
                 .at("TOPIC", 0.52f, 0.56f, 0.46f)
                 .at("ADVICE", 0.52f, 0.61f, 0.46f, 0.16f)
                 .at("TIP", 0.52f, 0.78f, 0.46f)
                 // The question the answers below answer: the advice's own lines only tell it.
                 .label("QUESTION", "Follow this advice?", 0.52f, 0.84f, 0.46f)
                 .at("LEADER", 0.8f, 0.885f, 0.07f, 0.105f)
                 .at("LEADER_BORDER", 0.8f, 0.885f, 0.07f, 0.105f)
                 .at("LOGO", 0.89f, 0.885f, 0.07f, 0.105f)
                 .at("YES", 0.52f, 0.9f, 0.1f, 0.05f)
                 .caption("YES", "Yes")
                 .at("NO", 0.64f, 0.9f, 0.1f, 0.05f)
                 .caption("NO", "No");
         },
         false},
        {"cmscrew", crewPage},
        // Its "graph" is the cash and respect graph, not the options' graphics page.
        {"cmsstatsmenu",
         [](Page& p) {
             p.captionedMenu("MENU", {{"graph", "Cash and respect"}, {"cars", "Cars"}, {"map", "Map"}, {"back", "Back"}})
                 .texts(kHeader);
         }},
        {"cmsstats",
         [](Page& p) {
             p.texts(joined(kHeader, {"CASHTOP", "CASHMID", "RACESVALUE", "WINSVALUE", "PER_WINSVALUE", "TIMEVALUE",
                                      "PROGRESSVAL"}));
         }},
        {"cmsstatscars",
         [](Page& p) {
             p.list("CARMENU", 0.05f, 0.12f, 0.4f, 0.4f)
                 .menu("DATAMENU", {}, 0.05f, 0.55f, 0.4f, 0.2f)
                 .texts(joined(kHeader, {"DATATITLE", "CARSVALUE", "SPENTVALUE", "VALUEVALUE", "WINNINGVALUE"}));
         }},
        {"cmscitymap",
         [](Page& p) {
             p.list("MENU", 0.05f, 0.12f, 0.3f, 0.3f)
                 .view("MAP3D", 0.05f, 0.45f, 0.4f, 0.35f)
                 .texts(joined(kHeader, {"DATA_LEADER_VAL", "DATA_LOCATION_VAL", "DATA_RESPECT_VAL", "DATA_BIO_VAL",
                                         "DATA_CHALL", "SEL_TEXT"}));
         }},
        {"cmsrespectoverview", respectOverviewPage},
        {"cmsrespecthelp", respectHelpPage},
        // The phone.
        {"cmsmobilephone", phoneFacePage, false},
        {"cmsmobilephonecontacts", phoneContactsPage, false},
        {"cmsmobilephonemenu", phoneAnswersPage, false},
        // A race meeting and what follows.
        {"cmsatmeeting", meetingPage},
        {"cmscars",
         [](Page& p) {
             p.list("CARMENU", 0.05f, 0.12f, 0.4f, 0.4f)
                 .texts(joined(kHeader, {"BHP", "DRIVE"}))
                 .text("BACK_TEXT", 0.05f, 0.92f)
                 .view("CAR3D", 0.05f, 0.55f, 0.35f, 0.3f);
         }},
        {"cmsdrivers", driversPage},
        {"cmsgridwalk", gridWalkPage},
        {"cmsslip",
         [](Page& p) { p.layout(stakeSlipLayout()).column({"ODDS", "CASH", "AMOUNT", "WINNINGS"}, 0.52f, 0.58f, 0.42f, 0.06f); },
         false},
        {"cmsbet", betTalkPage},
        {"cmsbetafter", betTalkPage},
        {"cmsloading", [](Page& p) { p.texts({"TIP_MSG"}); }},
        {"cmsresults", resultsPage},
        {"cmssummary", raceSummaryPage},
        {"cmsrespect", respectTallyPage},
        {"cmsrespectmsg",
         [](Page& p) {
             // The comment is a leader's name, a sentence and the change ("Odile Varga finds your
             // offer too high: respect -30"), so the paper reaches further left than a quarter's
             // to hold it on one line. The crew's logo beside the title, its leader's picture
             // beside the figures.
             p.paperFrom(0.2f, 0.5f)
                 .layout(respectPopupLayout())
                 .at("TITLE", 0.22f, 0.56f, 0.6f, 0.055f)
                 .at("COMMENT", 0.22f, 0.62f, 0.76f, 0.055f)
                 .column({"CHANGE", "VALUE", "METER"}, 0.22f, 0.68f, 0.3f, 0.06f)
                 .at("LOGO", 0.92f, 0.56f, 0.05f, 0.05f)
                 .at("LEADER", 0.86f, 0.685f, 0.1f, 0.14f);
         },
         false},
        // Hosting a race.
        {"cmshostsetup", hostSetupPage},
        {"cmshostrace", hostRacePage},
        {"cmshostmeetingsummary", hostSummaryPage},
        // The dealer, the workshop and a car's pages.
        {"cmsdealer",
         [](Page& p) {
             p.list("CARMENU", 0.05f, 0.12f, 0.4f, 0.4f)
                 .texts(joined(kHeader, {"REPAIR_TEXT", "SEL_TEXT", "SPEC_TEXT", "STATE", "CONDITION", "BHP", "VALUE",
                                         "CLASS", "DRIVE"}))
                 .box("LOGO", 0.48f, 0.6f, 0.12f, 0.06f, "Colour 255 255 255 255")
                 .view("CAR3D", 0.05f, 0.55f, 0.35f, 0.3f);
         }},
        {"cmsworkshop",
         [](Page& p) {
             p.list("CARMENU", 0.05f, 0.12f, 0.4f, 0.4f)
                 .texts(joined(kHeader, {"REPAIR_TEXT", "SEL_TEXT", "SPEC_TEXT", "STATE", "CONDITION", "BHP", "VALUE",
                                         "CLASS", "DRIVE"}))
                 .box("LOGO", 0.48f, 0.6f, 0.12f, 0.06f, "Colour 255 255 255 255")
                 .view("CAR3D", 0.05f, 0.55f, 0.35f, 0.3f);
         }},
        {"cmscarbuy",
         [](Page& p) {
             p.texts({"MESSAGE", "CASHVAL", "DATE", "PRICEVAL", "SEL_TEXT"}).view("FRAME_CAR3D", 0.05f, 0.2f, 0.4f, 0.4f);
         }},
        {"cmscarspec", carSpecPage, false},
        {"car_statslogos", carSpecLogosPage, false},
        {"carsel",
         [](Page& p) {
             // The back prompt's word sits below the menu, apart from the car's figures.
             p.menu("MENU", kCarMenu, 0.05f, 0.12f, 0.4f, 0.78f)
                 .texts({"INFOBOX", "FRAME_CASH", "PRICE", "FRAME_CLASS", "FRAME_BHP"})
                 .text("BACK_TEXT", 0.05f, 0.92f)
                 .view("FRAME_CAR3D", 0.48f, 0.45f, 0.4f, 0.3f);
         }},
        {"cmstuningshop", tuningShopPage},
        {"cmsdyno",
         [](Page& p) {
             p.texts({"DATA_BHP", "DATA_TORQUE", "DATA_SPEED", "DATA_REVS", "DATA_GEAR", "RESULT_BHP",
                      "RESULT_TORQUE", "RESULT_SPEED", "MSG", "WARNING"})
                 .view("FRAME_CAR3D", 0.05f, 0.2f, 0.4f, 0.4f);
         },
         false},
        {"cmsscheme", [](Page& p) { p.menu("MENU", {}); }, false},
        {"cmstestdrive", [](Page& p) { p.view("CAR3D", 0.05f, 0.08f, 0.85f, 0.7f); }},
        {"custmenu", [](Page& p) { p.menu("MENU", {"parts", "paint", "styling", "back"}); }},
        {"cmsstyling",
         [](Page& p) {
             p.texturedMenu("MENU", kStylingMenu, 0.05f, 0.07f, 0.4f, 0.9f).texts({"FRAME_CASH", "HEAD_NAME", "DATA_NAME"});
         }},
    });
    return windows;
}

// The styling shop's pages: a menu of their own ways on, the price and the part's name.
const std::vector<std::string> kStylingPages = {"neonmenu",  "cmswheels", "cmssuppliers", "cmsbodykit",
                                                "cmsdecals", "cmsdials",  "cmsice",       "cmshorns",
                                                "cmstints",  "cmssponsor"};

// The paint shop's pages.
const std::vector<std::string> kPaintPages = {"cmspaint", "cmspaintchart", "cmspaintshine", "cmsrimcolour"};

void addWindow(UiGame& ui, Page& page, const std::string& name, bool wholePaper) {
    // The workshop menu, the paint and styling pages and the car's spec sheet open over the garage
    // car's page.
    const bool overCarPage = name == "custmenu" || name == "cmsstyling" || name == "cmscarspec" ||
                             std::find(kStylingPages.begin(), kStylingPages.end(), name) != kStylingPages.end() ||
                             std::find(kPaintPages.begin(), kPaintPages.end(), name) != kPaintPages.end();
    page.addTo(ui, playableWindowColour(name),
               overCarPage ? Paper::besideCar : wholePaper ? Paper::whole : Paper::quarter);
}

// A small texture of one colour (red, green, blue).
assets::DdtTexture solidTexture(const std::array<int, 3>& colour) {
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, 8, 8, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        bytes[i] = static_cast<unsigned char>(colour[2]);
        bytes[i + 1] = static_cast<unsigned char>(colour[1]);
        bytes[i + 2] = static_cast<unsigned char>(colour[0]);
        bytes[i + 3] = 255;
    }
    return texture;
}

// A maker's logo: its name in the letter font's white letters, cells of kPlateCell texels, on a
// plate of the colour with a cell's margin round them.
constexpr int kPlateCell = 2;

assets::DdtTexture nameplateTexture(const std::string& name, const std::array<int, 3>& colour) {
    constexpr int kColumns = 5, kRows = 7, kAdvance = 6;
    const int width = (static_cast<int>(name.size()) * kAdvance + 1) * kPlateCell;
    const int height = (kRows + 2) * kPlateCell;
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, width, height, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    const auto paint = [&](int x, int y, const std::array<int, 3>& c) {
        unsigned char* texel = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
        texel[0] = static_cast<unsigned char>(c[2]);
        texel[1] = static_cast<unsigned char>(c[1]);
        texel[2] = static_cast<unsigned char>(c[0]);
        texel[3] = 255;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            paint(x, y, colour);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::string cells = play::PixelFont::pattern(name[i]);
        const int left = (static_cast<int>(i) * kAdvance + 1) * kPlateCell;
        for (int r = 0; r < kRows && (r + 1) * kColumns <= static_cast<int>(cells.size()); ++r)
            for (int k = 0; k < kColumns; ++k)
                if (cells[static_cast<std::size_t>(r * kColumns + k)] == '#')
                    for (int y = 0; y < kPlateCell; ++y)
                        for (int x = 0; x < kPlateCell; ++x)
                            paint(left + k * kPlateCell + x, (r + 1) * kPlateCell + y, {255, 255, 255});
    }
    return texture;
}

// A frame of the colour two texels wide round a clear middle.
assets::DdtTexture frameTexture(const std::array<int, 3>& colour) {
    constexpr int kSide = 32;
    constexpr int kBorder = 2;
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, kSide, kSide, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool border = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            unsigned char* texel = &bytes[static_cast<std::size_t>((y * kSide + x) * 4)];
            texel[0] = static_cast<unsigned char>(colour[2]);
            texel[1] = static_cast<unsigned char>(colour[1]);
            texel[2] = static_cast<unsigned char>(colour[0]);
            texel[3] = border ? 255 : 0;
        }
    return texture;
}

// The paint chart's colours as the chart's cursor reads them, a texel a cell.
assets::DdtTexture chartTexture() {
    constexpr int kColumns = frontend::ColourChart::kColumns, kRows = frontend::ColourChart::kRows;
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, kColumns, kRows, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const std::uint32_t cell = frontend::ColourChart::cell(column, row);
            unsigned char* texel = &bytes[static_cast<std::size_t>((row * kColumns + column) * 4)];
            texel[0] = static_cast<unsigned char>(cell);
            texel[1] = static_cast<unsigned char>(cell >> 8);
            texel[2] = static_cast<unsigned char>(cell >> 16);
            texel[3] = 255;
        }
    return texture;
}

// The message box's paper covers only its lower right quarter, so the window under it still
// shows in the upper left.
void addMessageBox(UiGame& ui) {
    assets::UiWindow box;
    const std::string font = std::string("Font ") + kPlayableFont + " 255 255 255 255";
    box.elements = {
        uiElement("Box", "PAPER", 0.5f, 0.5f, 0.5f, 0.5f, {"Colour " + colourWords(playableWindowColour("msgbox"))}),
        uiElement("Text", "msg_data", 0.52f, 0.55f, 0.46f, 0.15f, {"Colour 0", font}),
        // Tall enough that the menu shows yes and no together, not one at a time.
        uiElement("Menu", "MSG_MENU", 0.52f, 0.71f, 0.3f, 0.19f,
                  {"Colour 0", font, std::string("HighFont ") + kPlayableFont + " 255 80 255 80", "ItemHeight 0.05",
                   "additem 0 0 yes 0", "additem 1 0 no 0"}),
        uiElement("Box", "MSG_CONTINUE", 0.52f, 0.9f, 0.2f, 0.05f, {"Colour 0"})};
    ui.window("msgbox", box);
    addPlayableCaptions(ui, "msgbox", {"Yes", "No"});
}

}  // namespace

std::string playableItemTexture(const std::string& action, bool highlighted) {
    return "ui_styling_" + action + (highlighted ? "_on" : "");
}

std::array<int, 3> playableItemColour(const std::string& action, bool highlighted) {
    for (std::size_t i = 0; i < kStylingMenu.size(); ++i)
        if (kStylingMenu[i].first == action)
            return wheelColour(static_cast<int>(i), static_cast<int>(kStylingMenu.size()), highlighted);
    throw std::invalid_argument("no styling item " + action);
}

std::string playableLogoTexture(int logo) {
    return std::string(logo < 10 ? "ui_chooselogo_0" : "ui_chooselogo_") + std::to_string(logo);
}

std::array<int, 3> playableLogoColour(int logo) {
    if (logo < 1 || logo > kPlayableLogos)
        throw std::invalid_argument("no logo " + std::to_string(logo));
    return wheelColour(logo - 1, kPlayableLogos, false);
}

void addPlayableMakerLogos(UiGame& ui, const std::vector<unsigned char>& carDefs) {
    std::map<std::string, std::string> makes;  // by the texture's word, the name as written
    for (const assets::CarDef& car : assets::parseCarDefs(carDefs).cars)
        if (!car.make.empty())
            makes.emplace(core::toLower(car.make), car.make);
    int index = 0;
    for (const auto& [word, make] : makes)
        ui.texture("ui_" + word, nameplateTexture(make, wheelColour(index++, static_cast<int>(makes.size()), false)));
}

std::vector<std::string> playableWindowNames() {
    std::vector<std::string> names = {"msgbox"};
    for (const PlayableWindow& window : playableWindows())
        names.push_back(window.name);
    for (const std::string& name : kStylingPages)
        names.push_back(name);
    for (const auto& [kind, name] : workshopWindowNames())
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::array<int, 3> playableWindowColour(const std::string& window) {
    static const std::map<std::string, std::array<int, 3>> colours = [] {
        std::map<std::string, std::array<int, 3>> made = kKnownColours;
        std::vector<std::array<int, 3>> taken;
        for (const auto& [name, colour] : made)
            taken.push_back(colour);
        for (const std::string& name : playableWindowNames()) {
            if (made.count(name))
                continue;
            // Dark enough for white letters, on a grid of 6 levels a channel 25 apart, so that
            // two papers differ by at least 24 in some channel.
            std::uint32_t hash = 2166136261u;
            for (char c : name)
                hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
            std::array<int, 3> colour{};
            for (std::uint32_t slot = hash % 216;; slot = (slot + 1) % 216) {
                colour = {20 + static_cast<int>(slot % 6) * 25, 20 + static_cast<int>(slot / 6 % 6) * 25,
                          20 + static_cast<int>(slot / 36) * 25};
                const bool near = std::any_of(taken.begin(), taken.end(), [&](const std::array<int, 3>& other) {
                    return std::abs(other[0] - colour[0]) < 24 && std::abs(other[1] - colour[1]) < 24 &&
                           std::abs(other[2] - colour[2]) < 24;
                });
                if (!near)
                    break;
            }
            taken.push_back(colour);
            made[name] = colour;
        }
        return made;
    }();
    const auto found = colours.find(core::toLower(window));
    if (found == colours.end())
        throw std::invalid_argument("no playable window " + window);
    return found->second;
}

void addPlayableCaptions(UiGame& ui, const std::string& window, const std::vector<std::string>& lines) {
    ui.captions("english", window, "eng", lines);
    std::vector<std::string> capitals;
    for (const std::string& line : lines)
        capitals.push_back(core::toUpper(line));
    ui.captions(kPlayableLanguage, window, "psd", capitals);
}

void giveLetters(assets::UiWindow& window) {
    for (assets::UiElement& element : window.elements)
        giveLetters(element);
}

void addPlayableWindows(UiGame& ui) {
    for (const PlayableWindow& window : playableWindows()) {
        Page page(window.name);
        window.fill(page);
        addWindow(ui, page, window.name, window.wholePaper);
    }
    for (const std::string& name : kStylingPages) {
        Page page(name);
        page.menu("MENU", kStylingWays).add(uiElement("Menu", "COLOURMENU", 0.05f, 0.5f, 0.4f, 0.3f)).texts({"FRAME_CASH", "HEAD_NAME", "DATA_NAME", "LOCKED"});
        addWindow(ui, page, name, true);
    }
    const std::map<std::string, std::pair<std::string, std::string>> sliders = {
        {"careerride", {"HEIGHTSLIDER", "Ride height"}},
        {"careerchip", {"CHIPSLIDER", "Engine chip"}},
        {"careergears", {"GEARSLIDER", "Gear ratios"}}};
    for (const CareerPage& shop : workshopPages()) {
        const std::string& name = workshopWindowNames().at(shop.kind);
        Page page(name);
        if (const auto slider = sliders.find(shop.kind); slider != sliders.end())
            driveTuningPage(page, slider->second.first, slider->second.second);
        else if (std::find(kPaintPages.begin(), kPaintPages.end(), name) != kPaintPages.end())
            paintPage(page, shop.kind);
        else
            page.layout(shop.layout).captions(shop.captions);
        addWindow(ui, page, name, name != "performance");
    }
    addMessageBox(ui);
    // The respect overview's challenge ticks and the crew page's pictures of the mates.
    ui.texture("ui_yes", solidTexture({40, 200, 40}));
    ui.texture("ui_no", solidTexture({120, 30, 30}));
    for (int mate = 0; mate < 4; ++mate)
        ui.texture("ui_crewmember_0" + std::to_string(mate), solidTexture({200, 170, 120}));
    // The styling menu's pictures and the crew logos.
    for (const auto& [action, text] : kStylingMenu)
        for (bool highlighted : {false, true})
            ui.texture(playableItemTexture(action, highlighted), solidTexture(playableItemColour(action, highlighted)));
    for (int logo = 1; logo <= kPlayableLogos; ++logo)
        ui.texture(playableLogoTexture(logo), solidTexture(playableLogoColour(logo)));
    // The wheels page's pictures of the wheels, each in its wheel's colour, and the supplier
    // page's logos of their suppliers, in the colour of a supplier's first wheel, darker when
    // not chosen.
    std::set<std::string> suppliers;
    for (const PlayableWheel& wheel : playableWheels()) {
        ui.texture(wheel.picture, solidTexture(wheel.colour));
        if (!suppliers.insert(wheel.supplier).second)
            continue;
        std::array<int, 3> dark = wheel.colour;
        for (int& channel : dark)
            channel = channel * 3 / 5;
        ui.texture(playableSupplierLogo(wheel.supplier, false), solidTexture(dark));
        ui.texture(playableSupplierLogo(wheel.supplier, true), solidTexture(wheel.colour));
    }
    // The wheel page's tick boxes: green ticked, a light empty box.
    ui.texture("ui_tickbox_yes", solidTexture(kTickedColour));
    ui.texture("ui_tickbox_no", solidTexture(kUntickedColour));
    // The spec sheet's icons: a part fitted, one still locked in the career, one to buy.
    ui.texture("ui_mod_got", solidTexture({60, 200, 60}));
    ui.texture("ui_mod_locked", solidTexture({110, 40, 40}));
    ui.texture("ui_mod_available", frameTexture({235, 235, 235}));
    // The calendar's marker over the focused day, which the layout colours.
    ui.texture("ui_calendar_marker", frameTexture({255, 255, 255}));
    // The paint chart, a texel a cell, and its cursor's frame.
    ui.texture(kPlayableColourChart, chartTexture());
    ui.texture("ui_colourselect", frameTexture({255, 255, 255}));
    // The body font, and the font the program's own layouts (the controls page, the race's
    // captions) name: the game's small font, whose letters fit the 20 pixels between the lines
    // of a race's opening caption at the 800 tier, in cells of 2 pixels there.
    for (int tier : kFontTiers) {
        ui.font(kPlayableFont, tier, letterFont(tier));
        ui.font(kProgramLayoutFont, tier, letterFont(tier, kProgramLayoutCell));
    }
}

}  // namespace testing_support
