/*
 * Steps the parts of a computer driver, each a small state machine whose timers run on dt.
 * DriverMode turns the gaps to other cars into a mode and an effort level; Pace and NitroPolicy
 * take a mode on the same scale, and Mistakes takes an interval and an exhausted flag of the kind
 * DriverMode works out from effort. Pace scales the throttle it is handed, and Mistakes overwrites
 * the controls while a mistake lasts. Random draws advance the dice passed in, so adding, dropping
 * or reordering one changes the values drawn after it.
 */
#include "race/driver_behaviour.h"

#include "race/ai_driver.h"
#include "race/minimal_random.h"
#include "race/vehicle.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr float kTwoToMinus31 = 4.656612873077393e-10f;

// Truncation leaves a whole step from 0 to 9, so holds run from 0.1 to 0.325 s: u = 0.5 gives step
// 4 and 0.2 s.
float holdFrom(float u) { return 0.1f + 0.025f * static_cast<float>(static_cast<int>(9.999f * u)); }

}  // namespace

std::uint32_t stepMinimalStandard(std::uint32_t& state) { return nextMinimal(state); }

float Dice::next() {
    stepMinimalStandard(state);
    return static_cast<float>(state - 1) * kTwoToMinus31;
}

void GridRevs::start(Dice& dice) {
    const float u1 = dice.next(), u2 = dice.next(), u3 = dice.next(), u4 = dice.next();
    levels[0] = 0.5f + 0.05f * static_cast<float>(static_cast<int>(9.999f * u1));
    holds[0] = holdFrom(u2);
    levels[1] = 0.04f * static_cast<float>(static_cast<int>(9.999f * u3));
    holds[1] = holdFrom(u4);
    phase = 1;
    timer = 0.0f;
    switchChance = 0.7f;
}

float GridRevs::update(float timeToStart, float dt, Dice& dice) {
    timer -= dt;
    if (timer <= 0.0f) {
        // A higher switchChance means less switching. At 0.7, steps 0 to 7 (up to 7/11 = 0.64)
        // choose the low phase and steps 8 and 9 flip the current one; near 0 almost every draw
        // flips it.
        const float r = static_cast<float>(static_cast<int>(9.999f * dice.next())) / 11.0f;
        phase = switchChance >= r ? 1 : 1 - phase;
        timer = holds[phase];
    }
    // In the last 8 s the blips grow longer, higher and more frequent.
    if (timeToStart < 8.0f) {
        // Rises from 0 at 8 s to 1 at the start; at 4 s it is 0.5 and switchChance is 0.2.
        const float a = (8.0f - timeToStart) * 0.125f;
        switchChance = std::max(0.0f, 0.7f - a);
        levels[0] += dt * 60.0f * a / 75.0f;
        holds[0] += dt * 60.0f * a / 100.0f;
    }
    // The stored high level may grow past 1, so it is limited here on the way out.
    return std::clamp(levels[phase], 0.0f, 1.0f);
}

void DriverMode::start(bool rival, Dice& dice) {
    mode = rival ? 2 : 1;
    effort = effortHold = 0.0f;
    override = 0;
    overrideTime = 0.0f;
    // Whole seconds from 1 to 5. The draw is made for rivals and others alike, which keeps their
    // dice in step, though the timer counts down just for rivals.
    decisionTimer = 1.0f + static_cast<float>(static_cast<int>(4.999f * dice.next()));
}

// A repeated call restarts the 10 s, so a car that is no rival keeps yielding until 10 s after the
// team mate was last close behind. For a rival the equally long decision timer keeps new decisions
// out meanwhile.
void DriverMode::letThrough() {
    override = 2;
    decisionTimer = 10.0f;
    overrideTime = 0.0f;
}

void DriverMode::update(const Input& in, float dt) {
    if (mode == 0 && in.teamMateCloseBehind && !in.rival) {
        letThrough();
    } else if (in.rival) {
        decisionTimer -= dt;
        if (decisionTimer <= 0.0f) {
            if (in.teamMateCloseBehind) {
                letThrough();
            } else {
                // A missing car counts as 1000 m away. With nobody ahead and 150 m behind, the
                // driver holds back; with 70 m ahead and 40 m behind he pushes; with 70 m both
                // ways he drives normally.
                const float f = in.gapAhead < 0.0f ? 1000.0f : in.gapAhead;
                const float e = in.gapBehind < 0.0f ? 1000.0f : in.gapBehind;
                int wanted;
                if (f > 90.0f)
                    wanted = in.gapAhead < 0.0f && e > 100.0f ? 0 : (e < 50.0f ? 2 : 1);
                else
                    wanted = (e < 90.0f && (f < 50.0f || e < 50.0f)) || (f < 50.0f && e > 90.0f) ? 2 : 1;
                if (in.sprint)
                    wanted = 2;
                // Effort has the last word, even in a sprint. A wish for normal becomes a push
                // below 0.5 and holding back above 1.5. A wish to push keeps the current mode from
                // 1.75 up, and drops to normal once effort has stayed near its limit for over 5 s.
                if (wanted == 1)
                    wanted = effort < 0.5f ? 2 : (effort <= 1.5f ? 1 : 0);
                else if (wanted == 2)
                    wanted = effort < 1.75f ? 2 : (effort > 1.99f && effortHold > 5.0f ? 1 : mode);
                // Compared before mode is overwritten: an unchanged mode is looked at again in 0.2
                // s, a new one in the very next step.
                decisionTimer = wanted == mode ? 0.2f : -1.0f;
                mode = wanted;
            }
        }
    }
    // Runs after the decision so that yielding wins over it. When the time is up, mode stays 0
    // until a decision or an order changes it.
    if (override != 0) {
        overrideTime += dt;
        if (overrideTime < 10.0f) {
            mode = 0;
        } else {
            override = 0;
            overrideTime = 0.0f;
        }
    }
    effortHold = effort > 1.9f ? effortHold + dt : 0.0f;

    // At least 1, since it divides below. More stamina slows the build-up of effort and speeds up
    // recovery.
    const float s = std::max(1.0f, in.stamina);
    float rate;
    if (mode == 2) {
        const float x = in.gapAhead < 0.0f ? 10000.0f : 2.0f * std::trunc(in.gapAhead);
        const float y = in.gapBehind >= 0.0f && in.gapBehind < 1.0f ? 0.0f : 10000.0f;
        const float m = std::min(x, y);
        // A car 10.7 m ahead gives m = 20 and r = 1.6. From 26 m on, with nobody within 1 m
        // behind, r is 1 / place, so fourth place gives 0.25.
        float r = m <= 50.0f ? 2.0f - 0.02f * m : 1.0f / static_cast<float>(std::max(1, in.place));
        const int cutoff = in.playerPlace > 0 ? in.playerPlace : 8;
        if (in.place < cutoff && in.speed > 20.0f && in.gapBehind >= 0.0f && in.gapBehind < 15.0f)
            r = 2.5f;
        if (in.rival && in.playerPlace > 0 && in.playerPlace < in.place)
            r *= 0.3f;
        rate = r * 1.4f / s;
    } else {
        rate = mode == 1 ? -0.0005f * s : -0.0015f * s;
    }
    effort = in.finished ? 0.0f : std::clamp(effort + rate * dt, 0.0f, 2.0f);
}

bool DriverMode::exhausted(bool rival) const { return mode == 2 && !rival && effort > 1.9f && effortHold > 5.0f; }

// Example at effort 1: pushing gives 20.5, normal driving 112, holding back 200.
float DriverMode::mistakeInterval() const {
    if (effort > 1.9f && mode != 0)
        return 0.5f;
    if (mode == 2)
        return (2.0f - effort) * 20.0f + 0.5f;
    if (mode == 1)
        return (2.0f - effort) * 100.0f + 12.0f;
    return 200.0f;
}

// The zeroed timer makes a rival decide anew at the next update. A worn-out rival that merely slid
// holds back for 5 s first; for other cars a spin clears the effort.
void DriverMode::afterMistake(bool rival, bool spin) {
    decisionTimer = 0.0f;
    if (rival && effort > 1.9f) {
        mode = 0;
        effort -= 0.5f;
        decisionTimer = 5.0f;
        if (spin)
            decisionTimer = 0.0f;
    } else if (!rival && spin) {
        effort = 0.0f;
    }
}

void DriverMode::order(int step, int highest) {
    // Cancelled first, or the next update would force the mode back to 0.
    override = 0;
    overrideTime = 0.0f;
    const int wanted = std::min(std::max(0, mode + step), std::max(0, highest));
    if (wanted != mode)
        decisionTimer = -1.0f;
    mode = wanted;
}

// Pace is rebuilt from skill each step, so the adjustments don't pile up; just seenPlace and
// playerGap carry over. It is clamped at the end, letting gains and losses beyond the range offset
// each other.
void Pace::update(const Input& in, Dice& dice, float dt, float& throttle) {
    pace = in.hard ? 0.75f * in.skill + 0.25f : in.skill;
    if (in.playerPlace == 0 && !in.rival)
        pace -= 0.1f;
    if (in.raceTime > 5.0f) {
        if (in.mode == 0) {
            pace -= 0.2f;
            if (!in.rival)
                throttle *= 0.96f;
            else if (!in.hard)
                throttle *= 0.98f;
        } else if (in.mode == 2) {
            pace += in.rival ? 0.2f : 0.28f;
        } else if (in.mode == 1 && !(in.rival && in.hard)) {
            throttle *= 0.99f;
        }
    }
    // About once every 20 s the driver looks where the player is.
    if (dice.next() < dt * 0.05f) {
        seenPlace = in.place;
        // If the player is not among the nearby cars, the previous gap stays in use.
        if (in.nearby != nullptr)
            for (const auto& other : *in.nearby)
                if (other.isPlayer)
                    playerGap = other.along * 0.01f;
    }
    const int cutoff = in.playerPlace > 0 ? in.playerPlace : 4;
    if (seenPlace <= cutoff) {
        // Level with or ahead of the player: a car well ahead waits for him.
        float k = in.rival ? 0.1f : 0.3f;
        // The wait fades in from 10 to 150 m ahead of the player: at 80 m it is half of k, and
        // beyond 150 m all of it.
        if (playerGap >= -150.0f)
            k = playerGap < -10.0f ? k * (-10.0f - playerGap) / 140.0f : 0.0f;
        throttle *= 1.0f - 0.2f * k;
        pace -= k;
    } else {
        pace += (in.rival ? 0.5f : 0.35f) * std::min(1.0f, playerGap / 100.0f);
    }
    pace += in.aiLevel * 0.01f + in.paceBonus;
    if (in.aiLevel < 0.0f)
        throttle *= 1.0f + in.aiLevel * 0.01f * in.levelThrottle;
    pace = std::clamp(pace, 0.0f, 1.0f);
    throttle = std::clamp(throttle, 0.0f, 1.0f);
}

// A spin acts for 1.2 s and a slide for 0.3 s, the part of the timer above 5 s. The max lands
// exactly on 0, which the test for a running timer relies on.
int Mistakes::update(DriverDecision& decision, const Input& in, Dice& dice, float dt) {
    spunOut = false;
    if (timer != 0.0f) {
        timer = std::max(0.0f, timer - dt);
        // The last 5 s of a mistake are a quiet period.
        if (timer > 5.0f) {
            if (spin) {
                decision.steering = direction;
                decision.handbrake = 1.0f;
                decision.brake = 0.0f;
                if (in.forwardSpeed < 5.0f) {
                    timer = 5.0f;
                    spunOut = true;
                }
            } else {
                decision.steering = -0.2f * direction;
                decision.handbrake = 0.7f;
                decision.throttle = 0.7f;
                decision.brake = 0.5f;
            }
        }
        return 0;
    }
    // An interval of 0 makes the chance test below pass at any positive dt, so an exhausted driver
    // errs as soon as he steers at speed.
    float x = in.exhausted ? 0.0f : in.interval;
    if (in.rival) {
        if (in.playerPlace > 0 && in.playerPlace < in.place)
            x *= 10.0f;
        if (in.hard)
            x *= 5.0f;
    } else {
        x *= 10.0f;
    }
    if (!(std::fabs(decision.steering) > 0.1f && in.speed > 10.0f))
        return 0;
    // The chance per step is about dt / x: with dt = 0.02 and x = 200, one in 10000 steps, or once
    // in 200 s of such cornering.
    if (!(dt > x * dice.next()))
        return 0;
    direction = decision.steering > 0.0f ? 1.0f : -1.0f;
    // The draw stands first so that it is made for an exhausted driver too.
    if (dice.next() < 0.09f || in.exhausted) {
        spin = true;
        timer = 6.2f;
        return 2;
    }
    spin = false;
    timer = 5.3f;
    return 1;
}

void NitroPolicy::update(physics::Vehicle& vehicle, const Input& in, Dice& dice, float dt) {
    if (in.extremeNitro) {
        vehicle.nitroLeft = 15.0f;
        nitro = in.throttle > 0.95f;
        return;
    }
    if (in.finished) {
        nitro = false;
        return;
    }
    if (vehicle.upgrades.nitroAmount <= 0.0f)
        return;
    if (vehicle.nitroLeft <= 0.0f) {
        nitro = false;
        timer = 10.0f;
        return;
    }
    const int laps = std::max(1, in.laps);
    // A rival keeps a share of its nitro for the laps to come.
    if (in.rival && nitro && vehicle.nitroLeft < 15.0f / static_cast<float>(laps) * static_cast<float>(in.laps - in.lap))
        nitro = false;
    // One timer measures both burst and pause; until it runs out the last choice stands.
    timer -= dt;
    if (timer > 0.0f)
        return;
    const bool steady = in.bend < 0.32f && vehicle.forwardSpeed() > (in.sprint ? 5.0f : 10.0f) && in.throttle >= 0.9f &&
                        std::fabs(vehicle.localAngularVelocity().y) < 0.1f && in.skid < 0.1f;
    const auto fire = [this](float hold) {
        nitro = true;
        timer = hold;
    };
    if (in.rival) {
        if (in.mode != 2 || !steady) {
            if (steady && in.sprint) {
                fire(0.5f);
            } else {
                nitro = false;
                timer = in.sprint ? 0.1f + 0.25f * dice.next() : 5.0f;
            }
        } else if (in.sprint) {
            fire(0.5f);
        } else if (in.onAttackLine && in.firstNeighbour != nullptr && in.firstNeighbour->forward > -600.0f &&
                   in.firstNeighbour->forward < 1800.0f && std::fabs(in.firstNeighbour->side) > 250.0f) {
            fire(2.0f);
        } else if (0.75f / static_cast<float>(laps) > dice.next()) {
            fire(2.0f);
        } else {
            nitro = false;
            timer = 7.0f * dice.next();
        }
    } else if (steady) {
        nitro = in.mode == 2 || in.sprint;
        timer = nitro ? 0.5f : 1.0f;
    } else {
        nitro = false;
        timer = in.sprint ? 0.1f + 0.25f * dice.next() : 1.0f;
    }
}

}  // namespace game
