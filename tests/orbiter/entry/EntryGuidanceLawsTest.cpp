// The laws of entry guidance: angle-of-attack schedule, roll-reversal deadband, drag profile, bank for
// a vertical-acceleration command and the range and azimuth to the heading-alignment cone.
#include <gtest/gtest.h>

#include <cmath>

#include "gpcsw/EntryGuidanceLaws.h"

namespace entry_test {
namespace {

using namespace dps::entry;

TEST(EntryGuidanceLaws, ReferenceAlphaFollowsTheMachSchedule) {
    const struct {
        double mach, alpha;
    } cases[] = {{30.0, 40.0}, {12.5, 40.0}, {12.0, 40.0}, {11.5, 39.5}, {8.5, 35.0},
                 {6.5, 28.5},  {3.0, 16.0},  {2.5, 15.0},  {1.0, 12.0}};
    for (const auto& c : cases) EXPECT_NEAR(ReferenceAlpha(c.mach), c.alpha, 1e-9) << "Mach " << c.mach;
}

TEST(EntryGuidanceLaws, RollReversalDeadbandWidensWithMachAndAfterTheFirstReversal) {
    const struct {
        double mach;
        bool first;
        double deadband;
    } cases[] = {{2.0, false, 10.0}, {2.8, false, 10.0}, {3.4, false, 13.75}, {3.99, true, 17.4375},
                 {4.0, false, 10.5}, {4.0, true, 17.5},  {20.0, false, 10.5}, {20.0, true, 17.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(RollReversalDeadband(c.mach, c.first), c.deadband, 1e-9)
            << "Mach " << c.mach << " " << c.first;
}

TEST(EntryGuidanceLaws, PreEntryHoldsUntilTheAirIsFeltAndFliesTheFirstReferenceInThatStep) {
    EntryProfileState s;
    EntryDragInputs in{7500.0, 90000.0, 1.0, 1.0, 8.0e6, 0.1};
    EXPECT_DOUBLE_EQ(EntryDragReference(s, in), PRE_ENTRY_DRAG_m_s2);
    EXPECT_EQ(s.phase, PRE_ENTRY);
    in.aeroAcceleration_m_s2 = 1.3;
    EXPECT_DOUBLE_EQ(EntryDragReference(s, in), PRE_ENTRY_DRAG_m_s2);
    EXPECT_EQ(s.phase, TEMPERATURE_CONTROL);
}

TEST(EntryGuidanceLaws, PhasesOnlyAdvanceAlongADecelerationAndEveryReferenceIsFinite) {
    EntryProfileState s;
    s.phase = TEMPERATURE_CONTROL;
    int last = s.phase;
    // A crude deceleration: speed falls 2 m/s per step while the range closes by the speed.
    double V = 7400.0, R = 6.0e6, h = 70000.0;
    for (int i = 0; i < 4000 && V > 800.0; ++i) {
        const double D = EntryDragReference(s, {V, h, 10.0, 10.0, R, 1.0});
        ASSERT_TRUE(std::isfinite(D)) << "step " << i;
        ASSERT_GE(s.phase, last);
        last = s.phase;
        V -= 1.8;
        R -= V;
        h -= 12.0;
    }
    EXPECT_GE(s.phase, EQUILIBRIUM_GLIDE);
}

TEST(EntryGuidanceLaws, ConstantDragDenominatorCrossingZeroLeavesTheStateFinite) {
    EntryProfileState s;
    s.phase = CONSTANT_DRAG;
    const double rq = ConstantDragRangeOffset();
    for (double R : {rq + 10.0, rq, rq - 10.0}) {
        const double D = EntryDragReference(s, {3000.0, 40000.0, 15.0, 10.0, R, 0.1});
        EXPECT_TRUE(std::isfinite(D)) << R;
        EXPECT_TRUE(std::isfinite(s.previousD23)) << R;
    }
}

TEST(EntryGuidanceLaws, StepOfNoLengthGivesNoDragRate) {
    EntryProfileState s;
    s.phase = EQUILIBRIUM_GLIDE;
    EXPECT_TRUE(std::isfinite(EntryDragReference(s, {6000.0, 65000.0, 8.0, 7.0, 4.0e6, 0.0})));
    EXPECT_TRUE(std::isfinite(EntryDragReference(s, {5990.0, 65000.0, 8.0, 7.0, 3.99e6, 0.0})));
}

TEST(EntryGuidanceLaws, RestoredTransitionPhaseStartsFromTheMeasuredDrag) {
    EntryProfileState s;
    s.phase = TRANSITION;
    const double D = EntryDragReference(s, {2500.0, 35000.0, 12.0, 8.0, 300000.0, 0.1});
    // A reference of 0 would start from the 0.003 floor and creep; the measured drag starts it there.
    EXPECT_GT(D, 4.0);
    EXPECT_TRUE(std::isfinite(D));
}

TEST(EntryGuidanceLaws, BankForAccelerationIsWithinZeroAndEightyDegrees) {
    const struct {
        double gravity, command, centrifugal, lift, bank;
    } cases[] = {
        {9.0, 0.0, 8.0, 2.0, 60.0},    // half the lift needed
        {9.0, 0.0, 8.0, 0.5, 0.0},     // more needed than there is: wings level
        {9.0, -5.0, 8.0, 10.0, 80.0},  // less than cos 80 needed: the 80 deg limit
        {9.0, 0.0, 8.0, 0.0, 0.0},     // no lift
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BankForAccelerationCommand(c.gravity, c.command, c.centrifugal, c.lift), c.bank, 0.01)
            << c.lift;
}

TEST(EntryGuidanceLaws, SouthboundTrackNearHalfATurnDoesNotReadAsAFullTurn) {
    // Vessel north of the cone centre, flying south just past 180 deg: the error is a few degrees.
    const double R = 6.371e6;
    const double lat = 0.01, hacLat = 0.0;
    const VECTOR3 vessel = _V(R * std::cos(lat), R * std::sin(lat), 0.0);
    const VECTOR3 hac = _V(R, 0.0, 0.0);
    const HACRange r =
        EntryRangeAndAzimuth(vessel, lat, 0.0, hac, hacLat, 0.0, R, 6096.0, 1.0, 180.0, -178.0);
    EXPECT_LT(std::fabs(r.azimuthError), 30.0);
    EXPECT_TRUE(std::isfinite(r.range_m));
}

TEST(EntryGuidanceLaws, RangeOverTheConeCentreIsFinite) {
    const double R = 6.371e6;
    const VECTOR3 p = _V(R, 0.0, 0.0);
    const HACRange r = EntryRangeAndAzimuth(p, 0.0, 0.0, p, 0.0, 0.0, R, 6096.0, -1.0, 150.0, 150.0);
    EXPECT_TRUE(std::isfinite(r.range_m));
    EXPECT_TRUE(std::isfinite(r.azimuthError));
    EXPECT_TRUE(std::isfinite(r.hacRadius_m));
    EXPECT_GE(r.turnAngle, 0.0);
    EXPECT_LT(r.turnAngle, 360.0);
}

TEST(EntryGuidanceLaws, RangeFarUpRangeIsArcTangentAndFinal) {
    // Far away the tangent distance dominates: the range exceeds the great-circle distance to the
    // cone centre by no more than the spiral and the final.
    const double R = 6.371e6, theta = 0.5;
    const VECTOR3 vessel = _V(R * std::cos(theta), 0.0, -R * std::sin(theta));
    const VECTOR3 hac = _V(R, 0.0, 0.0);
    const HACRange r = EntryRangeAndAzimuth(vessel, 0.0, -theta, hac, 0.0, 0.0, R, 6096.0, 1.0, 90.0, 90.0);
    const double arc = theta * R;
    EXPECT_GT(r.range_m, arc - 6096.0);
    EXPECT_LT(r.range_m, arc + 12350.496 + 2.0 * M_PI * 8000.0);
}

}  // namespace
}  // namespace entry_test
