// A car as a rigid body on the route's collision mesh, with the records its collision code
// fills and reads.
#pragma once

#include "core/math.h"
#include "gamedata/collision_shape.h"

#include <cstdint>

namespace physics {

// The car's two collision shapes: the hull tested against the track and other cars, and the
// shape other cars' hulls hit and their tyres rest on. Either may be empty.
struct VehicleShapes {
    assets::CollisionShape collider;
    assets::CollisionShape collidee;
};

class Vehicle {
public:
    // One rigid, spring or tyre contact block of the dynamics file, in file order.
    struct BodyContactParams {
        std::int32_t kind = 0;  // 0 rigid, 1 spring, 2 tyre
        std::int32_t id = 0;
        bool clipped = false;
        core::Vec3 planePoint;   // model space
        core::Vec3 planeNormal;  // points on its positive side belong to the contact
        float maxCompression = 0.0f;
        float friction = 0.0f;
        float restitution = 0.0f;
        float rate = 0.0f;     // stiffness x gravity scale
        float damping = 0.0f;  // damping ratio x 2 x sqrt(max(0, rate x mass x weight share))
    };

    // One contact found in this step.
    struct BodyContact {
        const BodyContactParams* params = nullptr;
        float friction = 0.0f;
        float restitution = 0.0f;  // negative: the contact's impulses are off
        core::Vec3 bodyPoint;      // metres from the centre of mass
        core::Vec3 normal;         // world direction in which the contact pushes this car
        core::Vec3 worldPoint;     // metres
        float depth = 0.0f;        // metres
        Vehicle* other = nullptr;  // none for the track
        float load = 0.0f;               // weight share of a rigid track contact
    };
};

}  // namespace physics
