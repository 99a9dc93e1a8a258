/*
 * Animates and draws smoke, spark streaks and ground cards, each effect building its quads in its
 * own batch inside draw, where time also advances. Smoke is simulated: draw emits puffs into a
 * ring, then ages and moves them. Sparks are computed afresh from fixed random numbers and a
 * clock, so no positions are stored. Ground cards stand still in the world and are placed again
 * once the eye has left them behind. The owner sets position, velocity and amount for smoke and
 * sparks beforehand; the cards depend on the frame's eye instead.
 */
#include "effects/smoke_sparks.h"

#include "effects/effect_materials.h"
#include "gamedata/byte_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace scene {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Added to a length before dividing by it, so that a zero vector gives zero instead of a division
// by zero.
constexpr float kTiny = 1.1920929e-7f;
// Bounds the work after a long frame; time still owed stays in the timer and is worked off by
// later calls.
constexpr int kMostPuffsPerFrame = 12;
constexpr std::int32_t kMostCards = 500;
constexpr float kGroundSearchTop = 1000000.0f;
constexpr float kJump = 1000.0f;

// The seed table of the sparks' lagged generator; every sparks effect starts from it, so the
// sparks of every burst fly the same paths.
constexpr std::array<std::uint32_t, 17> kSparkSeeds = {
    0x1716FE91, 0xAC564B06, 0xE1AE391F, 0x778D329C, 0x83FDB10D, 0x1D314442, 0x4721AB4B, 0x30095178, 0xA95CBF59,
    0x8EC4CFBE, 0xE488B8B7, 0x86433894, 0xC29B76E5, 0x25CC697A, 0x06E0CD63, 0x81D203F0, 0xA2E163B1};

class LaggedRandom {
public:
    // Adds two rotated words of the ring and writes the sum over one of them. Both indices step
    // down together and wrap from 0 to 16. The result is at least 0 and below 1.
    float next() {
        const std::uint32_t x = std::rotl(words_[j_], 13) + std::rotl(words_[i_], 9);
        words_[i_] = x;
        i_ = i_ == 0 ? 16 : i_ - 1;
        j_ = j_ == 0 ? 16 : j_ - 1;
        // The top 23 bits as the mantissa of a number in [1, 2).
        return std::bit_cast<float>(0x3F800000u | (x >> 9)) - 1.0f;
    }

private:
    std::array<std::uint32_t, 17> words_ = kSparkSeeds;
    std::size_t i_ = 16, j_ = 9;
};

// The surface group of the ground kinds 0 to 5 on which ground-rush cards of that group show.
constexpr int kSurfaceGroups[6] = {0, 1, 1, 0, 1, 1};

float horizontalLength(const core::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

const std::array<std::array<std::array<float, 2>, 4>, 4> SmokeEffect::kUv = {{
    {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
    {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
}};

SmokeEffect::SmokeEffect(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      growth_(def.growthRate),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {
    const std::int32_t count = std::clamp(def.numPoints, 0, kMostParticles);
    // Without a lifetime in the definition, a puff lives as long as the ring takes to come round:
    // 50 puffs at an interval of 0.02 live 1 second, so a slot is reused about when its puff dies.
    life_ = def.lifetime > 0 ? def.lifetime : static_cast<float>(count) * def.emitInterval;
    particles.resize(static_cast<std::size_t>(count));
}

// Below the trigger level the timer stands still. Otherwise each interval that has run out starts
// one puff, overwriting the oldest slot even if its puff is still alive.
void SmokeEffect::emit(float dt) {
    if (particles.empty() || amount < def.triggerLevel)
        return;
    timer -= dt;
    // Puffs of one call are strung out behind the emitter so that they do not coincide. With the
    // timer at 0, an interval of 0.01 and dt 0.035, four puffs start 0.010, 0.017, 0.024 and 0.031
    // seconds back along the velocity.
    float back = 0.01f;
    for (int n = 0; timer <= 0 && n < kMostPuffsPerFrame; ++n) {
        timer += std::max(def.emitInterval, 0.0001f);
        Particle& p = particles[next];
        next = (next + 1) % particles.size();
        p.position = position - back * velocity;
        p.age = 0;
        p.strength = amount;
        p.lit = true;
        back += 0.007f;
    }
}

void SmokeEffect::draw(gfx::Device& device, const EffectFrame& frame) {
    batch_.begin();
    if (particles.empty())
        return;
    const float dt = frame.dt;
    if (dt > 0)
        emit(dt);
    const float theta = std::remainder(frame.time * 0.3f, kTwoPi);
    const core::Vec3 axisX = frame.right * std::cos(theta) + frame.up * std::sin(theta);
    const core::Vec3 axisY = frame.up * std::cos(theta) - frame.right * std::sin(theta);
    wind_.set(velocity, frame);
    const float k = def.windResistance;
    for (std::size_t j = 0; j < particles.size(); ++j) {
        Particle& p = particles[j];
        if (p.age < 0)
            continue;
        p.age += dt;
        if (p.age > life_) {
            p.age = -1;
            continue;
        }
        // A young puff is carried along with the emitter by the share f, and the wind takes over
        // as f falls to zero. With followFade 2, a puff at a quarter of its life has t = 0.5 and
        // so half of followFrac.
        const float t = std::min(p.age / life_ * def.followFade, 1.0f);
        const float f = (1 - t) * def.followFrac;
        const float jitter = (def.minAmount + (1 - def.minAmount) * p.strength) * def.randomDrift;
        const float rz = static_cast<float>(random_.next()) / 32768.0f;
        const float ry = static_cast<float>(random_.next()) / 32768.0f;
        const float rx = static_cast<float>(random_.next()) / 32768.0f;
        const core::Vec3 w = wind_.at(p.position);
        // Sideways drift is centred on zero, but the vertical drift is not, so it only adds to the
        // rise. The initialTemp term is buoyancy that fades with age: at coolingRate 1 it is
        // halved after 1 second.
        const core::Vec3 v{
            (rx - 0.5f) * jitter + (1 - f) * k * w.x + f * velocity.x,
            ry * jitter + f * velocity.y + (1 - f) * (k * w.y - def.gravity) +
                def.initialTemp / (def.coolingRate * p.age + 1),
            (rz - 0.5f) * jitter + (1 - f) * k * w.z + f * velocity.z};
        p.position += v * dt;
        // Weak puffs grow more slowly: strength 0.25 gives half the growth rate, and 0.75 or more
        // the full rate. The result is half the card's width.
        const float size = std::min(p.strength + 0.25f, 1.0f) * growth_ * p.age + def.startSize;
        if (size == 0)
            continue;
        const float fadeIn = def.fadeInTime > 0 && p.age < def.fadeInTime ? p.age / def.fadeInTime : 1.0f;
        const core::Vec3& base = p.lit ? frame.lightColour : frame.shadeColour;
        const std::array<std::uint8_t, 4> colour{
            roundedChannel((base.x + def.colourStart[0]) * 0.4f), roundedChannel((base.y + def.colourStart[1]) * 0.4f),
            roundedChannel((base.z + def.colourStart[2]) * 0.4f),
            roundedChannel(fadeIn * (1 - p.age / life_) * def.colourStart[3] * 0.64f * 1.5f)};
        // The card is pulled towards the viewer by its own half width.
        const core::Vec3 c = p.position - frame.forward * size;
        const core::Vec3 sx = size * axisX, sy = size * axisY;
        batch_.add(c - sx - sy, c - sx + sy, c + sx - sy, c + sx + sy, colour, 0, 0, 1, 1);
        const auto& uv = kUv[j % 4];
        batch_.setLastUvs(uv[0][0], uv[0][1], uv[1][0], uv[1][1], uv[2][0], uv[2][1], uv[3][0], uv[3][1]);
    }
    batch_.draw(device, call_);
}

SparksEffect::SparksEffect(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      until(def.ageRange * 500),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {
    std::copy(std::begin(def.colourStart), std::end(def.colourStart), startColour.begin());
    std::copy(std::begin(def.colourEnd), std::end(def.colourEnd), endColour.begin());
    LaggedRandom random;
    sparks.resize(static_cast<std::size_t>(std::clamp(def.numPoints, 0, kMostParticles)));
    for (auto& spark : sparks)
        for (float& value : spark)
            value = random.next();
}

// The velocity must be set before this call, because the sparks' common drift is derived from it
// here: half the amount, directed against the motion. A positive value also pushes the deadline on
// from the present clock, so repeated calls keep a burst alive; zero leaves the deadline alone.
void SparksEffect::setAmount(float value) {
    ParticleEffect::setAmount(value);
    emitVelocity = velocity * (-0.5f * amount / (velocity.length() + kTiny));
    if (value > 0)
        until = clock + def.ageRange * 500;
}

void SparksEffect::setColours(const std::array<float, 4>& start, const std::array<float, 4>& end) {
    startColour = start;
    endColour = end;
}

void SparksEffect::draw(gfx::Device& device, const EffectFrame& frame) {
    batch_.begin();
    if (!active) {
        if (amount <= def.triggerLevel)
            return;
        active = true;
    } else {
        // The step is capped so that a long frame cannot carry the burst far ahead. The frame that
        // activates the burst does not advance the clock at all.
        clock += std::min(frame.dt, 0.04f);
        if (clock > until) {
            // The clock and deadline are rewound and the amount cleared, so a new burst starts
            // only after setAmount lifts the amount above the trigger level again.
            clock = 0;
            until = def.ageRange * 500;
            active = false;
            setAmount(0);
            return;
        }
    }
    const float a = amount;
    for (const auto& r : sparks) {
        // Each spark repeats its flight with its own cycle, so the sparks do not restart together.
        // With ageRange 0.5, emitSpeed 2 and r[0] 0.5 the period is 3 and the cycle 1.5; at clock
        // 2 the phase is a third.
        const float period = (r[0] + 1) * def.emitSpeed;
        const double cycle = static_cast<double>(def.ageRange) * period;
        const float phase = cycle > 0 ? static_cast<float>(std::fmod(clock / cycle, 1.0)) : 0.0f;
        std::array<std::uint8_t, 4> colour{};
        for (std::size_t c = 0; c < 4; ++c)
            colour[c] = roundedChannel(startColour[c] * (1 - phase) + endColour[c] * phase);
        const core::Vec3 v = emitVelocity + a * core::Vec3{def.emitDirection[0] * (2 * r[3] - 1),
                                                           def.emitDirection[1] * r[2],
                                                           def.emitDirection[2] * (2 * r[1] - 1)};
        const float g = def.gravity * (r[5] + 0.25f);
        // The path depends on phase alone: it starts at the emitter and bends with the square of
        // the phase. The gravity term is added to the height, so a negative value bends it
        // downwards.
        const auto at = [&](float psi) { return position + v * (period * psi) + core::Vec3{0, g * psi * psi, 0}; };
        const core::Vec3 p0 = at(phase);
        const core::Vec3 p1 = at(phase + def.growthRate);
        const core::Vec3 d = p1 - p0;
        const float width = (r[4] + 1) * a * def.startSize;
        const core::Vec3 side = width * frame.forward.cross(d) / (d.length() + kTiny);
        // The two long edges are offset against each other by d, which makes a slanted streak with
        // pointed ends, twice as long as the step from p0 to p1.
        batch_.add(p0 - d + side, p1 + side, p0 - side, p1 + d - side, colour, 0, 0, 1, 1);
        batch_.setLastUvs(0, 0, 1, 0, 0, 1, 1, 1);
    }
    batch_.draw(device, call_);
}

GroundRushEffect::GroundRushEffect(const assets::EffectDef& definition, const EffectContext& context)
    : ParticleEffect(definition),
      groundSurface_(context.groundSurface),
      wallHit_(context.wallHit),
      byteMap_(context.byteMap),
      night_(context.night),
      spread_(def.randomDrift),
      height_(std::fabs(def.bounciness)),
      lying_(def.bounciness < 0),
      call_(context.materials->get(def.material)),
      batch_(*context.device) {
    cards.resize(static_cast<std::size_t>(std::clamp(def.numPoints, 0, kMostCards)));
    const int pictures = std::max(def.numTextures, 1);
    for (Card& card : cards) {
        if (pictures < 2)
            continue;
        const PictureRect rect = pictureOf(static_cast<int>(random_() & 0x7fff) % pictures, pictures);
        card.uvLow = {rect.uLow, rect.vLow};
        card.uvHigh = {rect.uHigh, rect.vHigh};
    }
}

float GroundRushEffect::random15() { return static_cast<float>(random_() & 0x7fff) / 32767.0f; }

// A scattered card, or one that finds no wall, gets size zero and waits unseen until the eye moves
// out of its reach and it is tried again. Only a card placed by a wall on ground of its group
// becomes visible.
void GroundRushEffect::place(Card& card, const core::Vec3& centre, const core::Vec3& lead, bool scatter,
                             const EffectFrame& frame) {
    const float r1 = random15();
    float size = 0;
    bool byWall = false;
    if (!scatter) {
        const core::Vec3 n = lead.normalised();
        // The search line starts ahead of the eye and runs sideways, left or right at random. For
        // level movement and a spread of 1000, a is 707 ahead and b another 707 to the side, so b
        // is 1000 from the eye.
        const core::Vec3 a = centre + n * (0.707f * spread_);
        const float sideSign = (random_() & 1) ? -1.0f : 1.0f;
        const core::Vec3 b = a + sideSign * 0.707f * spread_ * core::Vec3{n.z, 0, -n.x};
        core::Vec3 wall;
        if (wallHit_ && wallHit_(a, b, wall)) {
            const float r3 = random15();
            // Cubing crowds the cards against the wall: a draw of 0.5 gives t = 0.125. Cards
            // further out are also smaller.
            const float t = r3 * r3 * r3;
            card.position = wall - t * def.followFade * (b - a);
            size = (r1 * def.growthRate + def.startSize) * (1 - t);
            byWall = true;
        }
    }
    if (!byWall) {
        const float r2 = random15(), r3 = random15();
        card.position = {centre.x + (r2 - 0.5f) * spread_ * 1.5f, centre.y, centre.z + (r3 - 0.5f) * spread_ * 1.5f};
        size = 0;
    }
    float scale = 0;
    float height = 0;
    int surface = 0;
    if (groundSurface_ && groundSurface_(card.position.x, card.position.z, kGroundSearchTop, height, surface)) {
        card.position.y = height;
        // The group table holds only 0 and 1, so cards of a higher group stay hidden on every
        // surface.
        if (surface >= 0 && surface < 6 && kSurfaceGroups[surface] == group)
            scale = size;
    }
    core::Vec3 rgb;
    std::uint8_t alpha;
    if (night_) {
        rgb = (frame.lightColour + frame.shadeColour) * 0.5f;
        alpha = 150;
    } else {
        // By day the byte map blends between shade and light at the card's place; without a map
        // the card counts as fully lit.
        const float light = byteMap_ ? byteMap_->sample(card.position.x, card.position.z) : 1.0f;
        rgb = (frame.shadeColour * (1 - light) + frame.lightColour * light) * 0.75f;
        alpha = 192;
    }
    card.colour = {truncatedChannel(rgb.x), truncatedChannel(rgb.y), truncatedChannel(rgb.z), alpha};
    const float angle = static_cast<float>(random_() & 0x7fff) * kTwoPi / 32767.0f;
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    // This must follow the ground search, which sets the height; it sinks the card's foot a little
    // below the surface.
    card.position.y -= lying_ ? 2.0f : 12.0f;
    if (lying_) {
        card.axisX = {c, 0, s};
        card.axisY = {-s, scale, c};
    } else {
        card.axisX = {c, scale, s};
        card.axisY = {-s, 0, c};
    }
    card.visible = scale > 0;
}

void GroundRushEffect::draw(gfx::Device& device, const EffectFrame& frame) {
    const core::Vec3 moved = drawnBefore_ ? frame.eye - lastEye_ : core::Vec3{};
    const bool jumped = !drawnBefore_ || horizontalLength(moved) > kJump;
    lastEye_ = frame.eye;
    drawnBefore_ = true;
    // A squared distance: with a spread of 1000, cards are placed again beyond about 1414.
    // Scattered cards lie at most 750 away on each axis, so they start within reach.
    const float reach = 2 * spread_ * spread_;
    for (Card& card : cards) {
        const float dx = card.position.x - frame.eye.x, dz = card.position.z - frame.eye.z;
        if (jumped)
            place(card, frame.eye, moved, true, frame);
        else if (dx * dx + dz * dz > reach)
            place(card, frame.eye, moved, false, frame);
    }
    batch_.begin();
    for (const Card& card : cards) {
        if (!card.visible)
            continue;
        const core::Vec3& p = card.position;
        // The y of each axis carries the scale, not a direction. A standing card has three corners
        // at the top and one at the foot; a lying one has three at the foot and one raised.
        const float top = p.y + height_ * card.axisX.y;
        batch_.add({p.x + card.axisX.x, top, p.z + card.axisX.z}, {p.x, top, p.z},
                   {p.x, p.y + height_ * card.axisY.y, p.z}, {p.x + card.axisY.x, top, p.z + card.axisY.z},
                   card.colour, 0, 0, 1, 1);
        batch_.setLastUvs(card.uvHigh[0], card.uvLow[1], card.uvHigh[0], card.uvHigh[1], card.uvLow[0], card.uvLow[1],
                          card.uvLow[0], card.uvHigh[1]);
    }
    batch_.draw(device, call_);
}

}  // namespace scene
