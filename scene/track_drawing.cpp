// The per-frame side of the track model: lighting, fog, road colours, sky dome and sun from the
// route's atmosphere; the clock-driven material animation; view set-up; and the four ways the
// track is drawn (the view, a cube face, the buildings' cube and the puddle reflection).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "scene/environment_map.h"
#include "scene/track_model.h"

namespace scene {

namespace {

constexpr float kDrawingLightScale = 0.49902153f;  // 255/511
// Used for the light angles, while SkyAngle takes kDrawingDegrees. At 90 degrees the two differ by
// about 0.00005 radians, so swapping them shifts the directions slightly.
constexpr float kGameDegrees = 0.017452778f;  // the game's 3.1415 / 180
constexpr float kDrawingDegrees = 0.017453292f;
constexpr int kSkyRings = 8;
constexpr int kSkyColumns = 32;
constexpr float kSkyRadius = 5000;
constexpr float kSkyScale = 100;
constexpr float kCloudScale = 0.00005f;
constexpr float kCloudDrift = 0.015f;

using Rgb = std::array<float, 3>;

float sum(const Rgb& c) { return c[0] + c[1] + c[2]; }

std::uint8_t toByte(float value) {
    // The inner clamp keeps huge values within what lround can return; the outer one cuts to a
    // byte. 127.5 becomes 128, -3 becomes 0.
    return static_cast<std::uint8_t>(std::clamp(std::lround(std::clamp(value, -1e6f, 1e6f)), 0L, 255L));
}

// Keeps the sign of its input, so -1.25 gives -0.25. Callers wrap in double and only then narrow
// to float, so a long-running clock does not cost precision.
double fraction(double value) { return std::fmod(value, 1.0); }

core::Vec3 minus(const core::Vec3& a, const core::Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool isBlended(gfx::BlendMode mode) { return mode == gfx::Blend || mode == gfx::AlphaAdd || mode == gfx::Add; }

// Walks the draws in order, drawing a batch whole at the place of its first member: each run of
// passing members with following index ranges as one draw of the batch's call.
template <typename Test, typename Emit>
void walkDraws(const TrackModel& model, Test passes, Emit emit) {
    // Clears the per-batch flags shared through the model, so two walks over one model must not
    // overlap.
    model.batches.beginPass();
    const auto& batchOf = model.batches.batchOf;
    for (std::size_t i = 0; i < model.draws.size(); ++i) {
        // A draw past the end of batchOf, as when no batches were built, counts as unmerged.
        const int b = i < batchOf.size() ? batchOf[i] : -1;
        if (b < 0) {
            if (passes(model.draws[i])) emit(model.draws[i].call);
            continue;
        }
        auto& drawn = model.batches.drawn[static_cast<std::size_t>(b)];
        if (drawn) continue;
        // Set before any member is tested: a batch whose members all fail is not tried again at
        // its later members.
        drawn = 1;
        const auto& batch = model.batches.list[static_cast<std::size_t>(b)];
        // The batch's own call is what gets emitted. What update() writes into a merged draw's
        // call does not show here, so animated draws have to stay out of the batches.
        gfx::DrawCall run = batch.call;
        run.indexCount = 0;
        for (const auto& placed : batch.placed) {
            const bool pass = passes(model.draws[placed.draw]);
            // With ranges (0, 30), (30, 12) and (42, 6) all passing, one draw of 48 indices
            // results. If the middle one fails, the runs are 30 indices from 0 and 6 from 42.
            if (pass && run.indexCount > 0 && run.firstIndex + run.indexCount == placed.first) {
                run.indexCount += placed.count;
                continue;
            }
            if (run.indexCount > 0) emit(run);
            run.indexCount = 0;
            if (pass) {
                run.firstIndex = placed.first;
                run.indexCount = placed.count;
            }
        }
        if (run.indexCount > 0) emit(run);
    }
}

}  // namespace

// Fills the lighting, road, fog and sky values, then builds the dome and the sun from them. The
// last steps read skyAngle and direction1, so these have to be set first.
void TrackModel::loadAtmosphere(const assets::AtmosphereFile& atm) {
    hasAtmosphere = true;
    const auto scaled = [&](const std::string& key, Rgb& rgb) {
        atm.colour(key, rgb.data());
        for (float& c : rgb) c *= kDrawingLightScale;
    };
    scaled("AmbientColour", lighting.ambient);
    Rgb* colours[3] = {&lighting.colour1, &lighting.colour2, &lighting.colour3};
    Rgb* directions[3] = {&lighting.direction1, &lighting.direction2, &lighting.direction3};
    for (int i = 0; i < 3; ++i) {
        scaled("LightColour" + std::to_string(i + 1), *colours[i]);
        // The preset angles point straight down, (0, -1, 0). The first angle is the downward pitch
        // and the second the heading: 30 and 0 give (0, -0.5, 0.866).
        float a = 90, b = 0;
        atm.angles("LightDirection" + std::to_string(i + 1), a, b);
        a *= kGameDegrees;
        b *= kGameDegrees;
        *directions[i] = {std::sin(b) * std::cos(a), -std::sin(a), std::cos(b) * std::cos(a)};
    }
    // Copied before the sort below, so the alternative colours keep the file's order of lights.
    lighting.altColour1 = lighting.colour1;
    lighting.altColour2 = lighting.colour2;

    // Brightest first; light 2 takes the dimmest, light 3 none.
    Rgb ordered[3] = {lighting.colour1, lighting.colour2, lighting.colour3};
    // An insertion sort by the sum of the channels, equal sums keeping their order. Sums of 0.5,
    // 1.5 and 1 leave 1.5 as colour 1 and 0.5 as colour 2, the middle one being dropped. Only
    // colours move; the directions stay in file order.
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && sum(ordered[j]) > sum(ordered[j - 1]); --j) std::swap(ordered[j], ordered[j - 1]);
    lighting.colour1 = ordered[0];
    lighting.colour2 = ordered[2];
    lighting.colour3 = {0, 0, 0};

    // Road colours from the unscaled ambient and first light.
    Rgb ambient{}, light{};
    atm.colour("AmbientColour", ambient.data());
    atm.colour("LightColour1", light.data());
    // The sine of the first light's pitch: 1 from straight above, 0 at the horizon.
    const float s = -lighting.direction1[1];
    const bool nightKey = atm.has("Night");
    const float k = nightKey ? 0.3f : 0.6f;
    for (int c = 0; c < 3; ++c) {
        // By day, light 0.8, ambient 0.4 and s 0.5 give 0.48, or 122.4 of 255; with the Night key
        // the light drops out and 0.9 * 0.4 gives 91.8. The levels stay unrounded beside the byte
        // colours.
        const float level = nightKey ? 0.9f * ambient[c] : 0.6f * (light[c] * s + ambient[c]);
        litColourLevels[c] = 255 * level;
        litColour[c] = toByte(litColourLevels[c]);
        shadeColourLevels[c] = 255 * k * ambient[c];
    }

    atm.colour("FogColourFront", lighting.fogColour.data());
    const float far = atm.number("FogFar", 0);
    // A FogFar of 100000 gives a density of 0.000005. Zero, negative, NaN and values from 1e30 up
    // turn the fog off.
    lighting.fogDensity = far > 0 && far < 1e30f ? 0.5f / far : 0;
    scaled("ZenithColour", lighting.skyColour);
    atm.colour(atm.has("SkyColourFront") ? "SkyColourFront" : "ZenithColour", skyColour.data());
    atm.colour("FogColourFront", fogColourFront.data());
    // This copy has to come before the back colour is read, or it would overwrite what was read.
    fogColourBack = fogColourFront;
    atm.colour("FogColourBack", fogColourBack.data());
    skyAngle = atm.number("SkyAngle", 0) * kDrawingDegrees;
    cloudTexture = effectsTexture("cloudcast.dds");
    skyHeight = atm.number("SkyHeightManual", 500);
    nightRoadShininess = atm.number("NightRoadShininess", 0);
    buildSkyDome(atm);
    const core::Vec3 sunLight{lighting.direction1[0], lighting.direction1[1], lighting.direction1[2]};
    sun = std::make_unique<Sun>(*device, files, atm, sunLight);
}

// Builds a half sphere of 8 rings by 32 columns with its colours baked into the vertices: horizon
// to sky to zenith upwards, front to back around. skyAngle must be set beforehand.
void TrackModel::buildSkyDome(const assets::AtmosphereFile& atm) {
    Rgb hf{}, hb{}, z{}, sf{}, sb{};
    atm.colour("HorizonColourFront", hf.data());
    atm.colour("HorizonColourBack", hb.data());
    atm.colour("ZenithColour", z.data());
    for (int c = 0; c < 3; ++c) {
        // The sky colours start halfway between horizon and zenith; the reads of the SkyColour
        // keys must follow, or this would overwrite them.
        sf[c] = (hf[c] + z[c]) / 2;
        sb[c] = (hb[c] + z[c]) / 2;
    }
    atm.colour("SkyColourFront", sf.data());
    atm.colour("SkyColourBack", sb.data());
    const float p = atm.number("SkyHeightFactor", 4);
    const std::uint8_t alpha = toByte(255 * atm.number("SkyLuminosity", 0.25f));

    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    const auto vertex = [&](int ring, int column) {
        const float t = float(ring) / kSkyRings;
        // The power squeezes most of the colour change towards the horizon: with p at 4, ring 1 is
        // already at 0.41 and ring 2 at 0.68. The end rings are set outright, so the top stays 1
        // even for p of 0, where pow(0, 0) is 1.
        const float v = ring == 0 ? 0.0f : ring == kSkyRings ? 1.0f : 1 - std::pow(1 - t, p);
        const float angle = 2 * 3.14159265f * float(column) / kSkyColumns + skyAngle + 3.14159265f;
        // 0 is the front and 1 the back: column 0 gives 0, column 8 gives 0.5, column 16 gives 1
        // and column 32 is back at 0, so the colours meet at the seam.
        const float e = 1 - std::fabs(2.0f * float(column) / kSkyColumns - 1);
        const float w = std::cos(t * 1.5707963f) * kSkyRadius;
        gfx::Vertex out;
        // The base ring lies 100 units below the dome's origin, and the top 4900 above it.
        out.position = {std::sin(angle) * w, std::sin(t * 1.5707963f) * kSkyRadius - 100, std::cos(angle) * w};
        out.normal = {0, 1, 0};
        for (int c = 0; c < 3; ++c) {
            const float sky = sf[c] + (sb[c] - sf[c]) * e;
            const float horizon = hf[c] + (hb[c] - hf[c]) * e;
            // Two blends that meet at v = 0.5, where both give the sky colour: the lower half
            // starts from the horizon and the upper half ends at the zenith.
            const float colour = v >= 0.5f ? sky + (z[c] - sky) * (2 * v - 1) : horizon + (sky - horizon) * 2 * v;
            out.colour[c] = toByte(255 * colour);
        }
        out.colour[3] = alpha;
        vertices.push_back(out);
    };
    for (int ring = 0; ring < kSkyRings; ++ring)
        for (int column = 0; column <= kSkyColumns; ++column) {
            vertex(ring, column);
            vertex(ring + 1, column);
            // Column 0 only starts the strip. From then on the last four vertices are the previous
            // column's lower and upper and this column's lower and upper. The 528 vertices of the
            // dome fit 16-bit indices.
            if (column > 0) {
                const auto n = static_cast<std::uint16_t>(vertices.size());
                indices.insert(indices.end(), {static_cast<std::uint16_t>(n - 4), static_cast<std::uint16_t>(n - 3),
                                               static_cast<std::uint16_t>(n - 2), static_cast<std::uint16_t>(n - 2),
                                               static_cast<std::uint16_t>(n - 3), static_cast<std::uint16_t>(n - 1)});
            }
        }
    skyMesh = device->createMesh(vertices, indices);
    meshes.push_back(skyMesh);
    skyIndexCount = static_cast<unsigned>(indices.size());
}

void TrackModel::drawSkyDome(gfx::Device& target, const core::Mat4& model) const {
    if (!skyMesh) return;
    gfx::DrawCall call;
    call.mesh = skyMesh;
    call.indexCount = skyIndexCount;
    // No depth is written, so the dome has to be drawn before the rest, which then covers it.
    call.blend = gfx::OpaqueNoDepthWrite;
    call.shading = gfx::VertexColour;
    call.fogged = false;
    call.twoSided = true;
    call.model = model;
    target.draw(call);
}

void TrackModel::drawSkyDome(gfx::Device& target, const core::Vec3& centre) const {
    core::Mat4 m;
    // Scaled by 100 the dome has a radius of 500000 units, and its base ring lies 10000 units plus
    // skyHeight below the centre.
    m.at(0, 0) = m.at(1, 1) = m.at(2, 2) = kSkyScale;
    m.at(0, 3) = centre.x;
    m.at(1, 3) = centre.y - skyHeight;
    m.at(2, 3) = centre.z;
    drawSkyDome(target, m);
}

// Completes the frame's parameters and stores the eye, camera axes and side planes that draw(),
// drawSun() and drawMirrored() read, so it must run before them for each view. The animated values
// come from the clock set by update().
void TrackModel::setupFrame(gfx::FrameParams& p) const {
    eye = p.eye;
    viewEnvironment = p.environment;
    const float f = p.fovY;
    // Without a horizontal angle the aspect is taken as at least 2.5. The projection here only
    // serves culling, and a wider one merely keeps more draws.
    const float aspect = p.fovX > 0 ? std::tan(p.fovX / 2) / std::tan(f / 2) : std::max(device->frameAspect(), 2.5f);
    const float g = 1 / std::tan(f / 2);
    const float n = p.nearPlane, far = p.farPlane;
    core::Mat4 projection;
    projection.m = {g / aspect, 0, 0, 0, 0, g, 0, 0, 0, 0, far / (far - n), -n * far / (far - n), 0, 0, 1, 0};
    const Frustum frustum(projection * p.view);
    frustumPlanes = frustum.planes;
    frustumValid = frustum.valid;
    viewRight = {p.view.at(0, 0), p.view.at(0, 1), p.view.at(0, 2)};
    viewUp = {p.view.at(1, 0), p.view.at(1, 1), p.view.at(1, 2)};
    // Advances 0.03 a second and so wraps about every 33 seconds; the next value is an angle
    // wrapping about every 3 seconds.
    p.waterFrame[1] = static_cast<float>(fraction(clock * 60 * 0.0005));
    p.waterFrame[2] = static_cast<float>(std::fmod(clock * 60 * 0.0348889, 6.283185307));
    // Without an atmosphere the culling state is ready, but lighting and clear colour stay as the
    // caller set them.
    if (!hasAtmosphere) return;
    p.lit = true;
    p.atmosphere = lighting;
    setCloudShadows(p);
    for (int c = 0; c < 3; ++c) p.clearColour[c] = skyColour[c];
    // The remainder folds the view's heading into half a turn either way, and the absolute value
    // makes 0 the front and 1 the back. A quarter turn gives 0.5, an even mix of the two fog
    // colours. This must follow the copy of lighting, whose fog colour it replaces.
    const float heading = std::fabs(std::remainder(std::atan2(p.view.at(2, 0), p.view.at(2, 2)) + skyAngle,
                                                   2 * 3.14159265358979)) /
                          3.14159265f;
    for (int c = 0; c < 3; ++c)
        p.atmosphere.fogColour[c] = fogColourFront[c] + (fogColourBack[c] - fogColourFront[c]) * heading;
}

void TrackModel::setCloudShadows(gfx::FrameParams& p) const {
    const core::Vec3 d{lighting.direction1[0], lighting.direction1[1], lighting.direction1[2]};
    // The x axis with its part along the light removed, and v is then the cross product of d and
    // u, so points on one light ray share a cloud coordinate. For light straight down they are (1,
    // 0, 0) and (0, 0, 1). Light along x leaves zero vectors, which the length checks keep from
    // being divided.
    core::Vec3 u{d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z};
    if (const float length = std::sqrt(u.dot(u)); length > 0) u = {u.x / length, u.y / length, u.z / length};
    core::Vec3 v{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    if (const float length = std::sqrt(v.dot(v)); length > 0) v = {v.x / length, v.y / length, v.z / length};
    p.cloudTexture = cloudTexture;
    // The cloud texture repeats every 20000 units and drifts by one repeat in about 67 seconds.
    p.cloudU = {u.x * kCloudScale, u.y * kCloudScale, u.z * kCloudScale, static_cast<float>(clock) * kCloudDrift};
    p.cloudV = {v.x * kCloudScale, v.y * kCloudScale, v.z * kCloudScale, 0};
}

// Stores the clock for setupFrame() and rewrites the animated parts of the draws' calls from the
// absolute time, not from a step, so calls may skip or jump in time.
void TrackModel::update(double t) {
    clock = t;
    for (auto& d : draws) {
        if (!d.windMaterial) continue;
        float sway[4][3];
        d.windMaterial->wind->sway(t, sway);
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) d.call.tree.sway[k][a] = sway[k][a];
    }
    for (auto& d : draws) {
        const Material* m = d.animatedMaterial;
        if (!m) continue;
        auto& call = d.call;
        if (m->spriteCells) {
            call.sheet.sheetAnimation[2] = static_cast<float>(t);
        } else if (m->sea) {
            call.uvTransform[0] = call.uvTransform[1] = 1;
            call.sea.seaPhase = static_cast<float>(0.03125 * t);
            const double offsetU = fraction(m->scroll[0] * t), offsetV = fraction(m->scroll[1] * t);
            call.uvTransform[2] = static_cast<float>(offsetU);
            call.uvTransform[3] = static_cast<float>(offsetV);
            // Makes (u + offsetU) * seaLayer[0] + seaLayer[2] come to u * seaLayer[0] plus this
            // layer's own scroll, cancelling the first layer's.
            call.sea.seaLayer[2] = static_cast<float>(fraction(m->seaScroll[0] * t) - offsetU * call.sea.seaLayer[0]);
            call.sea.seaLayer[3] = static_cast<float>(fraction(m->seaScroll[1] * t) - offsetV * call.sea.seaLayer[1]);
        } else {
            call.uvTransform = {m->uvScale[0], m->uvScale[1], static_cast<float>(fraction(m->scroll[0] * t)),
                                static_cast<float>(fraction(m->scroll[1] * t))};
            const long long a = m->cellColumns, b = m->cellRows;
            if (a > 0 && b > 0) {
                // In 64 bits, the step count clamped before it becomes an integer.
                const long long n = a * b;
                long long cell = m->fixedCell;
                if (m->cellRate > 0) {
                    // Negative times count as step 0, and the upper bound lies within 64 bits. A
                    // rate of 10 at 1.25 seconds gives step 12, which is cell 4 of 8 without a
                    // playlist.
                    const double steps = std::clamp(double(m->cellRate) * t, 0.0, 4e18);
                    const auto k = static_cast<long long>(steps);
                    cell = m->playlist.empty() ? k % n
                                               : m->playlist[static_cast<std::size_t>(k % static_cast<long long>(m->playlist.size()))];
                }
                // Playlist and fixed cells may lie outside the grid: of 8 cells, -1 wraps to 7 or
                // is clamped to 0.
                cell = m->wrapCells ? ((cell % n) + n) % n : std::clamp(cell, 0LL, n - 1);
                // Replaces the scroll set above. Cell 6 of a 4 by 2 grid gets scale (0.25, 0.5)
                // and offset (0.5, 0.5).
                call.uvTransform = {1.0f / float(a), 1.0f / float(b), float(cell % a) / float(a), float(cell / a) / float(b)};
            }
        }
    }
}

void TrackModel::draw(gfx::Device& target) const {
    drawSkyDome(target, eye);
    const auto passes = [&](const TrackDraw& d) {
        if (!d.shown) return false;
        if (frustumValid)
            for (const auto& p : frustumPlanes)
                if (p[0] * d.centre.x + p[1] * d.centre.y + p[2] * d.centre.z + p[3] < -d.radius) return false;
        // The fade limits are compared with a squared distance: at a distanceScale of 1, a fadeFar
        // of 1e8 reaches 10000 units. A negative fadeFar means no limit.
        if (distanceCull && d.fadeFar >= 0) {
            const core::Vec3 to = minus(d.centre, eye);
            const float d2 = to.dot(to);
            if (d.fadeNear * distanceScale > d2 || d2 > d.fadeFar * distanceScale) return false;
        }
        return true;
    };
    walkDraws(*this, passes, [&](const gfx::DrawCall& call) {
        // Reflective programs without a cube of their own take the buildings' when the view has none.
        if ((call.shading == gfx::Sea || call.shading == gfx::Shiny) && call.environment == 0 && viewEnvironment == 0) {
            gfx::DrawCall copy = call;
            copy.environment = buildingsCube;
            target.draw(copy);
        } else {
            target.draw(call);
        }
    });
}

void TrackModel::drawEnvironment(gfx::Device& target, const core::Vec3& c, const CubeFace& face) const {
    drawSkyDome(target, c);
    const auto passes = [&](const TrackDraw& d) {
        // A negative reach shows the draw in every face without further tests, and 0 in none.
        // Otherwise reach is a squared distance, measured from the object's bounding sphere.
        const float reach = d.environmentReach;
        if (reach < 0) return true;
        if (reach == 0) return false;
        const core::Vec3 offset = minus(d.centre, c);
        const float e = std::max(0.0f, std::sqrt(offset.dot(offset)) - d.objectRadius);
        // The second test drops draws too small for the face: at size 128, one of radius 100 goes
        // beyond 12800 units.
        return e * e <= reach * distanceScale && e <= face.size * d.radius && face.mayShow(offset, d.radius);
    };
    walkDraws(*this, passes, [&](const gfx::DrawCall& call) {
        // The cube being rendered is never sampled.
        if (buildingsCube != 0 && call.environment == buildingsCube) {
            gfx::DrawCall copy = call;
            copy.environment = environmentMap;
            target.draw(copy);
        } else {
            target.draw(call);
        }
    });
    if (sun) sun->drawReflection(target, c);
}

// Renders the buildings' cube from its fixed centre. The setupFrame() call here overwrites the
// stored eye and side planes, so a view has to be set up again before it is drawn.
void TrackModel::renderStaticEnvironment(const std::function<void(gfx::Device&, const core::Vec3&)>& extra) {
    if (!buildingsCube) return;
    gfx::FrameParams params;
    params.view = core::Mat4{};
    params.eye = {0, 0, 0};
    params.fovY = 1.0f;
    params.fovX = 0;
    params.nearPlane = 1;
    params.farPlane = 10000000;
    params.clearColour = {0.2f, 0.22f, 0.25f, 1.0f};
    params.lightDirection = {-0.4f, -1.0f, 0.3f};
    static_cast<const Model&>(*this).setupFrame(params);
    char line[160];
    std::snprintf(line, sizeof line, "track: the buildings' environment from %.0f, %.0f, %.0f m",
                  buildingsCubeCentre.x / 100, buildingsCubeCentre.y / 100, buildingsCubeCentre.z / 100);
    core::log(0, line);
    const core::Vec3 centre = buildingsCubeCentre;
    renderEnvironment(*device, buildingsCube, 128, centre, params,
                      [&](gfx::Device& target, const CubeFace& face) {
                          drawEnvironment(target, centre, face);
                          if (extra) extra(target, centre);
                      },
                      63);
}

void TrackModel::drawSun(gfx::Device& target) const {
    if (sun) sun->drawFlare(target, eye, viewRight, viewUp);
}

void TrackModel::drawMirrored(gfx::Device& target, float h, bool withTrack) const {
    core::Mat4 mirror;
    mirror.at(1, 1) = -1;
    // Height y becomes 2h - y: with h at 100, 250 goes to -50.
    mirror.at(1, 3) = 2 * h;
    // Brings the dome's radius to half of mirrorDistance; the negative y scale below turns it
    // upside down.
    const float s = mirrorDistance * 0.5f / kSkyRadius;
    core::Mat4 dome;
    dome.at(0, 0) = s;
    dome.at(1, 1) = -s;
    dome.at(2, 2) = s;
    dome.at(0, 3) = eye.x;
    dome.at(1, 3) = eye.y + 50;
    dome.at(2, 3) = eye.z;
    drawSkyDome(target, dome);
    if (!withTrack) return;
    const auto passes = [&](const TrackDraw& d) {
        // Distance and side planes are tested at the mirrored centre, where the draw will appear.
        // A far limit that is not positive keeps a draw out of the reflection.
        const core::Vec3 m{d.centre.x, 2 * h - d.centre.y, d.centre.z};
        const core::Vec3 to = minus(m, eye);
        const float d2 = to.dot(to);
        if (!(d.mirrorFade[1] > 0) || !(d2 > d.mirrorFade[0] * distanceScale) || d2 > d.mirrorFade[1] * distanceScale)
            return false;
        if (frustumValid)
            for (const auto& p : frustumPlanes)
                if (p[0] * m.x + p[1] * m.y + p[2] * m.z + p[3] < -d.radius) return false;
        return true;
    };
    const auto emit = [&](const gfx::DrawCall& call) {
        gfx::DrawCall copy = call;
        copy.model = mirror * call.model;
        target.draw(copy);
    };
    walkDraws(*this, [&](const TrackDraw& d) { return !isBlended(d.call.blend) && passes(d); }, emit);
    // Blended draws come after the opaque ones, in reverse order and one by one from their own
    // calls, leaving the batches aside. The decrement inside the condition lets the unsigned index
    // stop at 0.
    for (std::size_t i = draws.size(); i-- > 0;)
        if (isBlended(draws[i].call.blend) && passes(draws[i])) emit(draws[i].call);
}

}  // namespace scene
