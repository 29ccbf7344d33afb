// A vessel that stands still is placed from what the host worked out before: each of these checks
// that a change of what the pose or the forces depend on is taken at once, and that what is reused is
// exactly what a fresh computation gives.
#include <cstring>

#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

bool sameBits(const VECTOR3& a, const VECTOR3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(const MATRIX3& a, const MATRIX3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const char kLandedCraft[] = "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 45\n";

//! A host of its own, for a test that compares two runs or runs one per case.
struct OwnHost : PhysicsTest {
    using PhysicsTest::craft;
    using PhysicsTest::t;
    using PhysicsTest::v;
    void TestBody() override {}
};

struct PoseChange {
    const char* what;
    std::vector<TOUCHDOWNVTX> points;  //!< empty: keep the class's points
    double heading_deg;                //!< NaN: keep the heading
};

void apply(VESSEL& v, const PoseChange& change) {
    if (!change.points.empty())
        v.SetTouchdownPoints(change.points.data(), static_cast<DWORD>(change.points.size()));
    if (!std::isnan(change.heading_deg)) {
        VESSELSTATUS2 st;
        v.GetStatusEx(&st);
        st.surf_hdg = change.heading_deg * RAD;
        v.DefSetStateEx(&st);
    }
}

TOUCHDOWNVTX point(double x, double y, double z) {
    return TOUCHDOWNVTX{_V(x, y, z), 0, 0, 0, 0};
}

TEST(StandingVessels, AVesselChangedWhileStandingStandsWhereAFreshOneStands) {
    const double keep = std::nan("");
    const PoseChange changes[] = {
        {"all points a metre lower", {point(0, -3, 3), point(-2, -3, -2), point(2, -3, -2)}, keep},
        {"one rear point lower (tilted)", {point(0, -2, 3), point(-2, -2, -2), point(2, -2.5, -2)}, keep},
        {"the nose point further forward", {point(0, -2, 4), point(-2, -2, -2), point(2, -2, -2)}, keep},
        {"a single point", {point(0, -5, 0)}, keep},
        {"four points, the fourth off the plane",
         {point(0, -2, 3), point(-2, -2, -2), point(2, -2, -2), point(0, -9, 0)},
         keep},
        {"a new heading", {}, 90},
        {"the heading negated zero", {}, -0.0},
    };
    // The pose after 15 frames of a vessel given the change after 10 frames where it stands, or, for
    // the fresh pose, given the change elsewhere and then put back in its place (hosts one at a time:
    // the host functions act on the newest).
    struct Pose {
        VECTOR3 pos;
        MATRIX3 R;
        bool landed;
    };
    auto poseWith = [](const PoseChange& change, bool fresh) {
        OwnHost run;
        EXPECT_TRUE(run.t.load(vessels({{"C", "Craft", kLandedCraft}})));
        VESSEL& c = run.v("C");
        if (fresh) {
            VESSELSTATUS2 place, elsewhere;
            c.GetStatusEx(&place);
            elsewhere = place;
            elsewhere.surf_lng += 0.01;
            c.DefSetStateEx(&elsewhere);
            apply(c, change);
            if (!std::isnan(change.heading_deg)) place.surf_hdg = change.heading_deg * RAD;
            c.DefSetStateEx(&place);
            run.t.step(15);
        } else {
            run.t.step(10);
            apply(c, change);
            run.t.step(5);
        }
        Pose p;
        run.v("C").GetGlobalPos(p.pos);
        run.v("C").GetRotationMatrix(p.R);
        p.landed = run.v("C").GetFlightStatus() & FLIGHTSTATUS_LANDED;
        return p;
    };
    for (const PoseChange& change : changes) {
        SCOPED_TRACE(change.what);
        // One vessel stands a while, then changes; the other has the change from the start.
        const Pose changed = poseWith(change, false), fresh = poseWith(change, true);
        EXPECT_TRUE(sameBits(changed.pos, fresh.pos))
            << "position " << changed.pos.x << " " << changed.pos.y << " " << changed.pos.z << " against "
            << fresh.pos.x << " " << fresh.pos.y << " " << fresh.pos.z;
        EXPECT_TRUE(sameBits(changed.R, fresh.R));
        EXPECT_TRUE(changed.landed);
    }
}

class StandingTest : public PhysicsTest {
  protected:
    void SetUp() override { ASSERT_TRUE(t.load(vessels({{"C", "Craft", kLandedCraft}}))); }
};

TEST_F(StandingTest, ThePlanetTurnsWithTheClockAndTheStartDate) {
    auto& world = t.host().world();
    auto expected = [&] {
        return earth::planetMatrix(earth::rotationAngle(t.host().startMJD()) +
                                   earth::kRotationRate * t.host().simT());
    };
    const MATRIX3 first = world.planetMatrix();
    EXPECT_TRUE(sameBits(first, expected()));
    t.step();
    EXPECT_FALSE(sameBits(world.planetMatrix(), first));
    EXPECT_TRUE(sameBits(world.planetMatrix(), expected()));
    // A new start date at the same clock reading turns it too.
    t.host().setStartMJD(t.host().startMJD() + 0.25);
    EXPECT_TRUE(sameBits(world.planetMatrix(), expected()));
    EXPECT_DOUBLE_EQ(world.planetAngle(),
                     earth::rotationAngle(t.host().startMJD()) + earth::kRotationRate * t.host().simT());
}

TEST_F(StandingTest, AStandingVesselTurnsWithThePlanetEveryFrame) {
    VESSEL& c = v("C");
    VECTOR3 before, after;
    c.GetGlobalPos(before);
    t.step();
    c.GetGlobalPos(after);
    // Earth turns about 7.3e-5 rad/s: at 6371 km some 9 mm per 0.02 s frame.
    EXPECT_NEAR(dist(before, after), earth::kRotationRate * 0.02 * length(before) * std::cos(28.6 * RAD),
                1e-4);
    EXPECT_NEAR(length(before), length(after), 1e-6);
}

// Asked without the radius, a standing vessel's place is its planet-fixed record, as with it; a
// carried or flying vessel's as GetEquPos works it out.
TEST_F(StandingTest, EquatorialPlaceWithoutTheRadiusIsThePlaceWithIt) {
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        double lng = 0, lat = 0, rad = 0, lngOnly = 1, latOnly = 1;
        ASSERT_TRUE(oapiGetEquPos(v("C").GetHandle(), &lng, &lat, &rad));
        ASSERT_TRUE(oapiGetEquPos(v("C").GetHandle(), &lngOnly, &latOnly, nullptr));
        EXPECT_EQ(lng, lngOnly);
        EXPECT_EQ(lat, latOnly);
        EXPECT_GT(rad, earth::kRadius - 100);
        t.step();
    }
    VESSELSTATUS2 st{};
    st.version = 2;
    st.rbody = v("C").GetGravityRef();
    st.rpos = _V(8e6, 0, 0);
    st.rvel = _V(0, 0, 7000);
    v("C").DefSetStateEx(&st);
    double lng = 0, lat = 0, rad = 0, lngOnly = 1, latOnly = 1;
    ASSERT_TRUE(oapiGetEquPos(v("C").GetHandle(), &lng, &lat, &rad));
    ASSERT_TRUE(oapiGetEquPos(v("C").GetHandle(), &lngOnly, &latOnly, nullptr));
    EXPECT_EQ(lng, lngOnly);
    EXPECT_EQ(lat, latOnly);
    EXPECT_FALSE(oapiGetEquPos(nullptr, &lng, &lat, nullptr));
}

struct ForceCase {
    const char* what;
    double thrust_N;  //!< vacuum thrust of an upward engine at level 1 (0: exhaust only)
    double isp_m_s;   //!< its vacuum Isp
    double userUp_N;  //!< an upward force the vessel adds every frame
    bool liftsOff;
};

TEST_F(StandingTest, AStandingVesselLiftsOffOnlyWhenAForceExceedsItsWeight) {
    const double weight = 1500 * 9.8;  // empty mass and a full tank
    const ForceCase cases[] = {
        {"nothing but its weight", 0, 0, 0, false},
        {"an engine that only shows an exhaust", 0, 3000, 0, false},
        {"an engine without an Isp", 10 * weight, 0, 0, false},
        {"an engine short of its weight", 0.5 * weight, 3000, 0, false},
        {"an engine past its weight", 3 * weight, 3000, 0, true},
        {"a force of its own past its weight", 0, 0, 3 * weight, true},
    };
    for (const ForceCase& fc : cases) {
        SCOPED_TRACE(fc.what);
        OwnHost run;
        ASSERT_TRUE(run.t.load(vessels({{"C", "Craft", kLandedCraft}})));
        Craft& c = run.craft("C");
        THRUSTER_HANDLE engine = c.CreateThruster(_V(0, 0, 0), _V(0, 1, 0), fc.thrust_N, c.tank, fc.isp_m_s);
        c.SetThrusterLevel(engine, 1.0);
        c.preStep = [&](double, double, double) {
            if (fc.userUp_N > 0) c.AddForce(_V(0, fc.userUp_N, 0), _V(0, 0, 0));
        };
        run.t.step(25);
        EXPECT_EQ((c.GetFlightStatus() & FLIGHTSTATUS_LANDED) == 0, fc.liftsOff);
        // Its weight is reported however it stands.
        VECTOR3 w;
        ASSERT_TRUE(c.GetWeightVector(w));
        EXPECT_NEAR(length(w), c.GetMass() * 9.8, 0.05 * c.GetMass());
        if (!fc.liftsOff) {
            EXPECT_NEAR(c.GetAltitude(), 2.0, 1e-6);
        }
    }
}

TEST_F(StandingTest, AStandingVesselReportsNoForceInTheFramesAfterItsForceStops) {
    const double weight = 1500 * 9.8;
    const ForceCase cases[] = {
        {"an engine short of its weight", 0.5 * weight, 3000, 0, false},
        {"a force of its own short of its weight", 0, 0, 0.5 * weight, false},
    };
    for (const ForceCase& fc : cases) {
        SCOPED_TRACE(fc.what);
        OwnHost run;
        ASSERT_TRUE(run.t.load(vessels({{"C", "Craft", kLandedCraft}})));
        Craft& c = run.craft("C");
        // Off the centre, so that each force also turns the vessel.
        const VECTOR3 at = _V(0, 0, 3);
        THRUSTER_HANDLE engine = c.CreateThruster(at, _V(0, 1, 0), fc.thrust_N, c.tank, fc.isp_m_s);
        bool on = true;
        c.preStep = [&](double, double, double) {
            c.SetThrusterLevel(engine, on ? 1.0 : 0.0);
            if (on && fc.userUp_N > 0) c.AddForce(_V(0, fc.userUp_N, 0), at);
        };
        run.t.step(5);
        VECTOR3 torque;
        c.GetTorqueVector(torque);
        ASSERT_GT(length(torque), 0);
        if (fc.thrust_N > 0) {
            ASSERT_GT(c.GetPropellantFlowrate(c.tank), 0);
        }
        on = false;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            run.t.step();
            c.GetTorqueVector(torque);
            EXPECT_TRUE(sameBits(torque, VECTOR3{}));
            EXPECT_TRUE(
                sameBits(_V(c.GetPropellantFlowrate(c.tank), c.GetTotalPropellantFlowrate(), 0), VECTOR3{}));
            VECTOR3 F;
            c.GetForceVector(F);
            EXPECT_TRUE(sameBits(F, VECTOR3{}));
            EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
        }
    }
}

struct PointMove {
    const char* what;
    bool parentEnd;  //!< the parent's point moves (else the child's)
    VECTOR3 pos, dir, rot;
};

TEST_F(PhysicsTest, ACarriedVesselFollowsEitherEndOfItsLinkWhenItMoves) {
    ASSERT_TRUE(t.load(vessels({{"P", "Craft", kLandedCraft}, {"C", "Craft", kLandedCraft}})));
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    const PointMove moves[] = {
        {"parent point higher", true, _V(0, 0, 7), _V(0, 0, 1), _V(0, 1, 0)},
        {"parent point turned", true, _V(0, 0, 7), _V(0, 1, 0), _V(0, 0, 1)},
        {"child point shifted", false, _V(1, 0, -1), _V(0, 0, -1), _V(0, 1, 0)},
        {"child point rolled", false, _V(1, 0, -1), _V(0, 0, -1), _V(1, 0, 0)},
    };
    auto globalPoint = [](Craft& v, ATTACHMENTHANDLE a, VECTOR3& dir, VECTOR3& rot) {
        VECTOR3 pos, d, r, g;
        v.GetAttachmentParams(a, pos, d, r);
        v.Local2Global(pos, g);
        v.GlobalRot(d, dir);
        v.GlobalRot(r, rot);
        return g;
    };
    for (const PointMove& m : moves) {
        SCOPED_TRACE(m.what);
        t.step(3);
        if (m.parentEnd)
            p.SetAttachmentParams(p.childPoint, m.pos, m.dir, m.rot);
        else
            c.SetAttachmentParams(c.parentPoint, m.pos, m.dir, m.rot);
        t.step();
        VECTOR3 dp, rp, dc, rc;
        const VECTOR3 gp = globalPoint(p, p.childPoint, dp, rp);
        const VECTOR3 gc = globalPoint(c, c.parentPoint, dc, rc);
        EXPECT_LT(dist(gp, gc), 1e-6);
        EXPECT_NEAR(dotp(dp, dc), -1.0, 1e-12);  // directions opposed
        EXPECT_NEAR(dotp(rp, rc), 1.0, 1e-12);   // rotations aligned
    }
}

}  // namespace
}  // namespace orvex::physics_test
