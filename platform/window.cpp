/*
 * Runs the SDL 3 window and turns SDL's events and device states into a fresh InputState and a
 * Devices snapshot on each poll. A poll first drains the event queue, which opens and closes
 * controllers and records key presses, and only then rebuilds the snapshot from the open handles,
 * the keyboard state and the scripted input. Rumble and force feedback act on handles that the
 * polls keep up to date. The free functions at the end answer questions about the desktop, folders
 * and languages and need no window object.
 */
#include "platform/window.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "core/log.h"
#include "core/text.h"
#include "platform/key_presses.h"

namespace platform {
namespace {

// SDL scancodes are USB HID keyboard usage numbers; entry i is the scancode of Key i.
constexpr std::array<std::uint16_t, kKeyCount> kScancodes = {
    4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29,                                      // A-Z
    39, 30, 31, 32, 33, 34, 35, 36, 37, 38,                  // 0-9
    58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,          // F1-F12
    82, 81, 80, 79,                                          // arrows
    44, 40, 41, 43, 42,                                      // space, return, escape, tab, backspace
    73, 76, 74, 77, 75, 78,                                  // insert .. page down
    224, 228, 225, 229, 226, 230,                            // ctrl, shift, alt
    54, 55, 45, 46,                                          // comma, period, minus, equals
    98, 89, 90, 91, 92, 93, 94, 95, 96, 97,                  // keypad 0-9
};

// The same set goes to SDL_InitSubSystem and SDL_QuitSubSystem: SDL counts users per subsystem, so
// the stop must name what the start named.
constexpr SDL_InitFlags kInitFlags = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD;
// Names both the preference folder and the nested folder that findSettingsFolder empties, so
// changing it changes where settings are found.
constexpr const char* kAppName = "Tarnvale";

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Installed by open() as SDL's log output, so it also receives the window's own SDL_LogInfo lines.
// Application messages pass without a prefix, others gain their category number, and a null
// message becomes empty text.
void forwardSdlLog(void*, int category, SDL_LogPriority priority, const char* message) {
    std::string text;
    if (category != SDL_LOG_CATEGORY_APPLICATION)
        text = "SDL (" + std::to_string(category) + "): ";
    if (message)
        text += message;
    core::LogLevel level;
    // The category matters only below a warning: an info line from the application gets level 1,
    // the same line from inside SDL level 0.
    if (priority == SDL_LOG_PRIORITY_ERROR || priority == SDL_LOG_PRIORITY_CRITICAL)
        level = 3;
    else if (priority == SDL_LOG_PRIORITY_WARN)
        level = 2;
    else
        level = category == SDL_LOG_CATEGORY_APPLICATION ? 1 : 0;
    core::log(level, text);
}

// -32768..32767 to -1..1.
float axisValue(Sint16 raw) { return std::max(static_cast<float>(raw) / 32767.0f, -1.0f); }

GamepadFamily familyOf(SDL_GamepadType type) {
    switch (type) {
    case SDL_GAMEPAD_TYPE_XBOX360:
    case SDL_GAMEPAD_TYPE_XBOXONE:
        return GamepadFamily::Xbox;
    case SDL_GAMEPAD_TYPE_PS3:
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
        return GamepadFamily::PlayStation;
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return GamepadFamily::Nintendo;
    default:
        return GamepadFamily::Other;
    }
}

// Index i is passed to SDL as its own enum value, so the axes and buttons arrays follow SDL's
// gamepad order.
Gamepad readGamepad(SDL_Gamepad* pad) {
    Gamepad out;
    const char* name = SDL_GetGamepadName(pad);
    out.name = name ? name : "";
    out.family = familyOf(SDL_GetGamepadType(pad));
    for (int i = 0; i < kGamepadAxisCount; ++i)
        out.axes[i] = axisValue(SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(i)));
    // Both Y axes are negated so that pushing a stick up reads positive.
    out.axes[1] = -out.axes[1];
    out.axes[3] = -out.axes[3];
    for (int i = 0; i < kGamepadButtonCount; ++i)
        out.buttons[i] = SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(i));
    return out;
}

// Unlike readGamepad this keeps the axis directions as SDL reports them. SDL returns a negative
// count on failure; the lower bound of 0 turns that into empty lists.
Joystick readJoystick(SDL_Joystick* joystick) {
    Joystick out;
    const char* name = SDL_GetJoystickName(joystick);
    out.name = name ? name : "";
    int axes = std::max(SDL_GetNumJoystickAxes(joystick), 0);
    int buttons = std::max(SDL_GetNumJoystickButtons(joystick), 0);
    for (int i = 0; i < axes; ++i)
        out.axes.push_back(axisValue(SDL_GetJoystickAxis(joystick, i)));
    for (int i = 0; i < buttons; ++i)
        out.buttons.push_back(SDL_GetJoystickButton(joystick, i));
    return out;
}

Gamepad makeScriptedPad() {
    Gamepad pad;
    pad.name = "scripted pad";
    pad.family = GamepadFamily::Xbox;
    return pad;
}

// Either slash counts as an ending on both platforms, so "user/" stays as it is on Windows too,
// while "user" gains the platform's own separator.
std::string withSeparator(std::string path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += kSeparator;
    return path;
}

// The two maps own the open controller handles, one per SDL instance id; rumbleList_ only borrows
// from them.
class Sdl3Window final : public Window {
public:
    Sdl3Window() = default;

    // Also cleans up after an open() that threw, which is why the window and the subsystems are
    // tested. Force feedback goes first because its haptic device was opened from a joystick
    // closed below, and the handles go before the subsystems they belong to.
    ~Sdl3Window() override {
        forceFeedback_.reset();
        for (auto& [id, pad] : gamepads_)
            SDL_CloseGamepad(pad);
        for (auto& [id, joystick] : joysticks_)
            SDL_CloseJoystick(joystick);
        if (window_)
            SDL_DestroyWindow(window_);
        // Only what the window started: a sound output may still be playing on SDL's audio.
        if (initialised_)
            SDL_QuitSubSystem(kInitFlags);
    }

    // The log output is set before SDL starts, so messages from the start itself are forwarded
    // too. On a throw nothing is undone here; the destructor does it.
    void open(const std::string& title, int width, int height, bool fullscreen) {
        SDL_SetLogOutputFunction(forwardSdlLog, nullptr);
        if (!SDL_InitSubSystem(kInitFlags))
            throw std::runtime_error(std::string("SDL_Init failed: ") + SDL_GetError());
        initialised_ = true;
        // With high pixel density the drawable size can exceed the window size, so width and
        // height here need not match what pixelSize reports.
        SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
        if (fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN;
        window_ = SDL_CreateWindow(title.c_str(), width, height, flags);
        if (!window_)
            throw std::runtime_error(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
        startTicks_ = SDL_GetTicksNS();
    }

    void pollEvents(InputState& state) override {
        // Flags, drags and the wheel thus cover only the events since the previous poll.
        state = InputState{};
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event, state);

        int count = 0;
        // Read after the event loop, because polling events is what brings SDL's keyboard state up
        // to date.
        const bool* down = SDL_GetKeyboardState(&count);
        for (int i = 0; i < kKeyCount; ++i) {
            int code = kScancodes[i];
            // SDL's keyboard state is where the keys are now; the events drained above are the
            // presses and releases since the last poll.
            const bool isDown = down && code < count && down[code];
            const bool held = presses_[i].read(isDown);
            // A scripted key can hold a key down, but scripting it up does not release one that is
            // physically held.
            devices_.keys[i] = held || scripted_[i];
        }

        devices_.keyboard = SDL_HasKeyboard();

        // The snapshot and rumbleList_ are filled in the same pass, so both list the real pads in
        // the map's order, by id.
        devices_.gamepads.clear();
        rumbleList_.clear();
        for (auto& [id, pad] : gamepads_) {
            rumbleList_.push_back(pad);
            devices_.gamepads.push_back(readGamepad(pad));
        }
        // The scripted pad takes index 0 and moves each real pad up by one; rumble() undoes that
        // shift.
        if (scriptedPadConnected_)
            devices_.gamepads.insert(devices_.gamepads.begin(), scriptedPad_);

        devices_.joysticks.clear();
        for (auto& [id, joystick] : joysticks_)
            devices_.joysticks.push_back(readJoystick(joystick));
    }

    // The reference stays valid as long as the window, but the next poll replaces what it shows.
    const Devices& devices() const override { return devices_; }

    void scriptKey(Key key, bool down) override {
        // A negative value would wrap to a very large one, so the single comparison below rejects
        // both ends of the range.
        auto i = static_cast<unsigned>(key);
        if (i < kKeyCount)
            scripted_[i] = down;
    }

    // Any scripted button, even a release, plugs the scripted pad in; an index out of range does
    // so too but stores nothing.
    void scriptPadButton(GamepadButton button, bool down) override {
        scriptedPadConnected_ = true;
        auto i = static_cast<unsigned>(button);
        if (i < kGamepadButtonCount)
            scriptedPad_.buttons[i] = down;
    }

    // The value is stored as given, without clamping or negation, so a stick's Y must already be
    // positive for up.
    void scriptPadAxis(GamepadAxis axis, float value) override {
        scriptedPadConnected_ = true;
        auto i = static_cast<unsigned>(axis);
        if (i < kGamepadAxisCount)
            scriptedPad_.axes[i] = value;
    }

    void scriptPadConnected(bool connected) override {
        scriptedPadConnected_ = connected;
        // Unplugging returns sticks and buttons to rest, so a pad connected again later does not
        // start with old input held.
        if (!connected) {
            scriptedPad_.axes.fill(0);
            scriptedPad_.buttons.fill(false);
        }
    }

    // Converts an index of the snapshot into one of rumbleList_. With the scripted pad connected,
    // index 0 has no hardware and is ignored, and index 1 becomes entry 0. Pads are closed only
    // during a poll, which rebuilds the list before it returns, so its handles are open here.
    void rumble(std::uint64_t pad, float low, float high, std::uint32_t milliseconds) override {
        if (scriptedPadConnected_) {
            if (pad == 0)
                return;
            --pad;
        }
        if (pad >= rumbleList_.size())
            return;
        // Maps 0..1 to SDL's 16-bit strength; 0.5 gives 32767, and values outside the range are
        // held at its ends.
        auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        SDL_RumbleGamepad(rumbleList_[pad], strength(low), strength(high), milliseconds);
    }

    // Borrowed: a poll that sees the wheel removed destroys the object, so ask again after each
    // poll rather than keeping the pointer.
    ForceFeedback* forceFeedback() override { return forceFeedback_.get(); }


    // Counted from the end of open(). The subtraction is done on whole nanoseconds, so no
    // precision is lost before the conversion.
    double timeSeconds() const override { return static_cast<double>(SDL_GetTicksNS() - startTicks_) / 1e9; }

    void pixelSize(int& width, int& height) const override {
        // On failure both sizes become 0, so a caller must be ready for an empty area.
        if (!SDL_GetWindowSizeInPixels(window_, &width, &height))
            width = height = 0;
    }

    // The size is used only for windowed mode and is requested after leaving fullscreen. The
    // window system may apply these requests later; the sync waits for them, up to SDL's time
    // limit, so that a following pixelSize sees the new size.
    void setDisplay(int width, int height, bool fullscreen) override {
        SDL_SetWindowFullscreen(window_, fullscreen);
        if (!fullscreen)
            SDL_SetWindowSize(window_, width, height);
        SDL_SyncWindow(window_);
    }

    void setIcon(int width, int height, const unsigned char* rgba) override {
        // The surface uses the caller's pixels without copying them, so they must stay alive until
        // it is destroyed below. The last argument is the row length in bytes: 128 for an icon 32
        // pixels wide.
        SDL_Surface* surface = SDL_CreateSurfaceFrom(width, height, SDL_PIXELFORMAT_RGBA32,
                                                     const_cast<unsigned char*>(rgba), width * 4);
        if (!surface)
            return;
        SDL_SetWindowIcon(window_, surface);
        SDL_DestroySurface(surface);
    }

    void* nativeHandle() const override { return window_; }

private:
    // Key, mouse and quit events change `state`, while device events open or close handles.
    // Quitting only raises a flag and leaves the decision to the caller.
    void handle(const SDL_Event& event, InputState& state) {
        switch (event.type) {
        case SDL_EVENT_QUIT:
            state.quit = true;
            break;
        case SDL_EVENT_KEY_DOWN:
            keyDown(event.key, state);
            break;
        case SDL_EVENT_KEY_UP:
            keyUp(event.key, state);
            break;
        case SDL_EVENT_MOUSE_MOTION:
            // Movements add up over the poll; with both buttons held, one movement counts in both
            // drags.
            if (event.motion.state & SDL_BUTTON_LMASK) {
                state.leftDrag[0] += event.motion.xrel;
                state.leftDrag[1] += event.motion.yrel;
            }
            if (event.motion.state & SDL_BUTTON_RMASK) {
                state.rightDrag[0] += event.motion.xrel;
                state.rightDrag[1] += event.motion.yrel;
            }
            break;
        case SDL_EVENT_MOUSE_WHEEL:
            state.wheel += event.wheel.y;
            break;
        case SDL_EVENT_JOYSTICK_ADDED:
            joystickAdded(event.jdevice.which);
            break;
        case SDL_EVENT_JOYSTICK_REMOVED:
            joystickRemoved(event.jdevice.which);
            break;
        case SDL_EVENT_GAMEPAD_ADDED:
            gamepadAdded(event.gdevice.which);
            break;
        case SDL_EVENT_GAMEPAD_REMOVED:
            // The handle is closed and forgotten before the snapshot is rebuilt, so the same poll
            // no longer lists the pad.
            if (auto it = gamepads_.find(event.gdevice.which); it != gamepads_.end()) {
                SDL_CloseGamepad(it->second);
                gamepads_.erase(it);
            }
            break;
        default:
            break;
        }
    }

    void keyDown(const SDL_KeyboardEvent& key, InputState& state) {
        // Auto-repeat is not a new press and must not reach the press records, the counter or the
        // flags.
        if (key.repeat)
            return;
        // Matched by scancode, the key's physical place, so the key states do not depend on the
        // keyboard layout.
        for (int i = 0; i < kKeyCount; ++i)
            if (kScancodes[i] == key.scancode)
                presses_[i].wentDown();
        // Counts presses and releases of keys outside kScancodes as well.
        ++state.keyEvents;
        // These flags go by the layout's key code: where a layout moves R, keyR follows the letter
        // while the loop above follows the place. A flag tells that a press happened, not how
        // many.
        switch (key.key) {
        case SDLK_ESCAPE:
            state.escape = true;
            break;
        case SDLK_PAGEDOWN:
        case SDLK_RIGHT:
            state.next = true;
            break;
        case SDLK_PAGEUP:
        case SDLK_LEFT:
            state.previous = true;
            break;
        case SDLK_R:
            state.keyR = true;
            break;
        case SDLK_P:
            state.keyP = true;
            break;
        case SDLK_F12:
            state.keyF12 = true;
            break;
        case SDLK_H:
            state.keyH = true;
            break;
        case SDLK_C:
            state.keyC = true;
            break;
        default:
            break;
        }
    }

    // Releases are recorded as events because a key pressed and released between two polls is
    // already up when the keyboard state is read.
    void keyUp(const SDL_KeyboardEvent& key, InputState& state) {
        for (int i = 0; i < kKeyCount; ++i)
            if (kScancodes[i] == key.scancode)
                presses_[i].wentUp();
        ++state.keyEvents;
    }

    void joystickAdded(SDL_JoystickID id) {
        // SDL announces a gamepad as a joystick too; without this test the device would appear in
        // both lists.
        if (SDL_IsGamepad(id))
            return;
        SDL_Joystick* joystick = SDL_OpenJoystick(id);
        if (!joystick)
            return;
        if (auto it = joysticks_.find(id); it != joysticks_.end() && it->second != joystick)
            SDL_CloseJoystick(it->second);
        joysticks_[id] = joystick;
        const char* rawName = SDL_GetJoystickName(joystick);
        std::string name = rawName ? rawName : "";
        // The first joystick with haptics that opens provides the force feedback; others are
        // passed over until it is removed.
        if (!forceFeedback_ && SDL_IsJoystickHaptic(joystick)) {
            if (SDL_Haptic* haptic = SDL_OpenHapticFromJoystick(joystick)) {
                Uint32 features = SDL_GetHapticFeatures(haptic);
                // The device's own centring spring would add to the forces sent by the program, so
                // it is switched off, and the gain is set to its full 100 percent.
                if (features & SDL_HAPTIC_AUTOCENTER)
                    SDL_SetHapticAutocenter(haptic, 0);
                if (features & SDL_HAPTIC_GAIN)
                    SDL_SetHapticGain(haptic, 100);
                forceFeedback_ = createSdlForceFeedback(haptic, name, features);
                // Remembers whose wheel this is, so that only that joystick's removal ends the
                // force feedback.
                forceFeedbackId_ = id;
                SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "input: force feedback on '%s'", name.c_str());
            }
        }
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "input: joystick '%s' (%d axes, %d buttons)", name.c_str(),
                    SDL_GetNumJoystickAxes(joystick), SDL_GetNumJoystickButtons(joystick));
    }

    void joystickRemoved(SDL_JoystickID id) {
        auto it = joysticks_.find(id);
        if (it == joysticks_.end())
            return;
        // Dropped before the joystick closes, since the haptic device was opened from that
        // joystick.
        if (forceFeedback_ && forceFeedbackId_ == id)
            forceFeedback_.reset();
        SDL_CloseJoystick(it->second);
        joysticks_.erase(it);
    }

    void gamepadAdded(SDL_JoystickID id) {
        SDL_Gamepad* pad = SDL_OpenGamepad(id);
        if (!pad)
            return;
        // SDL hands out the same handle (reference counted) when the id is already open.
        if (auto it = gamepads_.find(id); it != gamepads_.end() && it->second != pad)
            SDL_CloseGamepad(it->second);
        else if (it != gamepads_.end())
            SDL_CloseGamepad(pad);
        // By now the map holds one open reference for this id, so the single close on removal or
        // in the destructor balances it.
        gamepads_[id] = pad;
        const char* name = SDL_GetGamepadName(pad);
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "input: gamepad '%s'", name ? name : "");
    }

    // Per key, its presses as the polls read them.
    std::array<KeyPresses, kKeyCount> presses_{};
    // Set by scriptKey and kept across polls until the script releases the key.
    std::array<bool, kKeyCount> scripted_{};
    Gamepad scriptedPad_ = makeScriptedPad();
    bool scriptedPadConnected_ = false;
    // Set only once SDL_InitSubSystem succeeded, so a failed start is not followed by an unmatched
    // stop.
    bool initialised_ = false;
    SDL_Window* window_ = nullptr;
    Uint64 startTicks_ = 0;
    std::map<SDL_JoystickID, SDL_Gamepad*> gamepads_;
    // Borrowed handles of the real pads, rebuilt by each poll in snapshot order without the
    // scripted pad.
    std::vector<SDL_Gamepad*> rumbleList_;
    std::unique_ptr<ForceFeedback> forceFeedback_;
    // Meaningful only while forceFeedback_ is set.
    SDL_JoystickID forceFeedbackId_ = 0;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks_;
    Devices devices_;
};

}  // namespace

// When open() throws, the half-built window is destroyed on the way out and frees what it had
// acquired.
std::unique_ptr<Window> createWindow(const std::string& title, int width, int height, bool fullscreen) {
    auto window = std::make_unique<Sdl3Window>();
    window->open(title, width, height, fullscreen);
    return window;
}

// On failure width and height are left untouched.
bool desktopSize(int& width, int& height) {
    // Asked before any window exists too (to check a window size): video is then started for the
    // question alone.
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && !SDL_InitSubSystem(SDL_INIT_VIDEO))
        return false;
    const SDL_DisplayMode* mode = SDL_GetDesktopDisplayMode(SDL_GetPrimaryDisplay());
    // The mode belongs to SDL, so its values are copied out before video may be stopped below.
    if (mode) {
        width = mode->w;
        height = mode->h;
    }
    // Stops video only when this call started it; a running window keeps its own.
    if (!started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return mode != nullptr;
}

std::string executableFolder() {
    // SDL keeps ownership of this string, so it is not freed, unlike the preference path below.
    const char* base = SDL_GetBasePath();
    return base ? base : "";
}

std::string defaultSettingsFolder() {
    // SDL creates the folder when needed and ends the path with a separator, which is why
    // findSettingsFolder returns it without adding one.
    char* path = SDL_GetPrefPath("", kAppName);
    if (!path)
        return "";
    std::string out = path;
    SDL_free(path);
    return out;
}

std::string findSettingsFolder(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!given.empty()) {
        // A failure to create the folder is not reported; the path is returned all the same.
        fs::create_directories(given, error);
        return withSeparator(core::absolutePath(given).string());
    }
    std::string exe = executableFolder();
    // Used only when the "user" folder already exists next to the program; it is not created here.
    if (!exe.empty() && fs::is_directory(fs::path(exe) / "user", error))
        return withSeparator((fs::path(exe) / "user").string());
    std::string preference = defaultSettingsFolder();
    if (preference.empty())
        return "";
    // Earlier versions nested the user files one folder deeper; move them up by name.
    fs::path nested = fs::path(preference) / kAppName;
    if (fs::is_directory(nested, error)) {
        // The entries are collected first, because moving files out of a folder while iterating
        // over it gives unspecified results.
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(nested, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path());
        for (const fs::path& entry : entries) {
            fs::path target = fs::path(preference) / entry.filename();
            std::error_code statusError;
            // Looks at the link itself, so even a dangling link at the target counts as present. A
            // file already one level up wins, and the nested one stays where it is.
            bool exists = fs::exists(fs::symlink_status(target, statusError));
            if (!exists || statusError) {
                std::error_code moveError;
                fs::rename(entry, target, moveError);
            }
        }
        std::error_code removeError;
        // Removes only an empty folder: entries that could not be moved keep it in place, and the
        // next start tries them again.
        fs::remove(nested, removeError);
    }
    return preference;
}

// Keeps SDL's order of preference but drops the country, so a user with en_US and en_GB gets "en"
// twice.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    int count = 0;
    SDL_Locale** locales = SDL_GetPreferredLocales(&count);
    if (!locales)
        return out;
    for (int i = 0; i < count; ++i)
        if (locales[i] && locales[i]->language)
            out.push_back(locales[i]->language);
    // The list and its entries are one allocation, so a single free releases it all.
    SDL_free(locales);
    return out;
}

// Decided at build time: a build for anything but Windows reports "linux-x64".
std::string target() {
#ifdef _WIN32
    return "windows-x64";
#else
    return "linux-x64";
#endif
}

std::vector<std::string> gameFolderHints() { return {}; }

}  // namespace platform
