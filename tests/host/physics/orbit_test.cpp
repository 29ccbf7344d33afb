// Free flight under gravity: a circular orbit keeps its period and energy; J2 turns the node; a
// tumbling body keeps its angular momentum and rotational energy.
#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

class OrbitTest : public PhysicsTest {};

TEST_F(OrbitTest, CircularOrbitKeepsItsRadiusPeriodAndEnergyOverOneOrbit) {
    const double r0 = earth::kRadius + 400e3;
    const double vc = std::sqrt(earth::kMu / r0);
    const double period = 2 * PI * std::sqrt(r0 * r0 * r0 / earth::kMu);
    // In the equatorial plane (global y is tilted from the axis, so use the equatorial frame).
    const MATRIX3 obl = earth::obliquityMatrix();
    const VECTOR3 r = mul(obl, _V(r0, 0, 0)), vel = mul(obl, _V(0, 0, vc));
    ASSERT_TRUE(t.load(oneVessel(freeState(r, vel))));
    t.host().settings.nonsphericalGravity = false;
    ELEMENTS el;
    ORBITPARAM prm;
    ASSERT_TRUE(v().GetElements(nullptr, el, &prm, 0, FRAME_EQU));
    EXPECT_NEAR(prm.T / period, 1.0, 1e-9);
    EXPECT_NEAR(el.e, 0, 1e-9);

    const double E0 = 0.5 * vc * vc - earth::kMu / r0;
    // Step to one frame short of a period, then find the crossing of the start direction.
    const int frames = static_cast<int>(period / 0.02);
    double maxDev = 0;
    for (int i = 0; i < frames; ++i) {
        t.step();
        VECTOR3 p;
        v().GetGlobalPos(p);
        maxDev = std::max(maxDev, std::abs(length(p) / r0 - 1.0));
    }
    VECTOR3 p, w;
    v().GetGlobalPos(p);
    v().GetGlobalVel(w);
    EXPECT_LT(maxDev, 1e-6);
    const double E1 = 0.5 * dotp(w, w) - earth::kMu / length(p);
    EXPECT_LT(std::abs(E1 / E0 - 1.0), 1e-6);
    // Time at which the vessel is back at its start direction: simT plus the remaining angle / rate.
    const VECTOR3 pe = tmul(obl, p);
    double angle = std::atan2(pe.z, pe.x);  // radians travelled short of a full turn (negative)
    const double tBack = t.host().simT() - angle / (vc / r0);
    EXPECT_LT(std::abs(tBack / period - 1.0), 1e-6);
}

class J2Test : public PhysicsTest {
  protected:
    J2Test() : PhysicsTest(1.0) {}
};

TEST_F(J2Test, NodeOfA51DegreeOrbitRegressesAtTheTextbookRate) {
    const double a = earth::kRadius + 400e3, inc = 51.6 * RAD;
    const double vc = std::sqrt(earth::kMu / a);
    const MATRIX3 obl = earth::obliquityMatrix();
    // Start at the ascending node on the equatorial x axis, moving north-east.
    const VECTOR3 r = mul(obl, _V(a, 0, 0));
    const VECTOR3 vel = mul(obl, _V(0, vc * std::sin(inc), vc * std::cos(inc)));
    ASSERT_TRUE(t.load(oneVessel(freeState(r, vel))));
    ELEMENTS e0, e1;
    ORBITPARAM prm;
    ASSERT_TRUE(v().GetElements(nullptr, e0, &prm, 0, FRAME_EQU));
    EXPECT_NEAR(e0.i, inc, 1e-9);
    const int orbits = 15;
    t.runFor(orbits * prm.T);
    ASSERT_TRUE(v().GetElements(nullptr, e1, nullptr, 0, FRAME_EQU));
    double dOmega = e1.theta - e0.theta;
    if (dOmega > PI) dOmega -= PI2;
    if (dOmega < -PI) dOmega += PI2;
    const double n = std::sqrt(earth::kMu / (a * a * a));
    const double rate = -1.5 * n * earth::kJ2 * std::pow(earth::kRadius / a, 2) * std::cos(inc);
    const double expected = rate * t.host().simT();
    EXPECT_LT(dOmega, 0.0);
    EXPECT_NEAR(dOmega / expected, 1.0, 0.03)
        << "node moved " << dOmega * DEG << " deg, expected " << expected * DEG;
}

// A body of unequal moments tumbling fast, with frames of time acceleration 1, 10 and 100: no
// torque acts, so its angular momentum in space and its rotational energy must stay as they were.
// An explicit rate update of the gyroscopic term gains energy every frame once a frame turns the
// body by a large angle, and soon tumbles it past every limit.
TEST(TumblingBody, FastTumbleOfUnequalMomentsAtTimeAccelerationKeepsMomentumAndEnergy) {
    struct Case {
        double frame_s;
        const char* vrot;  // deg/s
    };
    const Case cases[] = {
        {0.02, "200 250 150"}, {0.2, "200 250 150"}, {2.0, "200 250 150"},
        {0.2, "5 360 5"},  // about the middle axis, where the tumble flips over and over
        {0.2, "900 1100 700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame_s) + " s, VROT " + c.vrot);
        orvex::testing::TestHostOptions o;
        o.frameLength_s = c.frame_s;
        orvex::testing::TestHost t(o);
        t.addClass("Tumbler", "Mass = 1000\nSize = 2\nInertia = 1 4 9\n");
        ASSERT_TRUE(t.load(vessels({{"T", "Tumbler",
                                     "  STATUS Orbiting Earth\n  RPOS 1e9 0 0\n  RVEL 0 0 0\n  AROT 10 20 30\n"
                                     "  VROT " + std::string(c.vrot) + "\n"}})));
        VESSEL& v = *t.vessel("T");
        VECTOR3 pmi;
        v.GetPMI(pmi);
        auto state = [&](double& energy, VECTOR3& momentum) {
            VECTOR3 w;
            MATRIX3 R;
            v.GetAngularVel(w);
            v.GetRotationMatrix(R);
            const VECTOR3 Lb{pmi.x * w.x, pmi.y * w.y, pmi.z * w.z};
            energy = 0.5 * dotp(w, Lb);
            momentum = mul(R, Lb);
        };
        double e0, e;
        VECTOR3 l0, l;
        state(e0, l0);
        double worstEnergy = 0, worstMomentum = 0;
        const int frames = static_cast<int>(std::lround(60.0 / c.frame_s));
        for (int i = 0; i < frames; ++i) {
            t.step();
            state(e, l);
            worstEnergy = std::max(worstEnergy, std::abs(e / e0 - 1.0));
            worstMomentum = std::max(worstMomentum, length(l - l0) / length(l0));
        }
        EXPECT_FALSE(t.host().runFailed()) << t.host().runFailure();
        EXPECT_LT(worstMomentum, 1e-9);
        EXPECT_LT(worstEnergy, 1e-4);
    }
}

}  // namespace
}  // namespace orvex::physics_test
