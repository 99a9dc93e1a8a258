// What the tests of the career screen families share: a career game folder (the career files
// in "scripts.dat", the program's career tables through a configuration layer, and the career
// windows in "ui.dat"), the game's text lines as "L<n>", a stand-in for the front end that
// reaches a page through the menu input path and its calling pattern, and the hub's profile
// hooks wired to a real profile store in a temporary user folder, and the 3D views' archives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "career/car_rules.h"
#include "career_screens/career_screens.h"
#include "career_screens/career_text.h"
#include "core/layers.h"
#include "menus/profile_store.h"
#include "tests/support/career_files.h"
#include "tests/support/career_windows.h"
#include "tests/support/dat_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/profile_folders.h"
#include "tests/support/small_car.h"
#include "tests/support/track_definition.h"
#include "tests/ui/ui_input_path.h"
#include "views/front_end_window.h"

namespace career_testing {

inline constexpr std::size_t kTextLines = 2000;

// The crews' names the start-up finds for careerFiles()' attendance lines.
inline play::GameNames crewNames() {
    play::GameNames names;
    names.crewNames = testing_support::careerFileCrewNames();
    return names;
}

using testing_support::calendarLayout;
using testing_support::careerFiles;
using testing_support::hubLayout;

// A player who may enter a rival's class-5 race: one garage car of model 1 at 350 bhp, 5000 in
// cash, one crew member and every right with every crew.
inline void arrangeClassFiveEntrant(game::career::Career& c) {
    c.state.garage = {game::career::newCarRecord(*c.data, 1)};
    c.state.garage[0].power = 350.0f;
    c.garageChanged();
    c.state.player.money = 5000;
    c.state.player.memberCount = 1;
    for (auto& crew : c.state.crews)
        crew.rights = {1, 1, 1, 1};
}

// The career's tables with "Area", the district of careerFiles()' crews, numbered 10, after the
// nine district lines: a district word that no text line names. Its pages show it as the game's
// files write it, where the districts that lines name show their lines.
inline std::shared_ptr<const game::career::CareerData> areaNamedByNoLine(const game::career::CareerData& data) {
    auto renumbered = std::make_shared<game::career::CareerData>(data);
    renumbered->districts = {"none"};
    for (int district = 1; district <= 9; ++district)
        renumbered->districts.push_back("L" + std::to_string(575 + district));
    renumbered->districts.push_back("Area");
    return renumbered;
}

// An open event of crew 2 that the player may enter, listed in that slot for that day: a
// circuit of three crews, any class.
inline game::career::Event& rivalCircuit(game::career::Career& career, int slot, int day) {
    game::career::Event& e = career.state.events[static_cast<std::size_t>(slot)];
    e = {};
    e.listed = 1;
    e.date = game::career::addDays({}, day);
    e.hostCrew = 2;
    e.kind = 4;
    e.fee = 100;
    e.crewCount = 3;
    e.carsPerCrew = 1;
    e.laps = 3;
    e.distance = 7.5f;
    e.carClass = 8;
    return e;
}

class CareerScreenTest : public menu_testing::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        dir.write("program/config/career.toml",
                  std::string("crew-names = [\"Mine\", \"C1\", \"C2\", \"C3\", \"C4\", \"C5\", \"C6\", \"C7\", \"C8\"]\n"
                              "countries = [\"none\", \"Aldermark\"]\nmakes = [\"none\", \"Arden\"]\n"
                              "districts = [\"none\", \"Area\"]\n"
                              "class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"
                              "rights-respect = [200, 350, 500, 800]\n"));
        dir.write("program/config/car-table.toml", std::string("1 = 'alpha'\n"));
        dir.write("program/config/record-routes.toml", std::string("1 = 'Docks'\n"));
        core::setLayers({(dir.path() / "program").string(), {}});
        store = std::make_unique<tarnvale::ProfileStore>((dir.path() / "user").string(), fileSteps);
    }

    // Writes the career files into the game folder, the folder the windows are written to.
    std::string careerGame(const testing_support::CareerFilesFixture& files = careerFiles()) {
        testing_support::writeCareerGame(dir, ".", files);
        return dir.path().string();
    }

    // The track "Docks", its definition alone, listing the route "Docks.wld" that every crew of
    // careerFiles() races and "record-routes.toml" numbers 1: a meeting on it can be raced.
    void writeDocksTrack() {
        testing_support::DatWriter()
            .stored("docks.tdf", testing_support::writeTdf({"Docks", {{"Docks.wld", {}}}}))
            .write(dir, "tracks/Docks.dat");
    }

    // A run of the career mode over that game folder, kept by the fixture, for a hub of its own.
    tarnvale::CareerRun& careerRun(const std::string& folder) {
        runs.push_back(std::make_unique<tarnvale::CareerRun>(device, folder, lines, crewNames()));
        return *runs.back();
    }

    // Makes the profile and wires the hub's profile hooks to it through the store.
    void wireProfile(tarnvale::CareerScreens& hub, const std::string& name = "Ann") {
        if (!store->exists(name)) {
            ASSERT_TRUE(store->create({name, "Night Owls", 3, 0}, {}));
        }
        hub.run.profile.readCareer = [this, name] { return store->readCareer(name); };
        hub.run.profile.writeCareer = [this, name](const std::vector<std::uint8_t>& bytes) {
            return store->writeCareer(name, bytes);
        };
        hub.run.profile.playerName = [name] { return name; };
        hub.run.profile.crew = [this, name] {
            const tarnvale::ProfileStore::Crew crew = store->crew(name);
            return game::career::PlayerCrew{crew.name, crew.logo};
        };
        hub.run.profile.readCrewScheme = [this, name] { return store->crewScheme(name); };
        hub.run.profile.writeCrewScheme = [this, name](const std::vector<std::uint8_t>& bytes) {
            return store->writeCrewScheme(name, bytes);
        };
        hub.run.profile.readHostRightsTold = [this, name] { return store->hostRightsTold(name); };
        hub.run.profile.writeHostRightsTold = [this, name](bool told) { return store->writeHostRightsTold(name, told); };
    }
    // The 3D views' archives with no scene in them (the views log what they miss) and the small
    // car under the name "alpha", so that the views build their car. Given a dynamics text,
    // "scripts.dat" holds it as "dynamic_alpha.txt" besides the car definitions, so that "alpha"
    // also loads as a race car.
    void writeViewArchives(const std::string& dynamics = {}) {
        testing_support::SmallCar car = testing_support::makeSmallCar();
        car.name = "alpha";
        for (const char* archive : {"textures.dat", "cartextures.dat", "mesh.dat", "models.dat", "carmesh.dat"}) {
            testing_support::DatWriter dat;
            for (const auto& [name, bytes] : car.gameArchives[archive])
                dat.stored(name, bytes);
            dat.write(dir, archive);
        }
        car.gameArchives.clear();
        testing_support::writeSmallCar(dir, car);
        if (!dynamics.empty()) {
            testing_support::DatWriter scripts;
            scripts.stored("cardefs.txt", car.carDefs);
            scripts.stored("dynamic_alpha.txt", dynamics);
            scripts.write(dir, "scripts.dat");
        }
    }
    std::filesystem::path profileFolder(const std::string& name = "Ann") { return store->find(name)->folder; }

    std::vector<std::string> lines = menu_testing::numberedLines(kTextLines);
    testing_support::FailingFileSteps fileSteps;
    std::unique_ptr<tarnvale::ProfileStore> store;
    testing_support::LogCapture log;
    // The runs careerRun made; after the text lines they read, so that they go first.
    std::vector<std::unique_ptr<tarnvale::CareerRun>> runs;
};

// The front end's calling pattern over one page: each menu step makes its code from held keys
// through the "UI" map, the key reader and the auto-repeat; the window's menus take the code
// first, then the page's step sees it; every frame animates the page.
class FrontEndStandIn {
public:
    using Step = std::function<int(frontend::UiCode)>;
    using Animate = std::function<void(float)>;

    FrontEndStandIn(play::FrontEndWindow& window, Step step, Animate animate = {})
        : window(window), step_(std::move(step)), animate_(std::move(animate)) {}

    // One menu step with these keys held, then one with none: the page's result of the first.
    int press(std::initializer_list<platform::Key> keys) {
        const int result = menuStep(path.step(keys));
        menuStep(path.step({}));
        return result;
    }
    int menuStep(frontend::UiCode code) {
        const bool menusMoved = window.step(code, ui_testing::UiPath::kStep).first;
        const int result = menusMoved ? 0 : step_(code);
        frame();
        return result;
    }
    void frame() {
        if (animate_)
            animate_(ui_testing::UiPath::kStep);
    }

    play::FrontEndWindow& window;
    ui_testing::UiPath path;

private:
    Step step_;
    Animate animate_;
};

}  // namespace career_testing
