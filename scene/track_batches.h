// The merged draws of a track: small static layer meshes baked together by drawing state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx_device.h"

namespace scene {

struct TrackBatches {
    // A CPU copy of one small layer mesh, kept while the track loads for merging.
    struct Source {
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
};

}  // namespace scene
