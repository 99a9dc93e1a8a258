/*
 * Pins the plain records that pass between drawing code and the GPU layer, without opening a real
 * GPU device. The first tests take a default-made draw call through view derivation, uniform
 * packing and pipeline choice, so a changed field default shows up here. The later tests drive the
 * recording device: resources are created first, draws are issued between beginFrame and endFrame,
 * and the device's public lists are then read back.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/gfx_device.h"
#include "platform/gpu_pipelines.h"
#include "platform/gpu_uniforms.h"
#include "tests/support/recording_device.h"

namespace {

TEST(GfxRecords, VertexLayoutIsTheOneFedToTheGpu) {
    // The offsets leave 12 bytes before the normal, 12 for it, 4 for the colour and 8 for each uv
    // pair: 12 + 12 + 4 + 8 + 8 = 44. Adding or widening a field moves these numbers, and the
    // vertex attributes described to the GPU must move with them.
    EXPECT_EQ(sizeof(gfx::Vertex), 44u);
    EXPECT_EQ(offsetof(gfx::Vertex, normal), 12u);
    EXPECT_EQ(offsetof(gfx::Vertex, colour), 24u);
    EXPECT_EQ(offsetof(gfx::Vertex, uv), 28u);
    EXPECT_EQ(offsetof(gfx::Vertex, uv2), 36u);
}

TEST(GfxRecords, ADrawCallWithOnlyItsMeshDrawsInPlaceUntintedWholeAndFogged) {
    const gfx::DrawCall call;
    gfx::FrameParams params;
    params.lit = true;
    params.atmosphere.fogDensity = 0.01f;
    const gfx::ViewState view = gfx::deriveView(params, 1.0f);

    const gfx::VertexUniforms vertex = gfx::packVertexUniforms(call, view, false, {64, 64});
    EXPECT_EQ(vertex.model.m, core::Mat4{}.m);
    // The default model matrix is the identity, so the product must equal the view projection
    // exactly, not just nearly.
    EXPECT_EQ(vertex.modelViewProjection.m, view.viewProjection.m);
    EXPECT_EQ(vertex.uvTransform, (gfx::Vec4{1, 1, 0, 0}));

    const gfx::FragmentUniforms fragment = gfx::packFragmentUniforms(call, view, {64, 64});
    EXPECT_EQ(fragment.tint, (gfx::Vec4{1, 1, 1, 1}));
    EXPECT_EQ(fragment.secondUvScale, (gfx::Vec4{1, 1, 0, 0}));
    // The fourth fog component is a switch: 1 here because the view is lit and the draw keeps its
    // default fogging.
    EXPECT_EQ(fragment.fogColour[3], 1.0f);

    const gfx::PipelineKey key = gfx::choosePipeline(call, true, false);
    EXPECT_EQ(key.variant, gfx::PipelineVariant::World);
    EXPECT_TRUE(gfx::depthTested(key.variant));
}

TEST(RecordingDevice, KeepsWhatWasCreatedAndDrawnInFrames) {
    testing_support::RecordingDevice device;
    const unsigned char pixels[4] = {1, 2, 3, 4};
    unsigned texture = device.createTexture(gfx::RGBA8, {gfx::TextureLevel{1, 1, pixels, 4}});
    unsigned mesh = device.createMesh({gfx::Vertex{}}, {0, 0, 0});
    unsigned target = device.createRenderTexture(4, 2);
    // An empty face list yields handle 0 instead of a texture.
    EXPECT_EQ(device.createCubeTexture(gfx::RGBA8, {}), 0u);
    EXPECT_EQ(device.textures.at(texture).faces.at(0).at(0), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(device.meshes.at(mesh).indices.size(), 3u);

    gfx::DrawCall call;
    call.mesh = mesh;
    device.draw(call);  // outside a frame: counted, not kept
    gfx::FrameParams params;
    params.renderTarget = target;
    ASSERT_TRUE(device.beginFrame(params));
    call.albedo = texture;
    device.draw(call);
    device.endFrame();
    ASSERT_EQ(device.frames.size(), 1u);
    EXPECT_EQ(device.frames[0].params.renderTarget, target);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].albedo, texture);
    EXPECT_EQ(device.takeCost().draws, 2u);
    // The 1x1 RGBA texture takes 4 bytes and the 4x2 render target 4 * 2 * 4 = 32, so 36 together.
    EXPECT_EQ(device.holding().textureBytes, 4u + 4 * 2 * 4);

    device.destroyTexture(texture);
    EXPECT_EQ(device.destroyedTextures, (std::vector<unsigned>{texture}));
    device.frameAvailable = false;
    EXPECT_FALSE(device.beginFrame(params));
    device.setBrightness(2);
    EXPECT_FLOAT_EQ(device.brightness, 1);
}

TEST(RecordingDevice, KeepsWholeDrawRecordsAndWhichDrawsEachViewHeld) {
    testing_support::RecordingDevice device;
    gfx::DrawCall call;
    // Sets a value in several nested groups, so that a device keeping just part of the record
    // fails the comparison below.
    call.shading = gfx::Sea;
    call.sea.seaPhase = 0.25f;
    call.tree.sway[3] = {1, 2, 3};
    call.screen.clipRect = {0, 0, 0.5f, 0.5f};
    call.light.fadeEnd = 40;

    gfx::FrameParams frame;
    gfx::FrameParams inset;
    inset.eye = {1, 2, 3};
    const float rect[4] = {0.5f, 0, 0.5f, 0.25f};
    ASSERT_TRUE(device.beginFrame(frame));
    // Draws are numbered across the whole frame: 0 here, 1 and 2 inside the view, 3 after it. The
    // view stores the half-open range [1, 3), so endDraw - firstDraw is its number of draws.
    device.draw(gfx::DrawCall{});
    device.beginView(inset, rect);
    device.draw(call);
    device.draw(call);
    device.endView();
    device.draw(gfx::DrawCall{});
    device.endFrame();

    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[1], call);
    EXPECT_NE(device.draws[0], call);
    const auto& views = device.frames.at(0).views;
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].params.eye, inset.eye);
    EXPECT_EQ(views[0].rect, (std::array<float, 4>{0.5f, 0, 0.5f, 0.25f}));
    EXPECT_EQ(views[0].firstDraw, 1u);
    EXPECT_EQ(views[0].endDraw, 3u);
}

}  // namespace
