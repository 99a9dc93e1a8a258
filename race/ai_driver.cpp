/*
 * Drives a car along one of two progress lines, steering towards a direction ahead and choosing
 * pedals from the bend, the traffic and the driver's condition. Each drive() hands out the
 * decision of the previous step and then forms the next: line, steering, speed, nitro, and for
 * cars other than the player's also mode, pace and mistakes. These steps share `decision`, `bend`
 * and `headingError`, so their order matters. tick() runs the timers and reports when a car is
 * stuck or has fallen below its line.
 */
#include "race/ai_driver.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using core::Vec3;
using physics::operator*;

constexpr float kPi = 3.1415927f;
// Radians, about 126 degrees: beyond it the car faces more backwards than forwards and counts as
// struggling.
constexpr float kStrugglingHeading = 2.1991f;
constexpr float kFinishCarSpacing = 17.0f;  // metres of overrun per place behind the last

// Zero counts as positive, so the result is never 0.
float signOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// In a car's placement column 0 is the side axis, 2 the forward axis and 3 the position.
Vec3 column(const core::Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// Signed angle in radians between two unit directions in the ground plane. The clamp keeps
// rounding from pushing the dot product past 1, where acos gives NaN. Facing +z with the target at
// +x yields +pi/2; a target at -x yields -pi/2.
float headingError(Vec3 a, Vec3 b) {
    const float angle = std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
    return a.z * b.x - a.x * b.z < 0.0f ? -angle : angle;
}

// Softens small corrections and leaves 0, 1 and -1 in place: 0.5 becomes 0.375, while values near
// 0 are about halved.
float steeringShape(float x) { return (x + std::fabs(x) * x) / 2.0f; }

float cornerSpeed(float bend, float pace, float slowest) {
    // Such a gentle bend sets no practical limit.
    if (bend < 0.2f)
        return 500.0f;
    // k falls from 1 at a bend of 0.2 to 0 at 1, so v falls from 109.515 + slowest to slowest. For
    // a bend of 0.6 and a slowest of 10, k is 0.5, v about 37.4 and d about 0.143; a pace of 0.9
    // then gives about 34.2.
    const float k = 1.0f - 1.25f * (bend - 0.2f);
    const float v = 109.515f * k * k + slowest;
    const float share = std::min(71.52f, v) / 71.52f;
    const float d = share * share * share;
    // A low pace slows the car only where the corner speed is low.
    return ((1.0f - d) * pace + d) * v;
}

// Presses at most one pedal and none within 1 of the target, so the car does not flicker between
// them. Being 1.5 too slow gives a throttle of 0.1 and 15 too slow gives full; 5 too fast gives a
// brake of 0.5.
Traffic::Pedals speedControl(float speed, float target) {
    const float diff = speed - target;
    if (diff < -1.0f)
        return {std::min(1.0f, diff / -15.0f), 0.0f};
    if (diff > 1.0f)
        return {0.0f, std::min(0.95f, diff / 10.0f)};
    return {0.0f, 0.0f};
}

// Entry 0 is the fast line and entry 1 the attack line; on equal distance the fast one wins. Both
// pointers must be set, which chooseLine checks. Returns whether the choice changed.
bool LineChoice::takeNearest(const ProgressLine* const lines[2], const RaceProgress& progress, Vec3 position) {
    const float fast = offsetFrom(LinePlace::of(*lines[0], progress), position).lateral;
    const float attack = offsetFrom(LinePlace::of(*lines[1], progress), position).lateral;
    const int wanted = std::fabs(attack) < std::fabs(fast) ? 1 : 0;
    if (wanted == line)
        return false;
    line = wanted;
    return true;
}

bool LineChoice::pass(const CarNearby* first) {
    int wanted = 0;
    if (first != nullptr) {
        const bool close = first->along > -1000.0f && first->along < 2000.0f;
        if (close && first->aheadInRace) {
            // A recent change still holds, so the car does not swap lines back and forth behind
            // the same opponent.
            if (holdTime != 0.0f)
                return false;
            wanted = first->line == 0 ? 1 : 0;
        } else if (!close) {
            holdTime = 0.0f;
        }
        // Nearly alongside, a change of line could steer into the neighbour.
        if (std::fabs(first->along) < 800.0f)
            return false;
    }
    if (wanted == line)
        return false;
    line = wanted;
    holdTime = 3.0f;
    return true;
}

// Stops at exactly 0, which pass() compares against.
void LineChoice::elapse(float dt) { holdTime = std::max(0.0f, holdTime - dt); }

// Does two things: shifts the body slightly towards the line and returns a steering term that
// leads back to it.
float LineKeeper::correct(physics::Vehicle& vehicle, const LineOffset& offset, const Input& in, float dt) {
    // The shift works only at speed, near the line and roughly facing along it; otherwise the ramp
    // restarts at 0, so help later returns gradually.
    if (in.forwardSpeed > 10.0f && std::fabs(offset.lateral) < 1200.0f && std::fabs(in.headingError) < 1.0f) {
        const core::Mat4 placement = vehicle.placement();
        Vec3 v{placement.at(0, 3) - offset.point.x, 0.0f, placement.at(2, 3) - offset.point.z};
        // The largest shift for this step. It grows with speed up to 40 and with the ramp, which
        // takes a second to fill; at full ramp a step of 0.01 s allows 0.8 at speed 40 and 0.4 at
        // speed 20. Right after a reset the limit is 0 and the car is not moved.
        const float limit = std::clamp(0.025f * in.forwardSpeed, 0.0f, 1.0f) * 80.0f * dt * ramp;
        const float l = std::sqrt(v.x * v.x + v.z * v.z);
        if (l > limit) {
            const float scale = l > 0.0f ? limit / l : 0.0f;
            v = {v.x * scale, 0.0f, v.z * scale};
        }
        // v points from the line to the car, so its negative leads back. Height is left to the
        // physics.
        vehicle.moveBy({-v.x, 0.0f, -v.z});
        ramp = std::min(1.0f, ramp + dt);
    } else {
        ramp = 0.0f;
    }
    // p is how far the offset fell since the last step, q the offset as a share of 1200.
    const float p = std::clamp((previousLateral - offset.lateral) / 70.0f, -1.0f, 1.0f);
    const float q = std::clamp(offset.lateral / 1200.0f, -1.0f, 1.0f);
    previousLateral = offset.lateral;
    float term = -signOf(q) * q * q * kPi / 4.0f;
    // Eases the pull while the car is already closing in, which prevents overshoot. At an offset
    // of 600 the pull is -0.196; if the offset was 635 one step ago, p is 0.5 and the two terms
    // cancel.
    if (signOf(p) == signOf(q))
        term += signOf(q) * p * p * kPi / 4.0f;
    // Fades in over the first ten seconds of the race and with the bend: full strength from 0.5, a
    // tenth on a straight.
    return term * std::clamp(in.raceTime / 10.0f, 0.0f, 1.0f) * std::clamp(2.0f * in.bend, 0.1f, 1.0f);
}

float Traffic::steerAround(float s, const std::vector<CarNearby>& nearby, bool sprint) const {
    for (const auto& car : nearby) {
        // For a car that overlaps this one and is ahead in the race, steer a quarter away from its
        // side.
        if (std::fabs(car.side) < 250.0f && std::fabs(car.forward) < 300.0f && car.aheadInRace)
            s += car.side >= 0.0f ? -0.25f : 0.25f;
        if (yieldTimer != 0.0f)
            s += yieldSide * yieldTimer;
        if (sprint && car.forward > 600.0f && car.timeToMeet < 2.5f) {
            const float e = (1.0f - 0.5f * car.timeToMeet) * kPi / 8.0f;
            float a = 0.0f;
            if (car.side > 0.0f && car.side < 500.0f)
                a = -(1.0f - car.side / 500.0f) * e;
            else if (car.side > -500.0f && car.side < 0.0f)
                a = (1.0f + car.side / 500.0f) * e;
            // An evasion in the direction already steered adds up. Against it, adding would weaken
            // both, so the evasion replaces the steering when the car is near or the evasion is
            // the stronger.
            if ((a >= 0.0f) == (s >= 0.0f))
                s += a;
            else if (car.forward < 2400.0f || std::fabs(a) > std::fabs(s))
                s = a;
        }
    }
    return s;
}

// Changes the pedals chosen by speedControl: brakes for slower cars in front, builds up horn
// pressure and starts the pull-out that steerAround steers.
void Traffic::yield(Pedals& pedals, const std::vector<CarNearby>* nearby, const Road& road, float dt) {
    bool begun = false;
    if (nearby != nullptr) {
        // The braking and the horn react to traffic only above a walking pace; a car that the
        // braking has brought almost to a stop behind a slower one is looked at at any speed, or
        // it could never pull out.
        const bool moving = road.forwardSpeed > 2.0f;
        for (const auto& car : *nearby) {
            if (car.forward > 150.0f && std::fabs(car.side) < 250.0f && road.forwardSpeed > car.speed) {
                if (moving && car.timeToMeet < 2.5f && road.bend > 0.3f)
                    pedals = {0.0f, std::clamp(1.0f - car.timeToMeet / 2.5f, 0.0f, 1.0f)};
                if (car.forward < 900.0f) {
                    if (moving) {
                        pedals = {0.0f, 1.0f};
                        if (!car.teamMate)
                            hornPressure += 2.0f * dt;
                    }
                    // Blocked almost to a stop: pull out for about a second.
                    if (yieldTimer == 0.0f && road.forwardSpeed < 1.788f && road.raceTime > 1.25f) {
                        yieldTimer = 1.5f;
                        // Away from the side of the line the car is on, so pulling out leads back
                        // across the line.
                        yieldSide = road.lateral >= 0.0f ? -1.0f : 1.0f;
                        begun = true;
                    }
                }
            }
            if (moving && std::fabs(car.side) < 250.0f && std::fabs(car.forward) < 300.0f && car.aheadInRace) {
                pedals.throttle = 0.0f;
                // Touching another car outside a sprint brakes fully and adds horn pressure even
                // for a team mate.
                if (road.touchingCar && !road.sprint) {
                    pedals.brake = 1.0f;
                    hornPressure += 2.0f * dt;
                }
                if (!car.teamMate)
                    hornPressure += 2.0f * dt;
            }
        }
    }
    // The pull-out overrides all braking above, otherwise the blocked car would stay put. It
    // starts at 1.5 and is cut off below 0.5.
    if (yieldTimer > 0.0f) {
        pedals = {0.9f, 0.0f};
        if (!begun && yieldTimer < 0.5f)
            yieldTimer = 0.0f;
    }
}

void Traffic::elapse(float dt) {
    yieldTimer = std::clamp(yieldTimer - dt, 0.0f, 2.0f);
    // Drains at 1 per second while a blocking car adds 2, so being blocked for a second leaves
    // about a second of pressure.
    hornPressure = std::clamp(hornPressure - dt, 0.0f, 10.0f);
}

// While there is a reason and the timer is below 0, each call returns true and holds the timer at
// -5. The first call without a reason drops below -5 and draws a pause of 0 to 9 seconds. With no
// reason the timer keeps cycling, so a horn may wait for it to pass 0.
bool Traffic::horn(float dt) {
    if (hornTimer < 0.0f && (yieldTimer > 0.0f || hornPressure > 0.0f)) {
        hornTimer = -5.0f;
        return true;
    }
    hornTimer -= dt;
    if (hornTimer < -5.0f)
        hornTimer = static_cast<float>(stepMinimalStandard(seed) % 10u);
    return false;
}

// Ends backing out early once the wanted steering is under 0.2, as the car then points well enough
// to drive on.
float Recovery::steerOut(float s, float dt) {
    if (reverseTimer > 0.0f) {
        reverseTimer = std::fabs(s) < 0.2f ? 0.0f : std::max(0.0f, reverseTimer - dt);
        if (reverseTimer > 0.0f)
            return s >= 0.0f ? -1.0f : 1.0f;  // full opposite lock while backing out
    }
    return s;
}

bool Recovery::update(const physics::Vehicle& vehicle, float raceDistance, bool finishedSprint, bool below, float dt) {
    const int side = vehicle.bodyContacts().side;
    // Contact 2 held for more than 0.3 seconds while reversing ends the manoeuvre, since something
    // now blocks the way back.
    if (reverseTimer > 0.0f) {
        if (side == 2) {
            contactTime += dt;
            if (contactTime > 0.3f) {
                reverseTimer = 0.0f;
                contactTime = 0.0f;
            }
        } else {
            contactTime = 0.0f;
        }
    } else if (side == 1) {
        // Counted at double rate against 0.6, so contact 1 must also last about 0.3 seconds before
        // the car backs out, for at most 2.7 seconds.
        contactTime += 2.0f * dt;
        if (contactTime > 0.6f) {
            reverseTimer = 2.7f;
            contactTime = 0.0f;
        }
    } else {
        contactTime = 0.0f;
    }
    progressMade += raceDistance - lastDistance;
    lastDistance = raceDistance;
    checkTimer -= dt;
    if (checkTimer < 0.0f) {
        checkTimer = 10.0f;
        // Every ten seconds a car that gained less than 1000 of race distance is reported, except
        // after a finished sprint. Being below the line is reported on any step.
        const bool ask = below || (!finishedSprint && progressMade < 1000.0f);
        progressMade = 0.0f;
        return ask;
    }
    return below;
}

const ProgressLine& AiDriver::drivenLine(const Situation& s) const {
    const ProgressLine* chosen = s.lines[lineChoice.line == 1 ? 1 : 0];
    return chosen != nullptr && !chosen->points.empty() ? *chosen : *s.lines[0];
}

void AiDriver::chooseLine(physics::Vehicle& vehicle, const Situation& s, bool atOnce) {
    if (s.lines[0] == nullptr || s.lines[1] == nullptr || s.lines[1]->points.empty() || s.progress == nullptr)
        return;
    bool changed;
    // In the first four seconds, or on request, the car takes whichever line it is closer to
    // instead of reacting to traffic.
    if (atOnce || s.progress->raceTime < 4.0f) {
        const core::Mat4 m = vehicle.placement();
        changed = lineChoice.takeNearest(s.lines, *s.progress, column(m, 3));
    } else {
        changed = lineChoice.pass(s.nearby != nullptr && !s.nearby->empty() ? &s.nearby->front() : nullptr);
    }
    // The new line may lie well to the side; restarting the ramp keeps LineKeeper from dragging
    // the car across at full strength.
    if (changed)
        keeper.ramp = 0.0f;
}

// Falls linearly with the bend, 105 on a straight and about 52.5 at a bend of 0.5, but not below
// the slowest corner speed. Needs the progress and lines[0] to be set.
float AiDriver::advisorySpeed(const physics::Vehicle& vehicle, const Situation& s) const {
    const float m = bendMeasure(LinePlace::of(drivenLine(s), *s.progress), vehicle.velocity(), 6.0f);
    return std::max(s.slowestCorner, (1.0f - m) * 105.045f);
}

physics::VehicleControls AiDriver::drive(physics::Vehicle& vehicle, const Situation& s, float dt) {
    // A car acts one step after it decides.
    physics::VehicleControls controls;
    // The powers soften light pedal use: a throttle of 0.5 is applied as 0.25, a brake of 0.5 as
    // 0.125.
    controls.throttle = decision.throttle * decision.throttle;
    controls.brake = decision.brake * decision.brake * decision.brake;
    controls.handbrake = decision.handbrake;
    controls.steering = std::clamp(decision.steering, -1.0f, 1.0f);
    controls.nitro = nitro.nitro;
    // Without a line no new decision is made, and the previous one keeps being applied.
    if (s.lines[0] == nullptr || s.lines[0]->points.empty() || s.progress == nullptr)
        return controls;
    const RaceProgress& progress = *s.progress;

    // Comes first so that steering and speed follow the same line.
    chooseLine(vehicle, s, false);
    decision.handbrake = 0.0f;
    decision.steering = steer(vehicle, s, dt);
    // Saved because setSpeed overwrites it: the nitro policy is given the throttle that acts in
    // this step.
    const float appliedThrottle = decision.throttle;
    setSpeed(vehicle, s, dt);

    if (progress.finished && drivenLine(s).finishIndex >= 0) {
        overrun += vehicle.forwardSpeed() * dt;
        // Spreads finished cars out: with 8 cars, third place rolls 6 x 17 = 102 metres before
        // stopping, the last only 17.
        if (overrun > static_cast<float>(s.carCount - s.place + 1) * kFinishCarSpacing) {
            decision.throttle = 0.0f;
            decision.brake = 0.5f;
            // Takes 3 percent off the sideways and forward speed each step and leaves the vertical
            // part alone.
            vehicle.scaleLocalVelocity({0.97f, 1.0f, 0.97f});
        }
    } else {
        overrun = 0.0f;
    }

    NitroPolicy::Input nitroInput;
    nitroInput.extremeNitro = s.extremeNitro;
    nitroInput.finished = progress.finished;
    nitroInput.sprint = s.sprint;
    nitroInput.rival = rival;
    nitroInput.bend = bend;
    nitroInput.throttle = appliedThrottle;
    nitroInput.skid = s.skid;
    nitroInput.laps = s.laps;
    nitroInput.lap = progress.lap;
    nitroInput.onAttackLine = lineChoice.line == 1;
    nitroInput.firstNeighbour = s.nearby != nullptr && !s.nearby->empty() ? &s.nearby->front() : nullptr;
    nitroInput.mode = mode.mode;
    nitro.update(vehicle, nitroInput, dice, dt);

    // A car of the player's gets line, speed and nitro handling, but no moods, varying pace or
    // mistakes.
    if (s.isPlayer) {
        pace.pace = 1.0f;
        return controls;
    }
    if (!modeStarted) {
        mode.start(rival, dice);
        modeStarted = true;
    }

    DriverMode::Input modeInput;
    modeInput.rival = rival;
    modeInput.stamina = stamina;
    float ahead = -1.0f, behind = 1.0f;
    const CarNearby* closestBehind = nullptr;
    if (s.nearby != nullptr)
        for (const auto& car : *s.nearby) {
            // Finds the nearest car on each side; a car exactly level counts as behind.
            if (car.along > 0.0f) {
                if (ahead < 0.0f || car.along < ahead)
                    ahead = car.along;
            } else if (closestBehind == nullptr || car.along > closestBehind->along) {
                closestBehind = &car;
            }
        }
    if (closestBehind != nullptr)
        behind = closestBehind->along;
    // -1 stands for no car on that side; otherwise the distance is scaled by 0.01, so 1500 becomes
    // 15.
    modeInput.gapAhead = ahead < 0.0f ? -1.0f : std::fabs(ahead) * 0.01f;
    modeInput.gapBehind = closestBehind == nullptr ? -1.0f : std::fabs(behind) * 0.01f;
    modeInput.place = s.place;
    modeInput.playerPlace = s.playerPlace;
    modeInput.speed = physics::length(vehicle.velocity());
    modeInput.sprint = s.sprint;
    modeInput.finished = progress.finished;
    modeInput.teamMateCloseBehind = closestBehind != nullptr && closestBehind->teamMate && closestBehind->along > -1000.0f;
    mode.update(modeInput, dt);

    Pace::Input paceInput;
    paceInput.skill = skill;
    paceInput.rival = rival;
    paceInput.raceTime = progress.raceTime;
    paceInput.place = s.place;
    paceInput.playerPlace = s.playerPlace;
    paceInput.aiLevel = s.aiLevel;
    paceInput.levelThrottle = s.levelThrottle;
    paceInput.paceBonus = paceBonus;
    paceInput.hard = s.hard;
    paceInput.mode = mode.mode;
    paceInput.nearby = s.nearby;
    // Runs after the mode update because it works with the mode just chosen.
    pace.update(paceInput, dice, dt, decision.throttle);

    Mistakes::Input mistakeInput;
    mistakeInput.speed = modeInput.speed;
    mistakeInput.forwardSpeed = vehicle.forwardSpeed();
    mistakeInput.rival = rival;
    mistakeInput.place = s.place;
    mistakeInput.playerPlace = s.playerPlace;
    mistakeInput.hard = s.hard;
    mistakeInput.interval = mode.mistakeInterval();
    mistakeInput.exhausted = mode.exhausted(rival);
    // Mistakes come last, so they are given the finished decision rather than one later steps
    // would replace.
    const int mistake = mistakes.update(decision, mistakeInput, dice, dt);
    if (mistake != 0)
        mode.afterMistake(rival, mistake == 2);
    struggling = mistakes.spunOut || std::fabs(headingError) > kStrugglingHeading;
    return controls;
}

// Must run before setSpeed: it refreshes headingError and the keeper's lateral offset, which is
// read there.
float AiDriver::steer(physics::Vehicle& vehicle, const Situation& s, float dt) {
    const LinePlace place = LinePlace::of(drivenLine(s), *s.progress);
    const core::Mat4 m = vehicle.placement();
    const Vec3 forwardAxis = column(m, 2);
    const Vec3 sideAxis = column(m, 0);
    const Vec3 position = column(m, 3);
    const Vec3 fwd = horizontal(forwardAxis);
    const float speed = vehicle.forwardSpeed();
    const float sideLength = physics::length(sideAxis);
    const Vec3 sideUnit = sideLength > 0.0f ? sideAxis * (1.0f / sideLength) : Vec3{};
    const float lateralSpeed = std::fabs(dot(vehicle.velocity(), sideUnit));
    const Vec3 ahead = directionAhead(place, lookAhead(speed));
    headingError = game::headingError(fwd, ahead);
    float steering = headingError;
    // When sliding sideways at a quarter of the forward speed or more, the car follows the heading
    // alone; line correction and evasion would disturb catching the slide.
    if (lateralSpeed < std::fabs(speed) * 0.25f) {
        const LineOffset offset = offsetFrom(place, position);
        // `bend` is still the value setSpeed found in the previous step.
        steering += keeper.correct(vehicle, offset, {headingError, speed, bend, s.progress->raceTime}, dt);
        if (s.nearby != nullptr && recovery.reverseTimer <= 0.0f)
            steering = traffic.steerAround(steering, *s.nearby, s.sprint);
    }
    steering = recovery.steerOut(steeringShape(steering), dt);
    // The gain applies to an already limited value, and the result is limited again to 0.45 either
    // way.
    return std::clamp(std::clamp(steering, -1.0f, 1.0f) * steerGain, -0.45f, 0.45f);
}

void AiDriver::setSpeed(const physics::Vehicle& vehicle, const Situation& s, float dt) {
    // Before the start the pedals stay released.
    decision.throttle = decision.brake = 0.0f;
    if (!s.started)
        return;
    const RaceProgress& progress = *s.progress;
    bend = bendMeasure(LinePlace::of(drivenLine(s), progress), vehicle.velocity(), (1.0f - pace.pace) + 2.0f);
    float target = cornerSpeed(bend, pace.pace, s.slowestCorner);
    // Uses the threshold of cornerSpeed, so the factor touches real corner speeds only and not the
    // 500 of a straight.
    if (bend >= 0.2f)
        target *= cornerFactor;
    if (progress.finished)
        target = std::clamp(target, 0.0f, 50.0f);
    const float forward = vehicle.forwardSpeed();
    Traffic::Pedals pedals = speedControl(forward, target);
    // Rolling backwards without meaning to: stop first instead of using the throttle.
    if (forward < -1.0f && recovery.reverseTimer <= 0.0f)
        pedals = {0.0f, 1.0f};
    traffic.yield(pedals, s.nearby,
                  {forward, bend, progress.raceTime, keeper.previousLateral, vehicle.bodyContacts().carCount > 0, s.sprint},
                  dt);
    if (recovery.reverseTimer > 0.0f)
        pedals.throttle = 0.75f;  // the race has put the car in reverse
    // Set last so that it overrides traffic and reversing: a finished car coasts down with a
    // steady light brake, and drive() halts it at its place.
    if (progress.finished && drivenLine(s).finishIndex >= 0)
        pedals = {0.0f, 0.4f};
    decision.throttle = pedals.throttle;
    decision.brake = pedals.brake;
}

// The timers run even before the start or without a line. True is a request to the caller about a
// stuck or fallen car; nothing is moved here.
bool AiDriver::tick(physics::Vehicle& vehicle, const Situation& s, float dt) {
    lineChoice.elapse(dt);
    traffic.elapse(dt);
    if (s.progress == nullptr || !s.started || s.lines[0] == nullptr || s.lines[0]->points.empty())
        return false;
    const RaceProgress& progress = *s.progress;
    const ProgressLine& line = drivenLine(s);
    const float height = vehicle.placement().at(1, 3);
    // Compares with the line's height at the car's progress point; more than 1000 lower counts as
    // fallen, but not after the finish.
    const bool below = !progress.finished && height < line.points[line.wrap(progress.point)].position.y - 1000.0f;
    return recovery.update(vehicle, progress.raceDistance, s.finishedSprint, below, dt);
}

}  // namespace game
