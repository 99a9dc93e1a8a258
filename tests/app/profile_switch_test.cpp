// Two profiles in one run of the menus, wired as the shell wires them: what the player does with
// one profile's career reaches that profile's files only, what belongs to the run goes on whole
// to the next profile's career, and a career section that cannot be read is kept aside and told
// of before a new career can replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "app/career_hookup.h"
#include "app/front_end_hooks.h"
#include "career/career_state.h"
#include "core/files.h"
#include "gamedata/port_text.h"
#include "gamedata/save_set.h"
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
[message.profile_loaded]
text = "loaded"
on.ok = "goto main"
[message.career_damaged]
career_text = "damaged_career"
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

    // The front end on the main menu as the shell makes it: the profile actions and the career
    // with its profile hooks over the store, following `current`.
    void startShell() {
        start(kSwitchRoads, "main");
        play::installCareer(*frontEnd, play::makeCareerProfile(*shell));
        glue = play::careerScreens(*frontEnd);
        ASSERT_TRUE(glue);
        frontEnd->setProfiles(
            play::makeProfileActions(*shell,
                                     [this](const assets::ArcadeSave& save) { frontEnd->loadArcadeSave(save); }),
            current);
        frontEnd->setArcadeWriter([this](const assets::ArcadeSave& save) {
            return !current.empty() && store->writeArcade(current, save);
        });
        if (const auto save = store->readArcade(current))
            frontEnd->loadArcadeSave(*save);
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

TEST_F(ProfileSwitchTest, AChangeOfProfileHandsTheRunOnWholeToTheNextCareer) {
    makeProfile("Ann", savedCareer(54321, 4), true);
    makeProfile("Bo", savedCareer(87654, 9), false);
    startShell();
    enterCareer();
    go("main");
    EXPECT_TRUE(frontEnd->applyCheat("win-all"));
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

}  // namespace
