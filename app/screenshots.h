// Saving what is on screen as PNG files: a screenshot named after the local time when F12 goes
// down, and a numbered series of frames into a capture folder while one is set.
#pragma once

#include <string>

#include "platform/gfx_device.h"

namespace play {

struct Screenshots {
    // The program folder's "screenshots".
    std::string screenshotsFolder = {};
    // Frame capture is off while this is empty.
    std::string captureFolder = {};
    float nextCapture = 0;
    unsigned captureCount = 0;
};

// The routines' state for a main loop; creates a capture folder that is set.
Screenshots startScreenshots(const std::string& programFolder, const std::string& captureFolder);

// With `keyF12` set, writes the device's last frame, fully opaque, as
// "tarnvale_<local date>_<time>.png" (then "_2", "_3" ... while the name is taken) and returns
// its path. A file that cannot be written is logged and gives an empty path; it never throws for
// the file system, so a read-only program folder does not stop the game.
std::string saveScreenshot(gfx::Device& device, const Screenshots& state, bool keyF12);

// Writes "shot_NNNN.png" into the capture folder every half second of `t` (seconds since the loop
// started), or at once when `forced`; does nothing without a capture folder. True when a file
// was written.
bool captureFrame(gfx::Device& device, Screenshots& state, float t, bool forced);

}  // namespace play
