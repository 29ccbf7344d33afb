// The payload-bay latch groups: capture tolerances, latching and releasing a payload through the
// latch lines, the empty mass, scenario lines and a payload the host deletes.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BayFixture.h"

namespace bay_test {
namespace {

// Drives the latch groups through their discrete command lines and reads the outcome back from the
// latch states, the state lines, the attachment point, the empty mass and the log. The usual
// course is to load an orbiter with its payload, step once so that a payload already on the point
// is adopted, then set command lines and run longer than a latch stroke. Latches and groups count
// from 0 here, while the scenario's latch lines count latches from 1.
class LatchGroupTest : public BayFixture {};

TEST_F(LatchGroupTest, APayloadTheScenarioHangsOnALatchPointIsAdoptedWithItsLatchesClosed) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    EXPECT_EQ(OnLatchPoint(), PayloadHandle());
    EXPECT_EQ(Group()->GetPayload(), Payload());
    for (int i = 0; i < ActiveLatchGroup::LATCH_COUNT; ++i) {
        EXPECT_EQ(Group()->GetLatch(i).action, AnimState::CLOSED) << i;
        EXPECT_TRUE(Latched(0, i)) << i;
        EXPECT_FALSE(Released(0, i)) << i;
    }
    // Adoption logs one latched line of its own, which later counts of this text have to include.
    EXPECT_EQ(test->logCount("LATCH0 latched"), 1);
    EXPECT_EQ(Group(1)->GetPayload(), nullptr);
}

TEST_F(LatchGroupTest, OpeningFourLatchesKeepsThePayloadAndTheFifthReleasesIt) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    // Taken while the payload is still held, so the drop after the release is the payload's mass
    // alone.
    const double withPayload_kg = sts->GetEmptyMass();
    // The arguments are group, latch, direction (true latches, false releases) and the level to
    // set. The level stays until it is written again.
    for (int i = 0; i < 4; ++i) Command(0, i, false, true);
    test->step(2);                // the panel passes the switches on after the latches' step
    EXPECT_FALSE(Latched(0, 0));  // moving: neither indication
    EXPECT_FALSE(Released(0, 0));
    // Longer than a full stroke: the test of the dropped command finds a latch less than halfway
    // after 10 s.
    RunFor(31.0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Released(0, i)) << i;
    EXPECT_EQ(OnLatchPoint(), PayloadHandle());
    EXPECT_FALSE(test->logContains("LATCH0 released"));

    // With latches 0 to 3 open, latch 4 is the last one holding the payload, so its opening is
    // what lets go.
    Command(0, 4, false, true);
    RunFor(31.0);
    EXPECT_TRUE(Group()->AllLatchesOpen());
    EXPECT_EQ(OnLatchPoint(), nullptr);
    EXPECT_EQ(Group()->GetPayload(), nullptr);
    EXPECT_EQ(test->logCount("LATCH0 released"), 1);
    // Releasing takes the payload's mass off the empty mass again; a stale mass would show here as
    // a difference of zero.
    EXPECT_NEAR(sts->GetEmptyMass(), withPayload_kg - kPayloadMass_kg, 1e-6);
    // The payload still lies at the point: ready to latch on all five.
    for (int i = 0; i < ActiveLatchGroup::LATCH_COUNT; ++i) EXPECT_TRUE(Ready(0, i)) << i;
}

TEST_F(LatchGroupTest, OneLatchClosingOnAPayloadInReachLatchesItAndAddsItsMass) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    for (int i = 0; i < 5; ++i) Command(0, i, false, true);
    RunFor(31.0);
    // The release commands are taken back first, so that the latch command set below is the only
    // one standing for latch 2.
    for (int i = 0; i < 5; ++i) Command(0, i, false, false);
    ASSERT_EQ(OnLatchPoint(), nullptr);
    // The baseline without the payload; the mass has to rise from here by exactly one payload.
    const double free_kg = sts->GetEmptyMass();

    Command(0, 2, true, true);
    // Two steps are enough for latch 2 to leave its open end, and far too few to reach the closed
    // one, so neither indication may stand.
    test->step(2);
    EXPECT_FALSE(Released(0, 2));
    EXPECT_FALSE(Latched(0, 2));
    RunFor(31.0);
    EXPECT_EQ(Group()->GetLatch(2).action, AnimState::CLOSED);
    EXPECT_TRUE(Latched(0, 2));
    EXPECT_EQ(OnLatchPoint(), PayloadHandle());
    // One line from the adoption at the first step, one from this latching.
    EXPECT_EQ(test->logCount("LATCH0 latched"), 2);
    EXPECT_NEAR(sts->GetEmptyMass(), free_kg + kPayloadMass_kg, 1e-6);
    // The other four stay open: a held command of one latch moves only that latch.
    EXPECT_EQ(Group()->GetLatch(0).action, AnimState::OPEN);
}

TEST_F(LatchGroupTest, AReleaseCommandDroppedHalfwayLeavesTheLatchStandingWithItsMovingAction) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    Command(0, 1, false, true);
    // A latch starts at position 0 when closed and runs towards 1, so 10 s of opening leave it
    // between the limits checked at the end.
    RunFor(10.0);
    Command(0, 1, false, false);
    // One more step lets the dropped command reach the latch before its position is sampled;
    // sampled sooner, it could still move.
    test->step(1);
    const double pos = Group()->GetLatch(1).pos;
    RunFor(5.0);
    EXPECT_EQ(Group()->GetLatch(1).action, AnimState::OPENING);
    // Compared without a tolerance of its own: a latch without a command must not creep at all
    // during the 5 s.
    EXPECT_DOUBLE_EQ(Group()->GetLatch(1).pos, pos);
    EXPECT_GT(pos, 0.2);
    EXPECT_LT(pos, 0.5);
}

// A group stepped before its lines are wired, as a part wired late would be, reads its commands and
// drives its state lines from the step after.
TEST_F(LatchGroupTest, AGroupWiredAfterItsFirstStepFollowsItsLines) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    // A separate object for group 2, stepped by hand, so that the test decides whether the first
    // step comes before or after the wiring.
    ActiveLatchGroup group(sts->GetSubsystemDirector(), 2, _V(0.0, ActiveLatchGroup::BAY_FLOOR_Y_m, 0.0),
                           _V(0.0, 1.0, 0.0), _V(0.0, 0.0, 1.0));
    // This step runs before Realize() has connected the lines, and must neither fail nor keep the
    // group from using them later.
    group.OnPreStep(0.0, 1.0, 0.0);
    group.Realize();
    const discsignals::BundleSpec& commands = wiring::kLatchCommands[2];
    const discsignals::BundleSpec& states = wiring::kLatchStates[2];
    SetLine(commands, 2 * 3 + ActiveLatchGroup::LATCH, true);
    // Each latch has three state lines, so latch 3 begins at 9 and latch 1 at 3. Both released
    // lines are forced low here, so a high one below can only have been driven by the group.
    SetLine(states, 3 * 3 + ActiveLatchGroup::RELEASED, false);
    SetLine(states, 3 * 1 + ActiveLatchGroup::RELEASED, false);
    group.OnPreStep(1.0, 1.0, 0.0);
    EXPECT_EQ(group.GetLatch(3).action, AnimState::CLOSING);
    EXPECT_EQ(group.GetLatch(1).action, AnimState::OPEN);
    // Latch 3 has left its open end and stays low; latch 1 did not move and gets its released line
    // back.
    EXPECT_FALSE(IsSet(states, 3 * 3 + ActiveLatchGroup::RELEASED));
    EXPECT_TRUE(IsSet(states, 3 * 1 + ActiveLatchGroup::RELEASED));
}

// The payload's point moved from the capture point by a distance, and its direction turned off
// anti-parallel by an angle.
struct CaptureCase {
    // Measured along the payload point's own cross direction, not along its axis.
    double offset_m;
    double angle_deg;  //!< between the two directions
    bool captured;
};

TEST_F(LatchGroupTest, CaptureNeedsThePointWithinHalfAMetreAndTheDirectionsWithinFiveDegrees) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    VESSEL* sat = Payload();
    ATTACHMENTHANDLE xs = sat->GetAttachmentHandle(true, 0);
    VECTOR3 pos, dir, rot, pos_g, dir_g;
    sat->GetAttachmentParams(xs, pos, dir, rot);
    sat->Local2Global(pos, pos_g);
    sat->GlobalRot(dir, dir_g);
    sat->GlobalRot(rot, rot);  // a direction across the point's, to offset and tilt along
    // Exactly opposed directions stand at 180 degrees, so 176 and 184 are 4 degrees off and pass,
    // while 174 is 6 degrees off and fails. The pair 0.49 and 0.5 m, both at 176 degrees, shows
    // that the distance limit itself is already outside.
    const CaptureCase cases[] = {
        {0.0, 180.0, true},   {0.49, 176.0, true}, {0.5, 176.0, false},
        {0.49, 174.0, false}, {0.2, 184.0, true},
    };
    for (const CaptureCase& c : cases) {
        const double a = c.angle_deg * RAD;
        // The two directions are perpendicular unit vectors, so this turns dir_g by the angle a.
        // At 180 degrees it gives -dir_g; at 176 it gives about -0.998 dir_g + 0.070 rot.
        const VECTOR3 captureDir = dir_g * std::cos(a) + rot * std::sin(a);
        const VECTOR3 capturePoint = pos_g + rot * c.offset_m;
        EXPECT_EQ(Group()->CanAttach(PayloadHandle(), capturePoint, captureDir) != nullptr, c.captured)
            << c.offset_m << " m, " << c.angle_deg << " deg";
    }
    // The orbiter itself is never a candidate, nor a handle that is no vessel.
    EXPECT_EQ(Group()->CanAttach(sts->GetHandle(), pos_g, -dir_g), nullptr);
    // Point and direction are those of the first case, 0 m and 180 degrees, which captures the
    // payload; only the handle can cause the refusal.
    EXPECT_EQ(Group()->CanAttach(nullptr, pos_g, -dir_g), nullptr);
}

TEST_F(LatchGroupTest, AVesselSmallerThanItsDistanceToTheCapturePointIsNeverCaptured) {
    // The attachment point lies 1 m from the vessel's centre, twice the size of 0.5 m, so a
    // capture point laid exactly on it is farther away than the vessel is large.
    test->addClass("Orvex_TinyPayload", "Mass = 10\nSize = 0.5\nAttachment1 = P 0 -1 0  0 -1 0  0 0 1  XS\n");
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    VESSELSTATUS2 vs;
    // The new vessel takes over the payload's state, which places it near the orbiter.
    Payload()->GetStatusEx(&vs);
    ASSERT_NE(oapiCreateVesselEx("Tiny", "Orvex_TinyPayload", &vs), nullptr);
    VESSEL* tiny = test->vessel("Tiny");
    ASSERT_NE(tiny, nullptr);
    VECTOR3 pos, dir, rot, pos_g, dir_g;
    tiny->GetAttachmentParams(tiny->GetAttachmentHandle(true, 0), pos, dir, rot);
    tiny->Local2Global(pos, pos_g);
    tiny->GlobalRot(dir, dir_g);
    // A perfect fit in place and direction, so that the size is the only ground for refusing it.
    EXPECT_EQ(Group()->CanAttach(oapiGetVesselByName("Tiny"), pos_g, -dir_g), nullptr);
}

TEST_F(LatchGroupTest, AScenarioLineNamingAFreePayloadAttachesItOnTheFirstStepAndClosesTheLatches) {
    ASSERT_NE(LoadWithPayload("  @SUBSYSTEM LATCH1\n  LATCH1_ATTACHED_PAYLOAD Sat 0\n  @ENDSUBSYSTEM\n", ""),
              nullptr);
    EXPECT_TRUE(test->logContains("LATCH1 payload: Sat 0"));
    // Saved before the first step has looked the payload up, the record is kept as it was read.
    EXPECT_NE(SavedVesselBlock().find("LATCH1_ATTACHED_PAYLOAD Sat 0"), std::string::npos);
    test->step(2);
    EXPECT_EQ(OnLatchPoint(1), PayloadHandle());
    for (int i = 0; i < ActiveLatchGroup::LATCH_COUNT; ++i)
        EXPECT_EQ(Group(1)->GetLatch(i).action, AnimState::CLOSED) << i;
    // The saved block names it again, and the latch states follow.
    const std::string block = SavedVesselBlock();
    EXPECT_NE(block.find("LATCH1_ATTACHED_PAYLOAD Sat 0"), std::string::npos) << block;
    // The key counts latches from 1, so this is latch index 4; the values are the action, 1 for
    // closed, and the position, 0 at the closed end.
    EXPECT_NE(block.find("LATCH_STATE5 1 0"), std::string::npos) << block;
}

struct BadPayloadLine {
    const char* line;
    const char* logged;
};

TEST_F(LatchGroupTest, BadScenarioPayloadLinesAreLoggedAndLeaveTheGroupEmpty) {
    // An unknown vessel and a point index the payload lacks each have their own message. A missing
    // index and a negative one share the third, since neither line yields a name with a usable
    // index.
    const BadPayloadLine cases[] = {
        {"LATCH0_ATTACHED_PAYLOAD Nobody 0", "Scenario payload \"Nobody\" not found"},
        {"LATCH0_ATTACHED_PAYLOAD Sat 5", "has no parent point 5"},
        {"LATCH0_ATTACHED_PAYLOAD Sat", "no payload name and point index"},
        {"LATCH0_ATTACHED_PAYLOAD Sat -3", "no payload name and point index"},
    };
    for (const BadPayloadLine& c : cases) {
        // Each case starts from a new load, so no group state is carried over from the line
        // before.
        Restart();
        ASSERT_NE(
            LoadWithPayload(std::string("  @SUBSYSTEM LATCH0\n  ") + c.line + "\n  @ENDSUBSYSTEM\n", ""),
            nullptr);
        test->step(2);
        EXPECT_TRUE(test->logContains(c.logged)) << c.line;
        EXPECT_EQ(Group()->GetPayload(), nullptr) << c.line;
        EXPECT_EQ(OnLatchPoint(), nullptr) << c.line;
    }
}

TEST_F(LatchGroupTest, LatchStateLinesTakeOnlyTheDigitsOneToFive) {
    ASSERT_NE(LoadWithPayload("", ""), nullptr);
    // Digit 3 addresses latch index 2, action 3 is closing, and the position is taken as it
    // stands.
    EXPECT_TRUE(Group()->OnParseLine("LATCH_STATE3 3 0.4"));
    EXPECT_EQ(Group()->GetLatch(2).action, AnimState::CLOSING);
    EXPECT_DOUBLE_EQ(Group()->GetLatch(2).pos, 0.4);
    // A line outside the group's own keys is turned down by returning false, and 0 and 6 lie just
    // past either end of the range.
    EXPECT_FALSE(Group()->OnParseLine("LATCH_STATE0 1 0"));
    EXPECT_FALSE(Group()->OnParseLine("LATCH_STATE6 1 0"));
    EXPECT_FALSE(Group()->OnParseLine("LATCH1_ATTACHED_PAYLOAD Sat 0"));  // another group's line
}

TEST_F(LatchGroupTest, APayloadTheHostDeletesIsDroppedWithALogLineAndNotSaved) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    ASSERT_EQ(Group()->GetPayload(), Payload());
    // The host removes the vessel while the group still holds it, so the group has to notice on a
    // later step that its payload is gone.
    ASSERT_TRUE(oapiDeleteVessel(PayloadHandle()));
    test->step(2);
    EXPECT_EQ(Group()->GetPayload(), nullptr);
    EXPECT_TRUE(test->logContains("(LATCH0) The payload vessel no longer exists; dropped."));
    EXPECT_EQ(SavedVesselBlock().find("ATTACHED_PAYLOAD"), std::string::npos);
    // Releasing afterwards finds nothing to let go of.
    for (int i = 0; i < 5; ++i) Command(0, i, false, true);
    // The latches run their whole opening stroke with no payload, and that must not log a release.
    RunFor(31.0);
    EXPECT_FALSE(test->logContains("LATCH0 released"));
}

TEST_F(LatchGroupTest, ALatchedPayloadSurvivesSaveAndLoadAndReleasesTheSameAfterwards) {
    ASSERT_NE(LoadLatched(), nullptr);
    test->step(1);
    // Reduces a scenario text to its latch and attachment lines, because other lines may differ
    // after the extra step.
    auto latchLines = [](const std::string& text) {
        std::string out;
        std::size_t at = 0;
        while (at < text.size()) {
            // A last line without a newline makes find() return npos; the minimum turns that into
            // the text's size, and the next start then lies past the end and stops the loop.
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find("LATCH") != std::string::npos || line.find("ATTACHED") != std::string::npos)
                out += line + "\n";
            at = end + 1;
        }
        return out;
    };
    const std::string saved = host->saveScenarioText();
    Restart();
    ASSERT_TRUE(host->loadScenarioText(saved));
    // The vessel was created anew by the load, so the pointer from before the restart must not be
    // used again.
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    test->step(1);
    EXPECT_EQ(OnLatchPoint(), PayloadHandle());
    EXPECT_EQ(latchLines(host->saveScenarioText()), latchLines(saved));
    // The payload's own point 0 hangs on point 5 of the orbiter.
    EXPECT_NE(latchLines(saved).find("ATTACHED 0:5,Atlantis"), std::string::npos) << saved;
    for (int i = 0; i < 5; ++i) Command(0, i, false, true);
    RunFor(31.0);
    EXPECT_EQ(OnLatchPoint(), nullptr);
    EXPECT_EQ(test->logCount("LATCH0 released"), 1);
}

}  // namespace
}  // namespace bay_test
