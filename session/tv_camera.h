// The race's television director: once the player has finished, it cuts between random shots of
// the followed car (trackside cameras, a camera gliding alongside, a camera on the road ahead and
// a bumper camera), each with its own placement, look smoothing and zoom. Its randomness comes
// from its own generator, re-seeded every frame from the frame count and the shot clock, so the
// same inputs give the same pictures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/crt_random.h"
#include "core/math.h"

namespace physics {
class CollisionMesh;
}

namespace game {

class RouteLine;

class TvCamera {
public:
    // Shot kinds.
    enum Shot : unsigned { kNone = 0, kBumper = 5, kFixed = 8, kTrackside = 11, kTracking = 12, kRoad = 13 };
    // The entries a new shot is drawn from: trackside 10 of 18, tracking 4, bumper 2, road 2.
    static constexpr std::array<unsigned, 18> kShots = {
        kTracking,  kTrackside, kTrackside, kTrackside, kTrackside, kTrackside, kTrackside, kBumper,    kBumper,
        kRoad,      kRoad,      kTracking,  kTracking,  kTracking,  kTrackside, kTrackside, kTrackside, kTrackside};

    // What the session hands over for the followed car each frame.
    struct Inputs {
        core::Mat4 placement;  // drawn placement: last column the position, third the forward axis
        core::Vec3 velocity;   // m/s
        float forwardSpeed = 0;
        float routeDistance = 0;
        const RouteLine* route = nullptr;
        const physics::CollisionMesh* mesh = nullptr;
        std::vector<core::Vec3> cars;                // every car's position
        std::vector<core::Vec3> slipstreamPartners;  // the cars slipstreaming with the followed car
        bool chased = false;                         // some car slipstreams the followed car
        float lens = 1;                              // the chase camera's lens
    };

    void start();
    // One frame; nothing while inactive.
    void update(const Inputs& in, float dt);
    void pick(const Inputs& in);

    void trackside(const Inputs& in, float dt);
    void tracking(const Inputs& in, float dt);
    void road(const Inputs& in, float dt);
    void bumper(const Inputs& in);
    void placeTrackside(const Inputs& in);
    void placeTracking(const Inputs& in);
    void placeRoad(const Inputs& in);

    void updateLook(const Inputs& in, float dt);
    void smoothLook(core::Vec3 target, float dt);
    // Aims at the target at once, the spins stopped.
    void snapLook(core::Vec3 target);
    core::Vec3 lookPoint(const Inputs& in) const;
    // How much the cars near the eye lift it this frame.
    float lift(const Inputs& in, float dt) const;
    static float autoZoom(float distance);
    // A wall between a and b; copies the crossing into `hit` when given. False without a mesh.
    bool wallBetween(const Inputs& in, core::Vec3 a, core::Vec3 b, core::Vec3* hit) const;
    // The unit look direction of yaw and pitch.
    core::Vec3 lookDirection() const;
    core::Mat4 viewMatrix() const;

    core::Vec3 lookFrom;
    core::Vec3 lookTarget;
    core::Vec3 lookOffset;
    std::uint64_t lookCount = 0;
    float blend = 0;
    bool active = false;
    unsigned shot = kNone;
    std::uint32_t frameCount = 0;
    float shotTime = 0;
    float shotLength = 5;
    float cutBlend = 1;
    bool cutPending = false;
    bool holdClock = false;
    bool firstShot = true;
    core::CrtRandom rng;
    core::Vec3 eye;
    float yaw = 0;
    float pitch = 0;
    float spinPitch = 0;
    float spinYaw = 0;
    float zoom = 1;
    float reach = 0;
    float paramA = 0;
    float paramB = 0;
    float phase = 0;
    float paramC = 0;
    bool placed = false;
};

}  // namespace game
