// Runs a built program of the project as a child process, the way a user starts it, and closes
// its window through the X server when a test needs it to go on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/display.h"

namespace testing_support {

struct ProgramResult {
    // The exit status, or -1 when the program was killed by a signal or ran out of time.
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct ProgramRun {
    std::string program;
    std::vector<std::string> args;
    // Environment changes over this process's own: a value sets the variable, nothing removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Shared libraries preloaded into the program, so that they stay mapped to its end even when
    // it unloads them: the leak checker can then name what they allocated (and tests/lsan.supp
    // suppress it). By default the software GPU driver, whose leaks would otherwise be reported
    // from an unknown module, or not, depending on the machine. One that is not installed is
    // left out.
    std::vector<std::string> residentLibraries = {kGpuDriverLibrary};
    // Called about every 50 ms with the child's process id while it runs.
    std::function<void(int pid)> whileRunning;
    // How long the program may run, not counting the time spent in `whileRunning`.
    double timeoutSeconds = 120;
};

// Runs the program to its end (killing it when the time is up) with its output caught.
ProgramResult runProgram(const ProgramRun& run);

// Asks every top-level window of process `pid` on the display named by DISPLAY to close, as a
// window manager's close button does. True when such a window was found.
bool closeWindowsOf(int pid);

}  // namespace testing_support
