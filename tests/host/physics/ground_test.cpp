// Landed placement, rest on touchdown points, touchdown from a sink and the rollout.
#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

class GroundTest : public PhysicsTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            t.load(vessels({{"C", "Craft", "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 45\n"}})));
    }
};

TEST_F(GroundTest, LandedVesselStandsOnItsPointsWithoutCreepOrJitter) {
    VESSEL& c = craft("C");
    EXPECT_NEAR(c.GetAltitude(), 2.0, 1e-6);
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    double lng, lat, rad;
    for (int i = 0; i < 3000; ++i) {
        t.step();
        if (i % 500 != 0) continue;
        c.GetEquPos(lng, lat, rad);
        ASSERT_NEAR(lng, -80.6 * RAD, 1e-12);
        ASSERT_NEAR(lat, 28.6 * RAD, 1e-12);
        ASSERT_NEAR(c.GetAltitude(), 2.0, 1e-6);
        ASSERT_NEAR(c.GetYaw(), 45 * RAD, 1e-9);
        ASSERT_NEAR(c.GetPitch(), 0, 1e-9);
        ASSERT_NEAR(c.GetBank(), 0, 1e-9);
        ASSERT_LT(c.GetGroundspeed(), 1e-6);
        ASSERT_LT(c.GetAirspeed(), 1e-6);
    }
    EXPECT_TRUE(c.GroundContact());
}

TEST_F(GroundTest, LandedPlacementSetEveryFrameIsHeldExactly) {
    VESSEL& c = craft("C");
    // Drive north-east the way a crawler does: a new landed record each pre-step.
    for (int i = 1; i <= 100; ++i) {
        VESSELSTATUS2 st;
        c.GetStatusEx(&st);
        ASSERT_EQ(st.status, 1);
        st.surf_lat += 1e-7;
        st.surf_hdg = 10 * RAD;
        c.DefSetStateEx(&st);
        t.step();
        VESSELSTATUS2 after;
        c.GetStatusEx(&after);
        ASSERT_EQ(after.surf_lat, st.surf_lat);
        ASSERT_EQ(after.surf_lng, st.surf_lng);
        ASSERT_NEAR(c.GetAltitude(), 2.0, 1e-6);
    }
    // Raising the touchdown points raises the landed vessel at once.
    c.SetTouchdownPoints(_V(0, -3, 3), _V(-2, -3, -2), _V(2, -3, -2));
    EXPECT_NEAR(c.GetAltitude(), 3.0, 1e-6);
}

TEST_F(GroundTest, LandedPlaceReadInAPreStepIsTheCurrentOne) {
    Craft& c = craft("C");
    double worst = 0;
    c.preStep = [&](double, double, double) {
        double lng, lat, rad;
        c.GetEquPos(lng, lat, rad);
        worst = std::max({worst, std::abs(lng + 80.6 * RAD), std::abs(lat - 28.6 * RAD)});
    };
    t.step(50);
    EXPECT_LT(worst, 1e-12);
}

TEST_F(GroundTest, PointsAboveTheOriginKeepTheVesselUpright) {
    // A crawler's ground plane lies above its origin: the point order, not the origin's side,
    // says which way is up.
    VESSEL& c = craft("C");
    c.SetTouchdownPoints(_V(0, 0.5, 10), _V(-10, 0.5, -10), _V(10, 0.5, -10));
    t.step();
    EXPECT_NEAR(c.GetAltitude(), -0.5, 1e-6);
    EXPECT_NEAR(c.GetPitch(), 0, 1e-9);
    EXPECT_NEAR(c.GetBank(), 0, 1e-9);
    EXPECT_NEAR(c.GetYaw(), 45 * RAD, 1e-9);
}

// Puts the craft a little above its rest height, sinking and moving forward (north).
void drop(VESSEL& c, double heightAbove, double sink, double forward) {
    VESSELSTATUS2 st;
    c.GetStatusEx(&st);
    const VECTOR3 up = unit(st.rpos);
    MATRIX3 R;
    c.GetRotationMatrix(R);
    const VECTOR3 nose = mul(R, _V(0, 0, 1));
    st.status = 0;
    st.rpos += up * heightAbove;
    st.rvel += up * -sink + nose * forward;
    c.DefSetStateEx(&st);
}

//! Runs until the craft is landed (at most 60 s); returns the ground distance covered.
double rollout(orvex::testing::TestHost& t, VESSEL& c, double& maxAltAfterContact) {
    double lng0, lat0, rad;
    c.GetEquPos(lng0, lat0, rad);
    maxAltAfterContact = 0;
    bool touched = false;
    for (int i = 0; i < 60 * 50 && !(c.GetFlightStatus() & FLIGHTSTATUS_LANDED); ++i) {
        t.step();
        if (c.GroundContact()) touched = true;
        if (touched) maxAltAfterContact = std::max(maxAltAfterContact, c.GetAltitude());
    }
    double lng1, lat1;
    c.GetEquPos(lng1, lat1, rad);
    return earth::kRadius * std::hypot(lat1 - lat0, (lng1 - lng0) * std::cos(lat0));
}

TEST_F(GroundTest, TouchdownFromASinkRollsOutToRestWithoutBouncingAway) {
    VESSEL& c = craft("C");
    drop(c, 0.05, 3.0, 20.0);
    EXPECT_FALSE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    double maxAlt = 0;
    const double free = rollout(t, c, maxAlt);
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    EXPECT_LT(maxAlt, 2.1);  // never rose above the points' height by more than 10 cm
    EXPECT_NEAR(c.GetAltitude(), 2.0, 1e-6);
    EXPECT_LT(c.GetGroundspeed(), 1e-6);
    // Rolling friction 0.1 g from 20 m/s: about 20^2 / (2 * 0.98) = 204 m.
    EXPECT_NEAR(free, 204, 25);

    // With the wheel brakes the same touchdown stops much sooner.
    c.SetMaxWheelbrakeForce(5000);
    c.SetWheelbrakeLevel(1.0);
    drop(c, 0.05, 3.0, 20.0);
    const double braked = rollout(t, c, maxAlt);
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    EXPECT_LT(braked, 0.5 * free);
}

}  // namespace
}  // namespace orvex::physics_test
