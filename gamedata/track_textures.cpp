#include "gamedata/track_textures.h"

#include "core/byte_reader.h"

#include <algorithm>

namespace assets {

namespace {

constexpr std::uint32_t kMaxTextures = 4096;
constexpr std::uint32_t kMaxRuns = 256;
constexpr std::uint32_t kMaxShadowSets = 16;
constexpr unsigned long long kEntrySize = 4 + 44;
constexpr unsigned long long kTextureNameSize = 32;

std::vector<TrackTexture> readTextureDirectory(core::ByteReader& reader) {
    const std::uint32_t textureCount = reader.u32();
    const std::uint32_t runCount = reader.u32();
    if (textureCount > kMaxTextures || runCount > kMaxRuns)
        reader.fail("implausible texture directory");
    reader.skip(4);

    std::vector<TrackTexture> textures;
    // The pool offset is kept in 64 bits: a directory whose sizes pass the 32-bit range cannot
    // describe a real pool, and wrapping would point textures at the wrong bytes.
    unsigned long long poolOffset = 0;
    for (std::uint32_t run = 0; run < runCount; ++run) {
        const std::uint32_t gap = reader.u32();
        const std::uint32_t runSize = reader.u32();
        const std::uint32_t entryCount = reader.u32();
        // More entries than the texture count announced can never match it; stopping here also
        // bounds what is reserved.
        if (static_cast<unsigned long long>(entryCount) + textures.size() > textureCount)
            reader.fail("texture count does not match the runs");
        reader.require(kEntrySize * entryCount);
        poolOffset += gap;
        unsigned long long runTotal = 0;
        for (std::uint32_t i = 0; i < entryCount; ++i) {
            TrackTexture texture;
            texture.size = reader.u32();
            const auto header = reader.bytes(texture.header.size());
            std::copy(header.begin(), header.end(), texture.header.begin());
            texture.run = static_cast<std::int32_t>(run);
            if (poolOffset > 0xffffffffull)
                reader.fail("implausible texture directory");
            texture.offset = static_cast<std::uint32_t>(poolOffset);
            poolOffset += texture.size;
            runTotal += texture.size;
            textures.push_back(texture);
        }
        if (runTotal != runSize)
            reader.fail("texture sizes do not add up to the run size");
    }
    if (textures.size() != textureCount)
        reader.fail("texture count does not match the runs");
    return textures;
}

}  // namespace

std::vector<TrackTexture> parseTrackTextures(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    return readTextureDirectory(reader);
}

std::vector<ShadowSet> parseShadowSets(const std::vector<unsigned char>& bytes, std::size_t valuesPerSet,
                                       const std::string& name) {
    core::ByteReader reader(bytes, name);
    readTextureDirectory(reader);
    const std::uint32_t setCount = reader.u32();
    if (setCount > kMaxShadowSets)
        reader.fail("implausible shadow set count");
    // Saturating, so that no caller's count can wrap into a small one; each set's values are
    // checked against the bytes left before they are reserved.
    const unsigned long long valueBytes = valuesPerSet > ~0ull / 4 ? ~0ull : 4ull * valuesPerSet;
    std::vector<ShadowSet> sets;
    sets.reserve(setCount);
    for (std::uint32_t i = 0; i < setCount; ++i) {
        ShadowSet set;
        set.name = reader.fixedString(kTextureNameSize);
        reader.require(valueBytes);
        set.values = reader.i32s(valuesPerSet);
        sets.push_back(std::move(set));
    }
    return sets;
}

}  // namespace assets
