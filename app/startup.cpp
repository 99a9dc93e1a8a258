#include "app/startup.h"
#include "core/files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/error_screen.h"
#include "app/game_folder.h"
#include "views/screen_settings.h"
#include "core/config.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/audio_output.h"
#include "platform/window.h"

namespace play {

namespace {

constexpr int kUsageExit = 2;
constexpr float kErrorPagePeriod = 12;

// Only `[log] diagnostics` is read: a boolean true or an integer other than 0 asks for it.
void readDevSettings(const std::string& userFolder, Args& args) {
    const auto bytes = core::GameFiles::readFile(core::inFolder(userFolder, "dev.toml"));
    if (!bytes)
        return;
    try {
        const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), "dev.toml");
        const toml::node* node = root.at_path("log.diagnostics").node();
        if (!node)
            return;
        if (const auto flag = core::configFlag(*node))
            args.diagnostics = *flag;
    } catch (const std::exception& e) {
        core::log(2, e.what());
    }
}

// The language the user chose in the options, read without writing anything: the error path
// must not create the options file of a run that never started.
std::string optionsLanguage(const std::string& userFolder) {
    if (userFolder.empty())
        return {};
    const auto bytes = core::GameFiles::readFile(core::inFolder(userFolder, "settings.toml"));
    if (!bytes)
        return {};
    const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), "settings.toml");
    const toml::node* node = root.at_path("game.language").node();
    return node ? core::configText(*node) : std::string();
}

std::string programFolderOf(int argc, const char* const* argv) {
    std::string folder = platform::executableFolder();
    if (folder.empty() && argc > 0 && argv[0])
        folder = core::absolutePath(argv[0]).parent_path().string();
    return folder;
}

}  // namespace

bool parseArgs(int argc, const char* const* argv, Args& args) {
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--game" && hasValue) {
            args.gameFolder = argv[++i];
        } else if (arg == "--window" && hasValue) {
            int width = 0;
            int height = 0;
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
                return false;
            args.width = width;
            args.height = height;
            args.windowed = true;
            ++i;
        } else if (arg == "--settings" && hasValue) {
            args.settingsFolder = argv[++i];
        } else if (arg == "--no-exposure") {
            args.exposure = false;
        } else {
            return false;
        }
    }
    return true;
}

int run(int argc, const char* const* argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::cerr << kUsage << '\n' << std::flush;
        return kUsageExit;
    }
    audio::muted().store(args.muted);

    const std::string userFolder = platform::findSettingsFolder(args.settingsFolder);
    if (!userFolder.empty())
        core::setLogFile(core::inFolder(userFolder, "tarnvale.log"));
    readDevSettings(userFolder, args);

    const std::string programFolder = programFolderOf(argc, argv);
    core::log(1, "Tarnvale 0.1.1 starting: program folder " + programFolder + ", " + std::to_string(argc) +
                     " argument(s)");

    ScreenSettings settings;
    settings.layout43 = args.layout43;
    settings.fontLayout = args.fontLayout;

    // A missing or incomplete game folder throws the problem that main puts on the error screen.
    settings.gameFolder = resolveGameFolder(args.gameFolder, programFolder, false, userFolder);

    core::setLayers({.folder = programFolder, .mods = {}});
    const std::vector<core::GameFiles::ConfigText> flowTexts = core::GameFiles::readConfigLayers("frontend.toml");
    if (flowTexts.empty())
        throw std::runtime_error("no config/frontend.toml next to the executable");
    core::log(1, "user folder: " + userFolder);

    // The front end that reads the flow, and everything started after it, is not part of this
    // build: start-up ends here rather than pretend to run.
    throw std::runtime_error("the front end is not built yet: start-up ends after reading config/frontend.toml");
}

void showStopped(int argc, const char* const* argv, const Problem& problem) {
    Args args;
    parseArgs(argc, argv, args);

    ErrorScreenOptions options;
    options.width = 1280;
    options.height = 720;
    if (args.windowed) {
        options.width = args.width;
        options.height = args.height;
    }
    options.period = kErrorPagePeriod;
    options.pngFolder.clear();
    options.languages.clear();
    options.userFolder = platform::findSettingsFolder(args.settingsFolder);
    try {
        const std::string language = optionsLanguage(options.userFolder);
        if (!language.empty())
            options.languages.push_back(language);
    } catch (const std::exception&) {
    }
    for (const std::string& code : platform::preferredLanguages())
        options.languages.push_back(code);
    showProblem(problem, options);
}

}  // namespace play
