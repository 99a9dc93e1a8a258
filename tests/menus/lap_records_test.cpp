#include "menus/profile_store.h"

#include "core/layers.h"
#include "gamedata/lap_records.h"
#include "tests/support/game_settings.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/profile_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A program folder with a route list (slot 3 a cruise route, "Dock Run" twice) and a car list,
// a user folder, and a game save folder of the test's own.
class LapRecordsTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    fs::path gameRecords = dir.path() / "appdata" / "Corlan" / "Drovik" / "SAVE" / "HS" / "USERDATA";
    fs::path ownRecords = dir.path() / "user" / "profiles" / "HS" / "USERDATA";
    tarnvale::ProfileStore store{(dir.path() / "user").string()};
    testing_support::LogCapture log;

    void SetUp() override {
        dir.write("program/config/record-routes.toml",
                  std::string("1 = 'Old Town'\n2 = 'Dock Run'\n3 = 'Harbour Cruise'\n5 = 'Hill Climb'\n7 = 'dock run'\n"));
        dir.write("program/config/car-table.toml", std::string("1 = 'ALPHA'\n4 = 'Beta'\n"));
        core::setLayers({(dir.path() / "program").string(), {}});
    }
    void TearDown() override { core::setLayers({}); }

    std::vector<assets::LapRecord> own() { return assets::parseHighScores(testing_support::readFileBytes(ownRecords)); }
};

TEST_F(LapRecordsTest, FirstRecordMakesAFreshOwnTable) {
    EXPECT_EQ(store.recordsPath(), "");
    ASSERT_TRUE(store.submitRecord("HILL CLIMB", "beta", 60.5f, "Ann"));
    EXPECT_EQ(testing_support::readFileBytes(ownRecords).size(), 4368u);
    const auto records = own();
    EXPECT_EQ(records[5].name, "Ann");
    EXPECT_EQ(records[5].time, 60.5f);
    EXPECT_EQ(testing_support::readFileBytes(ownRecords)[8 + 40 * 5 + 36], 4);  // the car's number
    EXPECT_EQ(records[1].name, "-");
    EXPECT_EQ(records[1].time, 300.0f);
    EXPECT_EQ(records[3].time, 0.0f);  // a cruise route keeps a score
    EXPECT_EQ(store.recordsPath(), ownRecords.string());
    EXPECT_TRUE(log.has("lap records: HILL CLIMB 60.500000 by Ann saved", 1));
}

// A route or car the lists do not number is logged by its list's file: the route's record is not
// kept, the car's record names no car; without the route list no route is numbered.
TEST_F(LapRecordsTest, ARouteOrCarTheListsDoNotNumberIsLoggedByItsFile) {
    EXPECT_FALSE(store.submitRecord("Nowhere", "ALPHA", 10.0f, "Ann"));
    EXPECT_EQ(log.count("config/record-routes.toml: no number for the route \"Nowhere\": its lap record is not kept", 3), 1);
    EXPECT_TRUE(store.submitRecord("Old Town", "Gamma", 10.0f, "Ann"));
    EXPECT_EQ(log.count("config/car-table.toml: no number for the car \"Gamma\": the lap record names no car", 3), 1);
    EXPECT_EQ(own()[1].time, 10.0f);
    EXPECT_EQ(log.count("no number for", 3), 2);

    dir.write("program/config/record-routes.toml", std::string("# no routes\n"));
    EXPECT_FALSE(store.submitRecord("Old Town", "ALPHA", 5.0f, "Ann"));
    EXPECT_EQ(log.count("config/record-routes.toml: no number for the route \"Old Town\"", 3), 1);
}

TEST_F(LapRecordsTest, TheGamesTableIsCopiedNeverWritten) {
    dir.write(fs::relative(gameRecords, dir.path()).string(),
              testing_support::lapRecordsFile(std::vector<testing_support::LapRecordFixture>(109, {u"Old", 50.0f, 2})));
    const auto game = testing_support::readFileBytes(gameRecords);
    EXPECT_EQ(store.recordsPath(), gameRecords.string());

    struct Case {
        const char* route;
        float value;
        bool entered;
    };
    const Case cases[] = {
        {"Old Town", 50.0f, false},       // equal does not beat
        {"Old Town", 0.5f, false},        // under a second never counts
        {"Nowhere", 1.0f, false},         // not a listed route
        {"Harbour Cruise", 49.0f, false}, // a score must be higher
        {"Harbour Cruise", 51.0f, true},
        {"Old Town", 49.5f, true},
        {"Dock Run", 10.0f, true},        // listed twice: the higher slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.submitRecord(c.route, "ALPHA", c.value, ""), c.entered) << c.route << " " << c.value;
    const auto records = own();
    EXPECT_EQ(records[3].time, 51.0f);
    EXPECT_EQ(records[7].time, 10.0f);
    EXPECT_EQ(records[2].time, 50.0f);
    EXPECT_EQ(records[1].name, "-");
    EXPECT_EQ(records[4].name, "Old");
    EXPECT_EQ(testing_support::readFileBytes(gameRecords), game);
    EXPECT_EQ(store.recordsPath(), ownRecords.string());
    EXPECT_TRUE(log.has("lap records: Old Town 49.500000 by  saved", 1));
}

TEST_F(LapRecordsTest, AFailedWriteKeepsTheFormerTable) {
    ASSERT_TRUE(store.submitRecord("Hill Climb", "ALPHA", 60.0f, "Ann"));
    const auto before = testing_support::readFileBytes(ownRecords);
    testing_support::FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(tarnvale::ProfileStore((dir.path() / "user").string(), steps).submitRecord("Hill Climb", "ALPHA", 50.0f, "Bo"));
    EXPECT_EQ(testing_support::readFileBytes(ownRecords), before);
    EXPECT_TRUE(log.has("lap records: cannot write " + ownRecords.string(), 3));
    EXPECT_TRUE(log.has("cannot write " + ownRecords.string() + ".new: ", 3)) << "the reason";

    // A damaged table is replaced by a fresh one, and the player's log says so.
    const std::vector<unsigned char> cut(before.begin(), before.end() - 1);
    dir.write(fs::relative(ownRecords, dir.path()).string(), cut);
    ASSERT_TRUE(store.submitRecord("Hill Climb", "ALPHA", 50.0f, "Bo"));
    EXPECT_TRUE(log.has("lap records: " + ownRecords.string() + ": ", 3));
    EXPECT_TRUE(log.has("; a fresh table", 3));
}

// The bytes of a table that cannot be read are kept beside the own file before the fresh table
// is written over it, each damage once; while they cannot be kept, the record is not entered.
TEST_F(LapRecordsTest, ADamagedTableIsKeptAsideBeforeTheFreshOneReplacesIt) {
    std::vector<std::pair<std::string, fs::path>> told;
    store.setKeptAside([&](const std::string& what, const fs::path& kept) { told.emplace_back(what, kept); });
    const fs::path kept = ownRecords.parent_path() / "USERDATA.damaged";
    const std::vector<unsigned char> damaged(100, 7);
    dir.write(fs::relative(ownRecords, dir.path()).string(), damaged);

    testing_support::FailingFileSteps steps;
    steps.failedWrites = {1};
    EXPECT_FALSE(tarnvale::ProfileStore((dir.path() / "user").string(), steps).submitRecord("Hill Climb", "ALPHA", 60.0f, "Ann"));
    EXPECT_EQ(testing_support::readFileBytes(ownRecords), damaged) << "not written over";
    EXPECT_FALSE(fs::exists(kept));

    ASSERT_TRUE(store.submitRecord("Hill Climb", "ALPHA", 60.0f, "Ann"));
    EXPECT_EQ(testing_support::readFileBytes(kept), damaged);
    EXPECT_EQ(own()[5].name, "Ann");
    dir.write(fs::relative(ownRecords, dir.path()).string(), damaged);
    ASSERT_TRUE(store.submitRecord("Hill Climb", "ALPHA", 59.0f, "Bo"));
    EXPECT_FALSE(fs::exists(kept.string() + "-2")) << "the same damage is kept once";
    EXPECT_EQ(told, (std::vector<std::pair<std::string, fs::path>>{{"records", kept}}));

    // The game's damaged table is kept beside the own file too; the game's folder is never written.
    fs::remove(ownRecords);
    const std::vector<unsigned char> gameDamaged(50, 3);
    dir.write(fs::relative(gameRecords, dir.path()).string(), gameDamaged);
    ASSERT_TRUE(store.submitRecord("Hill Climb", "ALPHA", 60.0f, "Cy"));
    EXPECT_EQ(testing_support::readFileBytes(kept.string() + "-2"), gameDamaged);
    EXPECT_EQ(testing_support::readFileBytes(gameRecords), gameDamaged);
}

}  // namespace
