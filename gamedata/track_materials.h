// A route's track materials (".d8m" in the track archive): each material's kind, its property
// blobs and its textures from the route's texture directory, and the table that maps the
// material numbers used by the track's meshes to materials.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct TrackMaterial {
    std::uint32_t type = 0;  // the shading and blending choice
    std::vector<std::vector<unsigned char>> properties;  // as stored
    std::vector<std::int32_t> textures;  // indices into the route's texture directory
};

struct TrackMaterials {
    std::vector<TrackMaterial> materials;
    // Entry n is the index into `materials` of mesh material number n; a negative or too large
    // entry, or a number past the table, means the default material.
    std::vector<std::int32_t> remap;
};

TrackMaterials parseTrackMaterials(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
