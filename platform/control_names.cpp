/*
 * Translates controls between three forms: the spelling in controls files, the kind-and-index
 * Control value, and the wording shown to the player. Parsing upper-cases the text and looks it up
 * in shared tables; writing searches the same tables by value, so the two directions agree.
 * Display names start from the file name for keys and joystick axes, and from separate tables for
 * pads. A last function collects the quoted labels that a controls text gives its actions.
 */
#include "platform/control_names.h"

#include <array>
#include <cstdint>
#include <limits>

#include "core/text.h"

namespace input {
namespace {

using platform::Key;

// Every key's file name; Page Up and Page Down have two names each (KEY_PRIOR and KEY_NEXT are
// the older spellings), and the first name in byte order is the one written.
const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = [] {
        std::map<std::string, Key> out;
        auto key = [](int value) { return static_cast<Key>(value); };
        // The index is the key's numeric value in platform::Key, so these ranges must follow that
        // enum: letters 0 to 25, digits 26 to 35, F1 to F12 36 to 47, named keys 48 to 72, numpad
        // 73 to 82. KEY_F5, for example, is 40.
        for (int i = 0; i < 26; ++i)
            out[std::string("KEY_") + static_cast<char>('A' + i)] = key(i);
        for (int i = 0; i < 10; ++i)
            out[std::string("KEY_") + static_cast<char>('0' + i)] = key(26 + i);
        for (int i = 0; i < 12; ++i)
            out["KEY_F" + std::to_string(i + 1)] = key(36 + i);
        for (int i = 0; i < 10; ++i)
            out[std::string("KEY_NUMPAD") + static_cast<char>('0' + i)] = key(73 + i);
        // Two names may share a value. The search in controlName meets the smaller name first, so
        // 61 is written as KEY_PGUP and 62 as KEY_NEXT, while both spellings of each are still
        // read.
        const std::pair<const char*, int> named[] = {
            {"KEY_UP", 48},       {"KEY_DOWN", 49},     {"KEY_LEFT", 50},     {"KEY_RIGHT", 51},
            {"KEY_SPACE", 52},    {"KEY_RETURN", 53},   {"KEY_ESCAPE", 54},   {"KEY_TAB", 55},
            {"KEY_BACK", 56},     {"KEY_INSERT", 57},   {"KEY_DELETE", 58},   {"KEY_HOME", 59},
            {"KEY_END", 60},      {"KEY_PRIOR", 61},    {"KEY_PGUP", 61},     {"KEY_NEXT", 62},
            {"KEY_PGDN", 62},     {"KEY_LCONTROL", 63}, {"KEY_RCONTROL", 64}, {"KEY_LSHIFT", 65},
            {"KEY_RSHIFT", 66},   {"KEY_LMENU", 67},    {"KEY_RMENU", 68},    {"KEY_COMMA", 69},
            {"KEY_PERIOD", 70},   {"KEY_MINUS", 71},    {"KEY_EQUALS", 72},
        };
        for (const auto& [name, value] : named)
            out[name] = key(value);
        return out;
    }();
    return names;
}

const std::map<std::string, Control>& gamepadNames() {
    // The numbers do not follow the order of the names: WHITE is 9, BLACK 10 and START 6. Button 5
    // has no file name, so controlName returns an empty string for it.
    static const std::map<std::string, Control> names = [] {
        auto axis = [](int i) { return Control{Control::PadAxis, i}; };
        auto button = [](int i) { return Control{Control::PadButton, i}; };
        return std::map<std::string, Control>{
            {"GAMEPAD_LEFT_THUMB_X", axis(0)},   {"GAMEPAD_LEFT_THUMB_Y", axis(1)},
            {"GAMEPAD_RIGHT_THUMB_X", axis(2)},  {"GAMEPAD_RIGHT_THUMB_Y", axis(3)},
            {"GAMEPAD_LEFT_TRIGGER", axis(4)},   {"GAMEPAD_RIGHT_TRIGGER", axis(5)},
            {"GAMEPAD_A", button(0)},            {"GAMEPAD_B", button(1)},
            {"GAMEPAD_X", button(2)},            {"GAMEPAD_Y", button(3)},
            {"GAMEPAD_BLACK", button(10)},       {"GAMEPAD_WHITE", button(9)},
            {"GAMEPAD_BACK", button(4)},         {"GAMEPAD_START", button(6)},
            {"GAMEPAD_LEFT_THUMB", button(7)},   {"GAMEPAD_RIGHT_THUMB", button(8)},
            {"GAMEPAD_DPAD_UP", button(11)},     {"GAMEPAD_DPAD_DOWN", button(12)},
            {"GAMEPAD_DPAD_LEFT", button(13)},   {"GAMEPAD_DPAD_RIGHT", button(14)},
        };
    }();
    return names;
}

constexpr std::array<const char*, 6> kAxes = {"AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_RX", "AXIS_RY", "AXIS_RZ"};

// This table and the next two are indexed by pad button number and must agree with the numbers in
// gamepadNames; entry 5 is the button that has no file name there. Button 0 is A here, CROSS in
// kShapes and B in kMirrored.
constexpr std::array<const char*, 15> kLetters = {
    "A", "B", "X", "Y", "VIEW", "GUIDE", "MENU", "LS", "RS", "LB", "RB",
    "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT"};
constexpr std::array<const char*, 15> kShapes = {
    "CROSS", "CIRCLE", "SQUARE", "TRIANGLE", "CREATE", "HOME", "OPTIONS", "L3", "R3", "L1", "R1",
    "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT"};
constexpr std::array<const char*, 15> kMirrored = {
    "B", "A", "Y", "X", "MINUS", "HOME", "PLUS", "LEFT STICK", "RIGHT STICK", "L", "R",
    "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT"};

// The number after "BUTTON_", read the way the game's loader reads it (leading white space, an
// optional sign, the digits up to the first other character, 0 when there are none), but with
// its range checked: a number that does not fit an index names no control.
bool parseButtonNumber(const std::string& text, std::int32_t& out) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // One past the largest int32, 2147483648, because the sign is applied after the loop and
    // -2147483648 has to get through. Stopping as soon as the value passes it also keeps the
    // 64-bit sum from overflowing on a long run of digits.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// The text between the first and the second single quote; empty without two of them.
std::string quotedLabel(const std::string& value) {
    std::size_t open = value.find('\'');
    if (open == std::string::npos)
        return {};
    std::size_t close = value.find('\'', open + 1);
    if (close == std::string::npos)
        return {};
    return value.substr(open + 1, close - open - 1);
}

}  // namespace

// The prefixes of the four groups differ, so the order of the lookups does not change the result.
// BUTTON_ alone gives None, BUTTON_3 gives button 3, and BUTTON_X, having no digits, gives button
// 0.
Control parseControl(const std::string& text) {
    const std::string name = core::toUpper(text);
    if (auto it = keyNames().find(name); it != keyNames().end())
        return Control{Control::Key, static_cast<std::int32_t>(it->second)};
    if (auto it = gamepadNames().find(name); it != gamepadNames().end())
        return it->second;
    for (std::size_t i = 0; i < kAxes.size(); ++i)
        if (name == kAxes[i])
            return Control{Control::JoyAxis, static_cast<std::int32_t>(i)};
    std::int32_t number = 0;
    if (name.size() >= 8 && name.compare(0, 7, "BUTTON_") == 0 && parseButtonNumber(name.substr(7), number))
        return Control{Control::JoyButton, number};
    return Control{};
}

std::string controlName(const Control& control) {
    switch (control.kind) {
    case Control::Key:
        // A linear search in byte order by value, which also copes with an index outside the enum.
        for (const auto& [name, key] : keyNames())
            if (static_cast<std::int32_t>(key) == control.index)
                return name;
        return {};
    case Control::PadAxis:
    case Control::PadButton:
        for (const auto& [name, pad] : gamepadNames())
            if (pad == control)
                return name;
        return {};
    case Control::JoyAxis:
        if (control.index >= 0 && control.index < static_cast<std::int32_t>(kAxes.size()))
            return kAxes[control.index];
        return {};
    case Control::JoyButton:
        return "BUTTON_" + std::to_string(control.index);
    default:
        return {};
    }
}

std::string displayName(const Control& control, platform::GamepadFamily family, int direction) {
    switch (control.kind) {
    case Control::Key: {
        // Keys whose file name would read badly once its prefix is cut: without its entry Page
        // Down would show as NEXT.
        static const std::map<Key, std::string> special = {
            {Key::Up, "UP"},
            {Key::Down, "DOWN"},
            {Key::Left, "LEFT"},
            {Key::Right, "RIGHT"},
            {Key::Return, "ENTER"},
            {Key::Escape, "ESC"},
            {Key::Backspace, "BACKSPACE"},
            {Key::PageUp, "PAGE UP"},
            {Key::PageDown, "PAGE DOWN"},
            {Key::LeftCtrl, "LEFT CTRL"},
            {Key::RightCtrl, "RIGHT CTRL"},
            {Key::LeftShift, "LEFT SHIFT"},
            {Key::RightShift, "RIGHT SHIFT"},
            {Key::LeftAlt, "LEFT ALT"},
            {Key::RightAlt, "RIGHT ALT"},
        };
        if (control.index >= 0 && control.index < platform::kKeyCount)
            if (auto it = special.find(static_cast<Key>(control.index)); it != special.end())
                return it->second;
        // KEY_NUMPAD is tested before KEY_, which it also begins with; KEY_NUMPAD7 becomes NUM 7
        // and KEY_SPACE becomes SPACE.
        std::string name = controlName(control);
        if (name.compare(0, 10, "KEY_NUMPAD") == 0)
            return "NUM " + name.substr(10);
        if (name.compare(0, 4, "KEY_") == 0)
            return name.substr(4);
        return name;
    }
    case Control::PadAxis: {
        // Rows are the stick axes 0 to 3; columns are the negative end, the positive end and the
        // whole stick. On the Y axes negative is down.
        static const char* const sticks[4][3] = {
            {"LEFT STICK LEFT", "LEFT STICK RIGHT", "LEFT STICK"},
            {"LEFT STICK DOWN", "LEFT STICK UP", "LEFT STICK"},
            {"RIGHT STICK LEFT", "RIGHT STICK RIGHT", "RIGHT STICK"},
            {"RIGHT STICK DOWN", "RIGHT STICK UP", "RIGHT STICK"},
        };
        if (control.index >= 0 && control.index < 4)
            return sticks[control.index][direction < 0 ? 0 : direction > 0 ? 1 : 2];
        const bool left = control.index == 4;
        if (!left && control.index != 5)
            return {};
        if (family == platform::GamepadFamily::PlayStation)
            return left ? "L2" : "R2";
        if (family == platform::GamepadFamily::Nintendo)
            return left ? "ZL" : "ZR";
        return left ? "LT" : "RT";
    }
    case Control::PadButton: {
        // Bounds the lookup below, so kGamepadButtonCount must not exceed the tables' 15 entries.
        if (control.index < 0 || control.index >= platform::kGamepadButtonCount)
            return {};
        const auto& table = family == platform::GamepadFamily::PlayStation ? kShapes
                            : family == platform::GamepadFamily::Nintendo  ? kMirrored
                                                                           : kLetters;
        return table[control.index];
    }
    case Control::JoyAxis: {
        std::string name = controlName(control);
        // Drops AXIS_ from the file name, so AXIS_RX shows as AXIS RX. An index outside the table
        // gives an empty name, on which substr(5) would throw.
        return name.empty() ? std::string() : "AXIS " + name.substr(5);
    }
    case Control::JoyButton:
        return "BUTTON " + std::to_string(control.index);
    default:
        return {};
    }
}

// Gathers one block at a time in action, first and second, and stores them at [EndAction]. Map
// boundaries play no part, so the same action in two maps shares one entry.
std::map<std::string, ActionLabel> parseActionLabels(const std::string& text) {
    std::map<std::string, ActionLabel> out;
    std::string action, first, second;
    for (const std::string& raw : core::splitLines(text)) {
        const auto [word, rest] = core::splitFirstWord(raw);
        const std::string keyword = core::toLower(std::string(word));
        const std::string value(rest);
        if (keyword == "[beginaction]") {
            action.clear();
            first.clear();
            second.clear();
        } else if (keyword == "name") {
            action = value;
        } else if (keyword == "control") {
            first = quotedLabel(value);
        } else if (keyword == "control2") {
            second = quotedLabel(value);
        } else if (keyword == "[endaction]") {
            if (action.empty() || first.empty())
                continue;
            ActionLabel& entry = out[action];
            // When an action occurs more than once, the first block with both labels wins over
            // those with one: 'Up' alone, then 'Left' and 'Right', ends as Left and Right, and
            // later blocks leave that alone. Without such a pair the earliest first label stays.
            if (!second.empty() && entry.second.empty())
                entry = ActionLabel{first, second};
            else if (entry.first.empty())
                entry.first = first;
        }
    }
    return out;
}

}  // namespace input
