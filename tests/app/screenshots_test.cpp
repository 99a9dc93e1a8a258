/*
 * Checks the pictures written to disk in two ways: single screenshots at a key press, and a
 * numbered series taken as time passes. A recording device hands out a fixed 2 x 1 frame, and the
 * written files are read back and compared byte by byte. Both ways start from the state that
 * startScreenshots returns, whose second argument is the series folder, empty for no series. Each
 * test works in its own temporary folder.
 */
#include "app/screenshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "core/png.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RecordingDevice;
using testing_support::TempDir;

// A 2 x 1 frame drawn with alpha left below 255, as the read-back gives it.
gfx::Capture translucentFrame() {
    // Four bytes a pixel, row by row: 2 x 1 x 4 = 8. The alphas 0 and 128 differ from 255, so a
    // save that passed them through would fail expectOpaquePng.
    return {.width = 2, .height = 1, .pixels = {10, 20, 30, 0, 40, 50, 60, 128}};
}

// Builds the name in local time, as the names it is matched against; 24 characters fit the buffer
// with room to spare.
std::string stemAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stem[64] = {};
    std::strftime(stem, sizeof stem, "tarnvale_%Y%m%d_%H%M%S", &local);
    return stem;
}

// "tarnvale_" is 9 characters, the date 8, the underscore 1 and the time 6.
constexpr std::size_t kStemLength = 24;

// "tarnvale_YYYYMMDD_HHMMSS", an optional "_N", then ".png".
bool isScreenshotName(const std::string& file) {
    const std::string pattern = "tarnvale_DDDDDDDD_DDDDDD";
    // The length test comes first: it keeps size() - 4 from wrapping below zero and the loop below
    // inside the string.
    if (file.size() < kStemLength + 4 || file.compare(file.size() - 4, 4, ".png") != 0)
        return false;
    for (std::size_t i = 0; i < kStemLength; ++i)
        if (pattern[i] == 'D' ? !std::isdigit(static_cast<unsigned char>(file[i])) : file[i] != pattern[i])
            return false;
    // For a 30-character name ending in "_2.png" this leaves 30 - 4 - 24 = 2 characters, "_2".
    const std::string suffix = file.substr(kStemLength, file.size() - 4 - kStemLength);
    if (suffix.empty())
        return true;
    return suffix.size() > 1 && suffix[0] == '_' &&
           std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A failed ASSERT returns only from this helper; the calling test goes on.
void expectOpaquePng(const std::string& path) {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(core::readPng(testing_support::readFileBytes(path), width, height, rgba)) << path;
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(rgba, (std::vector<unsigned char>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(Screenshot, PressesInOneSecondCountUpTheSuffix) {
    const TempDir program;
    RecordingDevice device;
    device.capture = translucentFrame();
    const play::Screenshots state = play::startScreenshots(program.path().string(), "");

    // Without a press nothing is saved, and the folder is not made either.
    EXPECT_EQ(play::saveScreenshot(device, state, false), "");
    EXPECT_FALSE(fs::exists(program.path() / "screenshots"));

    std::set<std::string> paths;
    std::string lastStem;
    int lastNumber = 0;
    for (int press = 0; press < 3; ++press) {
        const std::string path = play::saveScreenshot(device, state, true);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).parent_path(), program.path() / "screenshots");
        const std::string file = fs::path(path).filename().string();
        ASSERT_TRUE(isScreenshotName(file)) << file;
        const std::string stem = file.substr(0, kStemLength);
        // A plain name counts as 1. Otherwise stoi starts after the underscore and stops at the
        // dot, so "_2.png" gives 2.
        const int number = file.size() == kStemLength + 4 ? 1 : std::stoi(file.substr(kStemLength + 1));
        // A press in the same second as the one before takes the next number.
        EXPECT_EQ(number, stem == lastStem ? lastNumber + 1 : 1) << file;
        lastStem = stem;
        lastNumber = number;
        expectOpaquePng(path);
        paths.insert(path);
    }
    // Three different paths, whether or not the second changed between presses.
    EXPECT_EQ(paths.size(), 3u);
}

TEST(Screenshot, TakenNamesOfAnyKindAreSkipped) {
    const TempDir program;
    RecordingDevice device;
    device.capture = translucentFrame();
    const play::Screenshots state = play::startScreenshots(program.path().string(), "");
    // Whichever second the press falls in, its plain name is a folder and "_2" a file.
    const std::time_t now = std::time(nullptr);
    std::set<std::string> expected;
    // Covers five seconds from now, so the clock may tick before the press without reaching a free
    // name.
    for (std::time_t t = now; t < now + 5; ++t) {
        fs::create_directories(program.path() / "screenshots" / (stemAt(t) + ".png"));
        program.write("screenshots/" + stemAt(t) + "_2.png", "taken");
        expected.insert((program.path() / "screenshots" / (stemAt(t) + "_3.png")).string());
    }
    const std::string path = play::saveScreenshot(device, state, true);
    // With the plain name and "_2" taken, the first free one is "_3" of whichever second it was.
    EXPECT_EQ(expected.count(path), 1u) << path;
    expectOpaquePng(path);
}

TEST(Screenshot, UnwritableFolderOrMissingFrameIsLoggedAndTheGameGoesOn) {
    const TempDir dir;
    RecordingDevice device;
    device.capture = translucentFrame();
    // The program folder is a file here, so no "screenshots" can be made below it, even as root.
    const fs::path blocked = dir.write("program", "not a folder");
    const play::Screenshots state = play::startScreenshots(blocked.string(), "");
    // Each capture has to be fetched before the next one starts, so the two failures are read
    // separately.
    testing::internal::CaptureStderr();
    EXPECT_EQ(play::saveScreenshot(device, state, true), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("screenshot: cannot"), std::string::npos);

    // Before the first frame there is nothing to save.
    const play::Screenshots fresh = play::startScreenshots(dir.path().string(), "");
    device.capture = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(play::saveScreenshot(device, fresh, true), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("screenshot: cannot write"), std::string::npos) << err;
    // is_empty throws on a missing path, so this also shows that the folder was made while no
    // partial file stayed in it.
    EXPECT_TRUE(fs::is_empty(dir.path() / "screenshots"));
}

TEST(FrameCapture, WritesEveryHalfSecondAndAtEachForcedCapture) {
    const TempDir dir;
    RecordingDevice device;
    device.capture = translucentFrame();

    play::Screenshots off = play::startScreenshots(dir.path().string(), "");
    // With no series folder even a forced capture writes nothing.
    EXPECT_FALSE(play::captureFrame(device, off, 0, true));

    // Neither "capture" nor "series" exists yet; starting makes both.
    const std::string folder = (dir.path() / "capture" / "series").string();
    play::Screenshots state = play::startScreenshots(dir.path().string(), folder);
    EXPECT_TRUE(fs::is_directory(folder));

    // t and forced, then whether a picture is written.
    const struct {
        float t;
        bool forced;
        bool written;
    } steps[] = {
        {0.0f, false, true},  {0.2f, false, false}, {0.5f, false, true},  {0.6f, true, true},
        {0.7f, false, false}, {2.1f, false, true},  {2.1f, false, true},  {2.1f, false, true},
        {2.1f, false, false},
    };
    unsigned written = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.t);
        // A timed picture moves the due time on by half a second from its old value, not from t; a
        // forced one leaves it alone. After 0.0 and 0.5 it stands at 1.0, and 0.6 does not change
        // it. At 2.1 three calls catch up, to 1.5, 2.0 and 2.5, and the fourth is not yet due.
        EXPECT_EQ(play::captureFrame(device, state, step.t, step.forced), step.written);
        written += step.written;
    }
    EXPECT_EQ(state.captureCount, written);
    EXPECT_FLOAT_EQ(state.nextCapture, 2.5f);
    // Timed and forced pictures share one numbering without gaps, here 0000 to 0005.
    for (unsigned n = 0; n < written; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%04u.png", n);
        expectOpaquePng((fs::path(folder) / name).string());
    }
}

}  // namespace
