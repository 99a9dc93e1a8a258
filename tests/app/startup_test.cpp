// Start-up as a user meets it: the real program run with its command line, its user folder and a
// game folder built by the test.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_folder.h"
#include "core/text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ProgramRun;
using testing_support::TempDir;

// The program looks for its own config/ next to itself, so each suite runs a private copy whose
// folder holds exactly what the test puts there.
class StartupTest : public ::testing::Test {
protected:
    // The copy is made once and shared by the whole suite, so a test that adds something beside it
    // has to take it away again, or later tests would start from a different program folder.
    static void SetUpTestSuite() {
        programFolder_ = new TempDir();
        program_ = programFolder_->path() / "tarnvale";
        fs::copy_file(TARNVALE_PROGRAM, program_);
    }
    static void TearDownTestSuite() {
        delete programFolder_;
        programFolder_ = nullptr;
    }

    // Without a display the error screen only logs why it cannot open; with one, the test closes
    // its window as a user would.
    static ProgramResult runTarnvale(const std::vector<std::string>& args, bool withDisplay) {
        ProgramRun run;
        run.program = program_.string();
        run.args = args;
        if (withDisplay) {
            // The error screen stays up until someone closes it, so the closing runs against the
            // live process by its pid. Without it the run could only end by timing out.
            run.whileRunning = [](int pid) { testing_support::closeWindowsOf(pid); };
        } else {
            // Both names are covered because a desktop session may offer X11, Wayland or the two
            // together. With one left in place a window could still open, and nobody would close
            // it.
            run.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        }
        return testing_support::runProgram(run);
    }

    // The run without a display comes first and takes place on every machine; the second mode
    // joins only where a display exists, so a headless machine still tests the logging path.
    static std::vector<bool> displayModes() {
        if (testing_support::haveDisplay())
            return {false, true};
        return {false};
    }

    // Every archive and folder the game-folder check asks for.
    static void makeGameFolder(const TempDir& dir, const std::string& name) {
        // Each archive holds a single one-byte entry, which is enough for start-up to accept the
        // folder and go on to its own configuration.
        for (const char* archive : {"scripts.dat", "ui.dat", "textures.dat", "mesh.dat", "models.dat", "effects.dat",
                                    "carmesh.dat", "cartextures.dat"})
            testing_support::DatWriter().stored("readme.txt", std::string("x")).write(dir, name + "/" + archive);
        for (const char* folder : {"cars", "tracks", "audio", "movies"})
            fs::create_directories(dir.path() / name / folder);
    }

    // A pointer, so that the folder is made when the suite starts and deleted when it ends, not
    // during the program's static initialisation and exit.
    static TempDir* programFolder_;
    static fs::path program_;
};

TempDir* StartupTest::programFolder_ = nullptr;
fs::path StartupTest::program_;

TEST(ParseArgs, FlagsTakeTheNextArgumentAndTheLastValueWins) {
    // Each row lists the arguments after the program name, then the whole expected result, so
    // untouched fields show the defaults: 1280 by 720, not windowed, exposure on. In the third row
    // "--settings" is taken as the value of "--game", which leaves settingsFolder empty. In the
    // last row 640x480 is read first and 1024x768 replaces it, while windowed stays true.
    const struct {
        std::vector<const char*> line;
        std::string gameFolder;
        int width;
        int height;
        bool windowed;
        bool exposure;
        std::string settingsFolder;
    } cases[] = {
        {{}, "", 1280, 720, false, true, ""},
        {{"--window", "800x600"}, "", 800, 600, true, true, ""},
        {{"--game", "--settings"}, "--settings", 1280, 720, false, true, ""},
        {{"--game", "a", "--no-exposure", "--game", "b"}, "b", 1280, 720, false, false, ""},
        {{"--settings", "s", "--window", "640x480", "--window", "1024x768"}, "", 1024, 768, true, true, "s"},
    };
    for (const auto& c : cases) {
        // The first element stands for the program's name, as in a real argv; the row's arguments
        // begin at index 1.
        std::vector<const char*> argv = {"tarnvale"};
        argv.insert(argv.end(), c.line.begin(), c.line.end());
        // The trace shows only the argument count, 1, 3, 3, 6 and 7 for the rows in order, so a
        // trace of 3 fits both the second and the third row.
        SCOPED_TRACE(argv.size());
        play::Args args;
        ASSERT_TRUE(play::parseArgs(static_cast<int>(argv.size()), argv.data(), args));
        EXPECT_EQ(args.gameFolder, c.gameFolder);
        EXPECT_EQ(args.width, c.width);
        EXPECT_EQ(args.height, c.height);
        EXPECT_EQ(args.windowed, c.windowed);
        EXPECT_EQ(args.exposure, c.exposure);
        EXPECT_EQ(args.settingsFolder, c.settingsFolder);
    }
}

TEST_F(StartupTest, MalformedCommandLineSaysWhatIsWrongPrintsUsageAndTouchesNothing) {
    const TempDir dir;
    // Only the path is formed here; the folder is not created. The last three rows name it ahead
    // of their mistake, so finding it afterwards would mean the program acted on "--settings"
    // before it had checked the whole line.
    const std::string settings = (dir.path() / "settings").string();
    const struct {
        std::vector<std::string> line;
        std::string fault;
    } cases[] = {
        {{"--bogus"}, "--bogus is not an option"},
        {{"-w"}, "-w is not an option"},
        {{"--game"}, "--game needs a value after it"},
        {{"--window"}, "--window needs a value after it"},
        {{"--window", "800"}, "--window 800 is not a size such as 1280x720"},
        {{"--window", "x600"}, "--window x600 is not a size such as 1280x720"},
        {{"--window", "0x0"}, "--window 0x0 is smaller than 320x240"},
        {{"--window", "800x-1"}, "--window 800x-1 is smaller than 320x240"},
        {{"--settings"}, "--settings needs a value after it"},
        {{"--settings", settings, "--bogus"}, "--bogus is not an option"},
        {{"--settings", settings, "--window", "800"}, "--window 800 is not a size such as 1280x720"},
        {{"--no-exposure", "--settings", settings, "--game"}, "--game needs a value after it"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.line)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        const ProgramResult result = runTarnvale(c.line, false);
        EXPECT_EQ(result.exitCode, 2);
        // The first line of the error output names the fault and everything after it has to be the
        // usage text exactly, so any extra logging there fails the test.
        const std::size_t end = result.err.find('\n');
        ASSERT_NE(end, std::string::npos);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "begins with" check: the line may go on after the fault.
        EXPECT_EQ(result.err.substr(0, end).rfind("tarnvale: " + c.fault, 0), 0u) << result.err;
        EXPECT_EQ(result.err.substr(end + 1), std::string(play::kUsage) + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(settings));
    }
}

TEST_F(StartupTest, WindowLargerThanTheDisplayIsRefusedByItsArgument) {
    if (!testing_support::haveDisplay())
        GTEST_SKIP() << "no display to compare the size with";
    const TempDir dir;
    const std::string settings = (dir.path() / "settings").string();
    const ProgramResult result = runTarnvale({"--settings", settings, "--window", "99999x99999"}, true);
    EXPECT_EQ(result.exitCode, 2);
    // The display's size inside the parentheses differs between machines, so the text before it
    // and the text from the closing parenthesis on are checked separately.
    EXPECT_EQ(result.err.rfind("tarnvale: --window 99999x99999 is larger than the display (", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(std::string(")\n") + play::kUsage + "\n"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(settings));
}

TEST_F(StartupTest, MissingGameFolderShowsTheProblemAndRemembersNothing) {
    const TempDir dir;
    const std::string missing = (dir.path() / "no-such-game").string();
    // The problem the search gives for that folder is the one the log must hold.
    std::string expected;
    // The search runs inside the test with no user folder, no hints and no registry reader, so a
    // game installed on the machine cannot be found in place of the missing one.
    try {
        play::resolveGameFolder(missing, "", false, {.userFolder = "", .hints = {}, .readRegistry = nullptr});
    } catch (const play::ProblemError& e) {
        expected = e.problem.text();
    }
    // If nothing was thrown the text is still empty, and an empty string is found in any log, so
    // the check on the log below would pass without proving anything.
    ASSERT_FALSE(expected.empty());

    for (const bool withDisplay : displayModes()) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        // Each mode gets its own user folder, so neither the log nor a remembered folder from the
        // first run can decide the second.
        const fs::path settings = dir.path() / (withDisplay ? "user-x" : "user");
        const ProgramResult result = runTarnvale({"--game", missing, "--settings", settings.string()}, withDisplay);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const std::string log = testing_support::readFileText(settings / "tarnvale.log");
        EXPECT_NE(log.find(expected), std::string::npos) << log;
        EXPECT_NE(log.find(missing), std::string::npos);
        // Under a display the screen really opens and the test's close request ends it.
        EXPECT_EQ(log.find("no window for the problem") != std::string::npos, !withDisplay) << log;
        EXPECT_FALSE(fs::exists(settings / "game-folder.txt"));
    }
}

TEST_F(StartupTest, CompleteGameFolderIsRememberedAndStartUpStopsWithoutTheFlow) {
    const TempDir dir;
    makeGameFolder(dir, "Drovik");
    const std::string game = core::absolutePath(dir.path() / "Drovik").string();
    for (const bool withDisplay : displayModes()) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const fs::path settings = dir.path() / (withDisplay ? "user-x" : "user");
        // A broken developer file is only logged.
        dir.write(fs::relative(settings / "dev.toml", dir.path()).string(), "[log\ndiagnostics = ");

        // The private copy has no configuration beside it, so exit code 1 together with that
        // message shows that start-up got past the game folder and the broken "dev.toml".
        ProgramResult result = runTarnvale({"--game", game, "--settings", settings.string()}, withDisplay);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        std::string log = testing_support::readFileText(settings / "tarnvale.log");
        EXPECT_NE(log.find("no config/frontend.toml next to the executable"), std::string::npos) << log;
        std::ifstream remembered(settings / "game-folder.txt");
        std::string line;
        std::getline(remembered, line);
        EXPECT_EQ(line, game);

        // The next start finds the remembered folder by itself.
        result = runTarnvale({"--settings", settings.string()}, withDisplay);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        log = testing_support::readFileText(settings / "tarnvale.log");
        EXPECT_NE(log.find("no config/frontend.toml next to the executable"), std::string::npos) << log;
    }
}

TEST_F(StartupTest, FoldersWhereFilesBelongLetStartUpGoOn) {
    const TempDir dir;
    makeGameFolder(dir, "Drovik");
    const std::string game = core::absolutePath(dir.path() / "Drovik").string();
    const fs::path ownConfig = programFolder_->path() / "config" / "frontend.toml";
    const struct {
        const char* name;
        fs::path folder;  // relative paths lie in the user folder
        bool remembered;  // whether the given game folder is written to "game-folder.txt"
    } cases[] = {
        {"developer settings", "dev.toml", true},
        {"options", "settings.toml", true},
        {"remembered game folder", "game-folder.txt", false},
        {"log", "tarnvale.log", true},
        {"game archive", dir.path() / "Drovik" / "ui.dat", true},
        {"own configuration", ownConfig, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path settings = dir.path() / ("user" + std::to_string(run++));
        const fs::path folder = c.folder.is_absolute() ? c.folder : settings / c.folder;
        // Removing a path that does not exist does nothing, so this is harmless for the other
        // rows. "ui.dat" is not rebuilt afterwards and is still a folder when the last row runs.
        fs::remove(folder);  // the game folder's archive gives way to a folder of its name
        // Missing parents are made too, so for the relative rows the user folder already exists
        // when the program starts.
        fs::create_directories(folder);
        const ProgramResult result = runTarnvale({"--game", game, "--settings", settings.string()}, false);
        // This row's folder lies beside the shared program copy and not in the test's own folder,
        // so it is cleared right after the run, before the next test can meet it.
        if (c.folder == ownConfig)
            fs::remove_all(programFolder_->path() / "config");
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        // The message is looked for in the error output because in the "log" row "tarnvale.log" is
        // itself a folder and cannot be read as a log.
        EXPECT_NE(result.err.find("no config/frontend.toml next to the executable"), std::string::npos) << result.err;
        // A folder is not a regular file, so the "game-folder.txt" row expects false: the program
        // must leave the folder standing there and still go on.
        EXPECT_EQ(fs::is_regular_file(settings / "game-folder.txt"), c.remembered);
    }
}

TEST_F(StartupTest, WithoutAFolderOfItsOwnTheProgramStopsAndSaysSo) {
    const TempDir dir;
    // The system's place for per-user files lies inside a file: it cannot be made.
    dir.write("blocked", std::string("a file where a folder would go"));
    ProgramRun run;
    // The run is put together by hand because it needs its own environment, and it gets no
    // "--settings", which would give the program a folder to use.
    run.program = program_.string();
    // Both variables have to lead into the blocked file: by the XDG convention an unset
    // XDG_DATA_HOME falls back to a folder under HOME, so a usable HOME could offer a way out.
    run.environment = {{"DISPLAY", std::nullopt},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"XDG_DATA_HOME", (dir.path() / "blocked" / "data").string()},
                       {"HOME", (dir.path() / "blocked").string()}};
    const ProgramResult result = testing_support::runProgram(run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("Tarnvale has no folder for your settings"), std::string::npos) << result.err;
    // The program's own folder can be written to here, so this shows that settings are not put
    // beside the executable when the per-user place fails.
    EXPECT_FALSE(fs::exists(programFolder_->path() / "settings.toml"));
}

}  // namespace
