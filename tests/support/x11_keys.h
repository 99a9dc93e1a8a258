// A user's hands at the X server for tests that run a program: keys pressed through the XTEST
// extension, and the colours a window presents read back.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class X11User {
public:
    // Opens the display of that name, or the one DISPLAY names; ready() is false without it or its
    // XTEST extension.
    explicit X11User(const std::string& display = {});
    ~X11User();
    X11User(const X11User&) = delete;
    X11User& operator=(const X11User&) = delete;

    bool ready() const { return display_ != nullptr && xtest_; }
    // Finds the top-level window of process `pid` and gives it the keyboard focus; false until
    // it exists.
    bool attach(int pid);
    // True once the window attached to no longer exists.
    bool gone();
    // The colour at (fx, fy), fractions of the window's size; {-1, -1, -1} when it cannot be read.
    std::array<int, 3> colourAt(float fx, float fy);
    // The whole window's pixels, red, green, blue bytes row by row; empty when it cannot be read.
    std::vector<unsigned char> capture(int& width, int& height);

    // Sends key presses and releases by their X key names ("Return", "a", "Shift_L") in one
    // go, in order, so that the X server passes them on together: a press and its release sent
    // at once reach a program that drains its events once a frame within one frame, however
    // slowly either side runs. The window gets the keyboard focus first. Returns how many were
    // sent: none when the keyboard lacks a key of one of the names. With `gapMilliseconds`, the
    // server passes each event on that long after the one before by its own clock: SDL takes a
    // release and a press of one key less than 2 ms apart for the keyboard's own repeat.
    int keys(const std::vector<std::pair<std::string, bool>>& events, unsigned gapMilliseconds = 0);
    // Whether the keyboard has a key of that X key name.
    bool hasKey(const std::string& name);

private:
    void* display_ = nullptr;
    void* previousHandler_ = nullptr;
    unsigned long window_ = 0;
    bool xtest_ = false;
};

// A window of this process on a display, painted in one colour, that counts the key presses and
// releases it is sent: a stand-in for the program in tests of the player itself.
class X11PaperWindow {
public:
    X11PaperWindow(const std::string& display, const std::array<int, 3>& colour);
    ~X11PaperWindow();
    X11PaperWindow(const X11PaperWindow&) = delete;
    X11PaperWindow& operator=(const X11PaperWindow&) = delete;

    bool ready() const { return window_ != 0; }
    // The key presses and releases that came since the previous call.
    int takeKeyEvents();
    void paint(const std::array<int, 3>& colour);
    // Paints a box of the window (fractions of its size: left, top, right, bottom) in a colour
    // over what it shows.
    void paintBox(const std::array<int, 3>& colour, float left, float top, float right, float bottom);

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace testing_support
