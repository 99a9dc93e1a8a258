#include "tests/support/x11_keys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include "tests/support/x11_pixels.h"

namespace testing_support {

namespace {

Display* xDisplay(void* display) { return static_cast<Display*>(display); }

// The program's windows may come and go while they are looked at; their errors are expected.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The stand-in window's size in pixels.
constexpr unsigned kPaperWidth = 320;
constexpr unsigned kPaperHeight = 180;

// A colour's pixel on a 24-bit true-colour screen, as the tests' own X servers have.
unsigned long pixelOf(const std::array<int, 3>& colour) {
    return (static_cast<unsigned long>(colour[0]) << 16) | (static_cast<unsigned long>(colour[1]) << 8) |
           static_cast<unsigned long>(colour[2]);
}

// The key of that X key name, or 0 when the keyboard has none. A name X does not know is no
// symbol, which the keyboard's empty key codes would otherwise give.
KeyCode keyCodeOf(Display* display, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

}  // namespace

X11User::X11User(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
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

int X11User::keys(const std::vector<std::pair<std::string, bool>>& events, unsigned gapMilliseconds) {
    if (!ready())
        return 0;
    Display* display = xDisplay(display_);
    // Every name is looked up before anything is sent: a script that asks for a key the keyboard
    // lacks gets no half of its presses.
    std::vector<KeyCode> codes;
    for (const auto& event : events) {
        const KeyCode code = keyCodeOf(display, event.first);
        if (code == 0)
            return 0;
        codes.push_back(code);
    }
    // The window gets the focus before every press: a program may map its window anew (the
    // focus then falls back to the root window), and without a window manager nobody else
    // gives it back.
    if (window_)
        XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const unsigned long delay = i == 0 ? 0 : gapMilliseconds;
        XTestFakeKeyEvent(display, codes[i], events[i].second ? True : False, delay);
    }
    XSync(display, False);
    return static_cast<int>(events.size());
}

bool X11User::hasKey(const std::string& name) {
    return display_ && keyCodeOf(xDisplay(display_), name) != 0;
}

X11PaperWindow::X11PaperWindow(const std::string& name, const std::array<int, 3>& colour) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return;
    display_ = display;
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kPaperWidth, kPaperHeight, 0, 0, 0);
    if (!window_)
        return;
    // The player finds a program's window by its process id.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window_, KeyPressMask | KeyReleaseMask);
    XMapWindow(display, window_);
    paint(colour);
}

X11PaperWindow::~X11PaperWindow() {
    if (!display_)
        return;
    if (window_)
        XDestroyWindow(xDisplay(display_), window_);
    XCloseDisplay(xDisplay(display_));
}

int X11PaperWindow::takeKeyEvents() {
    if (!window_)
        return 0;
    Display* display = xDisplay(display_);
    int count = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease)
            ++count;
    }
    return count;
}

void X11PaperWindow::paint(const std::array<int, 3>& colour) {
    if (!window_)
        return;
    Display* display = xDisplay(display_);
    XSetWindowBackground(display, window_, pixelOf(colour));
    XClearWindow(display, window_);
    XSync(display, False);
}

void X11PaperWindow::paintBox(const std::array<int, 3>& colour, float left, float top, float right, float bottom) {
    if (!window_)
        return;
    Display* display = xDisplay(display_);
    const GC gc = DefaultGC(display, DefaultScreen(display));
    XSetForeground(display, gc, pixelOf(colour));
    const auto x = [](float fraction) { return static_cast<int>(fraction * static_cast<float>(kPaperWidth)); };
    const auto y = [](float fraction) { return static_cast<int>(fraction * static_cast<float>(kPaperHeight)); };
    XFillRectangle(display, window_, gc, x(left), y(top), static_cast<unsigned>(x(right) - x(left)),
                   static_cast<unsigned>(y(bottom) - y(top)));
    XSync(display, False);
}

}  // namespace testing_support
