// The program's frame loop between start-up and shutdown: each pass feeds the menus in fixed
// steps and draws them, or, once the front end asks for a race, builds it, runs and draws it and
// hands its results back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/startup.h"
#include "core/game_files.h"
#include "menus/front_end.h"
#include "menus/options.h"
#include "menus/profile_store.h"
#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "platform/window.h"
#include "views/music_player.h"
#include "views/prompt_pictures.h"
#include "views/screen_settings.h"

namespace play {

// What the loop uses of start-up's locals; all of them outlive the loop.
struct MainLoop {
    Args& args;
    const std::string& programFolder;
    ScreenSettings& settings;
    const std::string& userFolder;
    game::Options& options;
    platform::Window& window;
    gfx::Device& device;
    core::GameFiles& gameFiles;
    input::Actions& menuActions;
    input::PromptDeviceTracker& tracker;
    std::unique_ptr<PromptPictures>& prompts;
    tarnvale::FrontEnd& frontEnd;
    const tarnvale::ProfileStore& store;
    const std::string& currentProfile;
    MusicPlayer& music;
    std::function<void()> saveOptions;
};

// Runs passes until the window is closed or the front end quits; a race still running then is
// destroyed before this returns.
void runMainLoop(MainLoop& loop);

}  // namespace play
