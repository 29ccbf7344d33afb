// The trajectory propagator: seeding, bounded stepping, node keeping, conic answers, J2 against the
// textbook and the host's own physics, and the modelled OMS burn.
#include <gtest/gtest.h>
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "FloatingPointTraps.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/StateVectorPropagator.h"
#include "physics/earth.h"
#include "testing/test_host.h"

namespace orbit_test {
namespace {

constexpr double kMu = 3.986004418e14;  // [m^3/s^2]
constexpr double kEarthMass = kMu / GGRAV;
constexpr double kRe = 6378137.0;  // [m]
constexpr double kJ2 = 1.08263e-3;

using StateVectorPropagatorNodes = FloatingPointTrapTest;
using StateVectorPropagatorJ2 = FloatingPointTrapTest;
using OMSBurnModel = FloatingPointTrapTest;

//! Circular orbit at the ascending node on the x axis, owner's frame (y along the axis).
void CircularAtNode(double radius, double inc, VECTOR3& r, VECTOR3& v) {
    const double vc = std::sqrt(kMu / radius);
    r = _V(radius, 0, 0);
    v = _V(0, vc * std::sin(inc), vc * std::cos(inc));
}

//! Steps until the propagation has reached its end, with the owner's time fixed at 0.
void RunToEnd(StateVectorPropagator& p) {
    for (int i = 0; i < 100000 && p.GetCurrentTime() < p.GetEndTime(); ++i) p.Step(0, 0.02);
}

class StateVectorPropagatorTest : public FloatingPointTrapTest {
  protected:
    StateVectorPropagatorTest() : prop(0.2, 50, 7200) { prop.SetPlanet(0, kEarthMass, kRe, 0); }
    StateVectorPropagator prop;
};

TEST_F(StateVectorPropagatorTest, ReseedingKeepsAnAgreeingPredictionAndRestartsAnother) {
    VECTOR3 r, v;
    CircularAtNode(kRe + 400e3, 51.6 * RAD, r, v);
    EXPECT_FALSE(prop.UpdateStateVector(r, v, 0, false));  // nothing ran yet
    ASSERT_EQ(prop.GetNodes().size(), 1u);
    for (int i = 0; i < 5; ++i) prop.Step(0, 0.02);
    ASSERT_GT(prop.GetCurrentTime(), 0);

    VECTOR3 r1, v1;
    ASSERT_TRUE(prop.GetStateVectors(20, r1, v1));
    const double t = prop.GetCurrentTime();
    EXPECT_FALSE(prop.UpdateStateVector(r1, v1, 20, false));
    EXPECT_FALSE(prop.UpdateStateVector(r1 + _V(90, -90, 0), v1 + _V(0, 1.5, 0), 20, false));
    EXPECT_EQ(prop.GetCurrentTime(), t) << "the prediction was kept";

    EXPECT_TRUE(prop.UpdateStateVector(r1 + _V(150, 0, 0), v1, 20, false));
    EXPECT_EQ(prop.GetCurrentTime(), 20);
    EXPECT_EQ(prop.GetEndTime(), 7220);
    ASSERT_EQ(prop.GetNodes().size(), 1u);
    EXPECT_EQ(prop.GetNodes().begin()->first, 20);

    prop.Step(20, 0.02);
    EXPECT_TRUE(prop.UpdateStateVector(r1, v1 + _V(0, 0, 3), 20, false));  // 3 m/s off restarts too
    // A reset always restarts, but reports false.
    prop.Step(20, 0.02);
    EXPECT_FALSE(prop.UpdateStateVector(r1, v1, 20, true));
    EXPECT_EQ(prop.GetCurrentTime(), 20);
    EXPECT_EQ(prop.GetNodes().size(), 1u);
}

TEST_F(StateVectorPropagatorTest, NothingIsAnsweredBeforeTheFirstSeed) {
    VECTOR3 r{1, 2, 3}, v{4, 5, 6};
    EXPECT_FALSE(prop.GetStateVectors(0, r, v));
    EXPECT_EQ(r, _V(0, 0, 0));
    EXPECT_EQ(v, _V(0, 0, 0));
    double radius = -1, time = -1;
    EXPECT_FALSE(prop.GetApogeeData(0, radius, time));
    EXPECT_FALSE(prop.GetPerigeeData(0, radius, time));
    EXPECT_EQ(radius, -1);
    EXPECT_FALSE(prop.GetTimeAtRadius(100e3).has_value());
    prop.Step(0, 0.02);  // an unseeded propagator does not integrate
    EXPECT_TRUE(prop.GetNodes().empty());
}

TEST_F(StateVectorPropagatorTest, LongFramesStallThePropagation) {
    VECTOR3 r, v;
    CircularAtNode(kRe + 400e3, 28.5 * RAD, r, v);
    prop.UpdateStateVector(r, v, 0, false);
    prop.Step(0, 10.0);
    EXPECT_EQ(prop.GetCurrentTime(), 0);
    prop.Step(0, 25.0);
    EXPECT_EQ(prop.GetCurrentTime(), 0);
    prop.Step(0, 9.99);
    EXPECT_DOUBLE_EQ(prop.GetCurrentTime(), 10);
    RunToEnd(prop);
    const double end = prop.GetCurrentTime();
    EXPECT_GE(end, 7200);
    prop.Step(0, 0.02);  // the horizon is reached
    EXPECT_EQ(prop.GetCurrentTime(), end);
}

TEST_F(StateVectorPropagatorNodes, NodesAreKeptEveryTwentyOddSecondsOfPropagatedTime) {
    struct Case {
        double step;
        int steps;
        double spacing;
    } const cases[] = {{0.2, 50, 30}, {0.05, 800, 40}, {0.2, 400, 80}};
    for (const Case& c : cases) {
        StateVectorPropagator p(c.step, c.steps, 7200);
        p.SetPlanet(0, kEarthMass, kRe, kJ2);
        VECTOR3 r, v;
        CircularAtNode(kRe + 400e3, 51.6 * RAD, r, v);
        p.UpdateStateVector(r, v, 0, false);
        for (int i = 0; i < 40; ++i) p.Step(0, 0.01);
        const auto& nodes = p.GetNodes();
        ASSERT_GT(nodes.size(), 5u) << c.spacing;
        for (auto it = std::next(nodes.begin()); it != nodes.end(); ++it) {
            EXPECT_NEAR(it->first - std::prev(it)->first, c.spacing, 1e-9) << c.spacing;
        }
        // Nodes before the owner's time go, down to the last one.
        const double last = nodes.rbegin()->first;
        p.Step(last - 1, 1000);  // a stalling frame: only the removal
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes.begin()->first, last);
        p.Step(1e9, 1000);
        EXPECT_EQ(nodes.size(), 1u);
    }
}

//! No extra acceleration, but a perturbation all the same: the propagator then evaluates the gravity
//! at every half of every step, as it must for a burn.
class NoPerturbation : public PropagatorPerturbation {
  public:
    VECTOR3 GetAcceleration(double, const VECTOR3&, const VECTOR3&) override { return _V(0, 0, 0); }
};

// Plain gravity is carried from one step's end to the next step's start; that must leave the trajectory
// bit for bit as evaluating it afresh does, also across the changes that make the carried value stale.
TEST_F(StateVectorPropagatorNodes, CarriedGravityLeavesTheTrajectoryBitForBitTheSame) {
    enum class Change { None, ReseedElsewhere, ResetSeed, PlanetGetsJ2, PerturbationComesAndGoes };
    struct Case {
        const char* name;
        Change change;
    } const cases[] = {{"uninterrupted", Change::None},
                       {"restarted from another state", Change::ReseedElsewhere},
                       {"reset to a new seed", Change::ResetSeed},
                       {"J2 switched on", Change::PlanetGetsJ2},
                       {"a perturbation set and removed", Change::PerturbationComesAndGoes}};
    for (const Case& c : cases) {
        NoPerturbation zero;
        StateVectorPropagator carried(0.2, 50, 3000), evaluated(0.2, 50, 3000);
        evaluated.SetPerturbation(&zero);
        VECTOR3 r, v;
        CircularAtNode(kRe + 400e3, 51.6 * RAD, r, v);
        v *= 1.02;  // an ellipse, so the gravity changes along it
        for (StateVectorPropagator* p : {&carried, &evaluated}) {
            p->SetPlanet(0, kEarthMass, kRe, 0);
            p->UpdateStateVector(r, v, 0, false);
            for (int i = 0; i < 30; ++i) p->Step(0, 0.02);
        }
        VECTOR3 r2, v2;
        CircularAtNode(kRe + 600e3, 28.5 * RAD, r2, v2);
        for (StateVectorPropagator* p : {&carried, &evaluated}) {
            switch (c.change) {
                case Change::None:
                    break;
                case Change::ReseedElsewhere:
                    EXPECT_TRUE(p->UpdateStateVector(r2, v2, 150, false)) << c.name;
                    break;
                case Change::ResetSeed:
                    p->UpdateStateVector(r2, v2, 150, true);
                    break;
                case Change::PlanetGetsJ2:
                    p->SetPlanet(0, kEarthMass, kRe, kJ2);
                    break;
                case Change::PerturbationComesAndGoes:
                    break;
            }
        }
        if (c.change == Change::PerturbationComesAndGoes) {
            carried.SetPerturbation(&zero);
            for (int i = 0; i < 3; ++i) carried.Step(0, 0.02), evaluated.Step(0, 0.02);
            carried.SetPerturbation(nullptr);
        }
        RunToEnd(carried);
        RunToEnd(evaluated);
        ASSERT_EQ(carried.GetCurrentTime(), evaluated.GetCurrentTime()) << c.name;
        const auto &a = carried.GetNodes(), &b = evaluated.GetNodes();
        ASSERT_EQ(a.size(), b.size()) << c.name;
        ASSERT_GT(a.size(), 10u) << c.name;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            ASSERT_EQ(i->first, j->first) << c.name;
            ASSERT_EQ(i->second.position, j->second.position) << c.name << " at " << i->first;
            ASSERT_EQ(i->second.velocity, j->second.velocity) << c.name << " at " << i->first;
        }
    }
}

//! True when both hold the same nodes, bit for bit.
::testing::AssertionResult SameNodes(const StateVectorPropagator& a, const StateVectorPropagator& b) {
    const auto &x = a.GetNodes(), &y = b.GetNodes();
    if (x.size() != y.size())
        return ::testing::AssertionFailure() << x.size() << " nodes against " << y.size();
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !(i->second.position == j->second.position) ||
            !(i->second.velocity == j->second.velocity))
            return ::testing::AssertionFailure() << "nodes differ at " << i->first << " / " << j->first;
    return ::testing::AssertionSuccess();
}

TEST_F(StateVectorPropagatorNodes, APropagatorReseededCopiedOrMovedRunsOnAsAFreshOne) {
    VECTOR3 r1, v1, r2, v2;
    CircularAtNode(kRe + 400e3, 51.6 * RAD, r1, v1);
    CircularAtNode(kRe + 300e3, 28.5 * RAD, r2, v2);
    auto seeded = [](StateVectorPropagator& p, const VECTOR3& r, const VECTOR3& v) {
        p.SetPlanet(0, kEarthMass, kRe, kJ2);
        p.UpdateStateVector(r, v, 0, true);
    };
    StateVectorPropagator fresh(0.2, 50, 7200);
    seeded(fresh, r2, v2);
    RunToEnd(fresh);
    ASSERT_GT(fresh.GetNodes().size(), 200u);

    // Every node of a full run dropped and made again from another orbit.
    StateVectorPropagator reseeded(0.2, 50, 7200);
    seeded(reseeded, r1, v1);
    RunToEnd(reseeded);
    seeded(reseeded, r2, v2);
    RunToEnd(reseeded);
    EXPECT_TRUE(SameNodes(reseeded, fresh)) << "reseeded";

    // A copy made half-way runs on beside its original; both end as the fresh one.
    StateVectorPropagator original(0.2, 50, 7200);
    seeded(original, r2, v2);
    for (int i = 0; i < 200; ++i) original.Step(0, 0.02);
    StateVectorPropagator copy = original;
    RunToEnd(copy);
    RunToEnd(original);
    EXPECT_TRUE(SameNodes(copy, fresh)) << "copy";
    EXPECT_TRUE(SameNodes(original, fresh)) << "original";

    // A short propagator given the storage of a longer one, as a targeting that sets up anew does.
    StateVectorPropagator replaced(0.2, 50, 600);
    seeded(replaced, r1, v1);
    RunToEnd(replaced);
    replaced = StateVectorPropagator(0.2, 50, 7200);
    seeded(replaced, r2, v2);
    RunToEnd(replaced);
    EXPECT_TRUE(SameNodes(replaced, fresh)) << "replaced";
}

TEST(NodeSlab, GivenBackSlotsAreTakenAgainFirstAndAFullSlabTakesNone) {
    NodeSlab slab(24, 3);
    EXPECT_EQ(slab.Take(sizeof(std::max_align_t) * 4), nullptr);  // larger than a slot
    void* a = slab.Take(24);
    void* b = slab.Take(8);
    void* c = slab.Take(24);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a != b && b != c && a != c);
    for (void* p : {a, b, c}) {
        EXPECT_TRUE(slab.Owns(p));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    }
    EXPECT_EQ(slab.Take(24), nullptr);
    int outside = 0;
    EXPECT_FALSE(slab.Owns(&outside));
    slab.Give(b);
    slab.Give(a);
    EXPECT_EQ(slab.Take(24), a);
    EXPECT_EQ(slab.Take(24), b);
    EXPECT_EQ(slab.Take(24), nullptr);
}

TEST_F(StateVectorPropagatorTest, CircularOrbitStaysCircularWithoutJ2) {
    const double a = kRe + 400e3;
    VECTOR3 r, v;
    CircularAtNode(a, 51.6 * RAD, r, v);
    prop.UpdateStateVector(r, v, 0, false);
    RunToEnd(prop);
    double ra = 0, rp = 0, ta = 0, tp = 0;
    ASSERT_TRUE(prop.GetApogeeData(100, ra, ta));
    ASSERT_TRUE(prop.GetPerigeeData(100, rp, tp));
    EXPECT_NEAR(ra, a, 1.0);
    EXPECT_NEAR(rp, a, 1.0);
    for (const auto& [t, node] : prop.GetNodes()) EXPECT_NEAR(length(node.position), a, 1.0) << t;
}

TEST_F(StateVectorPropagatorTest, ApsidesOfAnEllipseFollowKeplersThirdLaw) {
    // Seeded at periapsis: the next apoapsis half a period on, the next periapsis one period on.
    const double a = 7200e3, e = 0.02, rp0 = a * (1 - e);
    const double period = PI2 * std::sqrt(a * a * a / kMu);
    const VECTOR3 r = _V(rp0, 0, 0), v = _V(0, 0, std::sqrt(kMu * (1 + e) / rp0));
    prop.UpdateStateVector(r, v, 0, false);
    RunToEnd(prop);
    double ra = 0, rp = 0, ta = 0, tp = 0;
    ASSERT_TRUE(prop.GetApogeeData(100, ra, ta));
    ASSERT_TRUE(prop.GetPerigeeData(100, rp, tp));
    EXPECT_NEAR(ra, a * (1 + e), 5.0);
    EXPECT_NEAR(rp, rp0, 5.0);
    EXPECT_NEAR(ta, period / 2, 1.0);
    EXPECT_NEAR(tp, period, 1.0);
    // Asked later, the answers move on by whole periods.
    ASSERT_TRUE(prop.GetApogeeData(period / 2 + 10, ra, ta));
    EXPECT_NEAR(ta, 1.5 * period, 1.0);
    // Time at a radius: the nearer crossing of the semi-major axis after periapsis, at E = π/2.
    const auto t = prop.GetTimeAtRadius(a - kRe);
    ASSERT_TRUE(t.has_value());
    EXPECT_NEAR(*t, (PI / 2 - e) / (PI2 / period), 1.0);
    EXPECT_FALSE(prop.GetTimeAtRadius(a * (1 + e) - kRe + 10e3).has_value()) << "never that high";
}

TEST_F(StateVectorPropagatorTest, ConicAnswersMatchTheIntegratedTrajectory) {
    prop.SetPlanet(0, kEarthMass, kRe, kJ2);
    VECTOR3 r, v;
    CircularAtNode(kRe + 350e3, 51.6 * RAD, r, v);
    prop.UpdateStateVector(r, v, 0, false);
    for (int i = 0; i < 30; ++i) prop.Step(0, 0.02);
    const auto& nodes = prop.GetNodes();
    ASSERT_GE(nodes.size(), 4u);
    // At a node time the node itself comes back.
    const auto second = std::next(nodes.begin());
    VECTOR3 r1, v1;
    ASSERT_TRUE(prop.GetStateVectors(second->first, r1, v1));
    EXPECT_LT(length(SwapYZ(r1) - second->second.position), 1e-2);
    // Between nodes the answer comes backwards from the later node.
    const auto third = std::next(second);
    ASSERT_TRUE(prop.GetStateVectors(second->first + 5, r1, v1));
    ELEMENTS el;
    ASSERT_TRUE(
        StateToElements(prop.GetMuTotal(), third->second.position, third->second.velocity, el, nullptr));
    VECTOR3 rb, vb;
    PropagateStateVector(prop.GetMuTotal(), el, rb, vb, second->first + 5 - third->first, 1e-5, 50, kRe, 0);
    EXPECT_LT(length(SwapYZ(r1) - rb), 1e-6);
    // Beyond the last node the answer goes forward from it; a two-body arc of 200 s stays within
    // a few hundred metres of the J2 trajectory that the propagator later integrates there.
    const double last = nodes.rbegin()->first;
    ASSERT_TRUE(prop.GetStateVectors(last + 200, r1, v1));
    for (int i = 0; i < 40; ++i) prop.Step(0, 0.02);
    VECTOR3 r2, v2;
    ASSERT_TRUE(prop.GetStateVectors(last + 200, r2, v2));
    EXPECT_GT(length(r1 - r2), 1.0);
    EXPECT_LT(length(r1 - r2), 500.0);
}

TEST_F(StateVectorPropagatorJ2, NodeRegressesAtTheTextbookRate) {
    const double a = kRe + 400e3, inc = 51.6 * RAD;
    const double period = PI2 * std::sqrt(a * a * a / kMu);
    const int orbits = 15;
    StateVectorPropagator p(0.2, 50, orbits * period + 100);
    p.SetPlanet(0, kEarthMass, kRe, kJ2);
    VECTOR3 r, v;
    CircularAtNode(a, inc, r, v);
    p.UpdateStateVector(r, v, 0, false);
    RunToEnd(p);
    ELEMENTS e0, e1;
    ASSERT_TRUE(StateToElements(kMu, SwapYZ(r), SwapYZ(v), e0, nullptr));
    VECTOR3 r1, v1;
    ASSERT_TRUE(p.GetStateVectors(orbits * period, r1, v1));
    ASSERT_TRUE(StateToElements(kMu, SwapYZ(r1), SwapYZ(v1), e1, nullptr));
    const double dOmega = std::remainder(e1.theta - e0.theta, PI2);
    const double n = std::sqrt(kMu / (a * a * a));
    const double expected = -1.5 * n * kJ2 * std::pow(kRe / a, 2) * std::cos(inc) * orbits * period;
    EXPECT_NEAR(dOmega / expected, 1.0, 0.02) << dOmega * DEG << " deg against " << expected * DEG;
    EXPECT_NEAR(e1.i, inc, 0.01 * RAD);
}

TEST(StateVectorPropagatorHost, AgreesWithTheHostsPhysicsOverAnOrbit) {
    orvex::testing::TestHostOptions options;
    options.frameLength_s = 1.0;
    orvex::testing::TestHost host(options);
    host.addClass("Box", "Mass = 1000\nSize = 2\nInertia = 2 2 2\n");
    // An inclined, slightly elliptic orbit, set in the equatorial frame and handed to the host globally.
    const double radius = orvex::host::physics::earth::kRadius + 350e3;
    VECTOR3 r, v;
    CircularAtNode(radius, 51.6 * RAD, r, v);
    v *= 1.003;
    const MATRIX3 toGlobal = orvex::host::physics::earth::obliquityMatrix();
    const VECTOR3 rg = mul(toGlobal, r), vg = mul(toGlobal, v);
    char state[512];
    std::snprintf(state, sizeof state,
                  "  STATUS Orbiting Earth\n  RPOS %.17g %.17g %.17g\n  RVEL %.17g %.17g %.17g\n"
                  "  AROT 0 0 0\n  VROT 0 0 0\n",
                  rg.x, rg.y, rg.z, vg.x, vg.y, vg.z);
    ASSERT_TRUE(
        host.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL V\n"
                  "END_FOCUS\nBEGIN_VESSELS\nV:Box\n" +
                  std::string(state) + "END\nEND_VESSELS\n"));
    host.host().settings.nonsphericalGravity = true;
    VESSEL* vessel = host.vessel("V");
    ASSERT_NE(vessel, nullptr);
    OBJHANDLE earth = vessel->GetGravityRef();
    ASSERT_NE(earth, nullptr);
    MATRIX3 obliquity;
    oapiGetPlanetObliquityMatrix(earth, &obliquity);

    const double J2 = vessel->NonsphericalGravityEnabled() ? oapiGetPlanetJCoeff(earth, 0) : 0.0;
    ASSERT_GT(J2, 0);
    StateVectorPropagator p(0.2, 50, 7200);
    p.SetPlanet(vessel->GetMass(), oapiGetMass(earth), oapiGetSize(earth), J2);
    const double t0 = host.host().simT();
    auto hostState = [&](VECTOR3& pos, VECTOR3& vel) {
        vessel->GetRelativePos(earth, pos);
        vessel->GetRelativeVel(earth, vel);
        pos = tmul(obliquity, pos);
        vel = tmul(obliquity, vel);
    };
    VECTOR3 pos, vel;
    hostState(pos, vel);
    ASSERT_LT(length(pos - r), 1.0);
    p.UpdateStateVector(pos, vel, t0, false);
    const double period = PI2 * std::sqrt(std::pow(radius * 1.006, 3) / kMu);
    double worst = 0, worstVelocity = 0;
    while (host.host().simT() - t0 < period) {
        host.step();
        p.Step(host.host().simT(), 1.0);
        hostState(pos, vel);
        VECTOR3 predicted, predictedVel;
        ASSERT_TRUE(p.GetStateVectors(host.host().simT(), predicted, predictedVel));
        worst = std::max(worst, length(predicted - pos));
        worstVelocity = std::max(worstVelocity, length(predictedVel - vel));
    }
    // The conic from the nearest node leaves out J2 for up to 30 s.
    EXPECT_LT(worstVelocity, 0.5) << "worst velocity difference [m/s] over one orbit";
    RecordProperty("worst_velocity_difference_m_s", std::to_string(worstVelocity));
    EXPECT_LT(worst, 20.0) << "worst position difference [m] over one orbit";
    RecordProperty("worst_difference_m", std::to_string(worst));
}

//! The burn model seen by its propagator, noting when the ΔV was spent.
class RecordingBurn : public OMSBurnPropagator {
  public:
    VECTOR3 GetAcceleration(double time, const VECTOR3& position, const VECTOR3& velocity) override {
        const bool wasDone = IsDone();
        const VECTOR3 a = OMSBurnPropagator::GetAcceleration(time, position, velocity);
        if (!wasDone && IsDone()) cutoffTime = time;
        return a;
    }
    double cutoffTime = -1;
};

TEST_F(OMSBurnModel, BurnsFromIgnitionUntilTheDeltaVIsSpentAndRearmsOnAnEarlierTime) {
    OMSBurnPropagator burn;
    burn.SetBurn(100, _V(0, 6, 8), 1.0);
    const VECTOR3 r = _V(7e6, 0, 0), v = _V(0, 0, 7.5e3);
    int first = -1, last = -1;
    for (int k = 0; k <= 600; ++k) {  // calls every 0.25 s from 50 s to 200 s
        const double t = 50 + 0.25 * k;
        const VECTOR3 a = burn.GetAcceleration(t, r, v);
        if (length(a) > 0) {
            EXPECT_LT(length(a - _V(0, 0.6, 0.8)), 1e-12);
            if (first < 0) first = k;
            last = k;
        }
    }
    EXPECT_EQ(50 + 0.25 * first, 100);
    EXPECT_EQ(50 + 0.25 * last, 110);
    EXPECT_TRUE(burn.IsDone());
    VECTOR3 cr, cv;
    burn.GetCutoffState(cr, cv);
    EXPECT_EQ(cr, r);
    EXPECT_EQ(cv, v);
    // The propagator goes back to 50 s: the whole burn is planned again, from ignition.
    EXPECT_EQ(length(burn.GetAcceleration(50, r, v)), 0);
    EXPECT_FALSE(burn.IsDone());
    EXPECT_EQ(burn.GetRemainingDeltaV(), 10);
    EXPECT_EQ(length(burn.GetAcceleration(99.75, r, v)), 0);
    EXPECT_EQ(length(burn.GetAcceleration(100, r, v)), 1);
    EXPECT_EQ(burn.GetRemainingDeltaV(), 10);
    EXPECT_EQ(length(burn.GetAcceleration(105, r, v)), 1);
    EXPECT_EQ(burn.GetRemainingDeltaV(), 5);
}

TEST_F(OMSBurnModel, ModelledBurnDeltaVAgreesWithTheRocketEquation) {
    // Two OMS engines on a 110 t orbiter; gravity off, so the velocity changes by the burn alone.
    const double thrust = 2 * 26700.0, mass = 110000.0, ve = 316 * 9.80665, dV = 30.0, h = 0.2;
    const double accel = thrust / mass;
    StateVectorPropagator p(h, 50, 1000);
    p.SetPlanet(mass, 0, kRe, 0);
    RecordingBurn burn;
    const VECTOR3 dir = unit(_V(0.2, 0.3, 1.0));
    burn.SetBurn(100, dir * dV, accel);
    p.SetPerturbation(&burn);
    const VECTOR3 r0 = _V(kRe + 300e3, 0, 0), v0 = _V(0, 0, 7700);
    p.UpdateStateVector(r0, v0, 0, false);
    RunToEnd(p);
    ASSERT_TRUE(burn.IsDone());
    const VECTOR3 vEnd = SwapYZ(p.GetNodes().rbegin()->second.velocity);
    const double burned = length(vEnd - v0);
    EXPECT_NEAR(dotp(unit(vEnd - v0), dir), 1.0, 1e-12);
    // The ΔV is counted call by call, so the modelled burn ends within one and a half steps late.
    EXPECT_GE(burned, dV);
    EXPECT_LE(burned, dV + 1.5 * accel * h);
    VECTOR3 cr, cv;
    burn.GetCutoffState(cr, cv);
    EXPECT_GE(length(cv - v0), dV);
    EXPECT_NEAR(burn.cutoffTime - 100, dV / accel, h);
    // A real burn of the same length loses mass and gains slightly more: the rocket equation's ΔV
    // exceeds the constant-acceleration model by about ΔV² / 2ve.
    const double duration = burned / accel;
    const double rocket = ve * std::log(mass / (mass - thrust / ve * duration));
    EXPECT_GT(rocket, burned);
    EXPECT_NEAR(rocket - burned, burned * burned / (2 * ve), 0.02);
    // Without the perturbation the same seed keeps its velocity.
    StateVectorPropagator coast(h, 50, 1000);
    coast.SetPlanet(mass, 0, kRe, 0);
    coast.UpdateStateVector(r0, v0, 0, false);
    RunToEnd(coast);
    EXPECT_LT(length(SwapYZ(coast.GetNodes().rbegin()->second.velocity) - v0), 1e-9);
}

}  // namespace
}  // namespace orbit_test
