// A user's hands at the X server for tests that run a program: keys pressed through the XTEST
// extension, and the colour a window presents read back.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

class X11User {
public:
    // Opens the display named by DISPLAY; ready() is false without it or its XTEST extension.
    X11User();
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

    // Presses and releases a key by its X key name ("Return", "a", "Shift_L"), holding it long
    // enough for a program that samples its keys once a frame to see it; `with` keys are held
    // around it. Meanwhile the colours at the probe point are kept, so that a screen shown only
    // while a key was down is not missed.
    void press(const std::string& key, const std::vector<std::string>& with = {});
    // Holds the keys down together for `time` (none: only waits), keeping the probe's colours.
    void hold(const std::vector<std::string>& names, std::chrono::milliseconds time);
    // Holds a key down until the probe no longer shows `colour` (a press that leaves a screen
    // is seen however slowly the program runs), or the time is up; true when it left.
    bool pressUntilGone(const std::string& key, const std::array<int, 3>& colour, std::chrono::milliseconds limit);
    // The point (fractions of the window's size) whose colour the waits below look at.
    void probe(float fx, float fy);
    // Waits until the probe shows a colour within 8 of `colour` in every channel (or showed it
    // during a key press since the last wait), or the time is up; true when it showed.
    bool waitFor(const std::array<int, 3>& colour, std::chrono::milliseconds limit);
    // Waits while the probe shows `colour`; true once it shows another (or the window is gone),
    // also when that was seen during a key press; false when the time is up. A failed read
    // counts only once the window is gone.
    bool waitWhile(const std::array<int, 3>& colour, std::chrono::milliseconds limit);

private:
    void key(const std::string& name, bool down);
    // Sleeps for `time` while keeping the probe's colours.
    void watch(std::chrono::milliseconds time);

    void* display_ = nullptr;
    void* previousHandler_ = nullptr;
    unsigned long window_ = 0;
    bool xtest_ = false;
    float probeX_ = 0.5f;
    float probeY_ = 0.5f;
    std::vector<std::array<int, 3>> seen_;
};

}  // namespace testing_support
