// The dark ribbons that sliding and spinning tyres lay on the road: per car, four wheels of
// ribbons made of marks along each wheel's path, kept within the car's share of the race's
// budget; and one renderer per race that draws every car's ribbons in one draw per material.
#pragma once

#include "core/math.h"
#include "effects/effect_defs.h"
#include "platform/gfx_device.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace scene {

class EffectMaterials;

// One drawable strip: a pair of edge points at each mark.
struct SkidRibbon {
    struct Point {
        core::Vec3 edgeA;
        core::Vec3 edgeB;
        std::uint8_t alphaA = 0;
        std::uint8_t alphaB = 0;
        float u = 0;
    };
    const assets::EffectDef* def = nullptr;
    std::vector<Point> points;
};

class SkidMarks {
public:
    struct Wheel {
        bool onGround = false;
        std::int32_t surface = -1;
        core::Vec3 position;
        float smoke = 0;
        float skid = 0;
    };
    struct Mark {
        core::Vec3 position;
        std::uint8_t ownAlpha = 0;
        std::uint8_t pairAlpha = 0;
        float width = 117;
        std::uint32_t serial = 0;
    };
    struct Ribbon {
        const assets::EffectDef* def = nullptr;
        std::deque<Mark> marks;
    };
    struct Laying {
        const assets::EffectDef* current = nullptr;
        const assets::EffectDef* wanted = nullptr;
        bool switchPending = false;
        std::int32_t lastSurface = 0;
        bool laying = false;
        core::Vec3 lastPosition;
        std::array<float, 2> jitter{1, 1};
        std::deque<Ribbon> ribbons;
    };
    using SurfaceDef = std::function<const assets::EffectDef*(std::int32_t surface)>;

    SkidMarks(const assets::EffectDef& def, SurfaceDef surfaceDef, int cars, std::uint32_t seed);

    void update(const std::array<Wheel, 4>& wheels, bool allowed);
    void ribbons(const core::Vec3& eye, std::vector<SkidRibbon>& out) const;
    std::size_t points() const;
    float random01();
    void openRibbon(Laying& laying, const Mark& mark);
    void forgetOld();

    SurfaceDef surfaceDef;
    std::int64_t markWindow = 2;
    std::int64_t ribbonLimit = 1;
    std::uint32_t markCount = 0;
    std::array<Laying, 4> wheels;
    std::uint32_t seed = 1;
};

class SkidMarkRenderer {
public:
    SkidMarkRenderer(gfx::Device& device, EffectMaterials& materials) : device_(device), materials_(materials) {}
    ~SkidMarkRenderer();
    SkidMarkRenderer(const SkidMarkRenderer&) = delete;
    SkidMarkRenderer& operator=(const SkidMarkRenderer&) = delete;

    void draw(const std::vector<SkidRibbon>& strips);

private:
    gfx::Device& device_;
    EffectMaterials& materials_;
    std::vector<unsigned> meshes_;
};

}  // namespace scene
