/*
 * Checks how parsed textures and raw vertex buffers are turned into what the graphics device
 * takes. Texture tests build a DdtTexture in memory, pass it to uploadTexture with a
 * RecordingDevice, and use the returned handle to look up the format, size and bytes the device
 * was given, so no GPU is needed. Vertex tests hand convertVertices a byte buffer with an element
 * list and a stride, then compare the typed vertices. Each test makes its own device and data, so
 * their order does not matter.
 */
#include "scene/gpu_upload.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/byte_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/recording_device.h"

namespace {

using assets::DdtFormat;
using testing_support::Bytes;
using testing_support::RecordingDevice;

// Only filter word 1 selects nearest and only address word 3 selects clamp; the other values in
// the table fall back to linear and repeat. The three filter words share one expectation per row,
// as do the two address words.
TEST(SamplerFor, HeaderWordsPickFiltersAndAddressModes) {
    struct Case {
        std::uint32_t words[5];
        gfx::Filter filter;
        gfx::AddressMode address;
    } cases[] = {
        {{0, 0, 0, 0, 0}, gfx::Linear, gfx::Repeat},
        {{1, 1, 1, 3, 3}, gfx::Nearest, gfx::Clamp},
        {{2, 2, 2, 1, 1}, gfx::Linear, gfx::Repeat},  // wrap
        {{3, 3, 3, 2, 4}, gfx::Linear, gfx::Repeat},  // mirror and border repeat too
    };
    for (const auto& c : cases) {
        assets::DdtTexture texture;
        texture.minFilter = c.words[0];
        texture.magFilter = c.words[1];
        texture.mipFilter = c.words[2];
        texture.addressU = c.words[3];
        texture.addressV = c.words[4];
        // Not zero, so a sampler left at a zero bias would fail, and exact in binary, so the
        // comparison below needs no tolerance.
        texture.lodBias = -0.75f;
        const gfx::Sampler s = scene::samplerFor(texture);
        EXPECT_EQ(s.minFilter, c.filter);
        EXPECT_EQ(s.magFilter, c.filter);
        EXPECT_EQ(s.mipFilter, c.filter);
        EXPECT_EQ(s.addressU, c.address);
        EXPECT_EQ(s.addressV, c.address);
        EXPECT_EQ(s.lodBias, -0.75f);
    }
    // Each word decides only its own setting.
    assets::DdtTexture mixed;
    // The words left unset rely on DdtTexture's defaults, which have to map to linear and repeat
    // for the checks below.
    mixed.magFilter = 1;
    mixed.addressV = 3;
    const gfx::Sampler s = scene::samplerFor(mixed);
    EXPECT_EQ(s.minFilter, gfx::Linear);
    EXPECT_EQ(s.magFilter, gfx::Nearest);
    EXPECT_EQ(s.addressU, gfx::Repeat);
    EXPECT_EQ(s.addressV, gfx::Clamp);
}

// A handle of 0 means no texture was made. One device serves all three refusals, so the final
// check covers them together.
TEST(UploadTexture, NothingToUploadMakesNoDeviceCall) {
    RecordingDevice device;
    EXPECT_EQ(scene::uploadTexture(device, testing_support::makeDdtTexture(DdtFormat::unsupported, 4, 4, 1)), 0u);
    auto levelless = testing_support::makeDdtTexture(DdtFormat::dxt1, 4, 4, 0);
    EXPECT_EQ(scene::uploadTexture(device, levelless), 0u);
    // A kind the reader never produces is refused too, even with levels.
    auto odd = testing_support::makeDdtTexture(DdtFormat::dxt1, 4, 4, 1);
    odd.format = static_cast<DdtFormat>(9);
    EXPECT_EQ(scene::uploadTexture(device, odd), 0u);
    EXPECT_TRUE(device.textures.empty());
}

TEST(UploadTexture, CompressedLevelsGoUnchangedInTheirFormat) {
    const struct {
        DdtFormat kind;
        gfx::TextureFormat format;
    } cases[] = {{DdtFormat::dxt1, gfx::BC1}, {DdtFormat::dxt5, gfx::BC3}, {DdtFormat::dxt3, gfx::BC2}};
    for (const auto& c : cases) {
        RecordingDevice device;
        const auto texture = testing_support::makeDdtTexture(c.kind, 16, 8, 3);
        const unsigned handle = scene::uploadTexture(device, texture);
        // Stops here on 0, because looking up a handle the device never recorded would throw.
        ASSERT_NE(handle, 0u);
        const auto& made = device.textures.at(handle);
        EXPECT_EQ(made.format, c.format);
        // A plain texture is recorded as a single face. This and the level count are asserted
        // because the loop below indexes by them.
        ASSERT_EQ(made.faces.size(), 1u);
        ASSERT_EQ(made.faces[0].size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(made.faces[0][i], texture.levels[i].bytes);
        EXPECT_EQ(made.width, 16u);
        EXPECT_EQ(made.height, 8u);
    }
}

TEST(UploadTexture, ThirtyTwoBitLevelsArriveAsRedGreenBlueAlpha) {
    const struct {
        DdtFormat kind;
        bool keepsAlpha;
    } cases[] = {{DdtFormat::argb32, true}, {DdtFormat::xrgb32, false}};
    for (const auto& c : cases) {
        RecordingDevice device;
        auto texture = testing_support::makeDdtTexture(c.kind, 2, 1, 1);
        // blue, green, red, alpha, then a level of 4n + 3 bytes.
        texture.levels[0].bytes = {10, 20, 30, 40, 50, 60, 70, 80};
        // Seven bytes hold one whole texel and three left over, which tests the end of the
        // swizzling loop.
        texture.levels.push_back({1, 1, {1, 2, 3, 4, 5, 6, 7}});
        const unsigned handle = scene::uploadTexture(device, texture);
        ASSERT_NE(handle, 0u);
        const auto& made = device.textures.at(handle);
        EXPECT_EQ(made.format, gfx::RGBA8);
        // Alpha comes from every fourth stored byte: 40 and 80 in the first level, 4 in the
        // second. The kind without alpha gets 255 instead, whatever was stored.
        const std::uint8_t a0 = c.keepsAlpha ? 40 : 255, a1 = c.keepsAlpha ? 80 : 255, a2 = c.keepsAlpha ? 4 : 255;
        EXPECT_EQ(made.faces[0][0], (Bytes{30, 20, 10, a0, 70, 60, 50, a1}));
        // The level keeps its length of 7, but the leftover bytes 5, 6 and 7 come out as zeros
        // rather than as part of a texel.
        EXPECT_EQ(made.faces[0][1], (Bytes{3, 2, 1, a2, 0, 0, 0}));
        // The texture itself is not touched.
        EXPECT_EQ(texture.levels[0].bytes[0], 10);
    }
}

// One vertex laid out as the game's files do: position, normal, colour, two texture sets.
struct Layout {
    // Each element is byte offset, type, usage and usage index. Type 1 is two floats, 2 three
    // floats, 3 four floats and 4 a packed colour; usage 0 is position, 3 normal, 5 texture
    // coordinates and 10 colour.
    std::vector<assets::VertexElement> elements{
        {0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 1, 5, 0}, {36, 1, 5, 1}};
    // 12 + 12 + 4 + 8 + 8 bytes; it has to match what vertexBytes writes.
    unsigned stride = 44;
};

// Fills one vertex in Layout's order with recognisable numbers. A base of 1 gives position 1, 2,
// 3, normal 4, 5, 6 and texture sets 11, 12 and 13, 14.
Bytes vertexBytes(float base) {
    Bytes out;
    for (int i = 0; i < 6; ++i) testing_support::appendF32(out, base + float(i));
    out.insert(out.end(), {11, 22, 33, 44});  // blue, green, red, alpha
    for (int i = 0; i < 4; ++i) testing_support::appendF32(out, base + 10.0f + float(i));
    return out;
}

TEST(ConvertVertices, ReadsTheKnownElements) {
    const Layout layout;
    Bytes data = vertexBytes(1);
    testing_support::appendBytes(data, vertexBytes(100));
    const auto vertices = scene::convertVertices(layout.elements, layout.stride, 2, data.data(), data.size());
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[1].position, (std::array<float, 3>{100, 101, 102}));
    EXPECT_EQ(vertices[1].normal, (std::array<float, 3>{103, 104, 105}));
    EXPECT_EQ(vertices[0].colour, (std::array<std::uint8_t, 4>{33, 22, 11, 44}));
    EXPECT_EQ(vertices[0].uv, (std::array<float, 2>{11, 12}));
    EXPECT_EQ(vertices[0].uv2, (std::array<float, 2>{13, 14}));
}

// Each case passes its element alone, so a rejected one must leave its own field at the default as
// well as the others.
TEST(ConvertVertices, UnusableElementsLeaveTheDefaults) {
    const Bytes data = vertexBytes(1);
    const struct {
        const char* what;
        assets::VertexElement element;
    } cases[] = {
        {"third texture set", {28, 1, 5, 2}},
        {"texture set of three floats", {28, 2, 5, 0}},
        {"four-float position", {0, 3, 0, 0}},
        {"blend weights", {0, 2, 1, 0}},
        {"position past the stride", {36, 2, 0, 0}},
        {"colour at the stride's end", {41, 4, 10, 0}},
    };
    for (const auto& c : cases) {
        const auto v = scene::convertVertices({c.element}, 44, 1, data.data(), data.size());
        ASSERT_EQ(v.size(), 1u) << c.what;
        EXPECT_EQ(v[0].position, (std::array<float, 3>{0, 0, 0})) << c.what;
        EXPECT_EQ(v[0].normal, (std::array<float, 3>{0, 1, 0})) << c.what;
        EXPECT_EQ(v[0].colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << c.what;
        EXPECT_EQ(v[0].uv, (std::array<float, 2>{0, 0})) << c.what;
        EXPECT_EQ(v[0].uv2, (std::array<float, 2>{0, 0})) << c.what;
    }
}

TEST(ConvertVertices, LaterElementWinsAndPositionOnlyGetsDefaults) {
    const Bytes data = vertexBytes(1);
    // Both elements target the position; the second reads at offset 12, where the normal's 4, 5, 6
    // lie.
    const auto v = scene::convertVertices({{0, 2, 0, 0}, {12, 2, 0, 0}}, 44, 1, data.data(), data.size());
    EXPECT_EQ(v[0].position, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(v[0].normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(v[0].colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(ConvertVertices, ReadsOnlyTheWholeVerticesPresent) {
    const Layout layout;
    // Two and a half vertices on the heap, so the sanitizer sees any read past them.
    Bytes data = vertexBytes(1);
    testing_support::appendBytes(data, vertexBytes(2));
    const Bytes third = vertexBytes(3);
    // These 20 bytes contain the third vertex's whole position, yet it must stay at its default:
    // 108 bytes at a stride of 44 make two whole vertices, and a partial one is not read at all.
    data.insert(data.end(), third.begin(), third.begin() + 20);
    const auto v = scene::convertVertices(layout.elements, layout.stride, 4, data.data(), data.size());
    // The result has the requested count even when the data runs short; the missing vertices are
    // defaults.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].position[0], 2);
    EXPECT_EQ(v[2].position[0], 0);
    EXPECT_EQ(v[3].normal, (std::array<float, 3>{0, 1, 0}));
    // No bytes at all, or a count of 0.
    EXPECT_EQ(scene::convertVertices(layout.elements, layout.stride, 3, nullptr, 0).size(), 3u);
    EXPECT_TRUE(scene::convertVertices(layout.elements, layout.stride, 0, nullptr, 0).empty());
    // A stride of 0 still yields the requested count, so the number of whole vertices cannot be
    // found by dividing by it unchecked.
    EXPECT_EQ(scene::convertVertices(layout.elements, 0, 2, data.data(), data.size()).size(), 2u);
}

}  // namespace
