// The orbiter's post-step: the launch-stack state machine from the pad to the orbiter alone, the gear,
// the touchdown and drag-chute timeline, the speedbrake, the payload-bay cameras, the caption and the
// plasma glow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AtlantisGeometry.h"
#include "StackStateFixture.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace orbiter_test {
namespace {

// Drives the orbiter frame by frame through its post-step and compares what it leaves behind: its
// state, recorded events, log lines, sound plays and the host's record of forces and vessels.
// LoadStatus picks the configuration by number, 0 for the pad, 1 with boosters, 2 with the tank, 3
// for the orbiter alone, and extra scenario lines set the flight condition or the MET. Inputs
// given between frames, such as panel lines, thrust levels or requests, mostly show their result
// after the next Step or RunFor. Tests that loop over cases call Restart before each load, so
// settings, panel lines and hand-made vessels have to be given again after it. RolloutTest builds
// on the same fixture to begin with a moving orbiter on the runway.
class PostStepTest : public StackStateFixture {};

// ---- the launch stack ----

TEST_F(PostStepTest, ThePadIsLeftOnlyStrictlyAboveTheIgnitionLevel) {
    // The level is in percent and the comparison is strict: exactly 0.05 leaves the stack on the
    // pad, 0.0500001 ignites it.
    struct Case {
        double level_pct;
        bool ignites;
    } const cases[] = {{0.0, false}, {0.05, false}, {0.0500001, true}, {100.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level_pct);
        Restart();
        host->settings.soundEnabled = true;
        ASSERT_NE(LoadStatus(0), nullptr);
        Step();
        ASSERT_TRUE(sts->SetSSMEThrustLevel(0, c.level_pct));
        // The pad step is called directly with a time of 10 s, so the expected booster ignition
        // time is exactly 10 + 6.6 = 16.6 s, whatever time the frame before it had reached.
        StackStateTestAccess::StepOnPad(*sts, 10.0);
        EXPECT_EQ(sts->GetStackStatus(), c.ignites ? Atlantis::STACK_SRB : Atlantis::STACK_PAD);
        EXPECT_EQ(Recorded("STATUS", "SSME_IGNITION"), c.ignites ? 1 : 0);
        EXPECT_EQ(SoundPlays(Atlantis::WAVE_SSME_IGNITION), c.ignites ? 1 : 0);
        if (c.ignites) {
            EXPECT_DOUBLE_EQ(sts->GetSRBIgnitionTime(), 10.0 + 6.6);
        }
        // A full tank vents on the pad; the vents close as the engines light.
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(sts->GetThrusterLevel(sts->GetETVent(v)), c.ignites ? 0.0 : 1.0);
    }
}

// Both cases start at MET 123 s and look twice. After 2 s, near MET 125 s, the clock has separated
// the boosters in the free run, while the replayed run still holds them. After one more second the
// replayed event at 2.5 s has passed as well, so both runs must have reached the same end state.
TEST_F(PostStepTest, BoostersSeparateByTheClockOnlyOutsidePlayback) {
    struct Case {
        bool playback;
        int statusAt125s;
    } const cases[] = {{false, Atlantis::STACK_ET}, {true, Atlantis::STACK_SRB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playback);
        Restart();
        ASSERT_NE(LoadStatus(1, FreeAt(40000.0, 1200.0) + METFrom(123.0)), nullptr);
        // A recorded run separates when its "JET" event comes back, here at 2.5 s (MET 125.5 s).
        if (c.playback) Replay("2.5\tAtlantis\tJET\tSRB\n30\tAtlantis\tGEAR\tUP\n");
        RunFor(2.0);
        // Shows that the clock's separation time had come in the replayed run too; without this,
        // boosters still attached there could simply mean that it was too early.
        ASSERT_GT(sts->GetMET(), 124.9);
        EXPECT_EQ(sts->GetStackStatus(), c.statusAt125s);
        RunFor(1.0);
        EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
        EXPECT_FALSE(sts->SeparationRequested());
        // The separation is recorded once whether the clock or the replayed event caused it.
        EXPECT_EQ(Recorded("JET", "SRB"), 1);
        EXPECT_EQ(sts->GetGPCMajorMode(), 103);
        // The stack carried no booster vessels: there are none to let go.
        EXPECT_EQ(host->vesselByName("Atlantis-LSRB"), nullptr);
        EXPECT_EQ(host->vesselByName("Atlantis-RSRB"), nullptr);
    }
}

TEST_F(PostStepTest, BoostersBurnAlongTheirCurveAndRequestTheBoosterBurnMode) {
    host->settings.soundEnabled = true;
    ASSERT_NE(LoadStatus(1, FreeAt(3000.0, 300.0) + METFrom(20.0)), nullptr);
    Step(2);  // the mode requested in one post-step is entered in the next pre-step
    EXPECT_EQ(sts->GetGPCMajorMode(), 102);
    EXPECT_EQ(SoundPlays(Atlantis::WAVE_SSME_SUSTAIN), 1);  // looped, started once
    const PROPELLANT_HANDLE srb = sts->GetSRBPropellantResource();
    // At MET 20 s the curve gives full thrust (within its jitter) and 79.5 % of the propellant.
    EXPECT_NEAR(sts->GetThrusterLevel(sts->GetSRBThruster(0)), 1.0, 0.011);
    // Compared exactly although the level carries a jitter: both boosters get the same jittered
    // value in a frame. A separate draw for each would fail here and would also make the stack
    // push unevenly.
    EXPECT_EQ(sts->GetThrusterLevel(sts->GetSRBThruster(1)), sts->GetThrusterLevel(sts->GetSRBThruster(0)));
    EXPECT_NEAR(sts->GetPropellantMass(srb) / sts->GetPropellantMaxMass(srb), 0.795, 0.001);
}

// The run covers MET 158 s to about 164 s, with the burn-out at 160 s. The boosters then stay
// empty for some 4 s of further frames, which is what shows that the message isn't repeated. The
// replayed separation lies at 100 s, far beyond the run.
TEST_F(PostStepTest, BurnOutIsLoggedOnceWhileTheBoostersStayEmpty) {
    ASSERT_NE(LoadStatus(1, FreeAt(40000.0, 1500.0) + METFrom(158.0)), nullptr);
    // In playback nothing separates the boosters before their event, so they burn out.
    Replay("100\tAtlantis\tJET\tSRB\n");
    RunFor(6.0);
    ASSERT_EQ(sts->GetStackStatus(), Atlantis::STACK_SRB);
    EXPECT_EQ(test->logCount("QL_Atlantis: CRITICAL ERROR! SRB BURN OUT AT "), 1);
    for (const std::string& line : Log())
        if (line.rfind("QL_Atlantis: CRITICAL ERROR! SRB BURN OUT AT ", 0) == 0) {
            // The logged text carries its own line break, so the comparison is with the raw entry
            // and not a trimmed one.
            EXPECT_EQ(line.back(), '\n');
            // 45 is the length of the message up to and including the space after "AT", so the
            // substring starts at the burn-out time; std::stod stops by itself at the first
            // character that isn't part of the number.
            EXPECT_NEAR(std::stod(line.substr(45)), 160.0, 0.05);
        }
    // Past the end of the curve neither thrust nor propellant goes below zero.
    EXPECT_EQ(sts->GetThrusterLevel(sts->GetSRBThruster(0)), 0.0);
    EXPECT_EQ(sts->GetPropellantMass(sts->GetSRBPropellantResource()), 0.0);
}

// The hold-down is one force that has to balance the engines' summed thrust in y and z and their
// summed pitch torque. The test adds up both from the thrusters' own moments and requires the
// opposite from that force.
TEST_F(PostStepTest, HoldDownCancelsEveryLitEngine) {
    ASSERT_NE(LoadStatus(1), nullptr);
    Step();
    // The frame before may have left forces of its own in the list; clearing it lets the size
    // check below count what ApplyHoldDownForce adds and nothing else.
    Physics().userForces.clear();
    ASSERT_TRUE(sts->SetSSMEThrustLevel(0, 104.0));
    // Gimballed engines pitch the stack; the hold-down holds that too.
    ASSERT_TRUE(sts->SetSSMEGimbalAngles(1, 6.0, 0.0));
    ASSERT_TRUE(sts->SetSSMEGimbalAngles(3, -3.0, 2.0));
    sts->SetSRBGimbalAngles(0, 2.0, 0.0);
    for (int b = 0; b < 2; ++b) sts->SetThrusterLevel(sts->GetSRBThruster(b), 0.9);
    VECTOR3 thrust{0, 0, 0};
    double pitchTorque = 0.0;
    std::vector<THRUSTER_HANDLE> engines = {sts->GetSRBThruster(0), sts->GetSRBThruster(1)};
    for (unsigned short e = 1; e <= 3; ++e) engines.push_back(sts->GetSSMEThruster(e));
    for (THRUSTER_HANDLE th : engines) {
        VECTOR3 F, T;
        sts->GetThrusterMoment(th, F, T);
        thrust += F;
        pitchTorque += T.x;
    }
    // Guards against an empty success: with unlit engines a zero force would satisfy the balance
    // checks below.
    ASSERT_GT(thrust.z, 2.5e7);
    sts->ApplyHoldDownForce();
    ASSERT_EQ(Physics().userForces.size(), 1u);
    const auto& hold = Physics().userForces[0];
    EXPECT_EQ(hold.F.x, 0.0);
    EXPECT_NEAR(hold.F.y + thrust.y, 0.0, 1e-6 * thrust.z);
    // The tolerance is relative to the thrust, since rounding grows with the size of the forces;
    // at 2.5e7 N it allows 25 N.
    EXPECT_NEAR(hold.F.z + thrust.z, 0.0, 1e-6 * thrust.z);
    EXPECT_EQ(hold.r.x, 0.0);
    EXPECT_EQ(hold.r.y, 0.0);
    // The force acts at a point on the z axis, so its pitch torque comes from its y part times the
    // distance along z. That is why the engines were gimballed above: they give the force a y part
    // and the stack a torque to hold.
    EXPECT_NEAR(crossp(hold.r, hold.F).x + pitchTorque, 0.0, 1e-6 * thrust.z);
}

TEST_F(PostStepTest, TankSeparatesOnRequestWithTheEnginesCut) {
    ASSERT_NE(LoadStatus(2), nullptr);
    Step();
    // The engines run before the request so that the zero levels at the end show a cut and not
    // engines that were never lit.
    ASSERT_TRUE(sts->SetSSMEThrustLevel(0, 65.0));
    // The request by itself separates nothing; the following frame carries it out and clears it,
    // which keeps a later frame from acting on it again.
    sts->RequestSeparation();
    Step();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_FALSE(sts->SeparationRequested());
    EXPECT_EQ(Recorded("JET", "ET"), 1);
    EXPECT_NE(host->vesselByName("Atlantis-ET"), nullptr);
    for (unsigned short e = 1; e <= 3; ++e) EXPECT_EQ(sts->GetThrusterLevel(sts->GetSSMEThruster(e)), 0.0);
}

TEST_F(PostStepTest, AnArmedEngineFailureCutsItsEngineAtItsMET) {
    // The scenario line counts engines from 0 while GetSSMEThruster counts from 1, so failure 2
    // hits thruster 3. It is due at MET 201 s: not yet after the first frame from 200 s, but
    // passed after 1.1 s more.
    ASSERT_NE(LoadStatus(2, METFrom(200.0) + "  ENGINE FAIL 2 201\n"), nullptr);
    Step();
    ASSERT_NE(sts->GetThrusterResource(sts->GetSSMEThruster(3)), nullptr);
    RunFor(1.1);
    // The failure takes the engine's propellant resource away instead of lowering its level, so a
    // later throttle command can't light it again; engine 1 keeps its supply.
    EXPECT_EQ(sts->GetThrusterResource(sts->GetSSMEThruster(3)), nullptr);
    EXPECT_NE(sts->GetThrusterResource(sts->GetSSMEThruster(1)), nullptr);
}

// ---- the orbiter alone ----

TEST_F(PostStepTest, GearArmsBelowTwoThousandFeetAndLowersBelowThreeHundredOnlyWhenArmed) {
    // The heights are 2000 ft = 609.6 m and 300 ft = 91.4 m. At 300 m the gear arms but stays up,
    // at 1000 m it does neither, and at 50 m it lowers if it was armed before. Coming into being
    // at 50 m unarmed does not arm it, so a scenario begun that low keeps its gear up.
    struct Case {
        double altitude_m;
        bool armedBefore;
        bool armedAfter;
        int action;
    } const cases[] = {
        {50.0, false, false, AnimState::CLOSED},  // begun below the lowering height: never armed
        {50.0, true, true, AnimState::OPENING},
        {300.0, false, true, AnimState::CLOSED},
        {1000.0, false, false, AnimState::CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude_m);
        SCOPED_TRACE(c.armedBefore);
        Restart();
        ASSERT_NE(LoadStatus(3, FreeAt(c.altitude_m)), nullptr);
        if (c.armedBefore) sts->ArmGear();
        Step(2);
        EXPECT_EQ(sts->IsGearArmed(), c.armedAfter);
        EXPECT_EQ(sts->GetGear().action, c.action);
        EXPECT_EQ(Recorded("GEAR", "DOWN"), c.action == AnimState::OPENING ? 1 : 0);
    }
}

TEST_F(PostStepTest, GearTravelsInThreeAndAThirdSecondsThenStandsOnItsWheels) {
    ASSERT_NE(LoadStatus(3, "  STATUS Landed Earth\n  POS -80.6945 28.6323\n  HEADING 150\n"), nullptr);
    Step();
    VECTOR3 nose, left, right;
    sts->GetTouchdownPoints(nose, left, right);
    EXPECT_EQ(nose.y, -2.5);
    sts->ArmGear();
    Step();
    ASSERT_EQ(sts->GetGear().action, AnimState::OPENING);
    RunFor(3.2);
    EXPECT_EQ(sts->GetGear().action, AnimState::OPENING);
    // The gear moves 0.3 of its travel per second, 1 / 0.3 = 3.33 s in full. After the 3.2 s run
    // and the frame that started it the position is about 0.966, just short of the end; the next
    // 0.2 s carries it over, where it is held at exactly 1.
    EXPECT_NEAR(sts->GetGear().pos, 0.3 * 3.22, 0.02);
    RunFor(0.2);
    EXPECT_EQ(sts->GetGear().action, AnimState::OPEN);
    EXPECT_EQ(sts->GetGear().pos, 1.0);
    sts->GetTouchdownPoints(nose, left, right);
    EXPECT_EQ(nose.y, -3.8);
    EXPECT_EQ(left.x, -3.96);
    // Raising is recorded at the call itself, before any frame runs, while the travel back takes
    // frames and so needs the RunUntil below.
    sts->RaiseGear();
    EXPECT_EQ(Recorded("GEAR", "UP"), 1);
    ASSERT_TRUE(RunUntil([&] { return sts->GetGear().action == AnimState::CLOSED; }, 3.5));
    EXPECT_EQ(sts->GetGear().pos, 0.0);
    sts->GetTouchdownPoints(nose, left, right);
    EXPECT_EQ(nose.y, -2.5);
    // Armed and this low, a raised gear comes straight back down.
    Step();
    EXPECT_EQ(sts->GetGear().action, AnimState::OPENING);
}

TEST_F(PostStepTest, ControlSurfacesFollowHydraulicPressure) {
    // APU 1 stopped with its pressure bleeding off: above 2800 psi for one second.
    ASSERT_NE(LoadStatus(3, FreeAt(5000.0) + "APU1_HydPress 3000\n"), nullptr);
    Step();
    ASSERT_TRUE(sts->HasHydraulicPressure());
    EXPECT_TRUE(sts->ControlSurfacesExist());
    EXPECT_EQ(Physics().ctrlSurfaces.size(), 5u);
    ASSERT_TRUE(RunUntil([&] { return !sts->HasHydraulicPressure(); }, 5.0));
    // Losing the pressure and removing the surfaces need not fall in the same frame, so one more
    // frame runs before the surfaces are checked.
    Step();
    EXPECT_FALSE(sts->ControlSurfacesExist());
    EXPECT_TRUE(Physics().ctrlSurfaces.empty());
}

// The orbital case moves at about 7.67 km/s, the runway case stands still; both start fully open
// and are told to close to 0. Only the fast one gets there, the other stops at 0.15.
TEST_F(PostStepTest, SpeedbrakeClosesOnlyToFifteenPercentBelowMachTen) {
    struct Case {
        const char* where;
        std::string lines;
        double closedAt;
    } const cases[] = {
        {"on the runway", "  STATUS Landed Earth\n  POS -80.6945 28.6323\n  HEADING 150\n", 0.15},
        {"in orbit", "  STATUS Orbiting Earth\n  RPOS 6771000 0 0\n  RVEL 0 3620.3 6764.8\n", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Restart();
        ASSERT_NE(LoadStatus(3, c.lines + "  SPEEDBRAKE 1 1.0 1.0\n"), nullptr);
        Step();
        ASSERT_EQ(sts->GetSpeedbrakeState(), AnimState::OPEN);
        sts->SetSpeedbrake(0.0);
        EXPECT_EQ(Recorded("SPEEDBRAKE", "CLOSE"), 1);
        // 0.20284 per second: 4.2 s from fully open to 15 %.
        RunFor(2.0);
        EXPECT_NEAR(sts->GetSpeedbrakePosition(), 1.0 - 0.20284 * 2.0, 0.005);
        // 6 s in total is enough for both cases: 0.85 / 0.20284 = 4.2 s down to 15 % and 1 /
        // 0.20284 = 4.9 s down to 0. The state reads CLOSED at either end position.
        RunFor(4.0);
        EXPECT_NEAR(sts->GetSpeedbrakePosition(), c.closedAt, 1e-12);
        EXPECT_EQ(sts->GetSpeedbrakeState(), AnimState::CLOSED);
    }
}

//! The orbiter rolling out on the runway from a touchdown at a speed, gear down.
class RolloutTest : public PostStepTest {
  protected:
    // The speed is given only after a first frame on the runway, and the second frame lets the
    // post-step see it. The closing checks make sure that the orbiter is on the ground and really
    // rolling at about the wanted speed, since the chute's logic depends on both.
    void TouchDownAt(double speed_kn) {
        ASSERT_NE(LoadStatus(3, OnRunway()), nullptr);
        Step();
        Roll(speed_kn * kKnot_m_s);
        Step();
        ASSERT_TRUE(sts->GroundContact());
        ASSERT_NEAR(sts->GetAirspeed(), speed_kn * kKnot_m_s, 1.0);
    }
    //! Frames until the condition holds (at most maxSeconds); the MET then.
    double METWhen(const std::function<bool()>& condition, double maxSeconds) {
        // EXPECT and not ASSERT, because ASSERT returns without a value, which a function
        // returning double can't do. On a timeout the failure is reported and the MET reached is
        // returned.
        EXPECT_TRUE(RunUntil(condition, maxSeconds));
        return sts->GetMET();
    }
    const Atlantis::DragChute& Chute() const { return sts->GetDragChute(); }
};

TEST_F(RolloutTest, ChuteDeploysReefsAndOpensOnItsTimeline) {
    TouchDownAt(150.0);
    const double touchdown = Chute().time_s;
    ASSERT_TRUE(Chute().touchdown);
    EXPECT_NEAR(touchdown, sts->GetMET(), 0.021);
    EXPECT_EQ(sts->GetSpeedbrakeState(), AnimState::OPENING);  // opened on the ground
    const double deployed = METWhen([&] { return Chute().state == Atlantis::CHUTE_INFLATING; }, 5.0);
    EXPECT_NEAR(deployed - touchdown, 2.5, 0.021);
    EXPECT_EQ(sts->GetMeshVisibilityMode(sts->GetMeshIndices().chute), MESHVIS_EXTERNAL);
    const double reefed = METWhen([&] { return Chute().state == Atlantis::CHUTE_REEFED; }, 5.0);
    EXPECT_NEAR(reefed - deployed, 1.6, 0.021);
    EXPECT_NEAR(sts->GetChuteInflation(), 0.4, 0.001);
    // The canopy swings up and down at half a turn of its animation per second.
    EXPECT_NEAR(Chute().spin, 0.5 * 1.6, 0.011);
    EXPECT_EQ(Chute().spinDirection, 4);
    // At reefing the animation stands near 0.8. It reaches its end at 1.0 after 0.4 s, turns round
    // and runs back for the remaining 0.1 s, to 0.95, with the direction changed from 4 to 3.
    RunFor(0.5);
    EXPECT_EQ(Chute().spinDirection, 3);
    EXPECT_NEAR(Chute().spin, 0.95, 0.02);
    const double full = METWhen([&] { return Chute().state == Atlantis::CHUTE_FULL; }, 5.0);
    EXPECT_NEAR(full - touchdown, 6.3, 0.021);
    // Entering the full state doesn't open the canopy at once: the inflation starts from the
    // reefed 0.4 and grows by 1 per second, so it needs 0.6 s to reach 1.
    EXPECT_NEAR(sts->GetChuteInflation(), 0.4, 0.001);
    const double open = METWhen([&] { return sts->GetChuteInflation() == 1.0; }, 2.0);
    EXPECT_NEAR(open - full, 0.6, 0.021);
    // The chute is let go below 60 kn, so the opening must finish while the orbiter is still
    // faster; otherwise the jettison below could have cut the timeline short.
    EXPECT_GT(sts->GetAirspeed(), 60.0 * kKnot_m_s);
    // Below 60 kn it goes, as a vessel of its own.
    METWhen([&] { return Chute().state == Atlantis::CHUTE_JETTISONED; }, 200.0);
    EXPECT_LT(sts->GetAirspeed(), 60.0 * kKnot_m_s);
    EXPECT_EQ(sts->GetChuteInflation(), 0.0);
    EXPECT_EQ(sts->GetMeshVisibilityMode(sts->GetMeshIndices().chute), MESHVIS_NEVER);
    const orvex::host::HostVessel* chute = host->vesselByName("Atlantis-Chute");
    ASSERT_NE(chute, nullptr);
    EXPECT_EQ(chute->className, "Orvex_Chute");
}

// At 150 kn the touchdown counts at once, at 170 kn only when the rollout has slowed to 165 kn,
// and at 55 kn not within 12 s, with the chute still stowed.
TEST_F(RolloutTest, TouchdownCountsOnlyInsideTheDeploySpeedWindow) {
    struct Case {
        double touchdown_kn;
        bool counted;  //!< within 12 s
    } const cases[] = {{170.0, true}, {150.0, true}, {55.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touchdown_kn);
        Restart();
        TouchDownAt(c.touchdown_kn);
        double airspeedAtTouchdown = 0.0;
        RunUntil(
            [&] {
                // Returning before the speed is stored keeps the airspeed of the last frame that
                // had not counted. If the touchdown has counted before the run begins, as at 150
                // kn, the value stays 0, so it is compared in the 170 kn case alone.
                if (Chute().touchdown) return true;
                airspeedAtTouchdown = sts->GetAirspeed();
                return false;
            },
            12.0);
        EXPECT_EQ(Chute().touchdown, c.counted);
        if (!c.counted) {
            EXPECT_EQ(Chute().state, Atlantis::CHUTE_STOWED);
            continue;
        }
        if (c.touchdown_kn > 165.0) {
            // Counted in the first frame that slowed to 165 kn, not at the touchdown.
            EXPECT_GT(airspeedAtTouchdown, 165.0 * kKnot_m_s);
            EXPECT_LE(sts->GetAirspeed(), 165.0 * kKnot_m_s);
            EXPECT_GT(Chute().time_s, 1.0);
        }
        EXPECT_NEAR(Chute().time_s, sts->GetMET(), 1e-9);
    }
}

TEST_F(PostStepTest, AChuteTheHostRefusesIsLoggedAndTheRolloutGoesOn) {
    WriteRunFile("Config/Vessels/Crate.cfg", "ClassName = Crate\n");
    ASSERT_NE(LoadStatus(3, OnRunway()), nullptr);
    VESSELSTATUS2 vs;
    sts->GetStatusEx(&vs);
    // A crate takes the name the chute would get, so the host can't create the chute. The jettison
    // must still finish its own state change, and the crate must keep the name.
    ASSERT_NE(oapiCreateVesselEx("Atlantis-Chute", "Crate", &vs), nullptr);
    sts->DeployDragChute();
    sts->JettisonDragChute();
    EXPECT_EQ(sts->GetDragChute().state, Atlantis::CHUTE_JETTISONED);
    EXPECT_TRUE(LoggedContaining("\"Atlantis-Chute\" of class Orvex_Chute could be created"));
    Step(2);
    EXPECT_EQ(host->vesselByName("Atlantis-Chute")->className, "Crate");
}

// ---- cockpit lights, cameras, caption, glow ----

TEST_F(PostStepTest, SpeedbrakeAndBodyFlapLightsFollowTheMajorModeAndTheSeat) {
    struct Case {
        int ops;
        int position;
        bool automatic;                         //!< "SPDBKTHROT_CONTROLS" line 0
        bool bodyFlapAuto;                      //!< "BODYFLAP_CONTROLS" line 0
        bool commander, pilot, bodyFlapManual;  //!< lines 1, 2 and body-flap line 1 after a step
    };
    // clang-format off
    const Case cases[] = {
        {304, 0, true,  true,  false, false, false},
        {304, 0, false, false, true,  false, true},
        {304, 1, false, true,  false, true,  false},
        {304, 3, false, true,  true,  false, false},
        {101, 1, false, false, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        SCOPED_TRACE(c.position);
        Restart();
        ASSERT_NE(LoadStatus(3, FreeAt(30000.0) + "  OPS " + std::to_string(c.ops) + "\n"), nullptr);
        Step();
        LoadVC(c.position);
        // The mode has to be in effect before the lines are set, or the lights would be judged for
        // another mode.
        ASSERT_EQ(sts->GetGPCMajorMode(), c.ops);
        SetLine("SPDBKTHROT_CONTROLS", 0, c.automatic);
        SetLine("BODYFLAP_CONTROLS", 0, c.bodyFlapAuto);
        Step();
        EXPECT_EQ(LineSet("SPDBKTHROT_CONTROLS", 1), c.commander);
        EXPECT_EQ(LineSet("SPDBKTHROT_CONTROLS", 2), c.pilot);
        EXPECT_EQ(LineSet("BODYFLAP_CONTROLS", 1), c.bodyFlapManual);
        // Below OPS 2 both body-flap lights go dark.
        if (c.ops < 200) {
            EXPECT_FALSE(LineSet("BODYFLAP_CONTROLS", 0));
        }
    }
}

TEST_F(PostStepTest, PayloadBayCamerasPanAndTiltAtTheirRatesUpToTheirStops) {
    // The rates are 12 degrees per second coarse and 1.2 fine, with left and down negative. The
    // last case would reach 20 x 12 = 240 degrees and is held at the 170 degree stop.
    struct Case {
        int camera;
        int line;  //!< 0 pan left, 1 pan right, 2 tilt up, 3 tilt down
        bool fine;
        double seconds;
        double pan, tilt;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, false, 1.0,  -12.0, 0.0},
        {1, 1, false, 1.0,  12.0,  0.0},
        {2, 2, true,  1.0,  0.0,   1.2},
        {3, 3, false, 2.0,  0.0,   -24.0},
        {0, 1, false, 20.0, 170.0, 0.0},  // up to the stop
    };
    // clang-format on
    const char* const bundles[] = {"PLBD_CAM_A", "PLBD_CAM_B", "PLBD_CAM_C", "PLBD_CAM_D"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        SCOPED_TRACE(c.line);
        Restart();
        ASSERT_NE(LoadStatus(3, FreeAt(400000.0)), nullptr);
        Step();
        SetLine(bundles[c.camera], c.line, true);
        SetLine(bundles[c.camera], 4, c.fine);
        RunFor(c.seconds);
        SetLine(bundles[c.camera], c.line, false);
        // Frames after the line is released show that the camera has stopped where it was and
        // doesn't run on.
        Step(5);
        EXPECT_NEAR(sts->GetPLBCameraPan(c.camera), c.pan, 0.15);
        EXPECT_NEAR(sts->GetPLBCameraTilt(c.camera), c.tilt, 0.15);
        for (int other = 0; other < Atlantis::PLBD_CAMERAS; ++other)
            if (other != c.camera) {
                EXPECT_EQ(sts->GetPLBCameraPan(other), 0.0) << other;
            }
    }
}

// The rate line is read only while a camera moves: a switch of it while the camera rests or moves counts
// from that frame on.
TEST_F(PostStepTest, ACameraRateSwitchedWhileItRestsOrMovesCountsFromThatFrame) {
    ASSERT_NE(LoadStatus(3, FreeAt(400000.0)), nullptr);
    Step();
    SetLine("PLBD_CAM_B", 4, true);  // fine, at rest
    RunFor(1.0);
    EXPECT_EQ(sts->GetPLBCameraPan(1), 0.0);
    SetLine("PLBD_CAM_B", 0, true);  // pan left, fine
    RunFor(1.0);
    EXPECT_NEAR(sts->GetPLBCameraPan(1), -1.2, 0.15);
    SetLine("PLBD_CAM_B", 4, false);  // coarse, still moving
    RunFor(1.0);
    // 1.2 degrees from the fine second plus 12 from the coarse one. Had the new rate been applied
    // to the whole movement, the pan would be at 24 instead.
    EXPECT_NEAR(sts->GetPLBCameraPan(1), -13.2, 0.15);
    SetLine("PLBD_CAM_B", 0, false);
    // Read before any frame has seen the released line and compared exactly afterwards, so not
    // even the first frame may move the camera on.
    const double rest = sts->GetPLBCameraPan(1);
    RunFor(1.0);
    EXPECT_EQ(sts->GetPLBCameraPan(1), rest);
    EXPECT_EQ(sts->GetPLBCameraTilt(1), 0.0);
}

TEST_F(PostStepTest, CameraViewLooksAlongTheCameraItIsIn) {
    ASSERT_NE(LoadStatus(3, FreeAt(400000.0) + "  PLBD_CAM 0 0 0 0 0 0 0 0\n"), nullptr);
    host->cockpit().settings.cameraInternal = true;
    Step();
    LoadVC(13);
    // At a camera position the camera keys drive its lines: Alt+Down tilts it down.
    test->keyDown(OAPI_KEY_LALT);
    test->keyDown(OAPI_KEY_DOWN);
    RunFor(1.0);
    test->keyUp(OAPI_KEY_DOWN);
    test->keyUp(OAPI_KEY_LALT);
    Step();
    ASSERT_NEAR(sts->GetPLBCameraTilt(0), -12.0, 0.25);
    // The expected direction uses the tilt actually reached, not the nominal -12 degrees, so it
    // can be compared to 1e-9. At pan 0 and tilt -12 the angle e is -102 degrees, which gives (0,
    // -0.21, -0.98): backwards and slightly down.
    const double tilt = sts->GetPLBCameraTilt(0) * RAD;
    const double a = 90.0 * RAD;
    const double e = tilt - 90.0 * RAD;
    VECTOR3 dir;
    sts->GetCameraDefaultDirection(dir);
    EXPECT_NEAR(dir.x, std::cos(a) * std::sin(e), 1e-9);
    EXPECT_NEAR(dir.y, std::cos(e), 1e-9);
    EXPECT_NEAR(dir.z, std::sin(e) * std::sin(a), 1e-9);
}

TEST_F(PostStepTest, PlasmaGlowShowsTheEntryMeshWithItsEnergy) {
    struct Case {
        const char* where;
        std::string lines;
        bool visible;
        float alpha;
    } const cases[] = {
        {"on the runway", "  STATUS Landed Earth\n  POS -80.6945 28.6323\n  HEADING 150\n", false, 0.0f},
        // 60 km at 7.5 km/s: far past the energy at which the glow is opaque.
        {"entry", FreeAt(60000.0, 7500.0), true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Restart();
        ASSERT_NE(LoadStatus(3, c.lines), nullptr);
        const UINT entry = sts->GetMeshIndices().entry;
        // Give the mesh a material for the glow to work on before the visual copies it.
        MESHHANDLE tmpl = sts->GetMeshTemplate(entry);
        tmpl->materials.assign(1, MATERIAL{{0.5f, 0.5f, 0.5f, 0.8f}, {0.1f, 0.2f, 0.3f, 0.8f}, {}, {}, 2.0f});
        Step(2);
        EXPECT_EQ(sts->GetMeshVisibilityMode(entry), c.visible ? MESHVIS_ALWAYS : MESHVIS_NEVER);
        const auto& visual = *Cockpit().visual;
        const OrvexDevMesh& dev = *visual.meshes[entry];
        ASSERT_EQ(dev.materials.size(), 1u);
        // The alpha of 0.8 given above must be replaced by the glow's strength, in the diffuse and
        // the emissive colour alike, and also while the mesh is hidden. The ambient red goes from
        // 0.1 to 1, whereas the diffuse red keeps its 0.5.
        EXPECT_EQ(dev.materials[0].diffuse.a, c.alpha);
        EXPECT_EQ(dev.materials[0].emissive.a, c.alpha);
        EXPECT_EQ(dev.materials[0].ambient.r, 1.0f);
        EXPECT_EQ(dev.materials[0].diffuse.r, 0.5f);
        EXPECT_EQ(dev.properties.at(MESHPROPERTY_MODULATEMATALPHA), 1u);
        EXPECT_EQ(tmpl->properties.at(MESHPROPERTY_MODULATEMATALPHA), 1u);
    }
}

TEST_F(PostStepTest, FirstPostStepLogsItsPhasesOnce) {
    ASSERT_NE(LoadStatus(3, FreeAt(400000.0)), nullptr);
    Step(3);
    const std::vector<std::string> phases = {
        "(Atlantis::clbkPostStep) Entering.",
        "(Atlantis::clbkPostStep) Processing subsystems.",
        "(Atlantis::clbkPostStep) Processing DAP.",
        "(Atlantis::clbkPostStep) Processing panels.",
        "(Atlantis::clbkPostStep) Executing state depending behavior.",
        "(Atlantis::clbkPostStep) Leaving.",
    };
    std::vector<std::string> logged;
    for (const std::string& line : Log())
        if (line.rfind("(Atlantis::clbkPostStep)", 0) == 0) logged.push_back(line);
    // Comparing the whole list checks the order too, and that three frames logged each phase once
    // with no other line under this prefix.
    EXPECT_EQ(logged, phases);
}

}  // namespace
}  // namespace orbiter_test
