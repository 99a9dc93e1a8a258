/*
 * Turns steering forces into SDL haptic effects and plays them on numbered channels. Each force
 * method checks the device's feature bits, fills an SDL_HapticEffect and hands it to play(), which
 * creates, updates or reruns the channel's effect. Device calls all go through a HapticPort, so
 * the channel logic works with whatever port createForceFeedback is given, while
 * createSdlForceFeedback wraps an opened SDL device in one. The channel object owns the port, so
 * its effects are destroyed before the device closes.
 */
#include <SDL3/SDL.h>

#include <algorithm>
#include <map>

#include "platform/force_feedback.h"
#include "platform/haptic_port.h"

namespace platform {
namespace {

// The thin SDL side: every call goes straight to the opened haptic device, which it closes.
class SdlHapticPort final : public HapticPort {
public:
    // Takes over the handle: the destructor closes it, so the caller must not close it as well.
    explicit SdlHapticPort(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~SdlHapticPort() override { SDL_CloseHaptic(haptic_); }

    int createEffect(const SDL_HapticEffect& effect) override { return SDL_CreateHapticEffect(haptic_, &effect); }
    void updateEffect(int id, const SDL_HapticEffect& effect) override { SDL_UpdateHapticEffect(haptic_, id, &effect); }
    void runEffect(int id, unsigned iterations) override { SDL_RunHapticEffect(haptic_, id, iterations); }
    void stopEffect(int id) override { SDL_StopHapticEffect(haptic_, id); }
    void destroyEffect(int id) override { SDL_DestroyHapticEffect(haptic_, id); }
    void stopAll() override { SDL_StopHapticEffects(haptic_); }
    void setGain(int gain) override { SDL_SetHapticGain(haptic_, gain); }
    std::string errorText() const override { return SDL_GetError(); }

private:
    SDL_Haptic* haptic_;
};

// Every effect acts along the steering axis, starts at once and is not tied to a button.
SDL_HapticDirection steeringAxis() {
    SDL_HapticDirection direction{};
    direction.type = SDL_HAPTIC_STEERING_AXIS;
    return direction;
}

// A length of zero or less means endless. Fractions are cut off, so 250.7 becomes 250 ms.
Uint32 lengthOf(float milliseconds) {
    return milliseconds > 0 ? static_cast<Uint32>(milliseconds) : SDL_HAPTIC_INFINITY;
}

// Numbered channels, each holding one effect: created on first use, updated in place while its
// kind stays, replaced when the kind changes.
class SdlForceFeedback final : public ForceFeedback {
public:
    SdlForceFeedback(std::unique_ptr<HapticPort> port, std::string name, unsigned features)
        : port_(std::move(port)), name_(std::move(name)), features_(features) {}

    // The members are destroyed after this body has run, so the port still exists while the
    // effects are given back.
    ~SdlForceFeedback() override {
        stopAll();
        for (auto& [channel, effect] : effects_)
            port_->destroyEffect(effect.id);
    }

    std::string deviceName() const override { return name_; }

    // SDL counts gain from 0 to 100, so 0.75 becomes 75 and 1.5 is clamped to 100. A device
    // without the gain feature ignores the call.
    void setGain(float gain) override {
        if (features_ & SDL_HAPTIC_GAIN)
            port_->setGain(static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * 100.0f));
    }

    void condition(int channel, Condition kind, float strength, float saturation) override {
        Uint16 type = kind == Spring ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER;
        if (!(features_ & type))
            return;
        SDL_HapticEffect effect{};
        SDL_HapticCondition& c = effect.condition;
        c.type = type;
        c.direction = steeringAxis();
        c.length = SDL_HAPTIC_INFINITY;
        // The range is clamped before the cast, because a float that does not fit the integer type
        // gives undefined behaviour. A strength of 0.5 becomes 16383.
        auto coefficient = static_cast<Sint16>(std::clamp(strength, 0.0f, 1.0f) * 32767.0f);
        auto limit = static_cast<Uint16>(std::clamp(saturation, 0.0f, 1.0f) * 65535.0f);
        // Both sides get the same values, so the force is equal to the left and right. Only axis 0
        // is filled; centre and dead band stay zero from the initialisation.
        c.right_coeff[0] = c.left_coeff[0] = coefficient;
        c.right_sat[0] = c.left_sat[0] = limit;
        play(channel, effect, false);
    }

    void constant(int channel, float level, float milliseconds) override {
        if (!(features_ & SDL_HAPTIC_CONSTANT))
            return;
        SDL_HapticEffect effect{};
        SDL_HapticConstant& c = effect.constant;
        c.type = SDL_HAPTIC_CONSTANT;
        c.direction = steeringAxis();
        // The sign carries the direction. Scaling by 32767 keeps both ends within Sint16: -1
        // becomes -32767.
        c.level = static_cast<Sint16>(std::clamp(level, -1.0f, 1.0f) * 32767.0f);
        c.length = lengthOf(milliseconds);
        play(channel, effect, milliseconds > 0);
    }

    void periodic(int channel, Wave wave, float magnitude, float periodMilliseconds, float lengthMilliseconds,
                  float fadeMilliseconds) override {
        Uint16 type = wave == Square ? SDL_HAPTIC_SQUARE : SDL_HAPTIC_TRIANGLE;
        if (!(features_ & type))
            return;
        SDL_HapticEffect effect{};
        SDL_HapticPeriodic& p = effect.periodic;
        p.type = type;
        p.direction = steeringAxis();
        // The period is kept at 1 ms or more, so zero or negative input never gives a wave without
        // a period.
        p.period = static_cast<Uint16>(std::clamp(periodMilliseconds, 1.0f, 65535.0f));
        p.magnitude = static_cast<Sint16>(std::clamp(magnitude, 0.0f, 1.0f) * 32767.0f);
        p.fade_length = static_cast<Uint16>(std::clamp(fadeMilliseconds, 0.0f, 65535.0f));
        p.length = lengthOf(lengthMilliseconds);
        play(channel, effect, lengthMilliseconds > 0);
    }

    // The effect stays on the device and in the map, so the next play() on this channel can reuse
    // its id. Unknown or already stopped channels are left alone.
    void stop(int channel) override {
        auto it = effects_.find(channel);
        if (it == effects_.end() || !it->second.playing)
            return;
        port_->stopEffect(it->second.id);
        it->second.playing = false;
    }

    void stopAll() override {
        port_->stopAll();
        for (auto& [channel, effect] : effects_)
            effect.playing = false;
    }

private:
    struct Effect {
        int id = -1;
        Uint16 type = 0;
        // Follows the calls made here; the device itself is not asked.
        bool playing = false;
    };

    // A lasting effect starts once and is then only updated; a timed one (restart) begins again
    // at every call, so a repeated jolt or rumble restarts from its beginning.
    void play(int channel, const SDL_HapticEffect& data, bool restart) {
        auto it = effects_.find(channel);
        if (it != effects_.end() && it->second.type == data.type) {
            // New data goes in before the run, so a restarted effect begins with it.
            port_->updateEffect(it->second.id, data);
            if (!restart && it->second.playing)
                return;
            port_->runEffect(it->second.id, 1);
            it->second.playing = true;
            return;
        }
        // An effect cannot change its kind in place. The old one goes first, which frees its place
        // on the device before another is asked for.
        if (it != effects_.end()) {
            port_->destroyEffect(it->second.id);
            effects_.erase(it);
        }
        int id = port_->createEffect(data);
        // On failure the channel has no entry, so the next call tries to create the effect again.
        if (id < 0) {
            SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "input: force effect on channel %d failed: %s", channel,
                        port_->errorText().c_str());
            return;
        }
        effects_[channel] = Effect{id, data.type, true};
        port_->runEffect(id, 1);
    }

    std::unique_ptr<HapticPort> port_;
    std::string name_;
    unsigned features_;
    std::map<int, Effect> effects_;
};

}  // namespace

std::unique_ptr<ForceFeedback> createForceFeedback(std::unique_ptr<HapticPort> port, const std::string& name,
                                                   unsigned features) {
    return std::make_unique<SdlForceFeedback>(std::move(port), name, features);
}

std::unique_ptr<ForceFeedback> createSdlForceFeedback(SDL_Haptic* haptic, const std::string& name,
                                                      unsigned features) {
    return createForceFeedback(std::make_unique<SdlHapticPort>(haptic), name, features);
}

}  // namespace platform
