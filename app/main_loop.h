// The program's frame loop between start-up and shutdown: each pass feeds the menus in fixed
// steps and draws them, or, once the front end asks for a race, builds it, runs and draws it and
// hands its results back.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/menu_pass.h"
#include "app/pass_report.h"
#include "app/race_run.h"
#include "app/screenshots.h"
#include "app/startup.h"
#include "career/career_race.h"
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
    // The loop's clock; empty: the steady clock. Tests step it by hand.
    std::function<std::chrono::steady_clock::time_point()> clock = {};
    // Sees each race's completed set-up just before the race is built; tests turn on the
    // autopilot with it.
    std::function<void(TrackSession::Config&)> raceSetUp = {};
    // Called after each presented menu frame; false ends the loop as closing the window does.
    std::function<bool()> framePresented = {};
};

// The loop one pass at a time: runMainLoop drives it, and so can a test.
class MainLoopPasses {
public:
    using Clock = std::chrono::steady_clock;

    // Takes the loop's start time.
    explicit MainLoopPasses(MainLoop& shell);

    // One pass; false when the loop ends.
    bool pass();

    // The running race; null in the menus.
    RaceRun* race() const { return race_.get(); }

private:
    Clock::time_point now() const;
    void raceFrame(const platform::InputState& input, float dt);
    void menuFrame(const platform::InputState& input, const platform::Devices& devices, float dt);
    bool startRace();
    void failedSetUp();
    void completeConfig(TrackSession::Config& config, bool careerEvent);
    void endRace();

    MainLoop& shell_;
    Screenshots shots_;
    Clock::time_point loopStart_;
    Clock::time_point lastTime_;
    MenuSteps steps_;
    Typing typing_;
    PadWatch padWatch_;
    UiKeyReader keyReader_;
    tarnvale::MenuStats stats_;
    // What the race's set-up points into lives as long as the race: its spec, and for a career
    // race the race its screens built (copied, so the screens may drop theirs first).
    std::optional<game::RaceSpec> spec_;
    std::optional<game::career::CareerRace> careerRace_;
    std::unique_ptr<RaceRun> race_;
    // Set when the frame hook asks the loop to end.
    bool stopped_ = false;
    // Written after every pass only when a test asks for it.
    PassReport report_;
};

// Runs passes until the window is closed or the front end quits; a race still running then is
// destroyed before this returns.
void runMainLoop(MainLoop& loop);

}  // namespace play
