// The particle classes of a race's weather and scenery: rain streaks ahead of the camera,
// splashes on the ground around it, drops running down the screen, and leaves that passing
// cars and the breeze blow about.
#pragma once

#include "core/crt_random.h"
#include "effects/particle_effect.h"

#include <array>
#include <random>

namespace scene {

// Keeps no streaks between frames, just the last eye and the random sequence, so its number of
// streaks can change freely with the amount.
class RainEffect : public ParticleEffect {
public:
    RainEffect(const assets::EffectDef& def, const EffectContext& context);
    void draw(gfx::Device& device, const EffectFrame& frame) override;

    const QuadBatch& batch() const { return batch_; }

private:
    std::int32_t count_;
    float height_, width_, spread_;
    gfx::DrawCall call_;
    QuadBatch batch_;
    core::Vec3 lastEye_;
    bool drawnBefore_ = false;
    core::CrtRandom random_{1};
};

// Keeps its splashes from frame to frame, since each runs through its pictures at a fixed spot
// before it moves on.
class RainSplashes : public ParticleEffect {
public:
    struct Splash {
        float x = 0, y = 0, z = 0;
        bool onGround = false;
        // Counted in pictures, not seconds.
        float frameTime = 0;
    };

    RainSplashes(const assets::EffectDef& def, const EffectContext& context);
    void draw(gfx::Device& device, const EffectFrame& frame) override;
    void place(Splash& splash, const core::Vec3& centre, const core::Vec3& lead);

    std::vector<Splash> splashes;
    const QuadBatch& batch() const { return batch_; }

private:
    int pictures_;
    float animSpeed_, height_, width_, spread_;
    std::function<bool(float, float, float, float&)> groundHeight_;
    gfx::DrawCall call_;
    QuadBatch batch_;
    core::Vec3 lastEye_;
    bool drawnBefore_ = false;
    core::CrtRandom random_{2};
};

class ScreenDrops : public ParticleEffect {
public:
    struct Drop {
        // The share of its life used up; from 1 on the drop is invisible and may start again.
        float age = 0;
        float size = 0;
        std::array<float, 2> position{};
        // Where the last trail section was laid, in pixels.
        std::array<float, 2> anchor{};
        std::uint8_t alpha = 0;
        // Ring positions in the trail: the oldest section, the live end, and how many sections to
        // draw.
        int tail = 0, head = 0, count = 0;
        // Each section holds two screen points as x, y, x, y.
        std::array<std::array<float, 4>, 6> trail{};
    };

    ScreenDrops(const assets::EffectDef& def, const EffectContext& context);
    ~ScreenDrops() override;
    void draw(gfx::Device& device, const EffectFrame& frame) override;
    void update(const EffectFrame& frame);
    float random01();

    std::vector<Drop> drops;
    // Scales how many drops may start again as well as their size; expected between 0 and 1, since
    // it isn't clamped.
    float intensity = 1;

private:
    // Kept for the destructor, which releases the mesh, so the device must outlive the effect.
    gfx::Device& device_;
    unsigned texture_ = 0;
    gfx::Sampler sampler_{gfx::Linear, gfx::Linear, gfx::Linear, gfx::Clamp, gfx::Clamp, 0};
    unsigned mesh_ = 0;
    core::Vec3 lastEye_;
    std::array<float, 2> lastScreenVelocity_{};
    std::minstd_rand random_{1};
};

class LeavesEffect : public ParticleEffect {
public:
    struct Piece {
        core::Vec3 position;
        core::Vec3 velocity;
        float restHeight = 0;
        core::Vec3 probePoint;
        float light = 1;
        float size = 0;
        // False when no ground was found; the piece is then neither moved nor drawn.
        bool placed = false;
        core::Vec3 drift;
    };

    LeavesEffect(const assets::EffectDef& def, const EffectContext& context);
    void draw(gfx::Device& device, const EffectFrame& frame) override;
    // Call it after setting the effect's position, because the pieces are spread around that
    // point.
    void placeAll();
    bool probe(Piece& piece);
    void place(Piece& piece, float lift);
    void step(float dt, const EffectFrame& frame);

    std::vector<Piece> pieces;
    // Seconds of frame time not yet covered by a fixed step.
    float backlog = 0;
    const QuadBatch& batch() const { return batch_; }

private:
    float random15();

    float area_;
    std::function<bool(float, float, float, float&)> groundHeight_;
    // Not owned; when null, leaves take a light of 1.
    const assets::ByteMap* byteMap_;
    gfx::DrawCall call_;
    QuadBatch batch_;
    std::minstd_rand random_{5};
};

}  // namespace scene
