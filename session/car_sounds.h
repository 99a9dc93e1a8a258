// The mechanical sounds of one race car other than its engine, as levels, pitch values and
// one-frame events: transmission whine, turbo whine and blow-off, exhaust splutter, nitro and
// the rolling road. Plays nothing itself; the race audio reads it after each update.
#pragma once

#include "race/engine_sound.h"
#include "race/vehicle.h"

#include <cstdint>

namespace game {

class CarSounds {
public:
    struct Parts {
        bool turbo = false;
        bool nitro = false;
        bool exhaust = false;  // a performance exhaust
        std::int32_t turboStage = 1;  // 1 to 4
    };

    CarSounds(const physics::Vehicle& vehicle, bool player, const Parts& parts, float transmissionScale,
              unsigned seed);

    void update(const physics::Vehicle& vehicle, const EngineSound& engine, float dt);
    float random01();
    // The turbo's spool at the vehicle's current rpm, about 0 to 1.
    float boost(const physics::Vehicle& vehicle) const;
    void tryBlowOff(const physics::Vehicle& vehicle, const EngineSound& engine, bool onShift);

    float transmissionOn = 0;
    float transmissionOff = 0;
    std::int32_t transmissionPitch = 48000;  // 48000 plays the sound at its own speed
    float turboLevel = 0;
    std::int32_t turboPitch = 48000;
    float roadLevel = 0;
    bool looseSurface = false;
    bool nitroLoop = false;
    float nitroLevel = 0;
    bool gearUp = false;
    bool gearDown = false;
    bool nitroStart = false;
    bool nitroStop = false;
    std::int32_t blowOffKind = 0;  // -1 medium, 1 to 4 by turbo stage
    float blowOffLevel = 0;
    std::int32_t blowOffPitch = 48000;
    std::int32_t splutter = 0;  // 1 or 2: which sample
    bool player = false;
    Parts parts;
    float transmissionScale = 0.64f;
    std::uint32_t random = 1;
    std::int32_t lastGear = -1;
    bool blowOffArmed = true;
    bool nitroHeld = false;
    float nitroTimer = 0;
    float previousLoad = 0;
    float splutterTimer = 0;
};

}  // namespace game
