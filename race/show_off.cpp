/*
 * Recognises stunt moves from the car's motion and scores them. After start(), step() runs the
 * timers, checks for a crash and then lets each move's detector look at the same input. Held moves
 * earn points while they last, through openHeld(), grow() and endHeld(); spin moves are armed,
 * tracked and settled, and pay once through award(). Both end in complete(), which feeds the
 * history, the special combinations and the multiplier. Points collect in combo, move to pending
 * when no move follows in time, and flow from there into score.
 */
#include "race/show_off.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using core::Vec3;

constexpr std::size_t kMaxPopups = 8;
constexpr std::int32_t kMaxMultiplier = 25;
constexpr float kReleasedFade = 3.0f;
constexpr float kCrashFade = 2.5f;
constexpr float kOveruse = 30.0f;  // seconds of high speed or donuts before they cost points

struct Special {
    std::int32_t required[4];  // oldest first; 0 = any
    float points;
    float window;
    std::int32_t bonus;
};

// Each row holds four history kinds, the points, the time window in seconds and the multiplier
// bonus. The first match in table order wins, so the order of rows matters.
constexpr Special kSpecials[9] = {
    {{0, 7, 4, 7}, 250, 30, 2},   {{0, 10, 6, 13}, 250, 30, 2}, {{7, 7, 7, 7}, 1000, 20, 6},
    {{0, 0, 8, 8}, 1000, 8, 4},   {{0, 0, 10, 13}, 250, 10, 2}, {{7, 10, 13, 7}, 1500, 10, 4},
    {{15, 15, 15, 15}, 500, 10, 2}, {{0, 0, 1, 8}, 2500, 4, 4}, {{0, 0, 1, 10}, 1500, 3, 4},
};

// How a move kind counts in the history.
std::int32_t historyKind(std::int32_t kind) {
    switch (kind) {
    // Both spin directions of a move share one number here, so a special accepts either. Kind 6
    // keeps its own, because the second special asks for it.
    case 3:
    case 4:
    case 5: return 4;
    case 9: return 8;
    case 11: return 10;
    case 14: return 13;
    default: return kind;
    }
}

// The kind a zone asks for that a move fulfils.
std::int32_t zoneKind(std::int32_t kind) {
    // Unlike in the history, kind 6 counts as 4 here too.
    if (kind >= 3 && kind <= 6)
        return 4;
    if (kind == 9)
        return 8;
    if (kind == 11)
        return 10;
    if (kind == 14)
        return 13;
    return kind;
}

float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vec3 unit(Vec3 v) {
    // Vectors too short to have a direction give zero instead of dividing by almost nothing.
    const float l = length(v);
    return l > 1e-6f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{};
}

Vec3 flatUnit(Vec3 v) { return unit({v.x, 0.0f, v.z}); }

Vec3 reversed(Vec3 v) { return {-v.x, -v.y, -v.z}; }

// Directions compared in coarse bins of 1/k.
bool matches(Vec3 a, Vec3 b, float k) {
    // Height is ignored. With k = 2, 0.6 and 0.95 both truncate to 1 and match, while 0.45 gives
    // 0. Truncation makes the bin around zero twice as wide as the others.
    return std::trunc(k * a.x) == std::trunc(k * b.x) && std::trunc(k * a.z) == std::trunc(k * b.z);
}

void reset(ShowOff::HeldMove& move) { move = ShowOff::HeldMove{}; }
void reset(ShowOff::SpinMove& move) { move = ShowOff::SpinMove{}; }

}  // namespace

std::int32_t ShowOff::zoneMove(const std::string& word) {
    const std::string w = core::toLower(word);
    if (w == "maxspeed")
        return 1;
    if (w == "doughnut")
        return 4;
    if (w == "uturn")
        return 7;
    if (w == "m360")
        return 8;
    if (w == "m180")
        return 10;
    if (w == "boomerang")
        return 12;
    if (w == "jturn")
        return 13;
    if (w == "drift")
        return 15;
    // 0 fits no move, since the kinds given to zoneCheck() start at 1.
    return 0;
}

std::int32_t ShowOff::zoneLabel(std::int32_t kind) {
    switch (kind) {
    case 1: return 1562;
    case 4: return 1563;
    case 7: return 1564;
    case 8: return 1565;
    case 10: return 1566;
    case 12: return 1567;
    case 13: return 1568;
    case 15: return 1569;
    default: return 0;
    }
}

void ShowOff::start(float minutes, float factor) {
    // The zones are set aside because the reset below would drop them; all other state starts
    // afresh.
    std::vector<Zone> kept = std::move(zones);
    *this = ShowOff{};
    zones = std::move(kept);
    for (auto& z : zones) {
        // Each crowd starts in state 4, and step() returns it to 0 once the 4 seconds are over.
        z.done = z.groupDone = false;
        z.crowdState = 4;
        z.crowdTimer = 4.0f;
    }
    multiplier = 1;
    active = started = true;
    timeLeft = minutes * 60.0f;
    valueFactor = factor;
}

ShowOff::Zone* ShowOff::crowdZone() {
    // Null when the car is in no valid area, so callers must test it.
    return area >= 0 && static_cast<std::size_t>(area) < zones.size() ? &zones[area] : nullptr;
}

void ShowOff::crowd(std::int32_t state, float time) {
    if (Zone* z = crowdZone()) {
        // The time in a state restarts only when the state changes; asking for the same state
        // again just renews its timer.
        if (z->crowdState != state)
            z->crowdTime = 0.0f;
        z->crowdState = state;
        z->crowdTimer = time;
    }
}

void ShowOff::onArm() {
    // Only an idle crowd reacts. With its timer at 0, state 1 does not run out in step(); it lasts
    // until onDisarm() or another call to crowd() changes it.
    if (Zone* z = crowdZone(); z != nullptr && z->crowdState == 0) {
        z->crowdState = 1;
        z->crowdTimer = z->crowdTime = 0.0f;
    }
}

void ShowOff::onDisarm(bool late) {
    if (late) {
        crowd(2, 2.0f);
    } else if (Zone* z = crowdZone(); z != nullptr && z->crowdState == 1) {
        z->crowdState = 0;
        z->crowdTimer = z->crowdTime = 0.0f;
    }
}

std::int32_t ShowOff::openPopup(std::int32_t id, float value) {
    // When the list is full the oldest popup goes, even if its move is still running.
    if (popups.size() >= kMaxPopups)
        popups.erase(popups.begin());
    Popup p;
    p.id = id;
    p.value = value;
    // Moves remember this serial and not a position or pointer, because erasing shifts the list.
    // popupOf() gives null once the popup is gone.
    p.serial = nextSerial_++;
    popups.push_back(p);
    return p.serial;
}

ShowOff::Popup* ShowOff::popupOf(std::int32_t serial) {
    for (auto& p : popups)
        if (p.serial == serial)
            return &p;
    return nullptr;
}

void ShowOff::release(std::int32_t serial, float fade) {
    if (Popup* p = popupOf(serial)) {
        // Only popups that are no longer live count down their fade in step().
        p->live = false;
        p->fade = fade;
    }
}

void ShowOff::releaseNew(std::int32_t id, float value, float fade, std::int32_t count) {
    const std::int32_t serial = openPopup(id, value);
    Popup* p = popupOf(serial);
    p->count = count;
    p->live = false;
    p->fade = fade;
}

void ShowOff::addPoints(float points) {
    // When a new combo starts while the last one is still flowing in, the rest of that one is
    // added to the score at once.
    if (points != 0.0f && combo == 0.0f && pending != 0.0f) {
        score += pending;
        pending = 0.0f;
    }
    combo += points;
}

void ShowOff::award(std::int32_t kind, float base) {
    crowd(3, 2.0f);
    // Uses the multiplier as it stood before complete() raises it: a base of 500 at multiplier 3
    // and factor 1 pays 1500.
    const float points = base * static_cast<float>(multiplier) * valueFactor;
    addPoints(points);
    releaseNew(339 + kind, points, kReleasedFade);
    complete(kind, points);
}

void ShowOff::complete(std::int32_t kind, float points) {
    // A move worth less than 10, or one turned negative by overuse, leaves the combo timer,
    // history and multiplier alone.
    if (points < 10.0f)
        return;
    comboTimer = 3.0f;
    // The newest move sits in slot 3, matching the oldest-first order of Special::required.
    for (int i = 0; i < 3; ++i) {
        history[i] = history[i + 1];
        ages[i] = ages[i + 1];
    }
    history[3] = historyKind(kind);
    ages[3] = 0.0f;
    specials();
    // The excluded held moves check their zone while they are still running.
    if (kind != 1 && !(kind >= 3 && kind <= 6) && kind != 15)
        zoneCheck(kind);
    // Compares the exact kind, not the history kind, so the same spin in the other direction still
    // raises the multiplier.
    if (kind != lastMove && multiplier <= kMaxMultiplier - 1) {
        ++multiplier;
        flash = 2.0f;
    }
    lastMove = kind;
    sinceMove = 0.0f;
}

void ShowOff::specials() {
    for (int n = 0; n < 9; ++n) {
        // The same special cannot pay twice in a row; another one has to come between.
        if (n == lastSpecial)
            continue;
        const Special& s = kSpecials[n];
        bool match = true;
        for (int slot = 0; slot < 4 && match; ++slot) {
            if (s.required[slot] == 0)
                continue;
            // Older entries may be older in proportion: with a window of 10, the ages from newest
            // to oldest may reach 10, 20, 30 and 40 seconds.
            const float newest = static_cast<float>(4 - slot);  // 1 for the newest entry
            match = history[slot] == s.required[slot] && ages[slot] <= newest * s.window;
        }
        if (!match)
            continue;
        const std::int32_t b = specialCounts[n]++;
        // Repeats pay less: the third time a 1500 point special pays a third, so 2000 at
        // multiplier 4 and factor 1. From the ninth time on it pays one hundredth.
        const float share = b > 7 ? 0.01f : 1.0f / static_cast<float>(b + 1);
        const float points = static_cast<float>(multiplier) * s.points * valueFactor * share;
        addPoints(points);
        comboTimer = 3.0f;
        multiplier = std::min(kMaxMultiplier, multiplier + s.bonus);
        flash = 2.0f;
        lastSpecial = n;
        releaseNew(360 + n, points, kReleasedFade, b + 1);
        return;
    }
}

void ShowOff::zoneCheck(std::int32_t kind) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= zones.size())
        return;
    Zone& z = zones[zone];
    // Held moves call this on each step, so the done flag is what makes a zone count once.
    if (z.done || zoneKind(kind) != z.kind)
        return;
    // The zone popups show the multiplier's worth; they add no points.
    z.done = true;
    // Shown before the bonus below: at multiplier 4 it reads 4000, and the multiplier then becomes
    // 9.
    releaseNew(1912, static_cast<float>(multiplier) * 1000.0f, kReleasedFade);
    comboTimer = 3.0f;
    multiplier = std::min(multiplier + 5, kMaxMultiplier);
    flash = 2.0f;
    if (z.grouped && !z.groupDone) {
        z.groupDone = true;
        if (std::all_of(zones.begin(), zones.end(), [](const Zone& each) { return each.groupDone; })) {
            releaseNew(370, 100000.0f, kReleasedFade);
            multiplier = kMaxMultiplier;
        }
    }
}

// Takes the unbanked combo and lowers the multiplier, but not below 1: 12 with a loss of 10
// becomes 2. Pending and score stay.
void ShowOff::crash(std::int32_t kind, std::int32_t loss) {
    const std::int32_t lowered = std::max(1, multiplier - loss);
    if (lowered != multiplier)
        flash = 2.0f;
    multiplier = lowered;
    combo = 0.0f;
    comboTimer = 0.0f;
    // Must come before the crash popup is opened, because it empties the popup list.
    clearMoves();
    releaseNew(339 + kind, 0.0f, kCrashFade);
    // Keeps one impact that lasts several steps from counting as several crashes.
    crashGrace = 0.25f;
    crowd(5, 6.0f);
}

// Popups and running moves are cleared together, so no move is left growing without its popup.
// Overuse times and the counts of specials are kept.
void ShowOff::clearMoves() {
    popups.clear();
    history.fill(0);
    ages.fill(0.0f);
    reset(highSpeedMove);
    for (auto& m : donuts)
        reset(m);
    for (auto& m : drifts)
        reset(m);
    reset(bootlegMove);
    for (auto& m : turns360)
        reset(m);
    for (auto& m : turns180)
        reset(m);
    reset(boomerangMove);
    for (auto& m : jTurns)
        reset(m);
}

void ShowOff::step(const Input& in, float dt) {
    if (!active)
        return;
    timeLeft -= dt;
    // Bridges short gaps in the sliding, so a donut survives up to half a second of grip.
    skidHold = in.sliding ? 0.5f : std::max(0.0f, skidHold - dt);
    crashGrace = std::max(0.0f, crashGrace - dt);
    zone = in.zone;
    area = in.area;
    for (auto& z : zones) {
        z.crowdTime += dt;
        if (z.crowdTimer > 0.0f) {
            z.crowdTimer -= dt;
            if (z.crowdTimer <= 0.0f && z.crowdState != 0) {
                z.crowdState = 0;
                z.crowdTime = 0.0f;
            }
        }
    }
    for (float& age : ages)
        age += dt;

    // A crash is a sudden change of velocity between two steps. It needs an earlier velocity to
    // compare with, and the first second of the race is left out.
    if (hasLastVelocity && in.raceTime > 1.0f && crashGrace <= 0.0f) {
        const Vec3 change{in.velocity.x - lastVelocity.x, in.velocity.y - lastVelocity.y, in.velocity.z - lastVelocity.z};
        const float d = length(change) * 100.0f;
        if (d >= 1000.0f) {
            // A drop from 25 to 10 is 1500 after scaling: kind 17, which costs 5 multiplier steps.
            if (d <= 2000.0f)
                crash(17, 5);
            else if (d <= 3000.0f)
                crash(18, 10);
            else
                crash(19, 15);
        }
    }
    lastVelocity = in.velocity;
    hasLastVelocity = true;

    // The order matters: drift() asks whether high speed is running and jTurn() whether the
    // boomerang is, so those two must be updated first in the step.
    highSpeed(in, dt);
    for (std::int32_t kind = 3; kind <= 6; ++kind)
        donut(kind, in, dt);
    bootleg(in, dt);
    turn360(8, in, dt);
    turn360(9, in, dt);
    turn180(10, in, dt);
    turn180(11, in, dt);
    boomerang(in, dt);
    jTurn(13, in, dt);
    jTurn(14, in, dt);
    drift(false, in, dt);
    drift(true, in, dt);

    if (comboTimer > 0.0f) {
        comboTimer -= dt;
        if (comboTimer <= 0.0f) {
            pending += combo;
            combo = 0.0f;
        }
    }
    // Moves 5% of the rest per step, not per second: from 1000 pending, 50 and then 47.5. Negative
    // points also pass through here, so the score is held at 0 or above.
    const float flow = 0.05f * pending;
    score = std::max(0.0f, score + flow);
    pending -= flow;
    flash = std::max(0.0f, flash - dt);

    sinceMove += dt;
    // After 20 seconds without a completed move the multiplier drops by one every 2 seconds until
    // it is 1.
    if (multiplier > 1 && sinceMove > 20.0f) {
        decayTimer += dt;
        if (decayTimer >= 2.0f) {
            --multiplier;
            decayTimer = 0.0f;
            flash = 1.0f;
        }
    } else {
        decayTimer = 0.0f;
    }

    for (auto& p : popups)
        if (!p.live)
            p.fade -= dt;
    popups.erase(std::remove_if(popups.begin(), popups.end(), [](const Popup& p) { return !p.live && p.fade <= 0.0f; }),
                 popups.end());

    // At the end the unbanked points are added in full, and clearing active turns later steps into
    // no-ops.
    if (timeLeft <= 0.0f) {
        score = std::max(0.0f, score + combo + pending);
        combo = pending = 0.0f;
        active = false;
    }
}

// Sets the starting points on the move and popup only; a caller that wants them scored must call
// addPoints() itself, as drift() does.
void ShowOff::openHeld(HeldMove& m, std::int32_t kind, float points) {
    m.running = true;
    m.points = points;
    m.popup = openPopup(339 + kind, points);
}

void ShowOff::grow(HeldMove& m, float points, bool costly) {
    // Overused moves (past kOveruse seconds) cost what they would have earned.
    const float p = costly ? -points : points;
    m.points += p;
    addPoints(p);
    // The popup may already have been pushed out by newer ones; the points count all the same.
    if (Popup* popup = popupOf(m.popup)) {
        popup->value = m.points;
        popup->negative = costly;
    }
}

void ShowOff::endHeld(HeldMove& m, std::int32_t kind, bool counts) {
    if (m.running) {
        release(m.popup, kReleasedFade);
        if (counts)
            complete(kind, m.points);
    }
    // Also resets a move that never got running, so its qualifying time must start again from
    // zero.
    reset(m);
}

void ShowOff::highSpeed(const Input& in, float dt) {
    HeldMove& m = highSpeedMove;
    const float forward = in.localVelocity.z;
    // Two ways to qualify: high revs in top gear above a modest speed, or sheer speed in any gear.
    const bool eligible = (forward > 10.0f && in.rpm > 0.8f * in.topRpm && in.topGear) || forward > 55.56f;
    if (!eligible) {
        endHeld(m, 1, true);
        return;
    }
    m.time += dt;
    if (m.time < 0.2f)
        return;
    if (!m.running)
        openHeld(m, 1, 0.0f);
    // Summed over all high speed runs since start(), not per run, so splitting a run does not
    // avoid kOveruse.
    speedTime += dt;
    if (m.time > 2.5f)
        zoneCheck(1);
    // Added per step without dt: at forward speed 60, multiplier 2 and factor 1 it is 1.2 points a
    // step.
    grow(m, forward * static_cast<float>(multiplier) * valueFactor * 0.01f, speedTime > kOveruse);
}

void ShowOff::donut(std::int32_t kind, const Input& in, float dt) {
    HeldMove& m = donuts[kind - 3];
    const float speed = length(in.velocity);
    // Kinds 3 and 6 turn with negative yaw, 4 and 5 with positive. Kinds 3 and 4 need a gear other
    // than 0 and a speed below 10, while 5 and 6 need gear 0 and allow up to 20.
    const bool yaw = kind == 3 || kind == 6 ? in.yawRate < -0.5f : in.yawRate > 0.5f;
    const bool holds = yaw && skidHold > 0.0f &&
                       (kind <= 4 ? speed < 10.0f && in.gear != 0 : speed < 20.0f && in.gear == 0);
    if (!holds) {
        endHeld(m, kind, donutTime < kOveruse);
        return;
    }
    m.time += dt;
    if (m.time < 2.0f)
        return;
    if (!m.running)
        openHeld(m, kind, 1.0f);
    donutTime += dt;
    if (m.time > 3.0f)
        zoneCheck(kind);
    // The rate rises with the length of the donut: after 4 seconds, at multiplier 2 and factor 1,
    // it is 40 points a second.
    grow(m, dt * static_cast<float>(multiplier) * m.time * valueFactor * 5.0f, donutTime > kOveruse);
}

void ShowOff::drift(bool nitro, const Input& in, float dt) {
    HeldMove& m = drifts[nitro ? 1 : 0];
    const std::int32_t kind = nitro ? 16 : 15;
    // High speed takes over from a plain drift, which ends without counting as a completed move;
    // the points it already earned stay in the combo.
    if (!nitro && highSpeedMove.running) {
        endHeld(m, kind, false);
        return;
    }
    const float speed = length(in.velocity);
    const float forward = in.localVelocity.z;
    const float side = std::fabs(in.localVelocity.x);
    const float ratio = forward > 0.0f ? side / forward : 0.0f;
    const bool drifting = speed > 20.0f && std::fabs(in.yawRate) < 2.0f && forward > 0.0f && ratio > 0.1f &&
                          !in.handbrake && forward > side && in.nitro == nitro;
    if (!drifting) {
        // Before it has started, a drift gets no such grace: the half second it needs must be
        // unbroken.
        if (!m.running) {
            reset(m);
            return;
        }
        // A drift survives breaks shorter than 2 s.
        m.offTime += dt;
        if (m.offTime >= 2.0f)
            endHeld(m, kind, true);
        return;
    }
    m.offTime = 0.0f;
    m.time += dt;
    m.speed = speed;
    if (m.time < 0.5f)
        return;
    if (!m.running) {
        openHeld(m, kind, nitro ? 0.0f : 10.0f);
        // Puts the opening 10 points of a plain drift into the combo, so that the combo agrees
        // with the popup.
        addPoints(m.points);
    }
    if (!nitro)
        zoneCheck(15);
    // Pays by slip angle and per step: a ratio of 0.4 at multiplier 3 and factor 1 gives 6 points,
    // or 30 with nitro.
    grow(m, ratio * static_cast<float>(multiplier) * valueFactor * (nitro ? 25.0f : 5.0f), false);
}

namespace {

// The steady state every spin move starts from, and the record's per-step update.
bool steady(const ShowOff::Input& in) { return std::fabs(in.yawRate) < 0.5f && std::fabs(in.steering) > 0.2f; }

// Keeps the yaw extremes and whether the handbrake was used at any time, since the end conditions
// ask about the whole move and not the current step.
void track(ShowOff::SpinMove& m, const ShowOff::Input& in, float dt, bool absoluteYaw) {
    m.time += dt;
    m.maxYaw = std::max(m.maxYaw, absoluteYaw ? std::fabs(in.yawRate) : in.yawRate);
    m.minYaw = std::min(m.minYaw, in.yawRate);
    m.handbrakeUsed = m.handbrakeUsed || in.handbrake;
}

}  // namespace

void ShowOff::arm(SpinMove& m, Vec3 direction) {
    reset(m);
    m.running = true;
    onArm();
    // Kept for the end of the move, where matches() compares it with the car's direction then.
    m.direction = direction;
}

void ShowOff::settle(SpinMove& m, bool lost, float timeLimit, bool done, std::int32_t kind, float points) {
    // Tested before done, so a move that finishes past its time limit is not awarded.
    if (lost || m.time > timeLimit) {
        onDisarm(m.time > timeLimit);
        reset(m);
    } else if (done) {
        reset(m);
        award(kind, points);
    }
}

void ShowOff::bootleg(const Input& in, float dt) {
    SpinMove& m = bootlegMove;
    const float speed = length(in.velocity);
    if (!m.running) {
        if (steady(in) && speed > 1.0f)
            arm(m, unit(in.velocity));
        return;
    }
    track(m, in, dt, true);
    const float forward = in.localVelocity.z;
    // A car that steers without spinning is dropped here and armed again from the steady state,
    // until the yaw builds up.
    const bool lost =
        forward < -4.0f || (speed < 1.0f && in.throttle < 0.5f) || (std::fabs(in.yawRate) < 0.2f && m.maxYaw < 2.8f);
    // The car must travel against its starting direction, after a hard spin with the handbrake
    // used.
    const bool done = m.handbrakeUsed && m.maxYaw > 2.8f && matches(reversed(unit(in.velocity)), m.direction, 5.0f);
    settle(m, lost, 3.0f, done, 7, 75.0f);
}

void ShowOff::turn360(std::int32_t kind, const Input& in, float dt) {
    SpinMove& m = turns360[kind - 8];
    const float forward = in.localVelocity.z;
    if (!m.running) {
        if (steady(in) && forward > 20.0f)
            arm(m, flatUnit(in.forward));
        return;
    }
    track(m, in, dt, false);
    // Remembers that the car once rolled backwards, which tells a full turn from a swerve that
    // returns to the same heading.
    m.reversed = m.reversed || forward < -2.0f;
    const float yaw = std::fabs(in.yawRate);
    const bool lost = length(in.velocity) < 2.0f || (!m.reversed && yaw < 0.5f && m.time > 0.5f);
    // Kind 8 must not have yawed much to the negative side, nor kind 9 to the positive, so one
    // spin cannot pay as both.
    const bool done = yaw < 1.5f && m.time >= 1.0f && m.reversed && m.handbrakeUsed &&
                      (kind == 8 ? m.minYaw > -1.0f : m.maxYaw < 1.0f) && forward > 10.0f &&
                      matches(flatUnit(in.forward), m.direction, 2.0f);
    settle(m, lost, 4.0f, done, kind, 500.0f);
}

void ShowOff::turn180(std::int32_t kind, const Input& in, float dt) {
    SpinMove& m = turns180[kind - 10];
    const float forward = in.localVelocity.z;
    if (!m.running) {
        // The direction is in the car's own frame, so the reversed match at the end means that it
        // now rolls straight backwards.
        if (steady(in) && forward > 10.0f)
            arm(m, unit(in.localVelocity));
        return;
    }
    track(m, in, dt, false);
    // Turns both directions into a positive peak, so one set of limits serves both kinds.
    const float spin = kind == 10 ? m.maxYaw : -m.minYaw;
    const float yaw = std::fabs(in.yawRate);
    const bool lost = length(in.velocity) < 1.0f || (spin < 1.8f && yaw < 0.2f);
    const bool done = yaw < 0.5f && in.gear == 0 && forward < -10.0f && m.handbrakeUsed && spin > 1.8f &&
                      matches(reversed(unit(in.localVelocity)), m.direction, 10.0f);
    settle(m, lost, 2.5f, done, kind, 200.0f);
}

void ShowOff::boomerang(const Input& in, float dt) {
    SpinMove& m = boomerangMove;
    const float forward = in.localVelocity.z;
    if (!m.running) {
        if (steady(in) && forward > 20.0f)
            arm(m, flatUnit(in.forward));
        return;
    }
    track(m, in, dt, false);
    m.reversed = m.reversed || forward < -2.0f;
    const float yaw = std::fabs(in.yawRate);
    const bool lost = length(in.velocity) < 2.0f || in.gear == 0 || (!m.reversed && yaw < 0.5f && m.time > 0.5f);
    // Unlike turn360(), this needs strong yaw to both sides, above 2 each way, before the car
    // faces its old heading again.
    const bool done = yaw < 1.5f && m.time >= 1.0f && m.reversed && m.handbrakeUsed && m.minYaw < -2.0f &&
                      m.maxYaw > 2.0f && forward > 10.0f && matches(flatUnit(in.forward), m.direction, 2.0f);
    settle(m, lost, 4.0f, done, 12, 300.0f);
}

void ShowOff::jTurn(std::int32_t kind, const Input& in, float dt) {
    SpinMove& m = jTurns[kind - 13];
    const float forward = in.localVelocity.z;
    if (!m.running) {
        // A boomerang also passes through rolling backwards, so no J-turn is armed while one is
        // running.
        if (steady(in) && forward < -10.0f && !boomerangMove.running)
            arm(m, unit(in.localVelocity));
        return;
    }
    track(m, in, dt, false);
    const float spin = kind == 13 ? m.maxYaw : -m.minYaw;
    const float yaw = std::fabs(in.yawRate);
    const bool lost = length(in.velocity) < 1.0f || (spin < 1.0f && yaw < 0.2f);
    // The reverse of turn180(): it starts rolling backwards and must end driving forwards, and it
    // needs no handbrake.
    const bool done =
        yaw < 0.5f && forward > 10.0f && spin > 1.0f && matches(reversed(unit(in.localVelocity)), m.direction, 10.0f);
    settle(m, lost, 4.5f, done, kind, 150.0f);
}

}  // namespace game
