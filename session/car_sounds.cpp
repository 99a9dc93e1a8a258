/*
 * Derives the levels, pitches and one-off triggers of a car's secondary sounds from the vehicle
 * and its engine sound. update() is meant to run once per step: it compares the gear, load and
 * nitro with those kept from the last call. The blow-off is armed by engine load and disarmed when
 * it fires, and it shares one random state with the exhaust splutter.
 */
#include "session/car_sounds.h"

#include "race/minimal_random.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr float kDefaultTransmissionScale = 0.64f;
constexpr float kNitroStartTime = 0.2f;   // seconds of nitro before its loop sounds
constexpr float kRoadFullSpeed = 37.0f;   // m/s at which the road noise is full
constexpr float kSplutterRpm = 3000.0f;

}  // namespace

// A scale of 0 selects the default. Starting `lastGear` at -1 keeps the first update from
// reporting a gear change.
CarSounds::CarSounds(const physics::Vehicle&, bool isPlayer, const Parts& carParts, float scale,
                     unsigned seed)
    : player(isPlayer),
      parts(carParts),
      transmissionScale(scale == 0.0f ? kDefaultTransmissionScale : scale),
      random(minimalSeed(seed)),
      lastGear(-1) {}

float CarSounds::random01() {
    return static_cast<float>(nextMinimal(random) - 1) * (1.0f / 2147483648.0f);
}

float CarSounds::boost(const physics::Vehicle& vehicle) const {
    return vehicle.engine.spool(vehicle.rpm(), vehicle.upgrades.boost);
}

// Fires at most once per arming, and only above half boost. Off a shift it also needs the engine
// load to be exactly 0.
void CarSounds::tryBlowOff(const physics::Vehicle& vehicle, const EngineSound& engine, bool onShift) {
    if (!parts.turbo || !blowOffArmed)
        return;
    const float s = boost(vehicle);
    if (!(s > 0.5f) || (!onShift && engine.load != 0.0f))
        return;
    // Boost below 0.85 gives kind -1; from there on the turbo stage, held to 1..4, is the kind.
    blowOffKind = s < 0.85f ? -1 : std::clamp(parts.turboStage, 1, 4);
    blowOffLevel = engine.volumeScale * 0.64f;
    // Varies the pitch by up to 1000 around 48000; a draw of 0.75 gives 48500.
    blowOffPitch = 48000 + static_cast<std::int32_t>(random01() * 2000.0f - 1000.0f);
    blowOffArmed = false;
}

void CarSounds::update(const physics::Vehicle& vehicle, const EngineSound& engine, float dt) {
    splutter = 0;
    // Triggers are cleared first, so each lasts for a single update.
    gearUp = gearDown = nitroStart = nitroStop = false;
    blowOffKind = 0;

    const int gear = vehicle.gearbox.gear;
    if (lastGear >= 0 && gear != lastGear) {
        if (gear > lastGear) {
            gearUp = player;
            if (parts.turbo)
                tryBlowOff(vehicle, engine, true);
        } else {
            gearDown = player;
        }
    }
    lastGear = gear;

    // The whine follows the driven rear pair: wheels 2 and 3 where the car has them.
    float e = 0;
    for (std::size_t w = 2; w < 4 && w < vehicle.wheels.size(); ++w)
        e += 0.5f * vehicle.wheels[w].speed;
    float f = 0;
    if (player) {
        transmissionPitch = static_cast<std::int32_t>(std::floor(std::fabs(e) * 250.0f + 48000.0f));
        // Rolling backwards in gear 0 doubles the whine. It is silent up to a speed of 40 and
        // stops growing at 45, where the default scale gives 5 * 0.25 * 0.64 / 10 = 0.08.
        const float h = gear == 0 && e < 0 ? 0.5f : 0.25f;
        f = std::clamp(std::fabs(e) - 40.0f, 0.0f, 5.0f) * h * transmissionScale / 10.0f;
    }
    transmissionOn = f * engine.volumeScale * engine.onGain;
    transmissionOff = f * engine.volumeScale * engine.offGain;

    if (parts.turbo) {
        const float s = boost(vehicle);
        // A boost of 0.5 gives 0.25 * 110000 + 22000 = 49500.
        turboPitch = static_cast<std::int32_t>(std::floor(std::min(0.8f, s * s) * 110000.0f)) + 22000;
        turboLevel = player ? std::min(0.05f, 0.15f * s) * engine.volumeScale : 0.0f;
        // If the shift above already fired, the blow-off is disarmed and cannot fire again here.
        tryBlowOff(vehicle, engine, false);
        if (engine.load > 0.2f)
            blowOffArmed = true;
    }

    if (parts.nitro) {
        nitroLevel = engine.volumeScale;
        if (vehicle.nitroActive) {
            if (nitroHeld) {
                // The countdown begins on the update after the start; with steps of 0.1 s the loop
                // begins on the second one.
                nitroTimer -= dt;
                if (nitroTimer <= 0)
                    nitroLoop = true;
            } else {
                nitroStart = true;
                nitroTimer = kNitroStartTime;
            }
        } else if (nitroHeld) {
            nitroStop = true;
            nitroLoop = false;
        }
        nitroHeld = vehicle.nitroActive;
    }

    splutterTimer -= dt;
    // The load must have just dropped to 0 at high revs; about one draw in five then gives
    // splutter 1 or 2.
    if (player && parts.exhaust && previousLoad > engine.load && engine.load == 0.0f &&
        vehicle.rpm() > kSplutterRpm) {
        if (random01() > 0.8f && splutterTimer < 0) {
            splutter = static_cast<std::int32_t>(nextMinimal(random) & 1u) + 1;
            splutterTimer = 0.001f;
        }
    }
    // Averaging in the throttle means an open throttle alone can make the next update see a drop.
    previousLoad = (vehicle.throttle + engine.load) * 0.5f;

    looseSurface = false;
    for (const auto& wheel : vehicle.wheels)
        if (wheel.touching && (wheel.surface == 1 || wheel.surface == 2))
            looseSurface = true;
    const float speed = physics::length(vehicle.velocity());
    // At 18.5 m/s the level is 0.6, or 1.0 when at least one touching wheel is on surface 1 or 2.
    roadLevel = std::min(kRoadFullSpeed, speed) / kRoadFullSpeed * (looseSurface ? 2.0f : 1.2f);
}

}  // namespace game
