// A car's dynamics text ("dynamic_" + car id + ".txt"): body values, engine and gearbox, driving
// aids, and the lists of body contacts, wheels, colliders and airfoils the vehicle physics builds
// the car from. Values are stored as written; no units are converted.
#pragma once

#include "core/math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct DynamicsContact {
    std::int32_t kind = 0;  // 0 rigid, 1 spring, 2 tyre
    std::int32_t contactId = 0;
    bool hasClippingPlane = false;
    std::array<float, 6> clippingPlane{};
    float maxCompression = 0.0f;
    float mu = 0.0f;
    float restitution = 0.0f;
    float stiffness = 0.0f;
    float dampingRatio = 0.0f;
    float weightDistribution = 0.0f;
    float lateralStiffness = 0.0f;
    float longitudinalStiffness = 0.0f;
    float lateralMu = 0.0f;
    float longitudinalMu = 0.0f;
    float magicFormulaB = 0.0f;
    float magicFormulaC = 0.0f;
    float magicFormulaD = 0.0f;
    float magicFormulaE = 0.0f;
};

struct DynamicsWheel {
    std::int32_t wheelId = 0;
    float wheelRadius = 0.0f;
    float finalDrive = 0.0f;
    float wheelInertia = 0.0f;
    float width = 0.0f;
    float maxSteerAngle = 0.0f;
    float brakeMu = 0.0f;
    float handbrakeMu = 0.0f;
    float axleMu = 0.0f;
    std::int32_t drive = 0;
    float baseHeight = 0.0f;
};

struct DynamicsCollider {
    enum class Kind : std::int32_t {
        LineCollider = 0,
        SphereCollider = 1,
        MeshCollider = 2,
        MeshCollidee = 3,
        SphereCollidee = 4,
        ClippingPlane = 5,
    };
    Kind kind = Kind::LineCollider;
    std::int32_t id = 0;
    core::Vec3 point;
    core::Vec3 end;
    core::Vec3 centre;
    core::Vec3 normal;
    float radius = 0.0f;
    float mu = 0.0f;
    float restitution = 0.0f;
    std::string file;
    std::string surfaceType;
};

struct DynamicsAirfoil {
    core::Vec3 position;
    core::Vec3 force;
    float dragCoefficient = 0.0f;
};

struct CarDynamics {
    std::string name;
    bool car = false;
    bool primary = false;
    std::int32_t maxCollidees = 0;
    float mass = 0.0f;
    core::Vec3 inertia;
    core::Vec3 centreOfGravity;
    float frontWeightDistribution = 0.5f;
    float localGravity = 1.0f;
    float dragCoefficient = 1.55f;
    std::array<float, 2> sleep{};
    std::vector<float> torqueCurveX;
    std::vector<float> torqueCurveY;
    float maxTorque = 0.0f;
    float reverseGearRatio = 0.0f;
    std::vector<float> gearRatios;  // forward gears, first gear first
    float engineInertia = 0.0f;
    float clutchSpeed = 0.0f;
    float steeringFactor = 0.0f;
    float steeringSpeed = 0.0f;
    float powerRangeMin = 0.0f;
    float powerRangeMax = 0.0f;
    bool abs = false;
    bool asr = false;
    float asrFactor = 0.0f;
    float timeFactor = 1.0f;
    std::vector<DynamicsContact> contacts;
    std::vector<DynamicsWheel> wheels;
    std::vector<DynamicsCollider> colliders;
    std::vector<DynamicsAirfoil> airfoils;
};

// Reads one dynamics text; throws core::ParseError naming the file, the line and its key.
CarDynamics parseCarDynamics(std::string_view text, const std::string& fileName);

}  // namespace assets
