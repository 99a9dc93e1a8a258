/*
 * Reads a camera file in one forward pass and hands back every shot, or throws without a partial
 * result. Each count is held to its limit, then weighed against the bytes left, before memory is
 * reserved for it. The reader's position is the only state parseIntroCamera and readKey share, so
 * the order of the reads is the file layout.
 */
#include "gamedata/intro_camera.h"

#include "core/byte_reader.h"

#include <cstdint>

namespace assets {

namespace {

constexpr std::uint32_t kMaxShots = 64;
constexpr std::uint32_t kMaxKeys = 64;
// Must equal what readKey consumes: 4 + 4 + 4 skipped + 12 + 16 + 4 skipped + 8 + 4 skipped = 56.
constexpr unsigned long long kKeySize = 56;
// A shot's hold and key count; its keys are weighed when their count is known.
constexpr unsigned long long kShotHeadSize = 4 + 4;

// This format's messages carry a count instead of an offset.
[[noreturn]] void refuse(const std::string& name, unsigned long long count, const std::string& fault) {
    throw core::ParseError(name + ": " + std::to_string(count) + fault);
}

IntroKey readKey(core::ByteReader& reader) {
    IntroKey key;
    key.duration = reader.f32();
    key.lens = reader.f32();
    reader.skip(4);
    key.x = reader.f32();
    key.y = reader.f32();
    key.z = reader.f32();
    for (float& value : key.rotation)
        value = reader.f32();
    reader.skip(4);
    for (float& value : key.extra)
        value = reader.f32();
    reader.skip(4);
    return key;
}

}  // namespace

std::vector<IntroShot> parseIntroCamera(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    const std::uint32_t shotCount = reader.u32();
    if (shotCount > kMaxShots)
        refuse(name, shotCount, " shots");
    reader.require(kShotHeadSize * shotCount);
    std::vector<IntroShot> shots;
    shots.reserve(shotCount);
    for (std::uint32_t s = 0; s < shotCount; ++s) {
        IntroShot shot;
        shot.hold = reader.f32();
        const std::uint32_t keyCount = reader.u32();
        // Zero is refused too, so callers can rely on a first key in every returned shot.
        if (keyCount == 0 || keyCount > kMaxKeys)
            refuse(name, keyCount, " keys in a shot");
        reader.require(kKeySize * keyCount);
        shot.keys.reserve(keyCount);
        for (std::uint32_t k = 0; k < keyCount; ++k)
            shot.keys.push_back(readKey(reader));
        shots.push_back(std::move(shot));
    }
    // Leftover bytes mean the counts did not describe the whole file.
    if (reader.remaining() != 0)
        refuse(name, reader.remaining(), " bytes left over");
    return shots;
}

}  // namespace assets
