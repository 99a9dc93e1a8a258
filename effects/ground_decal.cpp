/*
 * Cuts the collision triangles under a car down to the rectangle a picture covers and draws the
 * pieces as one textured mesh. Both classes take the same path: update asks the query for
 * triangles, gives each corner texture coordinates by projection, trims the polygon to the unit
 * square, fans it into vertices and uploads the patch; draw then submits that mesh.
 * ProjectedShadow first renders the car's silhouette into its own texture, which the patch later
 * shows. Each update zeroes the index count before anything else, so whenever it stops early or
 * finds no ground, draw submits nothing instead of last frame's patch.
 */
#include "effects/ground_decal.h"

#include <algorithm>
#include <cmath>

#include "scene/car_model.h"

namespace scene {
namespace {

// A decal takes at most this many ground triangles and vertices a frame.
constexpr std::size_t kDecalTriangles = 100;
// The limit is tested before a triangle is added, so the last one may pass it: a triangle cut by
// four edges has at most 7 points, and 297 vertices can become 304.
constexpr std::size_t kDecalVertices = 298;
// Patches float a little above the ground they are cut from.
constexpr float kDecalLift = 5;
// A projected shadow: its render texture's side, the squared ground distance (plus the car's
// radius squared) within which it is drawn, its share of triangles and vertices a frame, and its
// lift above the ground.
constexpr unsigned kShadowTextureSize = 256;
// The square of 10000 units, compared without taking a root.
constexpr float kShadowRangeSquared = 100000000;
constexpr std::size_t kShadowTriangles = 333;
constexpr std::size_t kShadowVertices = 998;
// With the strict comparison in update, a patch ends at 998 vertices at most: 995 plus a 3-point
// polygon fits, 995 plus a 4-point one is left out.
constexpr std::size_t kShadowVertexLimit = 999;
constexpr float kShadowLift = 9;

// Hands a rebuilt patch to its stream mesh, made on first use; an empty patch leaves the mesh
// and its index count as they were.
void uploadPatch(gfx::Device& device, unsigned& mesh, std::uint32_t& indexCount,
                 const std::vector<gfx::Vertex>& vertices, const std::vector<std::uint16_t>& indices) {
    // Both callers have already zeroed their index count, so returning here means the patch is not
    // drawn this frame.
    if (indices.empty())
        return;
    if (mesh == 0)
        mesh = device.createStreamMesh();
    device.updateStreamMesh(mesh, vertices, indices);
    indexCount = static_cast<std::uint32_t>(indices.size());
}

// Keeps the part of the polygon where a u + b v - c > 0.
void clip(std::vector<ClipPoint>& polygon, std::vector<ClipPoint>& out, float a, float b, float c) {
    out.clear();
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipPoint& p = polygon[i];
        // The last point pairs with the first, which closes the polygon.
        const ClipPoint& q = polygon[(i + 1) % n];
        const float dp = a * p.u + b * p.v - c;
        const float dq = a * q.u + b * q.v - c;
        if (dp > 0)
            out.push_back(p);
        // The edge crosses the line, so a new point is made on it. The two distances lie on
        // different sides, so dp - dq cannot be zero: dp = 0.25 and dq = -0.75 give t = 0.25, a
        // quarter of the way from p to q.
        if ((dp > 0) != (dq > 0)) {
            const float t = dp / (dp - dq);
            out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
                           p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t});
        }
    }
    // The result goes back into the caller's polygon, and the old points' storage becomes scratch
    // space for the next cut.
    polygon.swap(out);
}

}  // namespace

// Four cuts in turn keep u > 0, u < 1, v > 0 and v < 1; for the second, a = -1 and c = -1 turn the
// test into 1 - u > 0. Each cut can add one point to a convex polygon, so a triangle leaves with
// up to seven.
void clipToUnitSquare(std::vector<ClipPoint>& polygon, std::vector<ClipPoint>& scratch) {
    clip(polygon, scratch, 1, 0, 0);
    clip(polygon, scratch, -1, 0, -1);
    clip(polygon, scratch, 0, 1, 0);
    clip(polygon, scratch, 0, -1, -1);
}

// Relies on the polygon being convex, which a clipped triangle is. Five points become the
// triangles 0 1 2, 0 2 3 and 0 3 4, offset by the vertices already in the list. Indices are
// 16-bit, so callers must keep the list small; with two points or fewer both lists stay untouched.
bool appendFan(const std::vector<ClipPoint>& polygon, std::array<std::uint8_t, 4> colour, bool flipV,
               std::vector<gfx::Vertex>& vertices, std::vector<std::uint16_t>& indices) {
    if (polygon.size() <= 2)
        return false;
    const auto first = static_cast<std::uint16_t>(vertices.size());
    for (const ClipPoint& p : polygon) {
        gfx::Vertex out;
        out.position = {p.x, p.y, p.z};
        out.normal = {0, 1, 0};
        out.colour = colour;
        out.uv = {p.u, flipV ? 1 - p.v : p.v};
        vertices.push_back(out);
    }
    for (std::size_t k = 2; k < polygon.size(); ++k)
        for (std::size_t index : {std::size_t{0}, k - 1, k})
            indices.push_back(static_cast<std::uint16_t>(first + index));
    return true;
}

// Widens the box by a quarter across and a tenth along, measured from the car's origin: x from
// -100 to 100 becomes -125 to 125.
GroundDecal::Footprint GroundDecal::shadowFootprint(const core::Vec3& min, const core::Vec3& max) {
    return {min.x * 1.25f, min.y, min.z * 1.1f, max.x * 1.25f, max.y, max.z * 1.1f};
}

// Starts just inside the front of the car and reaches three car lengths past it, at seven times
// the width: z from -200 to 200 gives a pool from 160 to 1400.
GroundDecal::Footprint GroundDecal::headlightFootprint(const core::Vec3& min, const core::Vec3& max) {
    return {min.x * 7, min.y, max.z * 0.8f, max.x * 7, max.y, max.z + 3 * (max.z - min.z)};
}

GroundDecal::GroundDecal(gfx::Device& device, const Footprint& print, const gfx::DrawCall& base,
                         const gfx::DrawCall& neon, bool flip)
    : footprint(print), flipV(flip), baseCall(base), neonCall(neon), device_(device) {}

GroundDecal::~GroundDecal() {
    if (mesh != 0)
        device_.destroyMesh(mesh);
}

void GroundDecal::update(const core::Mat4& placement, const Query& query) {
    indexCount = 0;
    triangles.clear();
    // The car's axes across the ground, kept at full length when it leans.
    const float c0x = placement.at(0, 0), c0z = placement.at(2, 0);
    const float c1x = placement.at(0, 1), c1z = placement.at(2, 1);
    const float c2x = placement.at(0, 2), c2z = placement.at(2, 2);
    const float h0 = std::sqrt(c0x * c0x + c0z * c0z);
    const float h2 = std::sqrt(c2x * c2x + c2z * c2z);
    // With unit axes, a level car has h0 = 1 and s0 = 0, so its x axis is used as it is. As that
    // axis tips, h0 shrinks and the up axis's ground part takes over by 1 - h0, with the sign that
    // makes both point the same way. Rolled by 90 degrees, h0 is 0 and the up axis alone gives the
    // width.
    const float s0 = (1 - h0) * (c0x * c1x + c0z * c1z > 0 ? 1.0f : -1.0f);
    const float s2 = (1 - h2) * (c2x * c1x + c2z * c1z > 0 ? 1.0f : -1.0f);
    const float ax = h0 * c0x + s0 * c1x, az = h0 * c0z + s0 * c1z;
    const float zx = h2 * c2x + s2 * c1x, zz = h2 * c2z + s2 * c1z;
    const core::Vec3 t = placement.translation();
    const float top = t.y + footprint.maxY;
    const auto corner = [&](float x, float z) {
        return std::array<float, 2>{t.x + ax * x + zx * z, t.z + az * x + zz * z};
    };
    const std::array<std::array<float, 2>, 4> corners = {corner(footprint.minX, footprint.minZ),
                                                         corner(footprint.maxX, footprint.minZ),
                                                         corner(footprint.minX, footprint.maxZ),
                                                         corner(footprint.maxX, footprint.maxZ)};
    // The query takes a rectangle aligned to the world axes, so a turned footprint is wrapped in
    // its bounds; the clipping later removes the surplus.
    float minX = corners[0][0], maxX = minX, minZ = corners[0][1], maxZ = minZ;
    for (const auto& c : corners) {
        minX = std::min(minX, c[0]);
        maxX = std::max(maxX, c[0]);
        minZ = std::min(minZ, c[1]);
        maxZ = std::max(maxZ, c[1]);
    }
    if (query)
        query(minX, minZ, maxX, maxZ, triangles);

    // The corner at minX, minZ is the texture's origin, and the two footprint edges leaving it are
    // the u and v directions.
    const float ox = corners[0][0], oz = corners[0][1];
    const float ux = ax * (footprint.maxX - footprint.minX), uz = az * (footprint.maxX - footprint.minX);
    const float vx = zx * (footprint.maxZ - footprint.minZ), vz = zz * (footprint.maxZ - footprint.minZ);
    const float uu = ux * ux + uz * uz, vv = vx * vx + vz * vz;
    // A footprint edge of zero length would divide by zero below. Written as a negated comparison,
    // the test also stops on NaN.
    if (!(uu > 0) || !(vv > 0))
        return;

    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<ClipPoint> polygon, scratch;
    std::size_t used = 0;
    for (const Triangle& triangle : triangles) {
        if (vertices.size() >= kDecalVertices || used >= kDecalTriangles)
            break;
        // For a unit normal this keeps ground sloping less than 60 degrees and drops walls and
        // downward faces.
        if (!(triangle.normalY > 0.5f))
            continue;
        // At least one lifted corner must be below the top of the footprint, which leaves out a
        // bridge deck above the car.
        if (!(triangle.a.y + kDecalLift < top || triangle.b.y + kDecalLift < top || triangle.c.y + kDecalLift < top))
            continue;
        // Counts triangles that reach the clipping, including those it then cuts away entirely.
        ++used;
        polygon.clear();
        for (const core::Vec3* p : {&triangle.a, &triangle.b, &triangle.c}) {
            const float dx = p->x - ox, dz = p->z - oz;
            // Dividing the dot product by the squared edge length gives the fraction along the
            // edge: with an edge of 200, a point 50 along gets 50 * 200 / 40000 = 0.25. Height
            // plays no part, so the lift does not shift the picture.
            polygon.push_back({p->x, p->y + kDecalLift, p->z, (dx * ux + dz * uz) / uu, (dx * vx + dz * vz) / vv});
        }
        clipToUnitSquare(polygon, scratch);
        appendFan(polygon, {255, 255, 255, 255}, flipV, vertices, indices);
    }
    uploadPatch(device_, mesh, indexCount, vertices, indices);
}

void GroundDecal::setNeonColour(const std::array<float, 4>& rgba) {
    // Colour channels come in as 0 to 255 and double in strength, so 255 becomes 2. The fourth
    // value is only a switch that draw tests.
    neonCall.tint = {rgba[0] * 2 / 255, rgba[1] * 2 / 255, rgba[2] * 2 / 255, rgba[3] > 0 ? 1.0f : 0.0f};
}

void GroundDecal::draw(gfx::Device& device) {
    if (mesh == 0 || indexCount == 0)
        return;
    for (const gfx::DrawCall* source : {&baseCall, &neonCall}) {
        if (source->albedo == 0 || (source == &neonCall && !(neonCall.tint[3] > 0)))
            continue;
        // A copy is completed, so the stored templates keep their own mesh and index fields.
        gfx::DrawCall call = *source;
        call.mesh = mesh;
        call.firstIndex = 0;
        call.indexCount = indexCount;
        device.draw(call);
    }
}

ProjectedShadow::ProjectedShadow(gfx::Device& device) : device_(device) {
    texture = device_.createRenderTexture(kShadowTextureSize, kShadowTextureSize);
}

ProjectedShadow::~ProjectedShadow() {
    if (mesh != 0)
        device_.destroyMesh(mesh);
    if (texture != 0)
        device_.destroyTexture(texture);
}

void ProjectedShadow::centre(const CarModel& model, core::Vec3& centre, float& radius) {
    // Half the box's diagonal, so the sphere holds the whole car in any pose: a box of 200 by 100
    // by 200 has a diagonal of 300 and a radius of 150.
    radius = (model.modelMax - model.modelMin).length() / 2;
    if (!centreKnown) {
        centreOffset = model.placement.transformDirection((model.modelMin + model.modelMax) / 2);
        centreKnown = true;
    }
    centre = model.placement.translation() + centreOffset;
}

// This goes through centre, so it may be the call that fixes the centre's offset for good.
bool ProjectedShadow::inRange(const CarModel& model, const core::Vec3& eye) {
    core::Vec3 c;
    float r = 0;
    centre(model, c, r);
    const float dx = c.x - eye.x, dz = c.z - eye.z;
    return dx * dx + dz * dz - r * r <= kShadowRangeSquared;
}

void ProjectedShadow::update(const CarModel& model, const core::Vec3& lightDirection, float strength, bool wide,
                             const GroundDecal::Query& query) {
    indexCount = 0;
    if (!(strength > 0) || texture == 0)
        return;
    core::Vec3 c;
    float r = 0;
    centre(model, c, r);
    if (!(r > 0))
        return;

    // A camera at the sun's side of the car, looking along the light.
    const core::Vec3 f = lightDirection;
    // w is at right angles to the light within the y-z plane, and s completes the frame. Light
    // straight down, (0, -1, 0), gives w = (0, 0, 1) and s = (1, 0, 0). The light direction must
    // have unit length and must not run along the x axis, where w would have no length.
    const core::Vec3 w = core::Vec3{0, f.z, -f.y}.normalised();
    const core::Vec3 s = w.cross(f);
    const core::Vec3 eye = c - (r + 5) * f;
    gfx::FrameParams params;
    const core::Vec3* rows[3] = {&s, &w, &f};
    for (int row = 0; row < 3; ++row) {
        params.view.at(row, 0) = rows[row]->x;
        params.view.at(row, 1) = rows[row]->y;
        params.view.at(row, 2) = rows[row]->z;
        params.view.at(row, 3) = -rows[row]->dot(eye);
    }
    params.eye = eye;
    params.orthoHalfWidth = wide ? r * 1.333f : r;
    params.orthoHalfHeight = r;
    params.nearPlane = 0.01f;
    // The eye sits r + 5 before the centre, so the car's sphere spans depths 5 to 2r + 5: with r =
    // 150 that is 5 to 305, inside a far plane of 460.
    params.farPlane = 3 * r + 10;
    params.clearColour = {0, 0, 0, 0};
    params.renderTarget = texture;
    params.lightDirection = {-0.4f, -1, 0.3f};
    // Without a rendered silhouette there is nothing to project, and the zero index count keeps
    // the shadow hidden.
    if (!device_.beginFrame(params))
        return;
    model.drawSilhouette(device_);
    device_.endFrame();

    // The ground the car can shade: the light's box around the car, reaching 300 past it.
    triangles.clear();
    if (query) {
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (float a : {-r, r})
            for (float b : {-r, r})
                for (float t : {-r, r + 300}) {
                    // The eight corners of the light's box are taken to world space, and their x
                    // and z extremes become the query rectangle. A low sun stretches that
                    // rectangle along the ground.
                    const core::Vec3 p = c + a * s + b * w + t * f;
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minZ = std::min(minZ, p.z);
                    maxZ = std::max(maxZ, p.z);
                }
        query(minX, minZ, maxX, maxZ, triangles);
    }

    // Strength 1 gives an alpha of 64, and 4 or more gives 255.
    const auto alpha = static_cast<std::uint8_t>(std::lround(std::min(strength * 0.25f, 1.0f) * 255));
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<ClipPoint> polygon, scratch;
    std::size_t used = 0;
    for (const GroundDecal::Triangle& triangle : triangles) {
        if (vertices.size() >= kShadowVertices || used >= kShadowTriangles)
            break;
        if (!(triangle.normalY > 0.5f))
            continue;
        ++used;
        polygon.clear();
        for (const core::Vec3* corner : {&triangle.a, &triangle.b, &triangle.c}) {
            const core::Vec3 p{corner->x, corner->y + kShadowLift, corner->z};
            const core::Vec3 d = p - c;
            // s and w are at right angles to the light, so moving along the light leaves u and v
            // unchanged, which is what projects the silhouette onto the ground. The car's centre
            // maps to 0.5, 0.5; a point r along s has u = 1, and one r along w has v = 0.
            polygon.push_back({p.x, p.y, p.z, 0.5f + d.dot(s) / (2 * r), 0.5f - d.dot(w) / (2 * r)});
        }
        clipToUnitSquare(polygon, scratch);
        if (vertices.size() + polygon.size() < kShadowVertexLimit)
            appendFan(polygon, {0, 0, 0, alpha}, false, vertices, indices);
    }
    uploadPatch(device_, mesh, indexCount, vertices, indices);
}

void ProjectedShadow::draw(gfx::Device& device) {
    if (mesh == 0 || indexCount == 0)
        return;
    gfx::DrawCall call;
    call.mesh = mesh;
    call.indexCount = indexCount;
    call.albedo = texture;
    call.albedoSampler = {gfx::Linear, gfx::Linear, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    call.blend = gfx::Blend;
    call.shading = gfx::SoftMask;
    call.twoSided = true;
    device.draw(call);
}

}  // namespace scene
