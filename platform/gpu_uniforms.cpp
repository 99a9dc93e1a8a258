/*
 * Computes the numbers the model programs receive. deriveView runs once per view and turns the
 * frame parameters into a ViewState; packUniforms then combines that state with each draw call
 * into a vertex and a fragment block, and copies the fragment switches into the vertex block.
 * Several block members are shared between shadings, so their meaning depends on the vertex mode
 * or shading stored beside them. Values a draw does not use are mostly left at zero, which the
 * programs can read as switched off.
 */
#include "platform/gpu_uniforms.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

Vec4 vec4(const std::array<float, 3>& v, float w) { return {v[0], v[1], v[2], w}; }
Vec4 vec4(const std::array<float, 2>& v, float z, float w) { return {v[0], v[1], z, w}; }

core::Vec3 normalised(core::Vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    if (length > 0)
        v = {v.x / length, v.y / length, v.z / length};
    return v;
}

core::Vec3 cross(core::Vec3 a, core::Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// 1 / (end - start) when end > start, else 0: the programs' fades are off unless they span something.
float fadeRate(float start, float end) { return end > start ? 1 / (end - start) : 0.0f; }

}  // namespace

VertexMode vertexModeOf(const DrawCall& call) {
    if (call.shading == Tree)
        return call.tree.spriteTree ? VertexMode::SwayingSprite : VertexMode::Swaying;
    return call.shading == Particle ? VertexMode::SheetSprite : VertexMode::Plain;
}

ViewState deriveView(const FrameParams& params, float aspect) {
    // A given horizontal angle overrides the caller's aspect. The projection divides by t *
    // aspect, which then comes to tan(fovX / 2) exactly.
    if (params.fovX > 0)
        aspect = std::tan(params.fovX / 2) / std::tan(params.fovY / 2);
    float n = params.nearPlane;
    float f = params.farPlane;
    core::Mat4 projection;
    if (!(params.orthoHalfWidth > 0)) {
        float t = std::tan(params.fovY / 2);
        // Rows are stored one after another. Depth runs from 0 at the near plane to 1 at the far
        // plane after the divide by w, which is the view depth: with n = 1 and f = 101 the third
        // row holds 1.01 and -1.01, so z = 1 gives 0 and z = 101 gives 101 / 101.
        projection.m = {1 / (t * aspect), 0, 0, 0, 0, 1 / t, 0, 0, 0, 0, f / (f - n), -n * f / (f - n), 0, 0, 1, 0};
    } else {
        // Here w stays 1, so depth is linear: (z - n) / (f - n).
        projection.m = {1 / params.orthoHalfWidth, 0, 0, 0, 0, 1 / params.orthoHalfHeight, 0, 0, 0, 0, 1 / (f - n),
                        -n / (f - n), 0, 0, 0, 1};
    }
    ViewState view;
    view.viewProjection = projection * params.view;
    // The third row of the view matrix is the camera's forward axis in world space.
    core::Vec3 forward{params.view.m[8], params.view.m[9], params.view.m[10]};
    view.forward = forward;
    // This is world up (0, 1, 0) crossed with forward, so right is always horizontal and sprites
    // do not roll. Forward (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0).
    view.right = normalised({forward.z, 0, -forward.x});
    view.up = normalised(cross(forward, view.right));
    if (params.mirrored)
        view.up.y = -view.up.y;
    view.lightDirection = normalised(params.lightDirection);
    view.eye = params.eye;
    view.debugView = static_cast<float>(params.debugView);
    view.lit = params.lit;
    view.atmosphere = params.atmosphere;
    view.environment = params.environment;
    view.cloudTexture = params.cloudTexture;
    view.cloudU = params.cloudU;
    view.cloudV = params.cloudV;
    view.reflection = params.reflection;
    view.waterFrame = params.waterFrame;
    view.mirrored = params.mirrored;
    return view;
}

VertexUniforms packVertexUniforms(const DrawCall& call, const ViewState& view, bool occlusion, TargetSize target) {
    VertexUniforms u;
    // A screen-space draw's model matrix already leads to clip space, so the camera is left out.
    u.modelViewProjection = call.screenSpace ? call.model : view.viewProjection * call.model;
    u.model = call.model;
    bool corners = call.screenSpace && call.screen.useCornerColours;
    // The bias arrives in units of 0.0001: a depthBias of 5 is passed on as 0.0005. The second
    // entry is the vertex mode, which tells the program how to read the sway members below.
    u.vertexOptions = {call.depthBias * 0.0001f, static_cast<float>(vertexModeOf(call)), occlusion ? 1.0f : 0.0f,
                       corners ? 1.0f : 0.0f};
    u.uvTransform = call.uvTransform;
    bool sprite = call.shading == Tree || call.shading == Particle;
    if (call.shading == Tree) {
        for (int i = 0; i < 4; ++i)
            u.sway[i] = vec4(call.tree.sway[i], 0);
        u.swayWeights = call.tree.swayWeights;
    } else if (call.shading == Particle) {
        // Particles reuse the first two sway vectors for their sprite sheet, cell counts and
        // channel first, then the animation values.
        const SheetParams& sheet = call.sheet;
        u.sway[0] = {static_cast<float>(sheet.sheetCells[0]), static_cast<float>(sheet.sheetCells[1]),
                     static_cast<float>(sheet.sheetChannel), sheet.sheetAnimated ? 1.0f : 0.0f};
        u.sway[1] = vec4(sheet.sheetAnimation, 0);
    }
    // Sprites are placed in world space by the vertex program and occlusion projects a light
    // point, so both need the camera matrix apart from the model's. Other draws get zeros.
    if (sprite || occlusion)
        u.viewProjection = view.viewProjection;
    else
        u.viewProjection.m.fill(0);
    if (sprite) {
        const auto& m = call.model.m;
        // The length of the model matrix's second column, which is how far the transform stretches
        // the y axis: a uniform scale of 2 gives 2 whatever the rotation.
        float scale = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
        u.spriteX = {view.right.x, view.right.y, view.right.z, scale};
    }
    if (call.shading == Tree)
        u.spriteY = {view.up.x, view.up.y, view.up.z, 0};
    if (occlusion)
        u.frameSize = {static_cast<float>(target.width), static_cast<float>(target.height), 0, 0};
    if (corners)
        u.cornerColours = call.screen.cornerColours;
    return u;
}

FragmentUniforms packFragmentUniforms(const DrawCall& call, const ViewState& view, TargetSize target) {
    FragmentUniforms u;
    const Atmosphere& atmosphere = view.atmosphere;
    u.tint = call.tint;
    u.lightDirection = {view.lightDirection.x, view.lightDirection.y, view.lightDirection.z, 0};
    // The first entry is the alpha test threshold, 0 for draws without the test. The second has
    // two uses: world draws pass the debug view, while screen draws pass -1 for vertex alpha or 0,
    // so a debug view never affects them.
    u.options = {call.blend == AlphaTest ? 128.0f / 255.0f : 0.0f,
                 call.screenSpace ? (call.screen.vertexAlpha ? -1.0f : 0.0f) : view.debugView,
                 static_cast<float>(call.shading), view.lit ? 1.0f : 0.0f};
    u.cameraPosition = {view.eye.x, view.eye.y, view.eye.z, 0};
    u.glassFresnel = vec4(call.shading == CarPaint ? call.paint.paintFresnel : call.glass.glassFresnel, 0, 0);
    // The second entry is a rate, which spares the program a division: a fade from 10 to 30 gives
    // 0.05, and an end at or before the start gives 0.
    u.glassFade = {call.glass.glassFadeStart, fadeRate(call.glass.glassFadeStart, call.glass.glassFadeEnd), 0,
                   call.glass.glassOpacity};
    u.paintMetallic = call.paint.paintMetallic;
    u.paintPearl = call.paint.paintPearl;
    // In an unlit view the ambient, light and fog members keep their zeros.
    if (view.lit) {
        u.ambient = vec4(atmosphere.ambient, 0);
        u.atmosphereLight[0] = vec4(call.altLights ? atmosphere.altColour1 : atmosphere.colour1, 0);
        u.atmosphereLight[1] = vec4(call.altLights ? atmosphere.altColour2 : atmosphere.colour2, 0);
        u.atmosphereLight[2] = vec4(atmosphere.colour3, 0);
        u.atmosphereDir[0] = vec4(atmosphere.direction1, 0);
        u.atmosphereDir[1] = vec4(atmosphere.direction2, 0);
        u.atmosphereDir[2] = vec4(atmosphere.direction3, 0);
        // The decision travels in fogColour's fourth entry; the density is stored even when fog is
        // off for this draw.
        bool fog = call.fogged && atmosphere.fogDensity > 0 && !call.screenSpace;
        u.fogColour = vec4(atmosphere.fogColour, fog ? 1.0f : 0.0f);
        u.fogParams = {view.forward.x, view.forward.y, view.forward.z, atmosphere.fogDensity};
    }
    u.secondUvScale = vec4(call.secondUvScale, 0, 0);
    const auto& clip = call.screen.clipRect;
    // Turns a rectangle given as fractions of the target into a centre and radii in pixels: {0.25,
    // 0.5, 0.5, 0.25} on 800 x 600 gives centre (400, 375) and radii 200 and 75. Without a round
    // clip the radius stays 0, and that entry is the switch the vertex block carries.
    if (call.screenSpace && call.screen.clipRound && clip[2] > 0)
        u.clipEllipse = {(clip[0] + clip[2] / 2) * target.width, (clip[1] + clip[3] / 2) * target.height,
                         clip[2] / 2 * target.width, clip[3] / 2 * target.height};
    u.treeDiffuse = vec4(call.tree.treeDiffuse, 0);
    u.treeAmbient = vec4(call.tree.treeAmbient, 0);
    u.cloudU = view.cloudU;
    u.cloudV = view.cloudV;
    u.cloudOn = {view.cloudTexture != 0 ? 1.0f : 0.0f, 0, 0, 0};
    u.water = call.water;
    u.waterFrame = vec4(view.waterFrame, 0);
    // Only world draws that replace the target's colour pass on their alpha mode; blended and
    // screen draws send 0.
    bool writesAlpha =
        !call.screenSpace && (call.blend == Opaque || call.blend == AlphaTest || call.blend == OpaqueNoDepthWrite);
    u.writtenAlpha = {writesAlpha ? static_cast<float>(call.alphaMode) : 0.0f, call.environment != 0 ? 1.0f : 0.0f, 0,
                      0};
    u.roadNight = {call.roadNight, 0, 0, 0};
    const LightModelParams& light = call.light;
    // Sea draws bring their own light model number but share the highlight and fade values with
    // the rest.
    u.lightModel = {static_cast<float>(call.shading == Sea ? call.sea.seaLightModel : light.lightModel),
                    light.highlight, light.fadeStart, fadeRate(light.fadeStart, light.fadeEnd)};
    u.lightParams = light.lightParams;
    if (call.shading == Sea) {
        u.seaLayer = call.sea.seaLayer;
        u.seaSky = vec4(atmosphere.skyColour, call.sea.seaPhase);
        // The alternative first light colour, doubled and capped at 1: 0.3 becomes 0.6 and 0.7
        // becomes 1. It comes from the atmosphere even when the view is unlit.
        u.seaSun = {std::clamp(atmosphere.altColour1[0] * 2, 0.0f, 1.0f),
                    std::clamp(atmosphere.altColour1[1] * 2, 0.0f, 1.0f),
                    std::clamp(atmosphere.altColour1[2] * 2, 0.0f, 1.0f), 0};
    }
    return u;
}

DrawUniforms packUniforms(const DrawCall& call, const ViewState& view, bool occlusion, TargetSize target) {
    DrawUniforms u{packVertexUniforms(call, view, occlusion, target), packFragmentUniforms(call, view, target)};
    const FragmentUniforms& f = u.fragment;
    // Copied from the finished fragment block so the two cannot disagree. The order is a contract
    // with the programs; a switch moved here must move there too.
    u.vertex.fragmentSwitches = {{{f.clipEllipse[2], f.options[1], f.options[0], f.options[3]},
                                  {f.writtenAlpha[0], f.writtenAlpha[1], f.fogColour[3], f.cloudOn[0]},
                                  {f.lightModel[0], f.paintPearl[3], 0, 0}}};
    return u;
}

}  // namespace gfx
