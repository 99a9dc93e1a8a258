// The packing of draws into the model programs' uniform blocks and the choice of pipeline: pure
// functions, checked without a display.
#include "platform/gpu_uniforms.h"

#include <gtest/gtest.h>

#include "platform/gpu_pipelines.h"

namespace {

using gfx::Vec4;

// The shared lit view. Its main and alternate light colours differ, so a test can tell from a
// packed value which of them was read.
gfx::ViewState litView() {
    gfx::FrameParams params;
    params.lit = true;
    params.eye = {1, 2, 3};
    params.atmosphere.ambient = {0.1f, 0.2f, 0.3f};
    params.atmosphere.colour1 = {1, 0, 0};
    params.atmosphere.altColour1 = {0.25f, 0.75f, 0.5f};
    params.atmosphere.colour2 = {0, 1, 0};
    params.atmosphere.altColour2 = {0, 0, 1};
    params.atmosphere.skyColour = {0.5f, 0.6f, 0.7f};
    params.atmosphere.fogColour = {0.4f, 0.4f, 0.4f};
    params.atmosphere.fogDensity = 0.01f;
    params.cloudTexture = 9;
    return gfx::deriveView(params, 1);
}

TEST(GpuUniforms, VertexModeAndPerProgramValuesFollowTheShading) {
    gfx::ViewState view = litView();
    gfx::DrawCall tree;
    tree.shading = gfx::Tree;
    tree.tree.sway[2] = {1, 2, 3};
    tree.tree.swayWeights = {0.1f, 0.2f, 0.3f, 0.4f};
    // The rest of the matrix is still the identity, so the second column is (0, 3, 0) and its
    // length 3, found below in the fourth component of spriteX.
    tree.model.at(1, 1) = 3;  // the sprite scale is the length of the model's second column
    gfx::VertexUniforms swaying = gfx::packVertexUniforms(tree, view, false, {});
    // The second vertex option is the mode the vertex program branches on: 0 for a plain draw, 1
    // for a swaying tree, 2 for a sprite tree and 3 for a particle sheet.
    EXPECT_EQ(swaying.vertexOptions[1], 1);
    EXPECT_EQ(swaying.sway[2], (Vec4{1, 2, 3, 0}));
    EXPECT_EQ(swaying.swayWeights, tree.tree.swayWeights);
    EXPECT_FLOAT_EQ(swaying.spriteX[3], 3);
    EXPECT_EQ(swaying.viewProjection, view.viewProjection);
    tree.tree.spriteTree = true;
    EXPECT_EQ(gfx::packVertexUniforms(tree, view, false, {}).vertexOptions[1], 2);

    gfx::DrawCall particle;
    particle.shading = gfx::Particle;
    particle.sheet = {{4, 2}, 1, true, {0.5f, 1.5f, 2}};
    gfx::VertexUniforms sheet = gfx::packVertexUniforms(particle, view, false, {});
    EXPECT_EQ(sheet.vertexOptions[1], 3);
    // Particles reuse the first two sway slots for their sheet values, with the flag written as 1.
    // The mode tells the vertex program how to read the slots, so the two must change together.
    EXPECT_EQ(sheet.sway[0], (Vec4{4, 2, 1, 1}));
    EXPECT_EQ(sheet.sway[1], (Vec4{0.5f, 1.5f, 2, 0}));
    EXPECT_EQ(sheet.spriteY, (Vec4{}));  // only trees stand up

    // A plain draw carries none of it, and corner colours only reach screen-space draws.
    gfx::DrawCall plain;
    // Tree values are filled in while the shading stays at its default. The packing must go by the
    // shading, not by which group happens to hold data.
    plain.tree = tree.tree;
    plain.screen.useCornerColours = true;
    plain.screen.cornerColours[3] = {1, 1, 0, 1};
    gfx::VertexUniforms none = gfx::packVertexUniforms(plain, view, false, {});
    EXPECT_EQ(none.vertexOptions, (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(none.sway[2], (Vec4{}));
    // A plain draw leaves the separate view projection at zero, since its combined matrix already
    // holds it; the tree above did get one.
    EXPECT_EQ(none.viewProjection.m, (std::array<float, 16>{}));
    plain.screenSpace = true;
    plain.depthBias = 2;
    gfx::VertexUniforms screen = gfx::packVertexUniforms(plain, view, false, {});
    // A bias of 2 becomes 0.0002, so one unit is 0.0001 of depth. The last component switches the
    // corner colours on, now that the draw is in screen space.
    EXPECT_EQ(screen.vertexOptions, (Vec4{0.0002f, 0, 0, 1}));
    EXPECT_EQ(screen.cornerColours[3], (Vec4{1, 1, 0, 1}));
    // Screen-space draws skip the camera: their model matrix is used as the final transform.
    EXPECT_EQ(screen.modelViewProjection, plain.model);

    // The third argument, not the draw call, turns on the occlusion option, and the frame size is
    // then passed along with it.
    gfx::VertexUniforms occluded = gfx::packVertexUniforms(gfx::DrawCall{}, view, true, {640, 480});
    EXPECT_EQ(occluded.vertexOptions[2], 1);
    EXPECT_EQ(occluded.frameSize, (Vec4{640, 480, 0, 0}));
}

TEST(GpuUniforms, FragmentSwitchesFollowTheDrawAndTheView) {
    gfx::ViewState lit = litView();
    gfx::ViewState unlit = gfx::deriveView(gfx::FrameParams{}, 1);
    gfx::DrawCall call;
    call.blend = gfx::AlphaTest;
    call.alphaMode = 2;
    call.environment = 5;
    call.altLights = true;
    // The last two values are the distances where the light's fade starts and ends. The packed
    // block holds the start and the inverse of the span: 1 / (20 - 10) = 0.1.
    call.light = {6, {1, 2, 3, 4}, 0.5f, 10, 20};
    gfx::FragmentUniforms u = gfx::packFragmentUniforms(call, lit, {});
    // Alpha testing puts its cut-off of 128/255 in the first option. The fourth is 1 for a lit
    // view and 0 for an unlit one.
    EXPECT_EQ(u.options, (Vec4{128.0f / 255.0f, 0, 0, 1}));
    EXPECT_EQ(u.writtenAlpha, (Vec4{2, 1, 0, 0}));
    // With altLights set, both atmosphere lights come from the alternate colours of the view.
    EXPECT_EQ(u.atmosphereLight[0], (Vec4{0.25f, 0.75f, 0.5f, 0}));
    EXPECT_EQ(u.atmosphereLight[1], (Vec4{0, 0, 1, 0}));
    EXPECT_EQ(u.fogColour, (Vec4{0.4f, 0.4f, 0.4f, 1}));
    EXPECT_EQ(u.lightModel, (Vec4{6, 0.5f, 10, 0.1f}));
    EXPECT_EQ(u.cloudOn[0], 1);
    EXPECT_EQ(u.cameraPosition, (Vec4{1, 2, 3, 0}));

    // The vertex block carries the fragment block's switches for the fragment program to branch on.
    gfx::DrawUniforms both = gfx::packUniforms(call, lit, {}, {});
    EXPECT_EQ(both.fragment.options, u.options);
    // The order differs between the blocks: the cut-off stands third here but first in the
    // fragment options. A change to one layout needs the matching change in the other.
    EXPECT_EQ(both.vertex.fragmentSwitches[0], (Vec4{0, 0, 128.0f / 255.0f, 1}));
    EXPECT_EQ(both.vertex.fragmentSwitches[1], (Vec4{2, 1, 1, 1}));
    EXPECT_EQ(both.vertex.fragmentSwitches[2], (Vec4{6, 0, 0, 0}));

    // Unlit views give no lights or fog; screen draws write no alpha mode and are never fogged.
    gfx::FragmentUniforms plain = gfx::packFragmentUniforms(call, unlit, {});
    EXPECT_EQ(plain.ambient, (Vec4{}));
    EXPECT_EQ(plain.fogColour, (Vec4{}));
    EXPECT_EQ(plain.options[3], 0);
    // The call keeps its alpha mode of 2 and its default fogging, so the zeros below come from the
    // screen-space flag alone.
    call.screenSpace = true;
    call.screen.vertexAlpha = true;
    gfx::FragmentUniforms screen = gfx::packFragmentUniforms(call, lit, {});
    EXPECT_EQ(screen.writtenAlpha[0], 0);
    EXPECT_EQ(screen.fogColour[3], 0);
    EXPECT_EQ(screen.options[1], -1);
    // Back in world space, so that this time the draw's own fog flag is what turns fog off in a
    // lit view.
    call.fogged = false;
    call.screenSpace = false;
    EXPECT_EQ(gfx::packFragmentUniforms(call, lit, {}).fogColour[3], 0);
}

TEST(GpuUniforms, ProgramGroupsReachTheirMembers) {
    gfx::ViewState view = litView();
    gfx::DrawCall paint;
    paint.shading = gfx::CarPaint;
    paint.paint = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0.25f, 0.75f}};
    gfx::FragmentUniforms p = gfx::packFragmentUniforms(paint, view, {});
    // Paint and glass share this uniform, which works because one draw has one shading. Packing
    // must fill it from the group that belongs to the shading.
    EXPECT_EQ(p.glassFresnel, (Vec4{0.25f, 0.75f, 0, 0}));  // paint's fresnel takes the glass member
    EXPECT_EQ(p.paintPearl, (Vec4{5, 6, 7, 8}));

    gfx::DrawCall glass;
    glass.shading = gfx::CarGlass;
    glass.glass = {{0.5f, 0.9f}, 10, 30, 0.4f};
    gfx::FragmentUniforms g = gfx::packFragmentUniforms(glass, view, {});
    EXPECT_EQ(g.glassFresnel, (Vec4{0.5f, 0.9f, 0, 0}));
    // The second component is the inverse of the fade span: 1 / (30 - 10) = 0.05.
    EXPECT_EQ(g.glassFade, (Vec4{10, 0.05f, 0, 0.4f}));
    // Start and end are now equal, which would divide by zero; the packing writes 0 for the
    // inverse instead.
    glass.glass.glassFadeEnd = 10;  // no span: no fade
    EXPECT_EQ(gfx::packFragmentUniforms(glass, view, {}).glassFade[1], 0);

    gfx::DrawCall sea;
    sea.shading = gfx::Sea;
    // Set to 5 so that the result shows which group wins: a sea draw takes the light model from
    // its own group, here 2, and the same draw with standard shading falls back to 5.
    sea.light.lightModel = 5;
    sea.sea = {2, {3, 4, 0.5f, 0.25f}, 0.125f};
    gfx::FragmentUniforms s = gfx::packFragmentUniforms(sea, view, {});
    EXPECT_EQ(s.lightModel[0], 2);
    EXPECT_EQ(s.seaLayer, (Vec4{3, 4, 0.5f, 0.25f}));
    EXPECT_EQ(s.seaSky, (Vec4{0.5f, 0.6f, 0.7f, 0.125f}));
    // Doubling (0.25, 0.75, 0.5) gives (0.5, 1.5, 1), and the green part is cut to 1.
    EXPECT_EQ(s.seaSun, (Vec4{0.5f, 1, 1, 0}));  // altColour1 doubled and clamped
    gfx::DrawCall notSea = sea;
    notSea.shading = gfx::Standard;
    gfx::FragmentUniforms n = gfx::packFragmentUniforms(notSea, view, {});
    EXPECT_EQ(n.lightModel[0], 5);
    EXPECT_EQ(n.seaLayer, (Vec4{}));

    gfx::DrawCall round;
    round.screenSpace = true;
    round.screen.clipRect = {0.25f, 0.5f, 0.5f, 0.25f};
    round.screen.clipRound = true;
    // The clip rectangle is x, y, width and height as fractions of the frame. On 200 by 100 it
    // starts at (50, 50) and measures 100 by 25, so the ellipse has its centre at (100, 62.5) and
    // radii of 50 and 12.5.
    EXPECT_EQ(gfx::packFragmentUniforms(round, view, {200, 100}).clipEllipse, (Vec4{100, 62.5f, 50, 12.5f}));
    round.screenSpace = false;
    EXPECT_EQ(gfx::packFragmentUniforms(round, view, {200, 100}).clipEllipse, (Vec4{}));
}

TEST(GpuUniforms, ViewStepProjectsDepthFromNearToFarAndMirrorsTheSpriteUp) {
    gfx::FrameParams params;
    params.nearPlane = 10;
    params.farPlane = 110;
    gfx::ViewState view = gfx::deriveView(params, 2);
    // Projects a point on the z axis: with x and y at 0, just the last two entries of the depth
    // row and of the w row count. Dividing by w gives the depth, which runs from 0 to 1 and not
    // from -1 to 1.
    auto depthAt = [&](float z) {
        const auto& m = view.viewProjection.m;
        return (m[10] * z + m[11]) / (m[14] * z + m[15]);
    };
    EXPECT_NEAR(depthAt(10), 0, 1e-6);
    EXPECT_NEAR(depthAt(110), 1, 1e-6);
    EXPECT_NEAR(view.viewProjection.at(0, 0) * 2, view.viewProjection.at(1, 1), 1e-6);  // aspect 2
    EXPECT_FLOAT_EQ(view.up.y, 1);
    params.mirrored = true;
    EXPECT_FLOAT_EQ(gfx::deriveView(params, 2).up.y, -1);

    // Setting the half extents turns the same parameters into an orthographic view. The x scale is
    // 1 / 4 = 0.25, and the last matrix entry of 1 goes with a w that does not depend on depth.
    params.orthoHalfWidth = 4;
    params.orthoHalfHeight = 2;
    gfx::ViewState ortho = gfx::deriveView(params, 2);
    EXPECT_FLOAT_EQ(ortho.viewProjection.at(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(ortho.viewProjection.at(3, 3), 1);
}

TEST(GpuPipelines, VariantsAreChosenInTheirOrder) {
    using V = gfx::PipelineVariant;
    // One draw and the pipeline expected for it. The blend mode has its own expectation because
    // the choice can replace it, and frameDepth says whether the frame's depth can be read.
    struct Case {
        const char* what;
        gfx::BlendMode blend;
        bool screenSpace, twoSided, lines, mirrored, depthTested, occlusionTest, frameDepth;
        gfx::BlendMode expectedBlend;
        V expected;
    };
    // Several rows set more than one flag, to fix which rule wins. Screen space beats lines,
    // mirroring and the occlusion test, and turns Add into Blend while keeping Opaque and
    // AlphaAdd. Lines beat two-sided. The occlusion variant needs AlphaAdd and the frame's depth
    // together, and without either one the draw falls back to World.
    const Case cases[] = {
        {"plain world", gfx::Opaque, false, false, false, false, true, false, true, gfx::Opaque, V::World},
        {"two-sided", gfx::Blend, false, true, false, false, true, false, true, gfx::Blend, V::WorldTwoSided},
        {"lines before two-sided", gfx::Opaque, false, true, true, false, true, false, true, gfx::Opaque, V::WorldLines},
        {"mirrored", gfx::Opaque, false, false, false, true, true, false, true, gfx::Opaque, V::WorldMirrored},
        {"screen", gfx::Add, true, false, true, true, false, true, true, gfx::Blend, V::Screen},
        {"screen keeps opaque", gfx::Opaque, true, true, false, false, true, false, true, gfx::Opaque, V::ScreenTwoSided},
        {"screen keeps alpha-add", gfx::AlphaAdd, true, false, false, false, true, false, true, gfx::AlphaAdd, V::Screen},
        {"alpha-add over everything", gfx::AlphaAdd, false, false, true, false, false, false, true, gfx::AlphaAdd,
         V::OverEverything},
        {"alpha-add depth tested", gfx::AlphaAdd, false, false, false, false, true, false, true, gfx::AlphaAdd, V::World},
        {"occlusion", gfx::AlphaAdd, false, false, false, false, true, true, true, gfx::AlphaAdd, V::OcclusionTested},
        {"occlusion without the frame's depth", gfx::AlphaAdd, false, false, false, false, true, true, false,
         gfx::AlphaAdd, V::World},
        {"occlusion only for alpha-add", gfx::Blend, false, false, false, false, true, true, true, gfx::Blend, V::World},
    };
    for (const Case& c : cases) {
        gfx::DrawCall call;
        call.blend = c.blend;
        call.screenSpace = c.screenSpace;
        call.twoSided = c.twoSided;
        call.lines = c.lines;
        call.mirrored = c.mirrored;
        call.depthTested = c.depthTested;
        call.occlusionTest = c.occlusionTest;
        gfx::PipelineKey key = gfx::choosePipeline(call, c.frameDepth, false);
        EXPECT_EQ(key.blend, c.expectedBlend) << c.what;
        EXPECT_EQ(key.variant, c.expected) << c.what;
    }
    // Mirroring reverses the winding of triangles. A mirrored draw in a mirrored view is reversed
    // twice, so it needs the ordinary variant again.
    gfx::DrawCall mirrored;
    mirrored.mirrored = true;
    EXPECT_EQ(gfx::choosePipeline(mirrored, true, true).variant, V::World);  // the view is mirrored too

    gfx::PipelineKey writes{gfx::AlphaTest, V::World};
    // Writing depth depends on both halves of the key: a world variant can lose it through its
    // blend mode, and a screen variant does not write it even when opaque.
    EXPECT_TRUE(gfx::depthWritten(writes));
    EXPECT_FALSE(gfx::depthWritten({gfx::OpaqueNoDepthWrite, V::World}));
    EXPECT_FALSE(gfx::depthWritten({gfx::Opaque, V::Screen}));
}

}  // namespace
