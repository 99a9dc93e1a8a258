/*
 * Checks how play::resolveGameFolder picks a game folder and what it reports when it can't. Each
 * test builds folders in its own temporary directory, passes a given folder, the program's own
 * folder and a GameFolderSources, then compares the returned path or the thrown Problem. The
 * candidates are tried in a fixed order: remembered, own, hints, registry path, uninstall entry. A
 * folder with scripts.dat is taken as the game and then checked for completeness; one without it
 * is passed over. State carries between calls only through game-folder.txt in the user folder, so
 * tests that share that folder depend on call order.
 */
#include "app/game_folder.h"

#include "app/problem.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using play::GameFolderSources;
using play::GameRegistry;
using play::Problem;
using testing_support::readFileText;
using testing_support::TempDir;

const char* const kArchives[] = {"scripts.dat", "ui.dat",     "textures.dat", "mesh.dat",
                                 "models.dat",  "effects.dat", "carmesh.dat",  "cartextures.dat"};

// A game folder holding every required archive and folder except those named in `omit`.
fs::path makeGameFolder(const fs::path& folder, const std::set<std::string>& omit = {}) {
    fs::create_directories(folder);
    // Three bytes are enough as content, because the search looks at names and does not read the
    // archives. Names in `omit` must match these spellings exactly, including lower case.
    for (const char* name : kArchives)
        if (!omit.count(name))
            std::ofstream(folder / name) << "DAT";
    for (const char* name : {"cars", "tracks", "audio", "movies"})
        if (!omit.count(name))
            fs::create_directories(folder / name);
    return folder;
}

// Builds the sources from fixed values, so a test does not depend on the machine's real registry
// or user folder. The user folder is passed with its trailing slash, but an empty one stays empty:
// adding the slash would turn "no user folder" into the root folder "/".
GameFolderSources sources(const fs::path& userFolder, GameRegistry registry = {},
                          std::vector<std::string> hints = {}) {
    // The lambda holds its own copy of the registry, so the returned sources stay valid after the
    // argument is gone.
    return {userFolder.empty() ? std::string() : userFolder.string() + "/", std::move(hints),
            [registry] { return registry; }};
}

// Runs a search that is expected to fail and hands back a copy of its Problem. If nothing is
// thrown, the test is marked failed but goes on with an empty Problem, which is why callers assert
// a list's size before indexing into it. Other exception types pass through to GoogleTest.
Problem problemOf(const std::function<void()>& search) {
    try {
        search();
    } catch (const play::ProblemError& e) {
        return e.problem;
    }
    ADD_FAILURE() << "no problem was thrown";
    return {};
}

// The expected texts in these tests are English, so this relies on English being the first of the
// error languages.
std::string english(const play::Message& message) {
    return play::formatMessage(message, play::errorLanguages().front());
}

// Joins each place with its verdict, as in "place_own=verdict_no_scripts", so one comparison
// covers number, order and verdicts. Folders are left out because they vary with the temporary
// directory.
std::vector<std::string> placeKeys(const Problem& problem) {
    std::vector<std::string> keys;
    for (const auto& place : problem.places)
        keys.push_back(place.place.key + "=" + place.verdict.key);
    return keys;
}

TEST(GameFolder, GivenCompleteFolderIsNormalisedRememberedAndFoundLater) {
    TempDir dir;
    const fs::path game = makeGameFolder(dir.path() / "Drovik");
    fs::create_directories(dir.path() / "user");
    const std::string found =
        play::resolveGameFolder((dir.path() / "user" / ".." / "Drovik" / ".").string(), "", false, sources(dir.path() / "user"));
    // The given path ends in "Drovik/.", and normalising removes the dot but keeps the separator
    // before it, hence the trailing slash here. Tests that pass a path without one get it back
    // without one.
    EXPECT_EQ(found, (dir.path() / "Drovik" / "").string());
    EXPECT_EQ(readFileText(dir.path() / "user" / "game-folder.txt"), found + "\n");

    // Without --game the remembered folder comes first, before the program's own folder.
    const fs::path own = makeGameFolder(dir.path() / "own");
    EXPECT_EQ(play::resolveGameFolder("", own.string(), false, sources(dir.path() / "user")), found);
}

// A complete own folder is on offer in both cases, yet the search fails: a folder given explicitly
// is never replaced by another candidate, and the report lists that folder alone.
TEST(GameFolder, GivenFolderThatIsNotTheGameNamesOnlyIt) {
    TempDir dir;
    fs::create_directories(dir.path() / "user");
    fs::create_directories(dir.path() / "empty");
    const struct {
        std::string folder;
        const char* verdict;
    } cases[] = {{(dir.path() / "missing").string(), "verdict_no_folder"},
                 {(dir.path() / "empty").string(), "verdict_no_scripts"}};
    for (const auto& c : cases) {
        const Problem problem = problemOf([&] {
            play::resolveGameFolder(c.folder, makeGameFolder(dir.path() / "own").string(), false,
                                    sources(dir.path() / "user"));
        });
        EXPECT_EQ(problem.title.key, "title_not_found");
        ASSERT_EQ(problem.what.size(), 1u);
        EXPECT_EQ(problem.what[0].key, "what_given");
        ASSERT_EQ(problem.places.size(), 1u);
        EXPECT_EQ(problem.places[0].place.key, "place_given");
        EXPECT_EQ(problem.places[0].folder, c.folder);
        EXPECT_EQ(problem.places[0].verdict.key, c.verdict);
        EXPECT_EQ(problem.todo.size(), 3u);
    }
    // A rejected folder must not be remembered, or the next start without --game would try it
    // first.
    EXPECT_FALSE(fs::exists(dir.path() / "user" / "game-folder.txt"));
}

TEST(GameFolder, EntriesOfAnyKindAndLetterCaseCount) {
    TempDir dir;
    // "scripts.dat" as a folder passes the verdict, an archive present as a folder passes the
    // check, and names copied from Windows in capitals are found.
    const fs::path game = makeGameFolder(dir.path() / "game", {"scripts.dat", "ui.dat", "cars"});
    // The lower-case originals were omitted above, so on a case-sensitive file system only these
    // variants can satisfy the check.
    fs::create_directories(game / "scripts.dat");
    fs::create_directories(game / "UI.DAT");
    fs::create_directories(game / "Cars");
    EXPECT_EQ(play::resolveGameFolder(game.string(), "", false, sources({})), game.string());
}

TEST(GameFolder, IncompleteFolderListsMissingItemsInTableOrder) {
    TempDir dir;
    const fs::path game = makeGameFolder(dir.path() / "game", {"tracks", "carmesh.dat", "ui.dat"});
    fs::remove_all(game / "cars");
    // The leniency towards archives does not work in reverse: a plain file named like a required
    // folder counts as missing.
    std::ofstream(game / "cars") << "a file where a folder belongs";
    const Problem problem = problemOf([&] { play::resolveGameFolder(game.string(), "", false, sources({})); });
    EXPECT_EQ(problem.title.key, "title_incomplete");
    ASSERT_EQ(problem.what.size(), 1u);
    // The order comes from the checker's table, archives before folders, and not from the order in
    // which the items were omitted.
    EXPECT_EQ(english(problem.what[0]),
              "Drovik was found in " + game.string() +
                  ", but these files are missing there: ui.dat, carmesh.dat, cars (folder), tracks (folder)");
    ASSERT_EQ(problem.places.size(), 1u);
    EXPECT_EQ(problem.places[0].place.key, "place_given");
    EXPECT_EQ(problem.places[0].folder, game.string());
    EXPECT_EQ(english(problem.places[0].verdict), "missing ui.dat, carmesh.dat, cars (folder), tracks (folder)");
    ASSERT_EQ(problem.todo.size(), 4u);
    EXPECT_EQ(problem.todo[0].key, "todo_copy_missing");
    EXPECT_EQ(problem.todo[0].args[0].text, game.string());
    EXPECT_EQ(problem.todo[1].key, "todo_desktop_put");
}

TEST(GameFolder, TestingListsEveryCandidateInOrder) {
    TempDir dir;
    const fs::path game = makeGameFolder(dir.path() / "game");
    // With the testing flag set, even the complete game folder is refused, which forces the full
    // list of candidates into the report.
    const Problem problem = problemOf([&] {
        play::resolveGameFolder("", game.string(), true,
                                sources({}, {.appPath = game.string()}, {"/hint/one", "/hint/two"}));
    });
    EXPECT_EQ(problem.title.key, "title_not_found");
    EXPECT_EQ(problem.what[0].key, "what_searched");
    EXPECT_EQ(placeKeys(problem),
              (std::vector<std::string>{"place_remembered=verdict_testing", "place_own=verdict_testing",
                                        "place_system=verdict_testing", "place_system=verdict_testing",
                                        "place_registry=verdict_testing", "place_uninstall=verdict_testing"}));
    // The first entry is empty because there is no user folder, the last because the registry has
    // no install location. The own folder and the registry path are the same folder and are still
    // listed separately.
    const std::vector<std::string> folders = {"", game.string(), "/hint/one", "/hint/two", game.string(), ""};
    for (std::size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(problem.places[i].folder, folders[i]) << i;
    // With hints the advice is to copy the game into the first one.
    ASSERT_EQ(problem.todo.size(), 2u);
    EXPECT_EQ(problem.todo[0].key, "todo_console_copy");
    EXPECT_EQ(problem.todo[0].args[0].text, "/hint/one");
    EXPECT_EQ(problem.todo[1].key, "todo_console_own");
    // A place without a folder is printed as "(none)".
    EXPECT_NE(problem.text().find("  " + english({"place_remembered"}) + ": (none): not searched (testing)"),
              std::string::npos);
}

TEST(GameFolder, TakesTheFirstUsableCandidate) {
    TempDir dir;
    const fs::path complete = makeGameFolder(dir.path() / "complete");
    // Complete except for scripts.dat, so it is skipped like a folder that isn't the game instead
    // of ending the search as incomplete.
    const fs::path noScripts = makeGameFolder(dir.path() / "noscripts", {"scripts.dat"});
    const std::string missing = (dir.path() / "missing").string();
    struct Case {
        std::string own;
        std::vector<std::string> hints;
        GameRegistry registry;
        std::string expected;
    };
    // Each row puts the usable folder further down the order. In the last one the own folder lacks
    // scripts.dat and the registry path does not exist, so the install location wins.
    const Case cases[] = {
        {complete.string(), {}, {}, complete.string()},
        {missing, {noScripts.string(), complete.string()}, {}, complete.string()},
        {"", {}, {.appPath = complete.string()}, complete.string()},
        {noScripts.string(), {}, {.appPath = missing, .installLocation = complete.string()}, complete.string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play::resolveGameFolder("", c.own, false, sources(dir.path() / "user", c.registry, c.hints)),
                  c.expected);
    // Nothing is remembered without --game.
    EXPECT_FALSE(fs::exists(dir.path() / "user" / "game-folder.txt"));
}

// Having scripts.dat settles the choice. The missing ui.dat then raises the incomplete error,
// although the registry names a complete folder, and later candidates are not even listed.
TEST(GameFolder, FirstUsableButIncompleteCandidateEndsTheSearch) {
    TempDir dir;
    const fs::path partial = makeGameFolder(dir.path() / "partial", {"ui.dat"});
    const fs::path complete = makeGameFolder(dir.path() / "complete");
    const Problem problem = problemOf([&] {
        play::resolveGameFolder("", partial.string(), false, sources({}, {.appPath = complete.string()}));
    });
    EXPECT_EQ(problem.title.key, "title_incomplete");
    ASSERT_EQ(problem.places.size(), 1u);
    EXPECT_EQ(problem.places[0].place.key, "place_own");
    EXPECT_EQ(english(problem.places[0].verdict), "missing ui.dat");
}

TEST(GameFolder, NothingUsableListsEveryPlaceWithItsVerdict) {
    TempDir dir;
    fs::create_directories(dir.path() / "user");
    // Only the first line of the file is used as the remembered folder; the second must have no
    // effect.
    std::ofstream(dir.path() / "user" / "game-folder.txt") << (dir.path() / "gone").string() << "\nignored\n";
    fs::create_directories(dir.path() / "bare");
    const Problem problem = problemOf([&] {
        play::resolveGameFolder("", (dir.path() / "bare").string(), false, sources(dir.path() / "user"));
    });
    // No hints were supplied, so there are no place_system entries; each hint would add one.
    EXPECT_EQ(placeKeys(problem),
              (std::vector<std::string>{"place_remembered=verdict_no_folder", "place_own=verdict_no_scripts",
                                        "place_registry=verdict_not_set", "place_uninstall=verdict_not_set"}));
    EXPECT_EQ(problem.places[0].folder, (dir.path() / "gone").string());
    ASSERT_EQ(problem.todo.size(), 3u);
    EXPECT_EQ(english(problem.todo[1]),
              "or start Tarnvale once with --game and that folder, for example tarnvale --game \"<your Drovik "
              "folder>\"; it is remembered after that.");
}

TEST(GameFolder, WithoutUserFolderNothingIsRemembered) {
    TempDir dir;
    const fs::path game = makeGameFolder(dir.path() / "game");
    EXPECT_EQ(play::resolveGameFolder(game.string(), "", false, sources({})), game.string());
    // The first search succeeded, but without a user folder it left nothing for this one to find.
    const Problem problem = problemOf([&] { play::resolveGameFolder("", "", false, sources({})); });
    ASSERT_FALSE(problem.places.empty());
    EXPECT_EQ(problem.places[0].place.key, "place_remembered");
    EXPECT_EQ(problem.places[0].verdict.key, "verdict_not_set");
}

TEST(GameFolder, WinePrefixSuppliesInstallPathAndUninstallEntry) {
    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path game = makeGameFolder(prefix / "drive_c" / "Games" / "Drovik");
    const fs::path other = makeGameFolder(prefix / "drive_c" / "Other");
    const std::string uninstall32 = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    const std::string uninstall64 = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // The install path differs from the disk in letter case and must come back in the disk's
    // spelling. Of the uninstall entries, A fails on its lower-case name, B has no location, and C
    // matches with the name in mid-text. D would match too, but comes later, so getting "Other"
    // back means a wrong entry was chosen.
    testing_support::writeWinePrefix(
        prefix,
        {{"Software\\Corlan\\Drovik",
          {{"apppath", "C:\\games\\DROVIK"}},
          {{"RezWidth", 0}, {"RezHeight", 0xFFFFFFF6u}, {"Windowed", 1}}}},
        {{uninstall32 + "A lowercase", {{"DisplayName", "drovik tools"}, {"InstallLocation", "C:\\Other"}}, {}},
         {uninstall32 + "B empty", {{"DisplayName", "Drovik"}, {"InstallLocation", ""}}, {}},
         {uninstall32 + "C game", {{"DisplayName", "The Drovik Game"}, {"InstallLocation", "C:\\Games\\Drovik"}}, {}},
         {uninstall64 + "D later", {{"DisplayName", "Drovik"}, {"InstallLocation", "C:\\Other"}}, {}}});
    testing_support::WinePrefixScope scope(prefix);

    const GameRegistry registry = play::readGameRegistry();
    EXPECT_EQ(registry.appPath, game.string());
    EXPECT_EQ(registry.installLocation, game.string());
    // A value absent from the registry reads as -1, which keeps it apart from a stored 0.
    EXPECT_EQ(registry.language, -1);
    EXPECT_EQ(registry.rezWidth, 0);
    // The stored 0xFFFFFFF6 is -10 as a signed 32-bit number, and a negative height is read as 0.
    EXPECT_EQ(registry.rezHeight, 0);
    EXPECT_EQ(registry.windowed, 1);
    EXPECT_EQ(registry.widescreen, -1);

    // The default sources read the same prefix.
    GameFolderSources fromPrefix;
    EXPECT_EQ(play::resolveGameFolder("", "", false, fromPrefix), game.string());
}

TEST(GameFolder, GarbageRegistryNeverStopsTheSearch) {
    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    // The file breaks off inside the quoted value, and the partial path must not be used.
    dir.write("prefix/user.reg", std::string("WINE REGISTRY Version 2\n[Software\\\\Corlan\\\\Drovik]\n\"apppath\"=\"C:\\x"));
    // The explicit length of 17 keeps the two zero bytes and what follows; without it the string
    // would end at the first zero.
    dir.write("prefix/system.reg", std::string("\xff\xfe\0\0garbage\n[\n\"\"=", 17));
    testing_support::WinePrefixScope scope(prefix);
    const GameRegistry registry = play::readGameRegistry();
    EXPECT_EQ(registry.appPath, "");
    EXPECT_EQ(registry.installLocation, "");
    const fs::path own = makeGameFolder(dir.path() / "own");
    GameFolderSources fromPrefix;
    EXPECT_EQ(play::resolveGameFolder("", own.string(), false, fromPrefix), own.string());
}

// Uses the overload that takes the user folder as a string in place of a GameFolderSources. The
// test does not create that folder itself, so the file's presence also shows that it gets created
// on the way.
TEST(GameFolder, PlatformSearchRemembersInTheUserFolder) {
    TempDir dir;
    const fs::path game = makeGameFolder(dir.path() / "game");
    const std::string user = platform::findSettingsFolder((dir.path() / "user").string());
    EXPECT_EQ(play::resolveGameFolder(game.string(), "", false, user), game.string());
    EXPECT_EQ(readFileText(dir.path() / "user" / "game-folder.txt"), game.string() + "\n");
}

}  // namespace
