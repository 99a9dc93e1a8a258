/*
 * Turns graphics limits into numbers and runs the passes that work on whole pictures of the scene.
 * MotionBlur alternates two textures: begin picks the one to draw the scene into, blend lays the
 * other over it, and present shows the result and swaps them, so the calls must come in that order
 * in each frame. Exposure shrinks a scene picture into a ring of small textures, reads the oldest
 * back and moves its brightness factor in fixed time steps. PuddleMirror draws the track a second
 * time, mirrored, into a texture of its own. The classes share only the screen-space vertex
 * helper, the index lists and the clamped sampler.
 */
#include "effects/post_effects.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "platform/window.h"
#include "race/collision_mesh.h"
#include "scene/track_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace play {
namespace {

// Exposure advances in steps of this length, so its speed does not depend on the frame rate.
constexpr float kPostStep = 1.0f / 60.0f;
// A long read-back outage must not leave more than a second of exposure steps waiting: the
// exposure crosses its whole range well within that, and a huge pending time would stop
// shrinking under float subtraction.
constexpr float kMostPending = 1.0f;
constexpr unsigned kMeasureWidth = 128;
constexpr unsigned kMeasureHeight = 64;

// Two triangles over corners given as top left, top right, bottom left, bottom right; they share
// the edge from 1 to 2.
const std::vector<std::uint16_t> kQuadIndices = {0, 1, 2, 2, 1, 3};
// Eight triangles around centre vertex 0. The last one joins vertex 8 back to vertex 1, which
// closes the ring.
const std::vector<std::uint16_t> kFanIndices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5,
                                                0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1};
// The fan's positions: the centre, then around the edge from the top-left corner.
constexpr std::array<std::array<float, 2>, 9> kFanPositions = {
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}}};

gfx::Sampler clampedLinear() { return {gfx::Linear, gfx::Linear, gfx::Linear, gfx::Clamp, gfx::Clamp, 0}; }

// A whole number of a limits file: true and false count as 1 and 0; fractions are ignored.
std::optional<long long> wholeValue(const toml::node* node) {
    if (!node)
        return std::nullopt;
    if (const auto* flag = node->as_boolean())
        return flag->get() ? 1 : 0;
    if (const auto* integer = node->as_integer())
        return integer->get();
    if (const auto* real = node->as_floating_point()) {
        const double value = real->get();
        // The finite test comes before the cast, which is undefined for infinity or NaN. The bound
        // lies just under 2^53, up to which a double holds each whole number exactly; 3.0 gives 3,
        // while 3.5 gives nothing.
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15)
            return static_cast<long long>(value);
    }
    return std::nullopt;
}

}  // namespace

// Alpha is on the 0..255 scale and loses its fraction before it is clamped, so 63.75 is stored as
// 63.
gfx::Vertex screenVertex(float x, float y, float alpha, float u, float v) {
    gfx::Vertex out;
    out.position = {x, y, 0};
    out.normal = {0, 0, 1};
    const float a = std::clamp(std::trunc(alpha), 0.0f, 255.0f);
    out.colour = {255, 255, 255, static_cast<std::uint8_t>(a)};
    out.uv = {u, v};
    return out;
}

// Layers apply in the order given, and a later one overrides only the keys it sets. A layer that
// fails to parse is logged and skipped, which leaves the values gathered so far in force.
Limits readLimits(const std::vector<LimitsText>& layers) {
    Limits limits;
    for (const LimitsText& layer : layers) {
        toml::table table;
        try {
            table = core::parseConfig(layer.text, layer.source);
        } catch (const std::exception& error) {
            core::log(2, error.what());
            continue;
        }
        if (const auto faces = wholeValue(table.at_path("reflection.faces-per-frame").node()))
            limits.facesPerFrame = static_cast<int>(std::clamp<long long>(*faces, 1, 6));
        // Detail may be fractional, so 2.5 stays 2.5, while whole numbers take a path of their
        // own: 20 becomes 8. An integer beyond 2^53 in size is ignored instead of clamped, and so
        // is a boolean, unlike in the other two limits.
        if (const toml::node* detail = table.at_path("effects.detail").node()) {
            if (const auto* real = detail->as_floating_point())
                limits.effectDetail = static_cast<float>(std::clamp(real->get(), 0.0, 8.0));
            else if (const auto* integer = detail->as_integer();
                     integer && std::llabs(integer->get()) <= (1LL << 53))
                limits.effectDetail = static_cast<float>(std::clamp<long long>(integer->get(), 0, 8));
        }
        if (const auto late = wholeValue(table.at_path("exposure.frames-late").node()))
            limits.framesLate = static_cast<int>(std::clamp<long long>(*late, 0, 4));
        // The value has one digit before the point, so the first four characters of the printed
        // text show two decimals: 2.5 is logged as 2.50.
        char detail[32];
        std::snprintf(detail, sizeof detail, "%f", static_cast<double>(limits.effectDetail));
        core::log(1, "limits: " + layer.source + " (reflection: " + std::to_string(limits.facesPerFrame) +
                         " cube faces a frame at most; effect detail " + std::string(detail).substr(0, 4) +
                         "; exposure read " + std::to_string(limits.framesLate) + " measurements late)");
    }
    return limits;
}

const Limits& targetLimits() {
    // The function-local static runs the reading on the first call, and later calls return the
    // same object. A changed file therefore has no effect until the program restarts.
    static const Limits limits = [] {
        std::vector<LimitsText> layers;
        for (const core::GameFiles::ConfigText& layer :
             core::GameFiles::readConfigLayers("limits/" + platform::target() + ".toml"))
            layers.push_back({layer.text, layer.source});
        return readLimits(layers);
    }();
    return limits;
}

PuddleMirror::PuddleMirror(gfx::Device& device) : device_(device) {
    texture = device_.createRenderTexture(kSize, kSize);
}

PuddleMirror::~PuddleMirror() {
    if (texture != 0)
        device_.destroyTexture(texture);
}

// The result tells whether ground was found, not whether a picture was drawn: it is returned even
// when the frame cannot begin. When the view has no horizontal angle, it is derived from the
// vertical one; 60 degrees at an aspect of 16:9 gives about 91.5.
bool PuddleMirror::render(const gfx::FrameParams& view, float aspect, const scene::TrackModel& track,
                          const physics::CollisionMesh* mesh, bool withTrack,
                          const std::function<void(gfx::Device&)>& extra) {
    gfx::FrameParams params = view;
    params.renderTarget = texture;
    params.clearColour = {0, 0, 0, 0};
    // The mirror has no reflections of its own.
    params.reflection = 0;
    params.environment = 0;
    params.mirrored = true;
    // The square texture shows the screen's horizontal extent.
    params.fovX = view.fovX > 0 ? view.fovX : 2 * std::atan(std::tan(view.fovY / 2) * aspect);

    bool found = false;
    bool mirrorDrawn = false;
    float ground = 0;
    if (mesh && mesh->groundHeight(view.eye.x, view.eye.z, view.eye.y + 50000, ground, 100000)) {
        found = true;
        // The far plane is drawn in to the track's mirror distance, but stays at least twice the
        // near plane so that the depth range cannot collapse. Without ground or a positive
        // distance the track is left out, and the view's own far plane remains.
        if (track.mirrorDistance > 0) {
            params.farPlane = std::max(track.mirrorDistance, 2 * params.nearPlane);
            mirrorDrawn = true;
        }
    }
    if (!device_.beginFrame(params))
        return found;
    if (mirrorDrawn)
        track.drawMirrored(device_, ground, withTrack);
    // The extra drawing runs even when no ground was found, over the cleared texture.
    if (extra)
        extra(device_);
    device_.endFrame();
    return found;
}

MotionBlur::MotionBlur(gfx::Device& device, unsigned width, unsigned height)
    : device_(device), width_(width), height_(height) {
    textures[0] = device_.createRenderTexture(width_, height_);
    textures[1] = device_.createRenderTexture(width_, height_);
    // Clip-space y points up while v runs down the picture, so the top corners take v = 0.
    quad_ = device_.createMesh({screenVertex(-1, 1, 255, 0, 0), screenVertex(1, 1, 255, 1, 0),
                                screenVertex(-1, -1, 255, 0, 1), screenVertex(1, -1, 255, 1, 1)},
                               kQuadIndices);
}

MotionBlur::~MotionBlur() {
    for (unsigned mesh : {quad_, blendFan_, overlayFan_})
        if (mesh != 0)
            device_.destroyMesh(mesh);
    for (unsigned texture : textures)
        if (texture != 0)
            device_.destroyTexture(texture);
}

// Call this before drawing the scene. With force set, the scene goes through the textures even
// when both amounts are zero.
unsigned MotionBlur::begin(float amountNow, float baseNow, float frameTime, bool force) {
    amount = amountNow;
    base = baseNow;
    // The frame time in sixtieths of a second, used later as an exponent: a frame of 1/30 s gives
    // 2, so one long frame fades the history as much as two short ones. The cap of 4 bounds the
    // effect of a stall.
    power = std::clamp(frameTime * 60, 0.0f, 4.0f);
    moving = amount != 0 || base != 0;
    if ((force || moving) && textures[0] != 0) {
        active = textures[1] != 0;
        if (active)
            return textures[current];
    } else {
        active = false;
    }
    // While the blur is off the stored picture grows stale, so it must not be blended when the
    // blur starts again. The first frame after a restart therefore shows no history.
    historyValid = false;
    return 0;
}

// The vertex alphas change from frame to frame, so the mesh is rebuilt. The handle is passed by
// reference, which lets the destructor free the latest one.
unsigned MotionBlur::replaceFan(unsigned& mesh, const std::vector<gfx::Vertex>& vertices) {
    if (mesh != 0)
        device_.destroyMesh(mesh);
    mesh = device_.createMesh(vertices, kFanIndices);
    return mesh;
}

gfx::DrawCall MotionBlur::screenCall(unsigned mesh, unsigned texture, std::uint32_t indices) const {
    gfx::DrawCall call;
    call.mesh = mesh;
    call.indexCount = indices;
    call.albedo = texture;
    call.albedoSampler = clampedLinear();
    call.screenSpace = true;
    call.shading = gfx::VertexColour;
    call.screen.vertexAlpha = true;
    call.twoSided = true;
    call.blend = gfx::Blend;
    return call;
}

// Call this after the scene is drawn and before present, while the current texture is still the
// target; it samples only the other texture.
void MotionBlur::blend() {
    if (!active || !moving || !historyValid)
        return;
    // Weights of the old picture at the corners (a) and the centre (b), and its zoom (z). At power
    // 1, z = 0.985 makes the left edge sample u = 0.0075 and the right edge 0.9925, which enlarges
    // the old picture slightly about its centre.
    const float a = std::pow(std::clamp(1.5f * amount, 0.05f, 0.99f), power);
    const float b = std::pow(base, power);
    const float z = std::pow(0.985f, power);
    std::vector<gfx::Vertex> fan;
    for (std::size_t i = 0; i < kFanPositions.size(); ++i) {
        const auto [x, y] = kFanPositions[i];
        // Edge middles take the mean of centre and corner. With amount 0.5, base 0.25 and power 1,
        // a is 0.75 and b is 0.25, so the stored alphas are 63 at the centre, 191 at the corners
        // and 128 between them.
        const float alpha = i == 0 ? b * 255 : (x != 0 && y != 0) ? a * 255 : (a + b) * 128;
        fan.push_back(screenVertex(x, y, alpha, 0.5f + 0.5f * z * x, 0.5f - 0.5f * z * y));
    }
    device_.draw(screenCall(replaceFan(blendFan_, fan), textures[1 - current],
                            static_cast<std::uint32_t>(kFanIndices.size())));
}

void MotionBlur::present(float brightness, float fade) {
    if (!active)
        return;
    gfx::DrawCall call = screenCall(quad_, textures[current], static_cast<std::uint32_t>(kQuadIndices.size()));
    call.blend = gfx::Opaque;
    call.tint = {brightness, brightness, brightness, 1};
    device_.draw(call);
    if (fade > 0 && historyValid) {
        std::vector<gfx::Vertex> fan;
        for (std::size_t i = 0; i < kFanPositions.size(); ++i) {
            const auto [x, y] = kFanPositions[i];
            const bool edgeMiddle = i > 0 && (x == 0 || y == 0);
            const float alpha = edgeMiddle ? fade * 0.7071f * 255 + fade * 0.2929f : (1 - fade) * 255;
            fan.push_back(screenVertex(x, y, alpha, (x + 1) / 2, (1 - y) / 2));
        }
        device_.draw(screenCall(replaceFan(overlayFan_, fan), textures[1 - current],
                                static_cast<std::uint32_t>(kFanIndices.size())));
    }
    // The picture just shown becomes the history, and the next begin hands out the other texture.
    // This must follow the draws above, which still use the old index.
    current = 1 - current;
    historyValid = true;
}

Exposure::Exposure(gfx::Device& device, int framesLate) : device_(device) {
    // One texture more than the delay: framesLate 2 gives three, so the one read back was drawn
    // two measurements ago. With no delay the single texture is read straight after it is drawn.
    ring.resize(framesLate > 0 ? static_cast<std::size_t>(framesLate) + 1 : 1);
    for (unsigned& texture : ring)
        texture = device_.createRenderTexture(kMeasureWidth, kMeasureHeight);
    // Texture coordinates from 0.2 to 0.8 take the middle 60 percent each way, about a third of
    // the picture's area.
    quad_ = device_.createMesh({screenVertex(-1, 1, 255, 0.2f, 0.2f), screenVertex(1, 1, 255, 0.8f, 0.2f),
                                screenVertex(-1, -1, 255, 0.2f, 0.8f), screenVertex(1, -1, 255, 0.8f, 0.8f)},
                               kQuadIndices);
}

Exposure::~Exposure() {
    if (quad_ != 0)
        device_.destroyMesh(quad_);
    for (unsigned texture : ring)
        if (texture != 0)
            device_.destroyTexture(texture);
}

void Exposure::step(float highlight, float average, float& exposure, float& rate) {
    const float error = 0.8f - exposure * (0.7f * highlight + 0.3f * average);
    rate = std::clamp(0.5f * error + 0.5f * rate, -0.02f, 0.02f);
    exposure += rate;
    if (exposure < 0.8f) {
        exposure = 0.8f;
        // At a limit, the part of the rate that pushes outward is removed, so exposure can turn
        // back without first working it off.
        rate = std::max(rate, 0.0f);
    } else if (exposure > 2) {
        exposure = 2;
        rate = std::min(rate, 0.0f);
    }
}

void Exposure::measure(unsigned sceneTexture, float frameTime) {
    pending = std::min(pending + frameTime, kMostPending);
    // Time keeps adding up across calls that return early, here or below, and is spent once a
    // measurement succeeds.
    if (sceneTexture == 0 || ring[next] == 0 || pending < kPostStep)
        return;
    gfx::FrameParams params;
    params.renderTarget = ring[next];
    if (!device_.beginFrame(params))
        return;
    gfx::DrawCall call;
    call.mesh = quad_;
    call.indexCount = static_cast<std::uint32_t>(kQuadIndices.size());
    call.albedo = sceneTexture;
    call.albedoSampler = clampedLinear();
    call.screenSpace = true;
    call.twoSided = true;
    call.shading = gfx::Unlit;
    device_.draw(call);
    device_.endFrame();

    // After the advance, next points at the oldest texture once the ring is full. Until then there
    // is nothing old enough to read.
    next = (next + 1) % ring.size();
    filled = std::min(ring.size(), filled + 1);
    if (filled < ring.size())
        return;
    const gfx::Capture capture = device_.readTexture(ring[next]);
    const std::size_t pixels = capture.pixels.size() / 4;
    if (pixels == 0)
        return;
    std::array<double, 256> bins{};
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = &capture.pixels[i * 4];
        const double luminance = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        bins[static_cast<std::size_t>(std::clamp(static_cast<int>(luminance), 0, 255))] += 1;
    }
    double average = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        bins[v] /= static_cast<double>(pixels);
        average += bins[v] * static_cast<double>(v);
    }
    // The highest level that at least 2 percent of the pixels reach or exceed; of 128 by 64 pixels
    // that takes 164. A few very bright pixels thus cannot set the highlight alone.
    int highlight = 255;
    double above = 0;
    for (int v = 255; v >= 0; --v) {
        above += bins[static_cast<std::size_t>(v)];
        if (above >= 0.02) {
            highlight = v;
            break;
        }
    }
    // One measurement serves all the steps due: 0.04 s waiting gives two steps and leaves about
    // 0.007 s for next time.
    while (pending >= kPostStep) {
        pending -= kPostStep;
        step(static_cast<float>(highlight) / 255, static_cast<float>(average / 255), exposure, rate);
    }
}

}  // namespace play
