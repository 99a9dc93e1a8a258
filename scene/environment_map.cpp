/*
 * Loads a fixed cube map from the game's files, or renders a cube's faces one frame at a time
 * through a drawing callback. sceneEnvironment settles the name, loadEnvironmentMap finds the
 * bytes and uploadCube decodes them and makes the GPU cube; a failed read or decode ends as a log
 * line and handle 0. renderEnvironment works on a cube that already exists, and builds each view
 * matrix from the same axes that it hands to the callback, so CubeFace::mayShow culls against the
 * view being drawn.
 */
#include "scene/environment_map.h"

#include <cmath>
#include <exception>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/dds_texture.h"

namespace scene {

namespace {

constexpr float kSqrt2 = 1.4142135f;
constexpr float kQuarterTurn = 1.5707964f;  // a 90-degree field of view
constexpr const char* kDefaultEnvironment = "arcade_env";

core::Vec3 cross(const core::Vec3& a, const core::Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
core::Vec3 normalised(const core::Vec3& v) {
    const float length = std::sqrt(v.dot(v));
    // A zero vector comes back unchanged, since dividing by its length would not give finite
    // numbers.
    return length > 0 ? core::Vec3{v.x / length, v.y / length, v.z / length} : v;
}

// A left-handed look-at: the view looks along +z.
core::Mat4 lookAlong(const core::Vec3& eye, const core::Vec3& forward, const core::Vec3& up) {
    const core::Vec3 f = normalised(forward);
    // With forward +z and up +y this gives +x, so the rows of the view are right, up and forward.
    const core::Vec3 s = normalised(cross(up, f));
    const core::Vec3 u = cross(f, s);
    core::Mat4 m;
    const core::Vec3* rows[3] = {&s, &u, &f};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r]->x;
        m.at(r, 1) = rows[r]->y;
        m.at(r, 2) = rows[r]->z;
        m.at(r, 3) = -rows[r]->dot(eye);
    }
    return m;
}

unsigned uploadCube(gfx::Device& device, const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string source = name + ".dds";
    const assets::DdsTexture texture = assets::parseDds(bytes, source);
    const bool usable = texture.format == assets::DdtFormat::dxt1 || texture.format == assets::DdtFormat::dxt5;
    if (texture.faces.size() != 6 || !usable) {
        core::log(2, source + " is not a DXT1/DXT4/DXT5 cube map");
        return 0;
    }
    // These entries only point at the bytes inside `texture`, which must stay alive until the
    // device call has returned.
    std::vector<std::vector<gfx::TextureLevel>> faces;
    for (const auto& face : texture.faces) {
        auto& levels = faces.emplace_back();
        for (const auto& level : face)
            levels.push_back({level.width, level.height, level.bytes.data(), level.bytes.size()});
    }
    return device.createCubeTexture(texture.format == assets::DdtFormat::dxt1 ? gfx::BC1 : gfx::BC3, faces);
}

}  // namespace

const std::array<core::Vec3, 6> CubeFace::kForward{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
// The two y faces take a z axis as up, because an up parallel to forward would make the cross
// product zero.
const std::array<core::Vec3, 6> CubeFace::kUp{{{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}}};

bool CubeFace::mayShow(const core::Vec3& offset, float radius) const {
    const core::Vec3 side = cross(up, forward);
    const float d = forward.dot(offset);
    // The side planes stand at 45 degrees, so the true distance is the difference below divided by
    // the root of 2; the radius is scaled up instead. Looking along +z, offset (5, 0, 3) gives 5 -
    // 3 = 2: radius 1 reaches 1.41 and fails, radius 2 reaches 2.83 and passes.
    const float reach = radius * kSqrt2;
    return std::fabs(side.dot(offset)) - d <= reach && std::fabs(up.dot(offset)) - d <= reach;
}

unsigned loadEnvironmentMap(gfx::Device& device, const std::string& gameFolder, const std::string& name) {
    try {
        // A store of our own, so the map does not depend on what the caller has mounted.
        core::GameFiles files(gameFolder);
        files.mount("textures.dat");
        auto bytes = files.read("textures\\" + name + ".dds");
        if (!bytes) bytes = files.read(name + ".dds");
        if (!bytes) {
            core::log(2, "environment map not found: " + name);
            return 0;
        }
        return uploadCube(device, name, *bytes);
    } catch (const std::exception& error) {
        core::log(2, error.what());
        return 0;
    }
}

unsigned sceneEnvironment(gfx::Device& device, const std::string& gameFolder, const assets::AtmosphereFile& atmosphere) {
    std::string name = core::toLower(atmosphere.word("Envmap"));
    if (name.empty()) name = kDefaultEnvironment;
    return loadEnvironmentMap(device, gameFolder, name);
}

void renderEnvironment(gfx::Device& device, unsigned cube, unsigned size, const core::Vec3& centre,
                       gfx::FrameParams params, const std::function<void(gfx::Device&, const CubeFace&)>& draw,
                       unsigned faces) {
    // No draw may sample the cube being rendered.
    params.environment = 0;
    params.fovY = kQuarterTurn;
    params.eye = centre;
    params.cubeTarget = cube;
    for (unsigned i = 0; i < 6; ++i) {
        // A mask of 5 has bits 0 and 2 set, which draws the +x and +y faces.
        if (!(faces & (1u << i))) continue;
        const CubeFace face{CubeFace::kForward[i], CubeFace::kUp[i], float(size)};
        params.view = lookAlong(centre, face.forward, face.up);
        params.cubeFace = i;
        if (!device.beginFrame(params)) continue;
        draw(device, face);
        device.endFrame();
    }
}

}  // namespace scene
