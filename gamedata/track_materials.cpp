/*
 * Reads a route's material list and then its remap table in one forward pass. Each count is capped
 * and the least space it can take is checked before reserving; the materials vary in length, so
 * one misread size would misplace everything after it.
 */
#include "gamedata/track_materials.h"

#include "core/byte_reader.h"

namespace assets {

namespace {

constexpr std::uint32_t kMaxMaterials = 65536;
constexpr std::uint32_t kMaxProperties = 64;
constexpr std::uint32_t kMaxPropertySize = 4096;
constexpr std::uint32_t kMaxTextures = 16;
constexpr std::uint32_t kMaxRemap = 65536;
// A material without properties or textures: type, property count, texture count.
constexpr unsigned long long kSmallestMaterial = 12;

}  // namespace

TrackMaterials parseTrackMaterials(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    TrackMaterials out;
    const std::uint32_t materialCount = reader.count(kMaxMaterials, "material");
    // Twelve bytes a material is the least they can take, so 100 materials need 1200; property
    // blobs and textures come on top, material by material.
    reader.require(kSmallestMaterial * materialCount);
    out.materials.reserve(materialCount);
    for (std::uint32_t m = 0; m < materialCount; ++m) {
        TrackMaterial material;
        material.type = reader.u32();
        const std::uint32_t propertyCount = reader.count(kMaxProperties, "property");
        reader.require(4ull * propertyCount);
        material.properties.reserve(propertyCount);
        for (std::uint32_t p = 0; p < propertyCount; ++p) {
            const std::uint32_t size = reader.u32();
            // A size of 4096 passes and 4097 fails, before the blob is read.
            if (size > kMaxPropertySize)
                reader.fail("implausible property size");
            material.properties.push_back(reader.bytes(size));
        }
        const std::uint32_t textureCount = reader.count(kMaxTextures, "texture");
        reader.require(4ull * textureCount);
        material.textures.reserve(textureCount);
        for (std::uint32_t t = 0; t < textureCount; ++t)
            material.textures.push_back(reader.i32());
        out.materials.push_back(std::move(material));
    }
    const std::uint32_t remapCount = reader.count(kMaxRemap, "remap");
    reader.require(4ull * remapCount);
    out.remap.reserve(remapCount);
    // Entries are kept without a range check, because one outside the material list is a valid way
    // to ask for the default material.
    for (std::uint32_t i = 0; i < remapCount; ++i)
        out.remap.push_back(reader.i32());
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the remap table");
    return out;
}

}  // namespace assets
