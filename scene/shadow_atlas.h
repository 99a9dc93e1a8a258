// The track's small baked shadow maps packed, still compressed, into a few 2048-texel-wide
// pages, so that draws with different shadow maps can share one texture and be merged.
#pragma once

#include <map>
#include <vector>

#include "gamedata/ddt_texture.h"
#include "platform/gfx_device.h"

namespace scene {

class ShadowAtlas {
public:
    // Where a packed texture lies: (u, v) becomes (u * scaleU + offsetU, v * scaleV + offsetV).
    struct Place {
        int page = -1;
        float scaleU = 1;
        float scaleV = 1;
        float offsetU = 0;
        float offsetV = 0;
    };

    explicit ShadowAtlas(gfx::Device& device) : device(device) {}
    ~ShadowAtlas();
    ShadowAtlas(const ShadowAtlas&) = delete;
    ShadowAtlas& operator=(const ShadowAtlas&) = delete;

    // Packs every single-level DXT1 or DXT5 texture with sides that are multiples of 4 from 4 to
    // 2040; anything else gets no place, silently.
    void build(const std::map<int, assets::DdtTexture>& textures);
    const Place* find(int key) const;

    gfx::Device& device;
    std::map<int, Place> places;
    std::vector<unsigned> pages;
    unsigned long long bytes = 0;

private:
    struct Entry {
        int key = 0;
        unsigned width = 0;
        unsigned height = 0;
        const std::vector<unsigned char>* level = nullptr;
    };
    void pack(std::vector<Entry> entries, gfx::TextureFormat format, unsigned blockBytes);
};

}  // namespace scene
