// Default scenario state, lift-off from the ground, centre-of-gravity shifts and drag elements.
#include <limits>
#include <memory>

#include "core/host_vessel.h"
#include "physics/vessel_physics.h"
#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

class StateTest : public PhysicsTest {};

//! A host of its own with the "Craft" class, for runs beside the fixture's.
std::unique_ptr<orvex::testing::TestHost> craftHost() {
    auto h = std::make_unique<orvex::testing::TestHost>();
    h->addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
    h->host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
    return h;
}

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

// A free-flight position deep inside Earth is no state at all: it used to load, and the first frame
// threw the vessel out at billions of metres a second. It fails the load now, the vessel placed
// landed; a position just below the surface, with part of the vessel above it, still loads.
TEST_F(StateTest, FreeFlightPositionInsideTheEarthFailsTheLoad) {
    struct Case {
        std::string rpos;
        bool refused;
    };
    // The craft's farthest touchdown point is sqrt(13) = 3.61 m from its centre.
    const Case cases[] = {
        {"3385500 0 0", true},
        {"0 0 0", true},
        {"0 -6000000 0", true},
        {num(earth::kRadius - 3.7) + " 0 0", true},
        {num(earth::kRadius - 3.5) + " 0 0", false},  // partly above the ground
        {"6371100 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpos);
        auto h = craftHost();
        const bool loaded = h->load(
            vessels({{"F", "Craft", "  STATUS Orbiting Earth\n  RPOS " + c.rpos + "\n  RVEL 0 7000 0\n"}}));
        EXPECT_EQ(loaded, !c.refused);
        EXPECT_EQ(h->logContains("lies inside Earth"), c.refused);
        VESSEL& f = *h->vessel("F");
        EXPECT_EQ((f.GetFlightStatus() & FLIGHTSTATUS_LANDED) != 0, c.refused);
        h->step(5);
        EXPECT_FALSE(h->host().runFailed()) << h->host().runFailure();
        const std::string saved = h->save();
        EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
    }
    auto h = craftHost();
    EXPECT_FALSE(h->load(vessels({{"F", "Craft", "  STATUS Orbiting Earth\n  RPOS 3385500 0 0\n"}})));
    EXPECT_TRUE(h->logContains("(Host) F: free-flight position RPOS 3385500 0 0 lies inside Earth, 2985500 m "
                               "below the surface (more than the vessel's size of 3.605551275463989 m); "
                               "placed landed at 0 0"));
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

// Regression: absurd state values turned the state into NaN in the first frame, the run saved it and
// the host refused the save.
TEST_F(StateTest, AbsurdStateValuesAreRefusedAtLoadAndTheSaveLoadsAgain) {
    const std::string free = freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0));
    const std::string landed = "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 90\n";
    struct Case {
        const std::string& base;
        const char* line;
        const char* key;
    };
    const Case cases[] = {
        {free, "RVEL 1e9 0 0", "RVEL"},       {free, "RVEL nan 0 0", "RVEL"},
        {free, "VROT 0 1e9 0", "VROT"},       {free, "VROT 0 0 -inf", "VROT"},
        {free, "RPOS 1e300 0 0", "RPOS"},     {free, "AROT 0 0 1e6", "AROT"},
        {free, "PRPLEVEL 0:1e9", "PRPLEVEL"}, {free, "PRPLEVEL 0:-0.5", "PRPLEVEL"},
        {free, "THLEVEL 0:1.5", "THLEVEL"},   {free, "THLEVEL 0:nan", "THLEVEL"},
        {free, "THLEVEL -1:0.5", "THLEVEL"},  {free, "THLEVEL 0.5:1", "THLEVEL"},
        {landed, "POS 0 1e308", "POS"},       {landed, "POS 1e308 0", "POS"},
        {landed, "POS 0 91", "POS"},          {landed, "HEADING 1e300", "HEADING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto h = craftHost();
        EXPECT_FALSE(h->load(vessels({{"F", "Craft", c.base + "  " + c.line + "\n"}})));
        EXPECT_TRUE(h->logContains("(Host) F: bad " + std::string(c.key) + " line \"" + c.line +
                                   "\" ignored (values"));
        h->step(10);
        EXPECT_FALSE(h->host().runFailed()) << h->host().runFailure();
        const std::string saved = h->save();
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(craftHost()->load(saved)) << saved;
    }
}

//! A craft that makes its thrusters at three moments of its start: one with its class, one in its
//! post-creation and one in its first pre-step. It never sets a level itself.
class Jets : public Craft {
  public:
    using Craft::Craft;
    void clbkSetClassCaps(FILEHANDLE cfg) override {
        Craft::clbkSetClassCaps(cfg);
        th[0] = CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1000, tank, 3000);
    }
    void clbkPostCreation() override { th[1] = CreateThruster(_V(0, 0, 0), _V(0, 1, 0), 1000, tank, 3000); }
    void clbkPreStep(double, double, double) override {
        if (!th[2]) th[2] = CreateThruster(_V(0, 0, 0), _V(1, 0, 0), 1000, tank, 3000);
    }
    THRUSTER_HANDLE th[3] = {};
};

std::unique_ptr<orvex::testing::TestHost> jetsHost() {
    auto h = std::make_unique<orvex::testing::TestHost>();
    h->addClass("Jets", "Module = OrvexPhysicsTestJets\n");
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE hv, int f) -> VESSEL* { return new Jets(hv, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    h->host().registerLinkedModule("OrvexPhysicsTestJets", m);
    return h;
}

// Regression: a vessel saved with its engines running loaded with every thruster at level 0, so its
// first frame had no thrust and the resumed run ended off the unbroken one.
TEST(ThrusterLevels, LostOverASaveAndALoad) {
    auto straight = jetsHost();
    ASSERT_TRUE(straight->load(vessels({{"J", "Jets", freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0))}})));
    straight->step();
    Jets& a = *straight->vesselAs<Jets>("J");
    const double levels[3] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i) a.SetThrusterLevel(a.th[i], levels[i]);
    straight->runFor(1.0);
    const std::string saved = straight->save();
    EXPECT_NE(saved.find("  THLEVEL 0:0.25 1:0.5 2:0.75\n"), std::string::npos) << saved;

    auto resumed = jetsHost();
    ASSERT_TRUE(resumed->load(saved));
    Jets& b = *resumed->vesselAs<Jets>("J");
    // Made with the class and in the post-creation: the levels are there before the first frame.
    EXPECT_EQ(b.GetThrusterLevel(b.th[0]), 0.25);
    EXPECT_EQ(b.GetThrusterLevel(b.th[1]), 0.5);
    EXPECT_EQ(b.th[2], nullptr);
    // A save before the first frame keeps the level that waits for its thruster.
    EXPECT_EQ(resumed->save(), saved);
    resumed->step();
    EXPECT_EQ(b.GetThrusterLevel(b.th[2]), 0.75);

    // Two seconds on from the save point in both runs (the resumed one has had its first frame).
    straight->runFor(2.0);
    resumed->runFor(2.0 - resumed->host().frameLength());
    VECTOR3 pa, pb, va, vb;
    a.GetGlobalPos(pa);
    b.GetGlobalPos(pb);
    a.GetGlobalVel(va);
    b.GetGlobalVel(vb);
    EXPECT_LT(length(pa - pb), 1e-6);
    EXPECT_LT(length(va - vb), 1e-6);
    EXPECT_EQ(b.GetPropellantMass(b.tank), a.GetPropellantMass(a.tank));
    EXPECT_FALSE(resumed->logContains("THLEVEL"));
}

TEST(ThrusterLevels, ALevelForAThrusterTheVesselNeverMakesIsLoggedAfterItsFirstFrame) {
    auto h = jetsHost();
    ASSERT_TRUE(h->load(vessels(
        {{"J", "Jets", freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0)) + "  THLEVEL 0:1 7:0.5 0:0.5\n"}})));
    Jets& j = *h->vesselAs<Jets>("J");
    EXPECT_EQ(j.GetThrusterLevel(j.th[0]), 0.5);  // named twice: the last level counts
    EXPECT_FALSE(h->logContains("names thruster"));
    h->step();
    EXPECT_EQ(h->logCount("(Host) J: THLEVEL names thruster 7, which the vessel does not have"), 1);
    // Dropped: neither saved nor given to a thruster made later.
    const std::string saved = h->save();
    EXPECT_NE(saved.find("  THLEVEL 0:0.5\n"), std::string::npos) << saved;
    for (int i = 3; i < 8; ++i) j.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1000, j.tank, 3000);
    EXPECT_EQ(j.GetThrusterLevel(j.GetThrusterHandleByIndex(7)), 0.0);
}

TEST_F(StateTest, ValuesAtTheLimitsLoadRunAndSaveToTheSameText) {
    ASSERT_TRUE(t.load(vessels({{"F", "Craft",
                                 "  STATUS Orbiting Earth\n  RPOS 7000000 0 0\n  RVEL 100000 -100000 100000\n"
                                 "  AROT -360 360 -360\n  VROT 3600 0 0\n  PRPLEVEL 0:1\n"},
                                {"L", "Craft",
                                 "  STATUS Landed Earth\n  POS 360 -90\n  HEADING -360\n"
                                 "  PRPLEVEL 0:0\n"}})))
        << t.log().back();
    const std::string first = t.save();
    ASSERT_FALSE(first.empty());
    t.step(50);
    EXPECT_FALSE(t.host().runFailed()) << t.host().runFailure();
    const std::string moved = t.save();
    ASSERT_FALSE(moved.empty());
    auto t2 = craftHost();
    ASSERT_TRUE(t2->load(moved));
    EXPECT_EQ(t2->save(), moved);
}

TEST_F(StateTest, StateLostDuringARunStopsItWithOneLineNamingTheVesselAndNoSave) {
    struct Case {
        const char* what;
        std::function<void(Craft&)> act;
        const char* fault;
    };
    const Case cases[] = {
        {"a force no structure survives", [](Craft& c) { c.AddForce(_V(0, 0, 1e308), _V(0, 0, 0)); },
         "velocity"},
        {"a torque past the largest double", [](Craft& c) { c.AddForce(_V(0, 1e308, 0), _V(1e10, 0, 0)); },
         "not finite"},
        {"a state record with a NaN",
         [](Craft& c) {
             VESSELSTATUS2 st;
             c.GetStatusEx(&st);
             st.vrot.z = std::nan("");
             c.DefSetStateEx(&st);
         },
         "state record with a non-finite value refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = craftHost();
        orvex::testing::TestHost& h = *host;
        ASSERT_TRUE(h.load(vessels({{"F", "Craft", freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0))},
                                    {"G", "Craft", freeState(_V(0, 6771000, 0), _V(7668.6, 0, 0))}})));
        Craft& f = *h.vesselAs<Craft>("F");
        VECTOR3 before;
        f.GetGlobalPos(before);
        f.preStep = [&](double, double, double) { c.act(f); };
        h.step(5);
        ASSERT_TRUE(h.host().runFailed());
        EXPECT_EQ(h.logCount("Vessel \"F\""), 1);
        EXPECT_EQ(h.logCount("Vessel \"G\""), 0);
        EXPECT_NE(h.host().runFailure().find("(Host) Vessel \"F\": "), std::string::npos);
        EXPECT_NE(h.host().runFailure().find(c.fault), std::string::npos) << h.host().runFailure();
        EXPECT_NE(h.host().runFailure().find("the run stops"), std::string::npos);
        // The rest of the host never sees the lost state: the vessel stands where it was.
        VECTOR3 after;
        f.GetGlobalPos(after);
        EXPECT_TRUE(std::isfinite(after.x + after.y + after.z));
        EXPECT_LT(dist(before, after), 7668.6 * 0.1 + 1.0);
        EXPECT_EQ(h.host().saveScenarioText(), "");
        EXPECT_TRUE(h.logContains("(Host) Save refused: the run has failed"));
        EXPECT_FALSE(h.host().saveScenarioFile("Scenarios/Lost.scn"));
    }
}

// Every vessel's state is checked after every frame; a check that passed over one number (or read
// a propellant total from before the number changed) would let that number into the rest of the
// host and into a save.
TEST(StateFault, EveryNumberOfAStateIsCheckedAndTheFaultNamed) {
    using orvex::host::physics::VesselPhysics;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        const char* vessel;
        const char* what;
        std::function<void(VesselPhysics&)> spoil;
        const char* fault;  //!< in the message; null: no fault
    };
    std::vector<Case> cases = {
        {"F", "position x", [&](VesselPhysics& p) { p.pos.x = nan; }, "not finite"},
        {"F", "position z", [&](VesselPhysics& p) { p.pos.z = -inf; }, "not finite"},
        {"F", "velocity y", [&](VesselPhysics& p) { p.vel.y = inf; }, "not finite"},
        {"F", "rotation z", [&](VesselPhysics& p) { p.wStd.z = nan; }, "not finite"},
        {"F", "position past the limits", [](VesselPhysics& p) { p.pos.y = 2e12; }, "position"},
        {"F", "velocity past the limits", [](VesselPhysics& p) { p.vel.z = -2e5; }, "velocity"},
        {"F", "rotation past the limits", [](VesselPhysics& p) { p.wStd.x = 100; }, "rotation rate"},
        {"F", "propellant mass", [&](VesselPhysics& p) { p.propellants[0]->setMass(nan); }, "propellant"},
        {"F", "propellant capacity", [&](VesselPhysics& p) { p.propellants[0]->setMaxMass(inf); },
         "propellant"},
        {"L", "longitude", [](VesselPhysics& p) { p.lng = 7; }, "longitude"},
        {"L", "latitude", [](VesselPhysics& p) { p.lat = -2; }, "latitude"},
        {"L", "heading", [&](VesselPhysics& p) { p.hdg = nan; }, "heading"},
        {"L", "landed velocity", [&](VesselPhysics& p) { p.vel.x = nan; }, "not finite"},
        {"C", "carried position", [&](VesselPhysics& p) { p.pos.x = inf; }, "not finite"},
        // A carried vessel's place is its parent's: the limits are the parent's to check.
        {"C", "carried position past the limits", [](VesselPhysics& p) { p.pos.x = 2e12; }, nullptr},
        {"C", "carried rotation past the limits", [](VesselPhysics& p) { p.wStd.y = 100; }, nullptr},
        {"F", "landed values of a free vessel", [](VesselPhysics& p) { p.lng = 7; }, nullptr},
    };
    double MATRIX3::*const entries[9] = {&MATRIX3::m11, &MATRIX3::m12, &MATRIX3::m13,
                                         &MATRIX3::m21, &MATRIX3::m22, &MATRIX3::m23,
                                         &MATRIX3::m31, &MATRIX3::m32, &MATRIX3::m33};
    for (int i = 0; i < 9; ++i)
        cases.push_back({"F", "attitude entry",
                         [&, i](VesselPhysics& p) { p.R.*entries[i] = i % 2 ? nan : -inf; },
                         "attitude not finite"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vessel) + ": " + c.what);
        auto h = craftHost();
        ASSERT_TRUE(
            h->load(vessels({{"F", "Craft", freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0))},
                             {"L", "Craft", "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 90\n"},
                             {"C", "Craft", freeState(_V(0, 6771000, 0), _V(7668.6, 0, 0))}})));
        Craft& carrier = *h->vesselAs<Craft>("F");
        ASSERT_TRUE(carrier.AttachChild(h->vessel("C")->GetHandle(), carrier.childPoint,
                                        h->vesselAs<Craft>("C")->parentPoint));
        orvex::host::physics::World& world = h->host().world();
        orvex::host::HostVessel& hv = *h->vessel(c.vessel)->hostVessel();
        ASSERT_EQ(world.stateFault(hv), "");
        c.spoil(*hv.physics);
        const std::string fault = world.stateFault(hv);
        if (c.fault)
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        else
            EXPECT_EQ(fault, "");
    }
}

// The finiteness of the propellant is remembered with its total: a mended mass clears the fault.
TEST(StateFault, APropellantMassMendedIsSoundAgain) {
    auto h = craftHost();
    ASSERT_TRUE(h->load(vessels({{"F", "Craft", freeState(_V(6771000, 0, 0), _V(0, 7668.6, 0))}})));
    orvex::host::HostVessel& hv = *h->vessel("F")->hostVessel();
    OrvexPropellant& tank = *hv.physics->propellants[0];
    orvex::host::physics::World& world = h->host().world();
    tank.setMass(std::nan(""));
    EXPECT_NE(world.stateFault(hv).find("propellant resource 0"), std::string::npos);
    tank.setMass(200);
    EXPECT_EQ(world.stateFault(hv), "");
}

}  // namespace
}  // namespace orvex::physics_test
