/*
 * Stands in for a window, its pads and a force-feedback wheel. Scripted input gathers in one
 * device state, which pollEvents copies whole into the state devices() returns, so a test sees its
 * changes only after the next poll. Wheel calls and rumbles are appended to public lists in call
 * order.
 */
#include "tests/support/test_window.h"

namespace testing_support {

void RecordingForceFeedback::setGain(float gain) { calls.push_back("gain " + std::to_string(gain)); }

// std::to_string writes six decimals, so a spring of 0.5 and 0.5 on channel 0 becomes "condition 0
// spring 0.500000 0.500000".
void RecordingForceFeedback::condition(int channel, Condition kind, float strength, float saturation) {
    calls.push_back("condition " + std::to_string(channel) + (kind == Spring ? " spring " : " damper ") +
                    std::to_string(strength) + " " + std::to_string(saturation));
}

void RecordingForceFeedback::constant(int channel, float level, float milliseconds) {
    calls.push_back("constant " + std::to_string(channel) + " " + std::to_string(level) + " " +
                    std::to_string(milliseconds));
}

void RecordingForceFeedback::periodic(int channel, Wave wave, float magnitude, float periodMilliseconds,
                                      float lengthMilliseconds, float fadeMilliseconds) {
    calls.push_back("periodic " + std::to_string(channel) + (wave == Square ? " square " : " triangle ") +
                    std::to_string(magnitude) + " " + std::to_string(periodMilliseconds) + " " +
                    std::to_string(lengthMilliseconds) + " " + std::to_string(fadeMilliseconds));
}

void RecordingForceFeedback::stop(int channel) { calls.push_back("stop " + std::to_string(channel)); }

void RecordingForceFeedback::stopAll() { calls.push_back("stopAll"); }

// The scripted state is copied, not consumed, so a key stays down over later polls until it is
// scripted up.
void TestWindow::pollEvents(platform::InputState&) { devices_ = scripted_; }

void TestWindow::scriptKey(platform::Key key, bool down) {
    scripted_.keys[static_cast<std::size_t>(key)] = down;
}

void TestWindow::scriptPadButton(platform::GamepadButton button, bool down) {
    // Without a connected pad the list is empty and front() would be undefined.
    if (padConnected_)
        scripted_.gamepads.front().buttons[static_cast<std::size_t>(button)] = down;
}

void TestWindow::scriptPadAxis(platform::GamepadAxis axis, float value) {
    if (padConnected_)
        scripted_.gamepads.front().axes[static_cast<std::size_t>(axis)] = value;
}

void TestWindow::scriptPadConnected(bool connected) {
    // A repeated call must neither insert a second pad nor erase from an empty list.
    if (connected == padConnected_)
        return;
    padConnected_ = connected;
    // Each connection inserts a new pad with cleared buttons and axes, so nothing held before a
    // disconnect carries over.
    if (connected)
        scripted_.gamepads.insert(scripted_.gamepads.begin(),
                                  platform::Gamepad{"scripted pad", platform::GamepadFamily::Xbox, {}, {}});
    else
        scripted_.gamepads.erase(scripted_.gamepads.begin());
}

void TestWindow::rumble(std::uint64_t pad, float low, float high, std::uint32_t milliseconds) {
    rumbles.push_back({pad, low, high, milliseconds});
}

void TestWindow::pixelSize(int& width, int& height) const {
    width = 1280;
    height = 720;
}

}  // namespace testing_support
