// The particle classes of cars and placed track effects: billowing smoke puffs, bursts of
// spark streaks, and the tufts by the walls that stream past a moving camera.
#pragma once

#include "core/crt_random.h"
#include "effects/particle_effect.h"

#include <array>
#include <random>

namespace scene {

// A ring of puffs with a fixed number of slots; draw calls emit itself, so the owner need only set
// the position, velocity and amount.
class SmokeEffect : public ParticleEffect {
public:
    struct Particle {
        core::Vec3 position;
        float age = -1;  // negative: dead
        // The effect's amount when the puff started; later changes of amount do not alter puffs
        // already in the air.
        float strength = 0;
        bool lit = true;
    };
    // The corner layouts of a puff's texture, one per particle in turn.
    static const std::array<std::array<std::array<float, 2>, 4>, 4> kUv;

    SmokeEffect(const assets::EffectDef& def, const EffectContext& context);
    void draw(gfx::Device& device, const EffectFrame& frame) override;
    void emit(float dt);

    std::vector<Particle> particles;
    // The slot the following puff takes, wrapping at the end of the ring.
    std::size_t next = 0;
    // Time left until the next puff; zero or less means that puffs are due.
    float timer = 0;
    float life() const { return life_; }
    const QuadBatch& batch() const { return batch_; }

private:
    float growth_;
    float life_;
    gfx::DrawCall call_;
    QuadBatch batch_;
    core::CrtRandom random_{3};
    Wind wind_;
};

// A burst that runs from the amount exceeding the trigger level until the clock passes its
// deadline.
class SparksEffect : public ParticleEffect {
public:
    SparksEffect(const assets::EffectDef& def, const EffectContext& context);
    void setAmount(float value) override;
    void setColours(const std::array<float, 4>& start, const std::array<float, 4>& end);
    void draw(gfx::Device& device, const EffectFrame& frame) override;

    std::array<float, 4> startColour{};
    std::array<float, 4> endColour{};
    // Six random numbers per spark, drawn once in the constructor: 0 sets the period, 1 to 3 the
    // direction, 4 the width and 5 the gravity.
    std::vector<std::array<float, 6>> sparks;
    core::Vec3 emitVelocity;
    float clock = 0;
    float until = 0;
    bool active = false;
    const QuadBatch& batch() const { return batch_; }

private:
    gfx::DrawCall call_;
    QuadBatch batch_;
};

// A fixed set of cards reused around the eye as it moves, so their number never grows.
class GroundRushEffect : public ParticleEffect {
public:
    struct Card {
        core::Vec3 position;
        // The x and z parts are the card's two arms at right angles; the y part is a factor for
        // the effect's height.
        core::Vec3 axisX;
        core::Vec3 axisY;
        std::array<float, 2> uvLow{0, 0};
        std::array<float, 2> uvHigh{1, 1};
        std::array<std::uint8_t, 4> colour{};
        bool visible = false;
    };

    GroundRushEffect(const assets::EffectDef& def, const EffectContext& context);
    void draw(gfx::Device& device, const EffectFrame& frame) override;
    void place(Card& card, const core::Vec3& centre, const core::Vec3& lead, bool scatter, const EffectFrame& frame);

    // Chooses the kinds of ground on which the cards show; the owner sets it after construction
    // and before the first draw.
    int group = 0;
    std::vector<Card> cards;
    const QuadBatch& batch() const { return batch_; }

private:
    float random15();

    std::function<bool(float, float, float, float&, int&)> groundSurface_;
    std::function<bool(const core::Vec3&, const core::Vec3&, core::Vec3&)> wallHit_;
    const assets::ByteMap* byteMap_;
    bool night_;
    float spread_, height_;
    bool lying_;
    // The eye of the previous draw, from which the movement is taken; it has no meaning until
    // drawnBefore_ is set.
    core::Vec3 lastEye_;
    bool drawnBefore_ = false;
    gfx::DrawCall call_;
    QuadBatch batch_;
    std::minstd_rand random_{11};
};

}  // namespace scene
