#include <SDL3/SDL.h>

#include "platform/force_feedback.h"

namespace platform {
namespace {

// Holds the wheel's haptic device for the window; the effect channels play nothing yet.
class SdlForceFeedback final : public ForceFeedback {
public:
    SdlForceFeedback(SDL_Haptic* haptic, std::string name, unsigned features)
        : haptic_(haptic), name_(std::move(name)), features_(features) {}
    ~SdlForceFeedback() override { SDL_CloseHaptic(haptic_); }

    std::string deviceName() const override { return name_; }
    void setGain(float) override {}
    void condition(int, Condition, float, float) override {}
    void constant(int, float, float) override {}
    void periodic(int, Wave, float, float, float, float) override {}
    void stop(int) override {}
    void stopAll() override {}

private:
    SDL_Haptic* haptic_;
    std::string name_;
    [[maybe_unused]] unsigned features_;
};

}  // namespace

std::unique_ptr<ForceFeedback> createSdlForceFeedback(SDL_Haptic* haptic, const std::string& name,
                                                      unsigned features) {
    return std::make_unique<SdlForceFeedback>(haptic, name, features);
}

}  // namespace platform
