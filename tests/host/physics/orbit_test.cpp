// Free flight under gravity: a circular orbit keeps its period and energy; J2 turns the node.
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

}  // namespace
}  // namespace orvex::physics_test
