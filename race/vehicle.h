// A car as a rigid body with engine, clutch, gearbox, up to eight wheels with tyre contacts,
// airfoils and collision shapes, stepped at a fixed rate on the route's collision mesh. Inside
// everything is metres, kilograms, seconds and radians; positions that pass its placement
// interface are world units (metres x 100).
#pragma once

#include "core/math.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/collision_shape.h"
#include "race/drivetrain.h"
#include "race/tyre_model.h"
#include "race/vec_math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace physics {

class CollisionMesh;
class Vehicle;

// The car's two collision shapes: the hull tested against the track and other cars, and the
// shape other cars' hulls hit and their tyres rest on. Either may be empty.
struct VehicleShapes {
    assets::CollisionShape collider;
    assets::CollisionShape collidee;
};

struct VehicleControls {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    float handbrake = 0.0f;
    float steering = 0.0f;  // -1..1
    bool nitro = false;     // the nitro button held
};

struct VehicleUpgrades {
    float boost = 1.0f;  // turbo boost factor; 1 is no turbo
    float nitroFactor = 1.0f;
    float nitroAmount = 0.0f;  // filled at each place
};

struct TyreContact {
    std::int32_t wheel = 0;
    Vec3 top;     // suspension line, metres, car frame, from the centre of gravity
    Vec3 bottom;  // the tyre's lowest point at full extension
    float maxCompression = 0.0f;
    float mu = 0.0f;
    float restitution = 0.0f;
    float rate = 0.0f;
    float damping = 0.0f;
    float groundMu = 1.0f;
    std::int32_t surface = 0;
    TyreModel tyre;
    bool touching = false;
    Vec3 hitPoint;  // world metres
    Vec3 normal;    // world
    Vehicle* otherCar = nullptr;
    float groundRestitution = 0.0f;
    float slip = 0.0f;
    float rollSpeed = 0.0f;
};

// One triangle for the hull tests, in whichever frame the caller works.
struct Triangle {
    Vec3 a;
    Vec3 b;
    Vec3 c;
    Vec3 normal;
};

// Where a hull triangle crosses a tested triangle: model space and model units.
struct HullHit {
    Vec3 point;
    float depth = 0.0f;
};

class Vehicle {
public:
    static constexpr int kMaxWheels = 8;

    // One rigid, spring or tyre contact block of the dynamics file, in file order.
    struct BodyContactParams {
        std::int32_t kind = 0;  // 0 rigid, 1 spring, 2 tyre
        std::int32_t id = 0;
        bool clipped = false;
        Vec3 planePoint;   // model space
        Vec3 planeNormal;  // points on its positive side belong to the contact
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
        Vec3 bodyPoint;            // metres from the centre of mass, car frame
        Vec3 normal;               // world direction in which the contact pushes this car
        Vec3 worldPoint;           // metres
        float depth = 0.0f;        // metres
        Vehicle* other = nullptr;  // none for the track
        float load = 0.0f;         // weight share of a rigid track contact
    };

    struct State {
        Vec3 position;  // metres, world, the centre of mass
        Quat orientation;
        Vec3 momentum;
        Vec3 angularMomentum;  // world
        float engineSpeed = 0.0f;
        std::array<float, kMaxWheels> wheelSpeeds{};
    };

    struct Derivative {
        Vec3 velocity;
        Quat orientationRate{0, 0, 0, 0};
        Vec3 force;
        Vec3 torque;
        float engineAcceleration = 0.0f;
        std::array<float, kMaxWheels> wheelAccelerations{};
    };

    struct Airfoil {
        Vec3 position;  // metres, car frame, from the centre of gravity
        Vec3 force;     // car-frame force per (m/s)^2
        float dragCoefficient = 0.0f;
    };

    struct Wheel {
        std::int32_t id = 0;
        float radius = 0.0f;
        float finalDrive = 0.0f;
        float inertia = 0.0f;
        float width = 0.0f;
        float maxSteerAngle = 0.0f;
        float brakeMu = 0.0f;
        float handbrakeMu = 0.0f;
        float axleMu = 0.0f;
        std::int32_t drive = 0;
        float baseHeight = 0.0f;
        float inverseInertia = 0.0f;
        float brake = 0.0f;
        float handbrake = 0.0f;
        bool touching = false;
        std::int32_t surface = 0;
        float speed = 0.0f;
        float slip = 0.0f;
        float load = 0.0f;
        float lateralForce = 0.0f;
        float compression = 0.0f;
        float groundNormalY = 0.0f;
        float contactSpeed = 0.0f;
        Vec3 slide;         // lateral, vertical, longitudinal sliding speed, car frame
        Vec3 contactPoint;  // world metres
        float steerAngle = 0.0f;
        Vec3 centre;  // model units
        float lift = 0.0f;

        // Forgets the last step's ground contact, as each physics step does before it
        // looks for the ground again.
        void clearContact() {
            touching = false;
            load = 0.0f;
            lateralForce = 0.0f;
            compression = 0.0f;
            groundNormalY = 0.0f;
            contactSpeed = 0.0f;
            slide = {};
        }
    };

    struct ContactSummary {
        std::int32_t rigidCount = 0;
        std::int32_t springCount = 0;
        std::int32_t carCount = 0;
        std::int32_t side = 0;  // 0 no rigid contacts, 1 front, 2 rear
        Vec3 meanPoint;
        Vec3 otherVelocity;
    };

    struct ContactDetail {
        Vec3 point;   // car frame offset from the centre of gravity x 100
        Vec3 normal;  // car frame
        const Vehicle* other = nullptr;
    };

    struct ContactForces {
        float penetration = 0.0f;
        float normalSpeed = 0.0f;
        Vec3 normalForce;
        Vec3 frictionForce;
    };

    Vehicle(const assets::CarDynamics& dynamics, const VehicleUpgrades& upgrades, VehicleShapes shapes);

    void place(core::Vec3 position, float heading);
    void setGear(int gear);
    void holdInPlace();
    void moveBy(core::Vec3 offset);
    void setTyreLateralMu(float mu);
    void setBrakeMu(float mu);
    void updateWheelCentres();

    core::Mat4 placement() const;
    core::Vec3 centre() const;
    Vec3 velocity() const;
    Vec3 localVelocity() const;
    Vec3 localAngularVelocity() const;
    float forwardSpeed() const;
    void setLocalVelocity(Vec3 v);
    void scaleLocalVelocity(Vec3 s);
    float rpm() const;
    float curveBottomRpm() const;
    float curveTopRpm() const;
    float maxSteerAngle() const;
    Vec3 inverseInertiaWorld(Vec3 v) const;
    Vec3 pointVelocity(Vec3 p) const;
    Vec3 modelToWorld(Vec3 p) const;
    Vec3 worldToModel(Vec3 p) const;
    ContactSummary bodyContacts() const;
    ContactDetail contactDetail(std::size_t index) const;
    std::size_t bodyContactCount() const { return contacts_.size(); }
    const std::vector<BodyContact>& bodyContactList() const { return contacts_; }

    void step(float dt, const VehicleControls& controls, const CollisionMesh* mesh,
              const std::vector<Vehicle*>& others);

    // Collision detection.
    void castRays(const CollisionMesh* mesh);
    void collide(const CollisionMesh* mesh, const std::vector<Vehicle*>& vehicles);
    void tyresOnCar(const Triangle& triangle, Vehicle* other);
    void addBodyHit(Vec3 point, Vec3 normal, float depth, float friction, float restitution, Vehicle* other);

    // Contact response.
    ContactForces bodyContactForces(const BodyContact& contact, const State& state) const;
    void collisionImpulses(float dt);
    void impulse(const BodyContact& contact, float speed, float restitution, Vec3 extraLinear, Vec3 extraAngular);
    void projectOutOfContacts();

    bool automatic = true;
    float mass = 0.0f;
    float inverseMass = 0.0f;
    float gravityScale = 1.0f;
    float timeFactor = 1.0f;
    float dragCoefficient = 1.55f;
    std::vector<Airfoil> airfoils;
    float dragFactor = 1.0f;
    Vec3 inverseInertia;
    Vec3 centreOfGravity;
    Engine engine;
    Vec3 extraForce;
    Vec3 extraTorque;
    bool abs = false;
    bool tractionControl = false;
    float tractionFactor = 0.0f;
    VehicleUpgrades upgrades;
    VehicleShapes shapes;
    std::int32_t meshColliderId = -1;
    float collideeMu = 0.0f;
    float collideeRestitution = 0.0f;
    Vec3 boundCentre;
    float boundRadius = 0.0f;
    std::vector<BodyContactParams> contactParams;
    float engineTorque = 0.0f;
    Vec3 placedPosition;
    Quat placedOrientation;
    State state;
    std::vector<Wheel> wheels;
    std::vector<TyreContact> tyreContacts;
    Gearbox gearbox;
    Clutch clutch;
    std::vector<DrivenWheel> drivenWheels;
    float shiftTimer = 0.0f;
    float throttle = 0.0f;
    float steering = 0.0f;
    float brake = 0.0f;
    bool nitroActive = false;
    float nitroLeft = 0.0f;
    bool absActive = false;
    bool tractionActive = false;

private:
    void drivingAids(float h, const VehicleControls& controls);
    void automaticGearbox(float h);
    Derivative evaluate(const State& s, float h);
    void fix(State& s) const;

    // This step's body contacts and the collision code's scratch lists, kept between steps so
    // that a step allocates nothing once they have grown.
    std::vector<BodyContact> contacts_;
    std::vector<std::uint32_t> gatheredTriangles_;
    std::vector<std::uint32_t> gatheredWalls_;
    std::vector<HullHit> hits_;
    std::vector<unsigned char> visited_;
};

// The box around a hull's points in model space, and whether a triangle's plane cuts it.
struct HullBox {
    Vec3 centre;
    Vec3 half;
    bool empty = true;

    static HullBox of(const assets::CollisionShape& shape);
    bool straddles(const Triangle& triangle) const;
};

bool insideTriangle(const Triangle& triangle, Vec3 point);
bool sphereTouchesTriangle(Vec3 centre, float radius, const Triangle& triangle);
bool trianglesCross(const Triangle& a, const Triangle& b, Vec3& point, float& depth);
void hullAgainstTriangle(const assets::CollisionShape& shape, const Triangle& triangle,
                         std::vector<unsigned char>& visited, std::vector<HullHit>& hits);
Triangle shapeTriangle(const assets::CollisionShape& shape, unsigned index);

}  // namespace physics
