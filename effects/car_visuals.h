// The visual effects that belong to a race's cars rather than to the track: shadow blobs with
// neon glow, headlight pools at night, shadows projected from the sun, skid marks, wheel smoke,
// body sparks, crash bursts, wheel dirt or spray, nitro flames and the cars' light flares.
#pragma once

#include "core/math.h"
#include "effects/effect_defs.h"
#include "effects/ground_decal.h"
#include "effects/light_flares.h"
#include "effects/particle_effect.h"
#include "effects/skid_marks.h"
#include "effects/smoke_sparks.h"
#include "effects/surface_effects.h"
#include "platform/gfx_device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {
class RaceSession;
}
namespace physics {
class CollisionMesh;
}
namespace scene {
class CarModel;
class EffectMaterials;
class TrackModel;
}  // namespace scene

namespace play {

// What the car visuals read of the race's driver: its session, one model per car (null where a
// car has none) and the model that stands for every car without one. The effects sit below the
// race presentation, so the driver hands these over instead of being included here.
struct RaceCars {
    game::RaceSession* session = nullptr;
    std::vector<scene::CarModel*> models;
    scene::CarModel* playerModel = nullptr;
};

class CarVisuals {
public:
    struct Shared {
        gfx::Device* device = nullptr;
        std::string gameFolder;
        const scene::TrackModel* track = nullptr;  // may be null: a day track without puddles or lighting
        scene::EffectMaterials* materials = nullptr;
        const assets::EffectDefs* defs = nullptr;
        scene::LightFlares* flares = nullptr;
        const physics::CollisionMesh* collision = nullptr;
    };
    struct WheelSmoke {
        std::unique_ptr<scene::ParticleEffect> road;
        std::unique_ptr<scene::ParticleEffect> offRoad;
    };
    struct CarSparks {
        std::unique_ptr<scene::ParticleEffect> chassisSparks, chassisSmoke, explodeSparks, explodeSmoke, flakes;
        std::array<std::unique_ptr<scene::ParticleEffect>, 4> wheelDirt;
        std::array<std::unique_ptr<scene::ParticleEffect>, 2> nitro;
        std::array<float, 4> dirtLevel{};
        float nitroLevel = 0;
        float nitroRamp = 0;
        std::array<core::Mat4, 2> flames{};
        std::array<bool, 2> flameShown{};
        std::array<float, 2> flameRandom{};
        float flameTimer = 1;
        core::Vec3 impactLocal;
        std::int32_t impactCount = 0;

        CarSparks() {
            for (auto& flame : flames)
                flame.m.fill(0);
        }
        CarSparks(CarSparks&&) = default;
        CarSparks& operator=(CarSparks&&) = default;
    };
    struct CarFlare {
        scene::CarModel* model = nullptr;
        std::size_t node = 0;
        std::uint64_t handle = 0;
    };

    // `driver` may be null (then only the car flares are made); `models` holds one model per car
    // or, without a driver, the single model the view shows; `wet` is the weather preset's; `seed`
    // the race set-up's index.
    CarVisuals(const Shared& shared, const RaceCars* driver, std::vector<scene::CarModel*> models, bool wet,
               std::uint32_t seed);
    ~CarVisuals();
    CarVisuals(const CarVisuals&) = delete;
    CarVisuals& operator=(const CarVisuals&) = delete;

    scene::GroundDecal::Query groundQuery() const;
    core::Vec3 drawnShift(int car) const;
    std::vector<bool> crashBursts() const;
    float puddleAt(const core::Vec3& position) const;
    float spray(int car) const;

    void update(float dt, float wetness);
    void laySkidMarks();
    void driveWheelSmoke(float wetness);
    void driveSparks(float dt, float wetness);
    void placeFlares();
    void drawOnGround(gfx::Device& device, const core::Vec3& eye);
    void drawGroundDecals(gfx::Device& device);
    void drawParticles(gfx::Device& device, const scene::EffectFrame& frame);
    void renderShadows(const core::Vec3& eye, bool wide);

    std::vector<std::unique_ptr<scene::ProjectedShadow>> shadows;
    bool shadowsOn = true;
    std::int32_t skippedCar = -1;
    gfx::Device* device = nullptr;
    std::string gameFolder;
    const scene::TrackModel* track = nullptr;
    scene::EffectMaterials* materials = nullptr;
    const assets::EffectDefs* defs = nullptr;
    scene::LightFlares* flares = nullptr;
    const physics::CollisionMesh* collision = nullptr;
    const RaceCars* driver = nullptr;
    std::vector<scene::CarModel*> models;
    bool wet = false;
    std::vector<assets::SurfaceEffects> surfaces;
    std::vector<std::unique_ptr<scene::GroundDecal>> decals;
    std::vector<std::array<float, 3>> neonColours;
    std::vector<std::unique_ptr<scene::GroundDecal>> headlightDecals;
    std::vector<std::unique_ptr<scene::SkidMarks>> skidMarks;
    std::unique_ptr<scene::SkidMarkRenderer> skidRenderer;
    std::vector<std::array<WheelSmoke, 4>> wheelSmoke;
    std::vector<CarSparks> sparks;
    std::uint32_t seed = 1;
    std::vector<CarFlare> carFlares;

private:
    int carCount() const;
    scene::CarModel* modelOf(int car) const;
    bool night() const;
    scene::EffectContext context() const;
    void makeDecals(std::uint32_t raceSeed);
    void makeSkidMarks(std::uint32_t raceSeed);
    void makeWheelSmoke();
    void makeSparks();
    void makeFlares();
    float puddleFactor(const core::Vec3& position) const;
    // The nitro flames of every shown exhaust, shaped by this frame's flame matrices.
    void drawFlames(gfx::Device& device);
};

}  // namespace play
