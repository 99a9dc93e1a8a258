/*
 * Places a sun 200000 units from the eye, against the direction its light travels, and draws it as
 * additive quads. The constructor settles that direction and loads the textures; a zero texture
 * handle or size makes the matching draw method return at once. Both draw methods work out a
 * centre and four corners, then share one quad routine that replaces the mesh of the previous
 * call. Meshes and textures belong to the device given at construction, which must outlive the
 * object, while the draws go to the target passed in.
 */
#include "scene/sun.h"

#include <cmath>

#include "core/log.h"
#include "core/text.h"
#include "gamedata/ddt_texture.h"
#include "scene/flare_corners.h"
#include "scene/gpu_upload.h"

namespace scene {

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kDistance = 200000;

}  // namespace

Sun::Sun(gfx::Device& device, core::GameFiles& files, const assets::AtmosphereFile& atmosphere,
         const core::Vec3& lightDirection)
    : device(device), direction(lightDirection) {
    const float angle = atmosphere.number("SunAngle", 0) * kDegrees;
    if (angle != 0) {
        // The light's azimuth with the sun's own elevation.
        const float az = std::atan2(lightDirection.x, lightDirection.z);
        // With azimuth 0 and SunAngle 30 this gives (0, -0.5, 0.866), so centre() lands 100000
        // units above the eye.
        direction = {std::sin(az) * std::cos(angle), -std::sin(angle), std::cos(az) * std::cos(angle)};
    }
    const std::string flare = atmosphere.word("SunFlare");
    // Without a flare the reflection is not loaded either, and both sizes stay 0.
    if (flare.empty()) return;
    flareTexture = load(files, flare, flareSampler);
    if (!flareTexture) return;
    flareSize = atmosphere.number("SunFlareSize", 0) * 1000;
    const std::string reflection = atmosphere.word("SunReflection");
    if (!reflection.empty()) reflectionTexture = load(files, reflection, reflectionSampler);
    // The last two factors make 4, so a SunReflectionSize of 1 gives 4000 where a SunFlareSize of
    // 1 gives 1000.
    reflectionSize = atmosphere.number("SunReflectionSize", 0) * 1000.0f * 200000.0f * 0.00002f;
}

Sun::~Sun() {
    for (unsigned mesh : {flareMesh, reflectionMesh})
        if (mesh) device.destroyMesh(mesh);
    for (unsigned texture : {flareTexture, reflectionTexture})
        if (texture) device.destroyTexture(texture);
}

unsigned Sun::load(core::GameFiles& files, const std::string& name, gfx::Sampler& sampler) {
    files.mount("textures.dat");
    // The lookups use the lowered name, the log the name as given. The sampler is written only
    // when a file was found.
    const std::string lower = core::toLower(name);
    auto bytes = files.read("textures\\" + lower + ".ddt");
    if (!bytes) bytes = files.read(lower + ".ddt");
    if (!bytes) {
        core::log(2, "no sun texture " + name);
        return 0;
    }
    const assets::DdtTexture texture = assets::parseDdt(*bytes, name + ".ddt");
    sampler = samplerFor(texture);
    return uploadTexture(device, texture);
}

core::Vec3 Sun::centre(const core::Vec3& eye) const {
    return {eye.x - kDistance * direction.x, eye.y - kDistance * direction.y, eye.z - kDistance * direction.z};
}

void Sun::drawFlare(gfx::Device& target, const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up) {
    // The negated comparison turns away a NaN size as well as zero and negative ones.
    if (!flareTexture || !(flareSize > 0)) return;
    const core::Vec3 c = centre(eye);
    const float s = flareSize;
    const auto corner = [&](float a, float b) {
        return core::Vec3{c.x + a * s * right.x + b * s * up.x, c.y + a * s * right.y + b * s * up.y,
                          c.z + a * s * right.z + b * s * up.z};
    };
    drawQuad(target, flareMesh, {corner(-1, -1), corner(-1, 1), corner(1, -1), corner(1, 1)}, flareTexture,
             flareSampler, &c);
}

void Sun::drawReflection(gfx::Device& target, const core::Vec3& eye) {
    if (!reflectionTexture || !(reflectionSize > 0)) return;
    const core::Vec3 c = centre(eye);
    // -S, -U, +U, +S, laid out so the texture fills the square on its diagonals.
    const auto q = flareReflectionCorners(c, eye, reflectionSize);
    // Reordered to +U, -S, +S, -U, which puts the edge shared by drawQuad's two triangles on the
    // diagonal from -S to +S.
    drawQuad(target, reflectionMesh, {q[2], q[0], q[3], q[1]}, reflectionTexture, reflectionSampler, nullptr);
}

void Sun::drawQuad(gfx::Device& target, unsigned& mesh, const std::array<core::Vec3, 4>& corners, unsigned texture,
                   const gfx::Sampler& sampler, const core::Vec3* centreOfFlare) {
    static const std::array<std::array<float, 2>, 4> kUv{{{0, 1}, {0, 0}, {1, 1}, {1, 0}}};
    std::vector<gfx::Vertex> vertices(4);
    for (int i = 0; i < 4; ++i) {
        gfx::Vertex& v = vertices[i];
        v.position = {corners[i].x, corners[i].y, corners[i].z};
        // The flare's vertices carry the point whose visibility the device measures.
        v.normal = centreOfFlare ? std::array<float, 3>{centreOfFlare->x, centreOfFlare->y, centreOfFlare->z}
                                 : std::array<float, 3>{0, 1, 0};
        v.colour = {255, 255, 255, 255};
        v.uv = kUv[i];
        v.uv2 = centreOfFlare ? std::array<float, 2>{2, 0} : std::array<float, 2>{0, 0};
    }
    // The corners follow the eye, so the mesh is made anew on each call; the reference keeps the
    // new handle in the member for the next call and the destructor.
    if (mesh) device.destroyMesh(mesh);
    mesh = device.createMesh(vertices, {0, 1, 2, 2, 1, 3});
    gfx::DrawCall call;
    call.mesh = mesh;
    call.indexCount = 6;
    call.albedo = texture;
    call.albedoSampler = sampler;
    call.blend = gfx::AlphaAdd;
    call.shading = gfx::Unlit;
    call.twoSided = true;
    call.fogged = false;
    call.occlusionTest = centreOfFlare != nullptr;
    target.draw(call);
}

}  // namespace scene
