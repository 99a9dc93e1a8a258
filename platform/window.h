// The program's one window on SDL 3 with its event poll and input devices, and the free platform
// functions the shell needs before or without a window (desktop size, folders, languages).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/force_feedback.h"
#include "platform/input_devices.h"

namespace platform {

class Window {
public:
    virtual ~Window() = default;
    // Drains the window's events into `state` and refreshes the devices snapshot.
    virtual void pollEvents(InputState& state) = 0;
    virtual const Devices& devices() const = 0;
    // Scripted input for demos and tests, merged into the snapshot by the next poll.
    virtual void scriptKey(Key key, bool down) = 0;
    virtual void scriptPadButton(GamepadButton button, bool down) = 0;
    virtual void scriptPadAxis(GamepadAxis axis, float value) = 0;
    virtual void scriptPadConnected(bool connected) = 0;
    // Rumble on the pad with that index in `devices().gamepads`.
    virtual void rumble(std::uint64_t pad, float low, float high, std::uint32_t milliseconds) = 0;
    // The wheel's force-feedback device, or null.
    virtual ForceFeedback* forceFeedback() = 0;
    virtual double timeSeconds() const = 0;
    virtual void pixelSize(int& width, int& height) const = 0;
    virtual void setDisplay(int width, int height, bool fullscreen) = 0;
    // rgba: width x height pixels of 4 bytes, red first, rows top first.
    virtual void setIcon(int width, int height, const unsigned char* rgba) = 0;
    // The SDL window, for the GPU device.
    virtual void* nativeHandle() const = 0;
};

// Initialises SDL and opens the window; throws std::runtime_error when SDL or the window fails.
std::unique_ptr<Window> createWindow(const std::string& title, int width, int height, bool fullscreen);

// The primary display's desktop size; false when it cannot be told (no display).
bool desktopSize(int& width, int& height);
std::string executableFolder();
std::string defaultSettingsFolder();
// The user folder, ending in a separator: `given` (the --settings value, created and made
// absolute) when not empty, else "user" next to the program, else the system preference folder;
// empty when there is none. Nothing is kept: start-up finds it once and hands it down.
std::string findSettingsFolder(const std::string& given = {});
std::vector<std::string> preferredLanguages();
// Names the per-target configuration files: "linux-x64" or "windows-x64".
std::string target();
std::vector<std::string> gameFolderHints();

}  // namespace platform
