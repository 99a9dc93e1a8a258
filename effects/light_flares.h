// The glows of the track's lamps and the cars' lights: a camera-facing quad per light that fades
// with angle and distance and hides behind the scene, a road reflection quad seen in the
// environment cubes, and a streak mirrored under the road for the puddle mirror. Flares are
// grouped by texture and each pass draws once per texture.
#pragma once

#include "core/math.h"
#include "gamedata/light_flare.h"
#include "platform/gfx_device.h"
#include "scene/flare_corners.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scene {

class EffectMaterials;

class LightFlares {
public:
    struct Flare {
        core::Vec3 position;
        core::Vec3 direction;  // the way the light shines
        float cosMin = 0, cosMax = 0;
        float size = 0, offset = 0;
        std::uint64_t batch = 0;
        int reflectionBatch = -1;
        float reflectionHalf = 0;
        int streakBatch = -1;
        float streakWidth = 0, streakHeight = 0, streakBottomAlpha = 0, streakTopAlpha = 0;
        float groundX = 0, groundZ = 0, groundHeight = 0;
        bool groundValid = false;
        bool shown = true;
    };
    struct Batch {
        unsigned texture = 0;
        gfx::Sampler sampler;
        std::array<unsigned, 3> meshes{};  // flares, reflections, streaks
    };
    using GroundQuery = std::function<bool(float x, float z, float top, float& height)>;

    LightFlares(gfx::Device& device, EffectMaterials& materials);
    ~LightFlares();
    LightFlares(const LightFlares&) = delete;
    LightFlares& operator=(const LightFlares&) = delete;

    std::uint64_t add(const assets::LightFlareDesc& desc, const core::Mat4& world);
    void place(std::uint64_t index, const core::Mat4& world);
    std::size_t batchFor(const std::string& texture);

    void draw(const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up, float sineFov);
    void drawReflections(const core::Vec3& eye);
    void drawStreaks(const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up, const GroundQuery& ground);
    void drawBatches(const std::vector<std::vector<gfx::Vertex>>& lists, int pass);

    std::vector<Flare> flares;
    std::vector<Batch> batches;
    std::vector<std::string> batchNames;

private:
    gfx::Device& device_;
    EffectMaterials& materials_;
};

}  // namespace scene
