/*
 * Owns a race's visual effects and runs them in a fixed order each frame. The constructor builds
 * the materials first, then the flares, the effect definitions with the camera and placed effects,
 * and last the car visuals that share them. Each draw first moves what follows moving placements
 * and updates the cars, then fills one frame record that the particle effects read. Ground marks
 * are drawn before particles, and the drops on the screen come last. Collision queries reach the
 * effects as callbacks, which report no hit when there is no mesh.
 */
#include "effects/track_effects.h"

#include "core/log.h"
#include "core/text.h"
#include "core/timing.h"
#include "effects/post_effects.h"
#include "effects/smoke_sparks.h"
#include "race/collision_mesh.h"
#include "race/minimal_random.h"
#include "race/race_session.h"
#include "scene/track_model.h"

#include <algorithm>
#include <cmath>

namespace play {
namespace {

// The leaves' generator starts from the race's seed times this prime, so that each race set-up
// scatters its own pattern.
constexpr std::uint32_t kLeavesSeedFactor = 104729;
// About three points of the racing line in ten get leaves.
constexpr float kLeavesShare = 0.3f;

core::Vec3 row(const core::Mat4& m, int r) { return {m.at(r, 0), m.at(r, 1), m.at(r, 2)}; }

// The timing sections of a frame's effects, named once, in the order a frame runs them.
void nameSections() {
    // The initialiser of a static local runs once, so later frames pay only for the check.
    [[maybe_unused]] static const bool named = [] {
        for (const char* name : {"effects: cars' update", "effects: on the ground (draws)",
                                 "effects: particles (update + draws)", "effects: cars' particles (update + draws)",
                                 "effects: sun and flares"})
            core::section(name);
        return true;
    }();
}

}  // namespace

TrackEffects::TrackEffects(gfx::Device& targetDevice, const std::string& folder, const std::string& trackName,
                           const scene::TrackModel& trackModel, const game::WeatherPreset& preset,
                           const physics::CollisionMesh* mesh, const RaceCars* raceDriver,
                           std::vector<scene::CarModel*> models, int seed, bool allowGroundRush)
    : device(targetDevice), gameFolder(folder), track(trackModel), collision(mesh), driver(raceDriver) {
    // The materials come first because the flares and the effect context both take them.
    materials = std::make_unique<scene::EffectMaterials>(device, gameFolder);
    lightFlares = std::make_unique<scene::LightFlares>(device, *materials);
    for (std::size_t i = 0; i < track.placedFlares.size(); ++i) {
        const auto& placed = track.placedFlares[i];
        const std::uint64_t index = lightFlares->add(placed.flare, placed.transform);
        // Only moving flares are recorded, as a pair of flare index and placement index, so that
        // draw need not touch the fixed ones.
        if (placed.moving)
            flareFollows.push_back({index, i});
    }
    // This fills defs, whose address is handed to the car visuals below.
    createEffects(trackName, preset, seed, allowGroundRush);
    CarVisuals::Shared shared;
    shared.device = &device;
    shared.gameFolder = gameFolder;
    shared.track = &track;
    shared.materials = materials.get();
    shared.defs = &defs;
    shared.flares = lightFlares.get();
    shared.collision = collision;
    carVisuals = std::make_unique<CarVisuals>(shared, driver, std::move(models), preset.wet,
                                              static_cast<std::uint32_t>(std::max(seed, 1)));
}

// The car visuals and the light flares go before the materials they draw with.
TrackEffects::~TrackEffects() = default;

// Packs what an effect may ask of its surroundings, so that effects need not know the track or
// mesh types.
scene::EffectContext TrackEffects::context(bool allowGroundRush, float detail) const {
    scene::EffectContext out;
    out.device = &device;
    out.materials = materials.get();
    // The callbacks capture this local pointer and not the object itself, so they stay valid as
    // long as the mesh does.
    const physics::CollisionMesh* mesh = collision;
    out.groundHeight = [mesh](float x, float z, float top, float& height) {
        return mesh && mesh->groundHeight(x, z, top, height, 2000000.0f);
    };
    out.groundSurface = [mesh](float x, float z, float top, float& height, int& surface) {
        if (!mesh)
            return false;
        const float origin[3] = {x, top, z};
        const float down[3] = {0, -1, 0};
        physics::RayHit hit;
        // The ray is long enough to reach as far below zero as it starts above it: from a top of
        // 1000000 it runs 2000001 units down.
        if (!mesh->raycast(origin, down, 2.0f * std::fabs(top) + 1.0f, hit))
            return false;
        height = hit.point.y;
        surface = static_cast<int>(mesh->surface(hit.surface).kind);
        return true;
    };
    out.wallHit = [mesh](const core::Vec3& from, const core::Vec3& to, core::Vec3& point) {
        if (!mesh)
            return false;
        const float start[3] = {from.x, from.y, from.z};
        const float end[3] = {to.x, to.y, to.z};
        physics::RayHit hit;
        if (!mesh->raycastWalls(start, end, hit))
            return false;
        point = hit.point;
        return true;
    };
    // A track without a map yields null, which effects must be ready for.
    out.byteMap = track.surfaceMap ? &*track.surfaceMap : nullptr;
    out.night = track.night;
    out.allowGroundRush = allowGroundRush;
    out.detail = detail;
    return out;
}

// Loads the definitions before anything looks them up, then creates the camera effects, the placed
// effects and the leaves, in that order.
void TrackEffects::createEffects(const std::string& trackName, const game::WeatherPreset& preset, int seed,
                                 bool allowGroundRush) {
    const float detail = targetLimits().effectDetail;
    defs = scene::loadEffectDefs(gameFolder, preset.effects, detail);
    const scene::EffectContext effectContext = context(allowGroundRush, detail);

    // Camera effects exist only when there are race cars to drive them; placed effects are created
    // either way.
    if (driver) {
        int groundRush = 0;
        for (const std::string& name : preset.cameraEffects) {
            const assets::EffectDef* def = defs.find(name);
            if (!def) {
                core::log(2, "weather " + preset.name + ": no effect " + name);
                continue;
            }
            // Screen drops are kept apart from the other camera effects because they are drawn
            // last and have an intensity of their own.
            if (def->className == "SMEAR") {
                screenDrops = std::make_unique<scene::ScreenDrops>(*def, effectContext);
                continue;
            }
            auto effect = scene::createEffect(*def, effectContext);
            if (!effect)
                continue;
            // Ground-rush effects are numbered in the order in which the weather names them, and
            // the number selects the ground each one shows on: the first gets group 0, the second
            // group 1.
            if (auto* rush = dynamic_cast<scene::GroundRushEffect*>(effect.get()))
                rush->group = groundRush++;
            cameraEffects.push_back(std::move(effect));
        }
    }

    for (std::size_t i = 0; i < track.placedEffects.size(); ++i) {
        const auto& placed = track.placedEffects[i];
        const assets::EffectDef* def = defs.find(placed.name);
        if (!def || def->numPoints <= 0)
            continue;
        auto effect = scene::createEffect(*def, effectContext);
        if (!effect)
            continue;
        // Position and velocity are set before the amount, since a spark effect derives its drift
        // from the velocity inside setAmount.
        effect->position = placed.transform.translation();
        effect->velocity = {};
        effect->setAmount(1);
        // The size before the push is the index the effect is about to get, so this must stay
        // ahead of the push_back.
        if (placed.moving)
            effectFollows.push_back({placedEffects.size(), i});
        placedEffects.push_back(std::move(effect));
    }
    // Taken before the leaves are added, so that draw can leave them out by stopping at this
    // count.
    placedCount = placedEffects.size();
    scatterLeaves(trackName, seed, effectContext);
}

// Does nothing unless the track has an entry, the entry names an effect of class LEAVES, and the
// racing line has points.
void TrackEffects::scatterLeaves(const std::string& trackName, int seed, const scene::EffectContext& effectContext) {
    const auto byTrack = assets::readByTrack("scattered-effects.toml");
    const auto entry = byTrack.find(core::toLower(trackName));
    if (entry == byTrack.end())
        return;
    const assets::EffectDef* def = defs.find(entry->second);
    if (!def || def->className != "LEAVES")
        return;
    const auto line = track.spline.lines.find("FAST");
    if (line == track.spline.lines.end() || line->second.empty())
        return;
    // The product is formed in 64 bits because it soon outgrows 32: seed 50000 gives 5236450000,
    // which the remainder brings to 941482706. Seeds below 1 count as 1.
    std::uint32_t state = static_cast<std::uint32_t>(
        (std::uint64_t{static_cast<std::uint32_t>(std::max(seed, 1))} * kLeavesSeedFactor) % 2147483647u);
    // Seed 2147483647 leaves a remainder of zero, a state that a purely multiplicative generator
    // never gets out of.
    if (state == 0)
        state = 1;
    for (const assets::SplinePoint& point : line->second) {
        // One number is drawn for every point, kept or not, so the same seed picks the same
        // points.
        if (game::nextMinimalUnit(state) >= kLeavesShare)
            continue;
        auto leaves = std::make_unique<scene::LeavesEffect>(*def, effectContext);
        leaves->position = {point.x, point.y, point.z};
        leaves->velocity = {};
        // The leaves are laid out around the position, which therefore has to be set first.
        leaves->placeAll();
        placedEffects.push_back(std::move(leaves));
    }
}

void TrackEffects::draw(gfx::Device& target, const View& view, float frameTime, float simulatedTime,
                        float rainIntensity, float roadWetness) {
    nameSections();
    // Runs before any drawing, so that flares and effects on moving placements appear where those
    // are in this frame.
    for (const Follow& follow : flareFollows)
        lightFlares->place(follow.target, track.placedFlares[follow.placement].transform);
    for (const Follow& follow : effectFollows) {
        auto& effect = *placedEffects[follow.target];
        effect.position = track.placedEffects[follow.placement].transform.translation();
        effect.velocity = {};
    }

    carVisuals->update(frameTime, roadWetness);
    carVisuals->drawOnGround(target, view.eye);

    scene::EffectFrame frame;
    frame.dt = frameTime;
    frame.time = simulatedTime;
    frame.eye = view.eye;
    frame.right = row(view.view, 0);
    frame.up = row(view.view, 1);
    frame.forward = row(view.view, 2);
    const auto& lit = track.litColourLevels;
    const auto& shade = track.shadeColourLevels;
    frame.lightColour = {lit[0], lit[1], lit[2]};
    frame.shadeColour = {shade[0], shade[1], shade[2]};
    // Without a session the list of cars stays empty. Positions are passed on unchanged but
    // velocities are multiplied by 100, so 30 becomes 3000.
    if (driver && driver->session)
        for (const auto& car : driver->session->cars)
            frame.cars.push_back({car.vehicle->placement().translation(), car.vehicle->velocity() * 100.0f});

    for (auto& effect : cameraEffects) {
        effect->position = view.eye;
        effect->velocity = {};
        // In a tunnel the amount drops to zero, but the effect is still drawn, so that what it has
        // already started can run on.
        effect->setAmount(view.inTunnel ? 0.0f : rainIntensity);
        effect->draw(target, frame);
    }
    const std::size_t drawn = allEffects ? placedEffects.size() : placedCount;
    for (std::size_t i = 0; i < drawn; ++i)
        placedEffects[i]->draw(target, frame);

    carVisuals->drawParticles(target, frame);
    track.drawSun(target);
    lightFlares->draw(view.eye, frame.right, frame.up, std::sin(view.fovX));

    if (screenDrops) {
        // Only the drops get a screen size; the effects drawn earlier see the frame without it.
        frame.screenSize = {view.width, view.height};
        screenDrops->intensity = view.inTunnel ? 0.0f : screenDropsIntensity(rainIntensity, roadWetness);
        screenDrops->draw(target, frame);
    }
}

// Adds the spray of the car whose slipstream the player is in to a fifth of the rain. With rain
// 0.5, spray 1, gap 0.25 and wetness 1 this is 0.1 + 0.6 = 0.7. Without a session, a valid player
// or a car ahead, only the rain counts.
float TrackEffects::screenDropsIntensity(float rainIntensity, float roadWetness) const {
    float intensity = 0.2f * rainIntensity;
    if (!driver || !driver->session)
        return intensity;
    const auto& session = *driver->session;
    const int player = session.playerIndex();
    if (player < 0 || static_cast<std::size_t>(player) >= session.cars.size())
        return intensity;
    const auto& car = session.cars[static_cast<std::size_t>(player)];
    if (car.slipstreamCar < 0)
        return intensity;
    return intensity + carVisuals->spray(car.slipstreamCar) * (1.0f - car.slipstreamGap) * roadWetness * 0.8f;
}

// A separate pass that moves nothing itself: flares that follow placements stand where draw last
// put them.
void TrackEffects::drawStreaks(const View& view) {
    const physics::CollisionMesh* mesh = collision;
    lightFlares->drawStreaks(view.eye, row(view.view, 0), row(view.view, 1),
                             [mesh](float x, float z, float top, float& height) {
                                 return mesh && mesh->groundHeight(x, z, top, height, 100000.0f);
                             });
}

}  // namespace play
