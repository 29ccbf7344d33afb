// Derived geometry constants and the engine gimbal geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "AtlantisGeometry.h"

namespace {

// Checks the vessel's fixed geometry and the functions that turn thrust directions. Derived
// constants are compared with literal numbers, so a changed reference point shows up here, and the
// forward jet table is checked for complete and unique slots. The gimbal function is pinned down
// with right-angle turns, and the OMS function is then checked against it.
void ExpectVec(const VECTOR3& actual, const VECTOR3& expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(GeometryTest, MassPointsAndViewpointsFollowTheirReferencePoints) {
    ExpectVec(ET_COG_POS, _V(0, -7.07516, 10.9017));
    ExpectVec(SRB_LEFT_COG_POS, _V(-6.27, -7.7, 5.41217));
    ExpectVec(SRB_RIGHT_COG_POS, _V(6.27, -7.7, 5.41217));
    ExpectVec(ET_LH2_BASE_POS, _V(0, -7.7, -9.591));
    ExpectVec(ET_LOX_BASE_POS, _V(0, -7.7, 21.209));
    ExpectVec(VC_AFT_LEAN, _V(0, 0, -0.1));
    ExpectVec(VC_EXTAL_POS, _V(0, 0.95, 9.25));
    EXPECT_NEAR(RCS_ISP_SL, 2324.17605, 1e-9);
    EXPECT_NEAR(length(VC_PORT_WS_DIR), 1.0, 1e-12);
    // The view direction is pitched 24.5 degrees below the horizontal, so its y part is the
    // negative sine of that angle.
    EXPECT_NEAR(VC_MIDDECK_DIR.y, -std::sin(24.5 * RAD), 1e-12);
}

TEST(GeometryTest, ArmLengthsAndAngleOffsetsComeFromTheJointPoints) {
    EXPECT_NEAR(RMS_UPPER_ARM_LENGTH, 6.4622573455, 1e-9);
    EXPECT_NEAR(RMS_LOWER_ARM_LENGTH, 7.0321055168, 1e-9);
    EXPECT_NEAR(RMS_WP_WY_LENGTH, 0.56, 1e-9);
    EXPECT_NEAR(RMS_WY_EE_LENGTH, 1.3200023106, 1e-9);
    EXPECT_NEAR(RMS_SP_ANGLE_OFFSET, 1.5144577791, 1e-8);
    EXPECT_NEAR(RMS_EP_ANGLE_OFFSET, 1.4021198493, 1e-8);
    EXPECT_NEAR(RMS_EE_ROT_RATE_A, 0.0820304748, 1e-9);
}

TEST(GeometryTest, ForwardJetsFillEachBankSlotOnce) {
    const int bankSize[] = {4, 4, 4, 2, 2};
    // Counts the jets per bank and slot, both shifted from 1-based to 0-based. Unused places in
    // the shorter banks stay zero and are not checked.
    int used[5][4] = {};
    for (const ForwardRCSJet& jet : FORWARD_RCS_JETS) {
        ASSERT_GE(jet.bank, 1);
        ASSERT_LE(jet.bank, 4);  // bank 5 stays empty
        ASSERT_GE(jet.slot, 1);
        ASSERT_LE(jet.slot, bankSize[jet.bank - 1]);
        ++used[jet.bank - 1][jet.slot - 1];
        // The tolerance is wider than elsewhere because the table's directions need only be unit
        // vectors to about three digits.
        EXPECT_NEAR(length(jet.dir), 1.0, 1e-3) << jet.bank << "." << jet.slot;
        // Every forward jet pushes the nose away from the side it sits on or fires aft.
        EXPECT_LT(dotp(jet.dir, _V(jet.pos.x, jet.pos.y - 0.45, 0.0)), 0.0) << jet.bank << "." << jet.slot;
    }
    for (int b = 0; b < 4; ++b)
        for (int s = 0; s < bankSize[b]; ++s) EXPECT_EQ(used[b][s], 1) << b + 1 << "." << s + 1;
}

TEST(GeometryTest, GimbalTurnsPitchAboutXThenYawAboutY) {
    struct Case {
        VECTOR3 null;
        double pitch, yaw;
        VECTOR3 expected;
    } const cases[] = {
        {{0, 0, 1}, 0, 0, {0, 0, 1}},
        {{0, 0, 1}, 90, 0, {0, 1, 0}},   // pitch moves +z towards +y
        {{0, 0, 1}, 0, 90, {-1, 0, 0}},  // yaw moves +z towards -x
        {{0, 1, 0}, 90, 0, {0, 0, -1}},
        {{0, 0, 1}, 90, 90, {0, 1, 0}},  // pitched onto the yaw axis: yaw changes nothing
        {{1, 0, 0}, 0, 90, {0, 0, 1}},
    };
    // The case with two 90 degree turns fixes the order: pitch first gives +y, which yaw leaves
    // alone, while yaw first would end at -x.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw);
        ExpectVec(GimbalThrustDir(c.null, c.pitch, c.yaw), c.expected, 1e-12);
    }
}

TEST(GeometryTest, OMSDirectionTurnsTheNullDirectionByTheNegatedAngles) {
    VECTOR3 dir;
    // The result is returned and also written to dir. With zero angles both must equal the
    // constant exactly, hence the tolerance of 0.
    ExpectVec(CalcOMSThrustDir(dir, 0, 0, 0), OMS_LEFT_DIR, 0);
    ExpectVec(dir, OMS_LEFT_DIR, 0);
    ExpectVec(CalcOMSThrustDir(dir, 1, 0, 0), OMS_RIGHT_DIR, 0);
    ExpectVec(CalcOMSThrustDir(dir, 7, 0, 0), OMS_RIGHT_DIR, 0);  // any engine but 0 is the right one
    // A command of 4 and -3 degrees turns the null direction by -4 and 3.
    ExpectVec(CalcOMSThrustDir(dir, 0, 4, -3), GimbalThrustDir(OMS_LEFT_DIR, -4, 3), 1e-15);
    // A rotation keeps the length, so the result is as long as the null direction, whether or not
    // that is exactly 1.
    EXPECT_NEAR(length(CalcOMSThrustDir(dir, 1, 5.9, 6.9)), length(OMS_RIGHT_DIR), 1e-12);
    // A positive pitch command tilts the thrust down (towards -y).
    EXPECT_LT(CalcOMSThrustDir(dir, 0, 2, 0).y, OMS_LEFT_DIR.y);
}

}  // namespace
