/*
 * Builds the action maps by layering the player's bindings over the game's own. loadControls reads
 * the player's file and hands its text to loadControlsOver, which starts from loadGameControls and
 * merges the parsed text in through applyUserControls. A player's file that is absent, empty or
 * cannot be parsed leaves the game's maps as the result, so callers get usable controls either
 * way. userControlsFile just picks a path that can then be given to loadControls.
 */
#include "platform/controls_loading.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/files.h"
#include "core/log.h"
#include "platform/controls_file.h"

namespace input {
namespace {

// The error_code overload turns a file system failure into false instead of an exception.
bool isFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<ActionMap> loadGameControls(core::GameFiles& files, const std::string& letter) {
    std::vector<ActionMap> maps;
    std::string languageFile = "controls_dx9_" + letter + ".txt";
    std::optional<core::GameFiles::Bytes> languageText = files.read(languageFile);
    // languageFile changes along with the text, so the log lines below name the file that was
    // really tried last.
    if (!languageText) {
        languageFile = "controls_dx9_e.txt";
        languageText = files.read(languageFile);
    }
    // The language's maps go in ahead of the Xbox ones. When both texts hold a map of one name,
    // applyUserControls therefore adds the player's bindings to the language's map.
    const std::pair<std::string, std::optional<core::GameFiles::Bytes>> texts[] = {
        {languageFile, std::move(languageText)}, {"controls_xbox.txt", files.read("controls_xbox.txt")}};
    for (const auto& [name, bytes] : texts) {
        if (!bytes) {
            core::log(2, "controls file not found: " + name);
            continue;
        }
        std::vector<std::string> unknown;
        std::vector<ActionMap> parsed = parseControls(std::string(bytes->begin(), bytes->end()), &unknown);
        std::move(parsed.begin(), parsed.end(), std::back_inserter(maps));
        for (const std::string& entry : unknown)
            core::log(1, name + ": control not supported: " + entry);
    }
    return maps;
}

std::string userControlsFile(const std::string& path, const std::string& settingsFolder) {
    if (!path.empty())
        return path;
    if (settingsFolder.empty())
        return {};
    // The order decides: with both files present, "controls.toml" wins.
    for (const char* name : {"controls.toml", "controls.txt"})
        if (isFile(core::inFolder(settingsFolder, name)))
            return core::inFolder(settingsFolder, name);
    return {};
}

std::vector<ActionMap> loadControls(core::GameFiles& files, const std::string& path, const std::string& letter) {
    if (path.empty())
        return loadGameControls(files, letter);
    const std::optional<std::string> text = core::readTextFile(path);
    if (!text) {
        core::log(2, "controls file not found: " + path);
        return loadGameControls(files, letter);
    }
    return loadControlsOver(files, *text, path, letter);
}

std::vector<ActionMap> loadControlsOver(core::GameFiles& files, const std::string& text, const std::string& path,
                                        const std::string& letter) {
    std::vector<ActionMap> maps = loadGameControls(files, letter);
    // Empty text counts as having no bindings of the player's, and nothing is logged for it.
    if (text.empty())
        return maps;
    std::vector<std::string> unknown;
    try {
        // The parse finishes before applyUserControls is entered, so when it throws, maps still
        // holds the game's controls untouched.
        applyUserControls(maps, parseControlsFile(text, path, &unknown));
    } catch (const std::exception& error) {
        core::log(2, std::string("controls: ") + error.what() + "; the game's controls instead");
        return maps;
    }
    for (const std::string& entry : unknown)
        core::log(2, path + ": unknown control: " + entry);
    core::log(1, "controls: applied " + path);
    return maps;
}

// Replaces per action, not per map. With game bindings Fire=A, Fire=B, Jump=C and a user binding
// Fire=D, the map ends as Jump=C, Fire=D. When `user` holds two maps of one name, the later one
// wins for the actions both mention. `user` must not be the same vector as `maps`, which can grow
// inside the loop.
void applyUserControls(std::vector<ActionMap>& maps, const std::vector<ActionMap>& user) {
    for (const ActionMap& u : user) {
        // An action listed in `unbound` counts as mentioned too, so it loses the game's bindings
        // and gains none.
        auto mentioned = [&](const Binding& b) {
            return std::any_of(u.bindings.begin(), u.bindings.end(),
                               [&](const Binding& ub) { return ub.action == b.action; }) ||
                   std::find(u.unbound.begin(), u.unbound.end(), b.action) != u.unbound.end();
        };
        ActionMap* first = nullptr;
        for (ActionMap& map : maps) {
            if (map.name != u.name)
                continue;
            // The old bindings leave all maps of the name, but the new ones are added to the first
            // alone; adding them to each would duplicate them.
            std::erase_if(map.bindings, mentioned);
            if (!first)
                first = &map;
        }
        if (!first) {
            maps.push_back(u);
            continue;
        }
        first->bindings.insert(first->bindings.end(), u.bindings.begin(), u.bindings.end());
    }
}

}  // namespace input
