#include "menus/options_file.h"

#include "core/byte_reader.h"
#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "menus/profile_store.h"
#include "platform/game_registry.h"
#include "platform/window.h"

#include <filesystem>

namespace tarnvale {

namespace {

namespace fs = std::filesystem;

const char* const kSettingsSection = "settings.dat";

fs::path settingsPath(const std::string& userFolder) {
    return fs::path(userFolder) / "settings.toml";
}

// Where a settings file that cannot be read is kept: beside it, numbered after an earlier copy
// of other bytes. The file stays until the options are next saved, the copy after that.
fs::path badPathOf(const fs::path& path) {
    fs::path badPath = path;
    badPath += ".bad";
    return badPath;
}

bool readsAsOptions(const std::vector<unsigned char>& bytes, const fs::path& path) {
    try {
        game::parseOptions(std::string(bytes.begin(), bytes.end()), path.string(), game::Options{});
        return true;
    } catch (const core::ParseError&) {
        return false;
    }
}

// The first run: the built-in defaults, then each source the machine already has, each
// overriding the one before.
game::Options importOptions(const std::string& userFolder, bool& withoutProfile, std::vector<KeptFile>* keptAside) {
    game::Options options;
    for (const core::GameFiles::ConfigText& layer :
         core::GameFiles::readConfigLayers("defaults/" + platform::target() + ".toml")) {
        try {
            options = game::parseOptions(layer.text, layer.source, options);
            core::log(1, "options: the platform's defaults (" + layer.source + ")");
        } catch (const core::ParseError& error) {
            core::logConfigFault(std::string(error.what()) + "; the built-in defaults are used");
        }
    }

    if (const std::string appData = play::appDataFolder(); !appData.empty())
        if (const auto graphics = core::readFile(fs::path(appData) / "Corlan" / "Drovik" / "reg.cf1"))
            if (game::applyGameGraphics(*graphics, options))
                core::log(1, "options: the graphics from the game's reg.cf1");

    const play::GameRegistry registry = play::readGameRegistry();
    if (registry.rezWidth > 0 && registry.rezHeight > 0) {
        options.width = registry.rezWidth;
        options.height = registry.rezHeight;
        options.fullscreen = registry.windowed == 0;
        core::log(1, "options: the display from the game's registry");
    }
    if (registry.widescreen >= 0)
        options.widescreen = registry.widescreen != 0;

    withoutProfile = true;
    // A game profile file the store cannot read is kept aside as it is first read, which is
    // here on a first run: the player is told of the copy now, as no later run makes it again.
    ProfileStore store(userFolder);
    if (keptAside)
        store.setKeptAside([keptAside](const std::string& what, const fs::path& kept) {
            keptAside->push_back({what, kept.string()});
        });
    if (const auto sections = store.read(""))
        if (const auto found = sections->find(kSettingsSection); found != sections->end())
            if (game::applyGameSettings(found->second, options)) {
                core::log(1, "options: the rest from the game's profile");
                withoutProfile = false;
            }
    return options;
}

}  // namespace

bool saveOptions(const std::string& userFolder, const game::Options& options, core::FileSteps& steps) {
    const fs::path path = settingsPath(userFolder);
    // The player's former file is never replaced unkept: loading kept a copy of one that does
    // not read, and should that have failed, it is made here or nothing is written.
    if (const auto former = readSavedFile(path)) {
        if (!readsAsOptions(*former, path)) {
            const std::optional<core::KeptCopy> kept = core::keepCopy(badPathOf(path), *former, steps);
            if (!kept) {
                core::log(3, "options: not saved, so as not to replace " + path.string() +
                                 ", which cannot be read and cannot be kept as " + badPathOf(path).string());
                return false;
            }
            if (kept->made)
                core::log(3, "options: " + path.string() + ", which cannot be read, is kept as " +
                                 kept->path.string());
        }
    } else if (std::error_code error; fs::symlink_status(path, error).type() != fs::file_type::not_found) {
        core::log(3, "options: not saved: cannot read " + path.string());
        return false;
    }
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    const std::string text = game::writeOptions(options);
    if (writeFileSafely(path, std::vector<unsigned char>(text.begin(), text.end()), steps))
        return true;
    core::log(3, "options: cannot write " + path.string());
    return false;
}

game::Options loadOptions(const std::string& userFolder, bool* madeWithoutProfile, std::vector<KeptFile>* keptAside) {
    const fs::path path = settingsPath(userFolder);
    if (const auto bytes = readSavedFile(path)) {
        try {
            return game::parseOptions(std::string(bytes->begin(), bytes->end()), path.string(), game::Options{});
        } catch (const core::ParseError& error) {
            const std::optional<core::KeptCopy> kept = core::keepCopy(badPathOf(path), *bytes);
            core::log(3, std::string(error.what()) + "; the default options" +
                             (kept ? "; the file is kept as " + kept->path.string()
                                   : "; cannot keep a copy as " + badPathOf(path).string()));
            if (kept && kept->made && keptAside)
                keptAside->push_back({"settings", kept->path.string()});
            return game::Options{};
        }
    }
    // Only a missing file makes a first run: one that is there but cannot be read is no
    // reason to assemble the options anew and write over it.
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) {
        core::log(3, "options: cannot read " + path.string() + "; the default options");
        return game::Options{};
    }
    bool withoutProfile = true;
    game::Options options = importOptions(userFolder, withoutProfile, keptAside);
    if (madeWithoutProfile)
        *madeWithoutProfile = withoutProfile;
    saveOptions(userFolder, options);
    return options;
}

int gameLanguageSetting() {
    return play::readGameRegistry().language;
}

}  // namespace tarnvale
