// What the shell hands the front end and the career: the profile actions over a real profile
// store, the career's profile hooks, the profile current at start-up, the display hook and the
// window start-up opens.
#include "app/front_end_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "gamedata/save_set.h"
#include "menus/options_file.h"
#include "menus/profile_files.h"
#include "platform/window.h"
#include "tests/support/game_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_window.h"
#include "tests/support/wine_registry.h"

namespace {

using testing_support::TempDir;

// A profile store in a fresh user folder with the named own profiles.
struct HookShell {
    // Each named profile gets the crew "crew" and the same two numbers. A failed create is only
    // recorded, because a constructor cannot leave early the way ASSERT needs to.
    explicit HookShell(const std::vector<std::string>& profiles) : store(userFolder) {
        for (const std::string& name : profiles)
            EXPECT_TRUE(store.create({name, "crew", 1, 2}, {})) << name;
    }

    // Members are initialised in declaration order, and the later ones are built from the earlier:
    // userFolder from dir, store from userFolder, shell from the four before it, actions from
    // shell. Moving a dependent member up would use something not yet constructed.
    TempDir dir;
    // The trailing slash is needed: file names are appended straight to this string, as in
    // userFolder + "settings.toml".
    std::string userFolder = dir.path().string() + "/";
    game::Options options;
    tarnvale::ProfileStore store;
    std::string current;
    // The shell refers to options, store and current, so what the actions change through it shows
    // in the fields here, and the tests read those.
    play::ShellProfile shell{.userFolder = userFolder, .options = options, .store = store, .current = current};
    // What each profile made current handed the front end of its arcade section.
    std::vector<play::ArcadeSection> loaded;
    // The callback holds this, so a HookShell must stay where it was constructed; a copy's actions
    // would still fill the first object's loaded.
    tarnvale::FrontEnd::ProfileActions actions =
        play::makeProfileActions(shell, [this](const play::ArcadeSection& section) { loaded.push_back(section); });

    // Reads the options file again from disk, so a test can tell a stored profile name from one
    // changed only in memory.
    std::string storedProfile() const { return tarnvale::loadOptions(userFolder, nullptr).profile; }
};

// A lone profile is taken without being named. With two, the options decide: with no name none is
// current, and with "Bo" named it is Bo.
TEST(ShellProfile, OneProfileAndNoneNamedIsCurrentTwoAreNot) {
    game::Options named;
    named.profile = "Bo";
    const struct {
        std::vector<std::string> profiles;
        // A reference, so named has to outlive the table. The game::Options{} temporaries last as
        // long as the array because the rows are brace-initialised aggregates.
        const game::Options& options;
        std::string current;
    } cases[] = {
        {{}, game::Options{}, ""},
        {{"Ann"}, game::Options{}, "Ann"},
        {{"Ann", "Bo"}, game::Options{}, ""},
        {{"Ann", "Bo"}, named, "Bo"},
    };
    for (const auto& c : cases) {
        // A new store for each row, as leftover profiles would change how many the next row has.
        HookShell shell(c.profiles);
        EXPECT_EQ(play::startingProfile(c.options, shell.store), c.current) << c.profiles.size();
    }
}

TEST(ShellProfile, SelectingAndCreatingMakeTheProfileCurrentAndStoreIt) {
    HookShell shell({"Ann"});
    // A name the store does not have must fail without side effects: nothing becomes current and
    // no arcade section is handed over.
    EXPECT_FALSE(shell.actions.select("Nobody"));
    EXPECT_EQ(shell.current, "");
    EXPECT_TRUE(shell.loaded.empty());

    ASSERT_TRUE(shell.actions.select("Ann"));
    EXPECT_EQ(shell.current, "Ann");
    EXPECT_EQ(shell.storedProfile(), "Ann");

    ASSERT_TRUE(shell.actions.create("Cy", "Owls", 3, 1, {}));
    EXPECT_EQ(shell.current, "Cy");
    EXPECT_EQ(shell.storedProfile(), "Cy");
    // One entry from selecting Ann and one from creating Cy; the failed select added none. It is
    // an ASSERT because the next line indexes both entries.
    ASSERT_EQ(shell.loaded.size(), 2u);
    // The newly created profile hands over a save as well, though the test wrote no arcade section
    // for it.
    EXPECT_TRUE(shell.loaded[0].save && shell.loaded[1].save);
    EXPECT_TRUE(shell.actions.exists("Cy"));
    EXPECT_EQ(shell.actions.names(), (std::vector<std::string>{"Ann", "Cy"}));

    // A profile of the name in other letter case replaces it and is current.
    ASSERT_TRUE(shell.actions.create("ann", "Owls", 3, 1, {}));
    // The current name takes the spelling given to create, not that of the profile it replaced,
    // and the list still holds two names rather than three.
    EXPECT_EQ(shell.current, "ann");
    EXPECT_EQ(shell.actions.names(), (std::vector<std::string>{"Cy", "ann"}));
}

// A profile whose arcade section is missing or does not read is chosen as start-up takes it,
// with fresh arcade progress; only a save container that does not read is refused.
TEST(ShellProfile, AProfileIsChosenWhateverItsArcadeSectionHoldsButNotWithAContainerThatDoesNotRead) {
    namespace fs = std::filesystem;
    // One way of spoiling Ann's files while Bo is current, with the expected answer of select and
    // the expected unreadable flag. The flag tells a section that is present but does not read
    // from one that is absent; a refused profile hands over no section, so there it is not
    // checked.
    struct Case {
        const char* what;
        std::function<void(HookShell&)> damage;
        bool chosen;
        bool unreadable;
    };
    // The cases below capture this by reference, so it must outlive them. It dereferences the
    // result of find, so Ann has to exist when it is called.
    const auto container = [](HookShell& shell) { return shell.store.find("Ann")->folder / tarnvale::kContainerFile; };
    const Case cases[] = {
        {"a 7-byte arcade section",
         [](HookShell& shell) {
             // Written through the store, so the container stays well formed and only the
             // section's contents are bad.
             ASSERT_TRUE(shell.store.writeSection("Ann", tarnvale::kArcadeSection, std::vector<unsigned char>(7, 1)));
         },
         true, true},
        {"no arcade section",
         [&](HookShell& shell) {
             // The container is decoded, loses this one entry and is encoded again, so the other
             // sections stay as they were.
             assets::SaveSet sections = *shell.store.read("Ann");
             sections.erase(tarnvale::kArcadeSection);
             shell.dir.write(fs::relative(container(shell), shell.dir.path()).string(), assets::writeSaveSet(sections));
         },
         true, false},
        {"a container that does not read",
         [&](HookShell& shell) {
             // Overwrites the whole container, so none of its sections can be reached. The path is
             // made relative because TempDir's write takes paths below its own root.
             shell.dir.write(fs::relative(container(shell), shell.dir.path()).string(), std::string("not a container"));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookShell shell({"Ann", "Bo"});
        // The career goes in before the damage and is read back at the end, to show that a bad
        // arcade section does not cost the player the career.
        ASSERT_TRUE(shell.store.writeCareer("Ann", {1, 2, 3}));
        // With Bo current first, a refused select has a profile to stay on, which an empty name
        // would not show as clearly.
        ASSERT_TRUE(shell.actions.select("Bo"));
        // An ASSERT that fails inside damage leaves only the lambda, so the rest of the case still
        // runs.
        c.damage(shell);
        // Drops the entry that selecting Bo added, so the counts below are Ann's alone.
        shell.loaded.clear();
        EXPECT_EQ(shell.actions.select("Ann"), c.chosen);
        // The name in use, the options in memory and the options on disk must agree whether the
        // choice succeeded or was refused.
        EXPECT_EQ(shell.current, c.chosen ? "Ann" : "Bo");
        EXPECT_EQ(shell.options.profile, shell.current);
        EXPECT_EQ(shell.storedProfile(), shell.current);
        if (!c.chosen) {
            EXPECT_TRUE(shell.loaded.empty()) << "the front end's progress as it was";
            continue;
        }
        EXPECT_EQ(shell.loaded.size(), 1u);
        // The size check above does not stop the test, so this guards the indexing while letting
        // the remaining cases run.
        if (shell.loaded.size() == 1) {
            EXPECT_FALSE(shell.loaded[0].save) << "fresh progress";
            EXPECT_EQ(shell.loaded[0].unreadable, c.unreadable);
        }
        EXPECT_EQ(play::makeCareerProfile(shell.shell).readCareer(), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

TEST(ShellProfile, RemovingTheCurrentProfileInOtherCaseClearsItAnotherChangesNothing) {
    HookShell shell({"Ann", "Bo"});
    ASSERT_TRUE(shell.actions.select("Ann"));
    ASSERT_TRUE(shell.actions.remove("Bo"));
    EXPECT_EQ(shell.current, "Ann");
    EXPECT_EQ(shell.options.profile, "Ann");
    EXPECT_EQ(shell.storedProfile(), "Ann");

    // Removal matches names without regard to letter case, and the current name must be cleared by
    // the same rule, or it would go on naming a profile that is gone.
    ASSERT_TRUE(shell.actions.remove("aNN"));
    EXPECT_EQ(shell.current, "");
    EXPECT_EQ(shell.options.profile, "");
    EXPECT_EQ(shell.storedProfile(), "");
}

TEST(ShellProfile, AProfileChangeWhoseOptionsCannotBeStoredIsReported) {
    HookShell shell({"Ann"});
    std::filesystem::create_directories(shell.userFolder + "settings.toml");  // a folder: no save
    int notSaved = 0;
    // Separate actions over the same shell, since those HookShell makes are given no callback for
    // a failed store.
    const tarnvale::FrontEnd::ProfileActions actions = play::makeProfileActions(
        shell.shell, [](const play::ArcadeSection&) {}, [&notSaved] { ++notSaved; });
    ASSERT_TRUE(actions.select("Ann"));
    EXPECT_EQ(shell.current, "Ann") << "the profile is current all the same";
    EXPECT_EQ(notSaved, 1);
    ASSERT_TRUE(actions.create("Cy", "Owls", 3, 1, {}));
    // Cy is current since the create, so removing it changes the options too. Select, create and
    // remove each fail to store once, which makes three reports, yet each still returns true.
    ASSERT_TRUE(actions.remove("Cy"));
    EXPECT_EQ(notSaved, 3);
}

TEST(CareerProfile, WithoutAProfileNothingIsReadOrWritten) {
    HookShell shell({"Ann"});
    // Made while no profile is current and used again after Ann is selected: the hooks must look
    // up the current profile at each call, not keep the one they were made with.
    const tarnvale::CareerProfileHooks career = play::makeCareerProfile(shell.shell);
    const std::vector<std::uint8_t> bytes(68, 1);
    EXPECT_EQ(career.playerName(), "Player");
    EXPECT_FALSE(career.readCareer());
    EXPECT_FALSE(career.readCrewScheme());
    EXPECT_FALSE(career.writeCareer(bytes));
    EXPECT_FALSE(career.writeCrewScheme(bytes));
    // The store still answers for the crew of no profile.
    EXPECT_EQ(career.crew().name, shell.store.crew("").name);

    ASSERT_TRUE(shell.actions.select("Ann"));
    EXPECT_EQ(career.playerName(), "Ann");
    EXPECT_EQ(career.crew().name, "crew");
    ASSERT_TRUE(career.writeCareer(bytes));
    EXPECT_EQ(career.readCareer(), bytes);
    ASSERT_TRUE(career.writeCrewScheme(bytes));
    EXPECT_EQ(career.readCrewScheme(), bytes);
}

// A window that reports the pixel size the test gives and remembers the display asked for.
class SizedWindow : public testing_support::TestWindow {
public:
    void pixelSize(int& width, int& height) const override {
        width = pixelWidth;
        height = pixelHeight;
    }
    // Records the request but leaves the pixel size alone, so the hook sees the row's size whether
    // it asks before or after this call.
    void setDisplay(int width, int height, bool fullscreen) override {
        asked = {width, height};
        askedFull = fullscreen;
    }
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::pair<int, int> asked;
    bool askedFull = false;
};

// A windowed row ignores the pixel size, and a zero width or height takes its own default, so
// 0x900 gives 1280x900. Full screen takes the pixel size only when both parts are above zero: with
// 0x1080 reported the 1080 is dropped as well, and the result is 1280x720.
TEST(DisplayHook, SizesFromTheOptionsOrTheFullScreenWindow) {
    const struct {
        int width, height;
        bool fullscreen;
        int pixelWidth, pixelHeight;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {0, 0, false, 1920, 1080, 1280, 720},
        {0, 900, false, 0, 0, 1280, 900},
        {1024, 768, false, 1920, 1080, 1024, 768},
        {1024, 768, true, 1920, 1080, 1920, 1080},
        {1024, 768, true, 0, 0, 1024, 768},  // no pixel size reported
        {0, 0, true, 0, 1080, 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.fullscreen ? " full" : ""));
        SizedWindow window;
        window.pixelWidth = c.pixelWidth;
        window.pixelHeight = c.pixelHeight;
        game::Options options;
        options.width = c.width;
        options.height = c.height;
        options.fullscreen = c.fullscreen;
        // Opposite to the value settings starts with, so the last check passes only if the hook
        // copies the option across.
        options.widescreen = false;
        play::Args args;
        play::ScreenSettings settings;
        settings.widescreen = true;
        play::applyDisplay(window, options, args, settings);
        // The window is asked for the options' size even in full screen; only args and settings
        // follow the pixels. The fourth row asks for 1024x768 and ends with 1920x1080.
        EXPECT_EQ(window.asked, (std::pair{c.width > 0 ? c.width : 1280, c.height > 0 ? c.height : 720}));
        EXPECT_EQ(window.askedFull, c.fullscreen);
        EXPECT_EQ(args.width, c.expectedWidth);
        EXPECT_EQ(args.height, c.expectedHeight);
        EXPECT_EQ(settings.width, c.expectedWidth);
        EXPECT_EQ(settings.height, c.expectedHeight);
        EXPECT_FALSE(settings.widescreen);
    }
}

// Unlike the display hook, a zero in either dimension drops both: 0x600 plans 1280x720, not
// 1280x600. A size from the command line wins over the options and turns full screen off.
TEST(WindowPlan, CommandLineSizeIsNeverFullScreenAndASizeOfZeroKeepsTheDefault) {
    const struct {
        int width, height;
        bool fullscreen;
        const char* window;  // --window, or null
        play::WindowPlan expected;
    } cases[] = {
        {0, 0, false, nullptr, {1280, 720, false}},
        {0, 600, true, nullptr, {1280, 720, true}},
        {1024, 768, false, nullptr, {1024, 768, false}},
        {1024, 768, true, "800x600", {800, 600, false}},
        {0, 0, true, "800x600", {800, 600, false}},
    };
    for (const auto& c : cases) {
        play::Args args;
        std::vector<const char*> argv = {"tarnvale"};
        if (c.window) {
            argv.push_back("--window");
            argv.push_back(c.window);
        }
        // The size goes through the real argument parser, so the plan sees it just as the program
        // would receive it.
        ASSERT_TRUE(play::parseArgs(static_cast<int>(argv.size()), argv.data(), args));
        game::Options options;
        options.width = c.width;
        options.height = c.height;
        options.fullscreen = c.fullscreen;
        const play::WindowPlan plan = play::planWindow(args, options);
        EXPECT_EQ(plan.width, c.expected.width);
        EXPECT_EQ(plan.height, c.expected.height);
        EXPECT_EQ(plan.fullScreen, c.expected.fullScreen);
    }
}

TEST(SettleLanguage, AFirstRunInAnotherLanguageStoresTheOptionsWithKilometres) {
    const TempDir dir;
    dir.write("program/config/languages.toml", R"([[language]]
id = "english"
[[language]]
id = "french"
letter = "f"
)");
    // The layers must be set before the language is settled, since the list of known languages is
    // read from this program folder's config.
    core::setLayers({.folder = (dir.path() / "program").string(), .mods = {}});
    const struct {
        const char* language;
        bool firstRun;
        std::string current;
        bool stored;
    } cases[] = {
        {"french", true, "french", true},
        {"french", false, "french", false},
        {"english", true, "english", false},
        {"klingon", true, "english", false},  // not a language of the list
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.firstRun ? ", first run" : ""));
        // Each row has its own folder, user0 to user3; a shared one would keep the first row's
        // settings.toml and make the later existence checks pass or fail wrongly.
        const std::string userFolder = (dir.path() / ("user" + std::to_string(run++))).string() + "/";
        game::Options options;
        options.language = c.language;
        play::settleLanguage(options, c.firstRun, userFolder);
        EXPECT_EQ(assets::language().id, c.current);
        // Kilometres and a stored file go together: both are expected only for a first run that
        // settles on a language other than English. An unknown language falls back to English and
        // so stores nothing.
        EXPECT_EQ(options.kph, c.stored);
        EXPECT_EQ(std::filesystem::exists(userFolder + "settings.toml"), c.stored);
        if (c.stored) {
            // Read back from disk to show that the unit was set before the options were written,
            // not after.
            EXPECT_TRUE(tarnvale::loadOptions(userFolder, nullptr).kph);
        }
    }
    // The language and the layers belong to the whole process, so they are put back for the tests
    // that follow.
    assets::setLanguage(assets::englishLanguage());
    core::setLayers({});
}

TEST(StartOptions, AnotherLanguageGivesKilometresOnlyWhenTheGamesProfileGaveNoUnit) {
    const TempDir dir;
    dir.write("program/config/languages.toml", std::string("[[language]]\nid = \"english\"\n[[language]]\n"
                                                           "id = \"french\"\nletter = \"f\"\n"));
    // The defaults file is named after the platform the test runs on, and makes French the
    // language of a user folder that has no settings yet.
    dir.write("program/config/defaults/" + platform::target() + ".toml",
              std::string("[game]\nlanguage = \"french\"\n"));
    core::setLayers({.folder = (dir.path() / "program").string(), .mods = {}});
    // Nothing of the machine's own game is seen.
    const testing_support::EnvironmentScope appData{"APPDATA", std::nullopt};
    std::filesystem::create_directories(dir.path() / "prefix");
    const testing_support::WinePrefixScope wine{dir.path() / "prefix"};
    for (const bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile ? "the game's profile says miles" : "no game profile");
        const std::string userFolder = (dir.path() / (withProfile ? "with" : "without")).string() + "/";
        if (withProfile) {
            // The profile has to be on disk before the start options are loaded, because its unit
            // is taken from there.
            const tarnvale::ProfileStore store(userFolder);
            ASSERT_TRUE(store.create({"Ann", "crew", 1, 2}, {}));
            testing_support::GameSettingsFixture miles;
            miles.units = 1;
            ASSERT_TRUE(store.writeSection("Ann", "settings.dat", testing_support::gameSettingsSection(miles)));
        }
        const game::Options options = play::loadStartOptions(userFolder);
        EXPECT_EQ(assets::language().id, "french");
        // The language is French both times, so only the profile's unit can make the difference:
        // without a profile kilometres are chosen, with one that says miles they are not.
        EXPECT_EQ(options.kph, !withProfile);
        EXPECT_EQ(tarnvale::loadOptions(userFolder, nullptr).kph, !withProfile) << "as stored";
    }
    assets::setLanguage(assets::englishLanguage());
    core::setLayers({});
}

}  // namespace
