// The one GPU device every drawing subsystem draws through, and the plain records they fill:
// vertices, texture levels, samplers, draw calls, view set-ups and the device's counters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math.h"

namespace platform {
class Window;
}

namespace gfx {

// One mip level handed to texture creation and update; it does not own its bytes.
struct TextureLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const void* pixels = nullptr;
    std::uint64_t size = 0;
};

// Any other value is created as RGBA8.
enum TextureFormat : std::uint32_t { RGBA8 = 0, BC1 = 1, BC3 = 2, BC2 = 3 };

// The 44-byte mesh vertex, fed to the GPU byte for byte.
struct Vertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<std::uint8_t, 4> colour{};
    std::array<float, 2> uv{};
    std::array<float, 2> uv2{};
};
static_assert(sizeof(Vertex) == 44);

// 0 nearest, any other value linear.
enum Filter : std::uint32_t { Nearest = 0, Linear = 1 };
// 1 clamp to edge, any other value repeat.
enum AddressMode : std::uint32_t { Repeat = 0, Clamp = 1 };

struct Sampler {
    Filter minFilter = Linear;
    Filter magFilter = Linear;
    Filter mipFilter = Linear;
    AddressMode addressU = Repeat;
    AddressMode addressV = Repeat;
    float lodBias = 0;

    bool operator==(const Sampler&) const = default;
};

enum BlendMode : std::uint32_t {
    Opaque = 0,
    AlphaTest = 1,
    Blend = 2,
    AlphaAdd = 3,
    OpaqueNoDepthWrite = 4,
    Add = 5,
};

// The fragment program of a draw.
enum Shading : std::uint32_t {
    Standard = 0,
    CarPaint = 1,
    CarGlass = 2,
    VertexColour = 3,
    Unlit = 4,
    SecondLayer = 5,
    Terrain = 6,
    Tree = 7,
    Puddle = 8,
    Road = 9,
    Particle = 10,
    Shiny = 11,
    SoftMask = 12,
    Sea = 13,
};
constexpr std::uint32_t kShadingCount = 14;

// The inputs of a draw that only some programs read, grouped by what reads them. Each keeps the
// field names of the flat record it came from, so a name says the same thing everywhere.

// Screen-space draws only (`DrawCall::screenSpace`).
struct ScreenParams {
    // The vertex colour is replaced by `cornerColours`.
    bool useCornerColours = false;
    // `VertexColour` takes alpha from the vertex colour alone.
    bool vertexAlpha = false;
    // RGBA by corner: index (u > 0.5 ? 1 : 0) + (v > 0.5 ? 2 : 0).
    std::array<std::array<float, 4>, 4> cornerColours{};
    // Scissor x, y, width, height as fractions of the target; width > 0 enables it.
    std::array<float, 4> clipRect{};
    // Fragments outside a 32-sided polygon inscribed in the ellipse filling `clipRect` are discarded.
    bool clipRound = false;

    bool operator==(const ScreenParams&) const = default;
};

// The light model of the lit world programs.
struct LightModelParams {
    std::int32_t lightModel = 0;
    std::array<float, 4> lightParams{};
    // Strength of the white highlight added by the specular light model.
    float highlight = 0;
    // View depths where light-model fading begins and ends; off unless fadeEnd > fadeStart.
    float fadeStart = 0;
    float fadeEnd = 0;

    bool operator==(const LightModelParams&) const = default;
};

// `CarPaint`; the paint colour itself is the draw's `tint`.
struct PaintParams {
    // Highlight colour (x, y, z) and exponent (w, at least 1).
    std::array<float, 4> paintMetallic{};
    // Pearlescent colour and exponent; w > 0 enables it.
    std::array<float, 4> paintPearl{};
    // Reflection strength facing (x) and at grazing angles (y).
    std::array<float, 2> paintFresnel{};

    bool operator==(const PaintParams&) const = default;
};

// `CarGlass`.
struct GlassParams {
    // Reflection strength facing (x) and at grazing angles (y).
    std::array<float, 2> glassFresnel{1, 1};
    // Eye distances where the glass starts and ends fading to its opacity; off unless end > start.
    float glassFadeStart = 0;
    float glassFadeEnd = 0;
    float glassOpacity = 0;

    bool operator==(const GlassParams&) const = default;
};

// `Tree`: wind sway and colours.
struct TreeParams {
    // The geometry is a camera-facing sprite.
    bool spriteTree = false;
    std::array<std::array<float, 3>, 4> sway{};
    std::array<float, 4> swayWeights{};
    std::array<float, 3> treeDiffuse{1, 1, 1};
    std::array<float, 3> treeAmbient{1, 1, 1};

    bool operator==(const TreeParams&) const = default;
};

// `Particle` sprite sheets.
struct SheetParams {
    // Columns and rows.
    std::array<std::int32_t, 2> sheetCells{1, 1};
    // Vertex colour channel (0 red, 1 green, else blue) that picks the row, or the column when animated.
    std::int32_t sheetChannel = 0;
    // The row runs forward and back by `sheetAnimation` and the vertex alpha; otherwise the alpha picks the column.
    bool sheetAnimated = false;
    // Start (x), end (y) and rate (z) of the animated row.
    std::array<float, 3> sheetAnimation{};

    bool operator==(const SheetParams&) const = default;
};

// `Sea`.
struct SeaParams {
    // Used instead of the draw's light model.
    std::int32_t seaLightModel = 1;
    // Layer scales (x, y) and offsets (z, w).
    std::array<float, 4> seaLayer{1, 1, 0, 0};
    // Ripple phase (animates the ripples of light model 0).
    float seaPhase = 0;

    bool operator==(const SeaParams&) const = default;
};

// One complete, self-contained draw request, copied by value: the inputs every program may read,
// then the groups read by a few programs only.
struct DrawCall {
    std::uint32_t mesh = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t albedo = 0;
    bool lines = false;
    std::array<float, 4> uvTransform{1, 1, 0, 0};
    std::uint32_t second = 0;
    Sampler secondSampler{Linear, Linear, Linear, Clamp, Clamp, 0};
    std::array<float, 2> secondUvScale{1, 1};
    std::uint32_t detail = 0;
    bool fogged = true;
    bool altLights = false;
    Sampler albedoSampler{Linear, Linear, Linear, Repeat, Repeat, 0};
    BlendMode blend = Opaque;
    Shading shading = Standard;
    std::int32_t alphaMode = 0;
    std::uint32_t environment = 0;
    bool twoSided = false;
    bool mirrored = false;
    bool depthTested = true;
    // Night shine strength of `Road`.
    float roadNight = 0;
    bool occlusionTest = false;
    core::Mat4 model;
    std::array<float, 4> tint{1, 1, 1, 1};
    float depthBias = 0;
    bool screenSpace = false;
    // `Puddle` strength facing (x) and grazing (y), second-texture scale (z, w).
    std::array<float, 4> water{0, 0, 1, 1};

    ScreenParams screen;
    LightModelParams light;
    PaintParams paint;
    GlassParams glass;
    TreeParams tree;
    SheetParams sheet;
    SeaParams sea;

    bool operator==(const DrawCall&) const = default;
};

// A view's lighting; a light adds colour x max(0, dot(normal, -direction)).
struct Atmosphere {
    std::array<float, 3> ambient{};
    std::array<float, 3> direction1{0, -1, 0};
    std::array<float, 3> colour1{};
    std::array<float, 3> direction2{0, -1, 0};
    std::array<float, 3> colour2{};
    std::array<float, 3> direction3{0, -1, 0};
    std::array<float, 3> colour3{};
    std::array<float, 3> altColour1{};
    std::array<float, 3> altColour2{};
    std::array<float, 3> skyColour{};
    std::array<float, 3> fogColour{};
    float fogDensity = 0;
};

// One view's set-up, handed to beginFrame and beginView.
struct FrameParams {
    std::int32_t debugView = 0;
    core::Mat4 view;
    core::Vec3 eye;
    float fovY = 1.0f;
    float fovX = 0;
    float nearPlane = 10;
    float farPlane = 100000;
    float orthoHalfWidth = 0;
    float orthoHalfHeight = 0;
    std::array<float, 4> clearColour{0.2f, 0.22f, 0.25f, 1.0f};
    core::Vec3 lightDirection{-0.4f, -1.0f, 0.3f};
    bool lit = false;
    Atmosphere atmosphere;
    std::uint32_t environment = 0;
    std::uint32_t cloudTexture = 0;
    std::array<float, 4> cloudU{};
    std::array<float, 4> cloudV{};
    std::uint32_t reflection = 0;
    std::array<float, 3> waterFrame{};
    bool mirrored = false;
    std::uint32_t cubeTarget = 0;
    std::uint32_t cubeFace = 0;
    std::uint32_t renderTarget = 0;
    bool shareDepth = false;
};

// An image read back from the GPU: RGBA, rows top first; all empty when there was nothing to read.
struct Capture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> pixels;
};

class Device {
public:
    struct Cost {
        double cpuMilliseconds = 0;
        double gpuMilliseconds = 0;
        std::uint32_t draws = 0;
    };
    struct Held {
        std::uint32_t textures = 0;
        std::uint64_t textureBytes = 0;
        std::uint32_t meshes = 0;
        std::uint64_t meshBytes = 0;
    };

    virtual ~Device() = default;
    // Handles come from one counter starting at 1; 0 means none.
    virtual unsigned createTexture(TextureFormat format, const std::vector<TextureLevel>& levels) = 0;
    // Faces in the GPU's cube order (+X, -X, +Y, -Y, +Z, -Z); 0 unless there are exactly six.
    virtual unsigned createCubeTexture(TextureFormat format,
                                       const std::vector<std::vector<TextureLevel>>& faces) = 0;
    virtual unsigned createRenderCube(unsigned size) = 0;
    virtual unsigned createRenderTexture(unsigned width, unsigned height) = 0;
    virtual void destroyTexture(unsigned texture) = 0;
    // Replaces level 0 from the top-left corner.
    virtual void updateTexture(unsigned texture, const TextureLevel& level) = 0;
    virtual unsigned createMesh(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) = 0;
    virtual unsigned createStreamMesh() = 0;
    virtual void updateStreamMesh(unsigned mesh, const std::vector<Vertex>& vertices,
                                  const std::vector<std::uint16_t>& indices) = 0;
    virtual void destroyMesh(unsigned mesh) = 0;
    // False when the window has nothing to draw into: draw nothing and skip endFrame.
    virtual bool beginFrame(const FrameParams& params) = 0;
    virtual void draw(const DrawCall& call) = 0;
    virtual void endFrame() = 0;
    // 0..1, 0.5 neutral; applied when a window frame is presented.
    virtual void setBrightness(float brightness) = 0;
    // rect: x, y, width, height as fractions of the target.
    virtual void beginView(const FrameParams& params, const float rect[4]) = 0;
    virtual void endView() = 0;
    virtual float frameAspect() const = 0;
    // The last window frame as drawn, before brightness.
    virtual Capture captureFrame() = 0;
    virtual Capture readTexture(unsigned texture) = 0;
    virtual Cost takeCost() = 0;
    virtual unsigned drawsSoFar() const = 0;
    virtual Held holding() const = 0;
    virtual void setProbe(int) {}
};

// The SDL 3 GPU device on the window; throws std::runtime_error when none can be made.
std::unique_ptr<Device> createDevice(platform::Window& window);

}  // namespace gfx
