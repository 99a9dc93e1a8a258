// What the tests of the pages around a career race share: the garage pages' career in code with
// the rival crews reset and the player alone in his crew, a garage car and rival pool cars of
// model "alpha", a meeting of a rival's circuit in a fixed event slot, and a starting grid made
// to order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "career/meeting.h"
#include "tests/career_screens/garage_screen_fixture.h"

namespace career_testing {

class RaceDayTest : public GarageScreenTest {
protected:
    static constexpr int kEventSlot = 5;

    void SetUp() override {
        GarageScreenTest::SetUp();
        career->resetCrews();
        career->resetMates();
        career->resetPlayer();
        career->addMate(0, "Player");
        career->state.player.intro = 0;
        career->state.player.money = 30000;
        addCar(1234.7f);
        for (int crew = 1; crew < game::career::kCrewCount; ++crew) {
            game::career::CarRecord car = game::career::newCarRecord(*tables.data, 1);
            car.power = 300.0f + static_cast<float>(crew);
            career->poolRecords.push_back(car);
            career->state.crews[static_cast<std::size_t>(crew)].rights = {1, 1, 1, 1};
            tables.data->crews[static_cast<std::size_t>(crew)].file.members = {
                {"Driver " + std::to_string(crew), "D" + std::to_string(crew), 80.0f, 70.0f},
                {"Second " + std::to_string(crew), "S" + std::to_string(crew), 60.0f, 40.0f}};
        }
        game::career::Event& e = career->state.events[kEventSlot];
        e = {};
        e.listed = 1;
        e.hostCrew = 2;
        e.kind = e.raceKind = 4;
        e.laps = 3;
        e.carsPerCrew = 1;
        e.crewCount = 3;
        e.date = career->state.date;
        meeting = std::make_unique<game::career::Meeting>(*career, kEventSlot);
    }

    game::career::Event& event() { return career->state.events[kEventSlot]; }

    // The grid from {crew, member} pairs: the player's crew drives garage car 0, a rival crew
    // its pool car crew - 1; every car is model 1.
    void setGrid(const std::vector<std::pair<int, int>>& entries) {
        meeting->grid.clear();
        for (const auto& [crew, member] : entries) {
            game::career::Meeting::GridEntry entry;
            entry.crew = crew;
            entry.slot = member;
            entry.car = crew == 0 ? 0 : crew - 1;
            entry.model = 1;
            entry.name = crew == 0 ? "Me" + std::to_string(member) : "R" + std::to_string(crew) + std::to_string(member);
            meeting->grid.push_back(entry);
        }
    }
    void drive() {
        meeting->playerDrives = true;
        meeting->entered = true;
    }

    std::string text(play::FrontEndWindow& window, const std::string& id) { return window.screen->state(id).text; }
    bool shown(play::FrontEndWindow& window, const std::string& id) { return window.screen->visible(id); }

    std::unique_ptr<game::career::Meeting> meeting;
};

}  // namespace career_testing
