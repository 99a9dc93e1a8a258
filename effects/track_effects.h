// The effect scene of one race: the effect materials and definitions of the race's weather, the
// track's light flares, the weather's effects around the camera and drops on the screen, the
// effects placed on the track with the scattered leaves along the racing line, and the cars'
// visuals; built once when the race is set up and drawn every frame after the track and the cars.
#pragma once

#include "core/math.h"
#include "effects/car_visuals.h"
#include "effects/effect_defs.h"
#include "effects/effect_materials.h"
#include "effects/light_flares.h"
#include "effects/particle_effect.h"
#include "effects/weather.h"
#include "effects/weather_particles.h"
#include "platform/gfx_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace play {

class TrackEffects {
public:
    // A moving placement followed by a flare of the light flares or an entry of the placed effects.
    struct Follow {
        std::uint64_t target = 0;
        std::uint64_t placement = 0;  // index into the track model's placed flares or placed effects
    };
    // The race camera of one frame.
    struct View {
        core::Vec3 eye;
        core::Mat4 view;  // rows 0 to 2: the camera's right, up and depth axes in world space
        float fovX = 1;   // radians
        float width = 0, height = 0;
        bool inTunnel = false;
    };

    // `collision` and `driver` may be null; `models` holds one model per car, or the player's own
    // model alone without a driver; `seed` is the race set-up's index.
    TrackEffects(gfx::Device& device, const std::string& gameFolder, const std::string& trackName,
                 const scene::TrackModel& track, const game::WeatherPreset& preset,
                 const physics::CollisionMesh* collision, const RaceCars* driver,
                 std::vector<scene::CarModel*> models, int seed, bool allowGroundRush);
    ~TrackEffects();
    TrackEffects(const TrackEffects&) = delete;
    TrackEffects& operator=(const TrackEffects&) = delete;

    // Loads the weather's definitions and makes the camera, placed and scattered effects.
    void createEffects(const std::string& trackName, const game::WeatherPreset& preset, int seed,
                       bool allowGroundRush);
    // One frame: `frameTime` 0 while paused, `simulatedTime` the race's steps times 1/60, the last
    // two from the weather (0 without weather).
    void draw(gfx::Device& target, const View& view, float frameTime, float simulatedTime, float rainIntensity,
              float roadWetness);
    // The screen drops' intensity outside tunnels: the rain, and the spray of the car the player
    // follows in its slipstream.
    float screenDropsIntensity(float rainIntensity, float roadWetness) const;
    // The flares' streaks on the wet road, drawn into the puddle mirror.
    void drawStreaks(const View& view);

    gfx::Device& device;
    std::string gameFolder;
    const scene::TrackModel& track;
    const physics::CollisionMesh* collision = nullptr;
    const RaceCars* driver = nullptr;
    std::unique_ptr<scene::EffectMaterials> materials;
    assets::EffectDefs defs;
    std::vector<std::unique_ptr<scene::ParticleEffect>> cameraEffects;
    std::unique_ptr<scene::ScreenDrops> screenDrops;
    std::vector<std::unique_ptr<scene::ParticleEffect>> placedEffects;  // the track's first, then leaves
    std::size_t placedCount = 0;
    bool allEffects = true;  // whether the scattered leaves are drawn
    std::vector<Follow> flareFollows;
    std::vector<Follow> effectFollows;
    std::unique_ptr<scene::LightFlares> lightFlares;
    std::unique_ptr<CarVisuals> carVisuals;

private:
    scene::EffectContext context(bool allowGroundRush, float detail) const;
    void scatterLeaves(const std::string& trackName, int seed, const scene::EffectContext& effectContext);
};

}  // namespace play
