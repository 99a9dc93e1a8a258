/*
 * Runs races through RaceSession in fixed steps of a sixtieth of a second and checks finishing
 * order, countdown, places, gaps, challenges, replays, rumble and allocations. A test adds cars
 * with the helpers and then either puts them on the grid and calls update, or sets the race's
 * public fields and calls one rule directly. Tests of repeatability boil the state of the cars
 * down to one number with raceHash and compare two runs bit for bit. A car's index is the order in
 * which it was added, so that order matters wherever a test names cars by number.
 */
#include "race/race_session.h"

#include "core/blend_placement.h"
#include "core/jobs.h"
#include "tests/race/race_finish.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using game::RaceSession;

constexpr float kSessionStep = 1.0f / 60;

const physics::CollisionMesh& track() {
    static const physics::CollisionMesh mesh(testing_support::makeRaceTrack(), 1000);
    return mesh;
}

// The fifth argument differs from car to car, so the cars are not copies of one another: four of
// them get 0.8, 0.85, 0.9 and 0.95.
void addComputerCars(RaceSession& race, int count) {
    for (int i = 0; i < count; ++i)
        race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), false,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 0.8f + 0.05f * i, true, {}, {});
}

void addPlayerCar(RaceSession& race) {
    race.addCar("player", testing_support::roadCarDynamics(), true,
                {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1, false, {}, {});
}

// Folds the cars' state into one number by xor and multiply, in the manner of FNV-1a but a whole
// 64-bit value at a time. The result depends on the order of the values and of the cars, so it
// serves to compare two runs, not as a constant to store.
std::uint64_t raceHash(const RaceSession& race) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (const auto& car : race.cars) {
        const auto& s = car.vehicle->state;
        // The floats go in by their bits, not by value: the smallest rounding difference changes
        // the hash, and 0 and -0 count as different.
        for (float v : {s.position.x, s.position.y, s.position.z, s.orientation.w, s.orientation.y, s.momentum.x,
                        s.momentum.z, s.engineSpeed, car.progress.raceDistance, car.driver.decision.steering,
                        car.damage.groupDamage[0], car.knockLevel})
            mix(std::bit_cast<std::uint32_t>(v));
        // The random generators are part of the state: a run that drew one number more is told
        // apart even while the cars still stand in the same places.
        mix(car.driver.dice.state);
        mix(car.effects.random);
        mix(static_cast<std::uint64_t>(car.vehicle->gearbox.gear));
    }
    return h;
}

TEST(RaceSession, FourComputerCarsRaceThreeLaps) {
    RaceSession race(testing_support::makeRaceSpline(), &track(), 3, 0);
    addComputerCars(race, 4);
    race.placeOnGrid(0);
    EXPECT_EQ(race.state, 1);
    race_testing::runToOrderedFinish(race, 4, 3);
    EXPECT_EQ(race.state, 1);  // no player car
    EXPECT_GT(race.bestLap, 0.0f);
}

TEST(RaceSession, RunsRepeatExactly) {
    std::vector<std::uint64_t> hashes[2];
    for (auto& run : hashes) {
        RaceSession race(testing_support::makeRaceSpline(), &track(), 2, 1);
        addComputerCars(race, 3);
        race.placeOnGrid(0);
        // Three frames add up to 0.04 s, so 900 frames are 12 s, the first second of which is
        // countdown. A frame of 0.03 s runs one or two steps, one of 0.005 s often none.
        for (int i = 0; i < 900; ++i) {
            // Odd frame times: the steps are the same whatever the frames.
            race.update(i % 3 == 0 ? 0.03f : 0.005f, {});
            run.push_back(raceHash(race));
        }
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(RaceSession, ClockCountdownAndGrid) {
    RaceSession race(testing_support::makeRaceSpline(), &track(), 0, 6);
    EXPECT_EQ(race.laps, 1);
    EXPECT_EQ(race.clock, -6.0f);
    addComputerCars(race, 6);
    addPlayerCar(race);
    race.placeOnGrid(0);
    // Slots 4, 5 and 6 stand 800, 1600 and 2400 behind the start along the route; car 0 takes slot 6.
    for (int car = 0; car < 3; ++car) {
        game::RouteProgress where;
        const core::Mat4 m = race.cars[car].vehicle->placement();
        where.reset(race.route, {m.at(0, 3), m.at(1, 3), m.at(2, 3)}, {0, 0, 1});
        EXPECT_NEAR(where.distance, -800.0f * static_cast<float>(3 - car), 30) << car;
    }
    // The seeds are fixed numbers and not drawn from the time: races set up alike draw alike,
    // which the repeat and replay tests rely on.
    EXPECT_EQ(race.cars[0].driver.dice.state, 506952114u);
    EXPECT_EQ(race.cars[1].driver.dice.state, 1013904226u);
    EXPECT_EQ(race.cars[0].effects.random, 40503u);
    EXPECT_EQ(race.cars[0].offroad.random, 69069u);

    // One call runs at most 15 steps here, 0.25 s of race. The rest of the second passed in is
    // dropped and not kept in the accumulator for later, as the two checks show.
    race.update(1.0f, {});
    EXPECT_NEAR(race.clock, -6 + 15 * kSessionStep, 1e-4f);
    EXPECT_LT(race.accumulator, kSessionStep);
    int steps = 15;
    // The 15 steps already taken count as well: 345 more make 360, which is 6 s at 60 steps a
    // second.
    while (race.state == 0) {
        EXPECT_EQ(race.cars[6].vehicle->gearbox.gear, 1);  // the player's car, held in neutral
        race.update(kSessionStep, {});
        ++steps;
    }
    EXPECT_EQ(steps, 360);
    EXPECT_EQ(race.cars[6].vehicle->gearbox.gear, 2);
}

TEST(RaceSession, PlacesFinishingAndPredictions) {
    RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
    addComputerCars(race, 3);
    race.cars[0].progress.raceDistance = 500;
    race.cars[1].progress.raceDistance = 800;
    race.cars[2].progress.raceDistance = 800;
    // Equal distances are ranked by index: cars 1 and 2 both have 800, so car 1 comes first.
    race.places();
    EXPECT_EQ(race.cars[0].place, 3);
    EXPECT_EQ(race.cars[1].place, 1);
    EXPECT_EQ(race.cars[2].place, 2);
    EXPECT_EQ(race.order(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(race.lastFinisher(), -1);
    // The return value is the place taken: car 2 stood second but is the first to finish, so it
    // gets place 1 and the others are placed behind it below.
    EXPECT_EQ(race.finishCar(2, 0), 1);
    EXPECT_EQ(race.lastFinisher(), 2);

    // 30 s in, 40000 covered since the start of a 100000 race: 75 s.
    race.raceLength = 100000;
    race.clock = 30;
    // lineLength is taken off raceDistance before the time is predicted. Car 1 has covered 31000 -
    // 1000 = 30000, which makes 30 * 100000 / 30000 = 100 s, so it is placed behind car 0 with its
    // 75 s.
    race.cars[0].progress.lineLength = 1000;
    race.cars[0].progress.raceDistance = 41000;
    race.cars[1].progress.lineLength = 1000;
    race.cars[1].progress.raceDistance = 31000;
    race.finishNow();
    EXPECT_FLOAT_EQ(race.cars[0].finishTime, 75.0f);
    EXPECT_EQ(race.cars[0].place, 2);
    EXPECT_EQ(race.cars[1].place, 3);
    EXPECT_TRUE(race.cars[1].progress.finished);

    EXPECT_EQ(RaceSession::challengeOf("TimedLap"), 1);
    EXPECT_EQ(RaceSession::challengeOf("perfectlap"), 2);
    EXPECT_EQ(RaceSession::challengeOf("Sprint"), 0);
}

TEST(RaceSession, LeaderIsConfirmedAfterTwoSeconds) {
    RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
    addComputerCars(race, 2);
    // From here on only places() is called and not update, so the waiting time is counted in calls
    // of places(), not by the race clock.
    race.cars[1].progress.raceDistance = 100;
    int steps = 0;
    while (race.leader != 1 && steps < 500) {
        race.places();
        ++steps;
    }
    // Two seconds are 120 steps and the confirmation comes one step past them, so the loop runs
    // 122 times in all.
    EXPECT_EQ(steps - 1, 121);  // counted from the step after the one that took the lead
    EXPECT_EQ(race.leaderChanges, 1);
    int cooling = 0;
    while (race.announceCooldown > 0 && cooling < 500) {
        race.places();
        ++cooling;
    }
    EXPECT_EQ(cooling, 101);
}

TEST(RaceSession, FinishIndexMakesOneLap) {
    auto spline = testing_support::makeRaceSpline();
    // Has to be set before the session is built, as the constructor takes laps and length from the
    // spline. With a finish index the three laps asked for become one, and the race ends at that
    // point's distance.
    spline.finishIndex = 4;
    RaceSession race(spline, nullptr, 3, 0);
    EXPECT_EQ(race.laps, 1);
    EXPECT_FLOAT_EQ(race.raceLength, race.fastLine.points[4].distance);
}

TEST(BlendPlacement, InterpolatesAndStaysOrthonormal) {
    core::Mat4 from, to;
    to.at(0, 3) = 100;
    // A quarter turn about +y.
    to.at(0, 0) = 0, to.at(0, 2) = 1, to.at(2, 0) = -1, to.at(2, 2) = 0;
    const core::Mat4 half = core::blendPlacement(from, to, 0.5f);
    EXPECT_FLOAT_EQ(half.at(0, 3), 50);
    // The z axis after half of the quarter turn: its x and z parts are both sin 45 degrees =
    // 0.7071. Averaging the matrices entry by entry would give 0.5 and 0.5, a shrunken axis with a
    // squared length of 0.5, which the first check rules out.
    const float zx = half.at(0, 2), zz = half.at(2, 2);
    EXPECT_NEAR(zx * zx + zz * zz, 1, 1e-6f);
    EXPECT_NEAR(zx, std::sqrt(0.5f), 1e-6f);
    const core::Mat4 end = core::blendPlacement(from, to, 1);
    EXPECT_FLOAT_EQ(end.at(0, 2), 1);
    EXPECT_FLOAT_EQ(end.at(3, 3), 1);
}

}  // namespace

namespace {

// A race of the player and two computer cars; the player's controls follow a script with a
// recovery request along the way.
struct PlayerRace {
    game::RaceSession race{testing_support::makeRaceSpline(), &track(), 2, 1};

    PlayerRace() {
        race.addCar("player", testing_support::roadCarDynamics(), true,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1, false, {}, {});
        addComputerCars(race, 2);
        race.placeOnGrid(0);
    }

    static physics::VehicleControls script(int step) {
        physics::VehicleControls c;
        c.throttle = step % 200 < 150 ? 0.9f : 0.2f;
        c.brake = step % 200 >= 180 ? 0.6f : 0.0f;
        c.steering = 0.3f * std::sin(static_cast<float>(step) * 0.02f) + 0.1f;
        c.handbrake = step % 500 == 250 ? 1.0f : 0.0f;
        c.nitro = step % 300 < 30;
        return c;
    }
};

// Records a race, passes it through a file and plays it back in a second race, comparing hashes
// after each step. A replay step holds throttle, brake and steering rounded to 16 bits, so the
// hashes can agree only if the recorded race was driven by the rounded controls too.
TEST(RaceSession, RecordedRacesReplayExactly) {
    game::Replay recorded;
    std::vector<std::uint64_t> hashes;
    {
        PlayerRace live;
        live.race.recording = &recorded;
        for (int i = 0; i < 1200; ++i) {
            // Set before the update, so that the request belongs to step 700 and is stored in that
            // step's flags.
            if (i == 700)
                live.race.recoverRequest = true;
            live.race.update(kStep, PlayerRace::script(i));
            hashes.push_back(raceHash(live.race));
        }
    }
    // The steps of the countdown are recorded as well: 1200 updates give 1200 steps.
    ASSERT_EQ(recorded.steps.size(), 1200u);
    EXPECT_NE(recorded.steps[700].flags & game::ReplayStep::Recover, 0);

    testing_support::TempDir dir;
    const auto path = (dir.path() / "race.rpl").string();
    ASSERT_TRUE(recorded.save(path));
    const auto loaded = game::Replay::load(path, nullptr);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->steps.size(), recorded.steps.size());
    for (std::size_t i = 0; i < recorded.steps.size(); ++i)
        ASSERT_TRUE(loaded->steps[i] == recorded.steps[i]) << i;

    PlayerRace shown;
    shown.race.playback = &*loaded;
    for (int i = 0; i < 1200; ++i) {
        shown.race.update(kStep, {});
        ASSERT_EQ(raceHash(shown.race), hashes[i]) << "step " << i;
    }
}

// A one-lap race driven by the computer for everyone: the player's car, three crew mates of the
// player and one rival.
struct CrewRace {
    game::RaceSession race{testing_support::makeRaceSpline(), &track(), 1, 1};

    CrewRace() {
        race.addCar("player", testing_support::roadCarDynamics(), true,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1, false, {}, {});
        for (int i = 1; i <= 3; ++i) {
            race.addCar("mate" + std::to_string(i), testing_support::roadCarDynamics(), false,
                        {testing_support::roadCarHull(), testing_support::roadCarHull()}, 0.85f, false, {}, {});
            race.setDriver(i, 0, "mate", i, i);
        }
        addComputerCars(race, 1);
        race.setDriver(4, 3, "rival", 0, 0);
        race.careerRace = true;
        race.placeOnGrid(0);
        // With the player's car in the computer's hands too, run can pass empty controls, and two
        // runs differ only by the orders.
        race.aiDrivesPlayer = true;
    }

    // Steps the race to its end, or at most four minutes; `orders` gives the mates their orders.
    void run(bool orders) {
        for (int i = 0; race.finishers < 5 && i < 60 * 240; ++i) {
            // Orders go in before the update of the same step, and a replay has to give them at
            // the same point. Mate 1 gets one order twice in a step, which must be kept as two.
            if (orders && i == 200) {
                race.orderMate(1, game::CrewOrder::Lower);
                race.orderMate(1, game::CrewOrder::Lower);
                race.orderMate(2, game::CrewOrder::Raise);
            }
            if (orders && i == 900)
                race.orderMate(3, game::CrewOrder::Calm);
            if (orders && i == 1300)
                race.orderMate(1, game::CrewOrder::Raise);
            race.update(kStep, {});
        }
    }

    std::vector<std::pair<int, float>> placements() const {
        std::vector<std::pair<int, float>> out;
        for (const auto& car : race.cars)
            out.push_back({car.place, car.finishTime});
        return out;
    }
};

TEST(RaceSession, CrewOrdersAreGivenAgainInTheirReplay) {
    game::Replay recorded;
    CrewRace live;
    live.race.recording = &recorded;
    live.run(true);
    ASSERT_EQ(live.race.finishers, 5);
    const std::vector<game::CrewOrder> expected = {{200, 1, game::CrewOrder::Lower},
                                                   {200, 1, game::CrewOrder::Lower},
                                                   {200, 2, game::CrewOrder::Raise},
                                                   {900, 3, game::CrewOrder::Calm},
                                                   {1300, 1, game::CrewOrder::Raise}};
    EXPECT_EQ(recorded.orders, expected);

    // The control: if a race without orders ended the same, the match below would prove nothing.
    CrewRace unordered;
    unordered.run(false);
    ASSERT_NE(unordered.placements(), live.placements()) << "the orders change the race";

    CrewRace shown;
    // The replay is handed over in memory, because a saved file does not keep the orders. With
    // run(false) the orders can come from nowhere but the replay.
    shown.race.playback = &recorded;
    shown.run(false);
    EXPECT_EQ(shown.placements(), live.placements());
    EXPECT_EQ(raceHash(shown.race), raceHash(live.race));
}

TEST(RaceSession, AComputerCarBlockedByAStoppedCarPullsOut) {
    // The player's car stands on the road with its brakes on; a computer car comes up from 16 m
    // behind it on the same line and brakes too late to stop short of it.
    RaceSession race(testing_support::makeRaceSpline(), &track(), 1, 0);
    addPlayerCar(race);
    addComputerCars(race, 1);
    // A higher slot is farther back: slots 4 and 6 are 1600 units apart, which are the 16 m, so
    // 100 units make a metre.
    race.placeAt(0, 4);
    race.placeAt(1, 6);
    physics::VehicleControls parked;
    parked.brake = 1;
    parked.handbrake = 1;
    bool pulledOut = false;
    bool steeredAside = false;
    bool horn = false;
    for (int i = 0; i < 60 * 6; ++i) {
        race.update(kSessionStep, parked);
        const game::Traffic& traffic = race.cars[1].driver.traffic;
        pulledOut = pulledOut || traffic.yieldTimer > 0;
        // A positive product means that steering and yieldSide have the same sign. The result is
        // latched, since the manoeuvre can be over before the loop ends.
        steeredAside = steeredAside || (traffic.yieldTimer > 0 && race.cars[1].driver.decision.steering * traffic.yieldSide > 0);
        horn = horn || race.cars[1].horn;
    }
    EXPECT_TRUE(pulledOut) << "the blocked car pulls out";
    EXPECT_TRUE(steeredAside) << "to the side of the line away from the car";
    EXPECT_TRUE(horn) << "and sounds its horn";
}

}  // namespace

namespace {

TEST(PadRumbleRules, StrengthsFromTheCarsState) {
    struct Case {
        game::PadCar car;
        float low, high;
    };
    // Skid 0.4 and smoke 0.6 are expected to give 0.6: the larger one, not the sum.
    game::PadCar skidding;
    skidding.skidMean = 0.4f;
    skidding.smokeMean = 0.6f;
    game::PadCar landing;
    landing.landed = true;
    landing.knockLevel = 0.3f;
    game::PadCar knocked;
    knocked.knocking = true;
    knocked.speed = 20;
    game::PadCar shifting;
    shifting.shifted = true;
    shifting.speed = 5;
    game::PadCar automatic = shifting;
    automatic.autoGears = true;
    game::PadCar nitro;
    nitro.nitro = true;
    nitro.extremeNitro = true;
    game::PadCar offRoad;
    offRoad.shake = 0.3f;
    offRoad.kicked = true;
    const Case cases[] = {
        {skidding, 0, 0.6f}, {landing, 1, 0},     {knocked, 0, 0.5f}, {shifting, 1, 0},
        {automatic, 0, 0},   {nitro, 0.2f, 0.2f}, {offRoad, 1, 0.3f},
    };
    for (const auto& c : cases) {
        game::PadRumbleRules rules;
        const auto [low, high] = rules.step(c.car, kStep);
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
    }
}

TEST(RaceSession, SpeedChallengeEndsBelowTheTarget) {
    struct Case {
        float speed;        // m/s before 10 s
        float later;        // m/s after
        int finishKind;
    };
    // The speed is judged only after 10 s. The first car is below 60 mph at both calls; the second
    // is above it at first and has fallen to 26 m/s, 58.2 mph, by the second call. The two end
    // with different kinds.
    for (const auto& c : {Case{20, 20, 5}, Case{28, 26, 4}}) {
        RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
        race.addCar("player", testing_support::roadCarDynamics(), true, {}, 1, false, {}, {});
        race.challenge = 3;
        race.challengeTarget = 60;
        auto& car = race.cars[0];
        car.vehicle->setLocalVelocity({0, 0, c.speed});  // 44.7 or 62.6 mph
        car.progress.raceTime = 5;
        race.challengeStep(0);
        EXPECT_FALSE(car.finished);
        car.vehicle->setLocalVelocity({0, 0, c.later});
        car.progress.raceTime = 10.1f;
        race.challengeStep(0);
        EXPECT_TRUE(car.finished) << c.speed;
        EXPECT_EQ(race.finishKind, c.finishKind);
    }
}

TEST(RaceSession, SectorStampsGiveThePlayersGaps) {
    RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
    race.addCar("player", testing_support::roadCarDynamics(), true, {}, 1, false, {}, {});
    addComputerCars(race, 1);
    auto& player = race.cars[0];
    auto& rival = race.cars[1];
    // Car `index` passes the end of `sector` at `time`.
    const auto pass = [&race](int index, int sector, float time) {
        race.cars[static_cast<std::size_t>(index)].progress.sectorPassed = sector;
        race.cars[static_cast<std::size_t>(index)].progress.raceTime = time;
        race.stampSplit(index);
    };
    rival.place = 1;
    player.place = 2;
    // The car ahead has to pass first, because the follower is measured against its time: 31.5 -
    // 30 = 1.5 s.
    pass(1, 2, 30);
    pass(0, 2, 31.5f);
    EXPECT_FLOAT_EQ(player.gapAhead, 1.5f);
    EXPECT_EQ(player.gapAheadCount, 1);
    // Once ahead, the player hears the gap to the car behind as it passes.
    player.place = 1;
    rival.place = 2;
    pass(0, 3, 40);
    pass(1, 3, 42.25f);
    EXPECT_FLOAT_EQ(player.gapBehind, 2.25f);
    EXPECT_EQ(player.gapBehindCount, 1);
}

}  // namespace

namespace {

TEST(RaceSession, AShowOffRunEndsByItsOwnClock) {
    RaceSession race(testing_support::makeRaceSpline(), &track(), 3, 0);
    addPlayerCar(race);
    race.placeOnGrid(0);
    // The field is in minutes: 0.05 * 60 = 3 s, the 180 steps expected below. With a countdown of
    // 0 the run begins at once.
    race.showOffTime = 0.05f;  // three seconds
    physics::VehicleControls floored;
    floored.throttle = 1;
    int steps = 0;
    while (!race.cars[0].finished && steps < 400) {
        race.update(kStep, floored);
        ++steps;
    }
    EXPECT_TRUE(race.showOff.started);
    EXPECT_FALSE(race.showOff.active);
    EXPECT_NEAR(steps, 180, 1);
    EXPECT_EQ(race.finishKind, 0);
    EXPECT_EQ(race.state, 2);
    EXPECT_GE(race.showOff.score, 0.0f);
}

TEST(RaceSession, ShowOffAreasUnderThePlayersCarGiveTheZone) {
    RaceSession race(testing_support::makeRaceSpline(), &track(), 3, 0);
    addPlayerCar(race);
    race.placeOnGrid(0);
    race.showOffTime = 1.0f;
    const auto sphereArea = [](core::Vec3 centre, float radius, bool done) {
        RaceSession::ShowOffArea area;
        area.shape.kind = 2;
        area.shape.worldCentre = centre;
        area.shape.radius = radius;
        area.zone.kind = 15;
        area.zone.done = done;
        return area;
    };
    const core::Vec3 start = race.cars[0].vehicle->placement().translation();
    // A finished zone over the grid, an open one, one far away and another open one.
    race.setShowOffZones({sphereArea(start, 2000, true), sphereArea(start, 2000, false),
                          sphereArea({0, 0, -50000}, 10, false), sphereArea(start, 3000, false)});
    ASSERT_EQ(race.showOff.zones.size(), 4u);
    EXPECT_TRUE(race.showOff.zones[0].done);
    EXPECT_EQ(race.showOffAreas.size(), 4u);
    race.update(kStep, {});
    // Area and zone follow different rules. The finished area 0 still counts as the area, but for
    // the zone 0 is done, 2 is far away, and of the open ones 1 and 3 the later wins.
    EXPECT_EQ(race.showOff.area, 0);  // the first area under the car
    EXPECT_EQ(race.showOff.zone, 3);  // the last open zone under it
}

TEST(RaceSession, AStepAllocatesOneNeighbourListPerCarAndOneListOfVehicles) {
    if (!testing_support::allocationsVisible())
        GTEST_SKIP() << "allocations are seen only under the address sanitizer";
    // Two field sizes show that the count grows with the cars: in 120 steps 6 cars may make 840 to
    // 864 allocations, 8 cars 1080 to 1112.
    for (const int computerCars : {5, 7}) {
        RaceSession race(testing_support::makeRaceSpline(), &track(), 3, 1);
        addPlayerCar(race);
        addComputerCars(race, computerCars);
        race.placeOnGrid(0);
        physics::VehicleControls controls;
        controls.throttle = 1;
        for (int i = 0; i < 600; ++i)  // through the countdown and off the grid
            race.update(kSessionStep, controls);
        ASSERT_EQ(race.state, 1);
        constexpr int kSteps = 120;
        const std::size_t allocations = testing_support::allocationsDuring([&] {
            for (int i = 0; i < kSteps; ++i)
                race.update(kSessionStep, controls);
        });
        // Besides those lists, a vehicle's contact lists may still grow to a new most now and
        // then as the cars knock into each other and the walls.
        const std::size_t cars = race.cars.size();
        EXPECT_GE(allocations, kSteps * (cars + 1)) << cars << " cars";
        EXPECT_LE(allocations, kSteps * (cars + 1) + 4 * cars) << cars << " cars";
    }
}

// Catches results that hang on the thread, such as the floating-point mode, which belongs to a
// thread and not to the process.
TEST(RaceSession, RunsTheSameOnTheJobWorker) {
    std::vector<std::uint64_t> hashes[2];
    core::Jobs worker(1);
    for (int run = 0; run < 2; ++run) {
        RaceSession race(testing_support::makeRaceSpline(), &track(), 2, 1);
        addComputerCars(race, 3);
        race.placeOnGrid(0);
        for (int i = 0; i < 600; ++i) {
            if (run == 0) {
                race.update(kSessionStep, {});
            } else {
                // wait() ends the step before the hash is read, so the two threads do not touch
                // the race at once.
                worker.start([&race] { race.update(kSessionStep, {}); }).wait();
            }
            hashes[run].push_back(raceHash(race));
        }
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
