// Default scenario state, lift-off from the ground, centre-of-gravity shifts and drag elements.
#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

class StateTest : public PhysicsTest {};

TEST_F(StateTest, SaveLoadSaveGivesTheSameTextForLandedAndFreeVessels) {
    ASSERT_TRUE(t.load(vessels({{"L", "Craft",
                                 "  STATUS Landed Earth\n  POS -80.6041 28.6082\n  HEADING 33.3\n"
                                 "  PRPLEVEL 0:0.3\n"},
                                {"F", "Craft",
                                 "  STATUS Orbiting Earth\n  RPOS 6771000 10 -20\n"
                                 "  RVEL 1 7600.5 3\n  AROT 10 -20 30.1\n  VROT 0.1 0.2 0.3\n"}})));
    EXPECT_NEAR(craft("L").GetPropellantMass(craft("L").tank), 150, 1e-9);
    EXPECT_NEAR(craft("L").GetYaw(), 33.3 * RAD, 1e-9);
    const std::string first = t.save();
    EXPECT_NE(first.find("HEADING 33.3"), std::string::npos) << first;
    EXPECT_NE(first.find("AROT 10 -20 30.1"), std::string::npos) << first;
    EXPECT_NE(first.find("PRPLEVEL 0:0.3"), std::string::npos) << first;
    t.step(10);
    const std::string moved = t.save();
    orvex::testing::TestHost t2;
    t2.addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
    t2.host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
    ASSERT_TRUE(t2.load(moved));
    EXPECT_EQ(t2.save(), moved);
    VECTOR3 a, b;
    craft("F").GetGlobalPos(a);
    t2.vessel("F")->GetGlobalPos(b);
    EXPECT_EQ(a, b);
}

TEST_F(StateTest, BadStateLinesFailTheLoadAndTheVesselGetsASaneState) {
    EXPECT_FALSE(
        t.load(vessels({{"B", "Craft", "  STATUS Orbiting Earth\n  RPOS 1 two 3\n  PRPLEVEL 0:x\n"}})));
    EXPECT_TRUE(t.logContains("bad RPOS line"));
    EXPECT_TRUE(t.logContains("bad PRPLEVEL line"));
    EXPECT_TRUE(t.logContains("no valid position"));
    EXPECT_TRUE(craft("B").GetFlightStatus() & FLIGHTSTATUS_LANDED);
    EXPECT_NEAR(craft("B").GetAltitude(), 2.0, 1e-6);
    t.step(5);  // and nothing falls apart
    EXPECT_NEAR(craft("B").GetAltitude(), 2.0, 1e-6);
}

TEST_F(StateTest, LandedVesselLiftsOffWhenThrustExceedsItsWeight) {
    ASSERT_TRUE(t.load(vessels({{"L", "Craft", "  STATUS Landed Earth\n  POS 0 0\n  HEADING 0\n"}})));
    Craft& c = craft("L");
    THRUSTER_HANDLE up = c.CreateThruster(_V(0, 0, 0), _V(0, 1, 0), 1500 * 9.81 * 0.9, c.tank, 3000);
    c.SetThrusterLevel(up, 1);
    t.runFor(2.0);
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);  // 90 % of its weight: stays
    EXPECT_NEAR(c.GetAltitude(), 2.0, 1e-6);
    c.SetThrusterMax0(up, 1500 * 9.81 * 2.0);
    t.runFor(2.0);
    EXPECT_FALSE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    EXPECT_GT(c.GetAltitude(), 10.0);  // about g * t^2 / 2 = 19.6 m
}

TEST_F(StateTest, CentreOfGravityShiftMovesEveryDefinitionAndKeepsThemInPlace) {
    ASSERT_TRUE(t.load(vessels({{"F", "Craft", freeState(_V(7e6, 0, 0), _V(0, 0, 7500))}})));
    Craft& c = craft("F");
    THRUSTER_HANDLE th = c.CreateThruster(_V(1, 2, 3), _V(0, 0, 1), 10, c.tank, 3000);
    AIRFOILHANDLE af = c.CreateAirfoil3(LIFT_VERTICAL, _V(0, 0, 1), nullptr, nullptr, 1, 1, 1);
    VECTOR3 shiftSeen;
    t.host().world().onShiftCG = [&](orvex::host::HostVessel&, const VECTOR3& s) { shiftSeen = s; };
    VECTOR3 before;
    c.Local2Global(_V(1, 2, 3), before);
    c.ShiftCG(_V(0, 0, 2));
    VECTOR3 ref, after, pos, dir, rot, p1, p2, p3;
    c.GetThrusterRef(th, ref);
    EXPECT_EQ(ref, _V(1, 2, 1));
    c.Local2Global(ref, after);
    EXPECT_LT(dist(before, after), 1e-6);  // the thruster stays where it was
    c.GetAirfoilParam(af, &ref, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ref, _V(0, 0, -1));
    c.GetAttachmentParams(c.childPoint, pos, dir, rot);
    EXPECT_EQ(pos, _V(0, 0, 3));
    c.GetTouchdownPoints(p1, p2, p3);
    EXPECT_EQ(p1, _V(0, -2, 1));
    EXPECT_EQ(shiftSeen, _V(0, 0, 2));
}

TEST_F(StateTest, HugeDragOnALightVesselSlowsItWithoutReversingTheFlow) {
    // A chute's drag on a light body takes far more than its airspeed off it within one frame.
    ASSERT_TRUE(t.load(vessels({{"F", "Craft", freeState(_V(earth::kRadius + 2000, 0, 0), _V(0, 0, 60))}})));
    Craft& c = craft("F");
    double inflation = 1.0;
    c.CreateVariableDragElement(&inflation, 1e4, _V(0, 0, 0));
    double highest = 0;
    for (int i = 0; i < 200; ++i) {
        t.step();
        highest = std::max(highest, c.GetAirspeed());
    }
    // Brought to rest in the air at once, then falling at its terminal speed sqrt(2 m g / (rho k)).
    EXPECT_LT(highest, 5.0);
    const double terminal = std::sqrt(2 * c.GetMass() * 9.8 / (c.GetAtmDensity() * 1e4));
    EXPECT_NEAR(c.GetAirspeed(), terminal, 0.2 * terminal);
}

TEST_F(StateTest, VariableDragElementReadsItsValueEveryStep) {
    ASSERT_TRUE(t.load(vessels({{"F", "Craft", freeState(_V(earth::kRadius + 5000, 0, 0), _V(0, 0, 200))}})));
    Craft& c = craft("F");
    c.SetCW(0, 0, 0, 0);
    double inflation = 0.0;
    c.CreateVariableDragElement(&inflation, 0.01, _V(0, 0, 0));  // small: q hardly changes
    t.step();
    VECTOR3 D;
    EXPECT_FALSE(c.GetDragVector(D));
    inflation = 1.0;
    t.step();
    ASSERT_TRUE(c.GetDragVector(D));
    EXPECT_NEAR(length(D), c.GetDynPressure() * 0.01, 1e-3 * c.GetDynPressure() * 0.01);
    inflation = 0.5;
    t.step();
    c.GetDragVector(D);
    EXPECT_NEAR(length(D), c.GetDynPressure() * 0.005, 1e-3 * c.GetDynPressure() * 0.005);
}

}  // namespace
}  // namespace orvex::physics_test
