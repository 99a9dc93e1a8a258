// What the tests of the career screen families share: a career game folder (the career files
// in "scripts.dat", the program's career tables through a configuration layer, and the career
// windows in "ui.dat"), the game's text lines as "L<n>", a stand-in for the front end that
// reaches a page through the menu input path and its calling pattern, and the hub's profile
// hooks wired to a real profile store in a temporary user folder.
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
#include "tests/support/log_capture.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/profile_folders.h"
#include "tests/ui/ui_input_path.h"
#include "views/front_end_window.h"

namespace career_testing {

inline constexpr std::size_t kTextLines = 2000;

// The calendar window: the 35 day cells "D<column>-<row>" linked left and right along the
// weeks (the last day of a week to the first of the next) and up and down, the marker, the
// header, the prompts, a flyer and the crew panel.
inline assets::UiWindow calendarLayout() {
    using testing_support::uiElement;
    assets::UiWindow window;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column) {
            const auto id = [](int c, int r) { return "D" + std::to_string(c) + "-" + std::to_string(r); };
            std::vector<std::string> properties = {"Font body", "Colour 255 255 255 255"};
            if (row > 0)
                properties.push_back("UpButton " + id(column, row - 1));
            if (row < 4)
                properties.push_back("DownButton " + id(column, row + 1));
            if (column > 0)
                properties.push_back("LeftButton " + id(column - 1, row));
            else if (row > 0)
                properties.push_back("LeftButton " + id(6, row - 1));
            if (column < 6)
                properties.push_back("RightButton " + id(column + 1, row));
            else if (row < 4)
                properties.push_back("RightButton " + id(0, row + 1));
            window.elements.push_back(uiElement("Button", id(column, row), 0.05f + 0.08f * static_cast<float>(column),
                                                0.1f + 0.1f * static_cast<float>(row), 0.07f, 0.08f, properties));
        }
    window.elements.push_back(uiElement("Box", "SELECT", 0, 0, 0.07f, 0.08f, {"Colour 255 255 0 255"}));
    for (const char* id : {"CASH", "DATE", "MONTH_YEAR", "EventFee", "EventPlayerFee", "EnterEventText",
                           "HostEventText", "Sel_but"})
        window.elements.push_back(uiElement("Text", id, 0.6f, 0.02f, 0.3f, 0.04f, {"Font body"}));
    for (const char* id : {"FLYERMAIN", "FLYERMOD", "FlyerRaceType", "FlyerClass", "FlyerPlayerClass", "FlyerBHP",
                           "FlyerPlayerLogo", "FlyerTeam", "FlyerLaps", "FlyerProt", "FlyerSpecial", "FlyerSpecial2",
                           "FlyerCarMake", "FlyerCarTerritory", "FlyerNoEntry", "FlyerNoEntryText",
                           "FlyerNoEntryText2", "FlyerBack"})
        window.elements.push_back(uiElement("Text", id, 0.65f, 0.6f, 0.3f, 0.04f, {"Font body"}));
    window.elements.push_back(uiElement("Box", "CrewInfoBG", 0.65f, 0.1f, 0.3f, 0.3f));
    for (const char* id : {"CD_LEADER", "CD_NAME", "CD_CREW", "CD_LOCATION", "CD_RESPECTS", "CD_RESPECT_METER"})
        window.elements.push_back(uiElement("Text", id, 0.65f, 0.15f, 0.3f, 0.04f, {"Font body"}));
    return window;
}

// The hub window: its menu with the workshop among the items.
inline assets::UiWindow hubLayout(bool withWorkshop = true) {
    assets::UiWindow window;
    window.elements = {menu_testing::menuElement("MENU", withWorkshop ? std::vector<std::string>{"Calendar", "workshop", "Phone"}
                                                                      : std::vector<std::string>{"Calendar", "Phone"}),
                       menu_testing::textElement("CASH"), menu_testing::textElement("DATE", 0.6f)};
    return window;
}

// Eight rival crews that attend each other's meetings, each with a leader, respect factors
// (crew n values factor n - 1 most), one circuit in the district "Area" and one challenge.
inline testing_support::CareerFilesFixture careerFiles() {
    testing_support::CareerFilesFixture files;
    files.withCrews = false;
    std::string crews;
    std::string challenges;
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string n = std::to_string(crew);
        crews += "[BeginCrew] " + n + "\n  EntranceFee " + std::to_string(100 * crew) + "\n  DriverName \"Leader " + n +
                 "\" 80 70\n";
        for (int other = 1; other <= 8; ++other)
            crews += "  WillAttendAt \"rival crew " + std::to_string(other) + "\"\n";
        for (int factor = 0; factor < 10; ++factor)
            crews += "  RespectFactor " + std::string(factor == crew - 1 ? "90" : "10") + "\n";
        crews += "  Circuit Area Docks 2.5 3\n  ProbCircuit 1\n[EndCrew]\n";
        challenges += "[BeginCrew] " + n + "\nChallenge LapTime 90 alpha 1000 0\n[EndCrew]\n";
    }
    files.extra["cmscrews.txt"] = crews;
    files.challenges = challenges;
    return files;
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

    // Makes the profile and wires the hub's six hooks to it through the store.
    void wireProfile(tarnvale::CareerScreens& hub, const std::string& name = "Ann") {
        if (!store->exists(name))
            ASSERT_TRUE(store->create({name, "Night Owls", 3, 0}, {}));
        hub.profile.readCareer = [this, name] { return store->readCareer(name); };
        hub.profile.writeCareer = [this, name](const std::vector<std::uint8_t>& bytes) {
            return store->writeCareer(name, bytes);
        };
        hub.profile.playerName = [name] { return name; };
        hub.profile.crew = [this, name] {
            const tarnvale::ProfileStore::Crew crew = store->crew(name);
            return game::career::PlayerCrew{crew.name, crew.logo};
        };
        hub.profile.readCrewScheme = [this, name] { return store->crewScheme(name); };
        hub.profile.writeCrewScheme = [this, name](const std::vector<std::uint8_t>& bytes) {
            return store->writeCrewScheme(name, bytes);
        };
    }
    std::filesystem::path profileFolder(const std::string& name = "Ann") { return store->find(name)->folder; }

    std::vector<std::string> lines = menu_testing::numberedLines(kTextLines);
    testing_support::FailingFileSteps fileSteps;
    std::unique_ptr<tarnvale::ProfileStore> store;
    testing_support::LogCapture log;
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
