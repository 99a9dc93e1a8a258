/*
 * Reads and writes action maps in two forms, a line-based text with bracketed blocks and TOML, and
 * picks the reader by the path's extension. Both readers gather the control texts apart from the
 * other binding fields and hand them to finishBinding, which resolves the names and either stores
 * the binding or reports the name it did not know. The writers turn controls back into names and
 * leave out bindings whose control has none. Writing to disk is a separate step that takes
 * finished text.
 */
#include "platform/controls_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/config.h"
#include "core/files.h"
#include "core/text.h"
#include "platform/control_names.h"

namespace input {
namespace {

// The text up to the first space, tab or double quote, after one opening double quote. A Control
// line carries the name first and the game's label in single quotes after it.
std::string firstWord(const std::string& value) {
    // A value of "KEY_UP" 'Up' gives KEY_UP: the opening quote is erased so that the search can
    // stop at the closing one. With no delimiter find_first_of returns npos and the whole text is
    // taken.
    std::string text = core::trim(value);
    if (!text.empty() && text[0] == '"')
        text.erase(0, 1);
    return text.substr(0, text.find_first_of(" \t\""));
}

// A float as a default output stream writes it: six significant digits, general notation.
std::string numberText(float value) {
    // The classic locale keeps the decimal separator a point whatever the program's global locale,
    // so 0.25 is not written as 0,25.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// TOML needs a fraction or an exponent to read a number back as a float; inf and nan are floats
// already.
std::string tomlNumber(float value) {
    std::string text = numberText(value);
    // 1 becomes 1.0, while 0.5, 1e+10, inf and nan already hold one of these characters.
    if (text.find_first_of(".eEin") == std::string::npos)
        text += ".0";
    return text;
}

// Keeps or drops a collected binding once its control texts are known.
void finishBinding(ActionMap& map, Binding binding, const std::string& controlText, const std::string& control2Text,
                   std::vector<std::string>* unknown) {
    // Both names must be known: a second control that fails to parse drops the whole binding, not
    // just that half. One entry such as "Jump: KEY_FOO" goes to unknown, giving the text that
    // failed; with a null unknown the binding is dropped silently. An empty control2Text means
    // there is no second control.
    binding.control = parseControl(controlText);
    bool matched = binding.control.kind != Control::None;
    const std::string* missed = &controlText;
    if (matched && !control2Text.empty()) {
        binding.control2 = parseControl(control2Text);
        matched = binding.control2.kind != Control::None;
        missed = &control2Text;
    }
    if (matched)
        map.bindings.push_back(std::move(binding));
    else if (unknown)
        unknown->push_back(binding.action + ": " + *missed);
}

// A map or action name as a TOML key: bare when TOML allows it, else quoted.
std::string tomlKey(const std::string& name) {
    bool bare = !name.empty();
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            bare = false;
    return bare ? name : core::tomlString(name);
}

float readNumber(const toml::node& node, const std::string& key, const std::string& source) {
    return static_cast<float>(core::readConfigNumber(node, source, key));
}

bool readFlag(const toml::node& node, const std::string& key, const std::string& source) {
    return core::readConfigFlag(node, source, key);
}

// Returns the control names as text, since finishBinding has to report them as written when they
// do not resolve. An absent field keeps Binding's default, and an absent control leaves
// controlText empty for the caller to catch.
Binding readTomlBinding(const toml::table& element, const std::string& action, const std::string& source,
                        std::string& controlText, std::string& control2Text) {
    Binding binding;
    binding.action = action;
    for (const auto& [keyName, node] : element) {
        const std::string key(keyName.str());
        if (key == "control") {
            controlText = core::configText(node);
        } else if (key == "control2") {
            control2Text = core::configText(node);
        } else if (key == "analogue") {
            binding.analogue = readFlag(node, key, source);
        } else if (key == "sign") {
            const auto* text = node.as_string();
            std::string word = text ? core::toLower(text->get()) : std::string();
            if (word == "negative")
                binding.sign = -1;
            else if (word == "positive")
                binding.sign = 1;
            else
                core::configError(node, source, "sign: expected \"negative\" or \"positive\"");
        } else if (key == "deadzone") {
            binding.deadzone = readNumber(node, key, source);
        } else if (key == "one_shot") {
            binding.oneShot = readFlag(node, key, source);
        } else if (key == "attack") {
            binding.attack = readNumber(node, key, source);
        } else if (key == "decay") {
            binding.decay = readNumber(node, key, source);
        } else {
            core::configError(node, source, "unknown binding field " + key);
        }
    }
    return binding;
}

}  // namespace

// A state machine over the lines. inMap and inAction say where a line belongs, binding and the two
// control texts collect the open action, and [EndAction] resolves them into the last map. Keywords
// are matched in lower case, and unknown ones are skipped without a report.
std::vector<ActionMap> parseControls(const std::string& text, std::vector<std::string>* unknown) {
    std::vector<ActionMap> maps;
    bool inMap = false;
    bool inAction = false;
    // Set by a Device line of ACTION_MAP. The map itself stays in the result, but actions that end
    // while the flag is set are discarded; the next map clears it.
    bool dropping = false;
    Binding binding;
    std::string controlText, control2Text;

    for (const std::string& raw : core::splitLines(text)) {
        const auto [word, rest] = core::splitFirstWord(raw);
        if (word.empty() || word[0] == ';')
            continue;
        const std::string keyword = core::toLower(std::string(word));
        const std::string value(rest);

        if (keyword == "[beginactionmap]") {
            maps.emplace_back();
            inMap = true;
            dropping = false;
        } else if (keyword == "[endactionmap]") {
            inMap = false;
        } else if (keyword == "[beginaction]") {
            // Starts from defaults, or fields the last action set would leak into one that omits
            // them.
            binding = Binding{};
            controlText.clear();
            control2Text.clear();
            inAction = true;
        } else if (keyword == "[endaction]") {
            if (inMap && !dropping)
                finishBinding(maps.back(), binding, controlText, control2Text, unknown);
            inAction = false;
        } else if (!inMap) {
            // Comes after the block keywords, so that a map can still be opened, and before the
            // uses of maps.back() below, which need a map to exist.
            continue;
        } else if (inAction) {
            // Name here is the action's; the same keyword outside an action names the map. Any
            // Sign other than NEGATIVE counts as positive, any Type other than ANALOGUE as
            // digital, and strtof yields 0 for text that does not start with a number.
            if (keyword == "name")
                binding.action = value;
            else if (keyword == "type")
                binding.analogue = core::toUpper(value) == "ANALOGUE";
            else if (keyword == "control")
                controlText = firstWord(value);
            else if (keyword == "control2")
                control2Text = firstWord(value);
            else if (keyword == "sign")
                binding.sign = core::toUpper(value) == "NEGATIVE" ? -1 : 1;
            else if (keyword == "deadzone")
                binding.deadzone = std::strtof(value.c_str(), nullptr);
            else if (keyword == "oneshot")
                binding.oneShot = true;
            else if (keyword == "attack")
                binding.attack = std::strtof(value.c_str(), nullptr);
            else if (keyword == "decay")
                binding.decay = std::strtof(value.c_str(), nullptr);
        } else if (keyword == "name") {
            maps.back().name = value;
        } else if (keyword == "device") {
            dropping = core::toUpper(value) == "ACTION_MAP";
        }
    }
    return maps;
}

std::string writeControls(const std::vector<ActionMap>& maps) {
    std::string out;
    for (const ActionMap& map : maps) {
        out += "[BeginActionMap]\nName " + map.name + "\n\n";
        for (const Binding& b : map.bindings) {
            // A control without a file name, such as pad button 5, could not be read back, so its
            // binding is left out.
            const std::string control = controlName(b.control);
            if (control.empty())
                continue;
            out += "[BeginAction]\nName " + b.action + "\nType " + (b.analogue ? "ANALOGUE" : "DIGITAL") + "\n";
            out += "Control " + control + "\n";
            if (b.control2.kind != Control::None)
                out += "Control2 " + controlName(b.control2) + "\n";
            if (b.sign != 0)
                out += std::string("Sign ") + (b.sign < 0 ? "NEGATIVE" : "POSITIVE") + "\n";
            if (b.deadzone != 0)
                out += "Deadzone " + numberText(b.deadzone) + "\n";
            if (b.oneShot)
                out += "OneShot\n";
            if (b.attack != 0)
                out += "Attack " + numberText(b.attack) + "\n";
            if (b.decay != 0)
                out += "Decay " + numberText(b.decay) + "\n";
            out += "[EndAction]\n\n";
        }
        out += "[EndActionMap]\n\n";
    }
    return out;
}

std::vector<ActionMap> parseControlsToml(const std::string& text, const std::string& source,
                                         std::vector<std::string>* unknown) {
    const toml::table root = core::parseConfig(text, source);
    std::vector<ActionMap> maps;
    for (const auto& [mapKey, mapNode] : root) {
        const toml::table& actions = core::readConfigTable(mapNode, source, "expected a [map] of actions");
        ActionMap map;
        map.name = std::string(mapKey.str());
        for (const auto& [actionKey, actionNode] : actions) {
            const std::string action(actionKey.str());
            const toml::array& list = core::readConfigArray(actionNode, source, "expected a list of bindings");
            // An empty list differs from a missing action: it records the action as having no
            // controls, and writeControlsToml puts it out again as an empty list.
            if (list.empty())
                map.unbound.push_back(action);
            for (const toml::node& element : list) {
                const toml::table& fields =
                    core::readConfigTable(element, source, "expected a binding { control = ... }");
                std::string controlText, control2Text;
                Binding binding = readTomlBinding(fields, action, source, controlText, control2Text);
                // Checked before resolving, so a missing or empty control is an error while an
                // unknown name merely lands in unknown.
                if (controlText.empty())
                    core::configError(element, source, action + ": a binding needs a control");
                finishBinding(map, std::move(binding), controlText, control2Text, unknown);
            }
        }
        maps.push_back(std::move(map));
    }
    return maps;
}

std::string writeControlsToml(const std::vector<ActionMap>& maps) {
    // TOML allows a table to be defined once, but maps may hold the same name twice, so the
    // bindings of same-named maps are first joined under the earliest one, in their original
    // order.
    std::vector<ActionMap> merged;
    for (const ActionMap& map : maps) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const ActionMap& m) { return m.name == map.name; });
        if (it == merged.end()) {
            merged.push_back(map);
            continue;
        }
        it->bindings.insert(it->bindings.end(), map.bindings.begin(), map.bindings.end());
        it->unbound.insert(it->unbound.end(), map.unbound.begin(), map.unbound.end());
    }

    std::string out;
    for (const ActionMap& map : merged) {
        if (map.name.empty())
            continue;
        out += "[" + tomlKey(map.name) + "]\n";
        auto hasBinding = [&](const std::string& action) {
            return std::any_of(map.bindings.begin(), map.bindings.end(),
                               [&](const Binding& b) { return b.action == action; });
        };
        std::vector<std::string> written;
        auto seen = [&](const std::string& action) {
            return std::find(written.begin(), written.end(), action) != written.end();
        };
        // Unbound actions come first. One that also has a binding, as can happen after the merge,
        // is left to the loop below, because a key may appear once in a table.
        for (const std::string& action : map.unbound) {
            if (hasBinding(action) || seen(action))
                continue;
            written.push_back(action);
            out += tomlKey(action) + " = []\n";
        }
        // Groups the bindings of an action under its first appearance: Jump, Fire, Jump gives a
        // Jump list of two entries and then Fire. The outer loop passes over the repeats by
        // checking written.
        for (const Binding& first : map.bindings) {
            if (seen(first.action))
                continue;
            written.push_back(first.action);
            out += tomlKey(first.action) + " = [\n";
            for (const Binding& b : map.bindings) {
                if (b.action != first.action)
                    continue;
                const std::string control = controlName(b.control);
                if (control.empty())
                    continue;
                out += "    { control = " + core::tomlString(control);
                if (b.control2.kind != Control::None)
                    out += ", control2 = " + core::tomlString(controlName(b.control2));
                if (b.analogue)
                    out += ", analogue = true";
                if (b.sign != 0)
                    out += std::string(", sign = ") + (b.sign < 0 ? "\"negative\"" : "\"positive\"");
                if (b.deadzone != 0)
                    out += ", deadzone = " + tomlNumber(b.deadzone);
                if (b.oneShot)
                    out += ", one_shot = true";
                if (b.attack != 0)
                    out += ", attack = " + tomlNumber(b.attack);
                if (b.decay != 0)
                    out += ", decay = " + tomlNumber(b.decay);
                // TOML permits a comma after the last array element, so the last entry needs no
                // special case.
                out += " },\n";
            }
            out += "]\n";
        }
        out += "\n";
    }
    return out;
}

std::vector<ActionMap> parseControlsFile(const std::string& text, const std::string& path,
                                         std::vector<std::string>* unknown) {
    // The size check keeps size() - 5 from wrapping below zero on a short path. The extension is
    // matched without regard to case, so PAD.TOML is read as TOML and anything else as the text
    // form.
    if (path.size() > 4 && core::toLower(path.substr(path.size() - 5)) == ".toml")
        return parseControlsToml(text, path, unknown);
    return parseControls(text, unknown);
}

void writeControlsFile(const std::string& path, const std::string& text) {
    // Adds the controls prefix to a failed write and turns it into a plain runtime_error; other
    // exceptions pass through unchanged.
    try {
        core::replaceFile(path, text);
    } catch (const core::FileWriteError& error) {
        throw std::runtime_error(std::string("controls: ") + error.what());
    }
}

}  // namespace input
