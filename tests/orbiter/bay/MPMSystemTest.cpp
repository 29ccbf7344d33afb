// The manipulator positioning mechanisms, the arm's and the starboard one: rollout and retention-latch
// strokes with their talkback lines, both commands held, commands dropped half-way, the scenario lines,
// and the mechanism's mesh, on an orbiter in orbit whose mission flies both.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <string>

#include "BayFixture.h"
#include "OrbiterWiring.h"
#include "systems/RMSSystem.h"
#include "systems/StbdMPMSystem.h"

namespace bay_test {
namespace {

// Runs the two positioning mechanisms through the same checks, since both are MPMSystem objects
// with a rollout bundle and a retention-latch bundle. A mission file written before the load fits
// both of them, scenario lines choose the starting end, and command lines then start the strokes.
// Position 1 is the open end, meaning deployed or released, and 0 the closed end, meaning stowed
// or latched.
class MPMSystemTest : public BayFixture {
  protected:
    //! The orbiter with both mechanisms and the given lines in each one's scenario block.
    Atlantis* LoadMechanisms(const std::string& armLines = "", const std::string& stbdLines = "") {
        // Has to exist before the load, because the scenario's MISSION line refers to it by name.
        WriteRunFile("Missions/Orvex/MPMTest.cfg", "UseRMS = TRUE\nUseSTBDMPM = TRUE\n");
        std::string blocks;
        // A block is written only when it has lines, so without them the mechanism starts from its
        // default state, deployed and released.
        if (!armLines.empty()) blocks += "  @SUBSYSTEM RMS\n" + armLines + "  @ENDSUBSYSTEM\n";
        if (!stbdLines.empty()) blocks += "  @SUBSYSTEM STBD_MPM\n" + stbdLines + "  @ENDSUBSYSTEM\n";
        if (!LoadWithPayload("  MISSION MPMTest\n" + blocks, "")) return nullptr;
        // A missing mechanism also gives null, so a test that asserts on the result may use both
        // pointers.
        return sts->GetRMS() && sts->GetStbdMPM() ? sts : nullptr;
    }
    // Any name other than the arm's gives the starboard mechanism.
    MPMSystem* Named(const std::string& name) const {
        if (name == wiring::kRMS.name) return sts->GetRMS();
        return sts->GetStbdMPM();
    }
};

// One mechanism with its two bundles; the name is also the prefix of its scenario lines.
struct Mechanism {
    const char* name;
    discsignals::BundleSpec rollout, mrl;
};
const Mechanism kMechanisms[] = {{"RMS", wiring::kRMS, wiring::kRMSMRL},
                                 {"STBD_MPM", wiring::kStbdMPM, wiring::kStbdMPMMRL}};

// One full stroke from end to end, run on each mechanism in turn.
struct StrokeCase {
    const char* what;
    const char* startLine;  // after the mechanism's name
    bool onMRL;             // the retention latches' bundle, else the rollout's
    int command;
    double stroke_s;
    int endLine;   // set at the end of the stroke
    int startEnd;  // the line of the end it leaves, reset at the first moving step
};

TEST_F(MPMSystemTest, RolloutAndRetentionLatchesRunTheirStrokesWithTheirTalkbacks) {
    // The stow and latch cases start from the default open ends and need no line. The other two
    // start from "1 0", action closed at position 0, so that they have a full stroke to run.
    const StrokeCase cases[] = {
        {"stow", "", false, MPMSystem::STOW, MPMSystem::ROLLOUT_STROKE_s, MPMSystem::STOWED,
         MPMSystem::DEPLOYED},
        {"deploy", "_ROLLOUT 1 0", false, MPMSystem::DEPLOY, MPMSystem::ROLLOUT_STROKE_s, MPMSystem::DEPLOYED,
         MPMSystem::STOWED},
        {"latch", "", true, MPMSystem::MRL_LATCH, MPMSystem::MRL_STROKE_s, MPMSystem::MRL_LATCHED_SUMMARY,
         MPMSystem::MRL_RELEASED_SUMMARY},
        {"release", "_LATCHES 1 0", true, MPMSystem::MRL_RELEASE, MPMSystem::MRL_STROKE_s,
         MPMSystem::MRL_RELEASED_SUMMARY, MPMSystem::MRL_LATCHED_SUMMARY},
    };
    for (const Mechanism& m : kMechanisms) {
        for (const StrokeCase& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " " + c.what);
            Restart();
            // For the arm's deploy case this gives "  RMS_ROLLOUT 1 0"; an empty start line gives
            // no text, and so no block.
            const std::string line = *c.startLine ? "  " + std::string(m.name) + c.startLine + "\n" : "";
            ASSERT_NE(m.name == std::string("RMS") ? LoadMechanisms(line) : LoadMechanisms("", line),
                      nullptr);
            const discsignals::BundleSpec& bundle = c.onMRL ? m.mrl : m.rollout;
            // The talkback lines are driven by the step, so they are read only after one.
            test->step(1);
            EXPECT_TRUE(IsSet(bundle, c.startEnd));
            EXPECT_FALSE(IsSet(bundle, c.endLine));
            SetLine(bundle, c.command, true);
            test->step(1);
            // The talkback of the old end has to go out at the first moving step, not when the
            // stroke ends.
            EXPECT_FALSE(IsSet(bundle, c.startEnd));
            // The first look comes about 0.3 s before the end of the stroke and the second about
            // 0.1 s after it, so a stroke that is too short or too long fails one of them.
            test->runFor(c.stroke_s - 0.3);
            EXPECT_FALSE(IsSet(bundle, c.endLine));
            test->runFor(0.4);
            EXPECT_TRUE(IsSet(bundle, c.endLine));
            if (c.onMRL) {
                // The three single talkbacks follow the summary.
                const int first = c.endLine == MPMSystem::MRL_LATCHED_SUMMARY ? MPMSystem::MRL_LATCHED
                                                                              : MPMSystem::MRL_RELEASED;
                for (int i = 0; i < MPMSystem::MRL_COUNT; ++i) EXPECT_TRUE(IsSet(bundle, first + i));
            }
        }
    }
}

TEST_F(MPMSystemTest, WithDeployAndStowBothHeldTheRolloutStaysAtTheDeployedEnd) {
    ASSERT_NE(LoadMechanisms("  RMS_ROLLOUT 1 0\n"), nullptr);
    SetLine(wiring::kRMS, MPMSystem::DEPLOY, true);
    SetLine(wiring::kRMS, MPMSystem::STOW, true);
    // Starts stowed and leaves 6 s beyond a full stroke, enough to reach the deployed end and then
    // show whether the rollout stays there.
    test->runFor(MPMSystem::ROLLOUT_STROKE_s + 6.0);
    const AnimState& r = sts->GetRMS()->GetRollout();
    // The position is a fraction of the stroke, so the tolerance is 2 * 0.02 s of travel: with
    // both commands held, the rollout may stand that little short of the end.
    EXPECT_GE(r.pos, 1.0 - 2.0 * 0.02 / MPMSystem::ROLLOUT_STROKE_s);
}

TEST_F(MPMSystemTest, ACommandDroppedHalfwayLeavesTheMechanismStandingAndItIsSavedSo) {
    ASSERT_NE(LoadMechanisms(), nullptr);
    SetLine(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCH, true);
    // The latches start released at 1 and move towards 0; 4 s bring them near the middle, well
    // clear of both ends.
    test->runFor(4.0);
    SetLine(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCH, false);
    test->runFor(2.0);
    // Kept as a copy, not a reference, because the mechanism it comes from does not outlive the
    // restart below.
    const AnimState mrl = sts->GetStbdMPM()->GetMRL();
    EXPECT_EQ(mrl.action, AnimState::CLOSING);
    EXPECT_GT(mrl.pos, 0.4);
    EXPECT_LT(mrl.pos, 0.6);
    // Standing between the ends shows neither summary, even though the command is gone.
    EXPECT_FALSE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    EXPECT_FALSE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASED_SUMMARY));
    const std::string text = host->saveScenarioText();
    Restart();
    ASSERT_TRUE(host->loadScenarioText(text));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    ASSERT_NE(sts->GetStbdMPM(), nullptr);
    EXPECT_EQ(sts->GetStbdMPM()->GetMRL().action, AnimState::CLOSING);
    // Exact equality: saving must not round the position, or a mechanism stopped halfway would
    // shift with every save and load.
    EXPECT_EQ(sts->GetStbdMPM()->GetMRL().pos, mrl.pos);
}

TEST_F(MPMSystemTest, TheArmsRolloutLineStowsTheArmWithItsGrapplePoint) {
    ASSERT_NE(LoadMechanisms(), nullptr);
    test->step(1);
    // The reference for the stowed arm, taken from a session of its own with the rollout at its
    // default end.
    const VECTOR3 deployedTip = sts->GetRMS()->GetEETip();
    Restart();
    ASSERT_NE(LoadMechanisms("  RMS_ROLLOUT 1 0\n"), nullptr);
    test->step(1);
    RMSSystem* arm = sts->GetRMS();
    EXPECT_TRUE(IsSet(wiring::kRMS, MPMSystem::STOWED));
    EXPECT_FALSE(IsSet(wiring::kRMS, MPMSystem::DEPLOYED));
    // Stowing turns the pedestals inboard about the pivot below the sill.
    EXPECT_GT(arm->GetEETip().x, deployedTip.x + 0.1);
    VECTOR3 pos, dir, rot;
    sts->GetAttachmentParams(arm->GetOwnAttachment(), pos, dir, rot);
    // The tip has to be shifted by the centre-of-gravity offset before it can be compared with the
    // attachment point, which is given in the vessel's frame. A grapple point left behind by the
    // stowing would be off by at least the 0.1 m above.
    EXPECT_NEAR(length(pos - (arm->GetEETip() + sts->GetOrbiterCoGOffset())), 0.0, 1e-9);
}

TEST_F(MPMSystemTest, BadMechanismLinesAreLoggedAndKeepTheState) {
    // One line has an action outside the known ones, the other a position that is not a number;
    // both parts of a line must be valid before either is taken over.
    ASSERT_NE(LoadMechanisms("  RMS_ROLLOUT 7 0.5\n  RMS_LATCHES 1 nan\n"), nullptr);
    EXPECT_TRUE(LoggedContaining("Bad line \"RMS_ROLLOUT 7 0.5\""));
    EXPECT_TRUE(LoggedContaining("Bad line \"RMS_LATCHES 1 nan\""));
    // Still the default, so a rejected line leaves no half-read state behind.
    EXPECT_EQ(sts->GetRMS()->GetRollout().action, AnimState::OPEN);
    EXPECT_EQ(sts->GetRMS()->GetMRL().action, AnimState::OPEN);
}

TEST_F(MPMSystemTest, EachMechanismAddsItsMeshSeenOutsideInTheCockpitAndInTheExternalPass) {
    ASSERT_NE(LoadMechanisms(), nullptr);
    for (const Mechanism& m : kMechanisms) {
        SCOPED_TRACE(m.name);
        const UINT mesh = Named(m.name)->GetMeshIndex();
        // Without a mesh the index is only a marker and must not be passed on to the visibility
        // query.
        ASSERT_NE(mesh, Atlantis::NO_MESH);
        EXPECT_EQ(sts->GetMeshVisibilityMode(mesh), MESHVIS_EXTERNAL | MESHVIS_VC | MESHVIS_EXTPASS);
    }
}

}  // namespace
}  // namespace bay_test
