// A window for tests of the parts that talk to the player's devices: keys set by the test, and a
// force-feedback wheel and pad rumble that record what they were asked to do as text lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace testing_support {

// Every call as one line: "stopAll", "stop 3", "condition 0 spring 0.5 0.5",
// "constant 2 0.25 -1", "periodic 3 triangle 0.5 40 -1 0"; numbers as std::to_string gives them.
class RecordingForceFeedback : public platform::ForceFeedback {
public:
    std::string deviceName() const override { return "recording wheel"; }
    void setGain(float gain) override;
    void condition(int channel, Condition kind, float strength, float saturation) override;
    void constant(int channel, float level, float milliseconds) override;
    void periodic(int channel, Wave wave, float magnitude, float periodMilliseconds, float lengthMilliseconds,
                  float fadeMilliseconds) override;
    void stop(int channel) override;
    void stopAll() override;

    std::vector<std::string> calls;
};

class TestWindow : public platform::Window {
public:
    struct Rumble {
        std::uint64_t pad = 0;
        float low = 0, high = 0;
        std::uint32_t milliseconds = 0;
    };

    // Keys set by scriptKey go into the devices at the next poll.
    void pollEvents(platform::InputState& state) override;
    const platform::Devices& devices() const override { return devices_; }
    void scriptKey(platform::Key key, bool down) override;
    // One scripted pad (an Xbox pad) goes first in the gamepads while it is connected; its
    // buttons and axes are set like the keys.
    void scriptPadButton(platform::GamepadButton button, bool down) override;
    void scriptPadAxis(platform::GamepadAxis axis, float value) override;
    void scriptPadConnected(bool connected) override;
    void rumble(std::uint64_t pad, float low, float high, std::uint32_t milliseconds) override;
    // The recording wheel while `withWheel` is set, else none.
    platform::ForceFeedback* forceFeedback() override { return withWheel ? &wheel : nullptr; }
    double timeSeconds() const override { return 0; }
    void pixelSize(int& width, int& height) const override;
    void setDisplay(int, int, bool) override {}
    void setIcon(int, int, const unsigned char*) override {}
    void* nativeHandle() const override { return nullptr; }

    bool withWheel = false;
    RecordingForceFeedback wheel;
    std::vector<Rumble> rumbles;

private:
    platform::Devices devices_;
    platform::Devices scripted_;
    bool padConnected_ = false;
};

}  // namespace testing_support
