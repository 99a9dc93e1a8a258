/*
 * Turns lights into textured quads and draws them in three passes: glows, road reflections and
 * streaks. add resolves a light's textures to batches and stores the flare, and place moves it
 * later. Each pass sorts the visible flares' quads into one vertex list per batch and hands the
 * lists to drawBatches, which uploads and draws them. Flares hold positions in batches, and
 * batchNames runs parallel to it, so entries there must not be removed or reordered while flares
 * exist.
 */
#include "effects/light_flares.h"

#include "core/text.h"
#include "effects/effect_materials.h"

#include <algorithm>
#include <cmath>

namespace scene {
namespace {

// The game's degrees-to-radians factor, a little short of the exact one.
constexpr float kDegrees = 0.017452778f;
// Every vertex of a batch must be reachable by a 16-bit index.
constexpr std::size_t kMostVertices = 65532;

// With occlusion set, uv2 is (1, 0) and the normal slot carries a world position, the point draw
// wants tested, instead of a direction.
gfx::Vertex vertex(const core::Vec3& p, const core::Vec3& normal, std::uint8_t alpha, float u, float v,
                   bool occlusion) {
    gfx::Vertex out;
    out.position = {p.x, p.y, p.z};
    out.normal = {normal.x, normal.y, normal.z};
    out.colour = {255, 255, 255, alpha};
    out.uv = {u, v};
    out.uv2 = occlusion ? std::array<float, 2>{1, 0} : std::array<float, 2>{0, 0};
    return out;
}

// Clamping comes before the narrowing, which would otherwise wrap 256 round to 0.
std::uint8_t roundedAlpha(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Appends four vertices unless the list is full.
bool roomFor(const std::vector<gfx::Vertex>& list) { return list.size() + 4 <= kMostVertices; }

void setPlacement(LightFlares::Flare& flare, const core::Mat4& world) {
    flare.position = world.translation();
    // The light shines along the placement's negative local y axis.
    const core::Vec3 column{world.at(0, 1), world.at(1, 1), world.at(2, 1)};
    // Unit length takes any scale out of the placement, so a dot product with a unit vector is the
    // cosine the falloff limits are compared with.
    flare.direction = -column.normalised();
}

}  // namespace

LightFlares::LightFlares(gfx::Device& device, EffectMaterials& materials) : device_(device), materials_(materials) {}

LightFlares::~LightFlares() {
    for (const Batch& batch : batches)
        for (unsigned mesh : batch.meshes)
            if (mesh != 0)
                device_.destroyMesh(mesh);
}

std::size_t LightFlares::batchFor(const std::string& texture) {
    // Lower case makes names that differ only in case share one batch and one draw.
    const std::string name = core::toLower(texture);
    const auto found = std::find(batchNames.begin(), batchNames.end(), name);
    if (found != batchNames.end())
        return static_cast<std::size_t>(found - batchNames.begin());
    Batch batch;
    // A texture that is not found still gets a batch, with handle 0: the name is not requested
    // again and drawBatches passes over it.
    batch.texture = materials_.texture(name, batch.sampler);
    batches.push_back(batch);
    batchNames.push_back(name);
    return batches.size() - 1;
}

std::uint64_t LightFlares::add(const assets::LightFlareDesc& desc, const core::Mat4& world) {
    Flare flare;
    // The limits are kept as cosines so the passes can compare them with a dot product directly,
    // without recovering the angle.
    flare.cosMin = std::cos(desc.falloffMin * kDegrees);
    flare.cosMax = std::cos(desc.falloffMax * kDegrees);
    flare.size = desc.size;
    flare.offset = desc.offset;
    flare.batch = batchFor(desc.texture);
    // Without a texture name the batch stays -1, which the matching pass takes as a light that has
    // no such quad.
    if (!desc.reflectionTexture.empty()) {
        flare.reflectionBatch = static_cast<int>(batchFor(desc.reflectionTexture));
        flare.reflectionHalf = desc.reflectionSize * 0.5f;
    }
    if (!desc.streakTexture.empty()) {
        flare.streakBatch = static_cast<int>(batchFor(desc.streakTexture));
        flare.streakWidth = desc.streakWidth;
        flare.streakHeight = desc.streakHeight;
        flare.streakBottomAlpha = desc.streakBottomAlpha;
        flare.streakTopAlpha = desc.streakTopAlpha;
    }
    setPlacement(flare, world);
    flares.push_back(flare);
    // The flare's position in the list is the handle that place expects.
    return flares.size() - 1;
}

// An index past the end is ignored.
void LightFlares::place(std::uint64_t index, const core::Mat4& world) {
    if (index < flares.size())
        setPlacement(flares[index], world);
}

void LightFlares::draw(const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up, float sineFov) {
    std::vector<std::vector<gfx::Vertex>> lists(batches.size());
    for (const Flare& flare : flares) {
        if (!flare.shown || batches[flare.batch].texture == 0)
            continue;
        const core::Vec3 toEye = eye - flare.position;
        const float d = toEye.length();
        // At the light itself there is no direction to the eye, and the division below would be by
        // zero.
        if (d == 0)
            continue;
        float angleFade = 0;
        if (flare.cosMin != flare.cosMax) {
            // 0 is full brightness and 1 is gone. With cosMin = 1 and cosMax = 0.5, an eye at
            // cosine 0.75 gives (0.75 - 1) / (0.5 - 1) = 0.5. Equal limits skip this block, which
            // avoids a division by zero and leaves the light equally bright from all sides.
            angleFade = std::max(0.0f, ((toEye / d).dot(flare.direction) - flare.cosMin) / (flare.cosMax - flare.cosMin));
            if (angleFade > 1)
                continue;
        }
        // Full up to 20000 units, half at 25000 and nothing from 30000. What remains at or below
        // one alpha step is skipped.
        const float distanceFade = std::clamp(1 - (d - 20000) / 10000, 0.0f, 1.0f);
        if (distanceFade <= 1.0f / 255)
            continue;
        std::vector<gfx::Vertex>& list = lists[flare.batch];
        if (!roomFor(list))
            continue;
        const std::uint8_t alpha = roundedAlpha((1 - angleFade) * distanceFade * 255);
        const float b = d * sineFov;
        // Half the quad's side. It grows with distance and zoom towards half of size, so a far
        // light shrinks on screen more slowly than its distance alone would make it. With d =
        // 4000, sineFov = 0.5 and size = 100, b is 2000 and h is 0.5 * 100 * 0.5 = 25. The divisor
        // enlarges near lights, up to five times for b of 100 or less.
        const float h = b / (b + 2000) * flare.size * (1 - angleFade) * 0.5f / std::clamp(0.002f * b, 0.2f, 1.0f);
        const core::Vec3 test = flare.position + flare.offset * flare.direction;
        const core::Vec3 x = right * h, y = up * h;
        // Corners go low left, low right, high left, high right, the order the index pattern in
        // drawBatches relies on.
        list.push_back(vertex(flare.position - x - y, test, alpha, 0, 0, true));
        list.push_back(vertex(flare.position + x - y, test, alpha, 1, 0, true));
        list.push_back(vertex(flare.position - x + y, test, alpha, 0, 1, true));
        list.push_back(vertex(flare.position + x + y, test, alpha, 1, 1, true));
    }
    drawBatches(lists, 0);
}

void LightFlares::drawReflections(const core::Vec3& eye) {
    std::vector<std::vector<gfx::Vertex>> lists(batches.size());
    for (const Flare& flare : flares) {
        if (!flare.shown || flare.reflectionBatch < 0)
            continue;
        // Beyond 5000 units, compared as a square.
        if ((eye - flare.position).lengthSquared() > 25000000.0f)
            continue;
        std::vector<gfx::Vertex>& list = lists[static_cast<std::size_t>(flare.reflectionBatch)];
        if (!roomFor(list))
            continue;
        const auto corners = flareReflectionCorners(flare.position, eye, flare.reflectionHalf);
        const core::Vec3 up{0, 1, 0};
        list.push_back(vertex(corners[0], up, 255, 0, 0, false));
        list.push_back(vertex(corners[1], up, 255, 1, 0, false));
        list.push_back(vertex(corners[2], up, 255, 0, 1, false));
        list.push_back(vertex(corners[3], up, 255, 1, 1, false));
    }
    drawBatches(lists, 1);
}

void LightFlares::drawStreaks(const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up,
                              const GroundQuery& ground) {
    std::vector<std::vector<gfx::Vertex>> lists(batches.size());
    for (Flare& flare : flares) {
        if (!flare.shown || flare.streakBatch < 0)
            continue;
        // The ground height is looked up again only when the light has moved in x or z, so a
        // parked light costs one query. A miss is remembered as height 0 in the same way.
        if (!flare.groundValid || flare.groundX != flare.position.x || flare.groundZ != flare.position.z) {
            float height = 0;
            if (!ground || !ground(flare.position.x, flare.position.z, flare.position.y + 50000, height))
                height = 0;
            flare.groundHeight = height;
            flare.groundX = flare.position.x;
            flare.groundZ = flare.position.z;
            flare.groundValid = true;
        }
        // The light's height above the road is laid off below it: a light at 700 over ground at
        // 100 appears at -500. The absolute value keeps the image below the ground even when the
        // light is under it.
        const core::Vec3 mirror{flare.position.x,
                                flare.groundHeight - std::fabs(flare.position.y - flare.groundHeight),
                                flare.position.z};
        const core::Vec3 toEye = eye - mirror;
        const float d = toEye.length();
        if (d > 20000 || d == 0)
            continue;
        // The mirrored light shines with its vertical part reversed, so the angle fade is measured
        // from the image and not from the lamp.
        const core::Vec3 m = core::Vec3{flare.direction.x, -flare.direction.y, flare.direction.z}.normalised();
        const float k = flare.cosMin != flare.cosMax
                            ? ((toEye / d).dot(m) - flare.cosMin) / (flare.cosMax - flare.cosMin)
                            : 0.0f;
        // A k of 0.25 leaves 0.75 of the brightness. Equal limits give k = 0 and so no fade.
        const float fade = k < 0 ? 1.0f : 1 - std::min(1.0f, k);
        std::vector<gfx::Vertex>& list = lists[static_cast<std::size_t>(flare.streakBatch)];
        if (!roomFor(list))
            continue;
        const std::uint8_t bottom = roundedAlpha(flare.streakBottomAlpha * fade);
        const std::uint8_t top = roundedAlpha(flare.streakTopAlpha * fade);
        const core::Vec3 x = right * (flare.streakWidth * 0.5f), y = up * (flare.streakHeight * 0.5f);
        const core::Vec3 normal{0, 1, 0};
        // The lower and upper corners have their own alpha, which shades the streak along its
        // height. v runs opposite to the other two passes, with 1 at the bottom.
        list.push_back(vertex(mirror - x - y, normal, bottom, 0, 1, false));
        list.push_back(vertex(mirror + x - y, normal, bottom, 1, 1, false));
        list.push_back(vertex(mirror - x + y, normal, top, 0, 0, false));
        list.push_back(vertex(mirror + x + y, normal, top, 1, 0, false));
    }
    drawBatches(lists, 2);
}

void LightFlares::drawBatches(const std::vector<std::vector<gfx::Vertex>>& lists, int pass) {
    std::vector<std::uint16_t> indices;
    for (std::size_t b = 0; b < batches.size() && b < lists.size(); ++b) {
        Batch& batch = batches[b];
        const std::vector<gfx::Vertex>& list = lists[b];
        if (list.empty() || batch.texture == 0)
            continue;
        indices.clear();
        // Each quad becomes two triangles sharing its diagonal; the second quad gets 4 5 6 and 6 5
        // 7. The limit in roomFor keeps the highest index at 65531.
        for (std::size_t k = 0; k + 3 < list.size(); k += 4)
            for (std::size_t offset : {0, 1, 2, 2, 1, 3})
                indices.push_back(static_cast<std::uint16_t>(k + offset));
        // Each pass has its own mesh per batch, so a later pass does not overwrite vertices an
        // earlier one has just submitted.
        unsigned& mesh = batch.meshes[static_cast<std::size_t>(pass)];
        if (mesh == 0)
            mesh = device_.createStreamMesh();
        device_.updateStreamMesh(mesh, list, indices);
        gfx::DrawCall call;
        call.mesh = mesh;
        call.indexCount = static_cast<std::uint32_t>(indices.size());
        call.albedo = batch.texture;
        call.albedoSampler = batch.sampler;
        call.blend = gfx::AlphaAdd;
        call.shading = gfx::VertexColour;
        call.twoSided = true;
        // Flares pass through the depth test: the flare pass hides them by its occlusion test.
        call.depthTested = false;
        // Only the glows carry a test point in their vertices, so only pass 0 asks for the test.
        call.occlusionTest = pass == 0;
        device_.draw(call);
    }
}

}  // namespace scene
