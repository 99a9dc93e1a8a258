/*
 * Builds the list of controls presets from the configuration file and turns a chosen preset into
 * action maps. controlsPresets() adds the two built-in names when the file lacks them, so the list
 * is never empty. loadPlayerControls() reads that list afresh on each call and falls back to the
 * game's own controls when a preset gives no usable file.
 */
#include "views/controls_presets.h"

#include <algorithm>
#include <exception>

#include "core/config.h"
#include "core/log.h"
#include "gamedata/languages.h"
#include "gamedata/port_text.h"
#include "platform/controls_loading.h"
#include "platform/window.h"

namespace play {
namespace {

constexpr char kClassicPreset[] = "classic";
constexpr char kPresetsFile[] = "controls.toml";

// An entry's `targets` lets it in when it is missing or not an array, or when one of its
// elements names this build; an empty array lets nothing in.
bool appliesHere(const toml::table& entry) {
    const toml::node* targets = entry.get("targets");
    if (!targets || !targets->is_array())
        return true;
    const std::string here = platform::target();
    const toml::array& list = *targets->as_array();
    return std::any_of(list.begin(), list.end(), [&](const toml::node& node) { return core::configText(node) == here; });
}

// Appends straight to the caller's list, so entries added before an exception are kept. Entries
// that are not tables, lack a name or are meant for another build are skipped.
void readPresets(std::vector<ControlsPreset>& out) {
    const std::optional<core::GameFiles::Bytes> bytes = core::GameFiles::readConfig(kPresetsFile);
    if (!bytes)
        return;
    const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), kPresetsFile);
    const toml::array* presets = root["presets"].as_array();
    if (!presets)
        return;
    for (const toml::node& node : *presets) {
        const toml::table* entry = node.as_table();
        if (!entry || !entry->contains("name") || !appliesHere(*entry))
            continue;
        ControlsPreset preset;
        preset.name = core::configText(*entry->get("name"));
        const toml::node* label = entry->get("label");
        // The text key is made from the name: a preset "pad" looks up "controls.preset.pad" and
        // passes its label, or else its name, along with it.
        preset.label = assets::portText("controls.preset." + preset.name, label ? core::configText(*label) : preset.name);
        if (const toml::node* file = entry->get("file"))
            preset.file = core::configText(*file);
        out.push_back(std::move(preset));
    }
}

bool listed(const std::vector<ControlsPreset>& presets, const std::string& name) {
    return std::any_of(presets.begin(), presets.end(), [&](const ControlsPreset& p) { return p.name == name; });
}

}  // namespace

std::vector<ControlsPreset> controlsPresets() {
    std::vector<ControlsPreset> presets;
    try {
        readPresets(presets);
    } catch (const std::exception& error) {
        // The CONTROLS page reads the same file for its rows: one fault, told once.
        core::logConfigFault("config/" + std::string(error.what()));
    }
    // This runs after the catch, so both built-in presets exist even when the file is missing or
    // cannot be parsed.
    if (!listed(presets, kClassicPreset))
        presets.insert(presets.begin(),
                       ControlsPreset{kClassicPreset, assets::portText("controls.preset.classic"), ""});
    if (!listed(presets, kCustomPreset))
        presets.push_back(
            ControlsPreset{kCustomPreset, assets::portText(std::string("controls.preset.") + kCustomPreset), ""});
    return presets;
}

std::string userControlsPath(const std::string& folder) { return folder + "controls.toml"; }

std::vector<input::ActionMap> loadPlayerControls(core::GameFiles& files, const std::string& preset,
                                                 const std::string& folder, const std::string& controlsFile) {
    const std::string letter = assets::language().letter;
    // An explicit file wins over the preset, whatever the preset is called.
    if (!controlsFile.empty())
        return input::loadControls(files, controlsFile, letter);
    if (preset == kCustomPreset)
        return input::loadControls(files, input::userControlsFile("", folder), letter);
    for (const ControlsPreset& entry : controlsPresets()) {
        // The built-in "classic" entry has no file, so it passes through to the last line, as an
        // unknown name does.
        if (entry.name != preset || entry.file.empty())
            continue;
        const std::optional<core::GameFiles::Bytes> bytes = core::GameFiles::readConfig(entry.file);
        if (bytes)
            return input::loadControlsOver(files, std::string(bytes->begin(), bytes->end()), entry.file, letter);
        // A missing file is logged and the search goes on, so a later entry of the same name can
        // still serve.
        core::log(2, "controls preset " + preset + ": no " + entry.file);
    }
    // The empty file name here asks for the controls without a file of the player's choosing.
    return input::loadControls(files, "", letter);
}

}  // namespace play
