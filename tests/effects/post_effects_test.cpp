/*
 * Checks the limits reader, motion blur, automatic exposure and puddle mirror without a GPU: a
 * recording device keeps the frames, draws and meshes, and the tests compare those with expected
 * numbers. Motion blur follows a begin, blend, present order, and what one frame presents becomes
 * the history of the next. Exposure likewise carries state between calls, in a ring of small
 * textures and a store of unspent time. The mirror tests need a track written to disk and loaded
 * first.
 */
#include "effects/post_effects.h"

#include "race/collision_mesh.h"
#include "scene/track_model.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(Limits, LayersOverrideKeyByKeyWithinTheirRanges) {
    struct Case {
        const char* text;
        int faces;
        float detail;
        int late;
    };
    // Integers are clamped: -3 becomes 1, and 9.0 becomes 6. A fraction is not rounded, so 2.5
    // gives 6 although it lies inside the range. Booleans count as numbers, true as 1 and false as
    // 0, which is why false is a valid lateness. A detail of 12 is held to 8.
    const Case cases[] = {
        {"[reflection]\nfaces-per-frame = true\n", 1, 8, 0},
        {"[reflection]\nfaces-per-frame = -3\n", 1, 8, 0},
        {"[reflection]\nfaces-per-frame = 9.0\n", 6, 8, 0},
        {"[reflection]\nfaces-per-frame = 2.5\n", 6, 8, 0},
        {"[effects]\ndetail = 3.5\n[exposure]\nframes-late = 7\n", 6, 3.5f, 4},
        {"[effects]\ndetail = 12\n[exposure]\nframes-late = false\n", 6, 8, 0},
    };
    for (const Case& c : cases) {
        const play::Limits limits = play::readLimits({{c.text, "config/limits/linux-x64.toml"}});
        EXPECT_EQ(limits.facesPerFrame, c.faces) << c.text;
        EXPECT_EQ(limits.effectDetail, c.detail) << c.text;
        EXPECT_EQ(limits.framesLate, c.late) << c.text;
    }

    testing_support::LogCapture log;
    // The middle text does not parse, so it is reported under its own label and changes nothing.
    // The two faces from the first text survive the third, which sets only the detail, and the
    // summary carries the label of the last text.
    const play::Limits layered = play::readLimits({{"[reflection]\nfaces-per-frame = 2\n", "config/limits/x.toml"},
                                                   {"[broken", "m: config/limits/x.toml"},
                                                   {"[effects]\ndetail = 4\n", "n: config/limits/x.toml"}});
    EXPECT_EQ(layered.facesPerFrame, 2);
    EXPECT_EQ(layered.effectDetail, 4);
    EXPECT_TRUE(log.has("m: config/limits/x.toml", 2));
    EXPECT_TRUE(log.has("limits: n: config/limits/x.toml (reflection: 2 cube faces a frame at most; effect detail "
                        "4.00; exposure read 0 measurements late)",
                        1));
}

class MotionBlurTest : public ::testing::Test {
protected:
    void SetUp() override { device.beginFrame({}); }
    // Both at() calls throw on an unrecorded draw or mesh, so a missing draw fails the test
    // instead of reading stray memory.
    const std::vector<gfx::Vertex>& drawnVertices(std::size_t draw) {
        return device.meshes.at(device.draws.at(draw).mesh).vertices;
    }
    testing_support::RecordingDevice device;
};

TEST_F(MotionBlurTest, StillFramesGoStraightToTheScreenAndDropTheHistory) {
    play::MotionBlur blur(device, 64, 32);
    EXPECT_EQ(blur.begin(0, 0, 1.0f / 60, false), 0u);
    EXPECT_FALSE(blur.active);
    const unsigned first = blur.begin(0.3f, 0, 1.0f / 60, false);
    EXPECT_EQ(first, blur.textures[0]);
    // Blending is harmless before a first present: with no previous picture it must not record a
    // draw, or the count below would be two.
    blur.blend();  // no history yet
    EXPECT_TRUE(device.draws.empty());
    blur.present(1.5f, -1);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].albedo, first);
    EXPECT_EQ(device.draws[0].tint, (std::array<float, 4>{1.5f, 1.5f, 1.5f, 1}));
    EXPECT_EQ(device.draws[0].blend, gfx::Opaque);
    EXPECT_TRUE(blur.historyValid);
    // The two textures take turns. While the new frame goes into textures[1], textures[0] still
    // holds the presented one. The still frame after it returns 0 and clears the history, so later
    // motion cannot blend in a stale picture.
    EXPECT_EQ(blur.begin(0.3f, 0, 1.0f / 60, false), blur.textures[1]);
    EXPECT_EQ(blur.begin(0, 0, 1.0f / 60, false), 0u);
    EXPECT_FALSE(blur.historyValid);
}

TEST_F(MotionBlurTest, PausedFramesLayThePreviousFrameUnchangedOverTheNew) {
    play::MotionBlur blur(device, 64, 32);
    blur.begin(0.3f, 0.1f, 1.0f / 60, false);
    blur.present(1, -1);
    // The frame time acts as an exponent, and anything to the power 0 is 1. The old frame
    // therefore covers the new one at full alpha, 255, and a paused picture stands still.
    blur.begin(0.3f, 0.1f, 0, false);  // power 0
    blur.blend();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].albedo, blur.textures[0]);  // the previous frame
    EXPECT_EQ(device.draws[1].blend, gfx::Blend);
    const auto& fan = drawnVertices(1);
    // One centre vertex and eight around the rim: index 1 is the corner at (0, 0) and index 5 the
    // opposite corner at (1, 1).
    ASSERT_EQ(fan.size(), 9u);
    for (const gfx::Vertex& v : fan)
        EXPECT_EQ(v.colour[3], 255);
    EXPECT_EQ(fan[1].uv, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(fan[5].uv, (std::array<float, 2>{1, 1}));
}

TEST_F(MotionBlurTest, FadeOverlaysThePreviousFrameFromTheEdges) {
    play::MotionBlur blur(device, 64, 32);
    blur.begin(0.3f, 0, 1.0f / 60, true);
    blur.present(1, -1);
    blur.begin(0.3f, 0, 1.0f / 60, true);
    blur.present(1, 1);
    // The first present makes one draw and the second makes two, its own frame and then the
    // overlay, so the overlay has index 2. Its centre and corner are transparent, while the middle
    // of the edge has alpha 180.
    ASSERT_EQ(device.draws.size(), 3u);
    const auto& overlay = drawnVertices(2);
    EXPECT_EQ(overlay[0].colour[3], 0);
    EXPECT_EQ(overlay[1].colour[3], 0);
    EXPECT_EQ(overlay[2].colour[3], 180);
    EXPECT_EQ(overlay[2].uv, (std::array<float, 2>{0.5f, 0}));
}

TEST(ExposureStep, ADarkSceneRaisesTheExposureStepByStepToItsLimit) {
    float exposure = 1, rate = 0;
    play::Exposure::step(0, 0, exposure, rate);
    EXPECT_FLOAT_EQ(exposure, 1.02f);
    // At 0.02 a step, 50 steps lead from 1 to 2, so a hundred more run well into the limit. The
    // rate must be zeroed there; a leftover upward rate could keep the very next bright step from
    // lowering the exposure.
    for (int i = 0; i < 100; ++i)
        play::Exposure::step(0, 0, exposure, rate);
    EXPECT_EQ(exposure, 2);
    EXPECT_EQ(rate, 0);
    play::Exposure::step(1, 1, exposure, rate);
    EXPECT_LT(exposure, 2);
}

TEST(ExposureMeasure, ReadsTheOldestSlotAndSpendsWholeStepsOfPendingTime) {
    testing_support::RecordingDevice device;
    play::Exposure exposure(device, 2);
    // Reading two measurements late takes three slots. The first two calls only fill the ring, and
    // the third spends all the waiting time: 1 + 3 x 0.02 = 1.06.
    ASSERT_EQ(exposure.ring.size(), 3u);
    for (unsigned texture : exposure.ring)
        device.renderContents[texture] = gfx::Capture{2, 1, {0, 0, 0, 255, 0, 0, 0, 255}};
    const unsigned scene = device.createRenderTexture(64, 32);
    exposure.measure(scene, 0.02f);
    exposure.measure(scene, 0.02f);
    EXPECT_EQ(exposure.exposure, 1);  // the ring is not full yet
    exposure.measure(scene, 0.02f);
    EXPECT_EQ(exposure.filled, 3u);
    EXPECT_NEAR(exposure.exposure, 1.06f, 1e-5f);  // three steps of 0.02 at once
    EXPECT_EQ(device.frames.size(), 3u);

    device.renderContents.clear();  // read-backs fail: the time waits, up to a second of it
    for (int i = 0; i < 200; ++i)
        exposure.measure(scene, 0.02f);
    EXPECT_LE(exposure.pending, 1.0f);
    EXPECT_NEAR(exposure.exposure, 1.06f, 1e-5f);
    exposure.measure(0, 1.0f / 60);  // no scene texture: no measurement
    // 3 + 200 calls each drew a frame even when the read-back failed; the call without a scene
    // adds none.
    EXPECT_EQ(device.frames.size(), 203u);
}

}  // namespace

class PuddleMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::writeSmallTrack(game, track);
        model = std::make_unique<scene::TrackModel>(device, game.path().string(), track.name, 0, "noon", true, "");
        view.eye = {0, 200, 0};
        view.fovY = 1;
    }

    testing_support::TempDir game;
    testing_support::SmallTrack track = testing_support::makeSmallTrack();
    // Declared before the model so that the model, which is built on this device, is destroyed
    // first.
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::TrackModel> model;
    gfx::FrameParams view;
};

TEST_F(PuddleMirrorTest, MirrorsTheSkyAboutTheGroundUnderTheEye) {
    play::PuddleMirror mirror(device);
    ASSERT_NE(mirror.texture, 0u);
    model->mirrorDistance = 5000;
    const physics::CollisionMesh ground = physics::flatGround(100000);
    int extras = 0;
    EXPECT_TRUE(mirror.render(view, 2, *model, &ground, false, [&](gfx::Device&) { ++extras; }));
    ASSERT_EQ(device.frames.size(), 1u);
    const gfx::FrameParams& params = device.frames[0].params;
    EXPECT_EQ(params.renderTarget, mirror.texture);
    EXPECT_TRUE(params.mirrored);
    EXPECT_EQ(params.clearColour, (std::array<float, 4>{0, 0, 0, 0}));
    // The horizontal angle comes from the vertical one through the tangent of its half: tan(0.5) x
    // 2 is about 1.093, giving about 1.66 radians rather than the 2 that plain doubling would
    // give.
    EXPECT_FLOAT_EQ(params.fovX, 2 * std::atan(std::tan(0.5f) * 2));
    EXPECT_EQ(params.farPlane, 5000);
    EXPECT_EQ(extras, 1);
}

TEST_F(PuddleMirrorTest, WithoutCollisionOnlyTheExtraDrawIsMade) {
    play::PuddleMirror mirror(device);
    model->mirrorDistance = 5000;
    int extras = 0;
    // A null ground makes render return false, yet the frame is still begun and the callback still
    // runs, so the texture does not keep an earlier picture's extras.
    EXPECT_FALSE(mirror.render(view, 2, *model, nullptr, true, [&](gfx::Device&) { ++extras; }));
    ASSERT_EQ(device.frames.size(), 1u);
    EXPECT_TRUE(device.frames[0].draws.empty());
    EXPECT_EQ(extras, 1);
}
