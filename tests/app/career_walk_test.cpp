// A whole career through the screens: a new career's introduction from the main menu to a car
// bought at the dealer, a race day from the calendar to the respect tally, the workshop's repair,
// part and paint, a call answered on the hub and a contact dialled, with the money, the events
// and the garage checked after every page, the saves through the profile store's safe write,
// and the same profile bytes from the same seed and presses.
#include "tests/app/career_walk_fixture.h"

namespace {

using career_walk::CareerWalkTest;

TEST_F(CareerWalkTest, ANewCareersIntroductionRunsFromTheMainMenuToABoughtCar) {
    startFrontEnd();
    ASSERT_FALSE(store.readCareer(career_walk::kWalkProfile)) << "the profile has no career yet";
    const int safeWritesBefore = fileSteps.renames;
    walkIntroduction();
    if (HasFatalFailure())
        return;
    // Every save went through the store's safe write, and the saved career is the one in play.
    ASSERT_FALSE(savedFiles.empty());
    EXPECT_EQ(fileSteps.renames - safeWritesBefore, static_cast<int>(savedFiles.size()));
    EXPECT_EQ(savedFiles.back(), profileFile());

    // The section read back writes the same bytes, and storing them again leaves the file as it was.
    const std::vector<unsigned char> section = savedCareer();
    EXPECT_EQ(game::career::writeCareerSave(game::career::readCareerSave(section)), section);
    ASSERT_TRUE(store.writeCareer(career_walk::kWalkProfile, section));
    EXPECT_EQ(profileFile(), savedFiles.back());
}

TEST_F(CareerWalkTest, ARaceDayTheWorkshopAndThePhoneFollowTheIntroduction) {
    startFrontEnd();
    walkIntroduction();
    if (HasFatalFailure())
        return;
    // The race day's race runs in the shell's main loop, as the program runs it.
    onRace = [this] { runCareerRaceThroughShell(); };
    walkRaceDay();
    if (HasFatalFailure())
        return;
    walkWorkshop();
    if (HasFatalFailure())
        return;
    walkPhone();
}

TEST_F(CareerWalkTest, TheSameSeedAndPressesSaveTheSameProfileBytes) {
    const auto walk = [this] {
        walkIntroduction();
        if (!HasFatalFailure())
            walkRaceDay();
        if (!HasFatalFailure())
            walkWorkshop();
        if (!HasFatalFailure())
            walkPhone();
    };
    startFrontEnd();
    walk();
    if (HasFatalFailure())
        return;
    const std::vector<std::vector<unsigned char>> first = savedFiles;
    ASSERT_FALSE(first.empty());

    // The same walk again, on a fresh profile of the same name.
    frontEnd.reset();
    ASSERT_TRUE(store.remove(career_walk::kWalkProfile));
    ASSERT_TRUE(store.create({career_walk::kWalkProfile, "Night Owls", 3, 0}, {}));
    savedFiles.clear();
    racesRun = 0;
    startFrontEnd();
    walk();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(savedFiles.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(savedFiles[i], first[i]) << "save " << i;
}

}  // namespace
