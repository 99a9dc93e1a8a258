/*
 * Shared ground for the particle effects: it builds an effect from its definition's class word,
 * works out the wind at a point, and collects quads into one streamed mesh. Wind must be set for
 * the frame before at is asked. A QuadBatch is used as begin, then adds, then draw, which uploads
 * only if the quads changed since the last upload. The small helpers at the end find a picture's
 * place in a texture sheet and turn floats into colour bytes.
 */
#include "effects/particle_effect.h"

#include "core/log.h"
#include "effects/smoke_sparks.h"
#include "effects/weather_particles.h"

#include <algorithm>
#include <cmath>

namespace scene {

void ParticleEffect::setAmount(float value) {
    // A value above the trigger is raised to the minimum: with trigger 0.1 and minimum 0.3, 0.2
    // becomes 0.3, while 0.05 and 0.5 pass unchanged.
    amount = value > def.triggerLevel && value < def.minAmount ? def.minAmount : value;
}

// Callers must expect null, both for an unknown word, which is logged, and for a ground rush the
// context does not allow, which is not.
std::unique_ptr<ParticleEffect> createEffect(const assets::EffectDef& def, const EffectContext& context) {
    const std::string& word = def.className;
    if (word == "RAIN")
        return std::make_unique<RainEffect>(def, context);
    if (word == "SMOKE" || word == "WHEELSPIN")
        return std::make_unique<SmokeEffect>(def, context);
    if (word == "LEAVES")
        return std::make_unique<LeavesEffect>(def, context);
    if (word == "SPLASH")
        return std::make_unique<RainSplashes>(def, context);
    if (word == "SPARKS")
        return std::make_unique<SparksEffect>(def, context);
    if (word == "GROUNDRUSH")
        return context.allowGroundRush ? std::make_unique<GroundRushEffect>(def, context) : nullptr;
    if (word == "SMEAR")
        return std::make_unique<ScreenDrops>(def, context);
    core::log(1, "effect " + def.name + ": class " + word + " not ported yet");
    return nullptr;
}

void Wind::set(const core::Vec3& reference, const EffectFrame& frame) {
    pushes.clear();
    for (const EffectFrame::Car& car : frame.cars) {
        // A car flung far off by a bad step counts as standing still rather than a gale.
        const core::Vec3 velocity = car.velocity.length() > 10000 ? core::Vec3{} : car.velocity;
        // The push depends on the car's speed relative to the reference velocity, so a car moving
        // exactly with it stirs no air.
        pushes.push_back({car.position, 50.0f * (velocity - reference).length()});
    }
    time = frame.time;
}

core::Vec3 Wind::at(const core::Vec3& point) const {
    core::Vec3 wind;
    for (const Push& push : pushes) {
        const core::Vec3 d = point - push.position;
        const float g = 3.0f * d.lengthSquared();
        // g is three times the squared distance, so a car's push ends about 1155 units away.
        if (g >= 4000000.0f)
            continue;
        // Within about 115 units the divisor stays at 1 and the cap of 15 limits the push. A
        // relative speed of 100 gives strength 5000; at 200 units g is 120000, s is 5000 / 80000 =
        // 0.0625 and the wind is 12.5, pointing away from the car.
        const float s = std::min(push.strength / std::max(1.0f, g - 40000.0f), 15.0f);
        wind += s * d;
    }
    // A breeze of up to 50 along each ground axis varies with place and time, with or without
    // cars.
    wind.x += 50.0f * std::cos(0.002f * point.x + time);
    wind.z += 50.0f * std::sin(0.003f * point.z + 1.5f * time);
    return wind;
}

// Rebuilds the list of pushes on each call; for many points in one frame, set a Wind once and ask
// it repeatedly.
core::Vec3 windAt(const core::Vec3& point, const core::Vec3& reference, const EffectFrame& frame) {
    Wind wind;
    wind.set(reference, frame);
    return wind.at(point);
}

QuadBatch::~QuadBatch() {
    if (mesh_ != 0)
        device_.destroyMesh(mesh_);
}

void QuadBatch::begin() {
    vertices_.clear();
    indices_.clear();
    uploaded_ = false;
}

void QuadBatch::add(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& p2, const core::Vec3& p3,
                    const std::array<std::uint8_t, 4>& colour, float uMin, float vMin, float uMax, float vMax) {
    // Once the batch is full, further quads are dropped silently.
    if (vertices_.size() > kMostVertices)
        return;
    const auto n = static_cast<std::uint16_t>(vertices_.size());
    const auto vertex = [&](const core::Vec3& p, float u, float v) {
        gfx::Vertex out;
        out.position = {p.x, p.y, p.z};
        out.normal = {0, 1, 0};
        out.colour = colour;
        out.uv = {u, v};
        vertices_.push_back(out);
    };
    // The points must come as two pairs, p0 and p1 on the low u side, p2 and p3 on the high side,
    // each with its high v point first.
    vertex(p0, uMin, vMax);
    vertex(p1, uMin, vMin);
    vertex(p2, uMax, vMax);
    vertex(p3, uMax, vMin);
    for (int offset : {0, 1, 2, 2, 1, 3})
        indices_.push_back(static_cast<std::uint16_t>(n + offset));
    uploaded_ = false;
}

void QuadBatch::setLastUvs(float a0, float b0, float a1, float b1, float a2, float b2, float a3, float b3) {
    if (vertices_.size() < 4)
        return;
    gfx::Vertex* last = &vertices_[vertices_.size() - 4];
    last[0].uv = {a0, b0};
    last[1].uv = {a1, b1};
    last[2].uv = {a2, b2};
    last[3].uv = {a3, b3};
    // Marks the mesh stale, so a change made after a draw still reaches the device.
    uploaded_ = false;
}

void QuadBatch::addFacing(const core::Vec3& centre, float size, float angle, const core::Vec3& axisX,
                          const core::Vec3& axisY, const std::array<std::uint8_t, 4>& colour, float uMin,
                          float vMin, float uMax, float vMax) {
    const float c = std::cos(angle) * size;
    const float s = std::sin(angle) * size;
    // Both axes turn together by the angle, and size is half a side: size 2 with unit axes makes a
    // quad 4 wide.
    const core::Vec3 x = c * axisX + s * axisY;
    const core::Vec3 y = c * axisY - s * axisX;
    add(centre - x - y, centre - x + y, centre + x - y, centre + x + y, colour, uMin, vMin, uMax, vMax);
}

void QuadBatch::draw(gfx::Device& device, gfx::DrawCall call) {
    if (indices_.empty())
        return;
    if (mesh_ == 0)
        mesh_ = device.createStreamMesh();
    // Drawing the same quads again with another call reuses the uploaded mesh.
    if (!uploaded_) {
        device.updateStreamMesh(mesh_, vertices_, indices_);
        uploaded_ = true;
    }
    call.mesh = mesh_;
    call.firstIndex = 0;
    call.indexCount = static_cast<std::uint32_t>(indices_.size());
    device.draw(call);
}

PictureRect pictureOf(int picture, int pictures) {
    // Four pictures to a row: the columns are as many as the pictures up to four, and the rows
    // as many as it takes to hold them all.
    const int n = std::max(pictures, 1);
    const int columns = std::min(n, 4);
    const int rows = (n + 3) / 4;
    PictureRect rect;
    // Picture 5 of 8 lies in column 1 of 4 and row 1 of 2, so u runs from 0.25 to 0.5 and v from
    // 0.5 to 1. With two pictures there are only two columns, and picture 1 takes u from 0.5 to 1.
    rect.uLow = static_cast<float>(picture % 4) / static_cast<float>(columns);
    rect.uHigh = rect.uLow + 1.0f / static_cast<float>(columns);
    rect.vLow = static_cast<float>(picture / 4) / static_cast<float>(rows);
    rect.vHigh = rect.vLow + 1.0f / static_cast<float>(rows);
    return rect;
}

std::uint8_t roundedChannel(float value) {
    // The negated test sends NaN to 0 along with negative values.
    if (!(value > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(std::lround(value), 255L));
}

std::uint8_t truncatedChannel(float value) {
    if (!(value > 0))
        return 0;
    // Capped before the cast, since a float beyond the byte's range has no defined conversion. The
    // fraction is dropped, so 127.9 gives 127 where roundedChannel gives 128.
    return static_cast<std::uint8_t>(std::min(value, 255.0f));
}

}  // namespace scene
