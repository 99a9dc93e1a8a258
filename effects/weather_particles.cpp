/*
 * Simulates and draws rain streaks, ground splashes, screen drops and blown leaves as textured
 * quads. Constructors size the particle pools from the effect definition; draw then advances the
 * particles and submits them in one call per effect. Rain and splashes follow the camera's
 * movement since their previous draw and scale their number by the amount, while screen drops use
 * an intensity of their own. Leaves stay around the effect's position and move in fixed steps,
 * whatever the frame rate. Leaves need placeAll, or they have no placed pieces to draw.
 */
#include "effects/weather_particles.h"

#include "effects/effect_materials.h"
#include "gamedata/byte_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scene {
namespace {

constexpr float kWeatherTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kMostLeafSteps = 6;
// Also the length of the shared phase table, so an index into the pieces is valid in the table
// too.
constexpr std::int32_t kMostLeaves = 3000;
// Ground is looked for from this far up, so that any height the track has is below it.
constexpr float kWeatherGroundSearchTop = 1000000.0f;
// A camera moving further than this in one frame has jumped (a cut or a reset).
constexpr float kWeatherJump = 1000.0f;
// Indices are 16 bits wide, so the last vertex they can reach is 65535.
constexpr std::size_t kMostMeshVertices = 65536;

std::int32_t particleCount(std::int32_t written) { return std::clamp(written, 0, kMostParticles); }

std::array<std::uint8_t, 4> lightColour(const EffectFrame& frame, std::uint8_t alpha) {
    return {roundedChannel(frame.lightColour.x), roundedChannel(frame.lightColour.y),
            roundedChannel(frame.lightColour.z), alpha};
}

float weatherHorizontalLength(const core::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The leaves' sway phases and rates, one entry per piece, shared by every leaves effect.
struct LeafPhase {
    float phaseA, phaseB, rate;
};

// Built once on first use from a fixed seed, so step and draw read the same sway for a given leaf.
// The rates lie between 0.25 and 0.75.
const std::vector<LeafPhase>& leafPhases() {
    static const std::vector<LeafPhase> table = [] {
        std::minstd_rand random(7);
        const auto unit = [&random] { return static_cast<float>(random() & 0x7fff) / 32767.0f; };
        std::vector<LeafPhase> phases(kMostLeaves);
        for (LeafPhase& p : phases) {
            const float a = unit(), b = unit(), c = unit();
            p = {a * kWeatherTwoPi, b * kWeatherTwoPi, c * 0.5f + 0.25f};
        }
        return phases;
    }();
    return table;
}

}  // namespace

// Several definition fields serve another purpose here: the start size is the streak's height, the
// bounciness without its sign its width, and the random drift the size of the rain's box.
RainEffect::RainEffect(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      count_(particleCount(def.numPoints)),
      height_(def.startSize),
      width_(std::fabs(def.bounciness)),
      spread_(def.randomDrift),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {}

void RainEffect::draw(gfx::Device& device, const EffectFrame& frame) {
    batch_.begin();
    // The first draw has no earlier eye to compare with, so the movement is taken as zero instead
    // of the distance from an unrelated point.
    const core::Vec3 moved = drawnBefore_ ? frame.eye - lastEye_ : core::Vec3{};
    // Stored before the early return below, so rain that comes back after a dry spell isn't
    // stretched by the way driven meanwhile.
    lastEye_ = frame.eye;
    drawnBefore_ = true;
    const auto streaks = static_cast<std::int32_t>(std::clamp(amount, 0.0f, 1.0f) * static_cast<float>(count_));
    if (streaks < 1)
        return;
    const auto colour = lightColour(frame, 56);
    // The long edge includes the camera's movement of this frame, so streaks lean and lengthen
    // with speed. With a height of 100 and 40 units moved along z, the edge is 100 up and 40 along
    // z.
    const core::Vec3 rise = moved + core::Vec3{0, height_, 0};
    const core::Vec3 side = width_ * frame.right;
    for (std::int32_t i = 0; i < streaks; ++i) {
        const float ry = static_cast<float>(random_.next()) / 32767.0f;
        const float rx = static_cast<float>(random_.next()) / 32767.0f;
        const float rz = static_cast<float>(random_.next()) / 32767.0f;
        // Streaks get fresh random places each frame, in a box centred one spread ahead of the
        // eye. With a spread of 100 it reaches 75 units to either side in x and z, and 56.25 up
        // and down.
        const core::Vec3 base = frame.eye + frame.forward * spread_ +
                                1.5f * spread_ * core::Vec3{rx - 0.5f, 0.75f * (ry - 0.5f), rz - 0.5f};
        batch_.add(base, base + rise, base + side, base + side + rise, colour, 0, 0, 1, 1);
    }
    batch_.draw(device, call_);
}

RainSplashes::RainSplashes(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      pictures_(std::max(def.numTextures, 1)),
      animSpeed_(def.followFade),
      height_(def.startSize),
      width_(std::fabs(def.bounciness)),
      spread_(def.randomDrift),
      groundHeight_(context.groundHeight),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {
    splashes.resize(static_cast<std::size_t>(particleCount(def.numPoints)));
    // Random starting pictures keep the splashes from running through their animation in step. The
    // picture count is at least 1, so the remainder is defined.
    for (Splash& splash : splashes)
        splash.frameTime = static_cast<float>(random_.next() % pictures_);
}

// Picks a spot up to 0.75 of the spread from the centre on each axis, shifted by a tenth of the
// camera's movement. If no ground is found there, it tries once more at half the offset: a dx of
// 300 becomes 150. After a second miss the splash is marked as off the ground and draw leaves it
// out.
void RainSplashes::place(Splash& splash, const core::Vec3& centre, const core::Vec3& lead) {
    const float dz = (static_cast<float>(random_.next()) / 32767.0f - 0.5f) * 1.5f * spread_;
    const float dx = (static_cast<float>(random_.next()) / 32767.0f - 0.5f) * 1.5f * spread_;
    float x = centre.x + 0.1f * lead.x + dx;
    float z = centre.z + 0.1f * lead.z + dz;
    float height = 0;
    bool hit = groundHeight_ && groundHeight_(x, z, kWeatherGroundSearchTop, height);
    if (!hit) {
        x -= dx / 2;
        z -= dz / 2;
        hit = groundHeight_ && groundHeight_(x, z, kWeatherGroundSearchTop, height);
    }
    splash.x = x;
    splash.z = z;
    splash.onGround = hit;
    splash.y = hit ? height - 2 : -2;
}

void RainSplashes::draw(gfx::Device& device, const EffectFrame& frame) {
    batch_.begin();
    const core::Vec3 moved = drawnBefore_ ? frame.eye - lastEye_ : core::Vec3{};
    // After a jump the old spots lie far from the camera, so the splashes handled in this draw are
    // placed again whatever their picture.
    const bool jumped = !drawnBefore_ || weatherHorizontalLength(moved) > kWeatherJump;
    lastEye_ = frame.eye;
    drawnBefore_ = true;
    const float share = std::clamp(amount, 0.0f, 1.0f);
    // The outer minimum keeps the count inside the pool even if the float product rounds up.
    const auto handled = std::min(static_cast<std::size_t>(share * static_cast<float>(splashes.size())), splashes.size());
    if (handled < 1)
        return;
    const auto colour = lightColour(frame, 128);
    // The animation speed is in pictures per sixtieth of a second: 0.25 over a frame of 1/30
    // second advances by half a picture.
    const float advance = animSpeed_ * frame.dt * 60.0f;
    const core::Vec3 rise{0, height_, 0};
    const core::Vec3 side = width_ * frame.right;
    for (std::size_t i = 0; i < handled; ++i) {
        Splash& splash = splashes[i];
        // Rounds to the nearest picture. With four pictures, a time of 3.5 rounds to 4, which is
        // past the last one, so the splash starts over at a new spot.
        auto picture = static_cast<int>(splash.frameTime + 0.5f);
        if (picture < pictures_) {
            splash.frameTime += advance;
            if (jumped || picture == 0)
                place(splash, frame.eye, moved);
        } else {
            // Picture 0 is shown in this very draw, so the time already counts this frame's
            // advance.
            splash.frameTime = advance;
            picture = 0;
            place(splash, frame.eye, moved);
        }
        // The animation has advanced above, so a splash without ground still reaches its end and
        // gets another try at a new spot.
        if (!splash.onGround)
            continue;
        const core::Vec3 at{splash.x, splash.y, splash.z};
        const PictureRect rect = pictureOf(picture, pictures_);
        batch_.add(at, at + rise, at + side, at + side + rise, colour, rect.uLow, rect.vLow, rect.uHigh, rect.vHigh);
    }
    batch_.draw(device, call_);
}

ScreenDrops::ScreenDrops(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition), device_(*context.device) {
    gfx::Sampler own;
    texture_ = context.materials->texture("rainsmear", own);
    drops.resize(static_cast<std::size_t>(particleCount(def.numPoints)));
    // Random ages spread out the first appearances. Until a drop first reaches age 1 its size is
    // zero, so it neither moves nor shows.
    for (Drop& drop : drops)
        drop.age = random01();
}

ScreenDrops::~ScreenDrops() {
    if (mesh_ != 0)
        device_.destroyMesh(mesh_);
}

// The generator's smallest value is 1, so one is taken off to let the result start at 0.
float ScreenDrops::random01() { return static_cast<float>(random_() - 1) / 2147483648.0f; }

void ScreenDrops::update(const EffectFrame& frame) {
    const float t = std::min(frame.dt, 0.05f);
    if (!(t > 0))
        return;
    // Speed in units per sixtieth of a second: 10 units in 1/30 second give 5.
    const core::Vec3 v = (frame.eye - lastEye_) * (1.0f / 60.0f) / t;
    lastEye_ = frame.eye;
    const float speed = v.length();
    const float s = speed + 0.1f;
    const float sx = v.dot(frame.right);
    const float sy = v.dot(frame.up);
    const float f = v.dot(frame.forward);
    const float ax = (lastScreenVelocity_[0] - sx) / t;
    const float ay = (lastScreenVelocity_[1] - sy) / t;
    lastScreenVelocity_ = {sx, sy};
    // A camera jump moves no drops. The eye has been stored already, so the next frame measures
    // from the new place.
    if (s > 1000 || drops.empty())
        return;

    const float width = frame.screenSize[0];
    const float height = frame.screenSize[1];
    // Lower intensity limits which drops may start again: of 200 drops at 0.25, the first 50. The
    // others fade out where they are and stay invisible until the intensity rises.
    const auto active = static_cast<std::size_t>(static_cast<float>(drops.size()) * intensity);
    // Drops are pushed outwards only when more than a tenth of the camera's speed is forwards, so
    // not when reversing. The tiny addend avoids dividing zero by zero at a standstill.
    const float push = f / (speed + 1.1920929e-7f) > 0.1f ? def.emitSpeed : 0.0f;
    const float wobble = def.randomDrift * s + 4;
    for (std::size_t i = 0; i < drops.size(); ++i) {
        Drop& drop = drops[i];
        float& x = drop.position[0];
        float& y = drop.position[1];
        // The margin of a tenth lets a drop slide fully out of sight before it starts again: on a
        // screen 1000 wide, from -100 to 1100.
        const bool outside = x < -0.1f * width || x > 1.1f * width || y < -0.1f * height || y > 1.1f * height;
        if (i < active && (drop.age >= 1 || outside)) {
            const float r1 = random01(), r2 = random01(), r3 = random01();
            drop.size = (r1 * def.growthRate + def.startSize) * (intensity + 1) * 0.5f;
            x = r2 * width;
            y = r3 * height;
            drop.anchor = drop.position;
            // A new trail holds the starting point in slot 0, and slot 1 becomes the live end that
            // follows the drop.
            drop.trail[0] = {x, y, x, y};
            drop.tail = 0;
            drop.head = 1;
            drop.count = 1;
            drop.age = 0;
        }
        // The push runs away from a point at mid-width, three quarters of the way down, and grows
        // with the distance from it and the square of the speed. A drop exactly on the point is
        // sent straight down, since it has no direction of its own.
        const float dx = x - 0.5f * width;
        const float dy = y - 0.75f * height;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float p = (r + 10) * s * s * push;
        const float ux = r > 0 ? dx / r : 0.0f;
        const float uy = r > 0 ? dy / r : 1.0f;
        x += drop.size * (std::cos(x * (0.004f * s + 0.1f)) * wobble - 0.1f * ax + p * ux) * t;
        y += drop.size * (std::sin(y * (0.003f * s + 0.1f)) * wobble + p * uy + def.gravity - 0.1f * ay) * t;
        // Uses the age before this step, so a new drop starts at 0.4 of full opacity, about 102 of
        // 255, and has half of that at age 0.5.
        drop.alpha = truncatedChannel(std::max(0.0f, 1 - drop.age) * 0.4f * 255.0f);
        // Drops age faster at speed. At full intensity, an s of 90 ages them by 1 a second, while
        // near a standstill a drop lasts almost ten seconds.
        drop.age += (0.2f * intensity + 0.8f) * (s + 10) * 0.01f * t;

        const float ex = drop.anchor[0] - x;
        const float ey = drop.anchor[1] - y;
        const float e = std::sqrt(ex * ex + ey * ey);
        // Lays a trail section once the drop is more than 10 pixels from the last one. Its two
        // points lie at right angles to the path, half the drop's size to either side: size 8 over
        // a distance of 16 gives k 0.25, hence 4 pixels each way.
        if (e > 10) {
            const float k = drop.size / 2 / e;
            drop.trail[drop.head] = {x - k * ey, y + k * ex, x + k * ey, y - k * ex};
            drop.head = (drop.head + 1) % 6;
            drop.anchor = drop.position;
            // The head has caught up with the oldest section, so the tail steps on and drops it.
            // This first happens on the fifth section after a start, when the head wraps from 5 to
            // 0 and the tail goes from 0 to 1.
            if (drop.tail == drop.head)
                drop.tail = (drop.tail + 1) % 6;
            drop.count = std::min(drop.count + 1, 6);
        }
        // The live end is a section without width at the drop's centre, rewritten on each moving
        // step so that a full trail narrows to meet its drop.
        drop.trail[drop.head] = {x, y, x, y};
    }
}

void ScreenDrops::draw(gfx::Device& device, const EffectFrame& frame) {
    const float width = frame.screenSize[0];
    const float height = frame.screenSize[1];
    // Positions are divided by the screen size below, so an empty screen draws nothing, and the
    // drops don't advance either.
    if (!(width > 0) || !(height > 0))
        return;
    update(frame);
    if (texture_ == 0)
        return;

    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    const auto vertex = [&](float x, float y, float u, float v, std::uint8_t alpha) {
        gfx::Vertex out;
        // Pixels become clip coordinates with y turned upwards: x 250 on a screen 1000 wide gives
        // -0.5.
        out.position = {2 * x / width - 1, 1 - 2 * y / height, 0};
        out.normal = {0, 0, 1};
        out.colour = {255, 255, 255, alpha};
        out.uv = {u, v};
        vertices.push_back(out);
    };
    // Expects four vertices as two pairs, one for each opposite edge. Neighbouring trail quads can
    // therefore share the section between them.
    const auto quadIndices = [&](std::size_t b) {
        for (std::size_t offset : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<std::uint16_t>(b + offset));
    };
    // Every index must fit 16 bits: a drop whose vertices would pass that is left out.
    const auto fits = [&](std::size_t more) { return vertices.size() + more <= kMostMeshVertices; };

    for (const Drop& drop : drops) {
        if (drop.count <= 2 || !fits(2 * static_cast<std::size_t>(drop.count)))
            continue;
        const std::size_t base = vertices.size();
        for (int j = 0; j < drop.count; ++j) {
            const auto& section = drop.trail[static_cast<std::size_t>((drop.tail + j) % 6)];
            // The trail is clear at its oldest end and grows denser towards the drop: with six
            // sections and a drop alpha of 102, section 3 gets about 51 and section 5 about 85.
            const auto alpha = static_cast<std::uint8_t>(255.0f * static_cast<float>(j) *
                                                         (static_cast<float>(drop.alpha) / 255.0f) /
                                                         static_cast<float>(drop.count));
            vertex(section[0], section[1], 0.5f, 0.5f, alpha);
            vertex(section[2], section[3], 0.6f, 0.6f, alpha);
            if (j > 0)
                quadIndices(base + 2 * static_cast<std::size_t>(j - 1));
        }
    }
    // The drops are added after the trails, so within the single blended draw they lie over them.
    for (const Drop& drop : drops) {
        if (!fits(4))
            break;
        const std::size_t base = vertices.size();
        const float x = drop.position[0], y = drop.position[1], size = drop.size;
        vertex(x - size, y - size, 0, 0, drop.alpha);
        vertex(x - size, y + size, 0, 1, drop.alpha);
        vertex(x + size, y - size, 1, 0, drop.alpha);
        vertex(x + size, y + size, 1, 1, drop.alpha);
        quadIndices(base);
    }
    if (indices.empty())
        return;
    if (mesh_ == 0)
        mesh_ = device.createStreamMesh();
    device.updateStreamMesh(mesh_, vertices, indices);
    gfx::DrawCall call;
    call.mesh = mesh_;
    call.indexCount = static_cast<std::uint32_t>(indices.size());
    call.albedo = texture_;
    call.albedoSampler = sampler_;
    call.blend = gfx::Blend;
    call.shading = gfx::VertexColour;
    call.screenSpace = true;
    call.screen.vertexAlpha = true;
    // The trails turn with the drops' paths, so their triangles face either way: no culling.
    call.twoSided = true;
    device.draw(call);
}

LeavesEffect::LeavesEffect(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      area_(def.randomDrift * (1 + 0.4f * context.detail)),
      groundHeight_(context.groundHeight),
      byteMap_(context.byteMap),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {
    pieces.resize(static_cast<std::size_t>(std::clamp(def.numPoints, 0, kMostLeaves)));
}

float LeavesEffect::random15() { return static_cast<float>(random_() & 0x7fff) / 32767.0f; }

// Looks for ground below the piece and stores a rest height 2 units above it, with the light
// there. On failure the piece is left unchanged, so the caller decides what becomes of it.
bool LeavesEffect::probe(Piece& piece) {
    float height = 0;
    if (!groundHeight_ || !groundHeight_(piece.position.x, piece.position.z, piece.position.y, height))
        return false;
    piece.restHeight = height + 2;
    piece.probePoint = piece.position;
    piece.light = byteMap_ ? byteMap_->sample(piece.position.x, piece.position.z) : 1.0f;
    return true;
}

// Puts the piece within a quarter of the area's size of the effect's position on x and z, raised
// by the lift. If there is no ground, it tries half the offset, lift included: with an area of
// 800, up to 200 sideways becomes up to 100. After a second miss the piece stays unplaced, and
// step and draw skip it until placeAll runs again.
void LeavesEffect::place(Piece& piece, float lift) {
    const float r1 = random15(), r2 = random15();
    const core::Vec3 offset{area_ * (0.5f * r1 - 0.25f), lift, area_ * (0.5f * r2 - 0.25f)};
    piece.position = position + offset;
    piece.placed = true;
    if (probe(piece))
        return;
    piece.position = position + offset / 2;
    piece.placed = probe(piece);
}

void LeavesEffect::placeAll() {
    for (Piece& piece : pieces) {
        piece.velocity = {};
        const float r1 = random15(), r2 = random15();
        piece.size = def.growthRate * r1 + def.startSize;
        const float angle = r2 * kWeatherTwoPi;
        piece.drift = core::Vec3{std::sin(angle), 0, std::cos(angle)} * (def.randomDrift * 0.05f);
        // The full lift lets the ground search start well above the effect; the piece is then set
        // down at its rest height.
        place(piece, area_);
        if (piece.placed)
            piece.position.y = piece.restHeight;
    }
}

void LeavesEffect::step(float dt, const EffectFrame& frame) {
    const std::vector<LeafPhase>& phases = leafPhases();
    Wind wind;
    wind.set({}, frame);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        if (!piece.placed)
            continue;
        const float w = phases[i].rate * 10 * frame.time;
        const float fa = std::cos(phases[i].phaseA + w);
        const float fb = std::cos(phases[i].phaseB + w);
        // Damping and wind share one factor, so a leaf in the air closes that share of the gap to
        // the wind's velocity in each step, before gravity. The changes aren't scaled by dt, so
        // the behaviour depends on the fixed step length.
        piece.velocity *= 1 - def.windResistance;
        float flutter = 0;
        if (piece.position.y > piece.restHeight) {
            flutter = std::fabs(fa * fb);
            piece.velocity += def.windResistance * wind.at(piece.position);
            // Flutter runs from 0 to 1, so apart from the definition's gravity this ranges from a
            // pull of 14 downwards to a lift of 6.
            piece.velocity.y -= (0.7f - flutter) * 20 + def.gravity;
        }
        piece.position += (piece.drift * flutter + piece.velocity) * dt;
        // The emit interval acts as a chance per step: 0.001 sends a leaf up again about every 17
        // seconds at 60 steps a second.
        if (weatherHorizontalLength(piece.position - position) > area_ || random15() < def.emitInterval)
            place(piece, area_ * 0.5f);
        // The ground is looked up again only after 300 units of sideways travel, which saves a
        // search per leaf and step. A leaf that has left the ground mesh is placed anew.
        if (piece.placed && weatherHorizontalLength(piece.position - piece.probePoint) > 300 && !probe(piece))
            place(piece, area_ * 0.5f);
        if (!piece.placed)
            continue;
        if (piece.position.y < piece.restHeight) {
            piece.position.y = piece.restHeight;
            piece.velocity = {};
        }
    }
}

void LeavesEffect::draw(gfx::Device& device, const EffectFrame& frame) {
    batch_.begin();
    if (pieces.empty())
        return;
    const float dx = frame.eye.x - position.x;
    const float dz = frame.eye.z - position.z;
    // Compares squared distances: a multiplier of 1 cuts the leaves off at about 2450 units.
    // Returning before the backlog grows means leaves out of range stand still and have nothing to
    // catch up on.
    if (dx * dx + dz * dz > def.lodOffMul * 6000000.0f)
        return;
    backlog += frame.dt;
    for (int steps = 0; backlog >= kStep && steps < kMostLeafSteps; ++steps) {
        step(kStep, frame);
        backlog -= kStep;
    }
    // After a long frame the excess time is dropped: 0.5 seconds would need 30 steps, but six run
    // and at most one is carried over, so a slow frame can't make the next one slower still.
    backlog = std::min(backlog, kStep);

    const std::vector<LeafPhase>& phases = leafPhases();
    const int pictures = std::max(def.numTextures, 1);
    const core::Vec3 tint{def.colourStart[0], def.colourStart[1], def.colourStart[2]};
    const core::Vec3 lit = (frame.lightColour + tint) * 0.75f;
    const core::Vec3 shaded = (frame.shadeColour + tint) * 0.4f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (!piece.placed)
            continue;
        const float s = piece.size;
        const float w = phases[i].rate * 10 * frame.time;
        core::Vec3 a, b;
        float light;
        // A resting leaf lies flat, turned by its fixed phase, at half the light. The vectors a
        // and b are half diagonals at right angles, so the leaf's corners lie one size from its
        // centre.
        if (piece.position.y <= piece.restHeight) {
            const float phi = phases[i].phaseA;
            a = s * core::Vec3{std::cos(phi), 0, std::sin(phi)};
            b = s * core::Vec3{-std::sin(phi), 0, std::cos(phi)};
            light = piece.light * 0.5f;
        } else {
            const float alpha = phases[i].phaseA + w;
            const float beta = phases[i].phaseB + w;
            a = s * core::Vec3{std::cos(beta), -std::sin(beta), 0};
            b = s * core::Vec3{std::sin(beta) * std::sin(alpha), std::cos(beta) * std::sin(alpha), std::cos(alpha)};
            // The product of cosines is the upward part of the leaf's normal, so a tumbling leaf
            // is brightest when level and darkest when on edge.
            light = std::fabs(std::cos(beta) * std::cos(alpha)) * piece.light;
        }
        const core::Vec3 c = light * lit + (1 - light) * shaded;
        const std::array<std::uint8_t, 4> colour{truncatedChannel(c.x), truncatedChannel(c.y), truncatedChannel(c.z), 255};
        // The picture follows from the index, so a leaf keeps its picture from frame to frame.
        const PictureRect rect = pictureOf(static_cast<int>(i % static_cast<std::size_t>(pictures)), pictures);
        const core::Vec3& p = piece.position;
        batch_.add(p + a, p + b, p - b, p - a, colour, rect.uLow, rect.vLow, rect.uHigh, rect.vHigh);
    }
    batch_.draw(device, call_);
}

}  // namespace scene
