// What the shell hands the front end, the career and each race so that they reach the user
// folder, the options, the profile store and the window that the shell owns: the profile
// actions, the career's profile hooks, the display hook and the profile current at start-up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "career_screens/career_screens.h"
#include "menus/front_end.h"
#include "menus/options.h"
#include "menus/profile_store.h"
#include "platform/window.h"
#include "views/prompt_pictures.h"
#include "views/screen_settings.h"

namespace play {

// The shell's profile state the callbacks close over; every member outlives the callbacks.
struct ShellProfile {
    const std::string& userFolder;
    game::Options& options;
    const tarnvale::ProfileStore& store;
    // The current profile's name; empty when none is current.
    std::string& current;
};

// The options' profile; else the only profile there is; else none. The options are not changed.
std::string startingProfile(const game::Options& options, const tarnvale::ProfileStore& store);

// A profile's arcade section as the profile becomes current: its save; or none, when the profile
// has no section or (`unreadable`) holds one that does not read.
struct ArcadeSection {
    std::optional<assets::ArcadeSave> save;
    bool unreadable = false;
};

// Hands a profile's arcade section to the front end: its save, else a fresh progress, which keeps
// an unreadable section aside before its first save.
using ArcadeLoader = std::function<void(const ArcadeSection&)>;
ArcadeLoader frontEndArcadeLoader(tarnvale::FrontEnd& frontEnd);

// The profile store as the front end's profile screens use it. `loadArcade` hands a profile's
// arcade section to the front end when the profile becomes current: a profile is chosen, as at
// start-up, whenever its save container reads, whatever its arcade section holds. Every change of
// the current profile is written to the options' `profile` and the options are stored at once;
// when they cannot be, `optionsNotSaved` is called.
tarnvale::FrontEnd::ProfileActions makeProfileActions(ShellProfile& shell, ArcadeLoader loadArcade,
                                                      std::function<void()> optionsNotSaved = {});

// Has the menus tell the player of every player file kept aside because it could not be read:
// the files start-up kept (`keptAtStart`, as loadOptions gives them) and each file the store
// keeps from now on. The store must go before the front end.
void tellKeptFiles(tarnvale::FrontEnd& frontEnd, tarnvale::ProfileStore& store,
                   const std::vector<tarnvale::KeptFile>& keptAtStart);

// The front end's arcade saves over the store, following the current profile: the writer, the
// keeper of a section that was not taken, and the current profile's save handed over at once (a
// section that cannot be read leaves a fresh progress that keeps it aside before its first save).
void connectArcadeSaves(tarnvale::FrontEnd& frontEnd, ShellProfile& shell);

// The current profile as the career sees it: without one the player is "Player", the reads give
// nothing and the writes fail, so a career cannot be saved without a profile.
tarnvale::CareerProfileHooks makeCareerProfile(ShellProfile& shell);

// Replaces the prompt pictures with new ones from the player's controls preset; the old ones go
// only after the new ones exist.
void rebuildPromptPictures(std::unique_ptr<PromptPictures>& prompts, core::GameFiles& gameFiles,
                           const game::Options& options, const std::string& userFolder,
                           const std::string& programFolder);

// Applies the display page's choice to the window and to the sizes the shell draws at: a size of
// 0 gives 1280 x 720; in full screen the window's pixel size, when it reports one.
void applyDisplay(platform::Window& window, const game::Options& options, Args& args, ScreenSettings& settings);

}  // namespace play
