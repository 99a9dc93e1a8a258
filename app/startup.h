// The program's entry and lifetime: the command line, the start-up sequence from the game's files
// to the front end, the main loop's run and the shutdown, and the stand-alone error screen for a
// fatal problem.
#pragma once

#include <functional>
#include <string>

#include "app/problem.h"
#include "menus/options_file.h"
#include "views/options.h"

namespace play {

// The one line printed to the standard error stream for a command line that is not understood.
inline constexpr const char* kUsage = "usage: tarnvale [--game DIR] [--window WxH] [--no-exposure] [--settings DIR]";

// The command line and the wishes that have no option yet, with their starting values.
struct Args {
    std::string gameFolder = {};
    int width = 1280;
    int height = 720;
    bool windowed = false;
    std::string startScreen = "disclaimer";
    std::string captureFolder = {};
    bool driverFlag = false;
    bool opening = true;
    bool muted = false;
    bool diagnostics = false;
    bool layout43 = false;
    bool fontLayout = false;
    bool exposure = true;
    bool rearMirror = false;
    bool liveReflections = false;
    std::string settingsFolder = {};
};

// The smallest window `--window` may ask for.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 240;

// True when every argument was understood; a flag's value is the next argument, whatever it holds.
// Otherwise `fault`, when given, gets one line that names the argument and what is wrong with it
// (an unknown option, a flag without its value, a size that is not WxH or is below the smallest).
bool parseArgs(int argc, const char* const* argv, Args& args, std::string* fault = nullptr);
// The line that refuses a `--window` size larger than the desktop; empty when it fits, when no
// `--window` was given or when the desktop's size is not known.
std::string windowTooLarge(const Args& args, int desktopWidth, int desktopHeight);

// The window start-up opens: the options' size unless `--window` gave one (a size of 0 keeps
// the command line's); full screen only when the options ask for it and no `--window` was given.
struct WindowPlan {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
};
WindowPlan planWindow(const Args& args, const game::Options& options);

// Makes the options' language current, else the game's own, else English. When the first run's
// import took nothing from the game's profile (`madeWithoutProfile`, as loadOptions reports it)
// and the language is not English, the options switch to kilometres and are stored once more.
void settleLanguage(game::Options& options, bool madeWithoutProfile, const std::string& userFolder);
// The options a start runs with (loadOptions, which on a first run assembles and writes them),
// with their language settled; *keptAside (when given) as loadOptions fills it.
game::Options loadStartOptions(const std::string& userFolder, std::vector<tarnvale::KeptFile>* keptAside = nullptr);

// A way into a run from inside the process, for measuring it: called after each presented menu
// frame; false ends the loop as closing the window does.
struct RunHooks {
    std::function<bool()> framePresented;
};

// Starts the program, runs the main loop until the player quits and lets everything go in the
// reverse order. Returns 0 after the loop, 2 after a command-line error (usage printed, nothing
// touched); every failure leaves as an exception, a ProblemError for a missing game folder.
int run(int argc, const char* const* argv, const RunHooks& hooks = {});

// Shows a fatal problem on the error screen, in the user's languages, until it is dismissed.
void showStopped(int argc, const char* const* argv, const Problem& problem);

}  // namespace play
