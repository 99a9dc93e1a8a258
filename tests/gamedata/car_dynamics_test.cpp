/*
 * Feeds short inline texts to parseCarDynamics and checks either the returned record or the text
 * of the error it throws. A Begin line opens a block, the keys after it fill a working entry, and
 * an End line appends that entry to its list, so the order of lines decides the result. Wheels and
 * contacts inherit the values of the entry before them, while colliders and airfoils start from
 * zero. Keys such as Mu and DragCoefficient go to a different target depending on which block is
 * open.
 */
#include "gamedata/car_dynamics.h"

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::parseCarDynamics;
using Xyz = std::array<float, 3>;

// Copies the components into an array, which has operator== and which gtest can print, so one
// EXPECT_EQ covers a whole vector. That comparison is exact, unlike EXPECT_FLOAT_EQ.
Xyz xyz(const core::Vec3& v) {
    return {v.x, v.y, v.z};
}

// The file name passed here is the prefix of each message expected in ErrorsNameFileLineAndKey, so
// the two must change together.
std::string dynamicsError(const std::string& text) {
    return testing_support::parseErrorText([&] { parseCarDynamics(text, "dynamic_test.txt"); });
}

TEST(CarDynamics, EmptyTextGivesDefaults) {
    const auto d = parseCarDynamics("", "dynamic_x.txt");
    // Empty text is accepted, and these four fields then hold values other than zero. A text that
    // leaves their keys out relies on them.
    EXPECT_FLOAT_EQ(d.dragCoefficient, 1.55f);
    EXPECT_FLOAT_EQ(d.frontWeightDistribution, 0.5f);
    EXPECT_FLOAT_EQ(d.localGravity, 1.0f);
    EXPECT_FLOAT_EQ(d.timeFactor, 1.0f);
    EXPECT_FLOAT_EQ(d.mass, 0.0f);
    EXPECT_FALSE(d.car);
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.gearRatios.empty());
    EXPECT_TRUE(d.contacts.empty() && d.wheels.empty() && d.colliders.empty() && d.airfoils.empty());
}

TEST(CarDynamics, ReadsBodyEngineAndAids) {
    const auto d = parseCarDynamics(
        "; body\n"
        "[BeginCar]\n"
        "[BeginDynamicObject]\n"
        "Name\tcivic  \r\n"
        "Primary\n"
        "Mass 1200;kg\n"
        "MaxCollidees 3.7\n"
        "Inertia 1 2 3 4\n"
        "CentreOfGravity 0 -5.5 10\n"
        "FrontWeightDistribution 0.6\n"
        "LocalGravity 1.2\n"
        "DragCoefficient 0.3\n"
        "Sleep 0.1 0.2\n"
        "TorqueCurveX 1000 2000 3000\n"
        "TorqueCurveY 0.5 0.9 abc\n"
        "MaxTorque 250\n"
        "ReverseGearRatio -3.2\n"
        "ForwardGearRatios 3.5 2.1 1.4 1.0\n"
        "EngineInertia 0.2\nClutchSpeed 4\nSteeringFactor 0.7\nSteeringSpeed 2\n"
        "PowerRangeMin 3000\nPowerRangeMax 7000\n"
        "ABS\nASR\nASRFactor 0.4\nTimeFactor 0.9\n"
        "[EndDynamicObject]\n[EndCar]\n",
        "dynamic_civic.txt");
    EXPECT_TRUE(d.car);
    EXPECT_TRUE(d.primary);
    // The tab separates key and value just as a space does, and the trailing blanks and carriage
    // return are not part of the name.
    EXPECT_EQ(d.name, "civic");
    // The semicolon starts a comment even with no blank before it, so "1200;kg" reads as 1200.
    EXPECT_FLOAT_EQ(d.mass, 1200.0f);
    // An integer key accepts a fraction and cuts it off: 3.7 becomes 3, not 4.
    EXPECT_EQ(d.maxCollidees, 3);
    EXPECT_EQ(xyz(d.inertia), (Xyz{1, 2, 3}));
    EXPECT_EQ(xyz(d.centreOfGravity), (Xyz{0, -5.5f, 10}));
    EXPECT_FLOAT_EQ(d.frontWeightDistribution, 0.6f);
    EXPECT_FLOAT_EQ(d.localGravity, 1.2f);
    EXPECT_FLOAT_EQ(d.dragCoefficient, 0.3f);
    EXPECT_EQ(d.sleep, (std::array<float, 2>{0.1f, 0.2f}));
    EXPECT_EQ(d.torqueCurveX, (std::vector<float>{1000, 2000, 3000}));
    // A word that is no number becomes 0 instead of ending the list or raising an error, so this
    // curve keeps three entries, as many as torqueCurveX.
    EXPECT_EQ(d.torqueCurveY, (std::vector<float>{0.5f, 0.9f, 0.0f}));
    EXPECT_FLOAT_EQ(d.maxTorque, 250.0f);
    EXPECT_FLOAT_EQ(d.reverseGearRatio, -3.2f);
    EXPECT_EQ(d.gearRatios, (std::vector<float>{3.5f, 2.1f, 1.4f, 1.0f}));
    EXPECT_FLOAT_EQ(d.engineInertia, 0.2f);
    EXPECT_FLOAT_EQ(d.clutchSpeed, 4.0f);
    EXPECT_FLOAT_EQ(d.steeringFactor, 0.7f);
    EXPECT_FLOAT_EQ(d.steeringSpeed, 2.0f);
    EXPECT_FLOAT_EQ(d.powerRangeMin, 3000.0f);
    EXPECT_FLOAT_EQ(d.powerRangeMax, 7000.0f);
    EXPECT_TRUE(d.abs);
    EXPECT_TRUE(d.asr);
    EXPECT_FLOAT_EQ(d.asrFactor, 0.4f);
    EXPECT_FLOAT_EQ(d.timeFactor, 0.9f);
}

TEST(CarDynamics, ListKeysReplaceAndEmpty) {
    const auto d = parseCarDynamics("GearRatios 3 2\nTorqueCurveX 1 2\nTorqueCurveX\nForwardGearRatios 4\n", "d");
    // A list line replaces the whole list instead of adding to it. The second TorqueCurveX has no
    // values and so leaves the list empty, where a key for a single number would raise a missing
    // value error.
    EXPECT_TRUE(d.torqueCurveX.empty());
    // GearRatios and ForwardGearRatios write to the same list, so the later line wins: {3, 2}
    // becomes {4}.
    EXPECT_EQ(d.gearRatios, (std::vector<float>{4.0f}));
}

TEST(CarDynamics, WheelsAndContactsCarryValuesOver) {
    const auto d = parseCarDynamics(
        "[BeginWheel]\nWheelId 2.9\nWheelRadius 30\nFinalDrive 4.1\nWheelInertia 1.5\nWidth 20\n"
        "MaxSteerAngle 35\nBrakeMu 2\nHandbrakeMu 3\nAxleMu 0.1\nDrive 1\nBaseHeight -4\n[EndWheel]\n"
        "[BeginWheel]\nWheelId 3\n[EndWheel]\n"
        "[EndWheel]\n"
        "[BeginTyreContact]\nContactId -1.5\nClippingPlane 1 2 3 4 5 6\nMaxCompression 5\nMu 1.1\n"
        "Restitution 0.2\nStiffness 100\nDampingRatio 0.3\nWeightDistribution 0.5\n"
        "LateralStiffness 7\nLongitudinalStiffness 8\nLateralMu 1.2\nLongitudinalMu 1.3\n"
        "MagicFormulaB 10\nMagicFormulaC 1.9\nMagicFormulaD 1\nMagicFormulaE 0.97\n[EndTyreContact]\n"
        "[BeginSpringContact]\nContactId 4\nNoClippingPlane\n[EndSpringContact]\n"
        "[BeginRigidContact]\n[EndTyreContact]\n",
        "d");
    // The text has two [BeginWheel] lines and three [EndWheel] lines, so the count follows the end
    // lines. ASSERT stops the test here if it is wrong, before the indexing below could run past
    // the end.
    ASSERT_EQ(d.wheels.size(), 3u);
    const auto& w = d.wheels[0];
    EXPECT_EQ(w.wheelId, 2);
    EXPECT_FLOAT_EQ(w.wheelRadius, 30.0f);
    EXPECT_FLOAT_EQ(w.finalDrive, 4.1f);
    EXPECT_FLOAT_EQ(w.wheelInertia, 1.5f);
    EXPECT_FLOAT_EQ(w.width, 20.0f);
    EXPECT_FLOAT_EQ(w.maxSteerAngle, 35.0f);
    EXPECT_FLOAT_EQ(w.brakeMu, 2.0f);
    EXPECT_FLOAT_EQ(w.handbrakeMu, 3.0f);
    EXPECT_FLOAT_EQ(w.axleMu, 0.1f);
    EXPECT_EQ(w.drive, 1);
    EXPECT_FLOAT_EQ(w.baseHeight, -4.0f);
    // The second wheel gives only its id and repeats the rest; an [EndWheel] with no block open
    // still appends.
    EXPECT_EQ(d.wheels[1].wheelId, 3);
    EXPECT_FLOAT_EQ(d.wheels[1].wheelRadius, 30.0f);
    // Drive was set in the first wheel only, so the value has passed through two later entries.
    EXPECT_EQ(d.wheels[2].drive, 1);

    ASSERT_EQ(d.contacts.size(), 3u);
    const auto& c = d.contacts[0];
    // The kind is a plain number taken from the Begin line: 2 for a tyre contact, 1 for a spring
    // contact and 0 for a rigid one.
    EXPECT_EQ(c.kind, 2);
    // The fraction is dropped toward zero, so -1.5 gives -1; rounding down would give -2.
    EXPECT_EQ(c.contactId, -1);
    EXPECT_TRUE(c.hasClippingPlane);
    EXPECT_EQ(c.clippingPlane, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(c.maxCompression, 5.0f);
    EXPECT_FLOAT_EQ(c.mu, 1.1f);
    EXPECT_FLOAT_EQ(c.restitution, 0.2f);
    EXPECT_FLOAT_EQ(c.stiffness, 100.0f);
    EXPECT_FLOAT_EQ(c.dampingRatio, 0.3f);
    EXPECT_FLOAT_EQ(c.weightDistribution, 0.5f);
    EXPECT_FLOAT_EQ(c.lateralStiffness, 7.0f);
    EXPECT_FLOAT_EQ(c.longitudinalStiffness, 8.0f);
    EXPECT_FLOAT_EQ(c.lateralMu, 1.2f);
    EXPECT_FLOAT_EQ(c.longitudinalMu, 1.3f);
    EXPECT_FLOAT_EQ(c.magicFormulaB, 10.0f);
    EXPECT_FLOAT_EQ(c.magicFormulaC, 1.9f);
    EXPECT_FLOAT_EQ(c.magicFormulaD, 1.0f);
    EXPECT_FLOAT_EQ(c.magicFormulaE, 0.97f);
    EXPECT_EQ(d.contacts[1].kind, 1);
    EXPECT_EQ(d.contacts[1].contactId, 4);
    // Contacts inherit from the one before, so without the NoClippingPlane line this flag would
    // still be true from the tyre contact. The stiffness below shows the inheritance at work
    // across different kinds.
    EXPECT_FALSE(d.contacts[1].hasClippingPlane);
    EXPECT_FLOAT_EQ(d.contacts[1].stiffness, 100.0f);
    // Any contact end line closes the block, whatever kind opened it.
    EXPECT_EQ(d.contacts[2].kind, 0);
}

TEST(CarDynamics, CollidersAndAirfoilsStartFromZero) {
    const auto d = parseCarDynamics(
        "[BeginCollisionObject]\n"
        "[BeginSphereCollider]\nID 7\nCentre 1 2 3\nRadius 40\nMu 0.6\nRestitution 0.3\n"
        "File body.col\nSurfaceType metal\n[EndSphereCollider]\n"
        "[BeginLineCollider]\nPoint 1 1 1\nEnd 2 2 2\n[EndLineCollider]\n"
        "[BeginClippingPlane]\nNormal 0 1 0\n[EndClippingPlane]\n"
        "[EndCollisionObject]\n"
        "[BeginAirfoil]\nPosition 0 10 -200\nForce 0 -1 0\nDragCoefficient 0.8\n[EndAirfoil]\n"
        "[BeginAirfoil]\nForce 0 -2 0\n[EndAirfoil]\n",
        "d");
    // Only the three inner blocks count. The [EndCollisionObject] line around them appends no
    // collider of its own.
    ASSERT_EQ(d.colliders.size(), 3u);
    const auto& s = d.colliders[0];
    EXPECT_EQ(s.kind, assets::DynamicsCollider::Kind::SphereCollider);
    EXPECT_EQ(s.id, 7);
    EXPECT_EQ(xyz(s.centre), (Xyz{1, 2, 3}));
    EXPECT_FLOAT_EQ(s.radius, 40.0f);
    EXPECT_FLOAT_EQ(s.mu, 0.6f);
    EXPECT_FLOAT_EQ(s.restitution, 0.3f);
    EXPECT_EQ(s.file, "body.col");
    EXPECT_EQ(s.surfaceType, "metal");
    const auto& line = d.colliders[1];
    EXPECT_EQ(line.kind, assets::DynamicsCollider::Kind::LineCollider);
    // The sphere before it had ID 7 and a file. Opening the line collider cleared both, where a
    // wheel would have kept them.
    EXPECT_EQ(line.id, 0);
    EXPECT_TRUE(line.file.empty());
    EXPECT_EQ(xyz(line.point), (Xyz{1, 1, 1}));
    EXPECT_EQ(xyz(line.end), (Xyz{2, 2, 2}));
    EXPECT_EQ(d.colliders[2].kind, assets::DynamicsCollider::Kind::ClippingPlane);
    EXPECT_EQ(xyz(d.colliders[2].normal), (Xyz{0, 1, 0}));

    ASSERT_EQ(d.airfoils.size(), 2u);
    EXPECT_EQ(xyz(d.airfoils[0].position), (Xyz{0, 10, -200}));
    EXPECT_FLOAT_EQ(d.airfoils[0].dragCoefficient, 0.8f);
    // The first airfoil's position of 0, 10, -200 is not carried over, because each [BeginAirfoil]
    // starts a fresh entry.
    EXPECT_EQ(xyz(d.airfoils[1].position), (Xyz{0, 0, 0}));
    EXPECT_FLOAT_EQ(d.airfoils[1].dragCoefficient, 0.0f);
    EXPECT_EQ(xyz(d.airfoils[1].force), (Xyz{0, -2, 0}));
    // The airfoil's drag line leaves the car's own.
    EXPECT_FLOAT_EQ(d.dragCoefficient, 1.55f);
}

TEST(CarDynamics, StrayEndLineAppendsAndClearsCollider) {
    const auto d = parseCarDynamics(
        "Radius 5\nID 2\n[EndLineCollider]\n[EndSomething]\n"
        "[BeginWheel]\nRadius 9\n[EndMeshCollider]\nWheelId 1\n[EndWheel]\n",
        "d");
    // Three end lines give three colliders without a single Begin line. Radius and ID are accepted
    // outside a collider block and wait in the working collider until an end line appends it. Even
    // [EndSomething], a name that matches no block, counts as the end of a collider.
    ASSERT_EQ(d.colliders.size(), 3u);
    EXPECT_FLOAT_EQ(d.colliders[0].radius, 5.0f);
    EXPECT_EQ(d.colliders[0].id, 2);
    // The first append cleared the working collider, so the 5 is gone when [EndSomething] appends
    // the next one.
    EXPECT_FLOAT_EQ(d.colliders[1].radius, 0.0f);
    // Radius is not a wheel key, so the 9 goes to the working collider even while a wheel block is
    // open.
    EXPECT_FLOAT_EQ(d.colliders[2].radius, 9.0f);
    // The open wheel block stays open across the stray end line.
    ASSERT_EQ(d.wheels.size(), 1u);
    EXPECT_EQ(d.wheels[0].wheelId, 1);
}

TEST(CarDynamics, MuAndRestitutionFollowTheOpenBlock) {
    const auto d = parseCarDynamics(
        "Mu 0.5\n[BeginRigidContact]\nMu 0.9\nRestitution 0.4\n[EndRigidContact]\n"
        "Restitution 0.1\n[BeginLineCollider]\n[EndLineCollider]\n",
        "d");
    ASSERT_EQ(d.contacts.size(), 1u);
    // Inside the contact block Mu sets the contact, so 0.9 counts and not the 0.5 read before the
    // block opened.
    EXPECT_FLOAT_EQ(d.contacts[0].mu, 0.9f);
    ASSERT_EQ(d.colliders.size(), 1u);
    // The collider opening clears what came before it.
    EXPECT_FLOAT_EQ(d.colliders[0].mu, 0.0f);
    EXPECT_FLOAT_EQ(d.colliders[0].restitution, 0.0f);
}

TEST(CarDynamics, UnclosedBlockAtEndIsDropped) {
    const auto d = parseCarDynamics("[BeginWheel]\nWheelId 1\n[BeginAirfoil]\nForce 1 2 3\n", "d");
    // Entries reach their lists only at an End line, and the text ends without one. Opening the
    // airfoil does not close the wheel either, and neither case raises an error.
    EXPECT_TRUE(d.wheels.empty());
    EXPECT_TRUE(d.airfoils.empty());
}

TEST(CarDynamics, ErrorsNameFileLineAndKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"; c\n\n[BeginCar]\n\n; d\nName x\nMass\n", "dynamic_test.txt:7: missing value (Mass)"},
        {"Inertia 1 2\n", "dynamic_test.txt:1: missing value (Inertia)"},
        {"Sleep 1\n", "dynamic_test.txt:1: missing value (Sleep)"},
        {"ClippingPlane 1 2 3 4 5\n", "dynamic_test.txt:1: missing value (ClippingPlane)"},
        {"WheelId\n", "dynamic_test.txt:1: missing value (WheelId)"},
        {"mass 1200\n", "dynamic_test.txt:1: unknown key (mass)"},
        {"Position 1 2 3\n", "dynamic_test.txt:1: unknown key (Position)"},
        {"[BeginWheel]\nForce 1 2 3\n", "dynamic_test.txt:2: unknown key (Force)"},
        {"[EndAirfoil]\n", "dynamic_test.txt:1: end of an airfoil that was not begun ([EndAirfoil])"},
        {"[BeginWheel]\n[EndSpringContact]\n",
         "dynamic_test.txt:2: end of a contact that was not begun ([EndSpringContact])"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(dynamicsError(text), message) << text;
}

TEST(CarDynamics, ExtraValuesAreIgnored) {
    const auto d = parseCarDynamics("Inertia 1 2 3 4\nMass 12x 99\n", "d");
    EXPECT_EQ(xyz(d.inertia), (Xyz{1, 2, 3}));
    // The leading digits of "12x" are used and the rest of the word is dropped, so the result is
    // 12. The 99 after it is ignored.
    EXPECT_FLOAT_EQ(d.mass, 12.0f);
}

}  // namespace
