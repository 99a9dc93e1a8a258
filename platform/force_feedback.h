// The steering wheel's force-feedback device: numbered effect channels, each holding one haptic
// effect. The window creates it for the first haptic joystick that is not a gamepad.
#pragma once

#include <memory>
#include <string>

struct SDL_Haptic;

namespace platform {

class ForceFeedback {
public:
    // Any value other than Spring is a damper.
    enum Condition : int { Spring = 0, Damper = 1 };
    // Any value other than Square is a triangle.
    enum Wave : int { Square = 0, Triangle = 1 };

    virtual ~ForceFeedback() = default;
    virtual std::string deviceName() const = 0;
    virtual void setGain(float gain) = 0;
    virtual void condition(int channel, Condition kind, float strength, float saturation) = 0;
    virtual void constant(int channel, float level, float milliseconds) = 0;
    virtual void periodic(int channel, Wave wave, float magnitude, float periodMilliseconds,
                          float lengthMilliseconds, float fadeMilliseconds) = 0;
    virtual void stop(int channel) = 0;
    virtual void stopAll() = 0;
};

// Wraps an opened SDL haptic device, which it then owns and closes; `features` is the device's
// feature mask as the window read it.
std::unique_ptr<ForceFeedback> createSdlForceFeedback(SDL_Haptic* haptic, const std::string& name,
                                                      unsigned features);

}  // namespace platform
