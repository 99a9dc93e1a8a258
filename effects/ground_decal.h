// Textured patches laid on the ground under the cars each frame: a decal fixed to a car (its
// shadow blob, neon glow or headlight pool) cut out of the track's collision triangles, and the
// car's silhouette rendered from the sun and projected onto the same triangles.
#pragma once

#include "core/math.h"
#include "platform/gfx_device.h"

#include <array>
#include <functional>
#include <vector>

namespace scene {

class GroundDecal {
public:
    struct Footprint {
        float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
    };
    struct Triangle {
        core::Vec3 a, b, c;
        float normalY = 0;
    };
    // Appends every collision triangle whose x/z bounds overlap the rectangle.
    using Query = std::function<void(float minX, float minZ, float maxX, float maxZ, std::vector<Triangle>& out)>;

    static Footprint shadowFootprint(const core::Vec3& min, const core::Vec3& max);
    static Footprint headlightFootprint(const core::Vec3& min, const core::Vec3& max);

    GroundDecal(gfx::Device& device, const Footprint& footprint, const gfx::DrawCall& baseCall,
                const gfx::DrawCall& neonCall, bool flipV);
    ~GroundDecal();
    GroundDecal(const GroundDecal&) = delete;
    GroundDecal& operator=(const GroundDecal&) = delete;

    void update(const core::Mat4& placement, const Query& query);
    void setNeonColour(const std::array<float, 4>& rgba);
    void draw(gfx::Device& device);

    Footprint footprint;
    bool flipV = false;
    gfx::DrawCall baseCall;
    gfx::DrawCall neonCall;
    unsigned mesh = 0;
    std::uint32_t indexCount = 0;
    std::vector<Triangle> triangles;

private:
    gfx::Device& device_;
};

class CarModel;

// The sharp shadow of a car's shape: its silhouette rendered from the sun into a small render
// texture, projected onto the ground triangles under the car.
class ProjectedShadow {
public:
    explicit ProjectedShadow(gfx::Device& device);
    ~ProjectedShadow();
    ProjectedShadow(const ProjectedShadow&) = delete;
    ProjectedShadow& operator=(const ProjectedShadow&) = delete;

    // The car's shadow centre and radius; the centre's offset from the car's origin keeps the
    // orientation of the first call.
    void centre(const CarModel& model, core::Vec3& centre, float& radius);
    // Whether the car is near enough to the eye, across the ground, to cast a shadow worth drawing.
    bool inRange(const CarModel& model, const core::Vec3& eye);
    // Renders the silhouette along `lightDirection` and rebuilds the receiving mesh. `strength`
    // scales the darkness (0 hides the shadow); `wide` widens the render sideways.
    void update(const CarModel& model, const core::Vec3& lightDirection, float strength, bool wide,
                const GroundDecal::Query& query);
    void draw(gfx::Device& device);

    unsigned texture = 0;
    unsigned mesh = 0;
    std::uint32_t indexCount = 0;
    bool centreKnown = false;
    core::Vec3 centreOffset;
    std::vector<GroundDecal::Triangle> triangles;

private:
    gfx::Device& device_;
};

// A point of a patch being cut to its texture square: world position and texture coordinates.
struct ClipPoint {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

// Cuts a polygon to the unit square of texture space (u and v from 0 to 1).
void clipToUnitSquare(std::vector<ClipPoint>& polygon, std::vector<ClipPoint>& scratch);

// Appends a cut polygon as vertices and its triangle fan; false when fewer than three points remain.
bool appendFan(const std::vector<ClipPoint>& polygon, std::array<std::uint8_t, 4> colour, bool flipV,
               std::vector<gfx::Vertex>& vertices, std::vector<std::uint16_t>& indices);

}  // namespace scene
