// State queries against hand-computed cases: air data, attitude angles, frames, elements, status.
#include "physics/vessel_physics.h"
#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

constexpr double kLng = 30 * RAD;  // on the equator

class QueriesTest : public PhysicsTest {
  protected:
    void SetUp() override { ASSERT_TRUE(t.load(oneVessel(freeState(_V(8e6, 0, 0), _V(0, 0, 7000))))); }

    //! Flies V at 10 km over (kLng, 0), 1000 m/s east through the air, nose east, turned by
    //! pitch (up), yaw (to the north, i.e. to port) and bank (starboard down).
    void fly(double pitch, double yawLeft, double bank) {
        const MATRIX3 P = t.host().world().planetMatrix();
        const MATRIX3 H = mul(P, earth::horizonAxesLocal(kLng, 0));  // columns east, up, north
        const VECTOR3 east{H.m11, H.m21, H.m31}, up{H.m12, H.m22, H.m32}, north{H.m13, H.m23, H.m33};
        const VECTOR3 pos = mul(P, earth::equToLocal(kLng, 0, earth::kRadius + 1e4));
        VESSELSTATUS2 st;
        st.status = 0;
        st.rbody = v().GetGravityRef();
        st.rpos = pos;
        st.rvel = crossp(earth::rotationVector(), pos) + east * 1000.0;
        v().DefSetStateEx(&st);
        // Nose direction from yaw and pitch, then the bank about the nose.
        const VECTOR3 levelFwd = east * std::cos(yawLeft) + north * std::sin(yawLeft);
        const VECTOR3 fwd = levelFwd * std::cos(pitch) + up * std::sin(pitch);
        const VECTOR3 up0 = up * std::cos(pitch) - levelFwd * std::sin(pitch);
        const VECTOR3 side0 = crossp(up0, fwd);
        const VECTOR3 vUp = up0 * std::cos(bank) + side0 * std::sin(bank);
        const VECTOR3 vSide = crossp(vUp, fwd);
        v().SetRotationMatrix(_M(vSide.x, vUp.x, fwd.x, vSide.y, vUp.y, fwd.y, vSide.z, vUp.z, fwd.z));
    }
};

TEST_F(QueriesTest, AirDataAtTenKilometresAndAThousandMetresPerSecond) {
    fly(5 * RAD, 0, 0);
    VESSEL& ves = v();
    EXPECT_NEAR(ves.GetAltitude(), 1e4, 1e-6);
    EXPECT_NEAR(ves.GetAirspeed(), 1000, 1e-6);
    EXPECT_NEAR(ves.GetGroundspeed(), 1000, 1e-6);
    VECTOR3 h;
    ASSERT_TRUE(ves.GetHorizonAirspeedVector(h));
    EXPECT_NEAR(h.x, 1000, 1e-6);  // east
    EXPECT_NEAR(h.y, 0, 1e-6);
    EXPECT_NEAR(h.z, 0, 1e-6);
    // US76 at 10 km: T 223.252 K, rho 0.41351 kg/m^3.
    EXPECT_NEAR(ves.GetAtmTemperature(), 223.252, 0.01);
    EXPECT_NEAR(ves.GetAtmDensity(), 0.41351, 2e-4);
    EXPECT_NEAR(ves.GetMachNumber(), 1000 / std::sqrt(1.4 * 287.05287 * 223.252), 2e-3);
    EXPECT_NEAR(ves.GetDynPressure(), 0.5 * ves.GetAtmDensity() * 1e6, 1e-6);
    EXPECT_NEAR(ves.GetAOA(), 5 * RAD, 1e-9);
    EXPECT_NEAR(ves.GetSlipAngle(), 0, 1e-9);
    EXPECT_NEAR(ves.GetPitch(), 5 * RAD, 1e-9);
    EXPECT_NEAR(ves.GetBank(), 0, 1e-9);
    EXPECT_NEAR(ves.GetYaw(), 90 * RAD, 1e-9);
    double lng, lat, rad;
    ASSERT_NE(ves.GetEquPos(lng, lat, rad), nullptr);
    EXPECT_NEAR(lng, kLng, 1e-12);
    EXPECT_NEAR(lat, 0, 1e-12);
    EXPECT_NEAR(rad, earth::kRadius + 1e4, 1e-6);
    EXPECT_FALSE(ves.GetFlightStatus() & FLIGHTSTATUS_LANDED);
}

// The atmosphere is remembered for the altitude last asked at; every move must bring the new one.
TEST_F(QueriesTest, AirDataFollowsTheVesselToEachNewAltitude) {
    VESSEL& ves = v();
    const MATRIX3 P = t.host().world().planetMatrix();
    for (double altitude_m : {1e4, 0.0, 3e4, 1e4, 9e4, 2e5}) {
        const VECTOR3 pos = mul(P, earth::equToLocal(kLng, 0, earth::kRadius + altitude_m));
        VESSELSTATUS2 st;
        st.status = 0;
        st.rbody = ves.GetGravityRef();
        st.rpos = pos;
        st.rvel = crossp(earth::rotationVector(), pos);
        ves.DefSetStateEx(&st);
        const ATMPARAM expected = earth::atmosphere(length(pos) - earth::kRadius);
        EXPECT_EQ(ves.GetAtmPressure(), expected.p) << altitude_m;
        EXPECT_EQ(ves.GetAtmDensity(), expected.rho) << altitude_m;
        EXPECT_EQ(ves.GetAtmTemperature(), expected.T) << altitude_m;
    }
}

// The horizon axes are remembered for the place and planet rotation last asked at; a move, or the
// planet turning under a vessel put back at the same global place, must bring the new axes.
TEST_F(QueriesTest, HorizonFollowsTheVesselToEachNewPlaceAndThePlanetsTurn) {
    VESSEL& ves = v();
    struct Place {
        double lng_deg, lat_deg;
        int frames;       //!< frames stepped first (the planet turns)
        bool sameGlobal;  //!< put back at the previous global place instead
    };
    const Place places[] = {{30, 0, 0, false}, {30, 45, 0, false}, {-120, -60, 0, false},
                            {0, 0, 50, true},  {0, 0, 1, true},    {30, 0, 1, false}};
    VECTOR3 pos{};
    for (const Place& c : places) {
        if (c.frames > 0) t.step(c.frames);
        const MATRIX3 P = t.host().world().planetMatrix();
        if (!c.sameGlobal)
            pos = mul(P, earth::equToLocal(c.lng_deg * RAD, c.lat_deg * RAD, earth::kRadius + 1e4));
        VESSELSTATUS2 st;
        st.status = 0;
        st.rbody = ves.GetGravityRef();
        st.rpos = pos;
        st.rvel = crossp(earth::rotationVector(), pos) + _V(0, 0, 100);
        ves.DefSetStateEx(&st);
        double lng, lat, rad;
        earth::localToEqu(tmul(P, pos), lng, lat, rad);
        const VECTOR3 expected = tmul(mul(P, earth::horizonAxesLocal(lng, lat)), _V(0, 0, 100));
        VECTOR3 h;
        ASSERT_TRUE(ves.GetHorizonAirspeedVector(h));
        const std::string where = std::to_string(c.lng_deg) + " " + std::to_string(c.lat_deg) + " after " +
                                  std::to_string(c.frames) + " frames";
        EXPECT_NEAR(h.x, expected.x, 1e-6) << where;
        EXPECT_NEAR(h.y, expected.y, 1e-6) << where;
        EXPECT_NEAR(h.z, expected.z, 1e-6) << where;
    }
}

TEST_F(QueriesTest, AttitudeAnglesAgainstTheHorizon) {
    struct Case {
        double pitch, yawLeft, bank;     // deg, as flown
        double aoa, slip, yaw, bankOut;  // deg, expected
    };
    const Case cases[] = {
        {0, 10, 0, 0, 10, 80, 0},      // nose 10 deg north of east: air comes from starboard
        {0, 0, 30, 0, 0, 90, 30},      // starboard wing down
        {20, 0, -45, 20, 0, 90, -45},  // climbing, port wing down
        {-10, 0, 0, -10, 0, 90, 0},
    };
    for (const Case& c : cases) {
        fly(c.pitch * RAD, c.yawLeft * RAD, c.bank * RAD);
        EXPECT_NEAR(v().GetPitch() * DEG, c.pitch, 1e-7);
        EXPECT_NEAR(v().GetBank() * DEG, c.bankOut, 1e-7);
        EXPECT_NEAR(v().GetYaw() * DEG, c.yaw, 1e-7);
        if (c.bank == 0) {
            EXPECT_NEAR(v().GetAOA() * DEG, c.aoa, 1e-7);
            EXPECT_NEAR(v().GetSlipAngle() * DEG, c.slip, 1e-7);
        }
        // Horizon rotation: the nose in horizon axes (x east, y up, z north).
        VECTOR3 n;
        v().HorizonRot(_V(0, 0, 1), n);
        EXPECT_NEAR(n.y, std::sin(c.pitch * RAD), 1e-9);
        VECTOR3 back;
        v().HorizonInvRot(n, back);
        EXPECT_NEAR(back.z, 1, 1e-12);
    }
}

TEST_F(QueriesTest, FrameConversionsAndStatusRecordRoundTrip) {
    VESSEL& ves = v();
    VESSELSTATUS2 st;
    st.status = 0;
    st.rbody = ves.GetGravityRef();
    st.rpos = _V(7e6, 1e5, -2e5);
    st.rvel = _V(10, 20, 7500);
    st.arot = _V(0.1, -0.2, 0.3);
    st.vrot = _V(0.01, 0.02, -0.03);
    ves.DefSetStateEx(&st);
    VESSELSTATUS2 out;
    ves.GetStatusEx(&out);
    EXPECT_EQ(out.version, 2u);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.rbody, st.rbody);
    EXPECT_EQ(out.rpos, st.rpos);
    EXPECT_EQ(out.rvel, st.rvel);
    EXPECT_LT(length(out.arot - st.arot), 1e-12);
    EXPECT_LT(length(out.vrot - st.vrot), 1e-15);
    VECTOR3 w;
    ves.GetAngularVel(w);
    EXPECT_EQ(w, st.vrot);
    const VECTOR3 local{1, 2, 3};
    VECTOR3 g, back, dir;
    ves.Local2Global(local, g);
    ves.Global2Local(g, back);
    EXPECT_LT(length(back - local), 1e-9);
    ves.GlobalRot(local, dir);
    VECTOR3 pos;
    ves.GetGlobalPos(pos);
    EXPECT_LT(length(g - pos - dir), 1e-9);
    VECTOR3 rel;
    ves.GetRelativePos(ves.GetGravityRef(), rel);
    EXPECT_EQ(rel, st.rpos);
    ves.GetRelativeVel(ves.GetGravityRef(), rel);
    EXPECT_EQ(rel, st.rvel);
}

TEST_F(QueriesTest, ElementsOfACircularEquatorialOrbit) {
    const double r0 = 7e6, vc = std::sqrt(earth::kMu / r0);
    const MATRIX3 obl = earth::obliquityMatrix();
    VESSELSTATUS2 st;
    st.rpos = mul(obl, _V(r0, 0, 0));
    st.rvel = mul(obl, _V(0, 0, vc));
    v().DefSetStateEx(&st);
    ELEMENTS el;
    ORBITPARAM prm;
    ASSERT_TRUE(v().GetElements(nullptr, el, &prm, 0, FRAME_EQU));
    EXPECT_NEAR(el.a, r0, 1e-3);
    EXPECT_NEAR(el.e, 0, 1e-12);
    EXPECT_NEAR(el.i, 0, 1e-12);
    EXPECT_NEAR(prm.T, 2 * PI * std::sqrt(r0 * r0 * r0 / earth::kMu), 1e-6);
    EXPECT_NEAR(prm.PeD, r0, 1e-3);
    ASSERT_TRUE(v().GetElements(nullptr, el, &prm, 0, FRAME_ECL));
    EXPECT_NEAR(el.i, 23.4458878 * RAD, 1e-12);
    // An ellipse: apoapsis and periapsis from the vis-viva speed.
    st.rvel = mul(obl, _V(0, 0, vc * 1.1));
    v().DefSetStateEx(&st);
    ASSERT_TRUE(v().GetElements(nullptr, el, &prm, 0, FRAME_EQU));
    const double a = 1.0 / (2.0 / r0 - 1.21 * vc * vc / earth::kMu);
    EXPECT_NEAR(el.a, a, 1e-3);
    EXPECT_NEAR(prm.PeD, r0, 1e-3);
    EXPECT_NEAR(prm.TrA, 0, 1e-9);
}

void constantAirfoil(VESSEL* v, double, double, double, void*, double* cl, double* cm, double* cd) {
    *cl = 0.5;
    *cm = 0.0;
    *cd = 0.1;
    v->AddForce(_V(1000, 0, 0), _V(0, 0, 0));  // as a side-force callback does
}

TEST_F(QueriesTest, AirfoilLiftAndDragAndForcesAddedFromInsideTheCallback) {
    fly(0, 0, 0);
    v().CreateAirfoil3(LIFT_VERTICAL, _V(0, 0, 0), constantAirfoil, nullptr, 1.0, 10.0, 2.0);
    const double q = v().GetDynPressure();
    t.step();
    VECTOR3 L, D, F, W;
    ASSERT_TRUE(v().GetLiftVector(L));
    ASSERT_TRUE(v().GetDragVector(D));
    v().GetForceVector(F);
    v().GetWeightVector(W);
    EXPECT_NEAR(L.y, q * 10 * 0.5, 1e-6 * q);
    EXPECT_NEAR(L.z, 0, 1e-6 * q);
    EXPECT_NEAR(D.z, -q * 10 * 0.1, 1e-6 * q);
    EXPECT_NEAR(F.x, 1000, 1e-6 * q);
    const double r = earth::kRadius + 1e4;  // on the equator, with J2
    EXPECT_NEAR(length(W),
                1000 * earth::kMu / (r * r) * (1 + 1.5 * earth::kJ2 * std::pow(earth::kRadius / r, 2)), 0.05);
    EXPECT_NEAR(F.y, L.y + W.y, 1e-6 * q);
}

}  // namespace
}  // namespace orvex::physics_test

namespace orvex::physics_test {
namespace {

// A fin: side force coefficient with the sign of the sideslip, drag from the side force.
void fin(VESSEL*, double beta, double, double, void*, double* cl, double* cm, double* cd) {
    const double side = 0.1 * std::sin(beta) / std::abs(std::sin(beta));
    *cl = std::cos(beta) * side;
    *cd = std::sin(beta) * side;
    *cm = 0;
}

TEST_F(QueriesTest, SideslipFromStarboardPushesTheVesselToPortWithPositiveDrag) {
    fly(0, 10 * RAD, 0);  // nose 10 deg north of east, flying east: the flow comes from starboard
    ASSERT_GT(v().GetSlipAngle(), 0.0);
    v().CreateAirfoil3(LIFT_HORIZONTAL, _V(0, 0, 0), fin, nullptr, 1.0, 10.0, 1.0);
    const double q = v().GetDynPressure();  // the step's forces come from the state at its start
    t.step();
    VECTOR3 L, D;
    v().GetLiftVector(L);
    v().GetDragVector(D);
    // The fin's force is 0.1 q S to port, along the body x axis.
    EXPECT_NEAR((L + D).x, -0.1 * q * 10, 1e-6 * q);
    EXPECT_NEAR((L + D).z, 0, 1e-6 * q);
    VECTOR3 va;
    v().GetShipAirspeedVector(va);
    EXPECT_LT(dotp(D, va), 0.0);  // drag opposes the motion through the air
}

// A surface that came to rest at its target skips the frame's travel; a target set after that must
// still move it at its full travel per delay, back and forth.
TEST_F(QueriesTest, AControlSurfaceSetAfterItCameToRestMovesAtItsRate) {
    constexpr double kDelay_s = 1.0, kFrame_s = 0.02;
    v().CreateControlSurface3(AIRCTRL_ELEVATOR, 1.0, 0.1, _V(0, 0, -5), AIRCTRL_AXIS_AUTO, kDelay_s);
    t.runFor(1.0);
    EXPECT_EQ(v().GetControlSurfaceLevel(AIRCTRL_ELEVATOR), 0.0);
    for (const double target : {1.0, -1.0, 0.5}) {
        const double before = v().GetControlSurfaceLevel(AIRCTRL_ELEVATOR);
        v().SetControlSurfaceLevel(AIRCTRL_ELEVATOR, target);
        t.step();
        EXPECT_NEAR(v().GetControlSurfaceLevel(AIRCTRL_ELEVATOR),
                    before + std::copysign(2.0 * kFrame_s / kDelay_s, target - before), 1e-12)
            << "toward " << target;
        t.runFor(2.0);
        EXPECT_EQ(v().GetControlSurfaceLevel(AIRCTRL_ELEVATOR), target);
    }
}

// A vessel without a weathervane moment skips the angle and its sine: the torque, down to the sign
// of a zero, is the one the full sum gives.
TEST(WeathervaneMoment, AZeroScaleGivesTheFullSumDownToTheSignOfAZero) {
    using orvex::host::physics::addMoment;
    using orvex::host::physics::sameBits;
    for (const double torque : {1.5, -2e-3, 0.0, -0.0})
        for (const double scale : {0.0, -0.0, 1e-4})
            for (const double q : {0.0, 3.0, 2e5})
                for (const auto& [y, x] : std::vector<std::pair<double, double>>{{0.0, 1.0},
                                                                                 {-0.0, 1.0},
                                                                                 {0.0, -1.0},
                                                                                 {-0.0, -1.0},
                                                                                 {0.3, -2.0},
                                                                                 {-0.3, 2.0},
                                                                                 {0.0, 0.0},
                                                                                 {-0.0, -0.0},
                                                                                 {-5.0, 0.0}}) {
                    const double full = torque + scale * q * std::sin(std::atan2(y, x));
                    const double got = addMoment(torque, scale, q, y, x, [&] { return std::atan2(y, x); });
                    EXPECT_TRUE(sameBits(got, full))
                        << "torque " << torque << " scale " << scale << " q " << q << " y " << y << " x " << x
                        << ": " << got << " vs " << full;
                }
}

}  // namespace
}  // namespace orvex::physics_test
