/*
 * Checks the tyre force model against the same formula written out separately in double precision,
 * then at the edges where a division could blow up. TyreModel::from turns a contact's parameters
 * into stored values such as blend and eOverB, and tyreForce combines these with slip, angle and
 * load into a longitudinal and a lateral force. The slip that feeds it is tested last.
 */
#include "race/tyre_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

assets::DynamicsContact tyre(float lateralMu = 1.1f) {
    assets::DynamicsContact c;
    c.kind = 2;
    c.lateralStiffness = 40000;
    c.longitudinalStiffness = 50000;
    c.lateralMu = lateralMu;
    c.longitudinalMu = 1.2f;
    c.magicFormulaB = 10;
    c.magicFormulaC = 1.9f;
    c.magicFormulaD = 1;
    c.magicFormulaE = 0.97f;
    return c;
}

// The formula written out in double precision, independently of the model's stored values.
std::pair<double, double> reference(double slip, double angle, double load) {
    // These repeat the values set in tyre(), so change both together.
    const double latK = 40000, lonK = 50000, latMu = 1.1, lonMu = 1.2, b = 10, c = 1.9, d = 1, e = 0.97;
    const double t = std::tan(angle);
    const double sy = latK * t / (load * latMu), sx = lonK * slip / (load * lonMu);
    const double r = std::hypot(sx, sy);
    const double blend = lonMu * latK / (latMu * lonK);
    // Rises from blend at no slip (cosine 1) to exactly 1 at r = 2 pi (cosine -1), so the switch
    // to the constant has no jump.
    const double f = r >= 2 * M_PI ? 1 : (blend + 1) / 2 - 0.5 * (1 - blend) * std::cos(r / 2);
    const double y = d * std::sin(c * std::atan(b * r - e * (b * r - std::atan(b * r))));
    // The tiny term keeps zero slip with zero angle from dividing 0 by 0.
    const double q = y / (std::hypot(slip, f * t) + 1.1920929e-7);
    return {lonMu * load * slip * q, latMu * load * t * f * q};
}

TEST(TyreModel, ForcesFollowTheCombinedSlipFormula) {
    const auto model = physics::TyreModel::from(tyre());
    EXPECT_FLOAT_EQ(model.eOverB, 0.097f);
    EXPECT_FLOAT_EQ(model.blend, 1.2f * 40000 / (1.1f * 50000));
    const auto [fx, fy] = physics::tyreForce(model, 0.1f, 0, 3000);
    // By hand: r = 50000 x 0.1 / 3600 = 1.389, the curve gives about 0.887, and 0.887 x 1.2 x 3000
    // is about 3192.
    EXPECT_NEAR(fx, 3192, 3);
    EXPECT_EQ(fy, 0.0f);

    struct Case {
        float slip, angle, load;
    };
    const Case cases[] = {{0.1f, 0, 3000}, {0, 0.05f, 3000}, {-0.2f, -0.1f, 2500}, {0.05f, 0.3f, 4000},
                          {1.5f, 0.6f, 3000}, {0.01f, 0.01f, 500}};
    for (const auto& c : cases) {
        const auto got = physics::tyreForce(model, c.slip, c.angle, c.load);
        const auto want = reference(c.slip, c.angle, c.load);
        // The fixed 0.01 is needed where the expected force is 0 and a relative tolerance would
        // vanish.
        EXPECT_NEAR(got.first, want.first, std::abs(want.first) * 1e-3 + 0.01) << c.slip << " " << c.angle;
        EXPECT_NEAR(got.second, want.second, std::abs(want.second) * 1e-3 + 0.01) << c.slip << " " << c.angle;
    }
}

TEST(TyreModel, DegenerateTyresGiveNoOrFiniteForces) {
    const auto model = physics::TyreModel::from(tyre());
    EXPECT_EQ(physics::tyreForce(model, 0, 0, 3000), std::make_pair(0.0f, 0.0f));

    auto flat = tyre();
    flat.magicFormulaB = 0;
    const auto noB = physics::TyreModel::from(flat);
    // E / B with B = 0 is stored as 0 instead of infinity.
    EXPECT_EQ(noB.eOverB, 0.0f);
    const auto [bx, by] = physics::tyreForce(noB, 0.3f, 0.2f, 3000);
    EXPECT_EQ(bx, 0.0f);
    EXPECT_EQ(by, 0.0f);

    // A tyre part without a value leaves LateralMu 0: no infinities, and worn tyres likewise.
    for (auto m : {physics::TyreModel::from(tyre(0)), model}) {
        m.setLateralMu(0);
        EXPECT_EQ(m.blend, 0.0f);
        const auto [x, y] = physics::tyreForce(m, 0.1f, 0.2f, 3000);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(y));
    }
    auto worn = model;
    worn.setLateralMu(0.55f);
    // Lateral mu is in the divisor of blend, so halving it from 1.1 to 0.55 doubles blend.
    EXPECT_FLOAT_EQ(worn.blend, 2 * model.blend);
}

TEST(TyreModel, LongitudinalSlipClampsTheAngle) {
    // 40 x 0.3 = 12 against a speed of 10 gives 12 / 10 - 1 = 0.2.
    EXPECT_FLOAT_EQ(physics::longitudinalSlip(40, 0.3f, 10, 0), 0.2f);
    EXPECT_FLOAT_EQ(physics::longitudinalSlip(40, 0.3f, 10, 0.5f), 12 / (std::cos(0.5f) * 10) - 1);
    // A speed of 0 is replaced by a tiny divisor, so the slip is huge but finite.
    EXPECT_FLOAT_EQ(physics::longitudinalSlip(40, 0.3f, 0, 0), 12 / 1.1920929e-7f - 1);
    // Unclamped, the cosine of 3 would be about -0.99 and the slip only about -2.2.
    EXPECT_GT(std::fabs(physics::longitudinalSlip(40, 0.3f, 10, 3.0f)), 1e5f);  // beyond pi/2 counts as pi/2
}

}  // namespace
