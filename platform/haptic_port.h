// The haptic calls behind the wheel's effect channels. The channels' logic talks to this small
// port so that it can run against a recording stand-in, since SDL offers no virtual haptic device.
#pragma once

#include <SDL3/SDL_haptic.h>

#include <memory>
#include <string>

#include "platform/force_feedback.h"

namespace platform {

class HapticPort {
public:
    virtual ~HapticPort() = default;
    // The new effect's id, or a negative number when the device refuses it.
    virtual int createEffect(const SDL_HapticEffect& effect) = 0;
    virtual void updateEffect(int id, const SDL_HapticEffect& effect) = 0;
    virtual void runEffect(int id, unsigned iterations) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void destroyEffect(int id) = 0;
    virtual void stopAll() = 0;
    // 0 to 100.
    virtual void setGain(int gain) = 0;
    // Why the last call failed.
    virtual std::string errorText() const = 0;
};

// The effect channels over any port; `features` is the device's SDL haptic feature mask.
std::unique_ptr<ForceFeedback> createForceFeedback(std::unique_ptr<HapticPort> port, const std::string& name,
                                                   unsigned features);

}  // namespace platform
