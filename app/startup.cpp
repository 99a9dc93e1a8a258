#include "app/startup.h"
#include "core/files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <iostream>
#include <stdexcept>

#include "app/career_hookup.h"
#include "app/error_screen.h"
#include "app/front_end_hooks.h"
#include "app/game_folder.h"
#include "app/main_loop.h"
#include "core/png.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "menus/options_file.h"
#include "menus/profile_store.h"
#include "platform/controls_loading.h"
#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "ui/flow.h"
#include "ui/ui_screen.h"
#include "views/controls_screen.h"
#include "views/game_numbering.h"
#include "views/music_player.h"
#include "views/prompt_pictures.h"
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


// Runs a clean-up when its scope ends, also while an exception unwinds it.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> action_;
};

// The program's own icon, "data/icon.png" of the base layer; missing or bad, the window keeps
// the system's.
void setWindowIcon(platform::Window& window) {
    const auto bytes = core::GameFiles::readFile(core::inFolder(core::inFolder(core::layers().folder, "data"), "icon.png"));
    if (!bytes)
        return;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;
    if (core::readPng(*bytes, width, height, rgba))
        window.setIcon(static_cast<int>(width), static_cast<int>(height), rgba.data());
}

// The options' language; else English when the game names none; else the game's own.
assets::Language chooseLanguage(const game::Options& options) {
    const std::vector<assets::Language> list = assets::loadLanguages();
    if (!options.language.empty())
        return assets::findLanguage(list, options.language);
    const int gameSetting = tarnvale::gameLanguageSetting();
    if (gameSetting < 0)
        return assets::englishLanguage();
    return assets::findLanguage(list, static_cast<std::int32_t>(gameSetting));
}

}  // namespace

WindowPlan planWindow(const Args& args, const game::Options& options) {
    WindowPlan plan{.width = args.width, .height = args.height, .fullScreen = false};
    if (!args.windowed && options.width > 0 && options.height > 0) {
        plan.width = options.width;
        plan.height = options.height;
    }
    plan.fullScreen = options.fullscreen && !args.windowed;
    return plan;
}

void settleLanguage(game::Options& options, bool madeWithoutProfile, const std::string& userFolder) {
    assets::setLanguage(chooseLanguage(options));
    if (madeWithoutProfile && assets::language().id != "english") {
        options.kph = true;
        tarnvale::saveOptions(userFolder, options);
    }
}

game::Options loadStartOptions(const std::string& userFolder, std::vector<tarnvale::KeptFile>* keptAside) {
    // Set only by a first run that took nothing from the game's profile.
    bool madeWithoutProfile = false;
    game::Options options = tarnvale::loadOptions(userFolder, &madeWithoutProfile, keptAside);
    settleLanguage(options, madeWithoutProfile, userFolder);
    return options;
}

bool parseArgs(int argc, const char* const* argv, Args& args, std::string* fault) {
    const auto refuse = [fault](std::string what) {
        if (fault)
            *fault = "tarnvale: " + std::move(what);
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool flag = arg == "--game" || arg == "--window" || arg == "--settings";
        if (flag && i + 1 >= argc)
            return refuse(arg + " needs a value after it");
        if (arg == "--game") {
            args.gameFolder = argv[++i];
        } else if (arg == "--window") {
            int width = 0;
            int height = 0;
            const std::string size = argv[i + 1];
            if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2)
                return refuse("--window " + size + " is not a size such as 1280x720");
            if (width < kMinWindowWidth || height < kMinWindowHeight)
                return refuse("--window " + size + " is smaller than " + std::to_string(kMinWindowWidth) + "x" +
                              std::to_string(kMinWindowHeight));
            args.width = width;
            args.height = height;
            args.windowed = true;
            ++i;
        } else if (arg == "--settings") {
            args.settingsFolder = argv[++i];
        } else if (arg == "--no-exposure") {
            args.exposure = false;
        } else {
            return refuse(arg + " is not an option");
        }
    }
    return true;
}

std::string windowTooLarge(const Args& args, int desktopWidth, int desktopHeight) {
    if (!args.windowed || desktopWidth <= 0 || desktopHeight <= 0 ||
        (args.width <= desktopWidth && args.height <= desktopHeight))
        return {};
    return "tarnvale: --window " + std::to_string(args.width) + "x" + std::to_string(args.height) +
           " is larger than the display (" + std::to_string(desktopWidth) + "x" + std::to_string(desktopHeight) + ")";
}

int run(int argc, const char* const* argv, const RunHooks& runHooks) {
    Args args;
    std::string fault;
    if (parseArgs(argc, argv, args, &fault)) {
        // A window the display cannot show would only fail later, as a graphics error.
        int desktopWidth = 0;
        int desktopHeight = 0;
        if (args.windowed && platform::desktopSize(desktopWidth, desktopHeight))
            fault = windowTooLarge(args, desktopWidth, desktopHeight);
    }
    if (!fault.empty()) {
        std::cerr << fault << '\n' << kUsage << '\n' << std::flush;
        return kUsageExit;
    }
    audio::muted().store(args.muted);

    const std::string userFolder = platform::findSettingsFolder(args.settingsFolder);
    // Without a folder of the player's own, the settings and profiles would land wherever the
    // program happened to be started: it stops and says so instead.
    if (userFolder.empty())
        throw ProblemError(noUserFolderProblem());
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
    frontend::Flow flow;
    const std::vector<core::GameFiles::ConfigText> flowTexts = core::GameFiles::readConfigLayers("frontend.toml");
    if (flowTexts.empty())
        throw std::runtime_error("no config/frontend.toml next to the executable");
    for (const core::GameFiles::ConfigText& text : flowTexts)
        flow.add(text.text, text.source);
    core::log(1, "user folder: " + userFolder);

    // Player files that could not be read (the settings file, and on a first run the game's
    // profile files the import reads) are told of once the menus are up.
    std::vector<tarnvale::KeptFile> keptAtStart;
    game::Options options = loadStartOptions(userFolder, &keptAtStart);

    const WindowPlan plan = planWindow(args, options);
    args.width = plan.width;
    args.height = plan.height;
    std::unique_ptr<platform::Window> window = platform::createWindow("Tarnvale", args.width, args.height,
                                                                      plan.fullScreen);
    setWindowIcon(*window);
    if (plan.fullScreen) {
        int width = 0;
        int height = 0;
        window->pixelSize(width, height);
        if (width > 0 && height > 0) {
            args.width = width;
            args.height = height;
        }
    }
    settings.width = args.width;
    settings.height = args.height;
    settings.widescreen = options.widescreen;

    std::unique_ptr<gfx::Device> device = gfx::createDevice(*window);
    core::GameFiles gameFiles(settings.gameFolder);
    gameFiles.mount("scripts.dat");

    std::vector<std::string> lines = assets::readGameText(gameFiles);
    // The names the game's files carry, found once; what is not found is logged here, at start.
    settings.names = findGameNames(settings.gameFolder, lines, flow);
    // The cars and routes numbered from the game's files, below every layer's lists, for every
    // page that reads them.
    useFoundNumbering(settings.names, lines);
    std::vector<input::ActionMap> maps =
        input::loadControls(gameFiles, input::userControlsFile({}, userFolder), assets::language().letter);
    input::Actions menuActions(maps, "UI", input::Seat{.keyboard = true, .gamepad = 0, .joysticks = true});
    input::PromptDeviceTracker tracker;

    std::unique_ptr<PromptPictures> prompts;
    rebuildPromptPictures(prompts, gameFiles, options, userFolder, programFolder);
    // The lookup reads the current pictures and device at each call; it goes before them.
    scene::UiScreen::setPromptPictures([&prompts, &tracker](const std::string& name) {
        return prompts ? prompts->picture(name, tracker.device) : std::string();
    });
    const ScopeExit promptLookup([] { scene::UiScreen::setPromptPictures({}); });

    auto controls = std::make_unique<ControlsScreen>(gameFiles, userFolder, window->devices(), lines,
                                                     options.controlsPreset);
    // A failed save is shown in the menus (once the front end exists), as a failed career save is.
    tarnvale::FrontEnd* frontEndShown = nullptr;
    const auto saveTheOptions = [&userFolder, &options, &frontEndShown] {
        if (!tarnvale::saveOptions(userFolder, options) && frontEndShown)
            frontEndShown->optionsNotSaved();
    };
    tarnvale::FrontEnd frontEnd(*device, settings, std::move(flow), lines, args.startScreen, options, saveTheOptions);
    frontEndShown = &frontEnd;
    const ScopeExit frontEndGone([&frontEndShown] { frontEndShown = nullptr; });
    frontEnd.setControls(std::move(controls));
    frontEnd.setPromptPad(tracker.device.pad);

    int desktopWidth = 0;
    int desktopHeight = 0;
    platform::desktopSize(desktopWidth, desktopHeight);
    frontEnd.setDesktopSize(desktopWidth, desktopHeight);
    frontEnd.setDisplayHook([&window, &args, &settings](const game::Options& chosen) {
        applyDisplay(*window, chosen, args, settings);
    });
    frontEnd.setLanguages(assets::installedLanguages(gameFiles));

    tarnvale::ProfileStore store(userFolder);
    // The store refers to the front end, which it goes before.
    tellKeptFiles(frontEnd, store, keptAtStart);
    std::string currentProfile = startingProfile(options, store);
    ShellProfile shellProfile{.userFolder = userFolder, .options = options, .store = store, .current = currentProfile};
    // The hooks refer to the store and the current name: they go before them, also on unwinding.
    const ScopeExit hooks([&frontEnd] {
        frontEnd.setProfiles({}, {});
        frontEnd.setRecordsPath(nullptr);
        frontEnd.setArcadeWriter(nullptr);
        frontEnd.setArcadeKeeper(nullptr);
        frontEnd.setDisplayHook(nullptr);
    });
    connectArcadeSaves(frontEnd, shellProfile);
    frontEnd.setProfiles(
        makeProfileActions(shellProfile, frontEndArcadeLoader(frontEnd), [&frontEnd] { frontEnd.optionsNotSaved(); }),
        currentProfile);
    frontEnd.setRecordsPath([&store] { return store.recordsPath(); });
    installCareer(frontEnd, makeCareerProfile(shellProfile));
    // The career keeps the profile's hooks: it goes before the store and the profile do.
    const ScopeExit careerGone([&frontEnd] { frontEnd.setCareer(nullptr); });

    MusicPlayer music(settings.gameFolder);
    music.setPlaylist(options.soundtracksOff);
    frontEnd.setMusicPlayer(&music);
    const ScopeExit musicHandOff([&frontEnd] { frontEnd.setMusicPlayer(nullptr); });

    MainLoop loop{.args = args,
                  .programFolder = programFolder,
                  .settings = settings,
                  .userFolder = userFolder,
                  .options = options,
                  .window = *window,
                  .device = *device,
                  .gameFiles = gameFiles,
                  .menuActions = menuActions,
                  .tracker = tracker,
                  .prompts = prompts,
                  .frontEnd = frontEnd,
                  .store = store,
                  .currentProfile = currentProfile,
                  .music = music,
                  .saveOptions = saveTheOptions,
                  .framePresented = runHooks.framePresented};
    runMainLoop(loop);
    return 0;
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
