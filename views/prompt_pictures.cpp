/*
 * Resolves prompt textures to picture specifications in two stages. The constructor does all the
 * reading: it indexes the picture sheets by style and control name, finds the first usable binding
 * of each action, and joins the two through the configured texture names. After that the object
 * does not change, so new bindings need a new object. A lookup picks the style from the device,
 * finds the control tied to the texture, and returns the sheet's path with a rectangle, or an
 * empty string if a link is missing. No image is opened here.
 */
#include "views/prompt_pictures.h"

#include <exception>
#include <filesystem>

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/control_names.h"

namespace play {
namespace {

// Both the base names of the sheet files and the keys of the glyph map, so styleFor must return
// exactly these words.
const char* const kStyles[] = {"letters", "letters-mirrored", "shapes", "keys"};
constexpr std::int64_t kDefaultCell = 64;
constexpr std::int64_t kDefaultColumns = 8;
// Pad buttons in the platform's order; button 5 (guide) has no picture.
const char* const kPadButtons[] = {"south", "east", "west", "north", "back", "", "start", "ls",
                                   "rs",    "lb",   "rb",   "dpad_up", "dpad_down", "dpad_left", "dpad_right"};
constexpr int kLeftTrigger = 4;
constexpr int kRightTrigger = 5;

// An integer key: an integer, a whole floating-point number, or true and false as 1 and 0;
// the default for anything else.
std::int64_t wholeNumber(const toml::node* node, std::int64_t fallback) {
    if (!node)
        return fallback;
    // value_exact converts nothing, so each type is asked for in turn: 64.0 reads as 64, while
    // 64.5 or the string "64" gives the fallback.
    if (const auto value = node->value_exact<std::int64_t>())
        return *value;
    if (const auto value = node->value_exact<bool>())
        return *value ? 1 : 0;
    if (const auto value = node->value_exact<double>())
        if (*value == static_cast<double>(static_cast<std::int64_t>(*value)) && std::abs(*value) < 9.0e18)
            return static_cast<std::int64_t>(*value);
    return fallback;
}

std::string styleFor(const input::PromptDevice& device) {
    if (!device.pad)
        return "keys";
    if (device.family == platform::GamepadFamily::PlayStation)
        return "shapes";
    if (device.family == platform::GamepadFamily::Nintendo)
        return "letters-mirrored";
    return "letters";
}

}  // namespace

std::string promptControlName(const input::Control& control) {
    switch (control.kind) {
    case input::Control::Key: {
        const std::string name = input::controlName(control);
        // Only a name that starts with "KEY_" counts: "KEY_SPACE" becomes "space".
        return name.rfind("KEY_", 0) == 0 ? core::toLower(name.substr(4)) : std::string();
    }
    case input::Control::PadButton:
        return control.index >= 0 && control.index < static_cast<int>(std::size(kPadButtons))
                   ? kPadButtons[control.index]
                   : "";
    case input::Control::PadAxis:
        return control.index == kLeftTrigger ? "lt" : control.index == kRightTrigger ? "rt" : "";
    default:
        return "";
    }
}

// Sheets, bindings and configuration are read in that order; the last step needs the bindings
// already collected. A missing sheet is passed over silently, and its style then has no pictures.
PromptPictures::PromptPictures(const std::vector<input::ActionMap>& maps, std::string folder)
    : programFolder(std::move(folder)) {
    const std::filesystem::path sheets = std::filesystem::path(programFolder) / "data" / "prompts";
    for (const char* style : kStyles) {
        const std::string base = (sheets / style).string();
        const auto bytes = core::GameFiles::readFile(base + ".toml");
        if (!bytes)
            continue;
        try {
            const toml::table sheet = core::parseConfig(std::string(bytes->begin(), bytes->end()), base + ".toml");
            const std::int64_t cell = wholeNumber(sheet.get("cell"), kDefaultCell);
            const std::int64_t columns = wholeNumber(sheet.get("columns"), kDefaultColumns);
            const toml::array* names = sheet["names"].as_array();
            // Zero columns would divide by zero below.
            if (columns <= 0 || !names || names->empty())
                continue;
            for (std::size_t i = 0; i < names->size(); ++i) {
                const auto index = static_cast<std::int64_t>(i);
                // Names run left to right, then down. With 8 columns of 64 pixels, index 10 is
                // column 2 of row 1, which gives "@128,64,64,64" after the image path.
                const std::int64_t x = index % columns * cell, y = index / columns * cell;
                glyphs[style][core::toLower(core::configText(*names->get(i)))] =
                    base + ".png@" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cell) + "," +
                    std::to_string(cell);
            }
        } catch (const std::exception& error) {
            // Caught inside the loop, so one bad sheet does not cost the other styles theirs.
            core::log(2, error.what());
        }
    }

    // The first binding of an action of each kind wins.
    std::map<std::string, std::string> menuPad, menuKeys, drivingPad, drivingKeys;
    for (const input::ActionMap& map : maps) {
        const bool menu = map.name == "UI";
        if (!menu && map.name != "DRIVER1")
            continue;
        for (const input::Binding& binding : map.bindings) {
            const std::string name = promptControlName(binding.control);
            // Skipped before the insertion, so a control without a name, such as the guide button,
            // does not take the place of a later binding that has one.
            if (name.empty())
                continue;
            auto& target = binding.control.kind == input::Control::Key ? (menu ? menuKeys : drivingKeys)
                                                                       : (menu ? menuPad : drivingPad);
            // emplace leaves an existing entry alone, which is what makes the first binding win.
            target.emplace(binding.action, name);
        }
    }
    const auto boundTo = [](const std::map<std::string, std::string>& bindings, const std::string& action) {
        const auto found = bindings.find(action);
        return found == bindings.end() ? std::string() : found->second;
    };

    // Layers are applied in the order returned, and a later one replaces earlier entries texture
    // by texture. A layer that fails to parse adds nothing, and the rest still apply.
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("prompts.toml")) {
        try {
            const toml::table config = core::parseConfig(layer.text, layer.source);
            if (const toml::table* textures = config["textures"].as_table())
                for (const auto& [key, value] : *textures) {
                    const std::string action = core::configText(value);
                    const std::string texture = core::toLower(std::string(key.str()));
                    // Single prompts use the menu bindings only. An action without a binding of
                    // that kind leaves any entry from an earlier layer standing.
                    if (const auto pad = menuPad.find(action); pad != menuPad.end())
                        padPrompts[texture] = pad->second;
                    if (const auto keys = menuKeys.find(action); keys != menuKeys.end())
                        keyPrompts[texture] = keys->second;
                }
            if (const toml::table* table = config["pairs"].as_table())
                for (const auto& [key, value] : *table) {
                    const toml::array* actions = value.as_array();
                    if (!actions || actions->size() != 2)
                        continue;
                    const std::string first = core::configText(*actions->get(0));
                    const std::string second = core::configText(*actions->get(1));
                    // Pairs use the driving bindings only, and an unbound half is stored as an
                    // empty string.
                    pairs[core::toLower(std::string(key.str()))] =
                        Pair{boundTo(drivingKeys, first), boundTo(drivingKeys, second), boundTo(drivingPad, first),
                             boundTo(drivingPad, second)};
                }
        } catch (const std::exception& error) {
            core::logConfigFault(std::string(error.what()) + "; the prompts show the game's own pictures");
        }
    }
}

// The control must already be in lower case, as the sheet names were lowered when indexed.
std::string PromptPictures::glyph(const std::string& style, const std::string& control) const {
    const auto sheet = glyphs.find(style);
    if (sheet == glyphs.end())
        return "";
    const auto found = sheet->second.find(control);
    return found == sheet->second.end() ? std::string() : found->second;
}

std::string PromptPictures::picture(const std::string& name, const input::PromptDevice& device) const {
    const std::string style = styleFor(device);
    const std::string key = core::toLower(name);
    // Pairs come first: a texture listed as a pair never falls back to a single prompt of the same
    // name.
    if (const auto pair = pairs.find(key); pair != pairs.end()) {
        const std::string first = glyph(style, device.pad ? pair->second.padFirst : pair->second.keyFirst);
        if (first.empty())
            return "";
        const std::string second = glyph(style, device.pad ? pair->second.padSecond : pair->second.keySecond);
        // Both halves or nothing: "first|second" is returned only when each has a picture.
        return second.empty() ? std::string() : first + "|" + second;
    }
    const auto& prompts = device.pad ? padPrompts : keyPrompts;
    const auto found = prompts.find(key);
    if (found == prompts.end())
        return "";
    std::string control = found->second;
    // Nintendo pads swap the east and south faces of the other families.
    if (device.pad && device.family == platform::GamepadFamily::Nintendo) {
        // Changes a copy, so the stored prompts stay as they are. The else keeps a name just
        // swapped from being swapped back.
        if (control == "east")
            control = "south";
        else if (control == "south")
            control = "east";
    }
    return glyph(style, control);
}

}  // namespace play
