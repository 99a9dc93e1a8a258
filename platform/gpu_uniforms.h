// What the model programs are given per draw: the view values derived from a FrameParams, and the
// packing of a DrawCall into the vertex and fragment uniform blocks. Pure functions of the
// records, so they are tested without a GPU.
#pragma once

#include <array>
#include <cstdint>

#include "core/math.h"
#include "platform/gfx_device.h"

namespace gfx {

using Vec4 = std::array<float, 4>;

// How the model vertex program places a vertex.
enum class VertexMode : std::uint32_t { Plain = 0, Swaying = 1, SwayingSprite = 2, SheetSprite = 3 };
constexpr std::uint32_t kVertexModeCount = 4;

VertexMode vertexModeOf(const DrawCall& call);

// Member for member the block the model vertex programs declare (std140, matrices row by row).
struct VertexUniforms {
    core::Mat4 modelViewProjection;
    core::Mat4 model;
    Vec4 vertexOptions{};
    Vec4 uvTransform{};
    std::array<Vec4, 4> sway{};
    Vec4 swayWeights{};
    core::Mat4 viewProjection;
    Vec4 spriteX{};
    Vec4 spriteY{};
    Vec4 frameSize{};
    std::array<Vec4, 4> cornerColours{};
    // The fragment program's per-draw switches, passed on to it as flat values so that no branch
    // of either program reads a uniform value alone: clipEllipse.z, options.y, options.x,
    // options.w; writtenAlpha.x, writtenAlpha.y, fogColour.w, cloudOn.x; lightModel.x,
    // paintPearl.w, 0, 0.
    std::array<Vec4, 3> fragmentSwitches{};
};
static_assert(sizeof(VertexUniforms) == 464);

// Member for member the block every model fragment program declares.
struct FragmentUniforms {
    Vec4 tint{};
    Vec4 lightDirection{};
    Vec4 options{};
    Vec4 cameraPosition{};
    Vec4 glassFresnel{};
    Vec4 glassFade{};
    Vec4 paintMetallic{};
    Vec4 paintPearl{};
    Vec4 ambient{};
    std::array<Vec4, 3> atmosphereLight{};
    std::array<Vec4, 3> atmosphereDir{};
    Vec4 fogColour{};
    Vec4 fogParams{};
    Vec4 secondUvScale{};
    Vec4 clipEllipse{};
    Vec4 treeDiffuse{};
    Vec4 treeAmbient{};
    Vec4 cloudU{};
    Vec4 cloudV{};
    Vec4 cloudOn{};
    Vec4 water{};
    Vec4 waterFrame{};
    Vec4 writtenAlpha{};
    Vec4 roadNight{};
    Vec4 lightModel{};
    Vec4 lightParams{};
    Vec4 seaLayer{};
    Vec4 seaSky{};
    Vec4 seaSun{};
};
static_assert(sizeof(FragmentUniforms) == 528);

// What a view's FrameParams gives every draw of the view.
struct ViewState {
    core::Mat4 viewProjection;
    core::Vec3 right;
    core::Vec3 up;
    core::Vec3 forward;
    core::Vec3 lightDirection;
    core::Vec3 eye;
    float debugView = 0;
    bool lit = false;
    Atmosphere atmosphere;
    std::uint32_t environment = 0;
    std::uint32_t cloudTexture = 0;
    Vec4 cloudU{};
    Vec4 cloudV{};
    std::uint32_t reflection = 0;
    std::array<float, 3> waterFrame{};
    bool mirrored = false;
};

// The view step: projection (perspective, or orthographic with orthoHalfWidth > 0) times the view,
// the camera's axes for sprites, the normalised light and the values the programs read.
ViewState deriveView(const FrameParams& params, float aspect);

// The size in pixels of the target being drawn.
struct TargetSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// `occlusion`: the draw is occlusion-tested (variant 7).
VertexUniforms packVertexUniforms(const DrawCall& call, const ViewState& view, bool occlusion, TargetSize target);
FragmentUniforms packFragmentUniforms(const DrawCall& call, const ViewState& view, TargetSize target);

// Both blocks of a draw, the vertex block carrying the fragment block's switches.
struct DrawUniforms {
    VertexUniforms vertex;
    FragmentUniforms fragment;
};
DrawUniforms packUniforms(const DrawCall& call, const ViewState& view, bool occlusion, TargetSize target);

}  // namespace gfx
