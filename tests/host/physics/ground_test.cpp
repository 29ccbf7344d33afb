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

// A flying vessel's place read in a pre-step is where the last frame left it: the planet's rotation
// of the next frame is not yet in it (one frame of it is about 7 m at these latitudes).
TEST_F(PhysicsTest, FlyingPlaceReadInAPreStepIsWhereTheLastFrameLeftTheVessel) {
    ASSERT_TRUE(t.load(vessels({{"F", "Craft",
                                 "  STATUS Orbiting Earth\n  RPOS 5600000 -3100000 1900000\n"
                                 "  RVEL 150 0 -120\n"}})));
    Craft& c = craft("F");
    double lastLng = 0, lastLat = 0, worst = 0;
    int compared = 0;
    bool have = false;
    c.preStep = [&](double, double, double) {
        double lng, lat, rad;
        c.GetEquPos(lng, lat, rad);
        if (have) {
            worst = std::max({worst, std::abs(lng - lastLng), std::abs(lat - lastLat)});
            ++compared;
        }
    };
    for (int i = 0; i < 20; ++i) {
        t.step();
        double rad;
        c.GetEquPos(lastLng, lastLat, rad);
        have = true;
    }
    EXPECT_EQ(compared, 19);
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

// A vessel whose points reach far from its centre meets the ground on them: the centre stands high
// above the contact height while the points are already at it, so the look for contact must not stop
// at the centre's height.
TEST_F(GroundTest, PointsFarFromTheCentreMeetTheGroundWhileTheCentreIsHigh) {
    struct Case {
        const char* what;
        VECTOR3 a, b, c;    // touchdown points
        double restHeight;  // [m] of the centre, standing on them
    };
    const Case cases[] = {
        {"legs 60 m below", _V(0, -60, 10), _V(-10, -60, -10), _V(10, -60, -10), 60},
        {"standing on its tail", _V(0, -10, -55.8), _V(-7, 7, -55.8), _V(7, 7, -55.8), 55.8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        VESSEL& c = craft("C");
        c.SetTouchdownPoints(k.a, k.b, k.c);
        t.step();
        ASSERT_NEAR(c.GetAltitude(), k.restHeight, 1e-6);
        drop(c, 0.5, 3.0, 0.0);
        double lowest = c.GetAltitude();
        for (int i = 0; i < 20 * 50 && !(c.GetFlightStatus() & FLIGHTSTATUS_LANDED); ++i) {
            t.step();
            lowest = std::min(lowest, c.GetAltitude());
        }
        EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
        EXPECT_GT(lowest, k.restHeight - 0.5);  // caught by its points, not sunk into the ground
        EXPECT_NEAR(c.GetAltitude(), k.restHeight, 1e-6);
    }
}

// A vessel put far below the ground (a module's state record, or a scenario the host refuses
// now) used to meet a spring force in proportion to its depth: thousands of kilometres gave a
// speed past every limit within one frame, and the long lever arms of a large vessel tumbled it as
// fast. The contact force is bounded, so the vessel rises out at a few metres a second; one just
// below the ground comes out and comes to rest on its points. Time warp does not make it unstable.
TEST_F(GroundTest, VesselPlacedDeepInsideTheEarthRisesOutWithBoundedForces) {
    enum class Shape { Craft, OrbiterGear, TailSitterStack, StiffPoints };
    struct Case {
        const char* what;
        double depth_m;  // moved straight down by this
        double warp;
        Shape shape;
    };
    const Case cases[] = {
        {"5 m", 5, 1, Shape::Craft},
        {"100 m", 100, 1, Shape::Craft},
        {"3000 km", 2985500, 1, Shape::Craft},
        {"3000 km, orbiter gear", 2985500, 1, Shape::OrbiterGear},
        {"3000 km, stack points, warp 10", 2985500, 10, Shape::TailSitterStack},
        {"5 m, stack points", 5, 1, Shape::TailSitterStack},
        {"3000 km, stiff points", 2985500, 1, Shape::StiffPoints},
        {"5 m, stiff points, warp 100", 5, 100, Shape::StiffPoints},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        orvex::testing::TestHost h;
        h.addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
        h.host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
        ASSERT_TRUE(h.load(vessels({{"C", "Craft", "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 45\n"}})));
        Craft& c = *h.vesselAs<Craft>("C");
        switch (k.shape) {
            case Shape::Craft:
                break;
            case Shape::OrbiterGear:  // moments and points of the orbiter on its gear
                c.SetPMI(_V(120.2, 108.8, 13.497));
                c.SetTouchdownPoints(_V(0, -3.8, 17), _V(-3.96, -5.1, -4.3), _V(3.96, -5.1, -4.3));
                break;
            case Shape::TailSitterStack:  // of the stack standing on its tail
                c.SetPMI(_V(249.62, 239.97, 67.43));
                c.SetTouchdownPoints(_V(0, -10, -55.8), _V(-7, 7, -55.8), _V(7, 7, -55.8));
                break;
            case Shape::StiffPoints: {
                TOUCHDOWNVTX points[3] = {{_V(0, -2, 3), 1e12, 1e3, 3, 0.1},
                                          {_V(-2, -2, -2), 1e12, 1e3, 3, 0.1},
                                          {_V(2, -2, -2), 1e12, 1e3, 3, 0.1}};
                c.SetTouchdownPoints(points, 3);
                break;
            }
        }
        h.step();
        // Moved straight down, at rest on the turning Earth.
        VESSELSTATUS2 st;
        c.GetStatusEx(&st);
        st.status = 0;
        st.rpos -= unit(st.rpos) * k.depth_m;
        st.rvel = crossp(earth::rotationVector(), st.rpos);
        c.DefSetStateEx(&st);
        h.host().setTimeAcceleration(k.warp);
        double fastest = 0, fastestTurn = 0;
        const double startAltitude = c.GetAltitude();
        for (int i = 0; i < 250 && !h.host().runFailed(); ++i) {
            h.step();
            VECTOR3 w;
            c.GetAngularVel(w);
            fastest = std::max(fastest, c.GetGroundspeed());
            fastestTurn = std::max(fastestTurn, length(w));
        }
        // Deep below, the equal loads of the points turn the vessel over once, points up, while it
        // rises at about 6 m/s.
        EXPECT_FALSE(h.host().runFailed()) << h.host().runFailure();
        EXPECT_LT(fastest, 100.0);
        EXPECT_LT(fastestTurn, 10.0);
        EXPECT_GT(c.GetAltitude(), startAltitude);
        if (k.depth_m < 10) {
            // Out and standing on its points.
            h.host().setTimeAcceleration(1);
            for (int i = 0; i < 30 * 50 && !(c.GetFlightStatus() & FLIGHTSTATUS_LANDED); ++i) h.step();
            EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
            EXPECT_GT(c.GetAltitude(), 0.0);
        }
    }
}

}  // namespace
}  // namespace orvex::physics_test
