/*
 * Splits whole texture files into two buffers that grow in step: headers and sizes go to the
 * directory, level data to the pool. The directory stores sizes and gaps but no offsets, so both
 * buffers must keep the same order of runs and textures.
 */
#include "tests/support/track_textures.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

PooledTextures writeTextureDirectory(const std::vector<PooledTextureRun>& runs) {
    PooledTextures out;
    std::uint32_t textureCount = 0;
    for (const auto& run : runs)
        textureCount += static_cast<std::uint32_t>(run.textures.size());
    appendU32(out.directory, textureCount);
    appendU32(out.directory, static_cast<std::uint32_t>(runs.size()));
    appendU32(out.directory, 0);
    for (const auto& run : runs) {
        std::uint32_t runSize = 0;
        // The run's size excludes its gap: a gap of 16 and two 172-byte textures give 2 * (172 -
        // 44) = 256 here, while the pool grows by 272. Each texture must hold at least its 44
        // header bytes.
        for (const auto& texture : run.textures)
            runSize += static_cast<std::uint32_t>(texture.size() - 44);
        appendU32(out.directory, run.gap);
        appendU32(out.directory, runSize);
        appendU32(out.directory, static_cast<std::uint32_t>(run.textures.size()));
        out.pool.insert(out.pool.end(), run.gap, 0);
        for (const auto& texture : run.textures) {
            appendU32(out.directory, static_cast<std::uint32_t>(texture.size() - 44));
            out.directory.insert(out.directory.end(), texture.begin(), texture.begin() + 44);
            out.pool.insert(out.pool.end(), texture.begin() + 44, texture.end());
        }
    }
    return out;
}

std::vector<unsigned char> writeShadowSets(const std::vector<assets::ShadowSet>& sets) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(sets.size()));
    for (const auto& set : sets) {
        appendFixedText(out, set.name, 32);
        for (auto value : set.values)
            appendI32(out, value);
    }
    return out;
}

}  // namespace testing_support
