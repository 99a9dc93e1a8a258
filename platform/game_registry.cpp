/*
 * Collects what the registry holds about the game and finds the per-user application-data folder.
 * Both public functions go through readString, which turns a missing value into an empty string,
 * and pass non-empty Windows paths through Registry::localPath. readGameRegistry reads afresh on
 * each call, while appDataFolder, outside Windows, remembers its answer for the life of the
 * process.
 */
#include "platform/game_registry.h"

#include "platform/registry.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace play {

namespace {

const char* const kGameKey = "Software\\Corlan\\Drovik";
// Searched in this order, so an entry under WOW6432Node, where 64-bit Windows keeps those of
// 32-bit programs, is preferred.
const char* const kUninstallKeys[] = {
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};
const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string readString(const Registry& registry, RegistryRoot root, const std::string& key, const std::string& name) {
    return registry.readText(root, key, name).value_or(std::string());
}

// getenv gives null for an unset variable, and a std::string must not be built from null.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

GameRegistry readGameRegistry() {
    GameRegistry out;
    const Registry registry;
    const std::string appPath = readString(registry, RegistryRoot::currentUser, kGameKey, "apppath");
    out.appPath = appPath.empty() ? std::string() : registry.localPath(appPath);

    for (const char* uninstall : kUninstallKeys) {
        const auto entries = registry.subKeys(RegistryRoot::localMachine, uninstall);
        if (!entries)
            continue;
        for (const std::string& entry : *entries) {
            const std::string key = std::string(uninstall) + "\\" + entry;
            // A case-sensitive substring match; an entry without a DisplayName reads as empty and
            // is skipped.
            if (readString(registry, RegistryRoot::localMachine, key, "DisplayName").find("Drovik") == std::string::npos)
                continue;
            const std::string location = readString(registry, RegistryRoot::localMachine, key, "InstallLocation");
            // A matching entry with no location does not end the search, so a later one can still
            // supply the folder.
            if (!location.empty()) {
                out.installLocation = registry.localPath(location);
                break;
            }
        }
        if (!out.installLocation.empty())
            break;
    }

    const auto number = [&](const char* name) {
        return registry.readNumber(RegistryRoot::currentUser, kGameKey, name);
    };
    // -1 keeps an absent value apart from a stored 0; the same goes for windowed and widescreen.
    out.language = number("language").value_or(-1);
    // A negative size such as -5 becomes 0, the same as an absent one.
    out.rezWidth = std::max(number("RezWidth").value_or(0), 0);
    out.rezHeight = std::max(number("RezHeight").value_or(0), 0);
    out.windowed = number("Windowed").value_or(-1);
    out.widescreen = number("widescreen").value_or(-1);
    return out;
}

std::string appDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const std::string appData = environment("APPDATA"); !appData.empty())
        return appData;
#ifdef _WIN32
    return {};
#else
    // The profile store asks on every operation; the prefix's registry is read once per prefix
    // ($WINEPREFIX and $HOME choose it), so a test that points at another prefix sees it.
    static std::mutex lock;
    static std::map<std::string, std::string> known;
    // The newline keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise share
    // one key.
    const std::string prefixKey = environment("WINEPREFIX") + '\n' + environment("HOME");
    // Held through the registry read as well, so threads asking at the same time wait for one read
    // instead of repeating it.
    std::lock_guard guard(lock);
    if (const auto found = known.find(prefixKey); found != known.end())
        return found->second;
    const Registry registry;
    const std::string windowsPath = readString(registry, RegistryRoot::currentUser, kShellFoldersKey, "AppData");
    std::string folder = windowsPath.empty() ? std::string() : registry.localPath(windowsPath);
    // An empty result is remembered too, so a folder registered later goes unseen by this process
    // for that prefix.
    known.emplace(prefixKey, folder);
    return folder;
#endif
}

}  // namespace play
