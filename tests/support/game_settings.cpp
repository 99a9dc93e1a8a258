/*
 * Builds the two settings records byte by byte and swaps environment variables for the length of a
 * test. The graphics file is appended in order and then given its checksum, while the profile
 * section starts as zeros and has fields placed at fixed offsets. Both take their final size from
 * the fixture, so a test can ask for a short record.
 */
#include "tests/support/game_settings.h"

#include "tests/support/byte_writer.h"

#include <cstdlib>
#include <cstring>

namespace testing_support {

std::vector<unsigned char> gameGraphicsFile(const GameGraphicsFixture& f) {
    Bytes out;
    appendU32(out, f.version);
    // Holds the checksum's place until the fields it covers are written.
    appendU32(out, 0);
    appendI32(out, f.shadows);
    appendU32(out, f.reflections);
    appendF32(out, f.trackDetail);
    appendI32(out, f.motionBlur);
    appendI32(out, f.lightFlares);
    appendI32(out, f.depthOfField);
    appendF32(out, f.brightness);
    std::uint32_t sum = 0;
    // Adds the seven words from shadows (8) to brightness (32), wrapping at 32 bits. Floats count
    // by their bits, and the version is not covered.
    for (std::size_t at = 8; at <= 32; at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, out.data() + at, 4);  // the fixtures run on little-endian machines
        sum += word;
    }
    overwriteU32(out, 4, sum + f.sumError);
    // Resizing comes after the sum, which reads up to byte 36. The default 76 adds 40 zero bytes;
    // a size below 36 cuts fields off.
    out.resize(f.size, 0);
    return out;
}

std::vector<unsigned char> gameSettingsSection(const GameSettingsFixture& f) {
    Bytes out(f.size, 0);
    // The bounds check makes short sections possible: with size 34 the word at 32 is dropped,
    // since 32 + 4 is past the end.
    const auto word = [&](std::size_t at, std::uint32_t value) {
        if (at + 4 <= out.size())
            overwriteU32(out, at, value);
    };
    const auto number = [&](std::size_t at, float value) {
        if (at + 4 <= out.size())
            overwriteF32(out, at, value);
    };
    // Longer text is cut to the field and then has no closing zero; shorter text leaves the rest
    // zero.
    const auto text = [&](std::size_t at, const std::string& value, std::size_t size) {
        if (at + size <= out.size())
            std::memcpy(out.data() + at, value.data(), std::min(value.size(), size));
    };
    number(0, f.music);
    number(4, f.sfx);
    number(8, f.speech);
    word(32, static_cast<std::uint32_t>(f.crewLogo));
    word(36, static_cast<std::uint32_t>(f.useWheel));
    word(40, static_cast<std::uint32_t>(f.trackMap));
    word(44, static_cast<std::uint32_t>(f.driverAids));
    word(48, static_cast<std::uint32_t>(f.autoGears));
    word(64, static_cast<std::uint32_t>(f.units));
    text(96, f.crewName, 15);
    word(541, static_cast<std::uint32_t>(f.forceFeedback));
    word(549, static_cast<std::uint32_t>(f.speedDependentSteering));
    number(557, f.forceFeedbackStrength);
    number(573, f.steeringSensitivity);
    // 0x245 is 581, so the 17 words end at 581 + 68 = 649, where the next field starts.
    for (std::size_t i = 0; i < f.crewScheme.size(); ++i)
        word(0x245 + 4 * i, f.crewScheme[i]);
    word(649, static_cast<std::uint32_t>(f.aiDifficulty));
    text(653, f.voiceInput, 64);
    // The last field ends at 717 + 64 = 781, the fixture's default size.
    text(717, f.voiceOutput, 64);
    return out;
}

EnvironmentScope::EnvironmentScope(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Copied before the change below, because setenv or unsetenv may invalidate the pointer from
    // getenv.
    if (const char* former = std::getenv(name_.c_str()))
        former_ = former;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// Nested scopes on one variable must end in reverse order, or an inner value is put back last.
EnvironmentScope::~EnvironmentScope() {
    if (former_)
        setenv(name_.c_str(), former_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace testing_support
