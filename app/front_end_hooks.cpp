/*
 * Connects the front end to the shell's current profile and its store, and applies changed
 * controls and display options. The callbacks hold the shell or the front end by reference, so
 * both must outlive them. They look up the current profile at each call, so switching profiles
 * needs no new connection. Selecting, creating or removing a profile goes through makeCurrent,
 * which keeps the shell and the stored options in step.
 */
#include "app/front_end_hooks.h"

#include <filesystem>
#include <utility>

#include "core/log.h"
#include "core/text.h"
#include "menus/profile_files.h"
#include "menus/options_file.h"
#include "views/controls_presets.h"

namespace play {

namespace {

// Used when the options hold a width of zero or less; the height has its own default.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// Makes `name` current and remembers it in the stored options.
void makeCurrent(ShellProfile& shell, const std::string& name, const std::function<void()>& optionsNotSaved) {
    // The switch in memory comes first and stands even if the options cannot be saved; the
    // callback, which may be empty, only reports that.
    shell.current = name;
    shell.options.profile = name;
    if (!tarnvale::saveOptions(shell.userFolder, shell.options) && optionsNotSaved)
        optionsNotSaved();
}

// The profile's arcade section; nothing when its save container does not read.
std::optional<ArcadeSection> readArcadeSection(const tarnvale::ProfileStore& store, const std::string& name) {
    // Separates the outcomes its callers treat differently: no result for an unreadable container,
    // an empty section when none is stored, and either the save or the unreadable mark when one
    // is.
    const std::optional<assets::SaveSet> sections = store.read(name);
    if (!sections)
        return std::nullopt;
    // Checked before readArcade, so that a profile without arcade progress is not reported as
    // having a damaged section.
    if (sections->count(tarnvale::kArcadeSection) == 0)
        return ArcadeSection{};
    if (std::optional<assets::ArcadeSave> save = store.readArcade(name))
        return ArcadeSection{.save = std::move(save), .unreadable = false};
    return ArcadeSection{.save = std::nullopt, .unreadable = true};
}

}  // namespace

// The returned function sends a section to one of three front end calls: load the save, report it
// unreadable, or clear the progress.
ArcadeLoader frontEndArcadeLoader(tarnvale::FrontEnd& frontEnd) {
    return [&frontEnd](const ArcadeSection& section) {
        if (section.save)
            frontEnd.loadArcadeSave(*section.save);
        else if (section.unreadable)
            frontEnd.arcadeSaveUnreadable();
        else
            frontEnd.clearArcadeProgress();
    };
}

std::string startingProfile(const game::Options& options, const tarnvale::ProfileStore& store) {
    // The stored name is taken as it stands, without asking the store about it.
    if (!options.profile.empty())
        return options.profile;
    const std::vector<std::string> names = store.names();
    // A lone profile is chosen by itself; with none or several the result is empty, meaning no
    // current profile.
    return names.size() == 1 ? names.front() : std::string();
}

// The two callbacks are copied into the actions and may be temporaries; only `shell` is held by
// reference.
tarnvale::FrontEnd::ProfileActions makeProfileActions(ShellProfile& shell, ArcadeLoader loadArcade,
                                                      std::function<void()> optionsNotSaved) {
    tarnvale::FrontEnd::ProfileActions actions;
    actions.names = [&shell] { return shell.store.names(); };
    // A profile whose arcade section is missing or does not read is played with fresh arcade
    // progress, as at start-up, so that its career stays within reach; only a container that
    // does not read refuses it.
    actions.select = [&shell, loadArcade, optionsNotSaved](const std::string& name) {
        // Read before anything changes, so a refused choice leaves the current profile and the
        // progress alone.
        const std::optional<ArcadeSection> section = readArcadeSection(shell.store, name);
        if (!section)
            return false;
        loadArcade(*section);
        makeCurrent(shell, name, optionsNotSaved);
        return true;
    };
    actions.exists = [&shell](const std::string& name) { return shell.store.exists(name); };
    actions.create = [&shell, loadArcade, optionsNotSaved](const std::string& name, const std::string& crew, int logo,
                                                         int phone, const assets::ArcadeSave& save) {
        const tarnvale::ProfileStore::NewProfile profile{.name = name, .crew = crew, .logo = logo, .phone = phone};
        if (!shell.store.create(profile, save))
            return false;
        // The save just written is passed on directly instead of being read back from the store.
        loadArcade({.save = save, .unreadable = false});
        makeCurrent(shell, name, optionsNotSaved);
        return true;
    };
    actions.remove = [&shell, optionsNotSaved](const std::string& name) {
        const bool removed = shell.store.remove(name);
        // Names match regardless of case: removing "ANNA" while "Anna" is current clears the
        // current profile. The empty name is then saved in the options too, so the next start does
        // not ask for the removed one.
        if (removed && !shell.current.empty() && core::equalsIgnoringCase(name, shell.current))
            makeCurrent(shell, {}, optionsNotSaved);
        return removed;
    };
    return actions;
}

// Reports the files set aside before this call first, then has the store report later ones as they
// happen.
void tellKeptFiles(tarnvale::FrontEnd& frontEnd, tarnvale::ProfileStore& store,
                   const std::vector<tarnvale::KeptFile>& keptAtStart) {
    for (const tarnvale::KeptFile& kept : keptAtStart)
        frontEnd.fileKeptAside(kept.what, kept.path);
    store.setKeptAside([&frontEnd](const std::string& what, const std::filesystem::path& kept) {
        frontEnd.fileKeptAside(what, kept.string());
    });
}

void connectArcadeSaves(tarnvale::FrontEnd& frontEnd, ShellProfile& shell) {
    // With no current profile the test fails first and the store is not called, so the front end
    // gets false.
    frontEnd.setArcadeWriter([&shell](const assets::ArcadeSave& save) {
        return !shell.current.empty() && shell.store.writeArcade(shell.current, save);
    });
    frontEnd.setArcadeKeeper([&shell] {
        return !shell.current.empty() && shell.store.keepSection(shell.current, tarnvale::kArcadeSection);
    });
    // The writer and keeper are already set by now, so they work once a profile is chosen later.
    if (shell.current.empty())
        return;
    // When the container does not read, nothing is loaded and the front end's progress stays as it
    // was.
    if (const std::optional<ArcadeSection> section = readArcadeSection(shell.store, shell.current))
        frontEndArcadeLoader(frontEnd)(*section);
}

// Without a current profile the reads give nothing or false and the writes give false, without
// reaching the store; the player name and the crew still get an answer.
tarnvale::CareerProfileHooks makeCareerProfile(ShellProfile& shell) {
    using Bytes = std::vector<std::uint8_t>;
    tarnvale::CareerProfileHooks profile;
    profile.readCareer = [&shell]() -> std::optional<Bytes> {
        if (shell.current.empty())
            return std::nullopt;
        return shell.store.readCareer(shell.current);
    };
    profile.writeCareer = [&shell](const Bytes& bytes) {
        return !shell.current.empty() && shell.store.writeCareer(shell.current, bytes);
    };
    profile.keepDamagedCareer = [&shell](const Bytes& bytes) -> std::optional<std::string> {
        if (shell.current.empty())
            return std::nullopt;
        // The store's path is turned into a string for the caller; no result means that nothing
        // was kept.
        const std::optional<std::filesystem::path> kept = shell.store.keepDamagedCareer(shell.current, bytes);
        if (!kept)
            return std::nullopt;
        return kept->string();
    };
    profile.readHostRightsTold = [&shell] {
        return !shell.current.empty() && shell.store.hostRightsTold(shell.current);
    };
    profile.writeHostRightsTold = [&shell](bool told) {
        return !shell.current.empty() && shell.store.writeHostRightsTold(shell.current, told);
    };
    profile.playerName = [&shell] { return shell.current.empty() ? std::string("Player") : shell.current; };
    // The store answers for no profile too (the game's default crew).
    profile.crew = [&shell] {
        const tarnvale::ProfileStore::Crew crew = shell.store.crew(shell.current);
        return game::career::PlayerCrew{.name = crew.name, .logo = crew.logo};
    };
    profile.readCrewScheme = [&shell]() -> std::optional<Bytes> {
        if (shell.current.empty())
            return std::nullopt;
        return shell.store.crewScheme(shell.current);
    };
    profile.writeCrewScheme = [&shell](const Bytes& bytes) {
        return !shell.current.empty() && shell.store.writeCrewScheme(shell.current, bytes);
    };
    return profile;
}

void rebuildPromptPictures(std::unique_ptr<PromptPictures>& prompts, core::GameFiles& gameFiles,
                           const game::Options& options, const std::string& userFolder,
                           const std::string& programFolder) {
    const std::vector<input::ActionMap> maps = loadPlayerControls(gameFiles, options.controlsPreset, userFolder, {});
    // Built completely before the old pictures are replaced, so an exception here leaves `prompts`
    // as it was.
    auto rebuilt = std::make_unique<PromptPictures>(maps, programFolder);
    prompts = std::move(rebuilt);
}

void applyDisplay(platform::Window& window, const game::Options& options, Args& args, ScreenSettings& settings) {
    int width = options.width > 0 ? options.width : kDefaultWidth;
    int height = options.height > 0 ? options.height : kDefaultHeight;
    window.setDisplay(width, height, options.fullscreen);
    // Full screen may not come up at the size asked for, so the window's real pixel size is taken.
    // If 1280 x 720 was asked and the window reports 1920 x 1080, the latter goes on.
    if (options.fullscreen) {
        int pixelWidth = 0;
        int pixelHeight = 0;
        window.pixelSize(pixelWidth, pixelHeight);
        // A size that is not positive is ignored and the requested one kept.
        if (pixelWidth > 0 && pixelHeight > 0) {
            width = pixelWidth;
            height = pixelHeight;
        }
    }
    // Both records get the same final size, so code reading either agrees on it.
    args.width = width;
    args.height = height;
    settings.width = width;
    settings.height = height;
    settings.widescreen = options.widescreen;
    core::log(1, "display: " + std::to_string(width) + " x " + std::to_string(height) +
                     (options.fullscreen ? ", full screen" : ", a window"));
}

}  // namespace play
