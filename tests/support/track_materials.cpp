/*
 * Serialises a materials record in one pass, with a 32-bit count ahead of each list and the remap
 * table last.
 */
#include "tests/support/track_materials.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> writeTrackMaterials(const assets::TrackMaterials& materials) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(materials.materials.size()));
    for (const auto& material : materials.materials) {
        appendU32(out, material.type);
        appendU32(out, static_cast<std::uint32_t>(material.properties.size()));
        for (const auto& property : material.properties) {
            // Properties vary in length, so each one carries its own byte size; an empty property
            // is still written, as a size of 0 with no bytes after it.
            appendU32(out, static_cast<std::uint32_t>(property.size()));
            appendBytes(out, property);
        }
        appendU32(out, static_cast<std::uint32_t>(material.textures.size()));
        for (auto texture : material.textures)
            appendI32(out, texture);
    }
    appendU32(out, static_cast<std::uint32_t>(materials.remap.size()));
    for (auto entry : materials.remap)
        appendI32(out, entry);
    return out;
}

}  // namespace testing_support
