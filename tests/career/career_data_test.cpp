#include "career/career_data.h"

#include "core/layers.h"
#include "gamedata/car_dynamics.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/career_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testing_support::CareerFilesFixture;

// A program folder with a small career.toml, a car table (with a later duplicate of "Alpha")
// and a route list; the game folder is written per test.
class CareerDataTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        dir.write("program/config/career.toml",
                  std::string("countries = [\"none\", \"Aldermark\"]\nmakes = [\"none\", \"Arden\", \"Belloq\"]\n"
                              "class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"
                              "[dealer-tiers]\nBETA = 2\n"));
        dir.write("program/config/car-table.toml", std::string("1 = 'alpha'\n2 = 'Beta'\n3 = 'ALPHA'\n4 = 'gamma'\n"));
        dir.write("program/config/record-routes.toml", std::string("1 = 'Docks'\n2 = 'Hills'\n"));
        core::setLayers({(dir.path() / "program").string(), {}});
    }
    void TearDown() override { core::setLayers({}); }

    CareerFilesFixture gameFiles() {
        CareerFilesFixture f;
        f.crews = {{.number = 2, .fee = 300, .circuits = {"hills", "nowhere"}, .carPref = "belloq"}};
        f.challenges = "[BeginCrew] 2\nChallenge LapTime 90 BETA 1000 0\n[EndCrew]\n";
        f.flyers = "crew\ncrew\nfontcolour 300 20 10\nlogo flyer_one\n";
        f.carDefs =
            "[BeginCar] alpha\nMANUFACTURER Belloq Aldermark\nVALUE 12000\nSTATE Used\n"
            "STANDARD FBUMP fb\nCUSTOM FBUMP fb_1\n[EndCar]\n"
            "[BeginCar] beta\nMANUFACTURER Nobody Nowhere\nVALUE 5000\nSTATE New\n[EndCar]\n"
            "[NeonColour] 255 0 10\n";
        assets::CarDynamics dynamics = testing_support::roadCarDynamics();
        f.extra["dynamic_alpha.txt"] = testing_support::writeCarDynamicsText(dynamics);
        f.extra["dynamic_beta.txt"] = testing_support::writeCarDynamicsText(dynamics);
        f.extra["exhausts.txt"] = "";
        return f;
    }
};

TEST_F(CareerDataTest, TablesAreBuiltFromTheGameAndTheProgramsFiles) {
    const auto folder = testing_support::writeCareerGame(dir, "game", gameFiles());
    testing_support::LogCapture log;
    const auto data = game::career::loadCareerData(folder.string());
    // A car the table names that no definition has is named in the log, with its number.
    EXPECT_EQ(log.count("config/car-table.toml: car 4 \"gamma\": no car definition of cardefs.txt has that "
                        "identifier",
                        3),
              1);
    EXPECT_EQ(log.count("config/car-table.toml", 3), 1);

    const auto& alpha = data->cars[1];
    EXPECT_EQ(alpha.name, "alpha");
    EXPECT_EQ(alpha.value, 12000);
    EXPECT_TRUE(alpha.used);
    EXPECT_EQ(alpha.country, 1);
    EXPECT_EQ(alpha.make, 2);
    EXPECT_EQ(alpha.partCounts[0], 2);
    EXPECT_EQ(data->cars[2].dealerTier, 2);
    EXPECT_FALSE(data->cars[2].used);
    EXPECT_EQ(data->cars[2].make, 0);
    EXPECT_EQ(data->cars[4].def, nullptr);  // no definition: the name alone
    EXPECT_EQ(data->cars[5].name, "");
    EXPECT_EQ(data->carIndex("Alpha"), 3);  // the later row of the name wins
    EXPECT_EQ(data->carIndex("delta"), 0);
    EXPECT_EQ(data->classOf(699.9f), 2);

    const auto& crew = data->crews[2];
    EXPECT_EQ(crew.file.entranceFee, 300);
    ASSERT_EQ(crew.circuitRoutes.size(), 2u);
    EXPECT_EQ(crew.circuitRoutes[0].route, 2);
    EXPECT_FLOAT_EQ(crew.circuitRoutes[0].length, 2.5f);
    EXPECT_EQ(crew.circuitRoutes[1].route, 0);
    EXPECT_EQ(crew.challengeCars[0], 2);
    EXPECT_EQ(crew.prefMake, 2);
    EXPECT_EQ(crew.prefCountry, 0);
    EXPECT_EQ(data->crewFontColours[1], 0xFF2C140Au);
    EXPECT_EQ(data->crewLogos[1], "flyer_one");
    EXPECT_EQ(data->neonColours, std::vector<std::uint32_t>{0xFFFF000Au});
    EXPECT_EQ(data->mates[0].name, "Mate Zero");
}

// The makes, countries, districts and crews' names "career.toml" leaves unset are the ones found
// in the game's files; a list it sets wins.
TEST_F(CareerDataTest, ListsCareerTomlLeavesUnsetAreTheFoundOnes) {
    play::GameNames names;
    names.makes = {"none", "Nobody", "Belloq"};
    names.countries = {"none", "Nowhere", "Aldermark"};
    names.districts = {"none", "Docks", "Hills"};
    names.crewNames[2] = "Hill Crew";
    dir.write("program/config/career.toml", std::string("class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"
                                                        "crew-names = ['Mine']\n"));
    const auto folder = testing_support::writeCareerGame(dir, "game", gameFiles());
    const auto data = game::career::loadCareerData(folder.string(), names);
    EXPECT_EQ(data->makes, names.makes);
    EXPECT_EQ(data->countries, names.countries);
    EXPECT_EQ(data->districts, names.districts);
    EXPECT_EQ(data->cars[1].make, 2);
    EXPECT_EQ(data->cars[1].country, 2);
    EXPECT_EQ(data->cars[2].make, 1);
    EXPECT_EQ(data->districtOf("hills"), 2);
    EXPECT_EQ(data->crewNames[0], "Mine");
    EXPECT_EQ(data->crewNames[2], "Hill Crew");

    dir.write("program/config/career.toml", std::string("makes = ['none', 'Belloq']\ncountries = []\n"));
    const auto configured = game::career::loadCareerData(folder.string(), names);
    EXPECT_EQ(configured->makes, (std::vector<std::string>{"none", "Belloq"}));
    EXPECT_EQ(configured->cars[1].make, 1);
    // An empty list set there counts as unset.
    EXPECT_EQ(configured->countries, names.countries);
}

// The career numbers a maker, country or district word as the start-up numbered it: on its letters
// and digits, ignoring case. The start-up keeps the spelling of the file it read first; a car
// definition, a crew's car preference or its route lines written otherwise name the same make,
// country or district, and a word of other letters names none.
TEST_F(CareerDataTest, AMakeCountryOrDistrictWrittenOtherwiseIsTheWordTheStartUpNumbered) {
    enum Word { kDistrict, kMaker, kCountry };
    const struct {
        Word word;
        const char* listed;   // as the start-up's list keeps it
        const char* written;  // as another file writes it
        int number;
    } cases[] = {
        {kDistrict, "Old_Town", "Old-Town", 2},
        {kDistrict, "Old Town", "OLD_TOWN", 2},
        {kDistrict, "Old Town", "oldtown", 2},
        {kDistrict, "Old Town", "Old_Towns", 0},
        {kMaker, "Arden_Motors", "arden-motors", 2},
        {kMaker, "Arden Motors", "ARDEN_MOTORS", 2},
        {kMaker, "Arden Motors", "Arden_Motor", 0},
        {kCountry, "Alder Mark", "alder_mark", 2},
        {kCountry, "ALDERMARK", "Alder-Mark", 2},
    };
    dir.write("program/config/career.toml", std::string("class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"));
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listed) + " written " + c.written);
        play::GameNames names;
        names.makes = {"none", "Belloq", "Nobody"};
        names.countries = {"none", "Fenmoor", "Nowhere"};
        names.districts = {"none", "Hills", "Docks"};
        (c.word == kDistrict ? names.districts : c.word == kMaker ? names.makes : names.countries)[2] = c.listed;
        CareerFilesFixture files = gameFiles();
        files.carDefs = std::string("[BeginCar] alpha\nMANUFACTURER ") + (c.word == kMaker ? c.written : "Belloq") +
                        " " + (c.word == kCountry ? c.written : "Fenmoor") + "\nVALUE 12000\nSTATE Used\n[EndCar]\n";
        files.crews[0].carPref = c.word == kDistrict ? "" : c.written;
        files.crews[0].district = c.word == kDistrict ? c.written : "Hills";
        // A folder of its own: the archive read for one case is not read again for the next.
        const auto folder = testing_support::writeCareerGame(dir, "game" + std::to_string(run++), files);
        const auto data = game::career::loadCareerData(folder.string(), names);

        // The calendar, the meeting page and the city map place a crew by its first circuit's word.
        EXPECT_EQ(data->districtOf(data->crews[2].file.circuits.front().label), c.word == kDistrict ? c.number : 1);
        EXPECT_EQ(data->cars[1].make, c.word == kMaker ? c.number : 1);
        EXPECT_EQ(data->cars[1].country, c.word == kCountry ? c.number : 1);
        EXPECT_EQ(data->crews[2].prefMake, c.word == kMaker ? c.number : 0);
        EXPECT_EQ(data->crews[2].prefCountry, c.word == kCountry ? c.number : 0);
    }
}

TEST_F(CareerDataTest, PowerIsComputedOncePerKeyAndAlikeFromTwoThreads) {
    const auto folder = testing_support::writeCareerGame(dir, "game", gameFiles());
    const auto data = game::career::loadCareerData(folder.string());
    std::array<std::int8_t, 10> parts;
    parts.fill(-1);
    const float stock = data->power(1, parts, 1.0f);
    EXPECT_GT(stock, 0.0f);
    EXPECT_EQ(data->power(0, parts, 1.0f), 0.0f);
    EXPECT_EQ(data->power(53, parts, 1.0f), 0.0f);
    EXPECT_EQ(data->power(4, parts, 1.0f), 0.0f);  // no dynamics
    EXPECT_GT(data->power(1, parts, 1.1f), stock);

    // The dynamics were read during loading; removing the archive shows nothing reads them again.
    std::filesystem::remove(folder / "scripts.dat");
    float fromThreads[2] = {};
    std::thread first([&] { fromThreads[0] = data->power(2, parts, 1.0f); });
    std::thread second([&] { fromThreads[1] = data->power(2, parts, 1.0f); });
    first.join();
    second.join();
    EXPECT_EQ(fromThreads[0], fromThreads[1]);
    EXPECT_GT(fromThreads[0], 0.0f);
}

TEST_F(CareerDataTest, MissingFilesAreNamed) {
    struct Case {
        void (*change)(CareerFilesFixture&);
        const char* message;
    };
    const Case cases[] = {
        {[](CareerFilesFixture& f) { f.withCrews = false; }, "no cmscrews.txt in scripts.dat"},
        {[](CareerFilesFixture& f) { f.withMates = false; }, "no cmscrewmates.txt in scripts.dat"},
        {[](CareerFilesFixture& f) { f.withChallenges = false; }, "no cmscrewchallenges.txt in scripts.dat"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CareerFilesFixture f = gameFiles();
        c.change(f);
        const auto folder = testing_support::writeCareerGame(dir, "game" + std::to_string(n++), f);
        EXPECT_EQ(testing_support::errorText([&] { game::career::loadCareerData(folder.string()); }), c.message);
    }
    const auto folder = testing_support::writeCareerGame(dir, "game", gameFiles());
    core::setLayers({(dir.path() / "elsewhere").string(), {}});
    EXPECT_EQ(testing_support::errorText([&] { game::career::loadCareerData(folder.string()); }),
              "no config/career.toml");
}

}  // namespace
