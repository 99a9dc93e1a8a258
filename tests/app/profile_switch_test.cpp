// Two profiles in one run of the menus, wired as the shell wires them: what the player does with
// one profile's career reaches that profile's files only, what belongs to the run goes on whole
// to the next profile's career, and every player file that cannot be read is kept aside and told
// of before anything can replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/career_hookup.h"
#include "app/front_end_hooks.h"
#include "career/career_state.h"
#include "core/files.h"
#include "gamedata/port_text.h"
#include "gamedata/save_set.h"
#include "menus/options_file.h"
#include "menus/profile_files.h"
#include "tests/career_screens/career_screen_fixture.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/support/profile_folders.h"

namespace {

namespace fs = std::filesystem;

// The main menu enters the career and leads to the profile list; the hub leads back.
const char* const kSwitchRoads = R"(
[window.main]
kind = "menu"
on.career_new = "goto hub"
on.career_continue = "goto hub"
on.career_failed = "goto main"
on.profiles = "goto driver"
[window.driver]
kind = "profiles"
on.back = "goto main"
[window.hub]
kind = "careerhub"
on.back = "goto main"
[window.cheats]
kind = "cheats"
on.back = "goto main"
[message.profile_loaded]
text = "loaded"
on.ok = "goto main"
[message.cheat_applied]
text = "applied"
[message.save_failed]
text = "not saved"
[message.cheat_no_career]
text = "no career"
[message.cheat_arcade_only]
text = "arcade only"
[message.career_damaged]
career_text = "damaged_career"
[message.kept_settings]
port_line = "message.kept_settings"
kept_path = "yes"
[message.kept_container]
port_line = "message.kept_container"
kept_path = "yes"
[message.kept_arcade]
port_line = "message.kept_arcade"
kept_path = "yes"
[message.kept_records]
port_line = "message.kept_records"
kept_path = "yes"
[message.kept_profile]
port_line = "message.kept_profile"
kept_path = "yes"
[message.kept_hidden]
port_line = "message.kept_hidden"
kept_path = "yes"
)";

using FolderBytes = std::map<std::string, std::vector<unsigned char>>;

class ProfileSwitchTest : public career_testing::FrontEndCareerFixture<career_testing::CareerScreenTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        layout("main", {menu_testing::menuElement("MENU", {"cmshub", "profiles"})});
        layout("driver", {menu_testing::menuElement("MENU", {"new"})});
        layout("hub", {menu_testing::menuElement("MENU", {"back"}), menu_testing::textElement("CASH"),
                       menu_testing::textElement("DATE")});
        folder = careerGame();
        shell = std::make_unique<play::ShellProfile>(
            play::ShellProfile{.userFolder = userFolder, .options = options, .store = *store, .current = current});
    }

    // A career past its introduction with its own cash (more than the hub grants) and date.
    std::vector<unsigned char> savedCareer(int money, int month) {
        tarnvale::CareerScreens maker(careerRun(folder));
        EXPECT_EQ(maker.enter(), tarnvale::CareerScreens::kStarted);
        maker.career->state.garageOpen = 1;
        maker.career->state.player.money = money;
        maker.career->state.date = {3, month};
        return game::career::writeCareerSave(maker.career->state);
    }
    // A profile with that career and an arcade save of its own.
    void makeProfile(const std::string& name, const std::vector<unsigned char>& career, bool carsOpen) {
        assets::ArcadeSave arcade;
        arcade.lockedCars.assign(53, !carsOpen);
        arcade.lockedRoutes.assign(109, true);
        ASSERT_TRUE(store->create({name, name + " Crew", 2, 1}, arcade));
        ASSERT_TRUE(store->writeCareer(name, career));
    }

    void TearDown() override {
        // The store's hook refers to the front end.
        store->setKeptAside({});
        FrontEndCareerFixture::TearDown();
    }

    // The front end on the main menu as the shell makes it: the options as start-up reads them,
    // the profile actions, the arcade saves and the career's profile hooks over the store,
    // following `current`, and every kept player file told of.
    void startShell(const testing_support::CareerFilesFixture& files = testing_support::careerFiles()) {
        std::vector<tarnvale::KeptFile> keptAtStart;
        options = play::loadStartOptions(userFolder, &keptAtStart);
        // The shell hooks the store before its first read; the fixture's career reads it while
        // the front end is made, so what that keeps is told with start-up's files.
        store->setKeptAside([&keptAtStart](const std::string& what, const fs::path& kept) {
            keptAtStart.push_back({what, kept.string()});
        });
        start(kSwitchRoads, "main", files);
        play::tellKeptFiles(*frontEnd, *store, keptAtStart);
        play::installCareer(*frontEnd, play::makeCareerProfile(*shell));
        glue = play::careerScreens(*frontEnd);
        ASSERT_TRUE(glue);
        frontEnd->setProfiles(
            play::makeProfileActions(*shell, play::frontEndArcadeLoader(*frontEnd)),
            current);
        play::connectArcadeSaves(*frontEnd, *shell);
        steps(2);
    }
    void enterCareer() {
        go("main");
        select("main", "MENU", 0);
        steps(2);
        ASSERT_EQ(top(), "hub");
    }
    // Chooses the profile on the profile list (the first item makes a new profile) and answers
    // the message.
    void switchTo(const std::string& name) {
        go("driver");
        const std::vector<std::string> names = store->names();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end());
        select("driver", "MENU", static_cast<int>(at - names.begin()) + 1);
        ASSERT_EQ(shownMessage(), "profile_loaded");
        step(frontend::UiCode::Select);
        steps(2);
        ASSERT_EQ(current, name);
        glue = play::careerScreens(*frontEnd);
        ASSERT_TRUE(glue);
    }
    // The career section's state written again with its cash set, for comparing everything else.
    static std::vector<unsigned char> withMoney(const std::vector<unsigned char>& section, int money) {
        game::career::CareerState state = game::career::readCareerSave(section);
        state.player.money = money;
        return game::career::writeCareerSave(state);
    }

    std::string folder;
    std::string userFolder = (dir.path() / "user").string();
    std::string current = "Ann";
    std::unique_ptr<play::ShellProfile> shell;
};

TEST_F(ProfileSwitchTest, EachProfilesFilesChangeOnlyByItsOwnCareer) {
    constexpr int kAnnMoney = 54321;
    constexpr int kBoMoney = 87654;
    constexpr int kCheatMoney = 10000000;
    const std::vector<unsigned char> annCareer = savedCareer(kAnnMoney, 4);
    const std::vector<unsigned char> boCareer = savedCareer(kBoMoney, 9);
    makeProfile("Ann", annCareer, true);
    makeProfile("Bo", boCareer, false);
    const fs::path annFolder = profileFolder("Ann");
    const fs::path boFolder = profileFolder("Bo");
    const FolderBytes annBefore = testing_support::folderSnapshot(annFolder);
    const FolderBytes boBefore = testing_support::folderSnapshot(boFolder);

    // Ann enters her career and leaves it; then Bo becomes current and enters a cash cheat.
    startShell();
    enterCareer();
    EXPECT_EQ(open().state.player.money, kAnnMoney);
    go("main");
    switchTo("Bo");
    EXPECT_FALSE(glue->hub.career) << "Ann's career is closed with her profile";
    frontEnd->applyCheat("money");

    EXPECT_EQ(testing_support::folderSnapshot(annFolder), annBefore) << "Ann's files are hers alone";
    const FolderBytes boAfter = testing_support::folderSnapshot(boFolder);
    for (const auto& [file, bytes] : boBefore)
        if (file != tarnvale::kContainerFile) {
            EXPECT_EQ(boAfter.at(file), bytes) << file;
        }
    assets::SaveSet boSections = assets::parseSaveSet(boAfter.at(tarnvale::kContainerFile));
    const assets::SaveSet boSectionsBefore = assets::parseSaveSet(boBefore.at(tarnvale::kContainerFile));
    const std::vector<unsigned char> boCheated = boSections.at(tarnvale::kCareerSection);
    EXPECT_EQ(game::career::readCareerSave(boCheated).player.money, kCheatMoney);
    EXPECT_EQ(withMoney(boCheated, kBoMoney), withMoney(boCareer, kBoMoney)) << "Bo's own career took the cheat";
    boSections[tarnvale::kCareerSection] = boSectionsBefore.at(tarnvale::kCareerSection);
    EXPECT_EQ(boSections, boSectionsBefore) << "every other section of Bo's save as it was";

    // Bo enters the career he cheated, leaves; Ann becomes current again and takes a cheat of
    // her own: Bo's files stay as his cheat left them.
    enterCareer();
    EXPECT_EQ(open().state.player.money, kCheatMoney);
    go("main");
    switchTo("Ann");
    enterCareer();
    EXPECT_EQ(open().state.player.money, kAnnMoney) << "Ann's career, not the one open before";
    go("main");
    frontEnd->applyCheat("money");
    EXPECT_EQ(testing_support::folderSnapshot(boFolder), boAfter);
    const std::vector<unsigned char> annCheated =
        assets::parseSaveSet(*core::readFile(annFolder / tarnvale::kContainerFile)).at(tarnvale::kCareerSection);
    EXPECT_EQ(withMoney(annCheated, kAnnMoney), withMoney(annCareer, kAnnMoney));
}

TEST_F(ProfileSwitchTest, ACareerCutByOneByteIsKeptAndToldOfBeforeTheNewCareerSaves) {
    const std::vector<unsigned char> whole = savedCareer(54321, 4);
    const std::vector<unsigned char> cut(whole.begin(), whole.end() - 1);
    makeProfile("Ann", cut, true);
    const fs::path kept = profileFolder() / tarnvale::kDamagedCareerFile;

    // The bytes cannot be kept: no new career starts, and the section stays as it is.
    startShell();
    fileSteps.failedWrites = {fileSteps.writes + 1};
    go("main");
    select("main", "MENU", 0);
    steps(2);
    EXPECT_EQ(top(), "main");
    EXPECT_FALSE(glue->hub.career);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(log.has("career: the damaged career could not be kept aside; it stays in the profile", 3));
    EXPECT_EQ(store->readCareer("Ann"), cut);
    fileSteps.failedWrites.clear();

    // Kept beside the save, then the player is told where, then a new career starts.
    log.clear();
    enterCareer();
    EXPECT_TRUE(log.has("career: the profile's career cannot be read: ", 3));
    EXPECT_EQ(core::readFile(kept), cut);
    EXPECT_EQ(shownMessage(), "career_damaged");
    EXPECT_EQ(messageText(), assets::portText("message.career_damaged") + "\n" + kept.string());
    EXPECT_NE(assets::portText("message.career_damaged"), "");
    EXPECT_EQ(open().state.garageOpen, 0) << "a new career";
    step(frontend::UiCode::Select);
    steps(2);
    EXPECT_EQ(shownMessage(), "");

    // The new career's first save replaces the section; the kept bytes stay. Entering again
    // with the same damaged bytes keeps no second copy.
    ASSERT_TRUE(glue->save());
    EXPECT_EQ(store->readCareer("Ann"), game::career::writeCareerSave(open().state));
    EXPECT_EQ(core::readFile(kept), cut);
    ASSERT_TRUE(store->writeCareer("Ann", cut));
    enterCareer();
    EXPECT_EQ(shownMessage(), "career_damaged");
    const FolderBytes files = testing_support::folderSnapshot(profileFolder());
    EXPECT_EQ(files.count(std::string(tarnvale::kDamagedCareerFile) + "-2"), 0u);
    EXPECT_EQ(files.at(tarnvale::kDamagedCareerFile), cut);
}

// A career cheat dialled on the cheats page whose career cannot be saved is told as a failed
// save, as the arcade's unlocks are: the profile's career stays as it was saved, and the career
// the cheat changed stays open for the next save.
TEST_F(ProfileSwitchTest, ACareerCheatWhoseSaveFailsIsToldAsAFailedSave) {
    constexpr int kCheatMoney = 10000000;
    dir.write("program/config/cheats.toml", std::string("cheat = [{ code = \"AAAA\", effect = \"money\" }]\n"));
    std::vector<assets::UiElement> cheats;
    for (int i = 1; i <= 4; ++i)
        cheats.push_back(menu_testing::button("L" + std::to_string(i), 0.5f));
    layout("cheats", cheats);
    makeProfile("Ann", savedCareer(54321, 4), true);
    const FolderBytes before = testing_support::folderSnapshot(profileFolder());
    startShell();
    go("cheats");
    ASSERT_EQ(top(), "cheats");

    log.clear();
    fileSteps.failedWrites = {fileSteps.writes + 1};
    step(frontend::UiCode::Select);
    EXPECT_EQ(shownMessage(), "save_failed");
    EXPECT_TRUE(log.has("cheats: cannot save the career changed by money", 3));
    EXPECT_FALSE(log.has("cheats: no career to apply", 2));
    EXPECT_EQ(testing_support::folderSnapshot(profileFolder()), before);
    ASSERT_TRUE(glue->hub.career);
    EXPECT_EQ(open().state.player.money, kCheatMoney);

    // Dialled again once the profile can be written: applied and saved.
    step(frontend::UiCode::Select);
    steps(2);
    ASSERT_EQ(shownMessage(), "");
    step(frontend::UiCode::Select);
    EXPECT_EQ(shownMessage(), "cheat_applied");
    EXPECT_EQ(game::career::readCareerSave(*store->readCareer("Ann")).player.money, kCheatMoney);
}

// A career cheat dialled with no career to apply it to is told as having no career to apply it
// to, not as a save that failed, whatever keeps the career shut: none saved, one that cannot be
// read, tables that do not load. "all" is told so with its arcade unlocks kept; the cheats of the
// arcade and of the run alone are applied.
TEST_F(ProfileSwitchTest, ACareerCheatWithNoCareerToApplyItToIsToldThereIsNoCareer) {
    struct Case {
        const char* what;
        bool saved;  // a career in the profile
        bool cut;    // its last byte cut off
        bool tables;
    };
    const Case cases[] = {
        {"no career saved", false, false, true},
        {"a career that cannot be read", true, true, true},
        {"career tables that do not load", true, false, false},
    };
    const std::pair<const char*, const char*> dialled[] = {
        {"money", "cheat_no_career"},
        {"unlock-cars", "cheat_no_career"},
        {"all", "cheat_arcade_only"},
        {"unlock-arcade", "cheat_applied"},
        {"win-all", "cheat_applied"},
    };
    std::vector<assets::UiElement> cheats;
    for (int i = 1; i <= 4; ++i)
        cheats.push_back(menu_testing::button("L" + std::to_string(i), 0.5f));
    layout("cheats", cheats);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->setKeptAside({});
        frontEnd.reset();
        store->remove("Ann");
        if (c.saved) {
            std::vector<unsigned char> career = savedCareer(54321, 4);
            if (c.cut)
                career.pop_back();
            makeProfile("Ann", career, true);
        } else {
            ASSERT_TRUE(store->create({"Ann", "Ann Crew", 2, 1}, {}));
        }
        testing_support::CareerFilesFixture files = testing_support::careerFiles();
        if (!c.tables)
            files.extra.erase("cmscrews.txt");
        startShell(files);
        go("cheats");
        ASSERT_EQ(top(), "cheats");
        const FolderBytes before = testing_support::folderSnapshot(profileFolder());
        for (const auto& [effect, message] : dialled) {
            SCOPED_TRACE(effect);
            dir.write("program/config/cheats.toml",
                      "cheat = [{ code = \"AAAA\", effect = \"" + std::string(effect) + "\" }]\n");
            log.clear();
            step(frontend::UiCode::Select);
            EXPECT_EQ(shownMessage(), message);
            if (std::string(message) != "cheat_applied") {
                EXPECT_TRUE(log.has("cheats: no career to apply " + std::string(effect) + " to", 2));
            }
            if (std::string(effect) == "unlock-cars") {
                EXPECT_EQ(testing_support::folderSnapshot(profileFolder()), before);
            }
            EXPECT_FALSE(glue->hub.career);
            step(frontend::UiCode::Select);
            steps(2);
            ASSERT_EQ(shownMessage(), "");
        }
    }
}

TEST_F(ProfileSwitchTest, AChangeOfProfileHandsTheRunOnWholeToTheNextCareer) {
    makeProfile("Ann", savedCareer(54321, 4), true);
    makeProfile("Bo", savedCareer(87654, 9), false);
    startShell();
    enterCareer();
    go("main");
    EXPECT_EQ(frontEnd->applyCheat("win-all"), tarnvale::CheatResult::applied);
    tarnvale::CareerRun* const run = &glue->run();
    const tarnvale::FrontEndCareerScreens* const annCareer = glue;
    const std::shared_ptr<const game::career::CareerData> data = run->data;
    ASSERT_TRUE(data);
    const std::uint32_t generator = run->random.state;
    const std::uint64_t serial = run->careerSerial;

    // Bo's career mode is a new one over the very same run, which no copy by hand could give:
    // every field of it, those added later too, goes on.
    switchTo("Bo");
    EXPECT_NE(glue, annCareer);
    EXPECT_EQ(&glue->run(), run);
    EXPECT_EQ(&glue->hub.run, run) << "the hub works on the run";
    EXPECT_EQ(glue->events.winAll, &run->winAll) << "the meeting pages see the run's cheat";
    EXPECT_TRUE(run->winAll);
    EXPECT_EQ(run->data, data);
    EXPECT_EQ(run->random.state, generator);
    EXPECT_EQ(run->careerSerial, serial);

    // The hooks follow Bo, the tables are not read again, the careers are counted on.
    enterCareer();
    EXPECT_EQ(open().state.player.money, 87654);
    EXPECT_EQ(open().data, data);
    EXPECT_EQ(run->careerSerial, serial + 1);
}

TEST_F(ProfileSwitchTest, TheNamesFoundAtStartUpReachTheCareerOfAProfileChosenOnTheProfilePage) {
    makeProfile("Ann", savedCareer(54321, 4), true);
    makeProfile("Bo", savedCareer(87654, 9), false);
    settings.names.leaderPortraits[2] = "ui_leader_bram";
    settings.names.leaderFolders[2] = "Bram";
    settings.names.crewPosters[2] = "ui_flyer_owls";
    settings.names.narration[0] = "narrCTY";
    settings.names.leaderCaption = "BRAM HOLT";
    settings.names.garageScene = "bram_garage1";
    settings.names.betRivalName = "BOSSNAME";
    startShell();

    // The profile page's choice replaces the career mode before the career's tables are read.
    switchTo("Bo");
    enterCareer();
    EXPECT_EQ(open().data->names, settings.names);
}

// Each player file in turn is damaged, then what would write over it runs: its bytes are kept
// beside it first, and the player is told where they are. A damaged container or a
// "profile.toml" that is not TOML takes no writes at all and stays as it is too.
TEST_F(ProfileSwitchTest, EveryPlayerFileThatCannotBeReadIsKeptAsideAndToldOfBeforeItIsReplaced) {
    using Bytes = std::vector<unsigned char>;
    const Bytes career = savedCareer(54321, 4);
    const Bytes scheme(68, 0x5A);
    // The section of the current profile's container, or nothing.
    const auto section = [this](const char* name) -> std::optional<Bytes> {
        const auto sections = assets::parseSaveSet(*core::readFile(profileFolder(current) / tarnvale::kContainerFile));
        const auto found = sections.find(name);
        return found == sections.end() ? std::nullopt : std::optional<Bytes>(found->second);
    };
    assets::ArcadeSave otherRaces;  // a mod's or another version's arcade races
    otherRaces.series.resize(3);
    float lap = 60.0f;

    struct Case {
        const char* name;
        // Damages the file; its path, with its damaged bytes read back after the writes.
        std::function<fs::path()> damage;
        // What would write over it, as the program runs it.
        std::function<void()> write;
        const char* message;
        // The copy beside the damaged file's path (a section's beside its container).
        std::string keptAs;
        // Whether the write replaced the file; false where it takes no writes.
        bool replaced;
        // The profile is chosen on the profile list, not current at start-up; its career is
        // entered at the end.
        bool chosen = false;
    };
    const std::vector<Case> cases = {
        {"settings",
         [&] { return dir.write("user/settings.toml", std::string("[audio]\nmusic = \n")); },
         [&] { ASSERT_TRUE(tarnvale::saveOptions(userFolder, options)); }, "kept_settings", "settings.toml.bad", true},
        {"container",
         [&] {
             const fs::path path = profileFolder(current) / tarnvale::kContainerFile;
             Bytes bytes = *core::readFile(path);
             bytes[8] ^= 0xFF;
             return dir.write(fs::relative(path, dir.path()).string(), bytes);
         },
         [&] {
             EXPECT_FALSE(frontEnd->saveArcadeProgress());
             EXPECT_FALSE(store->writeCareer(current, career));
         },
         "kept_container", "drovey.dat.damaged", false},
        {"career section",
         [&] {
             EXPECT_TRUE(store->writeCareer(current, Bytes(career.begin(), career.end() - 1)));
             return profileFolder(current) / tarnvale::kCareerSection;
         },
         [&] {
             enterCareer();
             EXPECT_TRUE(glue->save());
         },
         "career_damaged", "CMSGlobal.sav.damaged", true},
        {"arcade save of other races",
         [&] {
             EXPECT_TRUE(store->writeArcade(current, otherRaces));
             return profileFolder(current) / tarnvale::kArcadeSection;
         },
         [&] { EXPECT_TRUE(frontEnd->saveArcadeProgress()); }, "kept_arcade", "ArcadeUnlock.sav.damaged", true},
        {"arcade save that does not read",
         [&] {
             EXPECT_TRUE(store->writeSection(current, tarnvale::kArcadeSection, {1, 2, 3}));
             return profileFolder(current) / tarnvale::kArcadeSection;
         },
         [&] { EXPECT_TRUE(frontEnd->saveArcadeProgress()); }, "kept_arcade", "ArcadeUnlock.sav.damaged", true},
        {"arcade save that does not read, chosen on the list",
         [&] {
             EXPECT_TRUE(store->writeSection(current, tarnvale::kArcadeSection, Bytes(7, 0x11)));
             return profileFolder(current) / tarnvale::kArcadeSection;
         },
         [&] { EXPECT_TRUE(frontEnd->saveArcadeProgress()); }, "kept_arcade", "ArcadeUnlock.sav.damaged", true, true},
        {"lap records",
         [&] { return dir.write("user/profiles/HS/USERDATA", Bytes(100, 7)); },
         [&] {
             lap -= 1.0f;  // each a new record
             EXPECT_TRUE(store->submitRecord("Docks", "alpha", lap, current));
         },
         "kept_records",
         "USERDATA.damaged", true},
        {"crew scheme",
         [&] {
             return dir.write(fs::relative(profileFolder(current) / tarnvale::kProfileFile, dir.path()).string(),
                              std::string("crew = \"Owls\"\ncrew-scheme = [1, 2, 3]\n"));
         },
         [&] { EXPECT_TRUE(glue->hub.run.profile.writeCrewScheme(scheme)); }, "kept_profile", "profile.toml.damaged", true},
        {"profile file that is not TOML",
         [&] {
             return dir.write(fs::relative(profileFolder(current) / tarnvale::kProfileFile, dir.path()).string(),
                              std::string("crew = [\n"));
         },
         [&] { EXPECT_FALSE(glue->hub.run.profile.writeCrewScheme(scheme)); }, "kept_profile", "profile.toml.damaged",
         false},
        {"list of deleted game profiles",
         [&] { return dir.write("user/profiles/hidden.toml", std::string("hidden = [\"gone\"\n")); },
         [&] { EXPECT_TRUE(store->setHidden({"gone"})); }, "kept_hidden", "hidden.toml.damaged", true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = "Case" + std::to_string(++made);
        makeProfile(current, career, true);
        const fs::path damaged = c.damage();
        const bool isSection = damaged.filename() == tarnvale::kCareerSection ||
                               damaged.filename() == tarnvale::kArcadeSection;
        const auto damagedBytes = [&]() -> std::optional<Bytes> {
            return isSection ? section(damaged.filename().c_str()) : core::readFile(damaged);
        };
        const Bytes before = *damagedBytes();
        const fs::path kept = damaged.parent_path() / c.keptAs;

        const std::string chosen = current;
        if (c.chosen)
            current.clear();
        startShell();
        if (c.chosen) {
            ASSERT_NO_FATAL_FAILURE(switchTo(chosen));
            EXPECT_EQ(shownMessage(), "") << "nothing kept before a write";
        }
        c.write();
        if (c.replaced) {
            EXPECT_NE(damagedBytes(), before) << "written over";
        } else {
            EXPECT_EQ(damagedBytes(), before) << "left as it is";
        }
        EXPECT_EQ(core::readFile(kept), before) << kept;

        // Told once, with the copy's path, as soon as no other message is up.
        steps(2);
        ASSERT_EQ(shownMessage(), c.message);
        EXPECT_EQ(messageText(), assets::portText(std::string("message.") + c.message) + "\n" + kept.string());
        step(frontend::UiCode::Select);
        steps(2);
        EXPECT_EQ(shownMessage(), "");
        c.write();
        steps(2);
        EXPECT_EQ(shownMessage(), "") << "told once";
        EXPECT_EQ(core::readFile(kept), before);
        if (c.chosen) {
            enterCareer();
            EXPECT_EQ(open().state.player.money, 54321) << "the profile's own career";
        }
        store->setKeptAside({});
        frontEnd.reset();
    }
}

}  // namespace
