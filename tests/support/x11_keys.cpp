#include "tests/support/x11_keys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tests/support/x11_pixels.h"

namespace testing_support {

namespace {

using namespace std::chrono_literals;

// How long a key stays down, and the pause after its release: a program drawing a software
// rendered frame under sanitizers on a busy machine samples its keys only a few times a second.
constexpr auto kHold = 600ms;
constexpr auto kGap = 100ms;
constexpr auto kPoll = 10ms;

Display* xDisplay(void* display) { return static_cast<Display*>(display); }

// Colours presented through a software renderer may round differently by a few steps.
bool near(const std::array<int, 3>& seen, const std::array<int, 3>& colour) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(seen[i] - colour[i]) > 8)
            return false;
    return true;
}

// The program's windows may come and go while they are looked at; their errors are expected.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11User::X11User() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    display_ = display;
    previousHandler_ = reinterpret_cast<void*>(XSetErrorHandler(ignoreXErrors));
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    xtest_ = XTestQueryExtension(display, &event, &error, &major, &minor);
}

X11User::~X11User() {
    if (!display_)
        return;
    XCloseDisplay(xDisplay(display_));
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

bool X11User::attach(int pid) {
    if (!display_)
        return false;
    Display* display = xDisplay(display_);
    // The process's first window on screen.
    window_ = 0;
    for (unsigned long window : x11WindowsOf(display, pid)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            window_ = window;
            break;
        }
    }
    if (!window_)
        return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window_, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window_, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}

bool X11User::gone() {
    XWindowAttributes attributes{};
    return !display_ || !window_ || !XGetWindowAttributes(xDisplay(display_), window_, &attributes);
}

std::array<int, 3> X11User::colourAt(float fx, float fy) {
    std::array<int, 3> rgb = {-1, -1, -1};
    if (!display_ || !window_)
        return rgb;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(xDisplay(display_), window_, &attributes))
        return rgb;
    const int x = static_cast<int>(fx * static_cast<float>(attributes.width));
    const int y = static_cast<int>(fy * static_cast<float>(attributes.height));
    if (!readX11Pixel(display_, window_, x, y, rgb))
        rgb = {-1, -1, -1};
    return rgb;
}

std::vector<unsigned char> X11User::capture(int& width, int& height) {
    std::vector<unsigned char> rgb;
    width = 0;
    height = 0;
    XWindowAttributes attributes{};
    if (!display_ || !window_ || !XGetWindowAttributes(xDisplay(display_), window_, &attributes))
        return rgb;
    XImage* image = XGetImage(xDisplay(display_), window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return rgb;
    width = attributes.width;
    height = attributes.height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 255));
            rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 255));
            rgb.push_back(static_cast<unsigned char>(pixel & 255));
        }
    XDestroyImage(image);
    return rgb;
}

void X11User::key(const std::string& name, bool down) {
    Display* display = xDisplay(display_);
    // The window gets the focus before every press: a program may map its window anew (the
    // focus then falls back to the root window), and without a window manager nobody else
    // gives it back.
    if (down && window_)
        XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
    if (code != 0)
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void X11User::watch(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        seen_.push_back(colourAt(probeX_, probeY_));
        std::this_thread::sleep_for(kPoll);
    }
}

void X11User::press(const std::string& name, const std::vector<std::string>& with) {
    if (!ready())
        return;
    for (const std::string& held : with)
        key(held, true);
    key(name, true);
    watch(kHold);
    key(name, false);
    for (const std::string& held : with)
        key(held, false);
    watch(kGap);
}

void X11User::hold(const std::vector<std::string>& names, std::chrono::milliseconds time) {
    if (!ready())
        return;
    for (const std::string& name : names)
        key(name, true);
    watch(time);
    for (const std::string& name : names)
        key(name, false);
    watch(kGap);
}

bool X11User::pressUntilGone(const std::string& name, const std::array<int, 3>& colour,
                             std::chrono::milliseconds limit) {
    if (!ready())
        return false;
    key(name, true);
    const bool left = waitWhile(colour, limit);
    key(name, false);
    watch(kGap);
    return left;
}

void X11User::probe(float fx, float fy) {
    probeX_ = fx;
    probeY_ = fy;
}

bool X11User::waitFor(const std::array<int, 3>& colour, std::chrono::milliseconds limit) {
    const auto shown = std::find_if(seen_.begin(), seen_.end(), [&](const auto& seen) { return near(seen, colour); });
    if (shown != seen_.end()) {
        seen_.erase(seen_.begin(), shown + 1);
        return true;
    }
    seen_.clear();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (near(colourAt(probeX_, probeY_), colour))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

bool X11User::waitWhile(const std::array<int, 3>& colour, std::chrono::milliseconds limit) {
    if (std::any_of(seen_.begin(), seen_.end(), [&](const auto& seen) { return seen[0] >= 0 && !near(seen, colour); }))
        return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::array<int, 3> now = colourAt(probeX_, probeY_);
        if (!near(now, colour) && (now[0] >= 0 || gone())) {
            seen_.push_back(now);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace testing_support
