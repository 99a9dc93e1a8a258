// Builds the game's own settings records for the options' first-run import: the graphics file
// "reg.cf1" and a profile's section "settings.dat" (with the crew and crew car scheme the
// profile store reads), and an isolated user for tests of the store and the options: an empty
// Wine prefix and no APPDATA, so nothing of the machine's own game is seen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct GameGraphicsFixture {
    std::uint32_t version = 0x00010000;
    std::int32_t shadows = 2;
    std::uint32_t reflections = 1;
    float trackDetail = 0.25f;
    std::int32_t motionBlur = 0;
    std::int32_t lightFlares = 1;
    std::int32_t depthOfField = 0;
    float brightness = 0.8f;
    std::uint32_t sumError = 0;  // added to the right sum
    std::size_t size = 76;
};

std::vector<unsigned char> gameGraphicsFile(const GameGraphicsFixture& fixture);

// Fields at their offsets in a zeroed section of `size` bytes; a field that does not fit whole
// is left out.
struct GameSettingsFixture {
    std::size_t size = 781;
    float music = 0.3f;
    float sfx = 0.4f;
    float speech = 0.6f;
    std::int32_t crewLogo = 0;
    std::int32_t useWheel = 1;
    std::int32_t trackMap = 0;
    std::int32_t driverAids = 0;
    std::int32_t autoGears = 0;
    std::int32_t units = 1;  // 0 km/h
    std::string crewName = {};  // Latin-1, at most 15 bytes
    std::int32_t forceFeedback = 0;
    std::int32_t speedDependentSteering = 1;  // 0 on
    float forceFeedbackStrength = 0.2f;
    float steeringSensitivity = 0.9f;
    std::array<std::uint32_t, 17> crewScheme = {};
    std::int32_t aiDifficulty = 3;
    std::string voiceInput = {};  // raw bytes, up to 64
    std::string voiceOutput = {};
};

std::vector<unsigned char> gameSettingsSection(const GameSettingsFixture& fixture);

// Sets (or with nothing, unsets) an environment variable for its lifetime.
class EnvironmentScope {
public:
    EnvironmentScope(std::string name, const std::optional<std::string>& value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> former_;
};

}  // namespace testing_support
