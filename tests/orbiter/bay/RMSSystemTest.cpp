// The manipulator arm on an orbiter in orbit: joint drive, the hand-controller modes and their inverse
// kinematics, the end effector grappling a payload, the shoulder brace, the elbow camera, the light and
// the arm's scenario lines, driven through the arm's bundles as panel A8 drives them.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "BayFixture.h"
#include "OrbiterWiring.h"
#include "systems/RMSSystem.h"
#include "vc/AtlantisVC.h"

namespace bay_test {
namespace {

using Pose = std::array<double, RMSSystem::JOINT_COUNT>;  // SY SP EP WP WY WR [deg]

//! The raised-elbow branch of the inverse kinematics never puts the elbow above this.
constexpr double kRaisedElbowMax_deg = -2.91658;

// Drives the arm by setting lines of the discrete bundles and stepping the host, much as the
// cockpit would, and reads results back from the arm, the bundles and the attachment points.
// LoadArm() fetches arm anew on each load; after Restart() the old pointer must not be used until
// that has happened.
class RMSSystemTest : public BayFixture {
  protected:
    //! The orbiter in orbit with a mission that flies the arm, extra lines in the arm's scenario block
    //! and the payload "Sat" with its own lines.
    Atlantis* LoadArm(const std::string& armLines = "", const std::string& payloadLines = "") {
        // The mission file has to exist before the scenario loads, since the scenario names the
        // mission and the mission decides whether the orbiter carries the arm.
        WriteRunFile("Missions/Orvex/ArmTest.cfg", "UseRMS = TRUE\n");
        const std::string block =
            armLines.empty() ? "" : "  @SUBSYSTEM RMS\n" + armLines + "  @ENDSUBSYSTEM\n";
        // A failed load and an orbiter without an arm both give null, so one ASSERT_NE in the test
        // covers the two cases.
        if (!LoadWithPayload("  MISSION ArmTest\n" + block, payloadLines)) return nullptr;
        arm = sts->GetRMS();
        return arm ? sts : nullptr;
    }
    //! The arm with the payload hung on latch group 0 by the scenario.
    Atlantis* LoadArmWithLatchedPayload(const std::string& armLines = "") {
        // Joins the payload's attachment point 0 to the orbiter's point CA_LATCH. The fixture the
        // arm grapples is the payload's point 1, so both can be in use by different holders.
        return LoadArm(armLines, "  ATTACHED 0:" + std::to_string(Atlantis::CA_LATCH) + ",Atlantis\n");
    }

    void Select(bool on = true) { SetLine(wiring::kRMS, 6, on); }
    void Mode(unsigned short mode, bool on = true) { SetLine(wiring::kRMSMode, mode, on); }
    void Vernier(bool on) { SetLine(wiring::kRMSMode, wiring::kRMSModeLine, on); }
    //! Turns panel A8's joint selector, whose position 7 - j selects joint j, one click at a time.
    void SelectJoint(int joint) {
        vc::AtlantisPanel* a8 = sts->GetPanelGroup(Atlantis::PG_AFT).FindPanel("A8");
        ASSERT_NE(a8, nullptr);
        auto* knob = dynamic_cast<vc::RotaryDemuxSwitch*>(a8->FindComponent("Joint"));
        ASSERT_NE(knob, nullptr);
        // The knob counts against the joint index: shoulder yaw, joint 0, sits at position 7 and
        // wrist roll, joint 5, at position 2.
        const auto position = static_cast<unsigned short>(7 - joint);
        // The guard limits the search to eight clicks, so a knob that does not turn fails the
        // assertion below instead of looping for ever.
        for (int guard = 0; guard < 8 && knob->GetPosition() != position; ++guard)
            knob->GetPosition() > position ? knob->OnRotateLeft() : knob->OnRotateRight();
        ASSERT_EQ(knob->GetPosition(), position);
        // The arm learns of the new selection from the bundle lines, so one step has to pass
        // before GetSelectedJoint() can agree with the knob.
        test->step(1);
        EXPECT_EQ(arm->GetSelectedJoint(), joint);
    }
    void Drive(double sense) {
        // Both lines are written on each call. Reversing the sense thus clears the opposite line,
        // and Drive(0.0) clears both and stops the joint.
        SetLine(wiring::kRMSSingleJoint, wiring::kRMSSingleJointFirstLine, sense > 0.0);
        SetLine(wiring::kRMSSingleJoint, wiring::kRMSSingleJointFirstLine + 1, sense < 0.0);
    }
    // A bundle that cannot be found reads as 0 V, the same as a line that is off.
    double Voltage(const discsignals::BundleSpec& b, int line) const {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->FindBundle(b.name);
        return bundle ? bundle->GetVoltage(line) : 0.0;
    }
    Pose Angles() const {
        Pose p{};
        for (int i = 0; i < RMSSystem::JOINT_COUNT; ++i)
            p[static_cast<std::size_t>(i)] = arm->GetJointAngle(i);
        return p;
    }
    //! Puts the arm at the pose as the joint drive would and lets a post-step follow it.
    void SetPose(const Pose& pose) {
        for (int i = 0; i < RMSSystem::JOINT_COUNT; ++i)
            ASSERT_TRUE(arm->SetJointAngle(i, pose[static_cast<std::size_t>(i)])) << "joint " << i;
        // SetJointAngle() changes the joints at once; the step lets what follows the arm, such as
        // its attachment point and output lines, catch up before a test reads them.
        test->step(1);
    }
    //! The arm's "ARM_STATUS" line of a saved scenario, as numbers.
    std::array<double, 6> SavedArmStatus() {
        const std::string block = SavedVesselBlock();
        const auto at = block.find("ARM_STATUS");
        std::array<double, 6> v{};
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return v;
        // The offset 10 is the length of "ARM_STATUS", so reading starts at the first number. If
        // the key is missing, six zeros are returned along with the test failure.
        std::istringstream in(block.substr(at + 10));
        for (double& x : v) in >> x;
        return v;
    }
    //! The end effector's tip in the vessel frame, where the "G" point is.
    VECTOR3 EEPointLocal() const {
        VECTOR3 pos, dir, rot;
        // This point includes the orbiter's centre-of-gravity offset, while GetEETip() works in
        // mesh coordinates without it. The two differ by GetOrbiterCoGOffset().
        sts->GetAttachmentParams(arm->GetOwnAttachment(), pos, dir, rot);
        return pos;
    }
    //! The payload's "G" point in global coordinates.
    VECTOR3 GrappleFixtureGlobal() const {
        VECTOR3 pos, dir, rot, pos_g;
        VESSEL* sat = Payload();
        sat->GetAttachmentParams(sat->GetAttachmentHandle(true, 1), pos, dir, rot);
        sat->Local2Global(pos, pos_g);
        return pos_g;
    }
    //! Moves the payload so that its "G" point lies offset_m from the end effector's tip along the
    //! orbiter's x axis.
    void PlacePayloadAtEE(double offset_m) {
        VECTOR3 tip_g, across_g;
        sts->Local2Global(EEPointLocal(), tip_g);
        // The offset axis is a direction, so it is only rotated into the global frame;
        // Local2Global would add the orbiter's position as well.
        sts->GlobalRot(_V(1, 0, 0), across_g);
        VESSELSTATUS2 vs;
        Payload()->GetStatusEx(&vs);
        // Shifts the payload by the difference between where its fixture should be and where it is
        // now. Its attitude stays as it was, so the fixture lands on the target without any
        // knowledge of where it sits on the payload.
        vs.rpos += tip_g + across_g * offset_m - GrappleFixtureGlobal();
        Payload()->DefSetStateEx(&vs);
    }
    //! Points the end effector straight down at the bay point (mesh coordinates) through the inverse
    //! kinematics.
    bool PointDownAt(const VECTOR3& point) {
        // The time step of 1000 s is there for the speed limit: MoveEE() refuses a move the joints
        // could not make within dt, and with so much time a jump across the bay passes. The result
        // is false if the point cannot be reached.
        return arm->MoveEE(RMSSystem::PointToArmFrame(point), RMSSystem::ToArmFrame(_V(0, -1, 0)),
                           RMSSystem::ToArmFrame(_V(0, 0, 1)), 1000.0);
    }

    //! The arm pointing down over the bay with the payload's fixture at its end effector, grappled.
    void LoadWithGrappledPayload(const std::string& armLines = "") {
        ASSERT_NE(LoadArm(armLines), nullptr);
        ASSERT_TRUE(PointDownAt(_V(0.0, 1.0, 4.0)));
        // PlacePayloadAtEE() reads the tip from the attachment point, which follows the joints in
        // a step. Without this step the payload would be placed at the arm's previous tip.
        test->step(1);
        PlacePayloadAtEE(0.0);
        // Calls Grapple() directly, without running the snares. Tests that go on to use the snares
        // therefore pass armLines that load them as closed, to match the payload being held.
        ASSERT_NE(arm->Grapple(), nullptr);
        // Grapple() returns the payload at once, but the attachment itself is checked only after
        // the simulation has stepped.
        test->step(2);
        ASSERT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), PayloadHandle());
    }

    RMSSystem* arm = nullptr;
};

// A pose the hand-controller tests start from: the arm raised out of the bay, the elbow bent.
constexpr Pose kRaised{10.0, 40.0, -70.0, 20.0, 5.0, 10.0};

// ---- joint drive ----

struct DriveCase {
    int joint;
    bool vernier;
    double sense;
    // Signed like sense, so the expected angle is simply the rate times the driving time.
    double rate_dps;
};

TEST_F(RMSSystemTest, JointDriveMovesTheSelectedJointAtItsCoarseOrVernierRate) {
    const DriveCase cases[] = {
        {RMSSystem::SHOULDER_PITCH, false, 1.0, 1.27}, {RMSSystem::SHOULDER_PITCH, true, 1.0, 0.42},
        {RMSSystem::SHOULDER_YAW, false, -1.0, -1.27}, {RMSSystem::ELBOW_PITCH, false, -1.0, -1.78},
        {RMSSystem::ELBOW_PITCH, true, -1.0, -0.59},   {RMSSystem::WRIST_PITCH, false, 1.0, 2.64},
        {RMSSystem::WRIST_YAW, true, -1.0, -0.88},     {RMSSystem::WRIST_ROLL, false, 1.0, 2.64},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE("joint " + std::to_string(c.joint) + (c.vernier ? " vernier" : " coarse"));
        Restart();
        ASSERT_NE(LoadArm(), nullptr);
        Select();
        Mode(RMSSystem::MODE_SINGLE);
        Vernier(c.vernier);
        SelectJoint(c.joint);
        Drive(c.sense);
        // The arm starts at zero degrees, so shoulder pitch at the coarse rate should reach 1.27 *
        // 2 = 2.54 degrees. The tolerance of 0.021 s of motion allows for a little more than one
        // frame of 0.02 s.
        test->runFor(2.0);
        Drive(0.0);
        test->step(1);
        const double angle = arm->GetJointAngle(c.joint);
        EXPECT_NEAR(angle, c.rate_dps * 2.0, std::fabs(c.rate_dps) * 0.021);
        // The data line carries the angle scaled so that 9999 degrees would be 5 V. The 2.54
        // degrees of the first row come out as about 0.00127 V, hence the tight tolerance.
        EXPECT_NEAR(Voltage(wiring::kRMSData, c.joint), angle * 5.0 / 9999.0, 1e-6);
        for (int other = 0; other < RMSSystem::JOINT_COUNT; ++other) {
            if (other == c.joint) continue;
            EXPECT_NEAR(arm->GetJointAngle(other), 0.0, 1e-3) << "joint " << other;
        }
    }
}

TEST_F(RMSSystemTest, JointDriveStopsShortOfTheAnimationRangeEnd) {
    ASSERT_NE(LoadArm(), nullptr);
    Select();
    Mode(RMSSystem::MODE_DIRECT);
    SelectJoint(RMSSystem::ELBOW_PITCH);
    Drive(1.0);
    test->runFor(3.0);  // the elbow's range ends at +2.4 degrees
    // At 1.78 degrees a second the elbow would cover 5.34 degrees in 3 s, so it meets its limit
    // after about 1.35 s. The step that would cross the limit is not taken.
    const double held = arm->GetJointAngle(RMSSystem::ELBOW_PITCH);
    EXPECT_LE(held, 2.4);
    // The joint may stop up to one frame's motion short, 1.78 * 0.021 = 0.037 degrees, so the held
    // angle lies between about 2.363 and 2.4.
    EXPECT_GT(held, 2.4 - 1.78 * 0.021);
    test->runFor(1.0);
    // Exact equality is meant: further driving against the limit must not creep or jitter.
    EXPECT_EQ(arm->GetJointAngle(RMSSystem::ELBOW_PITCH), held);
}

TEST_F(RMSSystemTest, WithoutRMSSelectNoInputMovesAnything) {
    // The brace is loaded engaged so that the brace-release input below would have something to
    // move if it got through.
    ASSERT_NE(LoadArm("  SHOULDER_BRACE 1\n"), nullptr);
    Select(false);
    const Pose before = Angles();
    Mode(RMSSystem::MODE_SINGLE);
    SelectJoint(RMSSystem::SHOULDER_PITCH);
    Drive(1.0);
    SetLine(wiring::kRMS, 4, true);             // brace release
    SetLine(wiring::kRMSEE, 3, true);           // manual
    SetLine(wiring::kRMSEE, 0, true);           // capture
    SetLine(wiring::kPLBDCameras[4], 1, true);  // elbow camera pan plus
    test->runFor(3.0);
    // The pose is compared exactly, since even a single frame of motion would mean an input had
    // reached the arm.
    EXPECT_EQ(Angles(), before);
    EXPECT_EQ(arm->GetShoulderBrace(), 1.0);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::OPEN);
    EXPECT_EQ(arm->GetElbowCamPan(), 0.0);
}

struct CanMoveCase {
    const char* name;
    std::string armLines;
    bool canMove;
};

TEST_F(RMSSystemTest, AStowedArmMovesOnlyWithTheBraceReleasedAndTheRetentionLatchesOpen) {
    // With no lines given the arm loads stowed, with the brace released and the retention latches
    // open. Each row changes just what it names, so the half-open latches alone hold the arm in
    // the third one.
    const CanMoveCase cases[] = {
        {"stowed, braced", "  SHOULDER_BRACE 1\n", false},
        {"stowed, latched", "  SHOULDER_BRACE 0\n  RMS_LATCHES 1 0\n", false},
        {"stowed, latches half open", "  RMS_LATCHES 4 0.5\n", false},
        {"stowed, brace at 0.01, latches open", "  SHOULDER_BRACE 0.01\n", true},
        // Shoulder pitch 5 degrees: the arm is not stowed, so brace and latches do not hold it.
        {"raised, braced", "  ARM_STATUS 0.5 0.04761904761904762 0.014688 0.5 0.5 0.5\n  SHOULDER_BRACE 1\n",
         true},
    };
    for (const CanMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_NE(LoadArm(c.armLines), nullptr);
        Select();
        test->step(1);
        EXPECT_EQ(arm->ArmCanMove(), c.canMove);
        const double before = arm->GetJointAngle(RMSSystem::SHOULDER_PITCH);
        Mode(RMSSystem::MODE_SINGLE);
        SelectJoint(RMSSystem::SHOULDER_PITCH);
        Drive(1.0);
        test->runFor(1.0);
        // One second at the coarse rate gives 1.27 degrees, so a threshold of one degree separates
        // a moving arm from a held one. Comparing the result with canMove checks both outcomes in
        // one line.
        EXPECT_EQ(arm->GetJointAngle(RMSSystem::SHOULDER_PITCH) > before + 1.0, c.canMove);
    }
}

TEST_F(RMSSystemTest, ReleasingTheBraceTakesEightAndAHalfSecondsAndThenTheArmMoves) {
    ASSERT_NE(LoadArm("  SHOULDER_BRACE 1\n"), nullptr);
    Select();
    test->step(1);
    EXPECT_FALSE(IsSet(wiring::kRMS, 5));
    SetLine(wiring::kRMS, 4, true);
    // Together with the 0.3 s further down this brackets the stroke of 8.5 s: not yet released at
    // 8.3 s, released at 8.6 s.
    test->runFor(8.3);
    EXPECT_FALSE(IsSet(wiring::kRMS, 5));
    EXPECT_FALSE(arm->ArmCanMove());
    test->runFor(0.3);
    EXPECT_TRUE(IsSet(wiring::kRMS, 5));
    // Released means at or below BRACED_ABOVE rather than exactly zero, which is also why the
    // brace at 0.01 lets the arm move in the test before.
    EXPECT_LE(arm->GetShoulderBrace(), RMSSystem::BRACED_ABOVE);
    EXPECT_TRUE(arm->ArmCanMove());
}

// ---- kinematics ----

TEST_F(RMSSystemTest, TheInverseKinematicsReachesWhatTheForwardKinematicsGives) {
    ASSERT_NE(LoadArm(), nullptr);
    test->step(1);
    // Each elbow angle here lies below kRaisedElbowMax_deg, so the poses belong to the branch the
    // solver chooses. A pose from outside it could give the same tip with other joint angles and
    // fail the comparison below.
    const Pose poses[] = {
        {0.0, 30.0, -60.0, 30.0, 0.0, 0.0},        {20.0, 45.0, -90.0, 10.0, 15.0, 30.0},
        {-40.0, 60.0, -30.0, -20.0, -10.0, -90.0}, {90.0, 80.0, -120.0, 50.0, 30.0, 120.0},
        {-120.0, 20.0, -10.0, -5.0, 60.0, -150.0}, {150.0, 100.0, -140.0, 90.0, -80.0, 170.0},
    };
    const Pose start{5.0, 10.0, -20.0, 10.0, 0.0, 0.0};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(::testing::PrintToString(pose));
        SetPose(pose);
        VECTOR3 P, Dir, R;
        arm->ForwardKinematics(P, Dir, R);
        // Moves the arm away first. Otherwise a MoveEE() that did nothing would pass, as the arm
        // would still be in the pose it is asked to find.
        SetPose(start);
        ASSERT_TRUE(arm->MoveEE(P, Dir, R, 1000.0));
        VECTOR3 P2, Dir2, R2;
        arm->ForwardKinematics(P2, Dir2, R2);
        EXPECT_NEAR(length(P2 - P), 0.0, 1e-8);
        EXPECT_NEAR(length(Dir2 - Dir), 0.0, 1e-8);
        EXPECT_NEAR(length(R2 - R), 0.0, 1e-8);
        // Matching the tip and both vectors is not enough, because another set of joint angles
        // could give them too. This checks that the solver comes back to the very same pose.
        for (int i = 0; i < RMSSystem::JOINT_COUNT; ++i)
            EXPECT_NEAR(arm->GetJointAngle(i), pose[static_cast<std::size_t>(i)], 1e-5) << "joint " << i;
        EXPECT_LE(arm->GetJointAngle(RMSSystem::ELBOW_PITCH), kRaisedElbowMax_deg);
    }
}

struct RefusedCase {
    const char* name;
    VECTOR3 P, Dir, R;
    double dt;
};

TEST_F(RMSSystemTest, TargetsOutOfReachOrSingularAreRefusedWithTheArmUnchanged) {
    const double nan = std::nan("");
    // Two rows are singular by construction. Going back 1.32 along Dir from P puts the wrist at
    // the origin, on the shoulder-yaw axis, in the second row, and at (10, 0, 0) in the third. The
    // long dt in most rows keeps the speed limit from being the reason for the refusal.
    const RefusedCase cases[] = {
        {"beyond reach", {20.0, 0.0, 0.0}, {1, 0, 0}, {0, 0, 1}, 1000.0},
        {"wrist on the shoulder-yaw axis", {1.32, 0.0, 0.0}, {1, 0, 0}, {0, 0, 1}, 1000.0},
        {"wrist pointing along its pitch axis", {10.0, -1.32, 0.0}, {0, -1, 0}, {0, 0, 1}, 1000.0},
        {"folded past the elbow's limit", {2.5, 0.0, 0.0}, {1, 0, 0}, {0, 0, 1}, 1000.0},
        {"behind the shoulder-yaw limit", {-10.0, 0.1, 0.0}, {-1, 0, 0}, {0, 0, 1}, 1000.0},
        {"no direction", {10.0, 2.0, -3.0}, {0, 0, 0}, {0, 0, 1}, 1000.0},
        {"no rotation vector", {10.0, 2.0, -3.0}, {1, 0, 0}, {0, 0, 0}, 1000.0},
        {"not a number", {nan, 2.0, -3.0}, {1, 0, 0}, {0, 0, 1}, 1000.0},
        {"faster than the joints may turn", {8.0, 4.0, -6.0}, {1, 0, 0}, {0, 0, 1}, 0.02},
        {"no time step", {10.0, 2.0, -3.0}, {1, 0, 0}, {0, 0, 1}, 0.0},
    };
    ASSERT_NE(LoadArm(), nullptr);
    SetPose(kRaised);
    VECTOR3 P0, Dir0, R0;
    arm->ForwardKinematics(P0, Dir0, R0);
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(arm->MoveEE(c.P, c.Dir, c.R, c.dt));
        // The comparison is exact: a refused target must not leave some joints changed and others
        // not, nor let the NaN of one row into the angles.
        const Pose after = Angles();
        EXPECT_EQ(after, kRaised);
        for (double a : after) EXPECT_TRUE(std::isfinite(a));
        VECTOR3 P, Dir, R;
        arm->ForwardKinematics(P, Dir, R);
        // The tip is computed from the joints again, so this also catches a refusal that kept the
        // angles but changed something else the kinematics uses.
        EXPECT_EQ(P, P0);
    }
}

// ---- hand controllers ----

struct TranslationCase {
    unsigned short mode;
    int line;           // translational hand-controller line 3..5
    VECTOR3 direction;  // where the tip moves (orbiter-mesh axes); zero: along the end effector
};

TEST_F(RMSSystemTest, TheTranslationalHandControllerMovesTheTipInTheModesFrame) {
    const TranslationCase cases[] = {
        {RMSSystem::MODE_ORB_UNL, 3, {0, 0, -1}},
        {RMSSystem::MODE_ORB_UNL, 4, {-1, 0, 0}},
        {RMSSystem::MODE_ORB_UNL, 5, {0, -1, 0}},
        {RMSSystem::MODE_END_EE, 3, {0, 0, 0}},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " line " + std::to_string(c.line));
        Restart();
        ASSERT_NE(LoadArm(), nullptr);
        SetPose(kRaised);
        // The end effector's direction has to be read before the arm moves. The translation keeps
        // the attitude, so the same vector holds for the whole run.
        const VECTOR3 dir = length(c.direction) > 0.0 ? c.direction : arm->GetEEDirection();
        const VECTOR3 tip0 = arm->GetEETip();
        Select();
        Mode(c.mode);
        test->pressKey(OAPI_KEY_A, {OAPI_KEY_LCONTROL});  // the hand controllers drive the arm
        SetLine(wiring::kRMSHCInput, c.line, false);
        const double seconds = 1.0;
        // The hand controller is an analogue input, so the test writes volts to the bundle
        // directly, where 5 V is full deflection. SetLine() offers just on and off.
        auto* hc = sts->GetBundleManager()->FindBundle(wiring::kRMSHCInput.name);
        ASSERT_NE(hc, nullptr);
        for (int frame = 0; frame < 50; ++frame) {
            // Written again before each step, so that each of the 50 frames sees full deflection.
            hc->SetVoltage(c.line, 5.0f);
            test->step(1);
        }
        const VECTOR3 moved = arm->GetEETip() - tip0;
        // Fifty frames of 0.02 s make one second, in which the tip should cover 0.6096 m. The
        // tolerance of 0.02 m leaves room for one frame, about 0.012 m.
        EXPECT_NEAR(dotp(moved, dir), 0.6096 * seconds, 0.02);
        // Subtracting the part along dir leaves the sideways drift, which must vanish: the inverse
        // kinematics has to coordinate the joints so that the tip runs in a straight line.
        EXPECT_NEAR(length(moved - dir * dotp(moved, dir)), 0.0, 1e-6);
        EXPECT_LE(arm->GetJointAngle(RMSSystem::ELBOW_PITCH), kRaisedElbowMax_deg);
    }
}

}  // namespace
}  // namespace bay_test

namespace bay_test {
namespace {

TEST_F(RMSSystemTest, FromTheStowedArmTheFirstHandControllerStepIsRefusedAtTheSpeedLimit) {
    ASSERT_NE(LoadArm(), nullptr);
    test->step(1);
    const Pose before = Angles();
    Select();
    Mode(RMSSystem::MODE_ORB_UNL);
    test->pressKey(OAPI_KEY_A, {OAPI_KEY_LCONTROL});
    auto* hc = sts->GetBundleManager()->FindBundle(wiring::kRMSHCInput.name);
    ASSERT_NE(hc, nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        // The stretched arm has its elbow at about zero, but the solver's solutions keep it at or
        // below -2.91658 degrees. Even a small step inwards would thus need the elbow to jump
        // nearly three degrees within one frame of 0.02 s, which the speed limit refuses.
        hc->SetVoltage(3, -5.0f);  // towards the shoulder: the stretched arm can go no further out
        test->step(1);
    }
    EXPECT_EQ(Angles(), before);
    // The debug string is what tells this refusal from an input that never reached the arm, since
    // both leave the pose unchanged.
    EXPECT_NE(std::string(oapiDebugString()).find("reached speed limit"), std::string::npos)
        << oapiDebugString();
}

struct RotationCase {
    unsigned short mode;
    int line;  // rotational hand-controller line 0..2
};

TEST_F(RMSSystemTest, TheRotationalHandControllerTurnsTheEndEffectorAboutItsTip) {
    const RotationCase cases[] = {{RMSSystem::MODE_ORB_UNL, 0},
                                  {RMSSystem::MODE_ORB_UNL, 2},
                                  {RMSSystem::MODE_END_EE, 1},
                                  {RMSSystem::MODE_END_EE, 2}};
    for (const RotationCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " line " + std::to_string(c.line));
        Restart();
        ASSERT_NE(LoadArm(), nullptr);
        SetPose(kRaised);
        // Direction and rotation vector are both kept, because a roll about the end effector's own
        // axis leaves its direction as it was and shows only in the rotation vector.
        const VECTOR3 tip0 = arm->GetEETip(), dir0 = arm->GetEEDirection(), rot0 = arm->GetEERotation();
        Select();
        Mode(c.mode);
        test->pressKey(OAPI_KEY_A, {OAPI_KEY_LCONTROL});
        auto* hc = sts->GetBundleManager()->FindBundle(wiring::kRMSHCInput.name);
        ASSERT_NE(hc, nullptr);
        for (int frame = 0; frame < 50; ++frame) {
            hc->SetVoltage(c.line, 5.0f);
            test->step(1);
        }
        // 4.7 degrees a second at full deflection, about one axis of the end effector's frame.
        const double turned = std::acos(std::clamp(dotp(arm->GetEEDirection(), dir0), -1.0, 1.0)) * DEG;
        // Rounding can take the dot product of two unit vectors slightly past 1, where acos gives
        // NaN; the clamp prevents that.
        const double rolled = std::acos(std::clamp(dotp(arm->GetEERotation(), rot0), -1.0, 1.0)) * DEG;
        // A turn about one of the two vectors leaves that vector alone and moves the other by the
        // full angle. Taking the larger value thus works whichever axis the row turns about. One
        // second at full deflection gives 4.7 degrees.
        EXPECT_NEAR(std::max(turned, rolled), 4.7, 0.1);
        // The tip must stay put while the wrist turns, so the other joints have to make up for the
        // wrist's motion.
        EXPECT_NEAR(length(arm->GetEETip() - tip0), 0.0, 1e-6);
    }
}

// ---- scenario ----

TEST_F(RMSSystemTest, ArmStatusSavesTheElbowAsOneMinusItsPosition) {
    ASSERT_NE(LoadArm(), nullptr);
    test->step(1);
    const std::array<double, 6> saved = SavedArmStatus();
    // The elbow of the stowed arm stands at 0.985312 of its range, and 1 - 0.985312 = 0.014688
    // goes into the file. Shoulder pitch in the next line is saved as it is. The reload below
    // checks that reading turns the elbow back the same way.
    EXPECT_NEAR(saved[2], 0.014688, 1e-12);
    EXPECT_NEAR(saved[1], 0.0136, 1e-12);
    Restart();
    ASSERT_NE(LoadArm("  ARM_STATUS 0.5 0.0136 0.014688 0.5 0.5 0.5\n"), nullptr);
    EXPECT_NEAR(arm->GetJointPos(RMSSystem::ELBOW_PITCH), 0.985312, 1e-12);
}

TEST_F(RMSSystemTest, ASavedPoseLoadsBackExactly) {
    ASSERT_NE(LoadArm("  SHOULDER_BRACE 0.25\n  GRAPPLE 3 0.4\n  RMS_ELBOW_CAM 12.5 -40\n"), nullptr);
    // SetPose() runs a step, and the exact comparison with 0.4 further down needs that step to
    // leave the half-closed grapple where it was.
    SetPose(kRaised);
    const std::string text = host->saveScenarioText();
    Restart();
    ASSERT_TRUE(host->loadScenarioText(text));
    // Restart() ends the old orbiter, so both pointers have to be fetched from the one just
    // loaded.
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    arm = sts->GetRMS();
    ASSERT_NE(arm, nullptr);
    for (int i = 0; i < RMSSystem::JOINT_COUNT; ++i)
        EXPECT_NEAR(arm->GetJointAngle(i), kRaised[static_cast<std::size_t>(i)], 1e-9) << "joint " << i;
    EXPECT_EQ(arm->GetShoulderBrace(), 0.25);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::CLOSING);
    EXPECT_EQ(arm->GetGrappleState().pos, 0.4);
    EXPECT_EQ(arm->GetElbowCamPan(), 12.5);
    EXPECT_EQ(arm->GetElbowCamTilt(), -40.0);
    // The loaded pose is where the "G" point is.
    test->step(1);
    // Compares the attachment point with the tip computed from the joints; the offset takes the
    // tip from mesh coordinates into the vessel frame.
    EXPECT_NEAR(length(EEPointLocal() - (arm->GetEETip() + sts->GetOrbiterCoGOffset())), 0.0, 1e-9);
}

struct BadLineCase {
    const char* line;
};

TEST_F(RMSSystemTest, BadArmLinesAreLoggedAndKeepWhatTheArmHad) {
    // The rows cover too few numbers, a position above 1, a value that is not a number, a brace
    // above 1, a camera angle beyond its limit and an unknown action.
    const BadLineCase cases[] = {
        {"ARM_STATUS 0.5 0.5"},
        {"ARM_STATUS 0.5 1.5 0.5 0.5 0.5 0.5"},
        {"ARM_STATUS nan 0.5 0.5 0.5 0.5 0.5"},
        {"SHOULDER_BRACE 2"},
        {"RMS_ELBOW_CAM 400 0"},
        {"GRAPPLE 9 0.5"},
    };
    for (const BadLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        Restart();
        // The load itself must still succeed: a bad line is logged and skipped, not treated as a
        // failed scenario.
        ASSERT_NE(LoadArm(std::string("  ") + c.line + "\n"), nullptr);
        EXPECT_TRUE(LoggedContaining(std::string("Bad line \"") + c.line));
        test->step(1);
        // The arm had its default state before the line was read, so keeping what it had means
        // stowed, with the brace off, the camera centred and the snares open.
        EXPECT_TRUE(arm->IsArmStowed());
        EXPECT_EQ(arm->GetShoulderBrace(), 0.0);
        EXPECT_EQ(arm->GetElbowCamPan(), 0.0);
        EXPECT_EQ(arm->GetGrappleState().action, AnimState::OPEN);
        for (double a : Angles()) EXPECT_TRUE(std::isfinite(a));
    }
}

struct SnapCase {
    double shoulderPitch_deg;
    bool snapped;
};

TEST_F(RMSSystemTest, LatchingTheRetentionLatchesOnAnAlmostStowedArmSnapsItToZero) {
    // The limit for snapping lies between 0.09 and 0.2 degrees and applies to either sign.
    const SnapCase cases[] = {{0.05, true}, {-0.09, true}, {0.2, false}};
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.shoulderPitch_deg);
        Restart();
        ASSERT_NE(LoadArm(), nullptr);
        // The other joints are at most 0.04 degrees off, so shoulder pitch alone decides. In the
        // last row it is too far out, and then wrist roll must keep its -0.04 as well: the arm
        // snaps as a whole or not at all.
        SetPose({0.03, c.shoulderPitch_deg, -0.02, 0.0, 0.01, -0.04});
        SetLine(wiring::kRMSMRL, MPMSystem::MRL_LATCH, true);
        test->runFor(MPMSystem::MRL_STROKE_s + 0.1);
        // The latches close in each row, also when the arm is not snapped, so the snap is an
        // effect of latching and not a condition for it.
        EXPECT_EQ(arm->GetMRL().action, AnimState::CLOSED);
        EXPECT_EQ(arm->GetJointAngle(RMSSystem::SHOULDER_PITCH) == 0.0, c.snapped);
        EXPECT_EQ(arm->GetJointAngle(RMSSystem::WRIST_ROLL) == 0.0, c.snapped);
    }
}

struct ReadyCase {
    Pose pose;
    bool fwd, mid, aft;
};

TEST_F(RMSSystemTest, ReadyToLatchLinesFollowTheJointsNearTheirStowedAngles) {
    // A joint five degrees off clears the line of its own station and those further out along the
    // arm. Wrist roll costs only the aft line, the elbow the middle and aft ones, and shoulder yaw
    // all three.
    const ReadyCase cases[] = {
        {{0, 0, 0, 0, 0, 0}, true, true, true},
        {{0, 0, 0, 0, 0, 5}, true, true, false},
        {{0, 0, -5, 0, 0, 0}, true, false, false},
        {{5, 0, 0, 0, 0, 0}, false, false, false},
    };
    ASSERT_NE(LoadArm(), nullptr);
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pose));
        SetPose(c.pose);
        EXPECT_EQ(IsSet(wiring::kRMSMRL, MPMSystem::MRL_READY), c.fwd);
        EXPECT_EQ(IsSet(wiring::kRMSMRL, MPMSystem::MRL_READY + 1), c.mid);
        EXPECT_EQ(IsSet(wiring::kRMSMRL, MPMSystem::MRL_READY + 2), c.aft);
    }
}

// ---- end effector ----

struct GrappleCase {
    double offset_m;
    bool captured;
};

TEST_F(RMSSystemTest, GrappleTakesAFixtureWithinHalfAMetreOfTheEndEffector) {
    // The second and third rows bracket the half-metre reach from both sides.
    const GrappleCase cases[] = {{0.0, true}, {0.45, true}, {0.55, false}};
    for (const GrappleCase& c : cases) {
        SCOPED_TRACE(c.offset_m);
        Restart();
        ASSERT_NE(LoadArm(), nullptr);
        ASSERT_TRUE(PointDownAt(_V(0.0, 1.0, 4.0)));
        test->step(1);
        PlacePayloadAtEE(c.offset_m);
        // The mass is read before grappling because a held payload counts towards the orbiter's
        // empty mass, and the check below compares the difference.
        const double mass0 = sts->GetEmptyMass();
        EXPECT_EQ(arm->Grapple() != nullptr, c.captured);
        test->step(2);
        EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()) == PayloadHandle(), c.captured);
        EXPECT_NEAR(sts->GetEmptyMass() - mass0, c.captured ? kPayloadMass_kg : 0.0, 1e-6);
        EXPECT_EQ(IsSet(wiring::kRMSEE, 6), c.captured);  // captured
    }
}

TEST_F(RMSSystemTest, AnAutomaticCaptureClosesTheSnaresRetractsAndRigidizesByItself) {
    ASSERT_NE(LoadArm(), nullptr);
    ASSERT_TRUE(PointDownAt(_V(0.0, 1.0, 4.0)));
    test->step(1);
    // Within the half-metre reach but not exactly on the fixture, so the capture has to cope with
    // a small offset.
    PlacePayloadAtEE(0.1);
    Select();
    SetLine(wiring::kRMSEE, 2, true);  // auto
    SetLine(wiring::kRMSEE, 0, true);  // capture, pressed once
    test->step(1);
    // Auto mode must remember the command: the line is up for a single step, and the whole
    // sequence below then runs without it.
    SetLine(wiring::kRMSEE, 0, false);
    EXPECT_STREQ(oapiDebugString(), "Grappling");
    // The snares need 2.5 s. After one step and 2.4 s they are still closing and hold nothing; 0.2
    // s later they have closed and the payload is attached.
    test->runFor(2.4);
    EXPECT_EQ(arm->GetPayload(), nullptr);
    test->runFor(0.2);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::CLOSED);
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 8));  // closed
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 6));  // captured
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), PayloadHandle());
    // The retraction follows as soon as the snares are closed, with no new command; rigidizing
    // comes after it in the same way.
    EXPECT_EQ(arm->GetExtendState().action, AnimState::CLOSING);
    test->runFor(7.0);
    EXPECT_EQ(arm->GetExtendState().action, AnimState::CLOSED);
    EXPECT_FALSE(IsSet(wiring::kRMSEE, 7));  // extended
    test->runFor(4.1);
    EXPECT_EQ(arm->GetRigidizeState().action, AnimState::CLOSED);
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 10));  // rigidized
    // Runs on past the end of the sequence to show that it comes to rest and does not start over
    // or undo itself.
    test->runFor(5.0);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::CLOSED);
    EXPECT_EQ(arm->GetRigidizeState().action, AnimState::CLOSED);
    EXPECT_EQ(arm->GetExtendState().action, AnimState::CLOSED);
}

TEST_F(RMSSystemTest, AnAutomaticReleaseDerigidizesOpensTheSnaresAndExtendsByItself) {
    // The three lines load the end effector as closed, rigidized and retracted, the state an
    // automatic capture ends in. The macro stops the test if an assertion inside the helper fails,
    // which that assertion cannot do by itself.
    ASSERT_NO_FATAL_FAILURE(LoadWithGrappledPayload("  GRAPPLE 1 0\n  RIGIDIZE 1 0\n  EXTEND 1 0\n"));
    Select();
    SetLine(wiring::kRMSEE, 2, true);  // auto
    SetLine(wiring::kRMSEE, 1, true);  // release, pressed once
    test->step(1);
    SetLine(wiring::kRMSEE, 1, false);
    // The release undoes the capture in reverse: derigidize, open the snares, then extend. Each
    // run below covers one stroke, with the short run of 0.2 s taking up the odd frames between
    // stages.
    test->runFor(RMSSystem::RIGIDIZE_STROKE_s);
    EXPECT_EQ(arm->GetRigidizeState().action, AnimState::OPEN);
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 11));  // derigidized
    test->runFor(0.2);
    EXPECT_EQ(arm->GetPayload(), nullptr);  // the snares let go as they start to open
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), nullptr);
    test->runFor(RMSSystem::GRAPPLE_STROKE_s);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::OPEN);
    test->runFor(RMSSystem::EXTEND_STROKE_s);
    EXPECT_EQ(arm->GetExtendState().action, AnimState::OPEN);
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 7));  // extended
}

TEST_F(RMSSystemTest, AManualReleaseLetsGoAtTheFirstMovementAndOpensInTwoAndAHalfSeconds) {
    ASSERT_NO_FATAL_FAILURE(LoadWithGrappledPayload("  GRAPPLE 1 0\n  RIGIDIZE 1 0\n  EXTEND 1 0\n"));
    Select();
    SetLine(wiring::kRMSEE, 3, true);  // manual
    // The line stays set to the end of the test, in contrast to the single press in auto mode.
    SetLine(wiring::kRMSEE, 1, true);  // release, held
    test->step(2);
    EXPECT_EQ(arm->GetPayload(), nullptr);
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), nullptr);
    EXPECT_FALSE(IsSet(wiring::kRMSEE, 8));  // closed
    EXPECT_FALSE(IsSet(wiring::kRMSEE, 6));  // captured
    // With the two steps before, this comes to about 2.34 s, just short of the 2.5 s stroke; the
    // 0.3 s that follow take it past the end.
    test->runFor(2.3);
    EXPECT_FALSE(IsSet(wiring::kRMSEE, 9));  // open
    test->runFor(0.3);
    EXPECT_TRUE(IsSet(wiring::kRMSEE, 9));
}

TEST_F(RMSSystemTest, TurningTheEndEffectorOffStopsACaptureThatResumesOnlyOnANewCommand) {
    ASSERT_NE(LoadArm(), nullptr);
    Select();
    SetLine(wiring::kRMSEE, 2, true);
    SetLine(wiring::kRMSEE, 0, true);
    test->step(1);
    SetLine(wiring::kRMSEE, 0, false);
    // Open is position 1 and closed is 0, so about a second of a 2.5 s stroke leaves the snares
    // near 0.6, clear of both ends.
    test->runFor(1.0);
    SetLine(wiring::kRMSEE, 2, false);  // off
    test->step(1);
    const AnimState stopped = arm->GetGrappleState();
    EXPECT_EQ(stopped.action, AnimState::STOPPED);
    EXPECT_GT(stopped.pos, 0.0);
    EXPECT_LT(stopped.pos, 1.0);
    // Returning to auto must not take up the old capture again. The position is compared exactly
    // to show that the snares have not moved at all in this second.
    SetLine(wiring::kRMSEE, 2, true);  // auto again
    test->runFor(1.0);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::STOPPED);
    EXPECT_EQ(arm->GetGrappleState().pos, stopped.pos);
    SetLine(wiring::kRMSEE, 0, true);
    // From about 0.6 the snares need some 1.5 s more, so 2 s are enough when the capture goes on
    // from where it stopped.
    test->runFor(2.0);
    EXPECT_EQ(arm->GetGrappleState().action, AnimState::CLOSED);
}

// ---- payloads held by two mechanisms ----

TEST_F(RMSSystemTest, APayloadStillLatchedInTheBayIsJoinedToTheArmOnceTheLatchesLetGo) {
    ASSERT_NE(LoadArmWithLatchedPayload(), nullptr);
    test->step(2);
    ASSERT_EQ(OnLatchPoint(), PayloadHandle());
    // The fixture stands on top of the payload: point the end effector down onto it.
    VECTOR3 fixture;
    sts->Global2Local(GrappleFixtureGlobal(), fixture);
    // PointDownAt() takes mesh coordinates, while Global2Local gives the vessel frame, so the
    // centre-of-gravity offset comes off first.
    ASSERT_TRUE(PointDownAt(fixture - sts->GetOrbiterCoGOffset()));
    test->step(1);
    // The arm records the payload although the bay latches hold it. The actual attachment waits
    // until they let go, which the checks below follow.
    ASSERT_EQ(arm->Grapple(), PayloadHandle());
    test->step(2);
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), nullptr);  // the latches still hold it
    Select();
    // With the payload fixed in the bay at the other end, the arm must not move even though it is
    // selected and unstowed.
    EXPECT_FALSE(arm->ArmCanMove());
    Group(0)->ReleasePayload();
    test->step(2);
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), PayloadHandle());
    EXPECT_TRUE(arm->ArmCanMove());
}

TEST_F(RMSSystemTest, ArmReleaseClearsTheHeldElsewhereFlag) {
    ASSERT_NO_FATAL_FAILURE(LoadWithGrappledPayload());
    Select();
    ASSERT_TRUE(arm->ArmCanMove());
    // A latch group records the payload the arm holds (a hand-over begins).
    VESSEL* sat = Payload();
    // The latch group uses the payload's point 0 while the arm holds point 1. Recording it there
    // is enough to block the arm.
    ASSERT_TRUE(Group(0)->AttachPayload(sat, sat->GetAttachmentHandle(true, 0)));
    EXPECT_TRUE(arm->PayloadAttachedElsewhere());
    EXPECT_FALSE(arm->ArmCanMove());
    // The arm lets go; the latch group gives the payload up too; the arm grapples it again.
    EXPECT_TRUE(arm->DetachPayload());
    // The flag has to go when the arm lets go, even though the latch group still has the payload.
    // If it stayed set, the arm would remain blocked after the next grapple, which the end of this
    // test checks.
    EXPECT_FALSE(arm->PayloadAttachedElsewhere());
    Group(0)->DetachPayload();
    test->step(2);
    ASSERT_NE(arm->Grapple(), nullptr);
    test->step(2);
    EXPECT_TRUE(arm->ArmCanMove());
}

TEST_F(RMSSystemTest, ALatchGroupLettingGoOfThePayloadTheArmHoldsClearsTheFlag) {
    ASSERT_NO_FATAL_FAILURE(LoadWithGrappledPayload());
    VESSEL* sat = Payload();
    ASSERT_TRUE(Group(1)->AttachPayload(sat, sat->GetAttachmentHandle(true, 0)));
    EXPECT_TRUE(arm->PayloadAttachedElsewhere());
    // Here the latch group lets go first. The flag must clear while the arm's own attachment stays
    // as it was.
    Group(1)->DetachPayload();
    EXPECT_FALSE(arm->PayloadAttachedElsewhere());
    EXPECT_EQ(sts->GetAttachmentStatus(arm->GetOwnAttachment()), PayloadHandle());
}

// ---- cameras and light ----

TEST_F(RMSSystemTest, TheElbowCameraPansAtTwelveDegreesASecondAndStopsAt170) {
    ASSERT_NE(LoadArm(), nullptr);
    Select();
    SetLine(wiring::kPLBDCameras[4], 1, true);  // pan plus
    test->runFor(5.0);
    // Five seconds at 12 degrees a second make 60. The tolerance of 0.3 covers one frame of 0.24
    // degrees.
    EXPECT_NEAR(arm->GetElbowCamPan(), 60.0, 0.3);
    // Unlimited, the camera would reach 240 degrees after these 20 s in all. The comparison is
    // exact, so it must stand on the limit itself and not a frame's motion short of it.
    test->runFor(15.0);
    EXPECT_EQ(arm->GetElbowCamPan(), RMSSystem::ELBOW_CAM_LIMIT_deg);
    SetLine(wiring::kPLBDCameras[4], 1, false);
    SetLine(wiring::kPLBDCameras[4], 4, true);  // low rate
    SetLine(wiring::kPLBDCameras[4], 3, true);  // tilt minus
    test->runFor(5.0);
    // The low rate is a tenth of the high one: 1.2 degrees a second for 5 s gives -6.
    EXPECT_NEAR(arm->GetElbowCamTilt(), -6.0, 0.03);
}

TEST_F(RMSSystemTest, TheEndEffectorLightFollowsItsSwitchAndTheEndEffector) {
    ASSERT_NE(LoadArm(), nullptr);
    test->step(1);
    ASSERT_NE(arm->GetLight(), nullptr);
    EXPECT_FALSE(arm->GetLight()->IsActive());
    SetLine(wiring::kPLBDLights, wiring::kPLBDLightsWithBulkhead, true);
    test->step(1);
    EXPECT_TRUE(arm->GetLight()->IsActive());
    EXPECT_TRUE(arm->GetBeacon().active);
    ASSERT_TRUE(PointDownAt(_V(0.0, 1.0, 4.0)));
    // The light takes its new direction in the step after the arm has moved.
    test->step(1);
    EXPECT_NEAR(length(arm->GetLight()->GetDirection() - _V(0, -1, 0)), 0.0, 1e-6);
}

TEST_F(RMSSystemTest, TheEndEffectorCameraLooksAlongTheEndEffector) {
    ASSERT_NE(LoadArm(), nullptr);
    SetPose(kRaised);
    arm->SetEECameraView(true);
    VECTOR3 dir;
    // No step is run after SetEECameraView(), so switching the view on has to set the camera
    // direction immediately.
    sts->GetCameraDefaultDirection(dir);
    EXPECT_NEAR(length(dir - arm->GetEEDirection()), 0.0, 1e-9);
    // Straight down the camera looks a hair off the vertical, where its up direction is defined.
    ASSERT_TRUE(PointDownAt(_V(0.0, 1.0, 4.0)));
    test->step(1);
    sts->GetCameraDefaultDirection(dir);
    // The expected direction is tilted 0.01 degrees from straight down: x is the sine of that
    // angle and y minus its cosine, so the vector still has length 1.
    EXPECT_NEAR(length(dir - _V(0.000174532924314, -0.999999984769, 0.0)), 0.0, 1e-9);
}

// ---- the shipped payload-bay scenario ----

TEST_F(RMSSystemTest, TheShippedPayloadBayArmRollsOutUnlatchesAndReachesThePayloadsFixture) {
    ASSERT_TRUE(host->loadScenarioFile("Scenarios/Orvex/PayloadBay.scn"));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    arm = sts->GetRMS();
    ASSERT_NE(arm, nullptr);
    test->step(1);
    EXPECT_TRUE(IsSet(wiring::kRMS, MPMSystem::STOWED));
    EXPECT_TRUE(IsSet(wiring::kRMSMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    Select();
    // The arm is selected but still stowed and latched, so the refusal comes from the scenario's
    // state and not from a missing select.
    EXPECT_FALSE(arm->ArmCanMove());
    // The three commands are given together and run side by side. The wait is set by the rollout
    // stroke, and the checks after it require the latches and the brace to have finished within
    // that time too.
    SetLine(wiring::kRMS, MPMSystem::DEPLOY, true);
    SetLine(wiring::kRMSMRL, MPMSystem::MRL_RELEASE, true);
    SetLine(wiring::kRMS, 4, true);  // brace release
    test->runFor(MPMSystem::ROLLOUT_STROKE_s + 0.5);
    EXPECT_TRUE(IsSet(wiring::kRMS, MPMSystem::DEPLOYED));
    EXPECT_TRUE(IsSet(wiring::kRMSMRL, MPMSystem::MRL_RELEASED_SUMMARY));
    EXPECT_TRUE(IsSet(wiring::kRMS, 5));
    EXPECT_TRUE(arm->ArmCanMove());

    // The payload's fixture, pointing up, with its rotation vector aft.
    VESSEL* payload = test->vessel("Payload");
    ASSERT_NE(payload, nullptr);
    VECTOR3 pos, dir, rot, fixture_g, fixture;
    // Point 1 is the payload's grapple fixture. Its position is taken through the global frame
    // into the orbiter's, since the two vessels have frames of their own.
    payload->GetAttachmentParams(payload->GetAttachmentHandle(true, 1), pos, dir, rot);
    payload->Local2Global(pos, fixture_g);
    sts->Global2Local(fixture_g, fixture);
    // The target's rotation vector is the end effector's counter-rotation one: opposite the "G"
    // point's, which is to lie along the fixture's.
    ASSERT_TRUE(arm->MoveEE(RMSSystem::PointToArmFrame(fixture - sts->GetOrbiterCoGOffset()),
                            RMSSystem::ToArmFrame(_V(0, -1, 0)), RMSSystem::ToArmFrame(-rot), 1000.0));
    // The pose the scripted job drives to, from its own solver.
    const Pose job{16.6462, 46.1207, -88.0559, -53.8515, 18.6328, 17.5961};
    // The expected angles are given to four decimals, so 1e-3 is about as close as the comparison
    // can usefully be.
    for (int i = 0; i < RMSSystem::JOINT_COUNT; ++i)
        EXPECT_NEAR(arm->GetJointAngle(i), job[static_cast<std::size_t>(i)], 1e-3) << "joint " << i;
    // Lets the attachment point follow the solved pose before Grapple() looks for a fixture near
    // it.
    test->step(1);
    EXPECT_EQ(arm->Grapple(), payload->GetHandle());
}

}  // namespace
}  // namespace bay_test
