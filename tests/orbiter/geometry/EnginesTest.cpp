// Main engines, booster gimbals, OMS engines, ET vents, control inputs and the RCS feed switch.
#include <gtest/gtest.h>

#include <cmath>

#include "AtlantisGeometry.h"
#include "PropulsionFixture.h"

namespace orbiter_test {
namespace {

// Checks the vessel's propulsion hardware against the host's own view of it: thruster positions,
// directions, thrust, specific impulse, feed and level. A test usually creates propellant first
// and engines second, because the thrusters are checked for the tank they draw from, and then
// calls a vessel operation and reads the thruster handles back. The later tests reach the engines
// through cockpit voltages or manual control levels, which take effect only when the simulation
// steps. Main engines are numbered from 1, with 0 meaning all, while boosters, OMS engines, vents
// and jets count from 0.
void ExpectVec(const VECTOR3& actual, const VECTOR3& expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

//! Directions come back from the host as unit vectors.
void ExpectDir(const VECTOR3& actual, const VECTOR3& expected) {
    // Normalising here lets callers pass a direction of another length, such as the vent's (0,
    // -0.121, 0.992), which is about 0.9994 long.
    ExpectVec(actual, unit(expected), 1e-12);
}

class EnginesTest : public PropulsionFixture {
  protected:
    // The base set-up must run before the load. Propellant and engines are left to the tests,
    // since some of them need a vessel that has no engines yet.
    void SetUp() override {
        PropulsionFixture::SetUp();
        ASSERT_NE(LoadWith(false), nullptr);
    }
    VECTOR3 Dir(THRUSTER_HANDLE th) const {
        VECTOR3 d;
        sts->GetThrusterDir(th, d);
        return d;
    }
    VECTOR3 Ref(THRUSTER_HANDLE th) const {
        VECTOR3 p;
        sts->GetThrusterRef(th, p);
        return p;
    }
    //! Lines written from the mark on that read exactly so.
    int LogCount(const std::string& line, std::size_t mark) const {
        // The mark is the log's size at an earlier moment, so lines written during loading are not
        // counted.
        return static_cast<int>(
            std::count(Log().begin() + static_cast<std::ptrdiff_t>(mark), Log().end(), line));
    }
    discsignals::DiscreteBundle* Bundle(const char* name, unsigned short lines) {
        return sts->GetBundleManager()->CreateBundle(name, lines);
    }
};

TEST_F(EnginesTest, MainEnginesAreBuiltOnceOnTheTankAndAimedThroughTheCentreOfGravity) {
    // The propellant has to exist before the engines, or the check of their resource against the
    // tank would have nothing to match.
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    const VECTOR3 ofs{0, 0, 1};
    sts->CreateMainEngines(ofs);
    const VECTOR3 positions[3] = {SSME_CENTER_POS, SSME_LEFT_POS, SSME_RIGHT_POS};
    for (unsigned short e = 1; e <= 3; ++e) {
        SCOPED_TRACE(e);
        THRUSTER_HANDLE th = sts->GetSSMEThruster(e);
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(Ref(th), positions[e - 1] + ofs);
        // The centre of gravity is the origin, so the aim is the negated position, offset
        // included, scaled to length one.
        ExpectDir(Dir(th), -(positions[e - 1] + ofs) / length(positions[e - 1] + ofs));
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), 2170732.15);
        EXPECT_NEAR(sts->GetThrusterIsp0(th), 4442.41245, 1e-6);
        // The second argument is the ambient pressure in pascals; near sea level the value drops
        // from about 4442 to 3560.
        EXPECT_NEAR(sts->GetThrusterIsp(th, 101400.0), 3559.81395, 1e-6);
        EXPECT_EQ(sts->GetThrusterResource(th), VesselPropulsionTestAccess::Tank(*sts));
    }
    EXPECT_EQ(FlamesWith("Orvex\\SSME_exhaust").size(), 3u);
    const DWORD thrusters = sts->GetThrusterCount();

    // A second configuration keeps the engines and vents and renews the three flames.
    sts->CreateMainEngines(_V(0, 0, 0));
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    const auto flames = FlamesWith("Orvex\\SSME_exhaust");
    ASSERT_EQ(flames.size(), 3u);
    // The flames are fetched again because the second call replaced them, and each must be tied to
    // the handle of its own engine, in engine order.
    for (unsigned short e = 1; e <= 3; ++e) EXPECT_EQ(flames[e - 1u]->spec.th, sts->GetSSMEThruster(e));
    EXPECT_DOUBLE_EQ(flames[0]->spec.lsize, 70.0);
    EXPECT_DOUBLE_EQ(flames[0]->spec.wsize, 3.0);
}

TEST_F(EnginesTest, ETVentsStayThreeAndFollowTheTank) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    const DWORD thrusters = sts->GetThrusterCount();
    // Thrusters and particle streams are both counted, so that a second call which added either
    // kind would show up.
    const std::size_t streams = Cockpit().streams.size();
    const VECTOR3 vents[3] = {ET_VENT_POS_1, ET_VENT_POS_2, ET_VENT_POS_3};
    for (int v = 0; v < 3; ++v) {
        THRUSTER_HANDLE th = sts->GetETVent(v);
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(Ref(th), vents[v]);
        ExpectDir(Dir(th), _V(0, -0.121, 0.992));
        // Zero maximum thrust means that a vent never pushes the vessel, whatever its level.
        EXPECT_EQ(sts->GetThrusterMax0(th), 0.0);
        EXPECT_EQ(sts->GetThrusterResource(th), VesselPropulsionTestAccess::Tank(*sts));
    }
    // Tank separation, then the orbiter-alone configuration: the same vents, now without a tank.
    VesselPropulsionTestAccess::DropTank(*sts);
    // The second call moves the existing vents by the new offset and takes away their feed, as the
    // dropped tank can no longer supply them.
    sts->CreateETVents(_V(0, 0.5, 0));
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    EXPECT_EQ(Cockpit().streams.size(), streams);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(Ref(sts->GetETVent(v)), vents[v] + _V(0, 0.5, 0));
        EXPECT_EQ(sts->GetThrusterResource(sts->GetETVent(v)), nullptr);
    }
    EXPECT_EQ(sts->GetETVent(3), nullptr);
}

TEST_F(EnginesTest, MissingEnginesLogOnceUntilACallSucceeds) {
    VesselPropulsionTestAccess::RearmMissingThrusterLog(*sts);  // the engine subsystems asked already
    // The mark is taken after the latch is re-armed, so the counts below start from a state in
    // which the next failure writes a line.
    const std::size_t mark = Log().size();
    EXPECT_FALSE(sts->SetSSMEDir(1, _V(0, 0, 1)));
    EXPECT_FALSE(sts->SetSSMEDir(2, _V(0, 0, 1)));
    EXPECT_EQ(LogCount("Atlantis::SetSSMEDir : No SSME handle ready", mark), 1);
    EXPECT_FALSE(sts->SetSSMEParams(0, 1, 2, 3));
    // A level can't be negative, so -1 tells a caller that there was no engine to read.
    EXPECT_EQ(sts->GetSSMEThrustLevel(0), -1.0);
    EXPECT_FALSE(sts->SetSSMEThrustLevel(3, 50));
    // The latch is shared: none of these wrote a line of its own.
    EXPECT_EQ(LogCount("Atlantis::SetSSMEParams : No SSME handle ready", mark), 0);
    EXPECT_EQ(LogCount("Atlantis::GetSSMEThrustLevel: No SSME handle ready", mark), 0);
    EXPECT_EQ(LogCount("Atlantis::SetSSMEThrustLevel : No SSME handle ready", mark), 0);

    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    EXPECT_TRUE(sts->SetSSMEThrustLevel(1, 50));  // a success re-arms the line
    // Only engine 2 loses its handle, by its number from 1; the success just above is what allows
    // the next failure to be logged.
    VesselPropulsionTestAccess::ForgetSSME(*sts, 2);
    EXPECT_FALSE(sts->SetSSMEDir(2, _V(0, 0, 1)));
    EXPECT_FALSE(sts->SetSSMEDir(2, _V(0, 0, 1)));
    // The total runs from the same mark: one line from the first pair of failures and one from
    // this pair, since the second call of each pair stays silent.
    EXPECT_EQ(LogCount("Atlantis::SetSSMEDir : No SSME handle ready", mark), 2);
    // Engine 4 does not exist. A number out of range is refused like a missing handle, with its
    // own message from the thrust level call.
    EXPECT_FALSE(sts->SetSSMEDir(4, _V(0, 0, 1)));
    EXPECT_FALSE(sts->SetSSMEThrustLevel(4, 10));
    EXPECT_TRUE(Logged("Atlantis::SetSSMEThrustLevel : Wrong MPS ID"));
    EXPECT_EQ(sts->GetSSMEThrustLevel(7), -1.0);
}

// Here the mean query is the first failure after re-arming, so it writes the line itself, and only
// once although it covers three engines.
TEST_F(EnginesTest, AMeanLevelWithNoEngineIsMinusOneAndOneLine) {
    VesselPropulsionTestAccess::RearmMissingThrusterLog(*sts);
    const std::size_t mark = Log().size();
    EXPECT_EQ(sts->GetSSMEThrustLevel(0), -1.0);
    EXPECT_EQ(LogCount("Atlantis::GetSSMEThrustLevel: No SSME handle ready", mark), 1);
}

TEST_F(EnginesTest, LevelsAreInPercentOf109AndEngineZeroMeansAll) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    // The host stores a fraction of full thrust, so 104.5 percent becomes 104.5 / 109, about
    // 0.9587, and reading it back multiplies by 109 again.
    EXPECT_TRUE(sts->SetSSMEThrustLevel(0, 104.5));
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_NEAR(sts->GetThrusterLevel(sts->GetSSMEThruster(e)), 104.5 / 109.0, 1e-12);
        EXPECT_NEAR(sts->GetSSMEThrustLevel(e), 104.5, 1e-9);
    }
    EXPECT_TRUE(sts->SetSSMEThrustLevel(2, 65));
    // Engine 0 reads as the mean of the three: (104.5 + 65 + 104.5) / 3 is about 91.33.
    EXPECT_NEAR(sts->GetSSMEThrustLevel(0), (104.5 + 65 + 104.5) / 3, 1e-9);
    // 200 / 109 is about 1.83, which is cut to 1 and therefore reads back as 109.
    EXPECT_TRUE(sts->SetSSMEThrustLevel(3, 200));  // the host keeps levels within 0..1
    EXPECT_NEAR(sts->GetSSMEThrustLevel(3), 109.0, 1e-9);

    // The arguments are vacuum thrust, vacuum impulse and sea-level impulse; the last one must
    // come back at 101400 Pa.
    EXPECT_TRUE(sts->SetSSMEParams(0, 2000000.0, 4400.0, 3500.0));
    for (unsigned short e = 1; e <= 3; ++e) {
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(sts->GetSSMEThruster(e)), 2000000.0);
        EXPECT_NEAR(sts->GetThrusterIsp(sts->GetSSMEThruster(e), 101400.0), 3500.0, 1e-9);
    }
    EXPECT_NEAR(sts->GetSSMEISP(), sts->GetThrusterIsp(sts->GetSSMEThruster(1)), 1e-12);
}

TEST_F(EnginesTest, GimbalAnglesAreClampedAndTurnTheNullDirection) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    std::array<VECTOR3, 3> null;
    // The null directions must be read before the first gimbal command, because the host
    // afterwards returns the turned ones.
    for (unsigned short e = 1; e <= 3; ++e) null[e - 1u] = Dir(sts->GetSSMEThruster(e));
    // Pitch is limited to 10.5 degrees and yaw to 8.5, so 12 and -9 arrive as 10.5 and -8.5.
    EXPECT_TRUE(sts->SetSSMEGimbalAngles(0, 12, -9));
    for (unsigned short e = 1; e <= 3; ++e)
        ExpectDir(Dir(sts->GetSSMEThruster(e)), GimbalThrustDir(null[e - 1u], 10.5, -8.5));
    // Angles count from the null direction and do not add to the last command: engine 2 ends at -3
    // and 4, while engine 1 keeps its earlier turn.
    EXPECT_TRUE(sts->SetSSMEGimbalAngles(2, -3, 4));
    ExpectDir(Dir(sts->GetSSMEThruster(2)), GimbalThrustDir(null[1], -3, 4));
    ExpectDir(Dir(sts->GetSSMEThruster(1)), GimbalThrustDir(null[0], 10.5, -8.5));
    EXPECT_FALSE(sts->SetSSMEGimbalAngles(4, 0, 0));
}

// The engines keep the turn of the last yaw they were given, for the next engine of the same yaw; a
// turn kept for another yaw would aim that engine along the old one.
TEST_F(EnginesTest, EachEngineTurnsByItsOwnYawWhenTheYawsRepeatOrChange) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    std::array<VECTOR3, 3> null;
    for (unsigned short e = 1; e <= 3; ++e) null[e - 1u] = Dir(sts->GetSSMEThruster(e));
    // The list first gives one yaw to three engines in a row, then changes it at each step from 4
    // to -3 and back to 4. It ends with 0.0 and -0.0, which compare equal and must aim alike.
    const struct {
        unsigned short engine;
        double pitch_deg, yaw_deg;
    } commands[] = {{1, 2.0, -3.0}, {2, 1.0, -3.0}, {3, -1.0, -3.0}, {1, 2.0, 4.0}, {2, 2.0, -3.0},
                    {3, 2.0, 4.0},  {1, 0.5, 0.0},  {2, 0.5, -0.0},  {3, 0.5, 0.0}, {1, 0.5, 0.0}};
    for (const auto& c : commands) {
        SCOPED_TRACE(testing::Message() << c.engine << " " << c.pitch_deg << " " << c.yaw_deg);
        ASSERT_TRUE(sts->SetSSMEGimbalAngles(c.engine, c.pitch_deg, c.yaw_deg));
        ExpectDir(Dir(sts->GetSSMEThruster(c.engine)),
                  GimbalThrustDir(null[c.engine - 1u], c.pitch_deg, c.yaw_deg));
    }
}

TEST_F(EnginesTest, ThrustAnglesWeighTheNullDirectionsByLevel) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    // The outputs start at 99 so that the zeros below prove they were written and not just left
    // alone.
    double pitch = 99, yaw = 99;
    sts->CalcSSMEThrustAngles(pitch, yaw);  // engines off: no thrust line, no division by zero
    EXPECT_EQ(pitch, 0.0);
    EXPECT_EQ(yaw, 0.0);
    EXPECT_EQ(sts->CalcNetSSMEThrust(), 0.0);

    sts->SetSSMEThrustLevel(0, 100);
    sts->SetSSMEGimbalAngles(0, 5, 5);  // gimballed directions do not enter
    VECTOR3 s{0, 0, 0};
    // Each engine adds the unit vector from its position to the centre of gravity, weighted by its
    // level of 100 / 109. With equal levels that factor cancels in the ratios below.
    for (unsigned short e = 1; e <= 3; ++e) {
        VECTOR3 p = Ref(sts->GetSSMEThruster(e));
        s += -p / length(p) * (100.0 / 109.0);
    }
    sts->CalcSSMEThrustAngles(pitch, yaw);
    EXPECT_NEAR(pitch, std::asin(s.y / s.z) * DEG, 1e-9);
    EXPECT_NEAR(yaw, std::asin(s.x / s.z) * DEG, 1e-9);
    EXPECT_LT(pitch, 0.0);  // the engines sit above and behind the centre of gravity

    // The forces are added as vectors before the length is taken, since engines that point apart
    // partly cancel and a sum of their magnitudes would be larger.
    VECTOR3 sum{0, 0, 0};
    for (unsigned short e = 1; e <= 3; ++e) {
        VECTOR3 f, t;
        sts->GetThrusterMoment(sts->GetSSMEThruster(e), f, t);
        sum += f;
    }
    EXPECT_GT(length(sum), 0.0);
    EXPECT_NEAR(sts->CalcNetSSMEThrust(), length(sum), 1e-6);
}

TEST_F(EnginesTest, AFailedEngineLosesItsFeedAndAnUnknownIndexFailsNothing) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    sts->CreateMainEngines(_V(0, 0, 0));
    // Failure indices count from 0, so index 1 cuts the feed of engine number 2 and leaves engine
    // number 1 supplied.
    VesselPropulsionTestAccess::ArmEngineFailure(*sts, 1);
    sts->FailSSME(1);
    EXPECT_EQ(sts->GetThrusterResource(sts->GetSSMEThruster(2)), nullptr);
    EXPECT_NE(sts->GetThrusterResource(sts->GetSSMEThruster(1)), nullptr);
    EXPECT_FALSE(VesselPropulsionTestAccess::EngineFailureArmed(*sts));

    // An index just below, just above or far beyond the range 0 to 2 must still disarm the
    // failure, so that it is not left pending, and must touch no engine.
    for (int index : {-1, 3, 1000}) {
        VesselPropulsionTestAccess::ArmEngineFailure(*sts, index);
        sts->FailSSME(index);
        EXPECT_FALSE(VesselPropulsionTestAccess::EngineFailureArmed(*sts));
        EXPECT_TRUE(LoggedContaining("(Atlantis::FailSSME) No main engine " + std::to_string(index)));
    }
    EXPECT_NE(sts->GetThrusterResource(sts->GetSSMEThruster(1)), nullptr);
    EXPECT_NE(sts->GetThrusterResource(sts->GetSSMEThruster(3)), nullptr);
}

TEST_F(EnginesTest, BoostersAimThroughTheCentreOfGravityOnlyWhileBurningAndGimbalFiveDegrees) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, true);
    VesselPropulsionTestAccess::CreateBoosters(*sts);
    // The stack status alone decides whether the boosters are aimed; the same call is repeated
    // below with the pad stack.
    VesselPropulsionTestAccess::SetStackStatus(*sts, Atlantis::STACK_ET);
    sts->AimEnginesThroughCoG();
    ExpectDir(Dir(sts->GetSRBThruster(0)), _V(0, 0, 1));  // tank stack: boosters left alone

    VesselPropulsionTestAccess::SetStackStatus(*sts, Atlantis::STACK_PAD);
    sts->AimEnginesThroughCoG();
    const VECTOR3 p = Ref(sts->GetSRBThruster(1));
    // The x part is left out, so a booster aims at the centre of gravity only within the vertical
    // plane and its thrust gains no sideways part. The length is taken from y and z alone to keep
    // a unit vector.
    const VECTOR3 null = _V(0, -p.y, -p.z) / std::sqrt(p.y * p.y + p.z * p.z);
    ExpectDir(Dir(sts->GetSRBThruster(1)), null);
    // The pitch of 7 is cut to 5 while the yaw of -2 lies within the limit and passes unchanged.
    sts->SetSRBGimbalAngles(1, 7, -2);
    ExpectDir(Dir(sts->GetSRBThruster(1)), GimbalThrustDir(null, 5, -2));
    sts->SetSRBGimbalAngles(2, 1, 1);  // no third booster: nothing changes
    ExpectDir(Dir(sts->GetSRBThruster(1)), GimbalThrustDir(null, 5, -2));
}

TEST_F(EnginesTest, OMSEnginesAreBuiltOnce) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, false);
    const DWORD before = sts->GetThrusterCount();
    EXPECT_TRUE(sts->CreateOMSEngines());
    // The second call reports false and builds nothing, which the thruster count at the end
    // confirms with exactly two more than before.
    EXPECT_FALSE(sts->CreateOMSEngines());
    const VECTOR3 pos[2] = {OMS_LEFT_POS, OMS_RIGHT_POS};
    const VECTOR3 dir[2] = {OMS_LEFT_DIR, OMS_RIGHT_DIR};
    for (int e = 0; e < 2; ++e) {
        THRUSTER_HANDLE th = sts->GetOMSThruster(e);
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(Ref(th), pos[e]);
        ExpectDir(Dir(th), dir[e]);
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), 26700.0);
        EXPECT_NEAR(sts->GetThrusterIsp0(th), 3098.9014, 1e-9);
        // At sea-level pressure the impulse is three quarters of the vacuum value: 3098.9014 x
        // 0.75 = 2324.17605.
        EXPECT_NEAR(sts->GetThrusterIsp(th, 101400.0), 2324.17605, 1e-9);
    }
    EXPECT_EQ(sts->GetThrusterCount(), before + 2);
}

TEST_F(EnginesTest, OMSEnginesFollowTheirCockpitLinesEachFrame) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, false);
    sts->CreateOMSEngines();
    THRUSTER_HANDLE left = sts->GetOMSThruster(0);
    THRUSTER_HANDLE right = sts->GetOMSThruster(1);
    discsignals::DiscreteBundle* loms = Bundle("LOMS", 5);
    discsignals::DiscreteBundle* roms = Bundle("ROMS", 5);
    roms->SetVoltage(1, 0.0f);  // panel C3's arm lever starts at ARM/PRESS
    struct Case {
        float arm0, arm1, fire, pitch, yaw;
        double enableTank_kg;
        bool fed;
        double level;
    } const cases[] = {
        {0, 0, 0, 0, 0, 21, false, 0},  // nothing armed
        {5, 0, 5, 0, 0, 21, true, 1},   // either arm line feeds the engine
        {0, 5, 0, 0, 0, 21, true, 0},  {4.7f, 0, 4.7f, 0, 0, 21, false, 0},  // a line counts only above 4.7 V
        {5, 5, 5, 0, 0, 0, false, 1},  // an empty enable tank cuts the feed, not the command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.arm0 << " " << c.arm1 << " " << c.fire << " " << c.enableTank_kg);
        // The enable tank is set for each case, so that the feed depends on this case's arm lines
        // and mass and on nothing left from the case before.
        sts->SetPropellantMass(VesselPropulsionTestAccess::OMSEnable(*sts, 0), c.enableTank_kg);
        loms->SetVoltage(0, c.arm0);
        loms->SetVoltage(1, c.arm1);
        loms->SetVoltage(2, c.fire);
        // The voltages reach the engine only during a step, so the checks have to follow it.
        test->step();
        EXPECT_EQ(sts->GetThrusterResource(left) != nullptr, c.fed);
        if (c.fed) {
            EXPECT_EQ(sts->GetThrusterResource(left), sts->GetOMSPropellantResource());
        }
        // The level follows the command even without a feed: in the last case it is 1 while the
        // resource is null.
        EXPECT_EQ(sts->GetThrusterLevel(left), c.level);
        // The right engine listens to its own bundle only.
        EXPECT_EQ(sts->GetThrusterResource(right), nullptr);
        EXPECT_EQ(sts->GetThrusterLevel(right), 0.0);
    }

    // Gimbal: volts x 6 deg pitch and x 7 deg yaw, within the strict limits.
    roms->SetVoltage(3, 0.5f);
    // Half a volt gives 0.5 x 6 = 3 degrees of pitch, and this line gives -0.5 x 7 = -3.5 degrees
    // of yaw.
    roms->SetVoltage(4, -0.5f);
    test->step();
    VECTOR3 expected;
    // The call also stores its result in expected, which is used again below to show that the
    // engine did not move.
    ExpectDir(Dir(right), CalcOMSThrustDir(expected, 1, 3.0, -3.5));
    EXPECT_TRUE(LoggedContaining("OMS DIR: 1 "));
    roms->SetVoltage(3, 1.0f);  // 6 deg is not below the limit: the engine stays where it was
    test->step();
    ExpectDir(Dir(right), expected);
    ExpectDir(Dir(left), OMS_LEFT_DIR);
}

TEST_F(EnginesTest, OMSGimbalIsStrictlyLimited) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, false);
    sts->CreateOMSEngines();
    THRUSTER_HANDLE th = sts->GetOMSThruster(0);
    struct Case {
        double pitch, yaw;
        // A command is taken only if both angles are strictly inside 6 and 7 degrees. One angle on
        // the limit rejects the whole command instead of being clamped as for the main engines.
        bool moves;
    } const cases[] = {
        {5.99, 6.99, true}, {6, 0, false}, {0, 7, false}, {-6.5, 0, false}, {-5.9, -6.9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw);
        // Starting each case from the null direction makes a rejected command visible as no
        // change, not as the direction left by an earlier case.
        sts->SetThrusterDir(th, OMS_LEFT_DIR);
        sts->SetOMSGimbal(0, c.pitch, c.yaw);
        VECTOR3 expected = OMS_LEFT_DIR;
        if (c.moves) CalcOMSThrustDir(expected, 0, c.pitch, c.yaw);
        ExpectDir(Dir(th), expected);
    }
    const std::size_t before = Log().size();
    sts->SetOMSGimbal(2, 1, 1);  // no such engine
    EXPECT_EQ(Log().size(), before);
}

TEST_F(EnginesTest, FeedSwitchSendsOddJetsToOMSAndEvenJetsToTheFirstRCSTank) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, false);
    sts->CreateRCSThrusters(_V(0, 0, 0));
    const int lists[][6] = {{0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}};
    // Cutting the feed of jets 0 to 11 first gives a known start, so a resource found later must
    // come from EnableThrusters.
    for (const auto& list : lists) sts->DisableThrusters(list, 6);
    for (int j = 0; j < 12; ++j) EXPECT_EQ(sts->GetThrusterResource(sts->GetRCSJet(j)), nullptr) << j;
    const int pairs[][2] = {{0, 2}, {4, 6}, {1, 3}, {5, 7}};
    for (const auto& pair : pairs) sts->EnableThrusters(pair, 2);
    for (int j : {0, 2, 4, 6})
        EXPECT_EQ(sts->GetThrusterResource(sts->GetRCSJet(j)), sts->GetRCSPropellantResource(0));
    for (int j : {1, 3, 5, 7})
        EXPECT_EQ(sts->GetThrusterResource(sts->GetRCSJet(j)), sts->GetOMSPropellantResource());
    // These four jets were disabled but are in none of the pairs, so they must stay without a
    // feed.
    for (int j : {8, 9, 10, 11}) EXPECT_EQ(sts->GetThrusterResource(sts->GetRCSJet(j)), nullptr);
    const int outside[] = {-1, 28, 99};
    sts->EnableThrusters(outside, 3);  // indices beyond the table are skipped
    // A null list is passed with a count of 4, so the pointer has to be checked before the count
    // is used.
    sts->EnableThrusters(nullptr, 4);
}

TEST_F(EnginesTest, ControlInputsBecomeGroupLevelsWithoutForce) {
    VesselPropulsionTestAccess::CreatePropellant(*sts, false);
    const DWORD before = sts->GetThrusterCount();
    sts->CreateControlInputThrusters();
    const DWORD thrusters = sts->GetThrusterCount();
    sts->CreateControlInputThrusters();
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    // The second creation call added nothing, so the difference is the number of control inputs
    // themselves.
    EXPECT_EQ(thrusters - before, static_cast<DWORD>(Atlantis::CONTROL_INPUT_COUNT));

    const THGROUP_TYPE groups[] = {THGROUP_MAIN,          THGROUP_ATT_PITCHUP,  THGROUP_ATT_PITCHDOWN,
                                   THGROUP_ATT_YAWLEFT,   THGROUP_ATT_YAWRIGHT, THGROUP_ATT_BANKLEFT,
                                   THGROUP_ATT_BANKRIGHT, THGROUP_ATT_RIGHT,    THGROUP_ATT_LEFT,
                                   THGROUP_ATT_UP,        THGROUP_ATT_DOWN,     THGROUP_ATT_FORWARD,
                                   THGROUP_ATT_BACK};
    for (THGROUP_TYPE g : groups) {
        SCOPED_TRACE(g);
        ASSERT_EQ(sts->GetGroupThrusterCount(g), 1u);
        // With no thrust of its own, the thruster only carries a level from the pilot's input to
        // the code that reads the group.
        EXPECT_EQ(sts->GetThrusterMax0(sts->GetGroupThruster(g, 0)), 0.0);
    }
    EXPECT_EQ(sts->GetGroupThrusterCount(THGROUP_RETRO), 0u);
    EXPECT_EQ(sts->GetGroupThrusterCount(THGROUP_HOVER), 0u);

    sts->SetManualControlLevel(THGROUP_ATT_PITCHUP, 0.6);
    sts->SetManualControlLevel(THGROUP_ATT_LEFT, 1.0);
    test->step(2);
    EXPECT_NEAR(sts->GetThrusterGroupLevel(THGROUP_ATT_PITCHUP), 0.6, 1e-12);
    EXPECT_NEAR(sts->GetThrusterGroupLevel(THGROUP_ATT_LEFT), 1.0, 1e-12);
    EXPECT_EQ(sts->GetThrusterGroupLevel(THGROUP_ATT_PITCHDOWN), 0.0);
    VECTOR3 thrust;
    // The host reports false when no thrust acts, which holds here although two groups stand at
    // 0.6 and 1.
    EXPECT_FALSE(sts->GetThrustVector(thrust));
}

}  // namespace
}  // namespace orbiter_test
