// The docking system: power, arming and the ring drive through the control unit's lines, the ring
// positions and their indications, the "APAS" point riding on the ring, the docking target search and
// the saved ring state.
#include "DockingFixture.h"

namespace systems_test {
namespace {

using ODSTest = DockingFixture;

// Press() drops its line after one frame, and that short press is what lets the ring stop at the
// initial position. A line kept on carries it straight through, as the held-button test below
// shows.
TEST_F(ODSTest, RingRunsOnlyWhenPoweredAndArmedAndStopsAtTheInitialPosition) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    Press(ODS::RING_OUT);
    RunFor(2.0);
    EXPECT_EQ(Ring(), 0.0) << "unpowered";
    Press(ODS::POWER_ON);
    Press(ODS::RING_OUT);
    RunFor(2.0);
    EXPECT_EQ(Ring(), 0.0) << "powered but the circuit protection is on";
    // Power alone is enough for the indications. They already answer here, while the ring command
    // is still refused for want of arming.
    EXPECT_TRUE(IsSet(kLinesA, ODS::A_POWER_ON));
    EXPECT_TRUE(IsSet(kLinesB, ODS::B_RING_FINAL_POSITION));

    Press(ODS::APDS_CIRC_PROT_OFF);
    EXPECT_TRUE(IsSet(kLinesA, ODS::A_CIRC_PROT_OFF));
    Press(ODS::RING_OUT);
    const double toInitial = RunUntil([&] { return Ods().GetRingState().Stopped(); }, 300.0);
    // Both measured times fit one constant ring speed: 184.9 s + 66.3 s = 251.2 s for the whole
    // travel, and 184.9 / 251.2 = 0.736, the fraction the later tests load as the initial
    // position.
    EXPECT_NEAR(toInitial, 184.9, 0.5);
    // The ring halts on the first frame at or past the stop, so it may overshoot by part of a
    // frame's travel but never falls short. The forward end is different: there the position must
    // be exactly 1.0.
    EXPECT_GE(Ring(), ODS::RING_INITIAL_STOP);
    EXPECT_LT(Ring(), ODS::RING_INITIAL_STOP + 0.001);
    EXPECT_TRUE(IsSet(kLinesA, ODS::A_RING_INITIAL_POSITION));
    EXPECT_FALSE(IsSet(kLinesB, ODS::B_RING_FINAL_POSITION));

    // From the initial position a second press runs on to the forward position.
    Press(ODS::RING_OUT);
    const double toForward = RunUntil([&] { return Ods().GetRingState().Stopped(); }, 100.0);
    EXPECT_NEAR(toForward, 66.3, 0.5);
    EXPECT_EQ(Ring(), 1.0);
    EXPECT_EQ(Ods().GetRingState().action, AnimState::STOPPED);
    EXPECT_TRUE(IsSet(kLinesB, ODS::B_RING_FORWARD));
    EXPECT_FALSE(IsSet(kLinesA, ODS::A_RING_INITIAL_POSITION));

    Press(ODS::RING_IN);
    // Closed() is awaited here, not Stopped(), because a ring run in to the stowed end finishes in
    // its own closed state, while the forward end finishes as STOPPED.
    RunUntil([&] { return Ods().GetRingState().Closed(); }, 300.0);
    EXPECT_EQ(Ring(), 0.0);
    EXPECT_TRUE(IsSet(kLinesB, ODS::B_RING_FINAL_POSITION));
}

TEST_F(ODSTest, IndicationsFollowTheRingPosition) {
    struct Case {
        double pos;
        bool final, initial, forward;
    };
    // The rows probe the edges of each band. 0.7229167 and 0.7493056 lie 0.0131944 below and above
    // 0.7361111, yet only the lower one still counts as initial. 0.9868056 lies the same distance
    // below 1.0 and counts as forward, and 0.0631944 has already left the final position.
    const Case cases[] = {
        {0.0, true, false, false},       {0.0631944, false, false, false}, {0.7229167, false, true, false},
        {0.7361111, false, true, false}, {0.7493056, false, false, false}, {0.9868056, false, false, true},
        {1.0, false, false, true},
    };
    for (const Case& c : cases) {
        Restart();
        // The longest text is 58 characters plus the terminator, so 64 bytes hold it. Seven
        // decimals reproduce each table value exactly, which the exact comparison of Ring() below
        // relies on.
        char line[64];
        std::snprintf(line, sizeof line, "  @SUBSYSTEM ODS\n  RING_STATE 0 %.7f\n  @ENDSUBSYSTEM\n", c.pos);
        ASSERT_NE(LoadInOrbit(line), nullptr);
        ASSERT_DOUBLE_EQ(Ring(), c.pos);
        Frames(1);
        EXPECT_FALSE(IsSet(kLinesB, ODS::B_RING_FINAL_POSITION)) << "dark while unpowered at " << c.pos;
        // Press() runs the one frame in which the control unit sees the power command and sets its
        // lines, so they can be read straight after it.
        Press(ODS::POWER_ON);
        EXPECT_EQ(IsSet(kLinesB, ODS::B_RING_FINAL_POSITION), c.final) << c.pos;
        EXPECT_EQ(IsSet(kLinesA, ODS::A_RING_INITIAL_POSITION), c.initial) << c.pos;
        EXPECT_EQ(IsSet(kLinesB, ODS::B_RING_FORWARD), c.forward) << c.pos;
        // The fixed indications, and the fixers on until FIXER OFF.
        EXPECT_TRUE(IsSet(kLinesA, ODS::A_RING_ALIGNED));
        EXPECT_TRUE(IsSet(kLinesA, ODS::A_HOOKS_1_OPEN));
        EXPECT_TRUE(IsSet(kLinesA, ODS::A_LATCHES_CLOSED));
        EXPECT_FALSE(IsSet(kLinesB, ODS::B_LATCHES_OPEN));
        EXPECT_FALSE(IsSet(kLinesA, ODS::A_FIXERS_OFF));
    }
}

TEST_F(ODSTest, PowerOnDisarmsAndPowerLossFreezesTheRingUntilPowerReturns) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    PowerAndArm();
    Press(ODS::POWER_ON);  // disarms again
    Press(ODS::RING_OUT);
    RunFor(1.0);
    EXPECT_EQ(Ring(), 0.0);

    Press(ODS::APDS_CIRC_PROT_OFF);
    Press(ODS::RING_OUT);
    RunFor(20.0);
    const double moving = Ring();
    // At 251.2 s for the full travel, 20 s of running gives about 20 / 251.2 = 0.08, just over the
    // bound.
    EXPECT_GT(moving, 0.07);
    Press(ODS::POWER_OFF);
    RunFor(10.0);
    EXPECT_EQ(Ring(), moving);
    // The action stays OPENING although nothing moves: losing power suspends the motion without
    // cancelling it, and that is what lets it resume below.
    EXPECT_EQ(Ods().GetRingState().action, AnimState::OPENING);
    for (int line = 0; line < 12; ++line) EXPECT_FALSE(IsSet(kLinesA, line)) << line;
    for (int line = 0; line < 12; ++line) EXPECT_FALSE(IsSet(kLinesB, line)) << line;
    // POWER ON also disarms, as the start of this test shows, yet the ring moves on. Arming is
    // therefore needed to accept a ring command, not to continue one already accepted.
    Press(ODS::POWER_ON);  // no new ring command needed
    RunFor(5.0);
    EXPECT_GT(Ring(), moving);
}

TEST_F(ODSTest, HeldRingOutRunsOnPastTheInitialPositionAndRingInWinsOverRingOut) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    PowerAndArm();
    SetLine(kCommands, ODS::RING_OUT, true);
    // One frame gets the ring moving first; without it the ring would still count as stopped and
    // RunUntil would end at once.
    Frames(1);
    RunUntil([&] { return Ods().GetRingState().Stopped(); }, 400.0);
    EXPECT_EQ(Ring(), 1.0) << "held from 0, the extension switches to the forward position";

    // The RING OUT line is still on from above, so the control unit sees both commands in the same
    // frame and must choose to close.
    SetLine(kCommands, ODS::RING_IN, true);
    Frames(1);
    EXPECT_EQ(Ods().GetRingState().action, AnimState::CLOSING);
    EXPECT_LT(Ring(), 1.0);
}

TEST_F(ODSTest, TheAPASPointRidesOnTheRingAndALoadedRingShowsWithoutMovingIt) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    const VECTOR3 stowed = APASPoint();
    PowerAndArm();
    SetLine(kCommands, ODS::RING_OUT, true);
    Frames(1);
    RunUntil([&] { return Ods().GetRingState().Stopped(); }, 400.0);
    const VECTOR3 out = APASPoint();
    // Position runs from 0 to 1, so going from stowed to fully out shifts the point by the whole
    // RING_TRAVEL_m, along y alone.
    EXPECT_NEAR(out.y - stowed.y, ODS::RING_TRAVEL_m, 1e-9);
    EXPECT_NEAR(out.x, stowed.x, 1e-12);
    EXPECT_NEAR(out.z, stowed.z, 1e-12);
    EXPECT_NEAR(Ods().GetDockingPoint().y, out.y, 1e-12);

    // A ring loaded extended: the point stays in its stowed place until the ring moves.
    Restart();
    ASSERT_NE(LoadInOrbit("  @SUBSYSTEM ODS\n  RING_STATE 0 1.000000\n  @ENDSUBSYSTEM\n"), nullptr);
    Frames(1);
    EXPECT_NEAR(APASPoint().y, stowed.y, 1e-12);
    PowerAndArm();
    Press(ODS::RING_IN);
    Frames(1);
    // A single frame of closing barely changes the position from 1.0, so the point jumps from its
    // stowed place to nearly the full extension as soon as the ring first moves.
    EXPECT_GT(APASPoint().y, stowed.y + 0.4);
}

TEST_F(ODSTest, TheTargetIsTheHighestVesselAboveTheBayWithAnAPASPointInRange) {
    // The stowed docking point sits about 2.4 m above the orbiter's origin and 10 m forward; the
    // targets' ports hang 1.2 m below them.
    struct Case {
        const char* what;
        std::string others;
        const char* target;  //!< nullptr: none found
    };
    // Height above the ring is the vessel's y less 1.2 m for its port and 2.4 m for the stowed
    // point: 53.6 gives 50 m and is found, 83.6 gives 80 m and is not, so the range limit lies
    // between them. In the last row, Second is both the later and the higher vessel.
    const Case cases[] = {
        {"a port 50 m above the ring", VesselAt("Near", "DockingTarget", {0, 53.6, 10.2}), "Near"},
        {"a port 80 m above the ring", VesselAt("Far", "DockingTarget", {0, 83.6, 10.2}), nullptr},
        {"below the orbiter's x-z plane", VesselAt("Under", "DockingTarget", {0, -20, 10.2}), nullptr},
        {"no APAS point", VesselAt("Box", "Box", {0, 10, 10.2}), nullptr},
        {"two in range: the later one",
         VesselAt("First", "DockingTarget", {0, 20, 10.2}) + VesselAt("Second", "DockingTarget", {0, 40, 10.2}),
         "Second"},
    };
    for (const Case& c : cases) {
        Restart();
        ASSERT_NE(LoadInOrbit("", c.others), nullptr) << c.what;
        Frames(1);
        const ODS::DockingTarget& t = Ods().GetTarget();
        if (c.target == nullptr) {
            EXPECT_FALSE(t.found) << c.what;
            continue;
        }
        ASSERT_TRUE(t.found) << c.what;
        EXPECT_EQ(t.vessel, oapiGetVesselByName(c.target)) << c.what;
        // VesselAt() gives each vessel the orbiter's own orbital velocity, so the relative
        // velocity should be close to zero.
        EXPECT_LT(length(t.relativeVel_m_s), 1e-3) << c.what;
    }
}

TEST_F(ODSTest, ATargetTheHostDeletedIsDroppedAndTheSearchGoesOn) {
    ASSERT_NE(LoadInOrbit("", VesselAt("T", "DockingTarget", {0, 20, 10.2})), nullptr);
    Frames(1);
    ASSERT_TRUE(Ods().GetTarget().found);
    oapiDeleteVessel(oapiGetVesselByName("T"));
    // The frames give the host time to remove the vessel and the docking system time to notice.
    // The handle must then be null, since it would otherwise refer to a vessel that is gone.
    Frames(2);
    EXPECT_FALSE(Ods().GetTarget().found);
    EXPECT_EQ(Ods().GetTarget().vessel, nullptr);
    EXPECT_TRUE(LoggedContaining("(ODS) The docking target no longer exists: dropped."));
}

TEST_F(ODSTest, ATargetMeetingTheExtendedRingIsCapturedAndRidesItIn) {
    ASSERT_NE(LoadInOrbit("  @SUBSYSTEM ODS\n  RING_STATE 0 0.7361111\n  @ENDSUBSYSTEM\n"), nullptr);
    PowerAndArm();
    Press(ODS::RING_OUT);  // on from the initial position towards the forward position
    // The target is created only after a frame of ring motion, because a ring loaded extended
    // leaves the attachment point in its stowed place until it moves.
    ASSERT_NE(CreateTargetAbove(0.1), nullptr);
    Frames(2);
    const OBJHANDLE target = oapiGetVesselByName("T");
    EXPECT_EQ(sts->GetAttachmentStatus(sts->GetODSAttachment()), target);
    EXPECT_TRUE(LoggedContaining("(ODS) Captured T on the docking ring."));

    Press(ODS::RING_IN);
    RunUntil([&] { return Ods().GetRingState().Closed(); }, 300.0);
    EXPECT_EQ(sts->GetAttachmentStatus(sts->GetODSAttachment()), target) << "still docked, ring stowed";
    // The target's port sits on the stowed point.
    VESSEL* t = oapiGetVesselInterface(target);
    // The target's port is taken from its own frame to the global frame and then into the
    // orbiter's, so that it can be compared with the ring's point in one frame.
    VECTOR3 pos, dir, rot, g, local;
    t->GetAttachmentParams(t->GetAttachmentHandle(true, 0), pos, dir, rot);
    t->Local2Global(pos, g);
    sts->Global2Local(g, local);
    EXPECT_LT(length(local - APASPoint()), 1e-3);
}

TEST_F(ODSTest, NoCaptureWithTheRingStowedOrTheControlUnitUnpowered) {
    ASSERT_NE(LoadInOrbit("  @SUBSYSTEM ODS\n  RING_STATE 0 0.7361111\n  @ENDSUBSYSTEM\n"), nullptr);
    // The 0.05 m gap is half of the one captured in the test above, so distance cannot be what
    // prevents capture. The target is still found, which shows that the search works without
    // power.
    ASSERT_NE(CreateTargetAbove(0.05), nullptr);
    Frames(3);
    EXPECT_TRUE(Ods().GetTarget().found);
    EXPECT_EQ(sts->GetAttachmentStatus(sts->GetODSAttachment()), nullptr) << "unpowered";

    Restart();
    ASSERT_NE(LoadInOrbit(), nullptr);
    PowerAndArm();
    ASSERT_NE(CreateTargetAbove(0.05), nullptr);
    Frames(3);
    EXPECT_TRUE(Ods().GetTarget().found);
    EXPECT_EQ(sts->GetAttachmentStatus(sts->GetODSAttachment()), nullptr) << "ring stowed";
}

TEST_F(ODSTest, RingStateRoundTripsAndBadValuesKeepTheState) {
    ASSERT_NE(LoadInOrbit("  @SUBSYSTEM ODS\n  RING_STATE 4 0.412500\n  @ENDSUBSYSTEM\n"), nullptr);
    EXPECT_EQ(Ods().GetRingState().action, AnimState::OPENING);
    EXPECT_DOUBLE_EQ(Ring(), 0.4125);
    const std::string first = host->saveScenarioText();
    // The loaded 0.412500 is written back without its trailing zeros. From then on the text is
    // stable, so loading and saving it again must give the same scenario.
    EXPECT_NE(first.find("RING_STATE 4 0.4125\n"), std::string::npos) << first;
    Restart();
    host->loadScenarioText(first);
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(host->saveScenarioText(), first);
    EXPECT_FALSE(Ods().IsPowered()) << "a loaded control unit is unpowered";

    // In turn: no values, an unknown action code, a position that is not a number, and one beyond
    // 1. The whole line is dropped each time, so the valid 0.5 beside the bad code 9 is not taken
    // either.
    for (const char* bad : {"RING_STATE", "RING_STATE 9 0.5", "RING_STATE 1 nan", "RING_STATE 2 1.5"}) {
        Restart();
        ASSERT_NE(LoadInOrbit(std::string("  @SUBSYSTEM ODS\n  ") + bad + "\n  @ENDSUBSYSTEM\n"), nullptr) << bad;
        EXPECT_EQ(Ring(), 0.0) << bad;
        EXPECT_EQ(Ods().GetRingState().action, AnimState::STOPPED) << bad;
        EXPECT_TRUE(LoggedContaining("(ODS) Bad RING_STATE: ignored.")) << bad;
    }
}

}  // namespace
}  // namespace systems_test
