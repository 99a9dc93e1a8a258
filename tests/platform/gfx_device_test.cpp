// The SDL GPU device on the real back end (Vulkan through lavapipe under Xvfb): every test draws
// and reads the pixels back.
#include "platform/gfx_device.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator statistics (its allocator_interface.h, not shipped with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// The compiler defines the tested macro when it builds with AddressSanitizer. The value selects
// how heldBytes measures memory.
#define TARNVALE_ASAN 1
#else
#define TARNVALE_ASAN 0
#endif

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/ortho_frame.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_pixels.h"

namespace {

using Rgba = std::array<int, 4>;

// Pixels are rows of four bytes from the top left: in a capture 4 wide, (1, 3) starts at byte (3 x
// 4 + 1) x 4 = 52. The bounds-checked access throws on an empty capture or a row past the end.
Rgba pixelAt(const gfx::Capture& capture, unsigned x, unsigned y) {
    const unsigned char* p = &capture.pixels.at((std::size_t{y} * capture.width + x) * 4);
    return {p[0], p[1], p[2], p[3]};
}

// Rounds to the nearest byte after clamping, so 0.2 gives 51 and a sum such as 1.36 gives 255.
int toByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Compares channel by channel, and each failure prints the whole pixel so that one wrong channel
// can be seen in context.
void expectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance)
            << what << " channel " << i << ": got " << actual[0] << "," << actual[1] << "," << actual[2] << ","
            << actual[3];
}

// The vertex colour is white, so it leaves a texture or tint unchanged when multiplied in. The
// normal points towards negative z.
gfx::Vertex corner(float x, float y, float z, float u, float v) {
    gfx::Vertex vertex;
    vertex.position = {x, y, z};
    vertex.normal = {0, 0, -1};
    vertex.colour = {255, 255, 255, 255};
    vertex.uv = {u, v};
    return vertex;
}

// A quad from (x0, y0) top-left to (x1, y1) bottom-right at depth z, clockwise on screen.
std::vector<gfx::Vertex> quad(float x0, float y0, float x1, float y1, float z = 0.5f) {
    // Texture row 0 belongs to the first y given. With y0 = 1 and y1 = -1 the top row of the
    // texture lands on the top row of the target.
    return {corner(x0, y0, z, 0, 0), corner(x1, y0, z, 1, 0), corner(x1, y1, z, 1, 1), corner(x0, y1, z, 0, 1)};
}
// Two triangles that share the diagonal from corner 0 to corner 2 and keep the same winding.
const std::vector<std::uint16_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

// World draws through an orthographic camera that maps x and y straight to the target.
gfx::FrameParams orthoParams(unsigned renderTarget, std::array<float, 4> clear) {
    gfx::FrameParams params = testing_support::orthoFrame(renderTarget);
    params.clearColour = clear;
    return params;
}

// Gives each test a window and a device of its own, so handles and held totals start afresh. The
// helpers build the small textures and draws that the tests vary.
class GfxDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
        window = platform::createWindow("gfx test", 64, 48, false);
        device = gfx::createDevice(*window);
    }
    void TearDown() override {
        // The device was created from the window, so it goes first. Resetting a null pointer does
        // nothing, which covers a SetUp that returned early.
        device.reset();
        window.reset();
    }

    unsigned rgbaTexture(unsigned width, unsigned height, const std::vector<unsigned char>& pixels) {
        // The byte count comes from the vector and not from the dimensions, so a vector of the
        // wrong length is refused and yields handle 0.
        return device->createTexture(gfx::RGBA8, {gfx::TextureLevel{width, height, pixels.data(), pixels.size()}});
    }

    gfx::DrawCall unlit(unsigned mesh, std::array<float, 4> tint = {1, 1, 1, 1}) {
        gfx::DrawCall call;
        call.mesh = mesh;
        // Covers both triangles of one quad. A mesh with fewer indices would make the draw be
        // skipped.
        call.indexCount = 6;
        call.shading = gfx::Unlit;
        call.tint = tint;
        return call;
    }

    // Draws the calls into a fresh render texture cleared to `clear` and reads it back.
    gfx::Capture drawInto(unsigned width, unsigned height, std::array<float, 4> clear,
                          const std::vector<gfx::DrawCall>& calls) {
        // A new target for each call means that no pixels carry over from an earlier draw.
        unsigned target = device->createRenderTexture(width, height);
        // An ASSERT needs a function returning void, so a failure here is recorded and the helper
        // goes on.
        EXPECT_TRUE(device->beginFrame(orthoParams(target, clear)));
        for (const gfx::DrawCall& call : calls)
            device->draw(call);
        device->endFrame();
        // The read comes after endFrame, once the frame's draws are complete, and before the
        // handle is destroyed.
        gfx::Capture capture = device->readTexture(target);
        device->destroyTexture(target);
        return capture;
    }

    // Declared before the device, so the default order of destruction also releases the device
    // first.
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> device;
};

TEST(GfxDeviceCreate, LogsTheVulkanBackend) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    auto window = platform::createWindow("backend", 32, 32, false);
    SDL_LogOutputFunction forward = nullptr;
    void* forwardData = nullptr;
    SDL_GetLogOutputFunction(&forward, &forwardData);
    // SDL takes a plain function pointer, so the lambda can capture nothing and reaches its state
    // through static variables. Static contents survive a repeated run of the test, hence the
    // clear that follows.
    static std::vector<std::string> lines;
    lines.clear();
    static SDL_LogOutputFunction next;
    next = forward;
    // The earlier hook's own data is registered again as this hook's data, so each line can be
    // passed on to that hook as it expects.
    SDL_SetLogOutputFunction(
        [](void* data, int category, SDL_LogPriority priority, const char* message) {
            lines.push_back(message);
            next(data, category, priority, message);
        },
        forwardData);
    auto device = gfx::createDevice(*window);
    SDL_SetLogOutputFunction(forward, forwardData);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gfx: SDL GPU backend 'vulkan'"), lines.end());
}

TEST_F(GfxDeviceTest, RenderTextureClearsToTheColourAndUnlitQuadSamplesTexelsExactly) {
    // With no draws, all that reaches the target is the clear colour: 1, 0 and 0.2 become 255, 0
    // and 51.
    gfx::Capture cleared = drawInto(8, 4, {1, 0, 0.2f, 1}, {});
    ASSERT_EQ(cleared.width, 8u);
    ASSERT_EQ(cleared.height, 4u);
    ASSERT_EQ(cleared.pixels.size(), 8u * 4 * 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 8; ++x)
            ASSERT_EQ(pixelAt(cleared, x, y), (Rgba{255, 0, 51, 255}));

    // Four texels, top-left red, top-right green, bottom-left blue, bottom-right half-grey.
    unsigned texture = rgbaTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255});
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    gfx::DrawCall call = unlit(mesh);
    call.albedo = texture;
    // Nearest filtering gives each pixel one texel with no mixing. Across 4 pixels the centre of
    // column 1 is at u = 0.375, in the left texel, and that of column 2 at 0.625, in the right
    // one.
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    // The camera maps x and y straight through, so the world and screen paths must place the quad
    // on the same pixels.
    for (bool screenSpace : {false, true}) {
        call.screenSpace = screenSpace;
        gfx::Capture capture = drawInto(4, 4, {0, 0, 0, 1}, {call});
        EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 0, 0, 255})) << screenSpace;
        EXPECT_EQ(pixelAt(capture, 3, 0), (Rgba{0, 255, 0, 255})) << screenSpace;
        EXPECT_EQ(pixelAt(capture, 1, 3), (Rgba{0, 0, 255, 255})) << screenSpace;
        EXPECT_EQ(pixelAt(capture, 2, 2), (Rgba{128, 128, 128, 255})) << screenSpace;
    }
}

TEST_F(GfxDeviceTest, NearerWorldDrawWinsWhateverTheOrder) {
    unsigned nearMesh = device->createMesh(quad(-1, 1, 0.5f, -1, 0.2f), kQuadIndices);
    unsigned farMesh = device->createMesh(quad(-0.5f, 1, 1, -1, 0.8f), kQuadIndices);
    // On 4 pixels the near quad covers columns 0 to 2 and the far one 1 to 3. The near quad is
    // drawn first, so without a depth test the later blue would cover column 1.
    gfx::Capture capture = drawInto(4, 1, {0, 0, 0, 1}, {unlit(nearMesh, {1, 0, 0, 1}), unlit(farMesh, {0, 0, 1, 1})});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 1, 0), (Rgba{255, 0, 0, 255}));  // both cover it; the nearer is red
    EXPECT_EQ(pixelAt(capture, 3, 0), (Rgba{0, 0, 255, 255}));
}

TEST_F(GfxDeviceTest, EachBlendModeCombinesWithTheBackgroundAsSpecified) {
    // The channels differ, so a swapped factor or channel shows up. The target's alpha is 1, which
    // tells modes that keep it from modes that write the source's 0.6.
    const std::array<float, 4> background{0.2f, 0.4f, 0.6f, 1.0f};
    const std::array<float, 4> source{1.0f, 0.2f, 0.0f, 0.6f};
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    struct Case {
        gfx::BlendMode blend;
        bool screenSpace;
        std::array<float, 4> expected;
    };
    // Fills the three colour channels and leaves alpha to the caller, because world and screen
    // blending treat it differently. Red comes to 1.0 x 0.6 + 0.2 x 0.4 = 0.68, or byte 173.
    auto over = [&](float sa) {  // source x alpha + background x (1 - alpha), per channel
        std::array<float, 4> out;
        for (int i = 0; i < 3; ++i)
            out[i] = source[i] * sa + background[i] * (1 - sa);
        return out;
    };
    std::array<float, 4> blended = over(source[3]);
    blended[3] = background[3];  // world blending keeps the target's alpha
    std::array<float, 4> screenBlended = over(source[3]);
    // The sum is 0.36 + 1.0 = 1.36, which toByte clamps as the target itself does.
    screenBlended[3] = source[3] * source[3] + background[3];
    std::array<float, 4> alphaAdd, add;
    for (int i = 0; i < 3; ++i) {
        alphaAdd[i] = source[i] * source[3] + background[i];
        // No weighting by alpha here: red is 1.0 + 0.2 and saturates, while the alpha-weighted sum
        // above gives 0.6 + 0.2 = 0.8.
        add[i] = source[i] + background[i];
    }
    alphaAdd[3] = source[3] * source[3] + background[3];
    add[3] = source[3] + background[3];
    // The source alpha of 0.6 passes the alpha test, so in the world AlphaTest writes the source
    // unblended, its alpha included.
    const Case cases[] = {
        {gfx::Opaque, false, source},
        {gfx::AlphaTest, false, source},
        {gfx::Blend, false, blended},
        {gfx::AlphaAdd, false, alphaAdd},
        {gfx::OpaqueNoDepthWrite, false, source},
        {gfx::Add, false, add},
        {gfx::Add, true, screenBlended},   // screen space turns it into Blend
        {gfx::AlphaTest, true, screenBlended},
        {gfx::AlphaAdd, true, alphaAdd},
    };
    for (const Case& c : cases) {
        gfx::DrawCall call = unlit(mesh, source);
        call.blend = c.blend;
        call.screenSpace = c.screenSpace;
        // The blend background is just the clear colour, so the one draw meets a known value at
        // every pixel.
        gfx::Capture capture = drawInto(2, 2, background, {call});
        Rgba expected{toByte(c.expected[0]), toByte(c.expected[1]), toByte(c.expected[2]), toByte(c.expected[3])};
        // One step of tolerance allows for the GPU and toByte rounding a blended value
        // differently.
        expectNear(pixelAt(capture, 1, 1), expected, 1,
                   "blend " + std::to_string(c.blend) + (c.screenSpace ? " on screen" : " in the world"));
    }
}

TEST_F(GfxDeviceTest, AlphaTestDiscardsBelowHalfOnScreenAndInTheWorld) {
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    for (bool screenSpace : {false, true}) {
        // Alpha 0.4 lies under the threshold of one half. The background is black, so any trace of
        // the white quad would show.
        gfx::DrawCall call = unlit(mesh, {1, 1, 1, 0.4f});
        call.blend = gfx::AlphaTest;
        call.screenSpace = screenSpace;
        gfx::Capture capture = drawInto(2, 2, {0, 0, 0, 1}, {call});
        EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{0, 0, 0, 255})) << screenSpace;
    }
}

TEST_F(GfxDeviceTest, ClipRectAndClipRoundCutScreenDraws) {
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    gfx::DrawCall call = unlit(mesh);
    call.screenSpace = true;
    // Left, top, width and height as fractions of the target. On 32 pixels 0.25 gives 8 and 0.25 +
    // 0.5 gives 24, so columns and rows 8 to 23 are drawn.
    call.screen.clipRect = {0.25f, 0.25f, 0.5f, 0.5f};
    gfx::Capture rect = drawInto(32, 32, {0, 0, 0, 1}, {call});
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            ASSERT_EQ(pixelAt(rect, x, y)[0], inside ? 255 : 0) << x << "," << y;
        }

    // The same rectangle now bounds an ellipse with centre (16, 16) and radius 8. Pixel (8, 8) has
    // its centre 7.5 away on both axes, about 10.6 in all, so it is cut. Pixel (16, 9) is about
    // 6.5 away and stays.
    call.screen.clipRound = true;
    gfx::Capture round = drawInto(32, 32, {0, 0, 0, 1}, {call});
    EXPECT_EQ(pixelAt(round, 16, 16)[0], 255);
    EXPECT_EQ(pixelAt(round, 16, 9)[0], 255);   // near the top of the ellipse
    EXPECT_EQ(pixelAt(round, 9, 16)[0], 255);   // near its left
    EXPECT_EQ(pixelAt(round, 8, 8)[0], 0);      // corners of the rectangle are cut
    EXPECT_EQ(pixelAt(round, 23, 23)[0], 0);
    EXPECT_EQ(pixelAt(round, 4, 16)[0], 0);     // and nothing leaves the rectangle
}

TEST_F(GfxDeviceTest, DrawsRepeatingBindingsAcrossPipelinesKeepTheirOwnTexturesAndColours) {
    unsigned green = rgbaTexture(1, 1, {0, 255, 0, 255});
    unsigned red = rgbaTexture(1, 1, {255, 0, 0, 255});
    std::vector<gfx::DrawCall> calls;
    for (int column = 0; column < 4; ++column) {
        // Each quad is half a unit wide in a range of 2, so on a target 4 pixels wide each draw
        // owns exactly one column.
        float x = -1 + 0.5f * column;
        gfx::DrawCall call = unlit(device->createMesh(quad(x, 1, x + 0.5f, -1), kQuadIndices));
        // Changing the texture for column 2 alone means a binding wrongly kept from the draw
        // before would show there as green, or as red in column 3.
        call.albedo = column == 2 ? red : green;
        call.twoSided = column == 1;  // a pipeline of its own, the same textures and uniforms
        calls.push_back(call);
    }
    calls.push_back(calls[0]);  // back to the first pipeline and textures: redrawn unchanged
    gfx::Capture capture = drawInto(4, 1, {0, 0, 0, 1}, calls);
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 2, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 3, 0), (Rgba{0, 255, 0, 255}));
}

TEST_F(GfxDeviceTest, DrawsThatNameNothingDrawNothingButCount) {
    // A stream mesh has no vertices or indices until its first update, so drawing it puts nothing
    // on the target.
    unsigned stream = device->createStreamMesh();
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    // No mesh has this handle, and the draw is skipped without an error.
    gfx::DrawCall none = unlit(9999);
    gfx::DrawCall empty = unlit(stream);
    gfx::DrawCall zero = unlit(mesh);
    zero.indexCount = 0;
    gfx::DrawCall pastEnd = unlit(mesh);
    pastEnd.firstIndex = 3;  // 3 + 6 > 6 indices
    gfx::DrawCall badShading = unlit(mesh);
    badShading.shading = static_cast<gfx::Shading>(14);
    // Taking the cost also resets the draw count, so the checks below start from zero.
    device->takeCost();
    gfx::Capture capture = drawInto(2, 2, {0, 0, 0, 1}, {none, empty, zero, pastEnd, badShading});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{0, 0, 0, 255}));
    // The count covers draws asked for, not draws that reached the GPU, so all five skipped ones
    // are in it.
    EXPECT_EQ(device->drawsSoFar(), 5u);
    EXPECT_EQ(device->takeCost().draws, 5u);
    EXPECT_EQ(device->drawsSoFar(), 0u);

    device->draw(unlit(mesh));  // outside a frame: nothing, but counted
    EXPECT_EQ(device->drawsSoFar(), 1u);
}

TEST_F(GfxDeviceTest, MeshesWithIndicesPastTheirVerticesAreLeftEmpty) {
    gfx::Device::Held before = device->holding();
    // Four vertices allow indices 0 to 3. The single 4 at the end empties the whole mesh,
    // including its first, valid triangle.
    unsigned bad = device->createMesh(quad(-1, 1, 1, -1), {0, 1, 2, 0, 2, 4});
    unsigned stream = device->createStreamMesh();
    device->updateStreamMesh(stream, quad(-1, 1, 1, -1), {0, 1, 7, 0, 2, 3});
    gfx::Capture capture = drawInto(2, 2, {0, 0, 0, 1}, {unlit(bad), unlit(stream)});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{0, 0, 0, 255}));
    // Rejected data takes up no mesh memory, neither in the fixed mesh nor in the stream mesh.
    EXPECT_EQ(device->holding().meshBytes, before.meshBytes);

    // The rejected update did not spoil the handle: good data makes the same stream mesh drawable.
    device->updateStreamMesh(stream, quad(-1, 1, 1, -1), kQuadIndices);
    capture = drawInto(2, 2, {0, 0, 0, 1}, {unlit(stream)});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 255, 255, 255}));
    // The 12 bytes are six 16-bit indices. The emptied fixed mesh still adds nothing.
    EXPECT_EQ(device->holding().meshBytes, before.meshBytes + 4 * sizeof(gfx::Vertex) + 12);
    // With no vertices every index is out of range, so the update empties a mesh that was drawable
    // a moment ago.
    device->updateStreamMesh(stream, {}, kQuadIndices);
    capture = drawInto(2, 2, {0, 0, 0, 1}, {unlit(stream)});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(GfxDeviceTest, TextureUploadsAreCheckedAgainstTheirFormatAndSize) {
    gfx::Device::Held before = device->holding();
    std::vector<unsigned char> pixels(64, 255);
    // Four bytes a texel: a 2 x 2 level needs exactly 16 bytes and its 1 x 1 level needs 4. The
    // shared buffer is larger than any level here, so only the stated sizes are under test.
    gfx::TextureLevel level{2, 2, pixels.data(), 16};
    gfx::TextureLevel mip{1, 1, pixels.data(), 4};
    EXPECT_EQ(device->createTexture(gfx::RGBA8, {}), 0u);
    EXPECT_EQ(device->createTexture(gfx::RGBA8, {gfx::TextureLevel{2, 2, pixels.data(), 12}}), 0u);  // short
    EXPECT_EQ(device->createTexture(gfx::RGBA8, {level, level}), 0u);  // second level is not 1 x 1
    EXPECT_EQ(device->createTexture(gfx::RGBA8, {level, mip, mip}), 0u);  // more levels than a 2 x 2 has
    // A 4 x 4 block takes 8 bytes in BC1 and 16 in BC3. Too many bytes are refused just as too few
    // are.
    EXPECT_EQ(device->createTexture(gfx::BC1, {gfx::TextureLevel{4, 4, pixels.data(), 16}}), 0u);  // BC1 is 8
    // A cube needs exactly six faces, so both five and seven are refused.
    std::vector<std::vector<gfx::TextureLevel>> five(5, {level});
    EXPECT_EQ(device->createCubeTexture(gfx::RGBA8, five), 0u);
    std::vector<std::vector<gfx::TextureLevel>> seven(7, {level});
    EXPECT_EQ(device->createCubeTexture(gfx::RGBA8, seven), 0u);
    // Six faces, but face 3 lacks the smaller level that the others have. All faces must have the
    // same number of levels.
    std::vector<std::vector<gfx::TextureLevel>> uneven(6, {level, mip});
    uneven[3] = {level};
    EXPECT_EQ(device->createCubeTexture(gfx::RGBA8, uneven), 0u);
    // Each refusal above leaves the count alone, so a failed creation holds no texture.
    EXPECT_EQ(device->holding().textures, before.textures);

    std::vector<std::vector<gfx::TextureLevel>> six(6, {level, mip});
    EXPECT_NE(device->createCubeTexture(gfx::RGBA8, six), 0u);
    EXPECT_NE(device->createTexture(gfx::BC1, {gfx::TextureLevel{4, 4, pixels.data(), 8}}), 0u);
    EXPECT_NE(device->createTexture(gfx::BC3, {gfx::TextureLevel{4, 4, pixels.data(), 16}}), 0u);
    EXPECT_EQ(device->holding().textures, before.textures + 3);
    // The cube has six faces of 16 + 4 bytes, 120 in all. The BC1 block adds 8 and the BC3 block
    // 16.
    EXPECT_EQ(device->holding().textureBytes, before.textureBytes + 6 * 20 + 8 + 16);
}

TEST_F(GfxDeviceTest, UpdateReplacesTheTopLeftAndRefusesWhatDoesNotFit) {
    // Starts as transparent black, so white from a refused update, or red spread too far, can be
    // told apart from what was there.
    unsigned texture = rgbaTexture(2, 2, std::vector<unsigned char>(16, 0));
    const unsigned char red[4] = {255, 0, 0, 255};
    std::vector<unsigned char> big(3 * 3 * 4, 255);
    device->updateTexture(texture, gfx::TextureLevel{1, 1, red, 4});
    device->updateTexture(texture, gfx::TextureLevel{3, 3, big.data(), big.size()});  // larger than the texture
    device->updateTexture(texture, gfx::TextureLevel{2, 2, big.data(), 4});            // too few bytes
    device->updateTexture(12345, gfx::TextureLevel{1, 1, red, 4});                     // names nothing
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    gfx::DrawCall call = unlit(mesh);
    call.albedo = texture;
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    gfx::Capture capture = drawInto(2, 2, {0, 0, 1, 1}, {call});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 0, 0, 255}));
    // The texel kept its zeros, alpha included, and the opaque draw wrote them over the blue clear
    // colour.
    EXPECT_EQ(pixelAt(capture, 1, 1), (Rgba{0, 0, 0, 0}));
}

// The texture is in use by the frame's first draw when it is updated: the first draw keeps the
// old pixels, the second sees the update, and what a partial update leaves out keeps its pixels.
TEST_F(GfxDeviceTest, AnUpdateBetweenTwoDrawsReachesOnlyTheLaterDrawAndKeepsTheRest) {
    const Rgba blue{0, 0, 255, 255}, yellow{255, 255, 0, 255}, green{0, 255, 0, 255};
    const std::vector<unsigned char> twoGreen = {0, 255, 0, 255, 0, 255, 0, 255};
    struct Case {
        const char* what;
        unsigned width;
        std::array<Rgba, 2> later;
    };
    // The last member is what the right half must show after the update. A whole update turns both
    // texels green, while a one-texel update leaves the right one yellow.
    const Case cases[] = {{"whole", 2, {green, green}}, {"left texel", 1, {green, yellow}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned texture = rgbaTexture(2, 1, {0, 0, 255, 255, 255, 255, 0, 255});
        // Both quads show the complete texture, one on pixels 0 and 1 and the other on 2 and 3, so
        // a single read shows what each draw saw.
        gfx::DrawCall earlier = unlit(device->createMesh(quad(-1, 1, 0, -1), kQuadIndices));
        gfx::DrawCall later = unlit(device->createMesh(quad(0, 1, 1, -1), kQuadIndices));
        earlier.albedo = later.albedo = texture;
        earlier.albedoSampler = later.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest,
                                                       gfx::Clamp,   gfx::Clamp,   0};
        // The frame is written out here because drawInto has no place for an update between two
        // draws.
        unsigned target = device->createRenderTexture(4, 1);
        ASSERT_TRUE(device->beginFrame(orthoParams(target, {0, 0, 0, 1})));
        device->draw(earlier);
        device->updateTexture(texture, gfx::TextureLevel{c.width, 1, twoGreen.data(), c.width * 4u});
        device->draw(later);
        device->endFrame();
        gfx::Capture capture = device->readTexture(target);
        // These two would turn green if the update reached back to a draw already issued in the
        // same frame.
        EXPECT_EQ(pixelAt(capture, 0, 0), blue);
        EXPECT_EQ(pixelAt(capture, 1, 0), yellow);
        EXPECT_EQ(pixelAt(capture, 2, 0), c.later[0]);
        EXPECT_EQ(pixelAt(capture, 3, 0), c.later[1]);
    }
}

// Drawn into one pixel, the 2 x 2 texture is sampled at its 1 x 1 level, which an update of the
// top level while the texture is in use leaves as it was.
TEST_F(GfxDeviceTest, AnUpdateOfTheTopLevelKeepsTheSmallerLevels) {
    const std::vector<unsigned char> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::vector<unsigned char> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    // The small level has a colour found in neither version of the top level. Blue or green in the
    // result would mean that the wrong level was sampled or that the update replaced it.
    const unsigned char red[4] = {255, 0, 0, 255};
    unsigned texture = device->createTexture(
        gfx::RGBA8, {gfx::TextureLevel{2, 2, blue.data(), blue.size()}, gfx::TextureLevel{1, 1, red, 4}});
    gfx::DrawCall call = unlit(device->createMesh(quad(-1, 1, 1, -1), kQuadIndices));
    call.albedo = texture;
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    unsigned target = device->createRenderTexture(1, 1);
    ASSERT_TRUE(device->beginFrame(orthoParams(target, {0, 0, 0, 1})));
    device->draw(call);
    // The first draw has already used the texture in this frame, so the update must preserve the
    // level it does not supply.
    device->updateTexture(texture, gfx::TextureLevel{2, 2, green.data(), green.size()});
    device->draw(call);
    device->endFrame();
    EXPECT_EQ(pixelAt(device->readTexture(target), 0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(GfxDeviceTest, DestroyedOrWrongKindTexturesSampleTheSlotDefault) {
    unsigned texture = rgbaTexture(1, 1, {0, 255, 0, 255});
    device->destroyTexture(texture);
    device->destroyTexture(texture);  // a second time is ignored
    // A cube's handle is valid but does not name a flat texture, so the albedo slot treats it as
    // if there were none.
    unsigned cube = device->createRenderCube(4);
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    gfx::DrawCall destroyed = unlit(mesh);
    destroyed.albedo = texture;
    gfx::DrawCall wrongKind = unlit(mesh);
    wrongKind.albedo = cube;
    for (const gfx::DrawCall& call : {destroyed, wrongKind}) {
        gfx::Capture capture = drawInto(2, 2, {0, 0, 0, 1}, {call});
        // The default for this slot is white. With a white tint and white vertices, the pixel is
        // white as well.
        EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 255, 255, 255}));
    }
}

TEST_F(GfxDeviceTest, StaleHandlesCannotReachTheFallbackTextures) {
    EXPECT_EQ(device->holding().textures, 0u);  // the device's own textures have no handles
    unsigned texture = rgbaTexture(1, 1, {0, 255, 0, 255});
    // Handles start at 1, since 0 stands for a failed creation. The loop below can therefore name
    // the texture just made and the numbers around it.
    EXPECT_EQ(texture, 1u);
    for (unsigned handle = 0; handle <= 4; ++handle)
        device->destroyTexture(handle);
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    // The draw names no texture and so depends on the built-in default, which must have survived
    // the loop.
    gfx::Capture capture = drawInto(2, 2, {0, 0, 0, 1}, {unlit(mesh)});
    EXPECT_EQ(pixelAt(capture, 0, 0), (Rgba{255, 255, 255, 255}));
}

TEST_F(GfxDeviceTest, RenderTargetsAreCountedAndOnlyRenderTexturesReadBack) {
    gfx::Device::Held before = device->holding();
    unsigned cube = device->createRenderCube(8);
    unsigned target = device->createRenderTexture(5, 3);
    unsigned plain = rgbaTexture(1, 1, {1, 2, 3, 4});
    gfx::Device::Held held = device->holding();
    EXPECT_EQ(held.textures, before.textures + 3);
    // The cube has six faces of four bytes a texel, hence 8 x 8 x 24 = 1536. The target adds 60
    // bytes and the single texel 4.
    EXPECT_EQ(held.textureBytes, before.textureBytes + 8 * 8 * 24 + 5 * 3 * 4 + 4);
    // A texture that cannot be read back gives a capture with no pixels and not an error, so
    // callers have to check for that.
    EXPECT_TRUE(device->readTexture(plain).pixels.empty());
    EXPECT_TRUE(device->readTexture(cube).pixels.empty());
    EXPECT_EQ(device->readTexture(target).pixels.size(), 5u * 3 * 4);

    // A cube face is drawn like any target; its handles are distinct from every other.
    gfx::FrameParams params;
    params.cubeTarget = cube;
    params.cubeFace = 2;
    ASSERT_TRUE(device->beginFrame(params));
    device->endFrame();
    EXPECT_NE(cube, target);
    EXPECT_NE(target, plain);
}

TEST_F(GfxDeviceTest, ViewDrawsIntoItsRectangleAndKeepsTheColourAround) {
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    unsigned target = device->createRenderTexture(8, 8);
    ASSERT_TRUE(device->beginFrame(orthoParams(target, {0, 0, 0, 1})));
    // Left, top, width and height as fractions, measured from the top left. On 8 x 8 pixels this
    // is columns 4 to 7 and rows 0 to 3.
    const float rect[4] = {0.5f, 0.0f, 0.5f, 0.5f};
    // The view belongs to the frame already open and draws into its target, so its own target
    // number stays 0. Its camera fills the rectangle, which is why a full quad ends at the
    // rectangle's edges.
    device->beginView(orthoParams(0, {0, 0, 0, 1}), rect);
    device->draw(unlit(mesh, {0, 1, 0, 1}));
    device->endView();
    device->endFrame();
    gfx::Capture capture = device->readTexture(target);
    EXPECT_EQ(pixelAt(capture, 6, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 1, 1), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(capture, 6, 6), (Rgba{0, 0, 0, 255}));
}

TEST_F(GfxDeviceTest, DebugViewsSkipTheAlphaTestAndWriteAlphaOne) {
    std::vector<gfx::Vertex> vertices = quad(-1, 1, 1, -1);
    for (gfx::Vertex& vertex : vertices)
        vertex.colour = {255, 0, 0, 10};
    unsigned mesh = device->createMesh(vertices, kQuadIndices);
    gfx::DrawCall call = unlit(mesh, {1, 1, 1, 0.1f});
    call.blend = gfx::AlphaTest;
    unsigned target = device->createRenderTexture(2, 2);
    // Clears to alpha 0, so the 255 read back can only come from the debug view's own output.
    gfx::FrameParams params = orthoParams(target, {0, 0, 0, 0});
    params.debugView = 3;  // vertex colour
    ASSERT_TRUE(device->beginFrame(params));
    device->draw(call);
    device->endFrame();
    EXPECT_EQ(pixelAt(device->readTexture(target), 0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(GfxDeviceTest, ParticleSheetCellComesFromTheVertexColour) {
    // A sheet of 4 columns and 2 rows, one texel a cell, each cell its own colour.
    std::vector<unsigned char> sheet;
    // Cells run left to right and then down, matching the order of texels in the upload. Each of
    // the three channels changes from cell to cell, so a wrong cell cannot pass.
    for (int cell = 0; cell < 8; ++cell)
        sheet.insert(sheet.end(), {static_cast<unsigned char>(cell * 30), static_cast<unsigned char>(200 - cell * 20),
                                   static_cast<unsigned char>(cell * 10), 255});
    unsigned texture = rgbaTexture(4, 2, sheet);
    std::vector<gfx::Vertex> vertices = quad(-1, 1, 1, -1);
    // Red 153 is 0.6, and 0.6 x 2 rows = 1.2 gives row 1. Alpha 77 is about 0.3, and 0.3 x 4
    // columns = 1.2 gives column 1.
    for (gfx::Vertex& vertex : vertices)
        vertex.colour = {153, 0, 0, 77};  // red 0.6 picks row 1, alpha 0.3 column 1
    unsigned mesh = device->createMesh(vertices, kQuadIndices);
    gfx::DrawCall call = unlit(mesh);
    call.shading = gfx::Particle;
    call.albedo = texture;
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    call.sheet.sheetCells = {4, 2};
    unsigned target = device->createRenderTexture(2, 2);
    gfx::FrameParams params = orthoParams(target, {0, 0, 0, 1});
    params.lit = true;
    params.atmosphere.ambient = {0.5f, 0.5f, 0.5f};  // x 2 gives the texel unchanged
    ASSERT_TRUE(device->beginFrame(params));
    device->draw(call);
    device->endFrame();
    // Row 1, column 1 of four columns is cell 5, whose colour is 150, 100, 50.
    const unsigned char* cell = &sheet[(1 * 4 + 1) * 4];
    EXPECT_EQ(pixelAt(device->readTexture(target), 1, 1), (Rgba{cell[0], cell[1], cell[2], 255}));
}

// The memory this process holds: its resident bytes from /proc/self/statm. Under AddressSanitizer
// freed blocks wait in its quarantine, resident, while it fills, which swamps that figure; there
// the sanitizer's count of live heap bytes is taken instead (the driver's lost copies of programs
// are heap blocks).
std::int64_t heldBytes() {
#if TARNVALE_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // The first two fields of statm are the total and resident sizes in pages, so the second is
    // multiplied by the page size.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

TEST_F(GfxDeviceTest, ThousandsOfVariedDrawsLeaveTheMemoryHeldFlat) {
    std::vector<unsigned> textures;
    // The greys are 20, 60, 100 and 140, so neighbouring draws bind different textures.
    for (int i = 0; i < 4; ++i)
        textures.push_back(rgbaTexture(2, 2, std::vector<unsigned char>(16, static_cast<unsigned char>(40 * i + 20))));
    unsigned mesh = device->createMesh(quad(-1, 1, 1, -1), kQuadIndices);
    unsigned target = device->createRenderTexture(16, 16);
    const gfx::Shading shadings[] = {gfx::Standard, gfx::CarPaint, gfx::CarGlass, gfx::VertexColour, gfx::Unlit,
                                     gfx::Terrain, gfx::Tree, gfx::Road, gfx::Particle, gfx::Sea};
    // Both lists are indexed by the draw number, so their lengths decide the pairing. With ten
    // shadings and five blends, shading 7 always meets blend 2.
    const gfx::BlendMode blends[] = {gfx::Opaque, gfx::AlphaTest, gfx::Blend, gfx::AlphaAdd, gfx::Add};
    // Each frame draws every program, blend and texture with values that change from draw to draw.
    auto drawFrame = [&](int frame) {
        // Light alternates with each frame and fog repeats every three, so six frames go through
        // all their combinations.
        gfx::FrameParams params = orthoParams(target, {0, 0, 0, 1});
        params.lit = frame % 2 == 0;
        params.atmosphere.fogDensity = 0.01f * (frame % 3);
        // A failed ASSERT leaves only this lambda, and the loops that call it carry on.
        ASSERT_TRUE(device->beginFrame(params));
        for (int i = 0; i < 100; ++i) {
            // The tint depends on both the draw and the frame, so a cache of uniform values cannot
            // hide a cost paid for each new set.
            gfx::DrawCall call = unlit(mesh, {0.01f * i, 0.5f, 1.0f - 0.01f * i, 0.02f * frame});
            call.shading = shadings[i % std::size(shadings)];
            call.blend = blends[i % std::size(blends)];
            call.albedo = textures[i % textures.size()];
            call.albedoSampler.lodBias = 0.25f * (i % 3);
            call.light.lightModel = i % 8;
            call.alphaMode = i % 3;
            call.environment = i % 4 == 0 ? 0 : 1;
            call.tree.spriteTree = i % 2 == 0;
            call.sheet.sheetAnimated = i % 3 == 0;
            call.screenSpace = i % 7 == 0;
            call.screen.clipRound = i % 14 == 0;
            call.screen.clipRect = {0, 0, 1, 1};
            call.depthBias = static_cast<float>(i);
            device->draw(call);
        }
        device->endFrame();
        device->readTexture(target);  // waits for the GPU, as a frame loop's presentation does
    };
    // The lowest figure over a few frames, so that what a single frame holds for a moment (work
    // in flight, pools between uses) does not count.
    auto lowestOver = [&](int first, int end) {
        // Starts at the largest value so that the first measurement always replaces it.
        std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
        for (int frame = first; frame < end; ++frame) {
            drawFrame(frame);
            lowest = std::min(lowest, heldBytes());
        }
        return lowest;
    };
    // Twelve frames go through the light and fog combinations twice before anything is measured,
    // so one-time allocations do not count as growth.
    for (int frame = 0; frame < 12; ++frame)  // every pipeline and program made, the pools grown
        drawFrame(frame);
    // Each figure is the lowest of five frames. Ten more frames run between the two groups, so a
    // steady leak has at least a thousand draws in which to show.
    std::int64_t before = lowestOver(12, 17);
    for (int frame = 17; frame < 27; ++frame)
        drawFrame(frame);
    // A driver that keeps a copy of a program per draw grows by about a megabyte a draw.
    std::int64_t growth = lowestOver(27, 32) - before;
    // The limit is 8 MiB. A leak of about a megabyte a draw would pass it within ten draws, while
    // allocator noise stays below it. The figure is signed, so memory that shrank passes too.
    EXPECT_LT(growth, 8 << 20) << "2,000 draws grew the memory held by " << growth / 1024 << " KB";
}

// Reads the window's pixels from the X server, waiting a little for the presentation to land.
class X11Reader {
public:
    // SDL supplies the X11 display and window number as window properties. Under another video
    // driver they keep the defaults of null and 0, and valid reports false.
    explicit X11Reader(platform::Window& window) {
        SDL_PropertiesID props = SDL_GetWindowProperties(static_cast<SDL_Window*>(window.nativeHandle()));
        display_ = SDL_GetPointerProperty(props, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
        window_ = static_cast<unsigned long>(SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    }
    bool valid() const { return display_ && window_; }

    // The pixel once it equals `expected` within the tolerance, or the last one read.
    Rgba waitFor(int x, int y, const Rgba& expected, int tolerance) {
        // Starts black, so if no read succeeds before time runs out the caller gets black.
        std::array<int, 3> rgb{};
        testing_support::waitUntil(
            [&] {
                // A failed read counts as not there yet and is tried again after 20 milliseconds.
                if (!testing_support::readX11Pixel(display_, window_, x, y, rgb))
                    return false;
                for (int i = 0; i < 3; ++i)
                    if (std::abs(rgb[i] - expected[i]) > tolerance)
                        return false;
                return true;
            },
            testing_support::kPatience, std::chrono::milliseconds(20));
        // The X server gives three channels, so alpha is filled in as opaque to suit expectNear.
        return {rgb[0], rgb[1], rgb[2], 255};
    }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// Raises the value, scaled to 16 bits, to the ramp's power and caps it at full. With a ramp of
// 1.075, 32 becomes 63, while 128 passes the cap and becomes 255.
int ramped(int value, float ramp) {
    double level = std::min(std::pow(value * 256.0, static_cast<double>(ramp)), 65535.0) / 65535.0;
    return static_cast<int>(std::lround(level * 255));
}

TEST_F(GfxDeviceTest, WindowFrameIsCapturedBeforeBrightnessAndPresentedThroughTheRamp) {
    // Other tests' windows open in the middle of the same screen: this one goes to a corner of
    // its own and on top, so that what the X server shows of it is what was presented.
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(platform::desktopSize(screenWidth, screenHeight));
    auto* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
    // The window is 64 x 48, so these offsets leave 8 pixels free at the right and bottom edges of
    // the screen.
    SDL_SetWindowPosition(sdlWindow, screenWidth - 72, screenHeight - 56);
    SDL_RaiseWindow(sdlWindow);
    // Waits for the move and the raise to take effect, since window requests are asynchronous
    // under X11.
    SDL_SyncWindow(sdlWindow);
    X11Reader reader(*window);
    ASSERT_TRUE(reader.valid());
    // Before the first frame drawn to the window there is nothing to capture, and the aspect falls
    // back to 1.
    EXPECT_TRUE(device->captureFrame().pixels.empty());  // no window frame yet
    EXPECT_FLOAT_EQ(device->frameAspect(), 1.0f);
    // Covers the left half of the window, so column 10 shows the quad and column 50 the
    // background.
    unsigned mesh = device->createMesh(quad(-1, 1, 0, -1), kQuadIndices);
    const std::array<float, 4> clear{0.4f, 0.6f, 0.8f, 1.0f};
    const Rgba clearBytes{102, 153, 204, 255};
    const Rgba quadBytes{128, 64, 32, 255};

    struct Case {
        float brightness;
        float ramp;
    };
    // Each brightness is paired with the exponent it should produce. The first leaves colours as
    // they are, and the other two brighten by a little and by a lot.
    for (Case c : {Case{0.5f, 1.0f}, Case{0.6f, 1.015f}, Case{2.0f, 1.075f}}) {
        SCOPED_TRACE(c.brightness);
        device->setBrightness(c.brightness);
        // No render target is named, so the frame goes to the window. Only such frames reach
        // captureFrame.
        gfx::FrameParams params;
        params.clearColour = clear;
        ASSERT_TRUE(device->beginFrame(params));
        // Dividing by 255 makes each tint come back as the exact byte, so the capture can be
        // compared without tolerance.
        gfx::DrawCall call = unlit(mesh, {128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 1});
        call.screenSpace = true;
        device->draw(call);
        device->endFrame();

        gfx::Capture capture = device->captureFrame();
        ASSERT_EQ(capture.width, 64u);
        ASSERT_EQ(capture.height, 48u);
        EXPECT_FLOAT_EQ(device->frameAspect(), 64.0f / 48.0f);
        // The capture must show the same bytes at every brightness, because the ramp is applied
        // only on the way to the window.
        EXPECT_EQ(pixelAt(capture, 10, 10), quadBytes);
        EXPECT_EQ(pixelAt(capture, 50, 10), clearBytes);

        Rgba expectedQuad, expectedClear;
        for (int i = 0; i < 3; ++i) {
            // A ramp of 1 skips the formula, which is not quite an identity: 204 x 256 / 65535 x
            // 255 rounds to 203.
            expectedQuad[i] = c.ramp == 1.0f ? quadBytes[i] : ramped(quadBytes[i], c.ramp);
            expectedClear[i] = c.ramp == 1.0f ? clearBytes[i] : ramped(clearBytes[i], c.ramp);
        }
        expectedQuad[3] = expectedClear[3] = 255;
        // The reader returns the last pixel even when time runs out, so the comparison is made
        // again here and a failure prints what was on the window.
        expectNear(reader.waitFor(10, 10, expectedQuad, 1), expectedQuad, 1, "quad on the window");
        expectNear(reader.waitFor(50, 10, expectedClear, 1), expectedClear, 1, "background on the window");
    }
}

TEST_F(GfxDeviceTest, ResizedWindowRemakesTheFrameTargets) {
    window->setDisplay(40, 30, false);
    int width = 0, height = 0;
    // The size is read back and not assumed to be 40 x 30, since the window system may grant
    // another one.
    window->pixelSize(width, height);
    gfx::FrameParams params;
    // The targets follow the window's size when a frame begins, so one empty frame is enough for
    // the capture to have the new dimensions.
    ASSERT_TRUE(device->beginFrame(params));
    device->endFrame();
    gfx::Capture capture = device->captureFrame();
    EXPECT_EQ(capture.width, static_cast<unsigned>(width));
    EXPECT_EQ(capture.height, static_cast<unsigned>(height));
}

}  // namespace
