/*
 * Checks how a career begins, is resumed, saved and changed by cheats. enter chooses between a new
 * career, the one saved in the profile and a failure; the profile is reached only after
 * wireProfile has connected the hub to the store. Several tests use one hub to write and a second
 * one to read, so that what comes back was really stored and not just left in memory. A garageOpen
 * of 0 marks a career still in its introduction, which enter starts over, so tests that want it
 * continued set it to 1 before saving.
 */
#include "career_screens/career_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "career/cheats.h"
#include "menus/profile_files.h"
#include "tests/career_screens/career_screen_fixture.h"
#include "tests/support/recording_device.h"
#include "ui/menu.h"

namespace {

using career_testing::CareerScreenTest;

// Crew 0 is the player's and its first member is the player himself. The name is read up to its
// closing zero, so the buffer must hold one.
std::string firstMemberName(const game::career::Career& career) {
    return std::string(career.state.crews[0].memberNames[0].data());
}

// Sets the seed variable for one scope and restores the former value.
class SeedVariable {
public:
    explicit SeedVariable(const char* value) {
        // Copied before setenv runs, because the pointer from getenv may not outlive a change to
        // the variable.
        if (const char* before = std::getenv("TARNVALE_CAREER_SEED"))
            before_ = before;
        // Kept apart from the text, so that a variable set to nothing is restored as such and not
        // removed.
        had_ = std::getenv("TARNVALE_CAREER_SEED") != nullptr;
        setenv("TARNVALE_CAREER_SEED", value, 1);
    }
    // The environment belongs to the whole process, so a seed left behind would reach every later
    // test.
    ~SeedVariable() {
        if (had_)
            setenv("TARNVALE_CAREER_SEED", before_.c_str(), 1);
        else
            unsetenv("TARNVALE_CAREER_SEED");
    }

private:
    std::string before_;
    bool had_ = false;
};

TEST(CareerSeed, ReadsADecimalNumberHeldAtThirtyTwoBits) {
    struct Case {
        const char* text;
        std::uint32_t seed;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first other character: "
    // +7x" is 7. Without digits the result is 0. A minus wraps at 32 bits, so -4294967295 becomes
    // 1, but a number too large for 32 bits gives the largest value whatever its sign.
    const Case cases[] = {
        {"42", 42u},           {"abc", 0u},           {"-1", 4294967295u},   {"12345678901", 4294967295u},
        {"4294967296", 4294967295u}, {"-12345678901", 4294967295u}, {"  +7x", 7u}, {"4294967295", 4294967295u},
        {"-4294967295", 1u},   {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnvale::readCareerSeed(c.text), c.seed) << c.text;

    const std::vector<std::string> lines;
    // Has to be set before the run is made, because the run takes its seed when it is constructed.
    const SeedVariable seed("42");
    testing_support::RecordingDevice device;
    tarnvale::CareerRun run(device, "", lines);
    // Checked before the first draw, as each draw moves the state on.
    EXPECT_EQ(run.random.state, 42u);
    EXPECT_EQ(run.random.next(), 175);
    EXPECT_EQ(run.random.next(), 400);
    EXPECT_EQ(run.random.next(), 17869);
}

class CareerHubTest : public CareerScreenTest {
protected:
    // A saved career in the profile: a fresh one's bytes with the introduction mark, money and
    // date changed.
    std::vector<unsigned char> savedCareer(int garageOpen, int money) {
        // This hub is not connected to the profile, so its enter makes a new career whatever the
        // store holds.
        tarnvale::CareerScreens maker(careerRun(folder));
        EXPECT_EQ(maker.enter(), tarnvale::CareerScreens::kStarted);
        maker.career->state.garageOpen = garageOpen;
        maker.career->state.player.money = money;
        maker.career->state.date = {5, 2};
        return game::career::writeCareerSave(maker.career->state);
    }
    std::filesystem::path container() { return profileFolder() / tarnvale::kContainerFile; }

    // googletest builds a new fixture object for each test, so each one gets its own call of
    // careerGame.
    std::string folder = careerGame();
};

TEST_F(CareerHubTest, EnterStartsOrGoesOnWithTheProfilesCareer) {
    tarnvale::CareerScreens hub(careerRun(folder));
    // Without hooks: a new career for "Player".
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
    ASSERT_TRUE(hub.career && hub.calendar);
    EXPECT_EQ(firstMemberName(*hub.career), "Player");
    EXPECT_TRUE(log.has("career: a new career", 1));

    // A profile without a career section: a new career named after the player, with the
    // profile's crew.
    wireProfile(hub);
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
    EXPECT_EQ(firstMemberName(*hub.career), "Ann");
    EXPECT_EQ(hub.career->playerName, "Ann");
    EXPECT_EQ(hub.career->crewName, "Night Owls");
    EXPECT_EQ(hub.career->playerLogo, 3);

    // A saved career still in its introduction starts over; its bytes stay until the next save.
    const std::vector<unsigned char> intro = savedCareer(0, 777);
    // The 777 marks this career: if enter continued it by mistake, the money would give it away.
    ASSERT_TRUE(store->writeCareer("Ann", intro));
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
    EXPECT_NE(hub.career->state.player.money, 777);
    // Starting over writes nothing, so the old career is lost only when the player saves.
    EXPECT_EQ(store->readCareer("Ann"), intro);

    // A saved career past its introduction goes on with its money, date and garage.
    tarnvale::CareerScreens maker(careerRun(folder));
    maker.enter();
    maker.career->state.garageOpen = 1;
    maker.career->state.player.money = 1234;
    maker.career->state.date = {5, 2};
    // Taken from the career that is saved, so the check does not depend on how many cars a new
    // career owns.
    const auto garage = maker.career->state.garage.size();
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(maker.career->state)));
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kContinued);
    EXPECT_EQ(hub.career->state.player.money, 1234);
    EXPECT_EQ(hub.career->state.date, (game::career::Date{5, 2}));
    EXPECT_EQ(hub.career->state.garage.size(), garage);

    // Unreadable bytes: logged, and a new career.
    ASSERT_TRUE(store->writeCareer("Ann", {1, 2, 3}));
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
    EXPECT_TRUE(log.has("career: the profile's career cannot be read: ", 3));
}

TEST_F(CareerHubTest, TheHostingRightsFlagIsKeptWithTheProfileAndTheSectionsWordAsRead) {
    // A saved career whose word after the phone model holds what the game wrote there.
    tarnvale::CareerScreens maker(careerRun(folder));
    maker.enter();
    // Without this the second hub would start over and read neither the word nor the flag.
    maker.career->state.garageOpen = 1;
    maker.career->state.phoneReserved = 0x12345678;
    wireProfile(maker);
    ASSERT_TRUE(maker.save());
    EXPECT_FALSE(store->hostRightsTold("Ann"));

    tarnvale::CareerScreens hub(careerRun(folder));
    wireProfile(hub);
    ASSERT_EQ(hub.enter(), tarnvale::CareerScreens::kContinued);
    EXPECT_EQ(hub.career->hostRightsTold, 0);
    hub.career->hostRightsTold = 1;  // the phone told of the right
    ASSERT_TRUE(hub.save());
    // The flag must not end up in this word: it was set to 1 above, and the stored section still
    // has the old value.
    EXPECT_EQ(game::career::readCareerSave(*store->readCareer("Ann")).phoneReserved, 0x12345678);
    EXPECT_TRUE(store->hostRightsTold("Ann"));
    ASSERT_EQ(hub.enter(), tarnvale::CareerScreens::kContinued);
    EXPECT_EQ(hub.career->hostRightsTold, 1) << "told once per career";

    // A new career is told again.
    hub.newGame();
    EXPECT_EQ(hub.career->hostRightsTold, 0);
    ASSERT_TRUE(hub.save());
    EXPECT_FALSE(store->hostRightsTold("Ann"));
}

TEST_F(CareerHubTest, EachNewCareerHasItsOwnSerial) {
    tarnvale::CareerScreens hub(careerRun(folder));
    // Zero stands for no career so far. Each enter then gives a new number.
    EXPECT_EQ(hub.run.careerSerial, 0u);
    hub.enter();
    const std::uint64_t first = hub.run.careerSerial;
    hub.enter();
    EXPECT_NE(hub.run.careerSerial, first);
    // The calendar holds a reference to its career, so it has to be replaced together with it.
    // Left as it was, it would refer to a destroyed one.
    EXPECT_EQ(&hub.calendar->career, hub.career.get());
}

TEST_F(CareerHubTest, MissingCareerDataFailsUntilItIsThere) {
    // A folder that exists but lacks scripts.dat, so that the failure comes from the missing data
    // and not from a missing folder.
    const std::string empty = (dir.path() / "empty").string();
    std::filesystem::create_directories(empty);
    tarnvale::CareerScreens hub(careerRun(empty));
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kFailed);
    EXPECT_FALSE(hub.career);
    EXPECT_TRUE(log.has("career: cannot load the career data of the game in " + empty + ": " + empty + "/scripts.dat: ", 3));
    // A cheat has no career to work on here and must report that it did nothing.
    EXPECT_FALSE(hub.cheat([](game::career::Career&, const std::string&) {}));

    // The next call tries again.
    std::filesystem::copy_file(std::filesystem::path(folder) / "scripts.dat", std::filesystem::path(empty) / "scripts.dat");
    // The failure is not remembered: the same hub succeeds once the data is there.
    EXPECT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
}

TEST_F(CareerHubTest, CheatsLoadTheSavedCareerAndSaveIt) {
    tarnvale::CareerScreens hub(careerRun(folder));
    bool called = false;
    const auto effect = [&](game::career::Career&, const std::string&) { called = true; };
    // No hooks, then no career in the profile: nothing happens.
    EXPECT_FALSE(hub.cheat(effect));
    wireProfile(hub);
    EXPECT_FALSE(hub.cheat(effect));
    EXPECT_FALSE(called);
    EXPECT_FALSE(hub.career);

    // A saved career still in its introduction is loaded as it is, changed and saved.
    ASSERT_TRUE(store->writeCareer("Ann", savedCareer(0, 500)));
    std::string name;
    EXPECT_TRUE(hub.cheat([&](game::career::Career& career, const std::string& player) {
        name = player;
        game::career::cheatMoney(career);
    }));
    EXPECT_EQ(name, "Ann");
    ASSERT_TRUE(hub.career);
    EXPECT_GT(hub.career->state.player.money, 500);
    // Read back from the store and not from the hub, which shows that the cheat saved its change.
    const auto stored = game::career::readCareerSave(*store->readCareer("Ann"));
    EXPECT_EQ(stored.player.money, hub.career->state.player.money);
    // The cheat must not end the introduction as a side effect.
    EXPECT_EQ(stored.garageOpen, 0);

    // Unreadable saved bytes: logged, nothing changes.
    tarnvale::CareerScreens other(careerRun(folder));
    wireProfile(other);
    ASSERT_TRUE(store->writeCareer("Ann", {9}));
    EXPECT_FALSE(other.cheat(effect));
    EXPECT_FALSE(other.career);
    EXPECT_TRUE(log.has("cheats: the career could not be read: ", 3));
}

TEST_F(CareerHubTest, HubHeaderAndWorkshopFollowTheGarage) {
    layout("careerhub", career_testing::hubLayout().elements);
    layout("bare", career_testing::hubLayout(false).elements);
    auto window = open("careerhub");
    auto bare = open("bare");
    tarnvale::CareerScreens hub(careerRun(folder));
    // Opening without a career must return quietly.
    EXPECT_EQ(hub.openHub(*window), 0);  // no career yet

    hub.enter();
    frontend::Menu* menu = window->menus->find("MENU");
    // The pointer is followed below, so the test has to end here if the menu is missing.
    ASSERT_NE(menu, nullptr);
    hub.career->state.garage.clear();
    hub.career->state.player.money = 1000000;
    hub.openHub(*window);
    // The second item is the workshop, which needs a car in the garage.
    EXPECT_FALSE(menu->items[1].enabled);
    EXPECT_EQ(window->screen->state("CASH").text, "$1,000,000");
    EXPECT_EQ(window->screen->state("DATE").text, tarnvale::careerDate(hub.career->state.date, lines));

    hub.career->state.garage.push_back(game::career::newCarRecord(*hub.career->data, 1));
    hub.career->garageChanged();
    // The menu is set when the hub opens, so a new car shows its effect only after another
    // openHub.
    hub.openHub(*window);
    EXPECT_TRUE(menu->items[1].enabled);

    // A hub without the workshop item keeps its items as they are.
    hub.career->state.garage.clear();
    // The garage is empty again, but with no workshop item nothing may be disabled, in particular
    // not whatever item stands second.
    hub.openHub(*bare);
    for (const frontend::MenuItem& item : bare->menus->find("MENU")->items)
        EXPECT_TRUE(item.enabled);
}

TEST_F(CareerHubTest, SavingKeepsTheCareerAndAFailedWriteLeavesTheProfileWhole) {
    layout("careercalendar", career_testing::calendarLayout().elements);
    auto window = open("careercalendar");
    tarnvale::CareerScreens hub(careerRun(folder));
    EXPECT_FALSE(hub.save());  // no career
    wireProfile(hub);
    hub.enter();
    // Needed for the second hub below to continue this career and not start over.
    hub.career->state.garageOpen = 1;
    hub.calendar->open(*window, true);
    // Passes key presses on to the calendar as codes and lets time run for it, so the day is
    // advanced the way a player would do it.
    career_testing::FrontEndStandIn frontEnd(
        *window, [&](frontend::UiCode code) { return hub.calendar->step(*window, code, sounds); },
        [&](float dt) { hub.calendar->animate(*window, dt); });
    const int before = hub.career->state.dayCount;
    // The third select advances a day unless a special event is due today.
    bool specialToday = false;
    for (const game::career::Event& e : hub.career->state.events)
        specialToday |= e.listed != 0 && e.finished == 0 && e.date == hub.career->state.date &&
                        (e.challenge != 0 || e.pinkSlip != 0 || e.leaderRace != 0);
    // If the new career ever had such an event today, the key press would not advance the day;
    // stopping here names the real cause.
    ASSERT_FALSE(specialToday);
    EXPECT_EQ(frontEnd.press({platform::Key::Digit3}), 0);
    EXPECT_EQ(hub.career->state.dayCount, before + 1);
    ASSERT_TRUE(hub.save());

    tarnvale::CareerScreens fresh(careerRun(folder));
    wireProfile(fresh);
    EXPECT_EQ(fresh.enter(), tarnvale::CareerScreens::kContinued);
    EXPECT_EQ(fresh.career->state.date, hub.career->state.date);
    EXPECT_EQ(fresh.career->state.player.money, hub.career->state.player.money);
    // Compares the whole saved form, so a field lost on the way shows up even if no check names
    // it.
    EXPECT_EQ(game::career::writeCareerSave(fresh.career->state), game::career::writeCareerSave(hub.career->state));

    // A write that fails part way: save reports it and the container is as it was.
    const std::vector<unsigned char> stored = testing_support::readFileBytes(container());
    // The change makes the new bytes differ from the stored ones, so that a write that went
    // through would be noticed.
    hub.career->state.player.money += 5;
    // Writes are counted from the start of the test, so this makes the very next one fail.
    fileSteps.failedWrites = {fileSteps.writes + 1};
    EXPECT_FALSE(hub.save());
    EXPECT_EQ(testing_support::readFileBytes(container()), stored);
}

}  // namespace
