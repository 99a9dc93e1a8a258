/*
 * Settles which folder the game's data is read from, or stops start-up with a ProblemError that
 * the error screen can show. A folder passes two tests: verdict asks whether it exists and holds
 * scripts.dat, then checkComplete asks for everything else that is required. A folder given by the
 * caller is the only one tried, and once it passes it is written to a file in the user folder.
 * Without one, the candidates are tried in order, starting with that file's folder. The first to
 * pass verdict is final, so an incomplete one ends the search with its own problem instead of
 * letting a later place win.
 */
#include "app/game_folder.h"

#include "app/problem.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/window.h"

#include <algorithm>
#include <filesystem>

namespace play {

namespace {

namespace fs = std::filesystem;

const char* const kRememberedFile = "game-folder.txt";

// What a game folder must hold, in the order it is checked and reported.
const char* const kArchives[] = {"scripts.dat", "ui.dat",     "textures.dat", "mesh.dat",
                                 "models.dat",  "effects.dat", "carmesh.dat",  "cartextures.dat"};
// A missing entry here stops start-up just as a missing archive does, while a missing optional
// folder is only logged.
const char* const kFolders[] = {"cars", "tracks"};
const char* const kOptionalFolders[] = {"audio", "movies"};

// The key stays empty because a path or file name has no text to look up.
Message literal(std::string text) {
    return {.key = {}, .args = {}, .text = std::move(text)};
}

Message list(std::vector<Message> items) {
    return {.key = "#list", .args = std::move(items), .text = {}};
}

// A relative folder is made absolute before it is remembered, so a later start from another
// working directory still finds it.
std::string normal(const std::string& folder) {
    return core::absolutePath(fs::path(folder)).string();
}

// The game's files were copied from Windows in any letter case, and the archives are found
// ignoring case when mounted, so entries are looked up the same way here.
std::string entryPath(const std::string& folder, const std::string& name) {
    // The result is empty when nothing matches, which the callers take as "missing".
    return core::findIgnoringCase(folder, name);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    // The error_code overload makes a path that cannot be examined count as no folder instead of
    // throwing.
    return !path.empty() && fs::is_directory(path, error);
}

// Why a folder cannot be the game folder; empty when it can.
std::string verdict(const std::string& folder) {
    if (folder.empty())
        return "verdict_not_set";
    if (!isFolder(folder))
        return "verdict_no_folder";
    // One archive stands for the whole game here. A folder with scripts.dat but no mesh.dat
    // passes, and checkComplete then reports the gap by name.
    if (entryPath(folder, "scripts.dat").empty())
        return "verdict_no_scripts";
    return {};
}

// The presence of hints selects the console wording, and only the first hint is named to the
// player.
std::vector<Message> whatToDo(const std::vector<std::string>& hints) {
    if (hints.empty())
        return {{"todo_desktop_put"},
                {.key = "todo_desktop_game", .args = {{.key = "example_command", .args = {{"example_folder"}}}}},
                {"todo_desktop_own"}};
    return {{.key = "todo_console_copy", .args = {literal(hints.front())}}, {"todo_console_own"}};
}

void checkComplete(const std::string& folder, const std::string& placeKey, const std::vector<std::string>& hints) {
    // Everything missing is collected before throwing, so the player sees the whole list at once.
    // The messages go to the screen and the joined text, such as "ui.dat, cars/", goes to the log.
    std::vector<Message> missing;
    std::string missingText;
    const auto addMissing = [&](Message item, const std::string& name) {
        missing.push_back(std::move(item));
        missingText += (missingText.empty() ? "" : ", ") + name;
    };
    for (const char* name : kArchives)
        if (entryPath(folder, name).empty())
            addMissing(literal(name), name);
    for (const char* name : kFolders)
        if (!isFolder(entryPath(folder, name)))
            addMissing({.key = "folder_name", .args = {literal(name)}}, std::string(name) + "/");
    for (const char* name : kOptionalFolders)
        if (!isFolder(entryPath(folder, name)))
            core::log(2, "game folder " + folder + " has no " + name + " folder: Tarnvale goes on without it");
    if (missing.empty())
        return;

    core::log(1, "game folder " + folder + " lacks " + missingText);
    Problem problem;
    problem.title = {"title_incomplete"};
    problem.what = {{.key = "what_incomplete", .args = {literal(folder), list(missing)}}};
    problem.places = {{{placeKey}, folder, {.key = "verdict_missing", .args = {list(missing)}}}};
    problem.todo = {{.key = "todo_copy_missing", .args = {literal(folder)}}};
    for (Message& line : whatToDo(hints))
        problem.todo.push_back(std::move(line));
    throw ProblemError(std::move(problem));
}

std::string firstLine(const std::string& file) {
    // A file that cannot be read gives an empty string, which verdict later refuses as not set.
    // Without a newline, find gives npos and the whole text is returned.
    const std::string text = core::readTextFile(file).value_or(std::string());
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::string resolveGameFolder(const std::string& given, const std::string& ownFolder, bool testing,
                              const GameFolderSources& sources) {
    std::string remembered;
    if (!sources.userFolder.empty()) {
        remembered = sources.userFolder;
        if (remembered.back() != '/' && remembered.back() != '\\')
            remembered += '/';
        remembered += kRememberedFile;
    }

    // This branch returns or throws and never falls through to the search, and it does not consult
    // `testing`.
    if (!given.empty()) {
        const std::string folder = normal(given);
        const std::string v = verdict(folder);
        if (!v.empty()) {
            Problem problem;
            problem.title = {"title_not_found"};
            problem.what = {{"what_given"}};
            problem.places = {{{"place_given"}, folder, {v}}};
            problem.todo = whatToDo(sources.hints);
            throw ProblemError(std::move(problem));
        }
        checkComplete(folder, "place_given", sources.hints);
        // Writing comes after both checks, so an unusable folder never replaces the one remembered
        // earlier.
        if (!remembered.empty()) {
            try {
                core::replaceFile(remembered, folder + '\n');
                core::log(1, "game folder " + folder + " remembered in " + remembered);
            } catch (const core::FileWriteError& error) {
                // Failing to remember the folder costs only the convenience at the next start, so
                // this start goes on with it.
                core::log(2, error.what());
            }
        }
        return folder;
    }

    const GameRegistry registry = sources.readRegistry ? sources.readRegistry() : GameRegistry{};
    std::vector<std::pair<std::string, std::string>> candidates;
    // The order of these entries is the order of preference. Empty ones are kept, so that the
    // problem lists each place searched, even one that had nothing to offer.
    candidates.emplace_back(remembered.empty() ? std::string() : firstLine(remembered), "place_remembered");
    candidates.emplace_back(ownFolder, "place_own");
    for (const std::string& hint : sources.hints)
        candidates.emplace_back(hint, "place_system");
    candidates.emplace_back(registry.appPath, "place_registry");
    candidates.emplace_back(registry.installLocation, "place_uninstall");

    Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{"what_searched"}};
    for (const auto& [text, placeKey] : candidates) {
        const std::string v = testing ? "verdict_testing" : verdict(text);
        if (!v.empty()) {
            problem.places.push_back({{placeKey}, text.empty() ? std::string() : normal(text), {v}});
            core::log(1, "game folder: " + (text.empty() ? std::string("(none)") : text) + " (" + placeKey + "): " + v);
            continue;
        }
        const std::string folder = normal(text);
        core::log(1, "game folder " + folder + " (" + placeKey + ")");
        // This throws when something required is missing, which ends the loop without trying the
        // remaining candidates.
        checkComplete(folder, placeKey, sources.hints);
        return folder;
    }
    problem.todo = whatToDo(sources.hints);
    throw ProblemError(std::move(problem));
}

std::string resolveGameFolder(const std::string& given, const std::string& ownFolder, bool testing,
                              const std::string& userFolder) {
    return resolveGameFolder(given, ownFolder, testing, {userFolder, platform::gameFolderHints(), readGameRegistry});
}

}  // namespace play
