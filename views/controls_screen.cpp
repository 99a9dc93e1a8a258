/*
 * Runs the page on which the player picks a preset and rebinds driving actions. open() loads the
 * chosen preset into `bindings` and the first preset into `defaults`, and step() then edits only
 * these copies. A rebind goes from startCapture() through capture() and assign() to release(), and
 * show() redraws the page from the state. Leaving by DONE stores the preset's name and, for
 * "custom", writes the file through save(); Back leaves the option unchanged.
 */
#include "views/controls_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "core/config.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "gamedata/port_text.h"
#include "gamedata/ui_window.h"
#include "platform/control_names.h"
#include "platform/controls_file.h"
#include "platform/controls_loading.h"

namespace play {
namespace {

// Only this action map is shown, edited and replaced; save() carries the file's other maps over.
constexpr char kDriverMap[] = "DRIVER1";
constexpr char kRowsFile[] = "controls.toml";
constexpr int kEscapeKey = static_cast<int>(platform::Key::Escape);
// The game's text lines of the two buttons.
constexpr std::size_t kResetLine = 1609;
constexpr std::size_t kDoneLine = 552;
// A stick or trigger is taken past kAxisTaken, from a rest within kAxisCentre.
constexpr float kAxisCentre = 0.3f;
constexpr float kAxisTaken = 0.6f;
// Axes with an index below this are sticks, the others are triggers.
constexpr int kStickAxes = 4;

// The page's layout: rows of 0.035 from 0.292, every element 0.034 high.
constexpr float kRowTop = 0.292f;
constexpr float kRowStep = 0.035f;
constexpr float kElementHeight = 0.034f;
constexpr char kWhite[] = "concielian12 255 255 255 255";
constexpr char kHigh[] = "concielian12 255 0 180 255";
constexpr char kOrange[] = "concielian12 255 232 106 23";

// The size, colour and alignment lines are the same for each element; only kind, id, place and the
// two fonts differ.
void writeElement(std::ostringstream& out, const std::string& kind, const std::string& id, float x, float y,
                  float width, const char* font, const char* highFont) {
    out << "Begin" << kind << ' ' << id << ' ' << x << ' ' << y << ' ' << width << ' ' << kElementHeight << '\n'
        << "Colour 0 0 0 0\n"
        << "Font " << font << '\n'
        << "HighFont " << highFont << '\n'
        << "Align Left\n"
        << "End" << kind << '\n';
}

// The page's elements as window layout text, for the game's own layout reader.
std::string pageLayout(std::size_t rows) {
    std::ostringstream out;
    out << "[BeginUI]\n";
    writeElement(out, "Text", "CTL_PRESET_L", 0.17f, 0.215f, 0.27f, kWhite, kWhite);
    writeElement(out, "Button", "CTL_PRESET", 0.45f, 0.215f, 0.4f, kWhite, kHigh);
    writeElement(out, "Text", "CTL_HEAD_KEY", 0.45f, 0.257f, 0.2f, kOrange, kOrange);
    writeElement(out, "Text", "CTL_HEAD_PAD", 0.66f, 0.257f, 0.18f, kOrange, kOrange);
    writeElement(out, "Text", "CTL_PROMPT", 0.45f, 0.117f, 0.46f, kWhite, kWhite);
    // The ids end in the row's index, so row 2 has "CTL_L2", "CTL_K2" and "CTL_P2" at y = 0.292 +
    // 2 * 0.035 = 0.362. show() builds the same ids, so both must change together.
    for (std::size_t i = 0; i < rows; ++i) {
        const float y = static_cast<float>(i) * kRowStep + kRowTop;
        const std::string n = std::to_string(i);
        writeElement(out, "Text", "CTL_L" + n, 0.17f, y, 0.27f, kWhite, kWhite);
        writeElement(out, "Button", "CTL_K" + n, 0.45f, y, 0.2f, kWhite, kHigh);
        writeElement(out, "Button", "CTL_P" + n, 0.66f, y, 0.18f, kWhite, kHigh);
    }
    // The buttons follow the last row with a gap of 0.01: ten rows put RESET at 0.35 + 0.292 +
    // 0.01 = 0.652 and DONE one step lower.
    const float end = rows == 0 ? 0.302f : static_cast<float>(rows) * kRowStep + kRowTop + 0.01f;
    writeElement(out, "Button", "CTL_RESET", 0.17f, end, 0.5f, kWhite, kHigh);
    writeElement(out, "Button", "CTL_DONE", 0.17f, end + kRowStep, 0.5f, kWhite, kHigh);
    out << "[EndUI]\n";
    return out.str();
}

bool isPad(const input::Control& control) {
    return control.kind == input::Control::PadAxis || control.kind == input::Control::PadButton;
}

bool sameControl(const input::Control& a, const input::Control& b) { return a.kind == b.kind && a.index == b.index; }

// The binding uses the control; a pad axis only when the directions agree or either is both.
bool uses(const input::Binding& binding, const input::Control& control, int direction) {
    const bool directions = control.kind != input::Control::PadAxis || direction == 0 || binding.sign == 0 ||
                            binding.sign == direction;
    if (!directions)
        return false;
    return sameControl(binding.control, control) ||
           (binding.control2.kind != input::Control::None && sameControl(binding.control2, control));
}

// The bindings of one action in list order.
std::vector<const input::Binding*> bindingsOf(const std::vector<input::Binding>& list, const std::string& action) {
    std::vector<const input::Binding*> out;
    for (const input::Binding& binding : list)
        if (binding.action == action)
            out.push_back(&binding);
    return out;
}

std::string gameLine(const std::vector<std::string>& lines, std::size_t index, const char* fallback) {
    return lines.size() > index ? lines[index] : std::string(fallback);
}

// The first lines of the player's controls file.
constexpr char kSavedHeader[] =
    "# Tarnvale's controls over the game's (its CONTROLS page writes the driving\n"
    "# actions here): per map, per action, the bindings that replace the game's.\n"
    "# docs/formats/controls.md, \"Your own bindings\".\n"
    "\n";
// Ties the header to its exact length in bytes, so an edit to the text must change this number too
// or the build stops.
static_assert(sizeof(kSavedHeader) - 1 == 202);

}  // namespace

// `userFile` is built from the member `folder`, because the argument has been moved from by then.
// The class must therefore declare `folder` before `userFile`.
ControlsScreen::ControlsScreen(core::GameFiles& gameFiles, std::string userFolder, const platform::Devices& inputDevices,
                               const std::vector<std::string>& lines, std::string& presetOption)
    : files(gameFiles),
      folder(std::move(userFolder)),
      userFile(userControlsPath(folder)),
      devices(inputDevices),
      gameText(lines),
      optionsPreset(presetOption),
      presets(controlsPresets()) {
    readText(lines);
}

// Rebuilds the rows and the page's words from the configuration and the game's controls text. It
// starts by clearing the rows, so it can be called again with other lines.
void ControlsScreen::readText(const std::vector<std::string>& lines) {
    gameText = lines;
    rows.clear();

    std::map<std::string, input::ActionLabel> labels;
    // The labels come from the current language's controls file, or from the "e" one when that is
    // missing. With neither, the map stays empty and the configured labels stand.
    std::optional<core::GameFiles::Bytes> controls = files.read("controls_dx9_" + assets::language().letter + ".txt");
    if (!controls)
        controls = files.read("controls_dx9_e.txt");
    if (controls)
        labels = input::parseActionLabels(std::string(controls->begin(), controls->end()));

    if (const std::optional<core::GameFiles::Bytes> bytes = core::GameFiles::readConfig(kRowsFile)) {
        try {
            const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), kRowsFile);
            if (const toml::array* list = root["rows"].as_array()) {
                for (const toml::node& node : *list) {
                    const toml::table* entry = node.as_table();
                    if (!entry)
                        continue;
                    auto text = [&](const char* key) {
                        const toml::node* value = entry->get(key);
                        return value ? core::configText(*value) : std::string();
                    };
                    Row row;
                    row.action = text("action");
                    const std::string half = text("half");
                    // A row covers the negative half of an action (-1), the positive half (1) or,
                    // for any other text, the whole action (0).
                    row.half = half == "negative" ? -1 : half == "positive" ? 1 : 0;
                    row.label = core::toUpper(entry->contains("label") ? text("label") : row.action);
                    // The game's own label replaces the configured one unless it is empty.
                    // Positive halves take the second label; negative halves and whole actions
                    // take the first.
                    if (const auto found = labels.find(row.action); found != labels.end()) {
                        const std::string& game = row.half > 0 ? found->second.second : found->second.first;
                        if (!game.empty())
                            row.label = core::latin1ToUtf8(game, true);
                    }
                    if (!row.action.empty())
                        rows.push_back(std::move(row));
                }
            }
            // Each text passes its present value as the second argument, and the result is written
            // back to the same member.
            const std::pair<const char*, std::string*> texts[] = {
                {"preset", &presetText}, {"keyboard", &keyboardText},    {"pad", &padText},
                {"none", &noneText},     {"press_key", &pressKeyText}, {"press_pad", &pressPadText},
            };
            for (const auto& [key, value] : texts)
                *value = assets::portText(std::string("controls.") + key, *value);
        } catch (const std::exception& error) {
            core::logConfigFault("config/" + std::string(error.what()));
        }
    }
    if (rows.empty())
        core::log(2, "controls.toml: no rows; the CONTROLS page is empty");
}

// Joins the bindings of each matching map in order. The list is emptied first, so a preset without
// such a map gives an empty list.
void ControlsScreen::load(const std::string& name, std::vector<input::Binding>& list) const {
    list.clear();
    for (const input::ActionMap& map : loadPlayerControls(files, name, folder, ""))
        if (map.name == kDriverMap)
            list.insert(list.end(), map.bindings.begin(), map.bindings.end());
}

void ControlsScreen::open(FrontEndWindow& window) {
    // Starts from the first preset, so an option that names no listed preset still opens on
    // something valid.
    preset = presets.empty() ? std::string() : presets.front().name;
    for (const ControlsPreset& entry : presets)
        if (entry.name == optionsPreset)
            preset = entry.name;
    load(preset, bindings);
    // The first preset is the yardstick: RESET copies `defaults` back, and decides() and save()
    // compare with them.
    load(presets.empty() ? std::string() : presets.front().name, defaults);
    focusRow = -1;
    focusColumn = Column::Keyboard;
    capturing = false;
    captureTime = 0;

    assets::UiWindow& layout = window.screen->window;
    // DONE is the last element the page adds, so finding it means the layout already holds the
    // page. Without this test, each opening would add the elements again.
    if (!layout.find("CTL_DONE")) {
        const assets::UiWindow page = assets::parseUiWindow(pageLayout(rows.size()), "controls page");
        layout.elements.insert(layout.elements.end(), page.elements.begin(), page.elements.end());
    }
    show(window);
}

// Writes all texts and highlights from the current state, so callers change the state first and
// then call this once. `focusRow` is -1 for the preset line, 0 to n - 1 for the rows, n for RESET
// and n + 1 for DONE.
void ControlsScreen::show(FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    const int n = static_cast<int>(rows.size());
    screen.setText("CTL_PRESET_L", presetText);
    std::string label = presets.empty() ? std::string() : presets.front().label;
    for (const ControlsPreset& entry : presets)
        if (entry.name == preset) {
            label = entry.label;
            break;
        }
    screen.setText("CTL_PRESET", label);
    screen.setHighlighted("CTL_PRESET", focusRow == -1);
    screen.setText("CTL_HEAD_KEY", keyboardText);
    screen.setText("CTL_HEAD_PAD", padText);
    screen.setText("CTL_PROMPT", !capturing                         ? std::string()
                                 : focusColumn == Column::Keyboard ? pressKeyText
                                                                   : pressPadText);
    for (int i = 0; i < n; ++i) {
        const std::string index = std::to_string(i);
        screen.setText("CTL_L" + index, rows[i].label);
        for (const Column column : {Column::Keyboard, Column::Pad}) {
            const std::string id = (column == Column::Keyboard ? "CTL_K" : "CTL_P") + index;
            const bool focused = focusRow == i && focusColumn == column;
            // The cell being captured shows dots in place of its binding until the capture ends.
            screen.setText(id, focused && capturing ? std::string("...") : cellText(rows[i], column));
            screen.setHighlighted(id, focused);
        }
    }
    screen.setText("CTL_RESET", gameLine(gameText, kResetLine, "RESET TO DEFAULTS"));
    screen.setText("CTL_DONE", gameLine(gameText, kDoneLine, "DONE"));
    screen.setHighlighted("CTL_RESET", focusRow == n);
    screen.setHighlighted("CTL_DONE", focusRow == n + 1);
}

// Returns 0 to stay on the page, 1 when DONE was chosen and 2 for Back. While a capture runs, menu
// codes are ignored and only the devices count.
int ControlsScreen::step(FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float dt) {
    using frontend::UiCode;
    if (capturing) {
        captureTime += dt;
        input::Control control;
        int direction = 0;
        // Escape cancels only if it was not already down when the capture began. It is tested
        // before capture(), so a fresh press of it can never be bound.
        const bool escape = devices.keys[kEscapeKey] && !heldKeys.contains(kEscapeKey);
        if (escape || captureTime > kCaptureSeconds) {
            capturing = false;
        } else if (capture(control, direction)) {
            assign(control, direction);
            // Any rebinding turns the set into the player's own, whichever preset it started from.
            preset = kCustomPreset;
            capturing = false;
        } else {
            return 0;
        }
        sounds.play("CLICK");
        show(window);
        return 0;
    }

    const int n = static_cast<int>(rows.size());
    switch (code) {
    case UiCode::Up:
    case UiCode::Down:
        // Walks the n + 3 stops in a ring, shifted by one so that -1 becomes 0 for the remainder.
        // With four rows, Up from -1 gives (-1 + 6 + 1) % 7 - 1 = 5, which is DONE, and Down from
        // 5 gives 7 % 7 - 1 = -1.
        focusRow = (focusRow + (code == UiCode::Down ? 1 : n + 2) + 1) % (n + 3) - 1;
        sounds.play("SELECT");
        show(window);
        return 0;
    case UiCode::Left:
    case UiCode::Right:
        if (focusRow == -1) {
            if (presets.empty())
                return 0;
            const std::size_t count = presets.size();
            // Adding count - 1 steps back without an unsigned value going below zero: with three
            // presets, Left from index 0 gives 2.
            preset = presets[(presetIndex() + (code == UiCode::Right ? 1 : count - 1)) % count].name;
            // When the player has no file yet, stepping to "custom" keeps the bindings on show, so
            // they become the starting point for the player's own set.
            if (preset != kCustomPreset || !input::userControlsFile("", folder).empty())
                load(preset, bindings);
        } else if (focusRow < n) {
            focusColumn = focusColumn == Column::Keyboard ? Column::Pad : Column::Keyboard;
        } else {
            return 0;
        }
        sounds.play("SELECT");
        show(window);
        return 0;
    case UiCode::Select:
        sounds.play("CLICK");
        if (focusRow >= 0 && focusRow < n) {
            startCapture();
        } else if (focusRow == n) {
            // Changes only the copies in memory; a saved file is not touched by RESET.
            bindings = defaults;
            preset = presets.empty() ? std::string() : presets.front().name;
        } else if (focusRow == n + 1) {
            optionsPreset = preset;
            // Other presets are stored by name alone, so choosing one leaves the player's file as
            // it is.
            if (preset == kCustomPreset)
                save();
            return 1;
        }
        show(window);
        return 0;
    case UiCode::Back:
        sounds.play("CLICK");
        return 2;
    default:
        return 0;
    }
}

// An unknown name counts as the first preset, which gives Left and Right a place to step from.
std::size_t ControlsScreen::presetIndex() const {
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == preset)
            return i;
    return 0;
}

// Names follow the first gamepad; with none connected, a default family is used.
platform::GamepadFamily ControlsScreen::family() const {
    return devices.gamepads.empty() ? platform::GamepadFamily{} : devices.gamepads.front().family;
}

// Finds the first binding that a row shows in a column. The cell holds the binding's index and
// whether the row's control is the second of a pair. For a pair of keys, the negative half shows
// the first and the positive half the second.
std::optional<ControlsScreen::Cell> ControlsScreen::cell(const Row& row, Column column) const {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const input::Binding& b = bindings[i];
        if (b.action != row.action)
            continue;
        const bool pair = b.control2.kind != input::Control::None;
        // A whole action is matched only by a binding with a single control; pairs belong to the
        // half rows.
        if (row.half == 0) {
            const bool fits = column == Column::Keyboard ? b.control.kind == input::Control::Key : isPad(b.control);
            if (fits && !pair)
                return Cell{i, false};
        } else if (column == Column::Keyboard) {
            if (b.control.kind == input::Control::Key && pair)
                return Cell{i, row.half > 0};
        } else if (isPad(b.control)) {
            if (pair)
                return Cell{i, row.half > 0};
            // A lone axis serves a half row if it works both ways or its sign matches. With sign 0
            // the same binding appears in both halves, and cellText() names the direction from the
            // row.
            if (b.control.kind == input::Control::PadAxis && (b.sign == 0 || b.sign == row.half))
                return Cell{i, false};
        }
    }
    return std::nullopt;
}

std::string ControlsScreen::cellText(const Row& row, Column column) const {
    const std::optional<Cell> found = cell(row, column);
    if (!found)
        return noneText;
    const input::Binding& b = bindings[found->index];
    const input::Control& control = found->second ? b.control2 : b.control;
    // The binding's own sign comes first. A pair without a sign has one control per direction and
    // needs none, and a lone control takes the direction of the row's half.
    const int direction = b.sign != 0 ? b.sign : b.control2.kind != input::Control::None ? 0 : row.half;
    const std::string name = input::displayName(control, family(), direction);
    return name.empty() ? noneText : name;
}

// Records what is already held down, so the press that opened the capture is not taken as the new
// binding.
void ControlsScreen::startCapture() {
    capturing = true;
    captureTime = 0;
    heldKeys.clear();
    heldButtons.clear();
    axisRest.clear();
    for (int key = 0; key < platform::kKeyCount; ++key)
        if (devices.keys[key])
            heldKeys.insert(key);
    for (std::size_t pad = 0; pad < devices.gamepads.size(); ++pad) {
        const platform::Gamepad& gamepad = devices.gamepads[pad];
        for (int button = 0; button < platform::kGamepadButtonCount; ++button)
            if (gamepad.buttons[button])
                heldButtons.emplace(pad, button);
        // One entry per gamepad in list order, which capture() relies on when it looks up the rest
        // by index.
        axisRest.push_back(gamepad.axes);
    }
}

// Polled once per step; returns true when a new control has been found. The column decides the
// device: the keyboard column ignores gamepads, and the pad column ignores keys.
bool ControlsScreen::capture(input::Control& control, int& direction) {
    // A key that has been let go leaves the set, so pressing it again counts as new.
    std::erase_if(heldKeys, [&](int key) { return !devices.keys[key]; });
    direction = 0;
    if (focusRow < 0 || focusRow >= static_cast<int>(rows.size()))
        return false;
    if (focusColumn == Column::Keyboard) {
        for (int key = 0; key < platform::kKeyCount; ++key) {
            const input::Control candidate{input::Control::Key, key};
            // Keys for which controlName() has no name are passed over.
            if (devices.keys[key] && !heldKeys.contains(key) && !input::controlName(candidate).empty()) {
                control = candidate;
                return true;
            }
        }
        return false;
    }

    const int half = rows[focusRow].half;
    for (std::size_t pad = 0; pad < devices.gamepads.size(); ++pad) {
        const platform::Gamepad& gamepad = devices.gamepads[pad];
        for (int button = 0; button < platform::kGamepadButtonCount; ++button) {
            if (!gamepad.buttons[button]) {
                // Letting go of a button makes it available again. Buttons are taken for whole
                // actions only, since half rows accept just stick axes from a pad.
                heldButtons.erase({pad, button});
            } else if (!heldButtons.contains({pad, button}) && half == 0) {
                control = {input::Control::PadButton, button};
                return true;
            }
        }
        for (int axis = 0; axis < platform::kGamepadAxisCount; ++axis) {
            const float v = gamepad.axes[axis];
            const bool stick = axis < kStickAxes;
            // A gamepad that joined after the capture began has no recorded rest, so the threshold
            // alone decides for it.
            if (pad < axisRest.size()) {
                float& rest = axisRest[pad][axis];
                // An axis must have been near the centre before it counts. One that rested at 0.8
                // is passed over until it reads below 0.3, which sets its rest to 0; a later push
                // to 0.6 or more is then taken.
                if (std::fabs(rest) > kAxisCentre || std::fabs(v) < kAxisTaken) {
                    if (std::fabs(v) < kAxisCentre)
                        rest = 0;
                    continue;
                }
            } else if (std::fabs(v) < kAxisTaken) {
                continue;
            }
            // Triggers bind a whole action only.
            if (!stick && half != 0)
                continue;
            control = {input::Control::PadAxis, axis};
            // A stick bound to a whole action keeps the side it was pushed to. Triggers and half
            // rows get 0, so a stick captured for one half drives both.
            direction = !stick || half != 0 ? 0 : v < 0 ? -1 : 1;
            return true;
        }
    }
    return false;
}

// Changes the binding the cell already shows, or adds one when the cell is empty. Either way
// release() then takes the control away from the page's other bindings.
void ControlsScreen::assign(const input::Control& control, int direction) {
    if (focusRow < 0 || focusRow >= static_cast<int>(rows.size()))
        return;
    const Row& row = rows[focusRow];
    if (const std::optional<Cell> found = cell(row, focusColumn)) {
        input::Binding& b = bindings[found->index];
        // In a pair only this row's side is replaced and the other half keeps its control.
        // Otherwise the binding becomes a single control with the captured direction.
        if (b.control2.kind != input::Control::None && row.half != 0) {
            (found->second ? b.control2 : b.control) = control;
        } else {
            b.control = control;
            b.control2 = {};
            b.sign = direction;
        }
        release(control, direction, found->index);
        return;
    }
    input::Binding added;
    added.action = row.action;
    const auto same = std::find_if(bindings.begin(), bindings.end(),
                                   [&](const input::Binding& b) { return b.action == row.action; });
    if (same != bindings.end()) {
        // A new binding copies these settings from the action's first existing one. Attack and
        // decay are copied only for a half row and only from a pair.
        added.analogue = same->analogue;
        added.oneShot = same->oneShot;
        if (row.half != 0 && same->control2.kind != input::Control::None) {
            added.attack = same->attack;
            added.decay = same->decay;
        }
    }
    added.control = control;
    added.sign = direction;
    // A key for one half makes a pair that the other half shows until it is captured too.
    if (row.half != 0 && control.kind == input::Control::Key)
        added.control2 = control;
    bindings.push_back(added);
    // The new binding is the last in the list, and its index tells release() to spare it.
    release(control, direction, bindings.size() - 1);
}

// Removes bindings that use the control, except the one at `index`, and only for actions that have
// a row. A pair goes as a whole even if just one of its controls matches. Actions without a row
// keep their bindings.
void ControlsScreen::release(const input::Control& control, int direction, std::uint64_t index) {
    // Runs from the end, so an erase shifts only entries already visited and `index` stays right
    // until it has been passed.
    for (std::size_t i = bindings.size(); i-- > 0;) {
        if (i == index)
            continue;
        const input::Binding& b = bindings[i];
        const bool pageAction =
            std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.action == b.action; });
        if (pageAction && uses(b, control, direction))
            bindings.erase(bindings.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Tells whether the saved file must state this action itself. Actions with a row always qualify;
// others do only when their bindings differ from `defaults` in number, control or sign. The two
// lists are compared in order.
bool ControlsScreen::decides(const std::string& action) const {
    if (std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.action == action; }))
        return true;
    const std::vector<const input::Binding*> page = bindingsOf(bindings, action);
    const std::vector<const input::Binding*> game = bindingsOf(defaults, action);
    if (page.size() != game.size())
        return true;
    for (std::size_t i = 0; i < page.size(); ++i)
        if (!sameControl(page[i]->control, game[i]->control) || !sameControl(page[i]->control2, game[i]->control2) ||
            page[i]->sign != game[i]->sign)
            return true;
    return false;
}

// Merges the page's bindings into the player's existing file rather than replacing it outright:
// other maps, and driving actions that decides() turns down, are carried over. Returns false when
// nothing could be written.
bool ControlsScreen::save() const {
    std::vector<input::ActionMap> maps;
    const std::string existing = input::userControlsFile("", folder);
    bool unreadable = false;
    if (!existing.empty()) {
        if (const std::optional<std::string> text = core::readTextFile(existing)) {
            try {
                // If parsing throws, `maps` stays empty and the new file is built from the page
                // alone.
                maps = input::parseControlsFile(*text, existing, nullptr);
            } catch (const std::exception& error) {
                core::log(2, std::string("controls: ") + error.what());
                unreadable = true;
            }
        }
    }

    auto decided = [&](const input::Binding& b) { return decides(b.action); };
    input::ActionMap* target = nullptr;
    for (input::ActionMap& map : maps) {
        if (map.name != kDriverMap)
            continue;
        // Old entries for decided actions leave each driving map, but the new ones go into the
        // first such map only, so none appears twice.
        std::erase_if(map.bindings, decided);
        std::erase_if(map.unbound, [&](const std::string& action) { return decides(action); });
        if (!target)
            target = &map;
    }
    if (!target) {
        maps.push_back(input::ActionMap{kDriverMap, {}, {}});
        // The pointer is taken after the insertion, because adding to the vector can move its
        // elements.
        target = &maps.back();
    }
    std::copy_if(bindings.begin(), bindings.end(), std::back_inserter(target->bindings), decided);
    // An action that the game binds but the page leaves empty is listed as unbound, so that the
    // game's binding does not come back on loading. One action can have several default bindings,
    // hence the search before adding.
    for (const input::Binding& b : defaults) {
        const bool onPage = std::any_of(bindings.begin(), bindings.end(),
                                        [&](const input::Binding& p) { return p.action == b.action; });
        if (!onPage && decides(b.action) &&
            std::find(target->unbound.begin(), target->unbound.end(), b.action) == target->unbound.end())
            target->unbound.push_back(b.action);
    }

    // A file that did not parse is kept aside for the player before the new one replaces it;
    // while it cannot be, nothing is written.
    if (unreadable) {
        const std::optional<std::vector<unsigned char>> bytes = core::readFile(existing);
        // A file that cannot be read again counts as not kept, which ends the save below.
        const std::optional<core::KeptCopy> kept = bytes ? core::keepCopy(existing + ".bad", *bytes) : std::nullopt;
        if (!kept) {
            core::log(3, "controls: cannot keep the unreadable " + existing + " as " + existing + ".bad; not saved");
            return false;
        }
        // The log line and the callback run only when the copy was made by this call.
        if (kept->made) {
            core::log(3, "controls: kept the unreadable " + existing + " as " + kept->path.string());
            if (keptAside)
                keptAside(kept->path.string());
        }
    }
    try {
        input::writeControlsFile(userFile, kSavedHeader + input::writeControlsToml(maps));
    } catch (const std::exception&) {
        core::log(3, "controls: cannot write " + userFile);
        return false;
    }
    core::log(1, "controls: saved " + userFile);
    return true;
}

}  // namespace play
