// The career's failures as a player meets them in the front end, every choice a key press: a
// save whose write fails, the hub's own save, a damaged career in the profile, a game without
// one of its career files; and a career entered twice in one run with the phone used in both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "career_screens/career_text.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/support/career_windows.h"
#include "tests/support/profile_folders.h"

namespace {

using platform::Key;

// The main menu enters the career; the hub leads to the dealer and the phone.
const char* const kCareerRoads = R"(
[window.main]
kind = "menu"
on.career_new = "goto hub"
on.career_continue = "goto hub"
on.career_failed = "goto failed"
[window.failed]
kind = "menu"
[window.hub]
kind = "careerhub"
on.Dealership = "goto dealer"
on.Phone = "open cmsmobilephone"
on.save = "open saving"
on.back = "goto main"
[window.saving]
kind = "saving"
[window.dealer]
kind = "careerdealer"
on.buy = "goto carbuy"
on.back = "goto hub"
[window.carbuy]
kind = "careercarbuy"
on.back = "goto dealer"
on.leave = "goto dealer"
[window.cmsmobilephone]
kind = "careerphone"
[window.cmsmobilephonecontacts]
kind = "careerphonecontacts"
[window.cmsmobilephonemenu]
kind = "careerphonemenu"
[message.career_buy_ask]
text = "buy"
choices = "yesno"
[message.career_buy_done]
text = "bought"
[message.save_failed]
text = "not saved"
)";

class FrontEndCareerFailureTest
    : public career_testing::FrontEndCareerFixture<career_testing::GarageScreenTest> {
protected:
    void SetUp() override {
        // The career's generator repeats: the same stock, prices and calls every run.
        setenv("TARNVALE_CAREER_SEED", "7", 1);
        FrontEndCareerFixture::SetUp();
        layout("main", {menu_testing::menuElement("MENU", {"cmshub"})});
        layout("failed", {menu_testing::menuElement("MENU", {"back"})});
        layout("hub", {menu_testing::menuElement("MENU", {"Dealership", "Phone", "save", "back"}),
                       menu_testing::textElement("CASH"), menu_testing::textElement("DATE")});
        layout("dealer", career_testing::carListElements());
        layout("carbuy", career_testing::carBuyElements());
        layout("saving", {menu_testing::textElement("TEXT")});
        layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
        layout("cmsmobilephonecontacts", testing_support::phoneContactsLayout().elements);
        layout("cmsmobilephonemenu", testing_support::phoneAnswersLayout().elements);
        writeViewArchives();
    }

    void TearDown() override {
        unsetenv("TARNVALE_CAREER_SEED");
        FrontEndCareerFixture::TearDown();
    }
    // The career files with a car definition that prices "alpha" as the game's cars are priced.
    static testing_support::CareerFilesFixture pricedCars() {
        testing_support::CareerFilesFixture files = testing_support::careerFiles();
        files.carDefs = "[BeginCar] alpha \"Alpha\"\r\nVALUE 10000\r\n[EndCar]\r\n";
        return files;
    }
    // Presses a key and lets the move it asks for finish.
    void choose(Key key) {
        press(key);
        idle(2);
    }
    // The figure of a money text as the pages show it ("$12,345").
    static std::int32_t moneyOf(const std::string& text) {
        std::string digits;
        for (char ch : text)
            if ((ch >= '0' && ch <= '9') || ch == '-')
                digits += ch;
        return std::stoi(digits);
    }
    // Moves up or down the page's menu to the item of that action and presses it.
    void pick(const std::string& action, const std::string& menuId = "MENU") {
        const frontend::Menu* menu = frontEnd->window(top()).menus->find(menuId);
        ASSERT_TRUE(menu);
        const int wanted = menu->find(action);
        ASSERT_GE(wanted, 0);
        for (std::size_t i = 0; i < menu->items.size() && menu->selected != wanted; ++i)
            press(menu->selected < wanted ? Key::Down : Key::Up);
        ASSERT_EQ(menu->selected, wanted);
        choose(Key::Return);
    }
    std::string shown(const std::string& id) { return frontEnd->window(top()).screen->state(id).text; }
    // On the dealer's stock list: buys the first car, answering yes and then the confirmation.
    // Returns the price the purchase page showed.
    std::string buyFirstCar() {
        choose(Key::Return);
        EXPECT_EQ(top(), "carbuy");
        const std::string price = shown("PRICEVAL");
        choose(Key::Return);
        EXPECT_EQ(shownMessage(), "career_buy_ask");
        press(Key::Up);
        choose(Key::Return);
        EXPECT_EQ(shownMessage(), "career_buy_done");
        choose(Key::Return);
        return price;
    }
};

TEST_F(FrontEndCareerFailureTest, ASaveWhoseWriteFailsIsReportedAndLeavesTheSavedProfileWhole) {
    start(kCareerRoads, "main", pricedCars());
    choose(Key::Return);
    ASSERT_EQ(top(), "hub");
    choose(Key::Return);
    ASSERT_EQ(top(), "dealer");
    const std::int32_t startMoney = open().state.player.money;

    const std::string firstPrice = buyFirstCar();
    ASSERT_GT(moneyOf(firstPrice), 0);
    ASSERT_EQ(shownMessage(), "");
    ASSERT_EQ(top(), "dealer");
    ASSERT_EQ(open().state.garage.size(), 1u);
    const std::optional<std::vector<unsigned char>> saved = store->readCareer("Ann");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, game::career::writeCareerSave(open().state));
    const auto before = testing_support::folderSnapshot(profileFolder());

    // Every write of the next save fails.
    for (int i = 1; i <= 4; ++i)
        fileSteps.failedWrites.insert(fileSteps.writes + i);
    const std::string secondPrice = buyFirstCar();
    ASSERT_GT(moneyOf(secondPrice), 0);
    EXPECT_EQ(shownMessage(), "save_failed");
    EXPECT_EQ(testing_support::folderSnapshot(profileFolder()), before) << "the saved profile is whole";
    EXPECT_EQ(*store->readCareer("Ann"), *saved);
    choose(Key::Return);
    EXPECT_EQ(top(), "dealer");
    ASSERT_EQ(open().state.garage.size(), 2u) << "the purchase stands in the open career";
    EXPECT_EQ(tarnvale::careerMoney(open().state.player.money),
              tarnvale::careerMoney(startMoney - moneyOf(firstPrice) - moneyOf(secondPrice)));

    // Writes work again: leaving the dealer saves what the failed save could not.
    fileSteps.failedWrites.clear();
    choose(Key::Escape);
    EXPECT_EQ(top(), "hub");
    EXPECT_EQ(*store->readCareer("Ann"), game::career::writeCareerSave(open().state));
}

TEST_F(FrontEndCareerFailureTest, TheHubsSaveWritesTheCareerOrReportsItsFailedWrite) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed write" : "written");
        start(kCareerRoads, "main", pricedCars());
        // The arcade progress the saving window also writes is kept elsewhere.
        frontEnd->setArcadeWriter([](const assets::ArcadeSave&) { return true; });
        choose(Key::Return);
        ASSERT_EQ(top(), "hub");
        ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(open().state)));
        const auto before = testing_support::folderSnapshot(profileFolder());
        // A change the career has not saved yet.
        open().state.player.money += 1234;
        if (fails)
            for (int i = 1; i <= 4; ++i)
                fileSteps.failedWrites.insert(fileSteps.writes + i);
        pick("save");
        idle(4);
        if (fails) {
            EXPECT_EQ(shownMessage(), "save_failed");
            EXPECT_EQ(testing_support::folderSnapshot(profileFolder()), before) << "the saved profile is whole";
            choose(Key::Return);
        } else {
            EXPECT_EQ(shownMessage(), "");
            EXPECT_EQ(*store->readCareer("Ann"), game::career::writeCareerSave(open().state));
        }
        EXPECT_EQ(top(), "hub");
        fileSteps.failedWrites.clear();
        frontEnd.reset();
    }
}

TEST_F(FrontEndCareerFailureTest, ADamagedCareerInTheProfileStartsANewCareerAtTheHub) {
    // A career past its introduction with more cash than the hub grants, which the hub would
    // continue as it is.
    career->state.garageOpen = 1;
    career->state.player.money = 77777;
    const std::vector<unsigned char> whole = game::career::writeCareerSave(career->state);
    struct Case {
        const char* name;
        std::vector<unsigned char> section;
    };
    const std::vector<Case> cases = {
        {"whole", whole},
        {"empty", {}},
        {"cut off", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2)},
        {"one byte short", std::vector<unsigned char>(whole.begin(), whole.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kCareerRoads, "main");
        ASSERT_TRUE(store->writeCareer("Ann", c.section));
        log.clear();
        choose(Key::Return);
        ASSERT_TRUE(glue->career());
        ASSERT_EQ(top(), "hub");
        if (c.section == whole) {
            EXPECT_EQ(open().state.garageOpen, 1) << "the saved career continues";
            EXPECT_EQ(open().state.player.money, 77777);
        } else {
            std::string error;
            try {
                game::career::readCareerSave(c.section);
            } catch (const std::exception& e) {
                error = e.what();
            }
            ASSERT_FALSE(error.empty());
            EXPECT_TRUE(log.has("career: the profile's career cannot be read: " + error, 3));
            EXPECT_EQ(open().state.garageOpen, 0) << "a new career in its introduction";
            EXPECT_EQ(open().state.player.intro, 1);
            EXPECT_NE(open().state.player.money, 77777);
            // The damaged section stays on disk as it was until the player saves.
            EXPECT_EQ(store->readCareer("Ann"), std::optional<std::vector<unsigned char>>(c.section));
        }
        EXPECT_EQ(shown("CASH"), tarnvale::careerMoney(open().state.player.money));
        frontEnd.reset();
        store->remove("Ann");
    }
}

TEST_F(FrontEndCareerFailureTest, AGameWithoutItsCrewsFileTakesTheFailedRoadWithoutACareer) {
    testing_support::CareerFilesFixture files = testing_support::careerFiles();
    files.withCrews = false;
    files.extra.erase("cmscrews.txt");
    start(kCareerRoads, "main", files);
    choose(Key::Return);
    EXPECT_EQ(top(), "failed");
    EXPECT_FALSE(glue->career());
    // The player sees only that the career could not be opened: the log says where and why.
    EXPECT_TRUE(log.has("career: cannot load the career data of the game in " + settings.gameFolder +
                            ": no cmscrews.txt in scripts.dat",
                        3));
    EXPECT_FALSE(store->readCareer("Ann")) << "nothing was saved";
}

TEST_F(FrontEndCareerFailureTest, ACareerEnteredTwiceInOneRunWithThePhoneUsedBeforeAndAfter) {
    start(kCareerRoads, "main", pricedCars());
    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        choose(Key::Return);
        ASSERT_EQ(top(), "hub");
        const game::career::Career* entered = glue->career();
        if (entry == 2) {
            // The second entry continues the career the dealer saved in the first.
            EXPECT_EQ(open().state.garageOpen, 1);
            EXPECT_EQ(game::career::writeCareerSave(open().state), *store->readCareer("Ann"));
        }

        // The player opens the phone from the hub: its contact list opens over the face, and
        // leaving the list puts the phone away.
        pick("Phone");
        ASSERT_EQ(top(), "cmsmobilephonecontacts");
        EXPECT_EQ(glue->phone.career, entered) << "the phone works on the career entered";
        choose(Key::Escape);
        idle(2);
        ASSERT_EQ(top(), "hub");

        if (entry == 1) {
            pick("Dealership");
            ASSERT_EQ(top(), "dealer");
            buyFirstCar();
            ASSERT_EQ(shownMessage(), "");
            choose(Key::Escape);
            ASSERT_EQ(top(), "hub");
        }
        pick("back");
        ASSERT_EQ(top(), "main");
    }
}

}  // namespace
