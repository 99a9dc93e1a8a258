/*
 * Builds the effects that go with the cars (ground shadows and neon, skid marks, wheel smoke,
 * sparks, nitro flames, light flares) and keeps them in step with the race session. The
 * constructor fills vectors indexed by the session's car number; without a session just the flares
 * are made. After that, update copies wheel, impact and nitro state from the session into the
 * effects, and the draw methods show what it left, such as the flame matrices. renderShadows
 * prepares the projected shadows that drawGroundDecals draws, so it belongs before it in a frame.
 */
#include "effects/car_visuals.h"

#include "core/game_files.h"
#include "core/log.h"
#include "effects/effect_materials.h"
#include "gamedata/car_defs.h"
#include "gamedata/light_flare.h"
#include "race/collision_mesh.h"
#include "race/minimal_random.h"
#include "race/race_session.h"
#include "scene/car_model.h"
#include "scene/track_model.h"

#include <algorithm>
#include <cmath>

namespace play {
namespace {

// The shortest time between two new random flame sizes in driveSparks.
constexpr float kStep = 1.0f / 60.0f;

// The text of `name` inside the game folder's "scripts.dat", or none when either is missing.
std::optional<std::string> scriptText(const std::string& gameFolder, const std::string& name) {
    // A failure to open or read the archive counts as a missing text, so the cars are still built,
    // with an empty surface or neon list.
    try {
        core::GameFiles files(gameFolder);
        files.mount("scripts.dat");
        const auto bytes = files.read(name);
        if (!bytes)
            return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A record past the end and a missing key both give an empty string, so callers need one test,
// even when no surface list was loaded.
std::string valueOf(const std::vector<assets::SurfaceEffects>& surfaces, std::size_t record, const std::string& key) {
    if (record >= surfaces.size())
        return {};
    const auto it = surfaces[record].values.find(key);
    return it == surfaces[record].values.end() ? std::string() : it->second;
}

core::Vec3 placed(const core::Mat4& m, const core::Vec3& p) { return m.transformPoint(p); }

}  // namespace

CarVisuals::CarVisuals(const Shared& shared, const RaceCars* raceDriver, std::vector<scene::CarModel*> carModels,
                       bool wetRace, std::uint32_t raceSeed)
    : device(shared.device), gameFolder(shared.gameFolder), track(shared.track), materials(shared.materials),
      defs(shared.defs), flares(shared.flares), collision(shared.collision), driver(raceDriver),
      models(std::move(carModels)), wet(wetRace) {
    // The list has to be filled before the make methods run: wheel smoke and sparks take their
    // effect names from it, and the skid marks keep a pointer to it.
    if (auto text = scriptText(gameFolder, "surfaceeffects.txt"))
        surfaces = assets::parseSurfaceEffects(*text);
    if (driver && driver->session) {
        makeDecals(raceSeed);
        if (!wet)
            makeSkidMarks(raceSeed);
        makeWheelSmoke();
        makeSparks();
    }
    makeFlares();
}

// The car flares stay in the light flares object, which the effect scene destroys after this.
CarVisuals::~CarVisuals() = default;

int CarVisuals::carCount() const {
    return driver && driver->session ? static_cast<int>(driver->session->cars.size()) : 0;
}

// Looks in this object's own models, then in the driver's list, and falls back to the player's
// model. An index without a model of its own can therefore give the player's car; null comes back
// when there is no driver or no player model.
scene::CarModel* CarVisuals::modelOf(int car) const {
    if (car >= 0 && static_cast<std::size_t>(car) < models.size() && models[static_cast<std::size_t>(car)])
        return models[static_cast<std::size_t>(car)];
    if (driver && car >= 0 && static_cast<std::size_t>(car) < driver->models.size() &&
        driver->models[static_cast<std::size_t>(car)])
        return driver->models[static_cast<std::size_t>(car)];
    return driver ? driver->playerModel : nullptr;
}

bool CarVisuals::night() const { return track && track->night; }

scene::EffectContext CarVisuals::context() const {
    scene::EffectContext out;
    out.device = device;
    out.materials = materials;
    const physics::CollisionMesh* mesh = collision;
    // The function captures the mesh pointer, not this object, so the mesh must outlive the
    // effects made with it. Without a mesh it reports no ground.
    out.groundHeight = [mesh](float x, float z, float top, float& height) {
        return mesh && mesh->groundHeight(x, z, top, height, 100000.0f);
    };
    return out;
}

// Adds one entry per car to shadows, decals, neonColours and headlightDecals, an empty one where
// the car has no such effect. The drawing code uses one index for all four, so a skipped entry
// would shift the later cars.
void CarVisuals::makeDecals(std::uint32_t raceSeed) {
    std::vector<assets::Rgb> neonList;
    if (auto text = scriptText(gameFolder, "cardefs.txt"))
        neonList = assets::parseNeonColours(*text);

    gfx::DrawCall shadowCall;
    shadowCall.albedo = materials->texture("gen_shadow", shadowCall.albedoSampler);
    shadowCall.blend = gfx::Blend;
    shadowCall.shading = gfx::Unlit;
    gfx::DrawCall neonCall = shadowCall;
    neonCall.albedo = materials->texture("gen_neon", neonCall.albedoSampler);
    neonCall.blend = gfx::AlphaAdd;

    // Zero counts as seed 1, and the product is taken in 64 bits so it cannot overflow before the
    // remainder. Seed 300000 gives 2375700000, which leaves 228216353; seed 2147483647 leaves 0
    // and is raised to 1 below.
    std::uint32_t state = static_cast<std::uint32_t>((std::uint64_t{std::max<std::uint32_t>(raceSeed, 1)} * 7919u) %
                                                     2147483647u);
    if (state == 0)
        state = 1;
    const int player = driver->session->playerIndex();
    for (int i = 0; i < carCount(); ++i) {
        scene::CarModel* model = modelOf(i);
        if (!model) {
            shadows.emplace_back();
            decals.emplace_back();
            neonColours.push_back({0, 0, 0});
            headlightDecals.emplace_back();
            continue;
        }
        // A car with a look follows it. Without one, the player's car gets no neon and the others
        // get it when the list has colours; that test also keeps the remainder by the list size
        // below from dividing by zero.
        const bool hasNeon = model->look ? model->look->neonShown : (i != player && !neonList.empty());
        gfx::DrawCall carNeon = neonCall;
        if (!hasNeon)
            carNeon.albedo = 0;
        // Projected shadows need silhouettes and daylight. At night the slot stays empty and the
        // car has just the decal made below.
        if (!model->silhouettes.empty() && !night())
            shadows.push_back(std::make_unique<scene::ProjectedShadow>(*device));
        else
            shadows.emplace_back();
        const core::Vec3 min = model->modelMin, max = model->modelMax;
        decals.push_back(std::make_unique<scene::GroundDecal>(
            *device, scene::GroundDecal::shadowFootprint(min, max), shadowCall, carNeon, false));
        if (model->look) {
            // The look's channels are scaled by 255 here, while colours from the list are stored
            // as they are.
            const auto& c = model->look->neonColour;
            neonColours.push_back({c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f});
        } else if (hasNeon) {
            // Cars without a look take their colours from one random sequence in car order, so a
            // change in the order or number of draws changes the colours of later cars for the
            // same race seed.
            const auto& c = neonList[game::nextMinimal(state) % neonList.size()];
            neonColours.push_back({c[0], c[1], c[2]});
        } else {
            neonColours.push_back({0, 0, 0});
        }
        if (night()) {
            gfx::DrawCall headlightCall = neonCall;
            headlightCall.albedo = materials->texture("headlight_b", headlightCall.albedoSampler);
            headlightDecals.push_back(std::make_unique<scene::GroundDecal>(
                *device, scene::GroundDecal::headlightFootprint(min, max), gfx::DrawCall{}, headlightCall, true));
        } else {
            headlightDecals.emplace_back();
        }
    }
}

void CarVisuals::makeSkidMarks(std::uint32_t raceSeed) {
    const assets::EffectDef* tracks = defs ? defs->find("tracks_tarmac") : nullptr;
    // The tarmac definition is the base for the skid marks of the whole race, so without it none
    // are made, whatever the other surfaces name.
    if (!tracks || tracks->className != "TRACKS") {
        core::log(2, "no tracks_tarmac effect: no skid marks");
        return;
    }
    const auto* effectDefs = defs;
    // The lookup keeps pointers to this object's surface list and to the effect definitions; both
    // must stay in place while the skid marks can call it. It answers null for a surface out of
    // range, one without a TRACKS entry, or one whose effect has another class.
    const auto* surfaceList = &surfaces;
    scene::SkidMarks::SurfaceDef lookup = [effectDefs, surfaceList](std::int32_t surface) -> const assets::EffectDef* {
        if (surface < 0 || static_cast<std::size_t>(surface) >= surfaceList->size())
            return nullptr;
        const auto& values = (*surfaceList)[static_cast<std::size_t>(surface)].values;
        const auto it = values.find("TRACKS");
        if (it == values.end())
            return nullptr;
        const assets::EffectDef* def = effectDefs->find(it->second);
        return def && def->className == "TRACKS" ? def : nullptr;
    };
    const int cars = carCount();
    // The car number is added to the scaled race seed so that cars do not share a random sequence:
    // race seed 10 gives car 0 the seed 310 and car 2 the seed 312.
    for (int i = 0; i < cars; ++i)
        skidMarks.push_back(std::make_unique<scene::SkidMarks>(*tracks, lookup, cars,
                                                               raceSeed * 31u + static_cast<std::uint32_t>(i)));
    skidRenderer = std::make_unique<scene::SkidMarkRenderer>(*device, *materials);
}

void CarVisuals::makeWheelSmoke() {
    // Dry races read surface records 0 for the road and 1 beside it; wet races read records 3 and
    // 4.
    const std::size_t g = wet ? 3 : 0;
    const assets::EffectDef* road = nullptr;
    const assets::EffectDef* offRoad = nullptr;
    if (defs) {
        if (auto name = valueOf(surfaces, g, "SKID"); !name.empty())
            road = defs->find(name);
        if (auto name = valueOf(surfaces, g + 1, "SKID"); !name.empty())
            offRoad = defs->find(name);
    }
    const auto ctx = context();
    // A missing definition gives a null effect, which driveWheelSmoke and drawParticles step over.
    // A new effect starts at amount zero until the first update sets it.
    auto make = [&ctx](const assets::EffectDef* def) {
        std::unique_ptr<scene::ParticleEffect> effect = def ? scene::createEffect(*def, ctx) : nullptr;
        if (effect)
            effect->setAmount(0);
        return effect;
    };
    for (int i = 0; i < carCount(); ++i) {
        std::array<WheelSmoke, 4> wheels;
        for (auto& wheel : wheels) {
            wheel.road = make(road);
            wheel.offRoad = make(offRoad);
        }
        wheelSmoke.push_back(std::move(wheels));
    }
}

void CarVisuals::makeSparks() {
    const auto ctx = context();
    // Accepts definitions of the SPARKS class and gives null for others, so a slot in the car's
    // record may be empty and is tested before use.
    auto make = [&](const std::string& name) -> std::unique_ptr<scene::ParticleEffect> {
        const assets::EffectDef* def = defs ? defs->find(name) : nullptr;
        if (!def || def->className != "SPARKS")
            return nullptr;
        auto effect = std::make_unique<scene::SparksEffect>(*def, ctx);
        effect->setAmount(0);
        return effect;
    };
    // The effect names come from surface record 0, with fixed names in their place when the record
    // or key is missing.
    std::string chassis = valueOf(surfaces, 0, "SPARKS");
    if (chassis.empty())
        chassis = "chassis_sparks";
    std::string flakes = valueOf(surfaces, 0, "FLAKES");
    if (flakes.empty())
        flakes = "chassis_flakes";
    for (int i = 0; i < carCount(); ++i) {
        CarSparks car;
        car.chassisSparks = make(chassis);
        car.chassisSmoke = make("chassis_smoke");
        car.explodeSparks = make("explode_sparks");
        car.explodeSmoke = make("explode_smoke");
        car.flakes = make(flakes);
        for (auto& dirt : car.wheelDirt)
            dirt = make(wet ? "wheel_spray" : "wheel_sand");
        if (scene::CarModel* model = modelOf(i)) {
            // Nitro is made just for the exhausts the model has, so a null nitro slot later also
            // stands for a missing exhaust.
            const std::array<bool, 2> exhausts{model->exhaustS.has_value(), model->exhaustO.has_value()};
            // The nitro sparks take the car's flame colour, never darker than 96 in any channel.
            std::array<float, 4> start{};
            for (std::size_t c = 0; c < 3; ++c)
                start[c] = std::max(96.0f, std::trunc(model->nitroFlameColour[c] * 255.0f));
            start[3] = 191;
            // The end colour repeats the raised start colour and differs in its last value, which
            // goes from 191 to 0. A flame channel of 0.5 becomes 127 in both; one of 0.2 is raised
            // to 96.
            const std::array<float, 4> end{start[0], start[1], start[2], 0};
            for (std::size_t k = 0; k < 2; ++k) {
                if (!exhausts[k])
                    continue;
                car.nitro[k] = make("nitro");
                if (auto* nitro = dynamic_cast<scene::SparksEffect*>(car.nitro[k].get()))
                    nitro->setColours(start, end);
            }
        }
        sparks.push_back(std::move(car));
    }
}

void CarVisuals::makeFlares() {
    if (!flares)
        return;
    std::vector<scene::CarModel*> seen;
    // Without a session carCount is 0, so the loop runs over the given models directly and skips
    // null entries; this way a car shown outside a race has its flares too.
    const int cars = driver && driver->session ? carCount() : static_cast<int>(models.size());
    for (int i = 0; i < cars; ++i) {
        scene::CarModel* model = driver && driver->session ? modelOf(i) : models[static_cast<std::size_t>(i)];
        if (!model)
            continue;
        for (std::size_t n = 0; n < model->flareNodes.size(); ++n) {
            const auto desc = assets::parseLightFlare(model->flareNodes[n].properties, wet);
            if (!desc)
                continue;
            const auto handle = flares->add(*desc, model->placement * model->flareNodes[n].transform);
            // Model, node number and handle are kept together so that placeFlares can find the
            // moving node of a flare again.
            carFlares.push_back({model, n, handle});
        }
    }
}

scene::GroundDecal::Query CarVisuals::groundQuery() const {
    const physics::CollisionMesh* mesh = collision;
    // Turns the ground triangles the mesh gathers for a rectangle into corner points plus the
    // vertical part of the normal. The walls gathered with them are dropped. Without a mesh the
    // output is left as it was.
    return [mesh](float minX, float minZ, float maxX, float maxZ, std::vector<scene::GroundDecal::Triangle>& out) {
        if (!mesh)
            return;
        std::vector<std::uint32_t> triangles, walls;
        mesh->gather(minX, minZ, maxX, maxZ, triangles, walls);
        for (const auto index : triangles) {
            const auto& t = mesh->triangles[index];
            const auto vertex = [mesh](std::uint32_t v) {
                const auto& p = mesh->vertices[v];
                return core::Vec3{p[0], p[1], p[2]};
            };
            out.push_back({vertex(t.a), vertex(t.b), vertex(t.c), t.normal[1]});
        }
    };
}

// The offset from the car's physics placement to where it is drawn. Wheel positions come from the
// physics, so skid marks and smoke add this to line up with the visible car. Needs a session and a
// valid car index; neither is checked here.
core::Vec3 CarVisuals::drawnShift(int car) const {
    const auto& session = *driver->session;
    return session.drawnPlacement(car).translation() -
           session.cars[static_cast<std::size_t>(car)].vehicle->placement().translation();
}

// One entry per car in car order, false for a car without burst sparks, so the result can be
// indexed like the cars.
std::vector<bool> CarVisuals::crashBursts() const {
    std::vector<bool> out;
    for (const auto& car : sparks) {
        const auto* burst = dynamic_cast<const scene::SparksEffect*>(car.explodeSparks.get());
        out.push_back(burst && burst->active);
    }
    return out;
}

float CarVisuals::puddleAt(const core::Vec3& position) const {
    return track && track->puddleMap ? track->puddleMap->sample(position.x, position.z) : 0.0f;
}

// The small base keeps some spray on a wet road outside puddles: a map value of 0 gives 0.05 *
// 0.04 = 0.002, the same as having no map, and a value of 1 gives 0.042.
float CarVisuals::puddleFactor(const core::Vec3& position) const {
    return track && track->puddleMap ? (puddleAt(position) + 0.05f) * 0.04f : 0.002f;
}

// The mean of the four wheels' dirt levels, each cut to 0 to 1 first because a wet level can pass
// 1. Levels 1.3, 0.5, 0 and 0 give 1.5 * 0.25 = 0.375. A car out of range gives 0.
float CarVisuals::spray(int car) const {
    if (car < 0 || static_cast<std::size_t>(car) >= sparks.size())
        return 0;
    float sum = 0;
    for (const float level : sparks[static_cast<std::size_t>(car)].dirtLevel)
        sum += std::clamp(level, 0.0f, 1.0f);
    return sum * 0.25f;
}

// The flares are placed even without a session, since they follow the models and not the race.
void CarVisuals::update(float dt, float wetness) {
    if (driver && driver->session) {
        laySkidMarks();
        driveWheelSmoke(wetness);
        driveSparks(dt, wetness);
    }
    placeFlares();
}

void CarVisuals::laySkidMarks() {
    const auto& session = *driver->session;
    for (std::size_t i = 0; i < skidMarks.size() && i < session.cars.size(); ++i) {
        if (!skidMarks[i])
            continue;
        const auto shift = drawnShift(static_cast<int>(i));
        std::array<scene::SkidMarks::Wheel, 4> wheels;
        for (std::size_t w = 0; w < 4; ++w) {
            const auto& from = session.cars[i].effects.wheels[w];
            wheels[w] = {from.onGround, from.surface, from.position + shift, from.smoke, from.skid};
        }
        skidMarks[i]->update(wheels, true);
    }
}

void CarVisuals::driveWheelSmoke(float wetness) {
    if (wheelSmoke.empty())
        return;
    const auto& session = *driver->session;
    // Scales the dry smoke: a sum of knock, skid and smoke of 1.5 gives 0.6 normally, and 1.5, cut
    // to 1, while the show-off time runs.
    const float k = session.showOffTime > 0 ? 1.0f : 0.4f;
    for (std::size_t i = 0; i < wheelSmoke.size() && i < session.cars.size(); ++i) {
        const auto& car = session.cars[i];
        const auto shift = drawnShift(static_cast<int>(i));
        const auto velocity = car.vehicle->velocity();
        const float speed = velocity.length();
        for (std::size_t w = 0; w < 4; ++w) {
            const auto& wheel = car.effects.wheels[w];
            auto& smoke = wheelSmoke[i][w];
            // Surface 0 uses the road effect and other surfaces the off-road one. The unused
            // effect is set to zero even when the used one is missing, so a wheel that leaves the
            // road stops its old smoke.
            auto& active = wheel.surface == 0 ? smoke.road : smoke.offRoad;
            auto& other = wheel.surface == 0 ? smoke.offRoad : smoke.road;
            if (other)
                other->setAmount(0);
            if (!active)
                continue;
            float amount = 0;
            if (wheel.onGround) {
                // In the wet the smoke grows with water and speed: a puddle value of 1, full
                // wetness and speed 20 give 0.042 * 20 = 0.84, against 0.04 without a puddle.
                const float level = wet ? puddleFactor(wheel.position) * wetness * speed
                                        : (car.knockLevel + wheel.skid + wheel.smoke) * k;
                // Position and velocity change just while the wheel touches the ground; in the air
                // the amount is zero and the old place stays.
                active->position = wheel.position + shift - core::Vec3{0, 25, 0};
                active->velocity = velocity * 100.0f;
                amount = std::clamp(level, 0.0f, 1.0f);
            }
            active->setAmount(amount);
        }
    }
}

void CarVisuals::driveSparks(float dt, float wetness) {
    const auto& session = *driver->session;
    for (std::size_t i = 0; i < sparks.size() && i < session.cars.size(); ++i) {
        auto& rec = sparks[i];
        const auto& car = session.cars[i];
        const core::Mat4 d = session.drawnPlacement(static_cast<int>(i));
        const core::Vec3 t = d.translation();
        const core::Vec3 v = car.vehicle->velocity() * 100.0f;
        scene::CarModel* model = modelOf(static_cast<int>(i));

        const std::int32_t n = car.effects.impactCount;
        // A new impact is seen by its counter, not by its strength, so two equal hits in a row
        // still count as two.
        const bool changed = n != rec.impactCount;
        rec.impactCount = n;
        if (changed) {
            const core::Vec3 rel = car.effects.impactPoint * 100.0f - t;
            // Multiplies by the transposed rotation, which undoes the car's turn, to keep the hit
            // point in the car's own space. The point is carried back out with the placement in
            // each update, so sparks stay at the dent while the car moves.
            rec.impactLocal = {d.at(0, 0) * rel.x + d.at(1, 0) * rel.y + d.at(2, 0) * rel.z,
                               d.at(0, 1) * rel.x + d.at(1, 1) * rel.y + d.at(2, 1) * rel.z,
                               d.at(0, 2) * rel.x + d.at(1, 2) * rel.y + d.at(2, 2) * rel.z};
        }
        const core::Vec3 p = placed(d, rec.impactLocal);
        const float a = car.effects.impact;
        // The order differs on purpose of the counter: with a new impact setAmount runs while the
        // effect still has its old position and velocity, otherwise after both are set. Keep both
        // orders when changing this loop.
        for (auto* effect : {rec.chassisSparks.get(), rec.chassisSmoke.get()}) {
            if (!effect)
                continue;
            if (changed)
                effect->setAmount(a);
            effect->position = p;
            effect->velocity = v;
            if (!changed)
                effect->setAmount(a);
        }
        const auto* burst = dynamic_cast<const scene::SparksEffect*>(rec.explodeSparks.get());
        // A burst still running is left alone, neither moved nor given a new amount. An impact
        // during it is not made up for later, because the counter was already stored above.
        // Explosion smoke and flakes depend on the burst sparks being there.
        if (burst && !burst->active) {
            const float e = changed ? car.effects.impactScale : 0.0f;
            for (auto* effect : {rec.explodeSparks.get(), rec.explodeSmoke.get(), rec.flakes.get()}) {
                if (!effect)
                    continue;
                effect->setAmount(e);
                if (changed) {
                    effect->position = p;
                    effect->velocity = v;
                }
            }
        }

        if (model) {
            const float s = v.length();
            for (std::size_t w = 0; w < 4; ++w) {
                auto* dirt = rec.wheelDirt[w].get();
                if (!dirt)
                    continue;
                const auto& wheel = car.effects.wheels[w];
                // Falls by 3 per second, so a full level is gone after a third of a second unless
                // the code below raises it again.
                rec.dirtLevel[w] = std::max(0.0f, rec.dirtLevel[w] - 3.0f * dt);
                bool place = false;
                if (!wet) {
                    // On dry ground surface 1 raises the level, from wheel spin and car speed: a
                    // wheel speed of 10 and s of 500 give 0.1 + 0.4 = 0.5. On other surfaces it
                    // just dies away.
                    if (wheel.surface == 1)
                        rec.dirtLevel[w] = std::clamp(
                            std::fabs(car.vehicle->state.wheelSpeeds[w]) * 0.01f + s * 0.0008f, 0.0f, 1.0f);
                    place = wheel.onGround;
                } else if (wheel.onGround) {
                    // The 0.01 takes back the factor of 100 in the scene velocity, so this is the
                    // value driveWheelSmoke uses. Above 0.01 a step of 0.3 is added: 0.84 becomes
                    // 1.14, which is not cut here.
                    const float f = puddleFactor(wheel.position) * wetness * s * 0.01f;
                    if (f > 0.01f)
                        rec.dirtLevel[w] = f + 0.3f;
                    place = true;
                }
                if (place) {
                    dirt->setAmount(rec.dirtLevel[w]);
                    dirt->position = placed(d, model->wheels[w].centre - core::Vec3{0, 25, 0});
                    dirt->velocity = v;
                }
            }
        }

        // Engine speed in radians per second. The nitro level starts above 160, about 1528 rpm;
        // 3000 rpm is 314.16 and gives (314.16 - 160) * 0.002, about 0.31.
        const float omega = car.vehicle->rpm() * 2.0f * 3.14159265f / 60.0f;
        if (car.vehicle->nitroActive)
            rec.nitroLevel = std::clamp((omega - 160.0f) * 0.002f, 0.0f, 1.0f);
        rec.flameTimer += dt;
        // The value before wrapping is kept because both exhausts test it below. With frames of
        // 0.01 s the second reaches 0.02, passes the step and leaves about 0.0033; a long frame
        // still brings one new size per exhaust.
        const float timer = rec.flameTimer;
        if (timer >= kStep)
            rec.flameTimer = std::fmod(timer, kStep);

        if (!model)
            continue;
        const std::array<const std::optional<core::Mat4>*, 2> exhausts{&model->exhaustS, &model->exhaustO};
        for (std::size_t k = 0; k < 2; ++k) {
            auto* nitro = rec.nitro[k].get();
            if (!nitro)
                continue;
            // Once the level has run out, the ramp goes back to zero, so the next use of nitro
            // grows its flame from nothing again.
            if (rec.nitroLevel <= 0.005f) {
                rec.nitroRamp = 0;
                nitro->setAmount(0);
                rec.flameShown[k] = false;
                continue;
            }
            nitro->setAmount(rec.nitroLevel * rec.nitroRamp);
            const core::Mat4 exhaust = exhausts[k]->value_or(core::Mat4{});
            nitro->position = placed(d * exhaust, {0, 0, -30});
            nitro->velocity = v;
            // Raised after its use above, at 3 per second. Level and ramp belong to the car, so
            // the second exhaust works with what the first one left.
            rec.nitroRamp = std::min(1.0f, rec.nitroRamp + 3.0f * dt);
            float r = rec.flameRandom[k];
            if (timer >= kStep) {
                // Scales the generator's value to a fraction from 0 to about 1. It is held between
                // steps, so the flicker does not speed up with the frame rate.
                r = static_cast<float>(game::nextMinimal(seed) - 1) * (1.0f / 2147483648.0f);
                rec.flameRandom[k] = r;
            }
            // The width of the flame; c is that width times the cosine of 45 degrees, so the
            // matrix below scales and turns the flame at once. With r 0.5, ramp 1 and level 1, q
            // is 1.007, c about 0.712 and the length factor 0.01 + 1.5 = 1.51, negated along z.
            const float q = (2.0f * r + 0.007f) * rec.nitroRamp;
            const float c = q * 0.70710677f;
            core::Mat4 flame;
            flame.m = {c, -c, 0, 0, c, c, 0, 0, 0, 0, -rec.nitroRamp * (rec.nitroLevel * 0.01f + 3.0f * r), -35,
                       0, 0, 0, 1};
            rec.flames[k] = flame;
            rec.flameShown[k] = true;
            rec.nitroLevel -= 4.0f * dt;
        }
    }
}

void CarVisuals::placeFlares() {
    for (const auto& flare : carFlares) {
        const auto& node = flare.model->flareNodes[flare.node];
        flares->place(flare.handle, flare.model->placement * node.transform);
        // The test against 3 comes first so that a node of another kind hides its flare and does
        // not index the light states.
        flares->flares[flare.handle].shown = node.kind < 3 && flare.model->lightStates[node.kind];
    }
}

void CarVisuals::drawOnGround(gfx::Device& target, const core::Vec3& eye) {
    if (skidRenderer) {
        // The strips of all cars are gathered first and drawn in one call, ahead of the shadows
        // and neon.
        std::vector<scene::SkidRibbon> strips;
        for (const auto& marks : skidMarks)
            if (marks)
                marks->ribbons(eye, strips);
        skidRenderer->draw(strips);
    }
    drawGroundDecals(target);
}

void CarVisuals::drawGroundDecals(gfx::Device& target) {
    if (!driver || !driver->session)
        return;
    const auto& session = *driver->session;
    const auto query = groundQuery();
    for (std::size_t i = 0; i < decals.size() && i < session.cars.size(); ++i) {
        if (!decals[i] || static_cast<std::int32_t>(i) == skippedCar)
            continue;
        const core::Mat4 d = session.drawnPlacement(static_cast<int>(i));
        if (shadows[i] && shadowsOn)
            shadows[i]->draw(target);
        auto& decal = *decals[i];
        decal.update(d, query);
        if (decal.neonCall.albedo != 0) {
            const float b = night() ? 1.0f : 0.3f;
            // The middle element of the placement is 1 for an upright car and shrinks as it leans,
            // fading the neon. At 0.875 the tilt is 0.5, so a channel of 200 becomes 100 at night
            // and 30 by day; at 0.75 or less the neon is black.
            const float tilt = (1.0f - d.at(1, 1)) * 4.0f;
            const float g = tilt < 0 ? 1.0f : 1.0f - std::clamp(tilt, 0.0f, 1.0f);
            std::array<float, 4> colour{};
            for (std::size_t c = 0; c < 3; ++c)
                colour[c] = std::trunc(std::trunc(neonColours[i][c] * b) * g);
            colour[3] = 128;
            const auto& damage = session.cars[i].damage;
            // Mixes replay position and car number instead of drawing a random value, so the same
            // moment of a replay flickers the same way. A flickering neon is dark when bits 16 and
            // 17 are both clear, one of four patterns.
            const std::uint32_t flicker = (static_cast<std::uint32_t>(session.replayPosition) * 227761u) ^
                                          (static_cast<std::uint32_t>(i) * 40503u);
            if (damage.neonBroken || (damage.neonFlickering && (flicker & 0x30000u) == 0))
                colour[0] = colour[1] = colour[2] = 0;
            decal.setNeonColour(colour);
        }
        decal.draw(target);
        // Headlight decals were made at night only, so by day the slot is null and this is passed
        // over.
        if (headlightDecals[i] && !session.cars[i].damage.headlightsBroken) {
            headlightDecals[i]->update(d, query);
            headlightDecals[i]->setNeonColour({98, 96, 124, 255});
            headlightDecals[i]->draw(target);
        }
    }
}

void CarVisuals::drawParticles(gfx::Device& target, const scene::EffectFrame& frame) {
    for (auto& wheels : wheelSmoke)
        for (auto& wheel : wheels) {
            if (wheel.road)
                wheel.road->draw(target, frame);
            if (wheel.offRoad)
                wheel.offRoad->draw(target, frame);
        }
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        auto& car = sparks[i];
        for (auto* effect : {car.chassisSparks.get(), car.chassisSmoke.get(), car.explodeSparks.get(),
                             car.explodeSmoke.get(), car.flakes.get()})
            if (effect)
                effect->draw(target, frame);
        for (auto& dirt : car.wheelDirt)
            if (dirt)
                dirt->draw(target, frame);
        // The skipped car loses its nitro, and its flames in drawFlames, but its smoke, sparks and
        // wheel dirt are still drawn.
        if (static_cast<std::int32_t>(i) != skippedCar)
            for (auto& nitro : car.nitro)
                if (nitro)
                    nitro->draw(target, frame);
    }
    drawFlames(target);
}

void CarVisuals::drawFlames(gfx::Device& target) {
    if (!driver || !driver->session)
        return;
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        const scene::CarModel* model = modelOf(static_cast<int>(i));
        if (!model || static_cast<std::int32_t>(i) == skippedCar)
            continue;
        for (std::size_t k = 0; k < 2; ++k) {
            if (!sparks[i].flameShown[k])
                continue;
            for (const gfx::DrawCall& flame : model->exhaustFlames[k]) {
                gfx::DrawCall call = flame;
                // Works on a copy, so the model's own draw call keeps its matrix. The flame matrix
                // stands last and so scales the flame in its own space, before the exhaust's and
                // the car's placement apply.
                call.model = model->placement * flame.model * sparks[i].flames[k];
                target.draw(call);
            }
        }
    }
}

void CarVisuals::renderShadows(const core::Vec3& eye, bool wide) {
    if (!driver || !driver->session)
        return;
    // This also proves that the track is there before its light direction is read below.
    const bool lit = track && track->hasAtmosphere;
    const auto query = groundQuery();
    for (std::size_t i = 0; i < shadows.size(); ++i) {
        auto* shadow = shadows[i].get();
        scene::CarModel* model = modelOf(static_cast<int>(i));
        if (!shadow || !model)
            continue;
        if (lit && shadowsOn && static_cast<std::int32_t>(i) != skippedCar && shadow->inRange(*model, eye)) {
            const auto& dir = track->lighting.direction1;
            shadow->update(*model, {dir[0], dir[1], dir[2]}, 1.0f, wide, query);
        } else {
            // Clears what an earlier frame left, because drawGroundDecals still calls draw on this
            // shadow.
            shadow->indexCount = 0;
        }
    }
}

}  // namespace play
