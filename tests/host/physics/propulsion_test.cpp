// Thrusters, propellant flow, thrust with pressure, groups and control inputs.
#include <functional>

#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

// Deep space: Earth's pull at 1e10 m is 4e-6 m/s^2, negligible over these burns.
const VECTOR3 kFar{1e10, 0, 0};

class PropulsionTest : public PhysicsTest {
  protected:
    void SetUp() override { ASSERT_TRUE(t.load(oneVessel(freeState(kFar, {})))); }
};

TEST_F(PropulsionTest, BurnDrainsPropellantAtThrustOverIspAndObeysTheRocketEquation) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(500);
    THRUSTER_HANDLE th = ves.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1e4, tank, 3000);
    EXPECT_DOUBLE_EQ(ves.GetMass(), 1500);
    ves.SetThrusterLevel(th, 1);
    t.runFor(10.0);
    // 10 s at F / Isp = 3.333 kg/s.
    EXPECT_NEAR(ves.GetPropellantMass(tank), 500 - 10 * 1e4 / 3000, 1e-6);
    EXPECT_NEAR(ves.GetPropellantFlowrate(tank), 1e4 / 3000, 1e-9);
    VECTOR3 F;
    EXPECT_TRUE(ves.GetThrustVector(F));
    EXPECT_NEAR(F.z, 1e4, 1e-6);
    t.runFor(200.0);  // burns out after 150 s
    EXPECT_EQ(ves.GetPropellantMass(tank), 0.0);
    EXPECT_FALSE(ves.GetThrustVector(F));
    VECTOR3 vel;
    ves.GetGlobalVel(vel);
    EXPECT_NEAR(vel.z, 3000 * std::log(1500.0 / 1000.0), 1e-3 * 1216.0);
    EXPECT_NEAR(vel.x, 0, 1e-2);
}

TEST_F(PropulsionTest, IspFallsLinearlyWithPressureAndZeroIspThrustersAreHarmless) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(100);
    THRUSTER_HANDLE th = ves.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1000, tank, 3000, 2400, 101400);
    EXPECT_DOUBLE_EQ(ves.GetThrusterIsp(th, 0), 3000);
    EXPECT_DOUBLE_EQ(ves.GetThrusterIsp(th, 50700), 2700);
    EXPECT_DOUBLE_EQ(ves.GetThrusterIsp(th, 101400), 2400);
    EXPECT_DOUBLE_EQ(ves.GetThrusterMax(th, 101400), 800);
    EXPECT_DOUBLE_EQ(ves.GetThrusterIsp(th), 3000);  // in vacuum
    // Isp 0 with thrust 0 (glow lights), and a thruster without propellant: no force, no flow.
    THRUSTER_HANDLE glow = ves.CreateThruster(_V(1, 0, 0), _V(0, 1, 0), 0, tank, 0, 0);
    THRUSTER_HANDLE dry = ves.CreateThruster(_V(0, 0, 0), _V(1, 0, 0), 1000, nullptr, 3000);
    ves.SetThrusterLevel(glow, 1);
    ves.SetThrusterLevel(dry, 1);
    t.runFor(1.0);
    EXPECT_EQ(ves.GetPropellantMass(tank), 100);
    EXPECT_EQ(ves.GetThrusterIsp(glow), 0);
    VECTOR3 vel, F, T;
    ves.GetGlobalVel(vel);
    EXPECT_LT(length(vel), 1e-5);  // Earth's pull only
    ves.GetThrusterMoment(dry, F, T);
    EXPECT_EQ(length(F), 0);
    // Levels are clamped.
    ves.SetThrusterLevel(th, 1.7);
    EXPECT_EQ(ves.GetThrusterLevel(th), 1);
    ves.SetThrusterLevel(th, -0.5);
    EXPECT_EQ(ves.GetThrusterLevel(th), 0);
}

TEST_F(PropulsionTest, OffsetThrusterTurnsTheVesselNoseUpAtTorqueOverInertia) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(1e-3);  // keeps the mass at 1000 kg
    ves.SetPropellantMass(tank, 1e-3);
    // 100 N upward at the nose, 10 m ahead: torque 1000 N m about the pitch axis, inertia 2000 kg m^2.
    THRUSTER_HANDLE th = ves.CreateThruster(_V(0, 0, 10), _V(0, 1, 0), 100, tank, 1e12);
    VECTOR3 F, T;
    ves.SetThrusterLevel(th, 1);
    ves.GetThrusterMoment(th, F, T);
    EXPECT_NEAR(T.x, -1000, 1e-9);  // r x F
    t.runFor(1.0);
    VECTOR3 w;
    ves.GetAngularVel(w);
    EXPECT_NEAR(w.x, 0.5, 1e-3);  // positive: nose up
    EXPECT_NEAR(w.y, 0, 1e-9);
    // The nose moved toward the vessel's former up direction.
    MATRIX3 R;
    ves.GetRotationMatrix(R);
    EXPECT_GT(R.m23, 0.0);
}

TEST_F(PropulsionTest, GroupsAndControlInputsSetTheLevelsOfTheirThrusters) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(100);
    THRUSTER_HANDLE main[2] = {ves.CreateThruster(_V(1, 0, 0), _V(0, 0, 1), 100, tank, 3000),
                               ves.CreateThruster(_V(-1, 0, 0), _V(0, 0, 1), 100, tank, 3000)};
    THGROUP_HANDLE g = ves.CreateThrusterGroup(main, 2, THGROUP_MAIN);
    EXPECT_EQ(ves.GetThrusterGroupHandle(THGROUP_MAIN), g);
    EXPECT_EQ(ves.GetGroupThrusterCount(THGROUP_MAIN), 2u);
    ves.SetThrusterGroupLevel(THGROUP_MAIN, 0.5);
    EXPECT_DOUBLE_EQ(ves.GetThrusterLevel(main[1]), 0.5);
    EXPECT_DOUBLE_EQ(ves.GetThrusterGroupLevel(g), 0.5);
    // A zero-thrust control-input thruster reports what the input asks.
    THRUSTER_HANDLE in = ves.CreateThruster(_V(0, 0, 0), _V(0, 1, 0), 0, nullptr, 0);
    ves.CreateThrusterGroup(&in, 1, THGROUP_ATT_PITCHUP);
    ves.SetManualControlLevel(THGROUP_ATT_PITCHUP, 1.0);
    EXPECT_EQ(ves.GetThrusterGroupLevel(THGROUP_ATT_PITCHUP), 1.0);
    ves.SetManualControlLevel(THGROUP_ATT_PITCHUP, 0.0);
    EXPECT_EQ(ves.GetThrusterGroupLevel(THGROUP_ATT_PITCHUP), 0.0);
    // Deleting a thruster takes it out of its group.
    ASSERT_TRUE(ves.DelThruster(main[0]));
    EXPECT_EQ(main[0], nullptr);
    EXPECT_EQ(ves.GetGroupThrusterCount(THGROUP_MAIN), 1u);
    EXPECT_FALSE(ves.DelThruster(main[0]));
}

// Setting a group to the level it has changes nothing, but every other way a level changes in
// between must count: setting the group again then gives each thruster the group's level.
TEST_F(PropulsionTest, AGroupSetAgainReachesAThrusterChangedSinceItsLastSet) {
    struct Case {
        const char* what;
        std::function<void(VESSEL&, THRUSTER_HANDLE shared, THGROUP_HANDLE own, THGROUP_HANDLE other)> change;
    };
    const Case cases[] = {
        {"thruster level", [](VESSEL& v, THRUSTER_HANDLE a, auto, auto) { v.SetThrusterLevel(a, 0.2); }},
        {"thruster step", [](VESSEL& v, THRUSTER_HANDLE a, auto, auto) { v.IncThrusterLevel(a, -0.1); }},
        {"group step", [](VESSEL& v, auto, THGROUP_HANDLE g, auto) { v.IncThrusterGroupLevel(g, 0.25); }},
        {"other group level",
         [](VESSEL& v, auto, auto, THGROUP_HANDLE o) { v.SetThrusterGroupLevel(o, 0.9); }},
        {"other group step",
         [](VESSEL& v, auto, auto, THGROUP_HANDLE o) { v.IncThrusterGroupLevel(o, -0.5); }},
        {"thruster level after its other group went",
         [](VESSEL& v, THRUSTER_HANDLE a, auto, THGROUP_HANDLE o) {
             ASSERT_TRUE(v.DelThrusterGroup(o, false));
             v.SetThrusterLevel(a, 0.3);
         }},
        {"state reset",
         [](VESSEL& v, auto, auto, auto) {
             VESSELSTATUS2 st{};
             st.version = 2;
             v.GetStatusEx(&st);
             st.flag = VS_THRUSTRESET;
             v.DefSetStateEx(&st);
         }},
        {"state list",
         [](VESSEL& v, THRUSTER_HANDLE a, auto, auto) {
             VESSELSTATUS2 st{};
             st.version = 2;
             v.GetStatusEx(&st);
             VESSELSTATUS2::THRUSTSPEC level{0, 0.7};
             for (DWORD i = 0; i < v.GetThrusterCount(); ++i)
                 if (v.GetThrusterHandleByIndex(i) == a) level.idx = i;
             st.flag = VS_THRUSTLIST;
             st.nthruster = 1;
             st.thruster = &level;
             v.DefSetStateEx(&st);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VESSEL& ves = v();  // new thrusters and groups for each case
        PROPELLANT_HANDLE tank = ves.CreatePropellantResource(100);
        THRUSTER_HANDLE th[3];
        for (int i = 0; i < 3; ++i) th[i] = ves.CreateThruster(_V(i, 0, 0), _V(0, 0, 1), 100, tank, 3000);
        THGROUP_HANDLE own = ves.CreateThrusterGroup(th, 2, THGROUP_USER);
        THGROUP_HANDLE other = ves.CreateThrusterGroup(th + 1, 2, THGROUP_USER);  // shares th[1]
        ves.SetThrusterGroupLevel(own, 0.5);
        ves.SetThrusterGroupLevel(own, 0.5);
        c.change(ves, th[1], own, other);
        ASSERT_NE(ves.GetThrusterLevel(th[1]), 0.5);
        ves.SetThrusterGroupLevel(own, 0.5);
        EXPECT_EQ(ves.GetThrusterLevel(th[0]), 0.5);
        EXPECT_EQ(ves.GetThrusterLevel(th[1]), 0.5);
    }
}

// Lookups by handle remember where they found a record: deleting records moves the others, and a
// deleted record's handle must find nothing, however often the handles were looked up before.
TEST_F(PropulsionTest, HandlesFindTheirOwnRecordsAfterOthersAreDeletedAndADeletedOneFindsNothing) {
    VESSEL& ves = v();
    constexpr int kCount = 40;
    std::vector<PROPELLANT_HANDLE> tanks;
    std::vector<THRUSTER_HANDLE> thrusters;
    for (int i = 0; i < kCount; ++i) {
        tanks.push_back(ves.CreatePropellantResource(i + 1.0));
        thrusters.push_back(
            ves.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 100.0 * (i + 1), tanks.back(), 3000));
    }
    auto lookAll = [&] {
        for (int i = 0; i < kCount; ++i) {
            if (!tanks[i]) continue;
            EXPECT_EQ(ves.GetPropellantMaxMass(tanks[i]), i + 1.0) << "tank " << i;
            EXPECT_EQ(ves.GetThrusterMax0(thrusters[i]), 100.0 * (i + 1)) << "thruster " << i;
        }
    };
    lookAll();
    lookAll();
    std::vector<std::pair<PROPELLANT_HANDLE, THRUSTER_HANDLE>> deleted;
    for (int i : {0, 7, 8, 39}) {
        deleted.emplace_back(tanks[i], thrusters[i]);
        ves.DelPropellantResource(tanks[i]);
        ASSERT_TRUE(ves.DelThruster(thrusters[i]));
    }
    lookAll();
    for (const auto& [tank, thruster] : deleted) {
        EXPECT_EQ(ves.GetPropellantMaxMass(tank), 0.0);
        EXPECT_EQ(ves.GetThrusterMax0(thruster), 0.0);
    }
}

// The air pass sums the forces of the thrusters it fired in that pass only: a thruster that stopped
// must add nothing, one that started must add its force, and one on an empty tank nothing.
TEST_F(PropulsionTest, EachFrameSumsTheForcesOfExactlyTheThrustersThatFireInIt) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(1e4);
    PROPELLANT_HANDLE empty = ves.CreatePropellantResource(10, 0);
    struct Engine {
        VECTOR3 pos, dir;
        double thrust;
        PROPELLANT_HANDLE from;
        THRUSTER_HANDLE h = nullptr;
    };
    std::vector<Engine> engines = {
        {_V(1, 0, 0), _V(0, 0, 1), 100, tank},   {_V(0, 2, 0), _V(1, 0, 0), 200, tank},
        {_V(0, 0, -3), _V(0, 1, 0), 300, tank},  {_V(-1, 1, 0), _V(0, 0, 1), 400, tank},
        {_V(2, 0, 1), _V(0, 0, -1), 500, empty}, {_V(0, -1, 2), _V(-1, 0, 0), 600, tank}};
    for (Engine& e : engines) e.h = ves.CreateThruster(e.pos, e.dir, e.thrust, e.from, 3000);
    const std::vector<std::vector<double>> frames = {
        {1, 0, 0.5, 0, 0, 0},     {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},  {1, 1, 1, 1, 1, 1},
        {0, 0, 0, 0.25, 1, 0.75}, {0, 0, 0, 0, 1, 0}, {0.5, 0, 0, 0, 0, 1}};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        VECTOR3 expected{};
        for (std::size_t i = 0; i < engines.size(); ++i) {
            ves.SetThrusterLevel(engines[i].h, frames[f][i]);
            if (engines[i].from == tank)
                expected += crossp(engines[i].pos, engines[i].dir * (frames[f][i] * engines[i].thrust));
        }
        t.step();
        VECTOR3 torque;
        ves.GetTorqueVector(torque);
        EXPECT_NEAR(torque.x, expected.x, 1e-9) << "frame " << f;
        EXPECT_NEAR(torque.y, expected.y, 1e-9) << "frame " << f;
        EXPECT_NEAR(torque.z, expected.z, 1e-9) << "frame " << f;
    }
}

// The propellant total is remembered between changes: every way a resource's mass, its capacity or
// the list of resources changes must show in the vessel's mass at once, though the mass was just
// asked for before the change.
TEST_F(PropulsionTest, TheMassFollowsEveryChangeOfThePropellantAtOnce) {
    VESSEL& ves = v();
    auto expectMass = [&](const char* after) {
        double sum = 0;
        for (DWORD i = 0; i < ves.GetPropellantCount(); ++i)
            sum += ves.GetPropellantMass(ves.GetPropellantHandleByIndex(i));
        EXPECT_EQ(ves.GetTotalPropellantMass(), sum) << after;
        EXPECT_EQ(ves.GetMass(), 1000 + sum) << after;
    };
    expectMass("no resources");
    PROPELLANT_HANDLE a = ves.CreatePropellantResource(500);
    expectMass("a new full resource");
    PROPELLANT_HANDLE b = ves.CreatePropellantResource(200, 50);
    expectMass("a new resource with a given mass");
    ves.SetPropellantMass(a, 300);
    expectMass("a mass set");
    ves.SetPropellantMaxMass(a, 100);
    expectMass("a capacity set below the mass");
    THRUSTER_HANDLE th = ves.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1e4, b, 3000);
    ves.SetThrusterLevel(th, 1);
    t.step();
    EXPECT_LT(ves.GetPropellantMass(b), 50);
    expectMass("a frame of burning");
    ves.DelPropellantResource(a);
    expectMass("a resource deleted");
    VESSELSTATUS2 st;
    ves.GetStatusEx(&st);
    VESSELSTATUS2::FUELSPEC fuel{0, 0.25};
    st.flag = VS_FUELLIST;
    st.nfuel = 1;
    st.fuel = &fuel;
    ves.DefSetStateEx(&st);
    EXPECT_EQ(ves.GetPropellantMass(b), 50);
    expectMass("a state record with a level");
    st.flag = VS_FUELRESET;
    ves.DefSetStateEx(&st);
    expectMass("a state record that empties the resources");
    ves.SetPropellantMass(b, 20);
    expectMass("a mass set again");
    ves.ClearPropellantResources();
    expectMass("every resource deleted");
}

// A level read from the scenario replaces the full tank the vessel made for itself.
TEST(PropellantLevels, AScenarioLevelShowsInTheMassOfTheVesselThatMadeItsTankFull) {
    orvex::testing::TestHost h;
    h.addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
    h.host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
    ASSERT_TRUE(h.load(vessels({{"C", "Craft", freeState(kFar, {}) + "  PRPLEVEL 0:0.25\n"}})));
    Craft& c = *h.vesselAs<Craft>("C");
    EXPECT_EQ(c.GetPropellantMass(c.tank), 125);
    EXPECT_EQ(c.GetMass(), 1125);
}

}  // namespace
}  // namespace orvex::physics_test

namespace orvex::physics_test {
namespace {

TEST_F(PropulsionTest, ScriptsSetTheControlInputsOfTheStandardGroups) {
    VESSEL& ves = v();
    PROPELLANT_HANDLE tank = ves.CreatePropellantResource(100);
    THRUSTER_HANDLE th = ves.CreateThruster(_V(0, 0, 0), _V(0, 0, 1), 1000, tank, 3000);
    ves.CreateThrusterGroup(&th, 1, THGROUP_MAIN);
    ASSERT_TRUE(
        t.runScript("local v = vessel.get_interface('V')\n"
                    "v:set_control_input(0, 1)\n"
                    "wait(1)\n"
                    "assert(math.abs(v:get_thrustergrouplevel(0) - 1) < 1e-12)\n"
                    "v:set_control_input(0, 0)\n"
                    "assert(v:get_altitude() > 1e9)\n"))
        << t.scriptError();
    EXPECT_EQ(ves.GetThrusterLevel(th), 0.0);
    // One second at 1000 N from 1100 kg.
    VECTOR3 vel;
    ves.GetGlobalVel(vel);
    EXPECT_NEAR(vel.z, 3000 * std::log(1100.0 / (1100.0 - 1000.0 / 3000.0)), 1e-6);
}

}  // namespace
}  // namespace orvex::physics_test
