// Tests that open a window need an X display. Without one they skip on a developer's machine and
// fail in CI (CI=true), where the test command always provides one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

bool haveDisplay();
bool runningInCi();

// An X server of one test's own (Xvfb, started by the constructor and stopped by the destructor),
// so that a test that reads its program's window back shares the screen with no other test's
// windows. name() is the display's name (":N"), empty when no server could be started.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& name() const { return name_; }

private:
    int pid_ = 0;
    std::string name_;
};

// The software GPU driver the tests draw with (under Xvfb), which the program loads with its
// window and unloads with it.
constexpr const char* kGpuDriverLibrary = "libvulkan_lvp.so";

// Keeps the Vulkan loader and the software driver mapped after the GPU device lets them go, so
// that the leak checker can still name them (and apply tests/lsan.supp) at exit.
void keepGpuDriverResident();

}  // namespace testing_support

// Ends the current test (or fixture set-up) when no display can be used: a failure under CI,
// otherwise a skip.
#define SKIP_WITHOUT_DISPLAY()                                                                \
    do {                                                                                      \
        if (!::testing_support::haveDisplay()) {                                              \
            if (::testing_support::runningInCi())                                             \
                FAIL() << "CI has no display: tests that draw run under the test command's Xvfb"; \
            GTEST_SKIP() << "no display (set DISPLAY or run under xvfb-run)";                 \
        }                                                                                     \
    } while (0)
