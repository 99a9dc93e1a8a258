#include "app/screenshots.h"
#include "core/files.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/log.h"
#include "core/png.h"

namespace play {

namespace {

namespace fs = std::filesystem;

constexpr int kPngLevel = 6;
constexpr float kCapturePeriod = 0.5f;
constexpr std::size_t kStemSize = 64;

// The read-back keeps whatever alpha the frame was drawn with; a saved picture is opaque.
gfx::Capture opaqueFrame(gfx::Device& device) {
    gfx::Capture frame = device.captureFrame();
    for (std::size_t i = 3; i < frame.pixels.size(); i += 4)
        frame.pixels[i] = 255;
    return frame;
}

std::string localTimeStem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stem[kStemSize] = {};
    std::strftime(stem, sizeof stem, "tarnvale_%Y%m%d_%H%M%S", &local);
    return stem;
}

// Something of that name is there, a file, a folder or a link; `error` is set when the name
// cannot be looked at.
bool taken(const fs::path& path, std::error_code& error) {
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        error.clear();
        return false;
    }
    return !error;
}

// The first free name of the stem; empty when the folder cannot be looked at.
fs::path freeName(const fs::path& folder, const std::string& stem) {
    std::error_code error;
    fs::path path = folder / (stem + ".png");
    for (unsigned n = 2; taken(path, error); ++n)
        path = folder / (stem + "_" + std::to_string(n) + ".png");
    if (error)
        return {};
    return path;
}

}  // namespace

Screenshots startScreenshots(const std::string& programFolder, const std::string& captureFolder) {
    Screenshots state;
    state.screenshotsFolder = (fs::path(programFolder) / "screenshots").string();
    state.captureFolder = captureFolder;
    if (!captureFolder.empty()) {
        std::error_code error;
        fs::create_directories(captureFolder, error);
        if (error)
            core::log(3, "frame capture: cannot create " + captureFolder + ": " + error.message());
    }
    return state;
}

std::string saveScreenshot(gfx::Device& device, const Screenshots& state, bool keyF12) {
    if (!keyF12)
        return {};
    const gfx::Capture frame = opaqueFrame(device);
    const fs::path folder = state.screenshotsFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        core::log(3, "screenshot: cannot create " + folder.string() + ": " + error.message());
        return {};
    }
    const fs::path path = freeName(folder, localTimeStem());
    if (path.empty()) {
        core::log(3, "screenshot: cannot look into " + folder.string());
        return {};
    }
    if (!core::writePng(path.string(), frame.width, frame.height, frame.pixels, kPngLevel)) {
        core::log(3, "screenshot: cannot write " + path.string());
        return {};
    }
    core::log(1, "screenshot: " + path.string());
    return path.string();
}

bool captureFrame(gfx::Device& device, Screenshots& state, float t, bool forced) {
    if (state.captureFolder.empty())
        return false;
    if (!forced && t < state.nextCapture)
        return false;
    const gfx::Capture frame = opaqueFrame(device);
    char name[32] = {};
    std::snprintf(name, sizeof name, "shot_%04u.png", state.captureCount);
    ++state.captureCount;
    // A series that fell behind catches up one drawn frame at a time.
    if (!forced)
        state.nextCapture += kCapturePeriod;
    const std::string path = core::inFolder(state.captureFolder, name);
    if (!core::writePng(path, frame.width, frame.height, frame.pixels, kPngLevel)) {
        core::log(3, "frame capture: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace play
