/*
 * Advances a race in fixed steps of 1/60 s, whatever the frame time, and keeps enough of the
 * previous step for drawing to blend between the two. A step first settles orders, the clock and
 * the player's input, then takes the cars one by one through controls, damage, physics, effects,
 * progress and finish checks, and last ranks them. State 0 is the countdown, 1 the race and 2 the
 * time after the player has finished. Live input and replay meet in the same two places, the crew
 * orders and the player's step, both indexed by replayPosition, so orders must be given before
 * that index moves on.
 */
#include "race/race_session.h"

#include "core/blend_placement.h"
#include "core/crt_random.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace game {
namespace {

using core::Vec3;

constexpr float kStep = 1.0f / 60.0f;
// Caps the time waiting to be simulated. After a one-second stall only a quarter of a second,
// about 15 steps, is caught up and the rest is dropped, so slow steps cannot pile up further
// steps.
constexpr float kMaxFrame = 0.25f;
constexpr float kSlowestCorner = 13.41f;
constexpr float kGridSpacing = 800.0f;
constexpr float kGroundProbeAbove = 300.0f;
constexpr float kGroundProbeLength = 100000.0f;
constexpr float kDropHeight = 5.0f;
constexpr float kUnblendedMove2 = 1000000.0f;  // a car that moved over 1000 units in a step is not blended
constexpr float kFallenHeight = -100000.0f;
// Seconds during which no further computer driver is put back on the route; one timer serves the
// whole field.
constexpr float kRecoveryCooldown = 5.0f;
// Tries 0 to 40 at a stride of 500 search from the car's own place to 20000 units further along
// the route.
constexpr int kRecoveryTries = 41;
constexpr float kRecoveryStride = 500.0f;
constexpr int kHighestMode = 2;  // a crew mate ordered up drives at most in the pushing mode

Vec3 translation(const core::Mat4& m) { return {m.at(0, 3), m.at(1, 3), m.at(2, 3)}; }
// Columns 0, 1 and 2 of a placement are the side, up and forward axes; column 3 is the position.
Vec3 column(const core::Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A car's generator seed from its index: K x (n + 1) in 32 bits, then the minimal-standard range.
std::uint32_t seedFor(std::uint32_t multiplier, std::size_t n) {
    // The product wraps modulo 2^32 by unsigned arithmetic. For n = 0 and multiplier 2654435761 it
    // stays 2654435761, and the remainder below gives the seed 506952114.
    std::uint32_t v = multiplier * static_cast<std::uint32_t>(n + 1);
    if (v == 0)
        v = 1;
    // The remainder is 0 for a multiple of 2147483647, and a multiplicative generator started at 0
    // would stay at 0, hence the replacement by 1.
    std::uint32_t seed = v % 2147483647u;
    return seed == 0 ? 1 : seed;
}

// A stable sort that allocates nothing: the race step sorts a handful of cars several times a
// step, where std::stable_sort would take a buffer from the heap each time.
template <typename T, typename Less>
void stableSort(std::vector<T>& items, Less less) {
    // Insertion sort: the items before i are already in order, and each new one is lifted out
    // while larger ones shift up. The cost grows with the square of the count, so it suits only
    // short lists.
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = std::move(items[i]);
        std::size_t j = i;
        // Less must be strict. An equal item stops the shift, which is what keeps ties in their
        // first order; a "less or equal" test would reverse them.
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = std::move(items[j - 1]);
        items[j] = std::move(item);
    }
}

// The order in which a car's neighbours are listed: the cars up to 1000 units behind (farthest
// first), then the cars level or ahead (nearest first), last the cars further behind.
float neighbourKey(const CarNearby& n) { return n.along < -1000.0f ? n.along + 999999.0f : n.along; }

// Returns a pointer into the spline's own container, so it is valid only while the spline lives,
// or null when there is no line of that name.
const std::vector<assets::SplinePoint>* lineOf(const assets::RouteSpline& spline, const std::string& name) {
    const auto found = spline.lines.find(name);
    return found == spline.lines.end() ? nullptr : &found->second;
}

}  // namespace

// The clock counts up to the start: a countdown of 3 begins at -3 in state 0, while a countdown of
// 0 or less begins in state 1 at once. A lap count below 1 is raised to 1.
RaceSession::RaceSession(const assets::RouteSpline& spline, const physics::CollisionMesh* meshIn, int lapsIn,
                         float countdown)
    : route(spline, "FAST"), gridPoints(spline.gridPoints), mesh(meshIn), laps(std::max(1, lapsIn)),
      state(countdown <= 0.0f ? 1 : 0), clock(-countdown) {
    // A finish index of 1 or more marks a race from point to point; anything lower becomes -1,
    // which the progress lines take as a circuit.
    const int finish = spline.finishIndex >= 1 ? spline.finishIndex : -1;
    const auto* fast = lineOf(spline, "FAST");
    // Without a line named FAST the container's first line stands in, since bends, race length and
    // progress are all measured on the fast line.
    if (fast == nullptr && !spline.lines.empty())
        fast = &spline.lines.begin()->second;
    if (fast != nullptr)
        fastLine = ProgressLine(*fast, finish);
    if (const auto* attack = lineOf(spline, "ATTACK"))
        attackLine = ProgressLine(*attack, finish);
    if (const auto* centre = lineOf(spline, "CENTRE"))
        centreLine = ProgressLine(*centre, finish);
    // Must follow the building of the fast line, from which the bends are found.
    bends = findBends(fastLine);
    if (spline.finishIndex >= 1) {
        // A point-to-point race has one lap whatever the caller asked for.
        laps = 1;
        // A finish index past the fast line's points leaves the line a circuit; the race then
        // runs one lap of it.
        if (fastLine.points.empty())
            raceLength = 0.0f;
        else if (static_cast<std::size_t>(spline.finishIndex) < fastLine.points.size())
            raceLength = fastLine.points[spline.finishIndex].distance;
        else
            raceLength = fastLine.length;
    } else {
        raceLength = static_cast<float>(laps) * fastLine.length;
    }
}

// Returns the new car's index, by which the other methods address it. The car also takes the grid
// slot of the same number until placeOnGrid deals the slots out again.
int RaceSession::addCar(const std::string& name, const assets::CarDynamics& dynamics, bool player,
                        physics::VehicleShapes shapes, float skill, bool rival, const physics::VehicleUpgrades& upgrades,
                        const FittedParts& parts) {
    const std::size_t n = cars.size();
    Car car;
    car.name = name;
    car.player = player;
    // The vehicle is held by pointer, so its address stays the same when the car list grows; knock
    // compares such addresses to find which car was hit.
    car.vehicle = std::make_unique<physics::Vehicle>(dynamics, upgrades, std::move(shapes));
    car.topRpm = dynamics.torqueCurveX.empty() ? 0.0f : dynamics.torqueCurveX.back();
    car.parts = parts;
    car.driver.skill = skill;
    car.driver.rival = rival;
    // A steering factor of zero or less would leave the driver without steering or turn it round,
    // so 1 is used instead.
    car.driver.steerGain = dynamics.steeringFactor > 0.0f ? dynamics.steeringFactor : 1.0f;
    // Seeds depend on the index alone, so adding the cars in the same order gives the same random
    // draws in a replay.
    car.driver.dice.state = seedFor(2654435761u, n);
    car.driver.traffic.seed = seedFor(2654435761u, n);
    car.effects.random = seedFor(40503u, n);
    car.offroad.random = seedFor(69069u, n);
    const auto [tyre, brake] = CarWear::bases(dynamics, dynamics);
    car.wear.tyreBase = tyre;
    car.wear.brakeBase = brake;
    cars.push_back(std::move(car));
    // Comes after the car has joined the list, because placeAt looks it up by index and the local
    // car has been moved from.
    placeAt(static_cast<int>(n), n);
    return static_cast<int>(n);
}

void RaceSession::setDriver(int car, int crew, const std::string& driverName, int crewSlot, int memberIndex) {
    Car& c = cars.at(car);
    c.crew = crew;
    c.driverName = driverName;
    c.crewSlot = crewSlot;
    c.memberIndex = memberIndex;
}

void RaceSession::setShowOffZones(std::vector<ShowOffArea> areas) {
    // Zones and areas keep the same order, so index a means the same place in both; showOffStep
    // relies on it. The areas are moved only after the loop has read them.
    showOff.zones.clear();
    for (const ShowOffArea& area : areas)
        showOff.zones.push_back(area.zone);
    showOffAreas = std::move(areas);
}

void RaceSession::orderMate(int car, CrewOrder::Kind kind) {
    if (car < 0 || static_cast<std::size_t>(car) >= cars.size())
        return;
    // Applied at once, then recorded under the index of the step still to come. An order given
    // after 120 steps is stored as 120, and a replay gives it just before it runs step index 120.
    applyOrder(car, kind);
    if (recording != nullptr)
        recording->orders.push_back({replayPosition, car, kind});
}

// Does not check the index; both callers do so first. Calm sets the override to 1 and restarts its
// time, while the other kinds move the mode one up or down.
void RaceSession::applyOrder(int car, CrewOrder::Kind kind) {
    DriverMode& mode = cars[static_cast<std::size_t>(car)].driver.mode;
    if (kind == CrewOrder::Calm) {
        mode.override = 1;
        mode.overrideTime = 0.0f;
    } else {
        mode.order(kind == CrewOrder::Raise ? 1 : -1, kHighestMode);
    }
}

// The played replay's orders that came before this step, given at the same point of the race.
void RaceSession::replayOrders() {
    if (playback == nullptr)
        return;
    const std::vector<CrewOrder>& orders = playback->orders;
    // Expects the orders sorted by step. The cursor goes on from where the last step left it and
    // passes over, without applying them, orders from earlier steps, of unknown kinds or for cars
    // that do not exist.
    for (; playbackOrder < orders.size() && orders[playbackOrder].step <= replayPosition; ++playbackOrder) {
        const CrewOrder& order = orders[playbackOrder];
        const bool known = order.kind == CrewOrder::Lower || order.kind == CrewOrder::Calm ||
                           order.kind == CrewOrder::Raise;
        if (order.step == replayPosition && known && order.car >= 0 &&
            static_cast<std::size_t>(order.car) < cars.size())
            applyOrder(order.car, static_cast<CrewOrder::Kind>(order.kind));
    }
}

// Puts a car on a grid slot and restarts whatever depends on its position, so that neither route
// progress nor drawing carries on from the old place.
void RaceSession::placeAt(int index, std::size_t slot) {
    Car& car = cars.at(index);
    Vec3 position;
    float heading = 0.0f;
    if (slot < gridPoints.size()) {
        position = {gridPoints[slot].x, gridPoints[slot].y, gridPoints[slot].z};
        heading = gridPoints[slot].heading;
    } else if (route.points.size() >= 2) {
        // Cars past the grid points line up behind the start along the route.
        const float d = -kGridSpacing * static_cast<float>(slot - gridPoints.size() + 1);
        position = route.pointAt(d);
        const Vec3 direction = route.directionAt(d);
        heading = std::atan2(direction.x, direction.z);
    }
    if (mesh != nullptr) {
        float ground = position.y;
        // The probe starts 300 units above the slot, so a point lying slightly under the road
        // still finds it. When nothing is hit the slot's own height is kept.
        if (mesh->groundHeight(position.x, position.z, position.y + kGroundProbeAbove, ground, kGroundProbeLength))
            position.y = ground;
    }
    car.vehicle->place({position.x, position.y + kDropHeight, position.z}, heading);
    car.routeProgress.reset(route, translation(car.vehicle->placement()), {std::sin(heading), 0.0f, std::cos(heading)});
    // Makes the previous placement equal to the new one, or the next drawn frame could blend from
    // the old spot.
    car.lastPlacement = car.vehicle->placement();
}

// Outside a career race the order is reversed: of four cars, car 0 gets slot 3 and car 3 gets slot
// 0. In a sprint the slots are then rotated, so offset 1 moves car 0 on to (3 + 1) % 4 = 0. A
// negative offset counts as 0.
void RaceSession::placeOnGrid(int offset) {
    const std::size_t n = cars.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t slot = careerRace ? i : n - 1 - i;
        if (sprint)
            slot = (slot + static_cast<std::size_t>(std::max(offset, 0))) % n;
        placeAt(static_cast<int>(i), slot);
    }
}

void RaceSession::update(float frameTime, const physics::VehicleControls& controls) {
    playerControls = controls;
    // Time that does not fill a step is carried over: a frame of 0.02 s on an empty accumulator
    // runs one step and leaves about 0.0033 s.
    accumulator = std::min(kMaxFrame, accumulator + frameTime);
    while (accumulator >= kStep) {
        // Taken before each step, not once a frame, so that after the loop the saved values lie
        // exactly one step behind the current ones.
        for (auto& car : cars) {
            car.lastPlacement = car.vehicle->placement();
            const std::size_t wheels = std::min<std::size_t>(4, car.vehicle->wheels.size());
            for (std::size_t w = 0; w < wheels; ++w) {
                car.lastLift[w] = car.vehicle->wheels[w].lift;
                car.lastSteer[w] = car.vehicle->wheels[w].steerAngle;
            }
        }
        step();
        accumulator -= kStep;
    }
}

// Returns the first car marked as the player's, or -1 when there is none; callers must allow for
// -1.
int RaceSession::playerIndex() const {
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (cars[i].player)
            return static_cast<int>(i);
    return -1;
}

// Blends by the unused part of a step: with 1/120 s left over, the car is drawn halfway between
// its last two placements. Drawing thus trails the simulation by up to one step. A car put far
// away by recover appears there at once instead of sweeping across the track.
core::Mat4 RaceSession::drawnPlacement(int index) const {
    const Car& car = cars.at(index);
    const core::Mat4 now = car.vehicle->placement();
    const Vec3 moved = minus(translation(now), translation(car.lastPlacement));
    if (dot(moved, moved) > kUnblendedMove2)
        return now;
    return core::blendPlacement(car.lastPlacement, now, accumulator / kStep);
}

float RaceSession::drawnLift(int index, int wheel) const {
    const Car& car = cars.at(index);
    const float last = car.lastLift.at(wheel);
    return last + (car.vehicle->wheels.at(wheel).lift - last) * (accumulator / kStep);
}

float RaceSession::drawnSteer(int index, int wheel) const {
    const Car& car = cars.at(index);
    const float last = car.lastSteer.at(wheel);
    return last + (car.vehicle->wheels.at(wheel).steerAngle - last) * (accumulator / kStep);
}

// Settles the player's controls for this step from one of four sources: no player, the computer
// driver, a replay or live input. Each path adds exactly one entry when recording and moves
// replayPosition on by one, so entry number and step number stay equal.
void RaceSession::playerStep() {
    const int i = playerIndex();
    ReplayStep blank;
    if (i < 0) {
        // A blank entry keeps the recording's index in step with the race even though nobody
        // drives.
        if (recording != nullptr)
            recording->steps.push_back(blank);
        ++replayPosition;
        return;
    }
    Car& car = cars[i];
    physics::Vehicle& vehicle = *car.vehicle;
    if (aiDrivesPlayer) {
        recoverRequest = false;
        playerControls = blank.controls();
        // The hard flag still comes from the replay, because it changes how the computer drivers
        // behave.
        if (playback != nullptr && replayPosition < playback->steps.size())
            hardDrivers = (playback->steps[replayPosition].flags & ReplayStep::Hard) != 0;
        if (recording != nullptr) {
            recording->aiDrove = true;
            ReplayStep s = blank;
            if (hardDrivers)
                s.flags |= ReplayStep::Hard;
            recording->steps.push_back(s);
        }
    } else if (playback != nullptr) {
        ReplayStep s;
        if (replayPosition < playback->steps.size()) {
            s = playback->steps[replayPosition];
            // Recovery comes before the gear and controls are set, in the same order as in the
            // live branch below.
            if ((s.flags & ReplayStep::Recover) != 0)
                recover(i);
        } else {
            // Past the replay's end the inputs are blank, but the present gear and shifting mode
            // are kept so that the code below does not change them.
            s.gear = static_cast<std::int8_t>(vehicle.gearbox.gear);
            s.flags = vehicle.automatic ? ReplayStep::Automatic : 0;
        }
        vehicle.automatic = (s.flags & ReplayStep::Automatic) != 0;
        hardDrivers = (s.flags & ReplayStep::Hard) != 0;
        vehicle.setGear(s.gear);
        recoverRequest = false;
        playerControls = s.controls();
    } else {
        // With automatic gears chosen the box shifts itself, except in a sprint. Otherwise it
        // becomes automatic only once the car has finished and the computer takes it over.
        vehicle.automatic = autoGears && !sprint ? true : car.finished;
        ReplayStep s = ReplayStep::from(playerControls);
        if (recoverRequest) {
            s.flags |= ReplayStep::Recover;
            recover(i);
        }
        // Read after a possible recovery, so the entry holds the gear the step really starts with.
        s.gear = static_cast<std::int8_t>(vehicle.gearbox.gear);
        if (vehicle.automatic)
            s.flags |= ReplayStep::Automatic;
        if (hardDrivers)
            s.flags |= ReplayStep::Hard;
        if (recording != nullptr)
            recording->steps.push_back(s);
        recoverRequest = false;
        // The car drives with the quantised values a replay gives back.
        playerControls = s.controls();
    }
    ++replayPosition;
}

// A car is in a slipstream when it is near a point 600 units behind another car, measured against
// that car's direction of travel. The first match in list order is taken, not the nearest.
void RaceSession::slipstreams() {
    for (std::size_t p = 0; p < cars.size(); ++p) {
        Car& car = cars[p];
        car.slipstreamCar = -1;
        const Vec3 c = car.vehicle->centre();
        float factor = 1.0f;
        for (std::size_t q = 0; q < cars.size(); ++q) {
            if (q == p)
                continue;
            const Vec3 v = cars[q].vehicle->velocity();
            const float v2 = dot(v, v);
            // A standing car has no direction of travel and would cause a division by zero below.
            if (v2 == 0.0f)
                continue;
            const float back = 600.0f / std::sqrt(v2);
            const Vec3 qc = cars[q].vehicle->centre();
            const Vec3 b{qc.x - v.x * back, qc.y - v.y * back, qc.z - v.z * back};
            const Vec3 gap = minus(b, c);
            // 199809 is 447 squared, so the root is needed only for a hit, and the stored gap runs
            // from 0 at the centre to just under 1 at the edge.
            if (dot(gap, gap) < 199809.0f) {
                car.slipstreamCar = static_cast<std::int32_t>(q);
                car.slipstreamGap = std::sqrt(dot(gap, gap)) / 447.0f;
                // Drag falls with the square of the leading car's speed: at 50 the cut is 2500 x
                // 0.00007 = 0.175, giving a factor of 0.825. The cut stops at one half, reached at
                // a speed of about 84.5.
                factor = 1.0f - std::min(0.5f, v2 * 0.00007f);
                break;
            }
        }
        car.vehicle->dragFactor = factor;
    }
}

// On a circuit this is the plain lap distance. On a point-to-point line a car that has not started
// its lap, or whose point lies outside 1 to the finish index, counts as 0, so neighbours does not
// compare it by a distance outside the race.
float RaceSession::lapDistanceOf(const Car& car) const {
    if (fastLine.finishIndex < 0)
        return car.progress.lapDistance;
    const bool between = car.progress.point >= 1 && car.progress.point <= fastLine.finishIndex && car.progress.lap != 0;
    return between ? car.progress.lapDistance : 0.0f;
}

std::vector<CarNearby> RaceSession::neighbours(int index) const {
    const Car& own = cars.at(index);
    const float length = fastLine.length;
    const core::Mat4 m = own.vehicle->placement();
    const Vec3 side = column(m, 0), up = column(m, 1), forward = column(m, 2), at = translation(m);
    const Vec3 velocity = own.vehicle->velocity();
    const float d = lapDistanceOf(own);
    // Gaps longer than half a lap are taken the short way round. On a lap of 10000, a car at 500
    // sees one at 9800 as 9300 - 10000 = -700, just behind; seen from 9800 the other is -9300 +
    // 10000 = 700 ahead.
    const float wrap = d <= length / 2 ? -length : length;
    std::vector<CarNearby> out;
    out.reserve(cars.size());
    for (std::size_t j = 0; j < cars.size(); ++j) {
        if (static_cast<int>(j) == index)
            continue;
        const Car& other = cars[j];
        CarNearby n;
        const Vec3 rel = minus(translation(other.vehicle->placement()), at);
        n.side = dot(rel, side);
        n.up = dot(rel, up);
        n.forward = dot(rel, forward);
        const Vec3 relMetres{rel.x * 0.01f, rel.y * 0.01f, rel.z * 0.01f};
        const float closing = dot(minus(velocity, other.vehicle->velocity()), relMetres);
        // Squared distance over the closing product gives seconds: 20 m apart and closing at 5 m/s
        // is 400 / 100 = 4. Cars that are not closing get 100000, which also avoids dividing by
        // zero.
        n.timeToMeet = closing > 0.0f ? dot(relMetres, relMetres) / closing : 100000.0f;
        const float dj = lapDistanceOf(other);
        n.along = dj - d;
        if (std::fabs(n.along) > length / 2)
            n.along += wrap;
        n.speed = other.vehicle->forwardSpeed();
        // Compares the bare lap distances, without the wrap applied to the gap above and without
        // counting laps.
        n.aheadInRace = dj > d;
        n.line = other.driver.lineChoice.line;
        n.isPlayer = other.player;
        n.teamMate = other.crew == own.crew;
        n.index = static_cast<int>(j);
        out.push_back(n);
    }
    // Gaps of -3000, 200 and -800 have the keys 996999, 200 and -800, so they are listed as -800,
    // 200, -3000.
    stableSort(out, [](const CarNearby& a, const CarNearby& b) { return neighbourKey(a) < neighbourKey(b); });
    return out;
}

// Turns this step's impact into damage, contact scores and pad strength. It reads the impact
// strength and contacts that the physics step and effects update have just left, so it must run
// after both.
void RaceSession::knock(int index, bool playerControlled) {
    Car& car = cars[index];
    physics::Vehicle& vehicle = *car.vehicle;
    const float s = car.effects.impactStrength;
    const std::size_t n = vehicle.bodyContactCount();
    car.knocking = s >= 50.0f && n > 0;
    if (!car.knocking)
        car.knockLevel = 0.0f;
    // No damage is dealt during the countdown, in the first quarter second of the race or after
    // the finish. The test for no contacts also protects the remainder by n below.
    if (s <= 0.0f || state == 0 || clock <= 0.25f || n == 0 || car.finished)
        return;
    core::CrtRandom generator{car.damage.random};
    // One contact is picked at random for the whole step. The generator's state is written back to
    // the car, so its sequence goes on from knock to knock.
    const int value = generator.next();
    car.damage.random = generator.state;
    const auto detail = vehicle.contactDetail(static_cast<std::size_t>(value) % n);
    CarDamage::Knock record;
    record.strength = s;
    record.upsideDown = vehicle.placement().at(1, 1) < 0.0f;
    record.point = detail.point;
    record.normal = detail.normal;
    // Stays null when the contact belongs to no car, which means scenery.
    CarDamage* otherDamage = nullptr;
    for (auto& other : cars)
        if (other.vehicle.get() == detail.other)
            otherDamage = &other.damage;
    const float severity = car.damage.knock(record, !playerControlled, otherDamage);
    if (severity <= 0.0f) {
        // An impact too weak to do damage lets an earlier level sink by 1/12 a step, for instance
        // from 50 to about 49.92.
        if (car.knockLevel > 0.0f)
            car.knockLevel = std::max(0.0f, car.knockLevel - 1.0f / 12.0f);
        return;
    }
    if (careerRace && car.crew == 0) {
        const std::int32_t e = severity > 0.5f ? 2 : 1;
        bool hitCar = false;
        for (auto& q : cars) {
            if (q.vehicle.get() != detail.other)
                continue;
            hitCar = true;
            // Only a car ranked level or ahead and moving faster than 5 is held against crew 0.
            // The crew number is checked because it indexes the contact scores: 10 for a hard
            // knock, 2 for a light one.
            if (q.place <= car.place && q.vehicle->forwardSpeed() > 5.0f) {
                if (q.crew >= 1 && q.crew <= 8)
                    crewContacts[q.crew] += severity > 0.5f ? 10 : 2;
                car.rivalKnock = e;
            }
        }
        if (!hitCar)
            car.sceneryKnock = e;
    }
    car.knockLevel = 50.0f;
    const float l = physics::length(detail.point);
    // The tiny addend keeps the division defined when the contact lies at the origin and the
    // length is 0.
    car.knockDirection = {detail.point.x / (l + 1.19e-7f), detail.point.y / (l + 1.19e-7f), detail.point.z / (l + 1.19e-7f)};
    // In challenge 2 the first knock that does damage ends the player's run with finish kind 3.
    if (car.player && challenge == 2)
        finishCar(index, 3);
}

// Puts the car back on the route, at its own progress or at the first usable point ahead. If none
// of the tries finds ground the car stays where it is.
void RaceSession::recover(int index) {
    Car& car = cars.at(index);
    for (int k = 0; k < kRecoveryTries; ++k) {
        const float a = car.routeProgress.along + kRecoveryStride * static_cast<float>(k);
        const Vec3 p = route.pointAt(a);
        float ground = p.y;
        if (mesh != nullptr) {
            // Ground more than 500 units above or below the route point is taken for another
            // surface, such as a bridge or the land under it, and the next point is tried. Without
            // a mesh the route's own height is accepted.
            if (!mesh->groundHeight(p.x, p.z, p.y + kGroundProbeAbove, ground, kGroundProbeLength) ||
                std::fabs(ground - p.y) > 500.0f)
                continue;
        }
        const Vec3 direction = route.directionAt(a);
        car.vehicle->place({p.x, ground + kDropHeight, p.z}, std::atan2(direction.x, direction.z));
        car.routeProgress.update(route, translation(car.vehicle->placement()));
        return;
    }
}

// Returns the low and the high motor strength, each from 0 to 1. Causes are combined by taking the
// largest, not by adding, so several weak ones do not grow into a strong one.
std::array<float, 2> PadRumbleRules::step(const PadCar& car, float dt) {
    const float skid = car.skidMean > 0.3f ? car.skidMean : 0.0f;
    // Smoke counts only when the skid has passed its own threshold as well.
    float high = car.smokeMean > 0.3f && skid != 0.0f ? car.smokeMean : skid;
    if (car.lateralMean > 0.05f)
        high = std::max(car.lateralMean + 0.2f, high);
    if (car.knocking)
        high = std::max(std::clamp(car.speed * 0.025f, 0.0f, 1.0f), high);
    const float k = std::max(car.knockLevel, 0.0f);
    // A knock sets its level to 50, and the final clamp turns that into full strength until the
    // level has sunk below 1.
    float low = car.landed ? std::max(1.0f, k) : k;
    if (car.nitro) {
        const float l = car.extremeNitro ? 0.2f : 1.0f;
        low = std::max(l, low);
        high = std::max(l, high);
    }
    if (!car.autoGears && car.shifted && car.speed > 2.0f)
        low = std::max(1.0f, low);
    if (car.damagePull && car.speed > 10.0f) {
        // Damaged steering pulses: 1.5 s still, then 1.5 s felt. At speed 20 the pulse is 10 x
        // 0.04 = 0.4, and it reaches its limit of 0.7 at 27.5. The timer stands still while the
        // car is slow.
        timer += dt;
        if (timer > 3.0f)
            timer = 0.0f;
        if (timer > 1.5f)
            low = std::max(std::clamp((car.speed - 10.0f) * 0.04f, 0.0f, 0.7f), low);
    }
    if (car.shake > 0.0f) {
        high = std::max(car.shake, high);
        if (car.kicked)
            low = std::max(1.0f, low);
    }
    return {std::clamp(low, 0.0f, 1.0f), std::clamp(high, 0.0f, 1.0f)};
}

void RaceSession::padStep(int index, bool playerControlled) {
    Car& car = cars[index];
    const physics::Vehicle& vehicle = *car.vehicle;
    std::int32_t grounded = 0;
    for (const auto& wheel : car.effects.wheels)
        grounded += wheel.onGround ? 1 : 0;
    // One more wheel on the ground than in the step before is enough to count as a landing. The
    // count is updated even in the countdown, so the race does not begin with a false one.
    const bool landed = car.wheelsDown < grounded;
    car.wheelsDown = grounded;
    // An upshift is felt in two consecutive steps; downshifts are not felt.
    const std::int32_t gear = vehicle.gearbox.gear;
    bool shifted = false;
    if (gear > car.lastGear) {
        car.shiftPulse = 1;
        shifted = true;
    } else if (car.shiftPulse > 0) {
        --car.shiftPulse;
        shifted = true;
    }
    car.lastGear = gear;
    if (!playerControlled || state == 0)
        return;
    PadCar pad;
    pad.speed = std::fabs(vehicle.forwardSpeed());
    pad.smokeMean = car.effects.smokeMean;
    pad.skidMean = car.effects.skidMean;
    pad.lateralMean = car.effects.lateralMean;
    pad.knocking = car.knocking;
    pad.knockLevel = car.knockLevel;
    pad.landed = landed;
    pad.shifted = shifted;
    pad.autoGears = autoGears;
    pad.damagePull = car.damage.steeringDamaged;
    pad.nitro = vehicle.nitroActive;
    pad.extremeNitro = extremeNitro;
    pad.shake = car.offroad.shake;
    pad.kicked = car.offroad.kicked;
    const auto [low, high] = padRumble.step(pad, kStep);
    // Keeps the larger value, since a frame may run several steps and a kick lasting one step
    // would otherwise be overwritten by the next.
    rumble = {std::max(rumble[0], low), std::max(rumble[1], high)};
}

void RaceSession::showOffStep(int index, const physics::VehicleControls& controls) {
    Car& car = cars[index];
    if (state == 0 || car.finished)
        return;
    // Started on the first step after the countdown, so waiting on the grid costs no show-off
    // time.
    if (!showOff.started)
        showOff.start(showOffTime, showOffFactor);
    const physics::Vehicle& vehicle = *car.vehicle;
    ShowOff::Input in;
    in.localVelocity = vehicle.localVelocity();
    in.velocity = vehicle.velocity();
    in.forward = column(vehicle.placement(), 2);
    in.yawRate = vehicle.localAngularVelocity().y;
    in.steering = controls.steering;
    in.throttle = controls.throttle;
    in.handbrake = controls.handbrake > 0.5f;
    in.nitro = vehicle.nitroActive;
    in.gear = vehicle.gearbox.gear;
    // Gear 0 is reverse, 1 neutral and 2 the first forward gear, so a box with six ratios has its
    // top gear at 7.
    in.topGear = vehicle.gearbox.gear == static_cast<int>(vehicle.gearbox.ratios.size()) + 1;
    in.rpm = vehicle.rpm();
    in.topRpm = car.topRpm;
    const auto m = [&car](int w) { return std::clamp(car.effects.wheels[w].smoke + car.effects.wheels[w].skid, 0.0f, 1.0f); };
    // Each pair of wheels is judged by its mean: 0.9 and 0.3 average 0.6 and count as sliding,
    // while 0.9 and 0.05 average 0.475 and do not.
    in.sliding = ((m(0) > 0.5f || m(1) > 0.5f) && (m(0) + m(1)) / 2 > 0.5f) ||
                 ((m(2) > 0.5f || m(3) > 0.5f) && (m(2) + m(3)) / 2 > 0.5f);
    in.raceTime = car.progress.raceTime;
    // The first area under the car is the crowd's; the last one whose zone is still open is
    // the one a move can complete.
    in.zone = -1;
    in.area = -1;
    const Vec3 at = translation(vehicle.placement());
    for (std::size_t a = 0; a < showOffAreas.size(); ++a) {
        if (!showOffAreas[a].shape.contains(at))
            continue;
        if (in.area == -1)
            in.area = static_cast<std::int32_t>(a);
        if (a < showOff.zones.size() && !showOff.zones[a].done)
            in.zone = static_cast<std::int32_t>(a);
    }
    showOff.step(in, kStep);
    if (showOff.timeLeft <= 0.0f)
        finishCar(index, 0);
}

void RaceSession::challengeStep(int index) {
    Car& car = cars[index];
    // Challenges 1 and 2 set a lap time limit, and exceeding it ends the run with kind 2.
    if (challenge == 1 || challenge == 2) {
        if (car.progress.lapTime > challengeTarget)
            finishCar(index, 2);
    } else if (challenge == 3) {
        // Converts metres per second to miles per hour; a target of 100 is passed at about 44.7
        // m/s.
        const float mph = car.vehicle->forwardSpeed() * 2.235f;
        // The speed must first exceed the target within 10 s, or the run ends with kind 5. From
        // then on any step below the target ends it with kind 4.
        if (!speedReached) {
            if (mph > challengeTarget)
                speedReached = true;
            else if (car.progress.raceTime > 10.0f)
                finishCar(index, 5);
        } else if (mph < challengeTarget) {
            finishCar(index, 4);
        }
    }
}

// Works out the time gaps around the player at a sector boundary. Each boundary remembers one
// passing, either the player's or that of the last car ahead of the player. Places are those
// ranked at the end of the previous step.
void RaceSession::stampSplit(int index) {
    Car& car = cars[index];
    const int k = car.progress.sectorPassed;
    if (k < 0 || k > 4)
        return;
    SectorStamp& e = sectorStamps[k];
    const float t = car.progress.raceTime;
    // A car of -1 or a time of 0 marks an empty stamp.
    const bool valid = e.car >= 0 && static_cast<std::size_t>(e.car) < cars.size() && e.time != 0.0f;
    const int player = playerIndex();
    if (!car.player) {
        // If the player passed at 40.0 and this car follows at 41.5, the gap behind is 1.5. The
        // stamp is then cleared, so later followers do not report a larger gap.
        if (valid && e.car == player && cars[e.car].place < car.place) {
            cars[player].gapBehind = t - e.time;
            ++cars[player].gapBehindCount;
        }
        e = {0.0f, -1};
        if (player >= 0 && car.place < cars[player].place)
            e = {t, index};
    } else {
        if (valid && k != 0 && cars[e.car].place < car.place) {
            car.gapAhead = t - e.time;
            ++car.gapAheadCount;
        }
        e = {t, index};
    }
}

// The order matters: replayed orders come before playerStep advances the replay index, slipstreams
// are read before any car moves, and places are ranked after all have moved.
void RaceSession::step() {
    replayOrders();
    ++steps;
    clock += kStep;
    if (state == 0 && clock >= 0.0f) {
        state = 1;
        // Remembers where on the grid each car started, so predictedFinish can count only the
        // distance driven since.
        for (auto& car : cars)
            car.startDistance = car.progress.raceDistance - car.progress.lineLength;
    }
    playerStep();
    // Cars are held in neutral during the countdown and put into first gear once at the start. A
    // car already in another gear is left alone.
    for (auto& car : cars) {
        if (state == 0)
            car.vehicle->setGear(1);
        else if (!startGearsDone && car.vehicle->gearbox.gear == 1)
            car.vehicle->setGear(2);
    }
    if (state == 1)
        startGearsDone = true;
    recoveryCooldown = std::max(0.0f, recoveryCooldown - kStep);
    slipstreams();

    std::vector<physics::Vehicle*> others;
    others.reserve(cars.size());
    for (auto& car : cars)
        others.push_back(car.vehicle.get());
    const int player = playerIndex();

    for (std::size_t i = 0; i < cars.size(); ++i) {
        Car& car = cars[i];
        physics::Vehicle& vehicle = *car.vehicle;
        // Worked out afresh for each car, because cars earlier in the list have already moved in
        // this step.
        const std::vector<CarNearby> nearby = neighbours(static_cast<int>(i));
        AiDriver::Situation situation;
        situation.lines[0] = &fastLine;
        situation.lines[1] = &attackLine;
        situation.progress = &car.progress;
        situation.nearby = &nearby;
        situation.started = state != 0;
        situation.sprint = sprint;
        situation.slowestCorner = kSlowestCorner;
        situation.place = car.place;
        situation.playerPlace = player >= 0 ? cars[player].place : 0;
        situation.finishedSprint = car.finished && fastLine.finishIndex >= 0;
        situation.aiLevel = paceValues[0];
        situation.levelThrottle = paceValues[1];
        situation.hard = hardDrivers;
        situation.skid = car.effects.skidMean;
        situation.laps = laps;
        situation.extremeNitro = extremeNitro;
        situation.isPlayer = car.player;
        situation.carCount = static_cast<int>(cars.size());

        if (car.player) {
            car.driver.chooseLine(vehicle, situation, true);
            advisorySpeed = car.driver.advisorySpeed(vehicle, situation);
            cornerWarning.update(bends, fastLine, car.progress.point, car.progress.lapDistance, vehicle.forwardSpeed());
        }

        physics::VehicleControls controls;
        // A finished player's car is driven by the computer from the next step on.
        const bool playerDrives = car.player && !car.finished && !aiDrivesPlayer;
        if (state == 0) {
            controls.brake = 1.0f;
            if (car.player) {
                controls.throttle = playerControls.throttle;
                controls.steering = playerControls.steering;
            } else {
                if (!car.driver.revsStarted) {
                    car.driver.gridRevs.start(car.driver.dice);
                    car.driver.revsStarted = true;
                }
                // The driver is told the seconds left until the start. Squaring its answer softens
                // the throttle, so 0.5 becomes 0.25.
                const float r = car.driver.gridRevs.update(-clock, kStep, car.driver.dice);
                controls.throttle = r * r;
            }
        } else if (playerDrives) {
            controls = playerControls;
        } else {
            controls = car.driver.drive(vehicle, situation, kStep);
            car.horn = car.driver.traffic.horn(kStep);
            // Reverse is held while the driver's reverse timer runs. Afterwards a car still in
            // reverse or neutral is put into first gear.
            if (car.driver.recovery.reverseTimer > 0.0f) {
                if (vehicle.gearbox.gear != 0)
                    vehicle.setGear(0);
            } else if (vehicle.gearbox.gear <= 1) {
                vehicle.setGear(2);
            }
        }

        // Damage works on copies of nitro and boost, and the vehicle is written to only where a
        // value changed. It comes before the physics step, so damage affects this step's steering.
        float nitro = vehicle.nitroLeft;
        float boost = vehicle.upgrades.boost;
        car.damage.update(controls.steering, nitro, boost, boost != 1.0f, vehicle.upgrades.nitroAmount > 0.0f,
                          playerDrives);
        if (nitro != vehicle.nitroLeft)
            vehicle.nitroLeft = nitro;
        if (boost != vehicle.upgrades.boost)
            vehicle.upgrades.boost = boost;
        car.offroad.apply(vehicle, kStep, wet);
        vehicle.step(kStep, controls, mesh, others);
        // The chain below runs in order: effects read the finished physics step, knock reads the
        // effects, and wear and the pad read the level that knock sets.
        car.effects.update(vehicle, kStep, car.player);
        knock(static_cast<int>(i), playerDrives);
        car.wear.step(vehicle, car.effects, car.knockLevel, kStep, showOffTime > 0.0f, !testDrive && state != 0);
        if (car.player)
            padStep(static_cast<int>(i), playerDrives);

        const core::Mat4 placement = vehicle.placement();
        const Vec3 at = translation(placement);
        car.routeProgress.update(route, at);
        const ProgressLine& driven = car.driver.drivenLine(situation);
        const bool finishedBefore = car.finished;
        // During the countdown the time step is 0, so the progress follows the car's position
        // while its clocks stand still.
        const bool done = car.progress.update(fastLine, driven, at, laps, state != 0 ? kStep : 0.0f);
        // A show-off run ends by its own time limit, not by completing the laps.
        if (done && !car.finished && showOffTime <= 0.0f)
            finishCar(static_cast<int>(i), 0);
        if (state != 0) {
            const Vec3 ahead = directionAhead(LinePlace::of(driven, car.progress), lookAhead(vehicle.forwardSpeed()));
            // A car standing square across the line has a dot product of 0 and so already counts
            // as facing away.
            car.progress.watchHeading(dot(horizontal(column(placement, 2)), ahead) < 0.3f, kStep);
        }
        if (car.player && showOffTime > 0.0f)
            showOffStep(static_cast<int>(i), controls);
        if (car.player && !car.finished && state != 0)
            challengeStep(static_cast<int>(i));
        // The step that finishes a car still counts its last lap.
        if (!finishedBefore)
            car.lapsDone = std::max(car.progress.lap, 1) - 1;
        if (car.progress.lapCompleted) {
            // Zero means that no lap has been set yet. An equal time does not count as a new best.
            car.setBestLap = car.progress.lastLapTime < bestLap || bestLap == 0.0f;
            if (car.setBestLap)
                bestLap = car.progress.lastLapTime;
        }
        if (car.progress.sectorPassed >= 0)
            stampSplit(static_cast<int>(i));
        if (car.progress.splitPassed || car.progress.lapCompleted) {
            car.lastSplitDelta = car.progress.splitDelta;
            // A running count lets a reader notice a new split even when the delta is the same as
            // before.
            ++car.splitEvents;
        }
        if (at.y < kFallenHeight)
            recover(static_cast<int>(i));
        // The tick stands first in the condition so that it runs for every car in every step, even
        // while the cooldown or a human driver rules out a recovery.
        if (car.driver.tick(vehicle, situation, kStep) && (!car.player || aiDrivesPlayer) && recoveryCooldown <= 0.0f) {
            recover(static_cast<int>(i));
            recoveryCooldown = kRecoveryCooldown;
        }
    }
    places();
    // Refreshed until someone finishes, so it keeps the standings of the last step before the
    // first finish.
    if (finishers == 0 && state == 1) {
        standingsInto(earlyStandings);
        earlyStandingsTime = std::max(clock, 0.0f);
    }
    if (player >= 0 && cars[player].finished)
        state = 2;
}

// Ranks by race distance, with ties in car order. Finished cars still take up a rank in the list
// but keep the place they finished in.
void RaceSession::places() {
    // The ranking reuses one list from step to step.
    std::vector<int>& byDistance = ranking_;
    byDistance.resize(cars.size());
    std::iota(byDistance.begin(), byDistance.end(), 0);
    stableSort(byDistance, [this](int a, int b) { return cars[a].progress.raceDistance > cars[b].progress.raceDistance; });
    for (std::size_t rank = 0; rank < byDistance.size(); ++rank)
        if (!cars[byDistance[rank]].finished)
            cars[byDistance[rank]].place = static_cast<std::int32_t>(rank + 1);
    trackLeader();
}

std::vector<int> RaceSession::order() const {
    std::vector<int> out;
    orderInto(out);
    return out;
}

void RaceSession::orderInto(std::vector<int>& out) const {
    out.resize(cars.size());
    std::iota(out.begin(), out.end(), 0);
    stableSort(out, [this](int a, int b) { return cars[a].place < cars[b].place; });
}

void RaceSession::trackLeader() {
    // Falls by 0.02 a step, so 2.0 lasts 100 steps, about 1.7 s. The clamp ends on exactly 0,
    // which the comparisons with 0 here depend on.
    if (announceCooldown != 0.0f)
        announceCooldown = std::clamp(announceCooldown - 0.02f, 0.0f, 5.0f);
    if (leaderPending) {
        leaderTimer -= kStep;
        if (leaderTimer < 0.0f) {
            leader = leaderCandidate;
            ++leaderChanges;
            announceCooldown = 2.0f;
            leaderPending = false;
        }
    }
    if (cars.empty())
        return;
    // Overwrites the list that places has just used; its distance order is no longer needed.
    std::vector<int>& o = ranking_;
    orderInto(o);
    for (std::size_t r = 0; r < o.size() && announceCooldown == 0.0f; ++r) {
        // A new front runner is announced only after 2 s, and another change in that time restarts
        // the wait.
        if (r == 0 && o[0] != leaderCandidate) {
            leaderCandidate = o[0];
            leaderTimer = 2.0f;
            leaderPending = true;
        }
        const int c = o[r];
        // The last car reported is remembered, so it is not reported again until another has been.
        if (!cars[c].player && cars[c].driver.struggling && c != troubleCar) {
            troubleCar = c;
            ++troubleEvents;
            announceCooldown = 2.0f;
        }
    }
}

std::vector<RaceSession::Standing> RaceSession::standings() const {
    std::vector<Standing> out;
    standingsInto(out);
    return out;
}

void RaceSession::standingsInto(std::vector<Standing>& out) const {
    out.resize(cars.size());
    for (std::size_t i = 0; i < cars.size(); ++i)
        out[i] = {cars[i].crew, cars[i].place, cars[i].progress.lap > 0, cars[i].progress.raceDistance};
}

// Gives out places in the order of the calls, whatever the kind, so a failed challenge takes the
// next place too. It does not check for an earlier finish: a second call for the same car would
// use up another place.
int RaceSession::finishCar(int index, int kind) {
    Car& car = cars.at(index);
    car.finished = true;
    car.finishTime = clock;
    car.place = ++finishers;
    if (car.player)
        finishKind = kind;
    return car.place;
}

// Ends the race early by giving the unfinished cars predicted times and places behind those
// already home. In a show-off run only the player is finished. During the countdown it does
// nothing.
void RaceSession::finishNow() {
    if (state == 0)
        return;
    if (showOffTime > 0.0f) {
        for (std::size_t i = 0; i < cars.size(); ++i)
            if (cars[i].player && !cars[i].finished) {
                cars[i].finished = true;
                cars[i].finishTime = clock;
                cars[i].place = ++finishers;
                finishKind = 0;
            }
        return;
    }
    std::vector<std::pair<float, int>> predicted;
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (!cars[i].finished)
            predicted.push_back({predictedFinish(static_cast<int>(i)), static_cast<int>(i)});
    // Equal predictions keep car order.
    std::stable_sort(predicted.begin(), predicted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, i] : predicted) {
        Car& car = cars[i];
        car.finished = true;
        car.finishTime = time;
        car.place = ++finishers;
        car.progress.finished = true;
        car.progress.raceTime = time;
        if (car.player)
            finishKind = 0;
    }
}

// Assumes the average speed since the start continues: 60000 units covered from a start at 0 in 30
// s is 2000 a second, so a race of 100000 needs 20 s more and ends at 50.
float RaceSession::predictedFinish(int car) const {
    const Car& c = cars[static_cast<std::size_t>(car)];
    const float covered = c.progress.raceDistance - c.progress.lineLength;
    // The floors of 100 units and one step keep the speed above zero for a car that has not moved
    // or has rolled backwards.
    const float speed = std::max(100.0f, covered - c.startDistance) / std::max(kStep, clock);
    return clock + std::max(0.0f, raceLength - covered) / speed;
}

// The latest finisher holds the place equal to the finisher count; before anyone finishes the
// result is -1.
int RaceSession::lastFinisher() const {
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (cars[i].finished && cars[i].place == finishers)
            return static_cast<int>(i);
    return -1;
}

// Maps the name, in any letter case, to the number that challengeStep and knock test; an unknown
// name gives 0, which is no challenge.
int RaceSession::challengeOf(const std::string& kind) {
    const std::string word = core::toLower(kind);
    if (word == "timedlap")
        return 1;
    if (word == "perfectlap")
        return 2;
    if (word == "speed")
        return 3;
    return 0;
}

}  // namespace game
