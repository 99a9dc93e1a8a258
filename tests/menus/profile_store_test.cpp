#include "menus/profile_store.h"

#include "gamedata/profile_name.h"
#include "gamedata/save_set.h"
#include "tests/support/game_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/profile_folders.h"
#include "tests/support/save_container.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <set>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using tarnvale::ProfileStore;
using testing_support::EnvironmentScope;
using testing_support::FailingFileSteps;
using testing_support::SaveSection;
using Bytes = std::vector<unsigned char>;

// A user folder and a game save folder of the test's own: APPDATA points into the test's
// folder, so nothing of the machine's own game is seen.
class ProfileStoreTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    fs::path user = dir.path() / "user";
    fs::path gameSaves = dir.path() / "appdata" / "Corlan" / "Drovik" / "SAVE";
    ProfileStore store{user.string()};
    testing_support::LogCapture log;

    void gameProfile(const std::string& folder, const std::string& name, const std::vector<SaveSection>& sections) {
        testing_support::writeProfileFolder(gameSaves / folder, name, &sections);
    }
    void ownProfile(const std::string& folder, const std::string& name, const std::vector<SaveSection>& sections) {
        testing_support::writeProfileFolder(user / "profiles" / folder, name, &sections);
    }
    assets::SaveSet sectionsIn(const fs::path& folder) {
        return assets::parseSaveSet(testing_support::readFileBytes(folder / "drovey.dat"));
    }
};

// Keeps a file, or every entry of a folder (`Hold::Entries`), from being removed or renamed
// while it lives: from the superuser by the immutable flag of the file or the folder, from
// anyone else by the file's folder, or the folder itself, made read-only. held() is false where
// neither can be. movedTo() follows the held path through a rename, so that the hold is undone
// where the path went.
class UndeletableFile {
public:
    enum class Hold { File, Entries };

    explicit UndeletableFile(fs::path path, Hold hold = Hold::File) : path_(std::move(path)), hold_(hold) {
#if defined(__linux__)
        if (::geteuid() == 0) {
            immutable_ = setImmutable(true);
        } else {
            std::error_code error;
            fs::permissions(folder(), kWrites, fs::perm_options::remove, error);
            readOnly_ = !error;
        }
#endif
    }
    ~UndeletableFile() {
        if (immutable_)
            setImmutable(false);
        std::error_code error;
        if (readOnly_)
            fs::permissions(folder(), fs::perms::owner_write, fs::perm_options::add, error);
    }
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;
    bool held() const { return immutable_ || readOnly_; }
    void movedTo(fs::path path) { path_ = std::move(path); }

private:
    static constexpr fs::perms kWrites = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

    fs::path folder() const { return hold_ == Hold::Entries ? path_ : path_.parent_path(); }

    bool setImmutable(bool on) const {
#if defined(__linux__)
        const int file = ::open(path_.c_str(), O_RDONLY);
        if (file < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(file);
        return done;
#else
        (void)on;
        return false;
#endif
    }

    fs::path path_;
    Hold hold_;
    bool immutable_ = false;
    bool readOnly_ = false;
};

const std::vector<SaveSection> kGameSections = {
    {"ArcadeUnlock.sav", Bytes(4 * (10 * 6 + 53 + 109 + 2), 0)},
    {"CMSGlobal.sav", {1, 2, 3}},
    {"settings.dat", Bytes(200, 7)},
    {"UIHelp.sav", Bytes(52, 1)},
};

TEST_F(ProfileStoreTest, ListsOwnAndGameProfilesByFolderWithOwnCopiesAndHiddenNamesApplied) {
    ownProfile("PZed", "Zed", {});
    ownProfile("pann", "ann", {});
    gameProfile("PAnn", "Ann", kGameSections);  // shadowed by the own "ann"
    gameProfile("PBob", "Bob", kGameSections);
    gameProfile("PGone", "Gone", kGameSections);
    gameProfile("PNoName", "x", {});
    fs::remove(gameSaves / "PNoName" / "USERDATA");
    testing_support::writeProfileFolder(gameSaves / "HS", "HS", nullptr);  // not a profile: no "P"
    ASSERT_TRUE(store.setHidden({"gone"}));

    const auto profiles = store.profiles();
    ASSERT_EQ(store.names(), (std::vector<std::string>{"Bob", "Zed", "ann"}));
    EXPECT_FALSE(profiles[0].own);
    EXPECT_TRUE(profiles[2].own);
    EXPECT_EQ(store.find("ANN")->folder, user / "profiles" / "pann");
    EXPECT_FALSE(store.find("gone"));
    EXPECT_EQ(store.hidden(), std::vector<std::string>{"gone"});
}

TEST_F(ProfileStoreTest, ShowsAtMostElevenProfilesAndFindsTheOnlyOneForAnEmptyName) {
    ownProfile("PA", "A", {});
    EXPECT_EQ(store.find("")->name, "A");
    EXPECT_FALSE(store.exists(""));
    gameProfile("PB", "B", {});
    EXPECT_FALSE(store.find(""));
    EXPECT_TRUE(log.has("profiles: 2; [game] profile names the one to read", 1));

    for (char c = 'C'; c <= 'M'; ++c)
        ownProfile(std::string("P") + c, std::string(1, c), {});
    const auto names = store.names();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.back(), "K");
    EXPECT_FALSE(store.exists("L"));
}

TEST_F(ProfileStoreTest, HiddenListWithQuotesReadsBackAndADamagedOneIsReported) {
    const std::vector<std::string> names = {"a \"b\" \\c", "tab\there"};
    ASSERT_TRUE(store.setHidden(names));
    EXPECT_EQ(store.hidden(), names);
    std::ofstream(user / "profiles" / "hidden.toml") << "hidden = [";
    EXPECT_TRUE(store.hidden().empty());
    EXPECT_TRUE(log.has("profiles: hidden.toml line", 3));
}

// A hidden list that cannot be read is kept aside when it is first read, and the hook hears of
// it once; the write that replaces it keeps it first too, and while it cannot, writes nothing.
TEST_F(ProfileStoreTest, ADamagedHiddenListIsKeptAsideBeforeItIsReplaced) {
    std::vector<std::pair<std::string, fs::path>> told;
    store.setKeptAside([&](const std::string& what, const fs::path& kept) { told.emplace_back(what, kept); });
    const fs::path list = user / "profiles" / "hidden.toml";
    const fs::path kept = user / "profiles" / "hidden.toml.damaged";
    dir.write("user/profiles/hidden.toml", std::string("hidden = [\"bob\""));
    EXPECT_TRUE(store.hidden().empty());
    EXPECT_TRUE(store.names().empty());
    EXPECT_EQ(testing_support::readFileText(kept), "hidden = [\"bob\"");
    ASSERT_TRUE(store.setHidden({"cid"}));
    EXPECT_EQ(store.hidden(), std::vector<std::string>{"cid"});
    EXPECT_EQ(told, (std::vector<std::pair<std::string, fs::path>>{{"hidden", kept}}));

    // Damaged again, read by nobody before the next write, which cannot keep it: nothing is
    // written. Once it can, the copy is numbered after the first.
    dir.write("user/profiles/hidden.toml", std::string("hidden = 'cid"));
    FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(ProfileStore(user.string(), steps).setHidden({"cid", "dee"}));
    EXPECT_EQ(testing_support::readFileText(list), "hidden = 'cid");
    EXPECT_FALSE(fs::exists(user / "profiles" / "hidden.toml.damaged-2"));
    EXPECT_TRUE(log.has("profiles: the deleted profiles are not saved, so as not to replace " + list.string(), 3));
    ASSERT_TRUE(ProfileStore(user.string()).setHidden({"cid", "dee"}));
    EXPECT_EQ(testing_support::readFileText(user / "profiles" / "hidden.toml.damaged-2"), "hidden = 'cid");
    EXPECT_EQ(testing_support::readFileText(kept), "hidden = [\"bob\"");
    EXPECT_EQ(store.hidden(), (std::vector<std::string>{"cid", "dee"}));
}

TEST_F(ProfileStoreTest, CreateMakesExactlyTheThreeFilesOfANewProfile) {
    fs::create_directories(user / "profiles" / "PAnn_Lee" / "junk");  // remains without a profile
    ASSERT_TRUE(store.create({"Ann Lee", "Night \"Owls\" \\", 7, 2}, assets::ArcadeSave{}));
    const fs::path folder = user / "profiles" / "PAnn_Lee";
    const auto files = testing_support::folderSnapshot(folder);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("USERDATA"), (Bytes{0xD7, 0xA3, 0xB0, 0x3F, 'A', 0, 'n', 0, 'n', 0, ' ', 0, 'L', 0, 'e', 0,
                                          'e', 0, 0, 0}));
    const auto sections = sectionsIn(folder);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections.at("UIHelp.sav"), Bytes(52, 0));
    EXPECT_EQ(sections.at("ArcadeUnlock.sav"), assets::writeArcadeSave({}));
    EXPECT_EQ(testing_support::readFileText(folder / "profile.toml"),
              "# Tarnvale: what this profile's drovey.dat cannot hold yet (its\n"
              "# settings.dat and CMSGlobal.sav are not written; docs/formats/saves.md).\n"
              "crew = \"Night \\\"Owls\\\" \\\\\"\n"
              "logo = 7  # 0..18\n"
              "phone = 2  # 0..5\n");
    const auto crew = store.crew("ann lee");
    EXPECT_EQ(crew.name, "Night \"Owls\" \\");
    EXPECT_EQ(crew.logo, 7);
    fs::remove(folder / "profile.toml");
    EXPECT_EQ(store.crew("Ann Lee").name, "");
    EXPECT_EQ(store.crew("Ann Lee").logo, -1);
}

// A create replaces the listed own profile of its name in any letter case, as a delete takes it:
// one folder of the name is left, holding the new profile alone. Another profile's folder, and a
// profile of the name cut off the list, are never replaced nor shadowed.
TEST_F(ProfileStoreTest, CreateReplacesTheOwnProfileOfItsNameAndNeverAnotherProfilesFolder) {
    struct Case {
        const char* what;
        const char* oldFolder;
        const char* oldName;
        const char* created;
        bool cutOff;         // eleven profiles listed before the old one
        bool refusedDelete;  // the old profile's folder cannot be moved aside
        bool made;
    };
    const Case cases[] = {
        {"own Bob, bob typed", "PBob", "Bob", "bob", false, false, true},
        {"own bob, Bob typed", "Pbob", "bob", "Bob", false, false, true},
        {"the exact name", "PBob", "Bob", "Bob", false, false, true},
        {"a delete refused", "PBob", "Bob", "bob", false, true, false},
        {"a folder of spaces and underscores", "PAnn_Lee", "Ann_Lee", "Ann Lee", false, false, false},
        {"cut off the list, the name", "PZ", "Z", "Z", true, false, false},
        {"cut off the list, other case", "PZ", "Z", "z", true, false, false},
    };
    // The new profile's arcade save tells it from the old one's.
    assets::ArcadeSave arcade;
    arcade.series.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        if (c.cutOff)
            for (char letter = 'A'; letter <= 'K'; ++letter)
                ownProfile(std::string("PA") + letter, std::string("A") + letter, {});
        ownProfile(c.oldFolder, c.oldName, kGameSections);
        dir.write("user/profiles/" + std::string(c.oldFolder) + "/profile.toml", std::string("crew = \"Owls\"\n"));
        const auto before = testing_support::folderSnapshot(user);
        FailingFileSteps steps;
        if (c.refusedDelete)
            steps.failedRenames = {1};
        EXPECT_EQ(ProfileStore(user.string(), steps).create({c.created, "Blue", 4, 0}, arcade), c.made);
        if (!c.made) {
            EXPECT_EQ(testing_support::folderSnapshot(user), before) << "the other profile whole";
            continue;
        }
        std::vector<std::string> folders;
        for (const fs::directory_entry& entry : fs::directory_iterator(user / "profiles"))
            folders.push_back(entry.path().filename().string());
        EXPECT_EQ(folders, std::vector<std::string>{assets::profileFolderName(c.created)});
        EXPECT_EQ(store.names(), std::vector<std::string>{c.created});
        EXPECT_EQ(store.crew(c.created).name, "Blue");
        EXPECT_EQ(store.crew(c.created).logo, 4);
        EXPECT_FALSE(store.readCareer(c.created)) << "no career";
        const auto sections = store.read(c.created);
        ASSERT_TRUE(sections);
        EXPECT_EQ(sections->at("ArcadeUnlock.sav"), assets::writeArcadeSave(arcade)) << "no old arcade";
        EXPECT_EQ(sections->count("settings.dat"), 0u);
    }
}

TEST_F(ProfileStoreTest, CreateFailingPartWayRemovesTheFolderItMade) {
    for (int failed = 1; failed <= 3; ++failed) {
        FailingFileSteps steps;
        steps.failedWrites = {failed};
        EXPECT_FALSE(ProfileStore(user.string(), steps).create({"Ann", "crew", 0, 0}, {})) << failed;
        EXPECT_FALSE(fs::exists(user / "profiles" / "PAnn")) << failed;
        EXPECT_TRUE(log.has("profile Ann: cannot write ", 3));
    }
}

TEST_F(ProfileStoreTest, RemoveDeletesOwnProfilesAndHidesTheGames) {
    gameProfile("PBob", "Bob", kGameSections);
    ownProfile("PBob", "Bob", kGameSections);  // an own copy of the game's
    ownProfile("PCid", "Cid", {});
    const auto game = testing_support::folderSnapshot(gameSaves);

    EXPECT_TRUE(store.remove("bob"));
    EXPECT_FALSE(fs::exists(user / "profiles" / "PBob"));
    EXPECT_EQ(store.hidden(), std::vector<std::string>{"bob"});
    EXPECT_FALSE(store.remove("Bob"));
    EXPECT_TRUE(store.remove("Cid"));
    EXPECT_EQ(store.hidden(), std::vector<std::string>{"bob"});
    EXPECT_TRUE(store.names().empty());
    EXPECT_EQ(testing_support::folderSnapshot(gameSaves), game);
}

// Deleting a profile that is the game's and has an own copy hides the game's first: a hidden
// list that cannot be replaced (damaged, and its copy cannot be kept) refuses the delete with
// every file as it was, the own copy too.
TEST_F(ProfileStoreTest, ADeleteWhoseGameProfileCannotBeHiddenLeavesEverythingAsItWas) {
    gameProfile("PBob", "Bob", kGameSections);
    ownProfile("PBob", "Bob", kGameSections);
    dir.write("user/profiles/hidden.toml", std::string("hidden = ['cid"));
    const auto before = testing_support::folderSnapshot(dir.path());
    FailingFileSteps steps;
    for (int write = 1; write <= 20; ++write)
        steps.failedWrites.insert(write);
    EXPECT_FALSE(ProfileStore(user.string(), steps).remove("Bob"));
    EXPECT_EQ(testing_support::folderSnapshot(dir.path()), before);
    EXPECT_TRUE(store.find("Bob")->own);

    // Once the list can be kept aside, the delete goes through.
    ASSERT_TRUE(store.remove("Bob"));
    EXPECT_FALSE(fs::exists(user / "profiles" / "PBob"));
    EXPECT_EQ(store.hidden(), std::vector<std::string>{"bob"});
    EXPECT_EQ(testing_support::readFileText(user / "profiles" / "hidden.toml.damaged"), "hidden = ['cid");
    EXPECT_FALSE(store.find("Bob"));
}

// A delete whose folder cannot be taken off the list refuses with every file of the profile as it
// was: it stays listed and reads. An own copy of a game profile also gets the hidden list back as
// it was, a list or none. The folder is refused by the file system where a folder can be held
// (its entries cannot be removed, as the old delete found only after removing the saves), else by
// a failed rename of the store's file steps.
TEST_F(ProfileStoreTest, ARefusedDeleteKeepsEveryFileOfTheProfileAndTheHiddenListAsItWas) {
    struct Case {
        const char* what;
        bool game;        // an own copy of a game profile
        bool formerList;  // a hidden list before the delete
        bool held;        // the profiles folder held; else the move aside fails
    };
    const Case cases[] = {
        {"a copy, a list", true, true, false},
        {"a copy, no list", true, false, false},
        {"an own profile, its folder held", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        fs::remove_all(gameSaves);
        if (c.game)
            gameProfile("PBob", "Bob", kGameSections);
        ownProfile("PBob", "Bob", kGameSections);
        dir.write("user/profiles/PBob/profile.toml", std::string("crew = \"Owls\"\nlogo = 3\n"));
        if (c.formerList) {
            ASSERT_TRUE(store.setHidden({"cid"}));
        }
        const auto before = testing_support::folderSnapshot(user / "profiles");
        log.clear();
        if (c.held) {
            const UndeletableFile held(user / "profiles", UndeletableFile::Hold::Entries);
            if (!held.held())
                GTEST_SKIP() << "no folder here can be kept from being emptied";
            EXPECT_FALSE(store.remove("Bob"));
        } else {
            // The hidden list's write renames once; the next rename moves the folder aside.
            FailingFileSteps steps;
            steps.failedRenames = {c.game ? 2 : 1};
            EXPECT_FALSE(ProfileStore(user.string(), steps).remove("Bob"));
        }
        EXPECT_TRUE(log.has("profile Bob: cannot delete " + (user / "profiles" / "PBob").string(), 3));
        EXPECT_EQ(testing_support::folderSnapshot(user / "profiles"), before);
        const auto found = store.find("Bob");
        EXPECT_TRUE(found && found->own);
        const auto sections = store.read("Bob");
        EXPECT_EQ(sections ? sections->size() : 0u, kGameSections.size());
        EXPECT_EQ(store.readCareer("Bob"), (Bytes{1, 2, 3}));
    }
}

// A profile with a file that cannot be removed is still deleted whole from the list: its folder
// goes aside first, and what is left of it there goes at the next delete.
TEST_F(ProfileStoreTest, AProfileWithAFileThatCannotBeRemovedIsDeletedAndItsRemainsGoLater) {
    ownProfile("PAnn", "Ann", kGameSections);
    ownProfile("PCid", "Cid", {});
    const fs::path deleted = user / "profiles" / "deleted-PAnn";
    {
        UndeletableFile held(user / "profiles" / "PAnn" / "USERDATA");
        if (!held.held())
            GTEST_SKIP() << "no file here can be kept from being deleted";
        const bool removed = store.remove("Ann");
        if (fs::exists(deleted))
            held.movedTo(deleted / "USERDATA");
        EXPECT_TRUE(removed);
        EXPECT_FALSE(store.find("Ann"));
        EXPECT_EQ(store.names(), std::vector<std::string>{"Cid"});
        EXPECT_FALSE(fs::exists(user / "profiles" / "PAnn"));
        EXPECT_TRUE(fs::exists(deleted / "USERDATA"));
        EXPECT_TRUE(log.has("profile Ann: " + deleted.string() + " is left with what could not be removed", 2));
    }
    EXPECT_TRUE(store.remove("Cid"));
    EXPECT_FALSE(fs::exists(deleted));
    EXPECT_TRUE(testing_support::folderSnapshot(user / "profiles").empty());
}

TEST_F(ProfileStoreTest, WritingAGameProfileMakesAnOwnCopyAndLeavesTheGamesFilesAlone) {
    gameProfile("PBob", "Bob", kGameSections);
    const auto game = testing_support::folderSnapshot(gameSaves);
    const Bytes career = {9, 8, 7, 6};
    ASSERT_TRUE(store.writeCareer("bob", career));

    const fs::path copy = user / "profiles" / "PBob";
    EXPECT_EQ(testing_support::readFileBytes(copy / "USERDATA"), game.at("PBob/USERDATA"));
    auto expected = assets::parseSaveSet(game.at("PBob/drovey.dat"));
    expected["CMSGlobal.sav"] = career;
    EXPECT_EQ(sectionsIn(copy), expected);
    EXPECT_EQ(store.names(), std::vector<std::string>{"Bob"});
    EXPECT_TRUE(store.find("Bob")->own);
    EXPECT_EQ(*store.readCareer("Bob"), career);
    EXPECT_TRUE(log.has("profile Bob: Tarnvale's copy made in ", 1));
    EXPECT_EQ(testing_support::folderSnapshot(gameSaves), game);
}

TEST_F(ProfileStoreTest, WritesKeepEveryOtherSectionByteForByte) {
    ownProfile("PAnn", "Ann", kGameSections);
    assets::ArcadeSave arcade;
    arcade.series.resize(6);
    arcade.series[0][0].completed = true;
    ASSERT_TRUE(store.writeArcade("Ann", arcade));
    arcade.extremeSeriesShown = true;
    ASSERT_TRUE(store.writeArcade("Ann", arcade));
    const auto sections = sectionsIn(user / "profiles" / "PAnn");
    for (const SaveSection& section : kGameSections) {
        if (section.name != "ArcadeUnlock.sav") {
            EXPECT_EQ(sections.at(section.name), section.bytes) << section.name;
        }
    }
    EXPECT_TRUE(store.readArcade("Ann")->extremeSeriesShown);
    EXPECT_TRUE(log.has("profile Ann: arcade progress saved", 1));
}

TEST_F(ProfileStoreTest, OwnFilesCutOffBetweenTheirRenamesAreReadFromTheirOldCopies) {
    ownProfile("PAnn", "Ann", kGameSections);
    gameProfile("PBob", "Bob", kGameSections);
    const fs::path own = user / "profiles" / "PAnn";
    fs::rename(own / "USERDATA", own / "USERDATA.old");
    fs::rename(own / "drovey.dat", own / "drovey.dat.old");
    fs::rename(gameSaves / "PBob" / "drovey.dat", gameSaves / "PBob" / "drovey.dat.old");
    const auto game = testing_support::folderSnapshot(gameSaves);
    EXPECT_EQ(store.read("Ann")->size(), kGameSections.size());
    EXPECT_TRUE(fs::exists(own / "drovey.dat"));
    EXPECT_FALSE(store.read("Bob"));  // the game's folder is only read
    EXPECT_EQ(testing_support::folderSnapshot(gameSaves), game);
}

TEST_F(ProfileStoreTest, DamagedContainerGivesNoSectionsAndTakesNoWrites) {
    ownProfile("PAnn", "Ann", kGameSections);
    const fs::path container = user / "profiles" / "PAnn" / "drovey.dat";
    Bytes bytes = testing_support::readFileBytes(container);
    bytes[8] ^= 0xFF;  // a byte of the first section
    std::ofstream(container, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    EXPECT_FALSE(store.read("Ann"));
    EXPECT_TRUE(log.has("profile PAnn: save: wrong checksum", 3));
    EXPECT_TRUE(log.has(" (" + container.string() + ")", 3)) << "the file";
    EXPECT_FALSE(store.writeArcade("Ann", {}));
    EXPECT_FALSE(store.writeCareer("Ann", {1}));
    EXPECT_FALSE(store.readCareer("Ann"));
    EXPECT_EQ(testing_support::readFileBytes(container), bytes);
}

TEST_F(ProfileStoreTest, FailedReadsAndWritesAreErrorsNamingTheFileAndTheReason) {
    ownProfile("PAnn", "Ann", kGameSections);
    ownProfile("PBo", "Bo", {{"ArcadeUnlock.sav", {1, 2, 3}}});
    const fs::path container = user / "profiles" / "PAnn" / "drovey.dat";

    FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(ProfileStore(user.string(), steps).writeCareer("Ann", {1}));
    EXPECT_TRUE(log.has("cannot write " + container.string() + ".new: ", 3));
    EXPECT_TRUE(log.has("profile Ann: cannot write " + container.string(), 3));

    EXPECT_FALSE(store.readArcade("Bo"));
    EXPECT_TRUE(log.has(" (the arcade progress of Bo)", 3));

    // A container that is there but cannot be read.
    fs::remove(container);
    fs::create_directories(container);
    EXPECT_FALSE(store.read("Ann"));
    EXPECT_TRUE(log.has("profile PAnn: cannot read " + container.string(), 3));
}

TEST_F(ProfileStoreTest, GameCopyNeverLandsInAnotherProfilesFolderAndGoesWhenItsSaveFails) {
    ownProfile("PAnn_Lee", "Ann Lee", kGameSections);
    gameProfile("PAnn_Lee", "Ann_Lee", kGameSections);
    const auto before = testing_support::folderSnapshot(dir.path());
    EXPECT_FALSE(store.writeCareer("Ann_Lee", {1}));
    EXPECT_TRUE(log.has("profile Ann_Lee: cannot make Tarnvale's copy in ", 3));
    EXPECT_EQ(testing_support::folderSnapshot(dir.path()), before);

    gameProfile("PBob", "Bob", kGameSections);
    FailingFileSteps steps;
    steps.failedWrites = {2};  // the copy's name file is written, its container is not
    EXPECT_FALSE(ProfileStore(user.string(), steps).writeCareer("Bob", {1}));
    EXPECT_FALSE(fs::exists(user / "profiles" / "PBob"));
    EXPECT_FALSE(store.find("Bob")->own);
}

// A game profile's damaged career goes where its copy will be, by the rule of the copy itself:
// never into a folder that holds another profile, never into the game's folder.
TEST_F(ProfileStoreTest, AGameProfilesKeptCareerNeverLandsInAnotherProfilesFolder) {
    ownProfile("PAnn_Lee", "Ann Lee", kGameSections);
    gameProfile("PAnn_Lee", "Ann_Lee", kGameSections);
    const auto before = testing_support::folderSnapshot(dir.path());
    EXPECT_FALSE(store.keepDamagedCareer("Ann_Lee", {9, 9}));
    EXPECT_EQ(testing_support::folderSnapshot(dir.path()), before);
    EXPECT_TRUE(log.has("profile Ann_Lee: cannot keep the CMSGlobal.sav that cannot be read: ", 3));

    // A game profile without an own copy: the bytes go to the copy's folder, which the first
    // save then makes into the copy.
    gameProfile("PBob", "Bob", kGameSections);
    const fs::path copy = user / "profiles" / "PBob";
    EXPECT_EQ(store.keepDamagedCareer("Bob", {9, 9}), copy / "CMSGlobal.sav.damaged");
    EXPECT_FALSE(store.find("Bob")->own);
    ASSERT_TRUE(store.writeCareer("Bob", {1}));
    EXPECT_TRUE(store.find("Bob")->own);
    EXPECT_EQ(testing_support::readFileBytes(copy / "CMSGlobal.sav.damaged"), (Bytes{9, 9}));
    EXPECT_EQ(sectionsIn(copy).at("CMSGlobal.sav"), Bytes{1});
}

// A game profile's copy folder may hold copies kept of its files that could not be read before
// the copy itself is made. A copy whose save then fails goes again, and a new profile clears the
// remains in its folder, but neither takes the kept copies with it (nor anything else the folder
// held before).
TEST_F(ProfileStoreTest, CopiesKeptInAFolderOutliveTheStoresOwnCleanUp) {
    const fs::path copy = user / "profiles" / "PBob";
    const std::string badScheme = "crew-scheme = [1, 2, 3]\n";
    struct Case {
        const char* name;
        std::set<int> failedWrites;
        // What the folder held before, beside the kept career: a "profile.toml" of a scheme
        // that does not read.
        bool profileToml;
        std::function<bool(ProfileStore&)> write;
        bool written;
    };
    const Case cases[] = {
        {"a career save whose container fails", {2}, false, [](ProfileStore& s) { return s.writeCareer("Bob", {1}); },
         false},
        {"a crew scheme whose container fails", {2}, false,
         [](ProfileStore& s) { return s.writeCrewScheme("Bob", Bytes(68, 1)); }, false},
        {"a crew scheme whose profile.toml fails", {3}, false,
         [](ProfileStore& s) { return s.writeCrewScheme("Bob", Bytes(68, 1)); }, false},
        {"a crew scheme over one that does not read", {}, true,
         [](ProfileStore& s) { return s.writeCrewScheme("Bob", Bytes(68, 1)); }, true},
        // Writes: the copy's name file, its container, the kept copy, the "profile.toml".
        {"a crew scheme over one that does not read, not kept aside", {3}, true,
         [](ProfileStore& s) { return s.writeCrewScheme("Bob", Bytes(68, 1)); }, false},
        {"a crew scheme over one that does not read, kept but not saved", {4}, true,
         [](ProfileStore& s) { return s.writeCrewScheme("Bob", Bytes(68, 1)); }, false},
        {"a new profile of the name", {}, false, [](ProfileStore& s) { return s.create({"Bob", "crew", 0, 0}, {}); },
         true},
        {"a new profile whose name file fails", {1}, false,
         [](ProfileStore& s) { return s.create({"Bob", "crew", 0, 0}, {}); }, false},
        {"a new profile whose profile.toml fails", {3}, false,
         [](ProfileStore& s) { return s.create({"Bob", "crew", 0, 0}, {}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(copy);
        gameProfile("PBob", "Bob", kGameSections);
        ASSERT_EQ(store.keepDamagedCareer("Bob", {9, 9}), copy / "CMSGlobal.sav.damaged");
        if (c.profileToml)
            dir.write("user/profiles/PBob/profile.toml", badScheme);
        FailingFileSteps steps;
        steps.failedWrites = c.failedWrites;
        ProfileStore failing(user.string(), steps);
        EXPECT_EQ(c.write(failing), c.written);
        EXPECT_EQ(testing_support::readFileBytes(copy / "CMSGlobal.sav.damaged"), (Bytes{9, 9}));
        EXPECT_EQ(store.find("Bob")->own, c.written);
        if (!c.written) {
            EXPECT_FALSE(fs::exists(copy / "USERDATA")) << "the game's profile shows again";
            EXPECT_FALSE(fs::exists(copy / "drovey.dat"));
        }
        // The player's file stays unless the scheme is saved, and then only once it is kept.
        if (c.profileToml && c.written) {
            EXPECT_EQ(testing_support::readFileText(copy / "profile.toml.damaged"), badScheme);
            EXPECT_EQ(store.crewScheme("Bob"), Bytes(68, 1));
        } else if (c.profileToml) {
            EXPECT_EQ(testing_support::readFileText(copy / "profile.toml"), badScheme);
        }
    }
}

// A damaged container and a "profile.toml" that is not TOML take no writes; each is kept
// aside once, when it is first read, and the hook hears of it once.
TEST_F(ProfileStoreTest, ADamagedContainerOrProfileFileIsKeptAsideOnceWhenRead) {
    std::vector<std::pair<std::string, fs::path>> told;
    store.setKeptAside([&](const std::string& what, const fs::path& kept) { told.emplace_back(what, kept); });
    ownProfile("PAnn", "Ann", kGameSections);
    const fs::path folder = user / "profiles" / "PAnn";
    Bytes bytes = testing_support::readFileBytes(folder / "drovey.dat");
    bytes[8] ^= 0xFF;
    dir.write("user/profiles/PAnn/drovey.dat", bytes);
    EXPECT_FALSE(store.read("Ann"));
    EXPECT_FALSE(store.writeArcade("Ann", {}));
    EXPECT_EQ(testing_support::readFileBytes(folder / "drovey.dat"), bytes);
    EXPECT_EQ(testing_support::readFileBytes(folder / "drovey.dat.damaged"), bytes);

    ownProfile("PBo", "Bo", {});
    dir.write("user/profiles/PBo/profile.toml", std::string("crew = [\n"));
    EXPECT_EQ(store.crew("Bo").logo, -1);
    EXPECT_FALSE(store.hostRightsTold("Bo"));
    EXPECT_EQ(testing_support::readFileText(user / "profiles" / "PBo" / "profile.toml.damaged"), "crew = [\n");
    EXPECT_EQ(told, (std::vector<std::pair<std::string, fs::path>>{
                        {"container", folder / "drovey.dat.damaged"},
                        {"profile", user / "profiles" / "PBo" / "profile.toml.damaged"}}));
}

TEST_F(ProfileStoreTest, CrewComesFromSettingsDatWhenItNamesOneElseFromProfileToml) {
    using testing_support::gameSettingsSection;
    gameProfile("PA", "A", {{"settings.dat", gameSettingsSection({.crewLogo = 5, .crewName = "Caf\xE9 Crew"})}});
    gameProfile("PB", "B", {{"settings.dat", gameSettingsSection({.crewLogo = 4})}});
    gameProfile("PC", "C", {{"settings.dat", gameSettingsSection({.size = 110, .crewLogo = 4, .crewName = "x"})}});
    std::ofstream(gameSaves / "PC" / "profile.toml") << "crew = \"Toml\"\nlogo = 3.0\n";
    // Floats with no 32-bit whole number: no logo, and scheme words of 0.
    gameProfile("PD", "D", {});
    std::ofstream(gameSaves / "PD" / "profile.toml")
        << "crew = \"Far\"\nlogo = 1e300\ncrew-scheme = [1e300, -inf, nan, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]\n";
    gameProfile("PE", "E", {});
    std::ofstream(gameSaves / "PE" / "profile.toml") << "logo = nan\n";

    struct Case {
        const char* name;
        std::string crew;
        int logo;
    };
    const Case cases[] = {{"A", "Caf\xC3\xA9 Crew", 5}, {"B", "", 4}, {"C", "Toml", 3},
                          {"D", "Far", -1}, {"E", "", -1}, {"nobody", "", -1}};
    for (const Case& c : cases) {
        const auto crew = store.crew(c.name);
        EXPECT_EQ(crew.name, c.crew) << c.name;
        EXPECT_EQ(crew.logo, c.logo) << c.name;
    }
    const auto scheme = store.crewScheme("D");
    ASSERT_TRUE(scheme);
    EXPECT_EQ(Bytes(scheme->begin(), scheme->begin() + 16), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(ProfileStoreTest, CrewSchemeLivesInSettingsDatFromItsSixHundredFortyNinthByteElseInProfileToml) {
    using testing_support::gameSettingsSection;
    std::array<std::uint32_t, 17> scheme{};
    for (std::uint32_t i = 0; i < 17; ++i)
        scheme[i] = 0xFFFFFFF0u + i;
    ownProfile("PLong", "Long", {{"settings.dat", gameSettingsSection({.size = 649, .crewScheme = scheme})}});
    ownProfile("PShort", "Short", {{"settings.dat", gameSettingsSection({.size = 648, .crewScheme = scheme})}});
    const Bytes settings = gameSettingsSection({.crewScheme = scheme});
    const Bytes expected(settings.begin() + 581, settings.begin() + 649);
    EXPECT_EQ(store.crewScheme("Long"), expected);
    EXPECT_FALSE(store.crewScheme("Short"));

    ASSERT_TRUE(store.create({"Own", "crew", 1, 2}, {}));
    const fs::path toml = user / "profiles" / "POwn" / "profile.toml";
    std::ofstream(toml, std::ios::app) << "# a player's note\n\nextra = 1";  // no line feed at its end
    ASSERT_TRUE(store.writeCrewScheme("Own", Bytes(68, 1)));
    ASSERT_TRUE(store.writeCrewScheme("Own", expected));
    EXPECT_FALSE(store.writeCrewScheme("Own", Bytes(67, 0)));
    const std::string text = testing_support::readFileText(toml);
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), 1);
    EXPECT_NE(text.find("phone = 2  # 0..5\n# a player's note\n\nextra = 1\ncrew-scheme = [4294967280, "), std::string::npos);
    EXPECT_EQ(store.crewScheme("Own"), expected);
    EXPECT_EQ(store.crew("Own").logo, 1);

    for (const char* words : {"[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]",
                              "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]"}) {
        std::ofstream(toml) << "crew-scheme = " << words << "\n";
        EXPECT_FALSE(store.crewScheme("Own")) << words;
    }
    fs::remove(user / "profiles" / "POwn" / "drovey.dat");
    std::ofstream(toml) << "crew-scheme = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]\n";
    EXPECT_FALSE(store.crewScheme("Own"));
}

TEST_F(ProfileStoreTest, TheHostingRightsFlagIsALineOfProfileTomlWrittenOnlyWhenItChanges) {
    ASSERT_TRUE(store.create({"Own", "Night Owls", 7, 2}, {}));
    gameProfile("PBob", "Bob", kGameSections);
    const fs::path toml = user / "profiles" / "POwn" / "profile.toml";
    const std::string made = testing_support::readFileText(toml);
    EXPECT_FALSE(store.hostRightsTold("Own"));
    ASSERT_TRUE(store.writeHostRightsTold("Own", false));
    EXPECT_EQ(testing_support::readFileText(toml), made) << "nothing to change";
    ASSERT_TRUE(store.writeHostRightsTold("Own", true));
    EXPECT_TRUE(store.hostRightsTold("Own"));
    ASSERT_TRUE(store.writeHostRightsTold("Own", false));
    EXPECT_FALSE(store.hostRightsTold("Own"));
    const std::string text = testing_support::readFileText(toml);
    EXPECT_TRUE(text.starts_with(made)) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(made.begin(), made.end(), '\n') + 1);
    EXPECT_EQ(store.crew("Own").name, "Night Owls");
    // The game's folder is never written.
    EXPECT_FALSE(store.writeHostRightsTold("Bob", true));
    EXPECT_FALSE(fs::exists(gameSaves / "PBob" / "profile.toml"));
}

TEST_F(ProfileStoreTest, CrewSchemeWriteAfterACutOffReplacementKeepsTheCrewLines) {
    ASSERT_TRUE(store.create({"Own", "Night Owls", 7, 2}, {}));
    const fs::path toml = user / "profiles" / "POwn" / "profile.toml";
    // A replacement cut off between its renames left the file aside as ".old".
    fs::rename(toml, fs::path(toml.string() + ".old"));
    ASSERT_TRUE(store.writeCrewScheme("Own", Bytes(68, 1)));
    const std::string text = testing_support::readFileText(toml);
    EXPECT_NE(text.find("crew = \"Night Owls\"\nlogo = 7  # 0..18\nphone = 2  # 0..5\ncrew-scheme = ["),
              std::string::npos)
        << text;
    EXPECT_EQ(store.crew("Own").name, "Night Owls");
    EXPECT_EQ(store.crewScheme("Own"), Bytes(68, 1));
}

TEST_F(ProfileStoreTest, CrewSchemeWrittenIntoAHandEditedProfileTomlReadsBackWithItsCrew) {
    ASSERT_TRUE(store.create({"Own", "Owls", 4, 2}, {}));
    const fs::path toml = user / "profiles" / "POwn" / "profile.toml";
    const Bytes scheme(68, 0x21);
    struct Case {
        const char* name;
        std::string text;
        bool written;
    };
    const Case cases[] = {
        {"a table after the crew", "crew = \"Owls\"\nlogo = 4\n[extra]\na = 1\n", true},
        {"a scheme over several lines",
         "crew = \"Owls\"\nlogo = 4\ncrew-scheme = [\n1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]\n", true},
        {"a crew name of several lines", "crew = \"\"\"\ncrew-scheme\"\"\"\nlogo = 4\n", true},
        {"not TOML", "crew = \"Owls\nlogo = 4\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(toml, std::ios::trunc) << c.text;
        const auto crew = store.crew("Own");
        EXPECT_EQ(store.writeCrewScheme("Own", scheme), c.written);
        if (c.written) {
            EXPECT_EQ(store.crewScheme("Own"), scheme);
            EXPECT_EQ(store.crew("Own").name, crew.name);
            EXPECT_EQ(store.crew("Own").logo, crew.logo);
        } else {
            EXPECT_EQ(testing_support::readFileText(toml), c.text) << "a file that does not read is left as it is";
        }
    }
}

TEST_F(ProfileStoreTest, CrewSchemeOfAGameProfileGoesToItsOwnCopy) {
    using testing_support::gameSettingsSection;
    gameProfile("PBob", "Bob", {{"settings.dat", gameSettingsSection({.size = 600})}, {"UIHelp.sav", Bytes(52, 3)}});
    gameProfile("PCid", "Cid", {{"settings.dat", gameSettingsSection({.size = 781})}});
    const auto game = testing_support::folderSnapshot(gameSaves);
    const Bytes scheme(68, 0x42);

    ASSERT_TRUE(store.writeCrewScheme("Bob", scheme));
    EXPECT_EQ(sectionsIn(user / "profiles" / "PBob"), assets::parseSaveSet(game.at("PBob/drovey.dat")));
    EXPECT_EQ(store.crewScheme("Bob"), scheme);

    ASSERT_TRUE(store.writeCrewScheme("Cid", scheme));
    Bytes settings = gameSettingsSection({.size = 781});
    std::copy(scheme.begin(), scheme.end(), settings.begin() + 581);
    EXPECT_EQ(sectionsIn(user / "profiles" / "PCid").at("settings.dat"), settings);
    EXPECT_EQ(testing_support::folderSnapshot(gameSaves), game);
}

// The safe write of every file of the store and of the options.
class SafeWriteTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    fs::path path = dir.path() / "drovey.dat";
    const Bytes former = {1, 2, 3};
    const Bytes fresh = {4, 5, 6, 7};

    void SetUp() override { dir.write("drovey.dat", former); }
    bool write(FailingFileSteps& steps) { return tarnvale::writeFileSafely(path, fresh, steps); }
    bool leftovers() const {
        return fs::exists(path.string() + ".new") || fs::exists(path.string() + ".old");
    }
};

TEST_F(SafeWriteTest, AFailedWriteOfTheNewFileKeepsTheFormerOne) {
    FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(write(steps));
    EXPECT_EQ(testing_support::readFileBytes(path), former);
    EXPECT_EQ(steps.renames, 0);
}

TEST_F(SafeWriteTest, EachFailedRenameEndsWithOneWholeFile) {
    struct Case {
        std::set<int> failedRenames;
        bool written;
    };
    const Case cases[] = {
        {{}, true},
        {{1}, true},        // replaced after moving the former file aside
        {{1, 2}, false},    // the former file cannot be moved aside
        {{1, 3}, false},    // the new file cannot be moved in: the former one goes back
    };
    for (const Case& c : cases) {
        SetUp();
        FailingFileSteps steps;
        steps.failedRenames = c.failedRenames;
        EXPECT_EQ(write(steps), c.written) << steps.renames;
        EXPECT_EQ(testing_support::readFileBytes(path), c.written ? fresh : former) << steps.renames;
        if (c.written) {
            EXPECT_FALSE(leftovers());
        }
    }
}

TEST_F(SafeWriteTest, AFileLeftAsideByACutOffWriteIsPutBackFirst) {
    fs::rename(path, path.string() + ".old");
    FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(write(steps));
    EXPECT_EQ(testing_support::readFileBytes(path), former);

    // A stale ".old" beside a whole file is never taken for it.
    dir.write("drovey.dat.old", Bytes{9});
    FailingFileSteps failing;
    failing.failedRenames = {1, 2};
    EXPECT_FALSE(write(failing));
    EXPECT_EQ(testing_support::readFileBytes(path), former);
}

}  // namespace
