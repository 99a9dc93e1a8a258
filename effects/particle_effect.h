// The shared base of every particle and screen effect of a race: the abstract effect, what an
// effect is made with and what it draws with each frame, the class-word factory, the wind that
// passing cars and the breeze blow, and the batch of textured quads each effect draws at once.
#pragma once

#include "core/math.h"
#include "effects/effect_defs.h"
#include "platform/gfx_device.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace assets {
struct ByteMap;
}

namespace scene {

class EffectMaterials;

// What every effect of a race is made with; an effect copies what it keeps.
struct EffectContext {
    gfx::Device* device = nullptr;
    EffectMaterials* materials = nullptr;
    // Casts straight down from (x, top, z); on a hit writes the ground's height.
    std::function<bool(float x, float z, float top, float& height)> groundHeight;
    // The same, also writing the kind number of the hit triangle's surface.
    std::function<bool(float x, float z, float top, float& height, int& surface)> groundSurface;
    // The nearest crossing of the segment with the track's walls.
    std::function<bool(const core::Vec3& from, const core::Vec3& to, core::Vec3& point)> wallHit;
    const assets::ByteMap* byteMap = nullptr;
    bool night = false;
    bool allowGroundRush = false;
    float detail = 8;
};

// What an effect draws with in one frame.
struct EffectFrame {
    struct Car {
        core::Vec3 position;
        core::Vec3 velocity;
    };
    float dt = 0;
    float time = 0;
    core::Vec3 eye;
    core::Vec3 right{1, 0, 0};
    core::Vec3 up{0, 1, 0};
    core::Vec3 forward{0, 0, 1};
    core::Vec3 lightColour{255, 255, 255};
    core::Vec3 shadeColour{128, 128, 128};
    std::vector<Car> cars;
    std::array<float, 2> screenSize{0, 0};  // only for the screen drops
};

class ParticleEffect {
public:
    explicit ParticleEffect(const assets::EffectDef& definition) : def(definition) {}
    virtual ~ParticleEffect() = default;
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Stores the amount, raising a triggering one (above TRIGGER_LEVEL) to MIN_AMOUNT.
    virtual void setAmount(float value);
    // Advances the effect by the frame's time step and draws it.
    virtual void draw(gfx::Device& device, const EffectFrame& frame) = 0;

    assets::EffectDef def;
    float amount = 0;
    core::Vec3 position;
    core::Vec3 velocity;
};

// The effect a definition's class word names, or null for a word no class draws.
std::unique_ptr<ParticleEffect> createEffect(const assets::EffectDef& def, const EffectContext& context);

// The air moved by the race's cars around a reference velocity, plus a steady breeze.
struct Wind {
    struct Push {
        core::Vec3 position;
        float strength = 0;
    };
    std::vector<Push> pushes;
    float time = 0;

    void set(const core::Vec3& reference, const EffectFrame& frame);
    core::Vec3 at(const core::Vec3& point) const;
};

core::Vec3 windAt(const core::Vec3& point, const core::Vec3& reference, const EffectFrame& frame);

// Textured quads in one stream mesh, filled afresh each frame and drawn with one call.
class QuadBatch {
public:
    // Quads past this many vertices are dropped, so that every index fits in 16 bits.
    static constexpr std::size_t kMostVertices = 65532;

    explicit QuadBatch(gfx::Device& device) : device_(device) {}
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void begin();
    void add(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& p2, const core::Vec3& p3,
             const std::array<std::uint8_t, 4>& colour, float uMin, float vMin, float uMax, float vMax);
    void setLastUvs(float a0, float b0, float a1, float b1, float a2, float b2, float a3, float b3);
    void addFacing(const core::Vec3& centre, float size, float angle, const core::Vec3& axisX,
                   const core::Vec3& axisY, const std::array<std::uint8_t, 4>& colour, float uMin, float vMin,
                   float uMax, float vMax);
    void draw(gfx::Device& device, gfx::DrawCall call);

    const std::vector<gfx::Vertex>& vertices() const { return vertices_; }
    std::size_t quads() const { return indices_.size() / 6; }
    unsigned mesh() const { return mesh_; }

private:
    gfx::Device& device_;
    unsigned mesh_ = 0;
    bool uploaded_ = false;
    std::vector<gfx::Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

// One picture of a sheet of `pictures` laid four to a row.
struct PictureRect {
    float uLow = 0, vLow = 0, uHigh = 1, vHigh = 1;
};
PictureRect pictureOf(int picture, int pictures);

// The largest number of particles one class keeps: all of them must fit one draw.
constexpr std::int32_t kMostParticles = static_cast<std::int32_t>(QuadBatch::kMostVertices / 4 + 1);

// A colour channel rounded to the nearest integer and kept to 0..255.
std::uint8_t roundedChannel(float value);
// The same truncated toward zero.
std::uint8_t truncatedChannel(float value);

}  // namespace scene
