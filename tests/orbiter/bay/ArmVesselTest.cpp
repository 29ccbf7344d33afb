// The orbiter's side of the arm and the starboard MPM: created from the mission or the scenario,
// their attachment points at the numbers the placeholders keep, the grapple and joint-angle keys, the
// arm's camera positions, their scenario blocks, and the shipped boom scenario flown as a user would.
#include <gtest/gtest.h>
#include <orvex/keys.h>
#include <orvex/oapi.h>

#include <string>
#include <vector>

#include "BayFixture.h"
#include "systems/RMSSystem.h"
#include "systems/StbdMPMSystem.h"

namespace bay_test {
namespace {

class ArmVesselTest : public BayFixture {
  protected:
    //! The orbiter in orbit flying a mission of the given keys, with "Sat" near it.
    Atlantis* LoadMission(const std::string& missionKeys, const std::string& orbiterLines = "") {
        // The module keeps a mission for the whole process by its name: each load names a new one.
        static int missions = 0;
        const std::string name = "ArmVesselTest" + std::to_string(++missions);
        WriteRunFile("Missions/Orvex/" + name + ".cfg", missionKeys);
        return LoadWithPayload("  MISSION " + name + "\n" + orbiterLines, "");
    }
    std::vector<std::string> ChildIds() const {
        std::vector<std::string> ids;
        for (DWORD i = 0; i < sts->AttachmentCount(false); ++i)
            ids.emplace_back(sts->GetAttachmentId(sts->GetAttachmentHandle(false, i)));
        return ids;
    }
    //! Where the block "@SUBSYSTEM <name>" stands in the saved orbiter block; npos when absent.
    std::size_t BlockAt(const std::string& name) {
        return SavedVesselBlock().find("@SUBSYSTEM " + name + "\n");
    }

    //! A plain vessel "Ball" whose grapple fixture sits on the arm's end-effector point, facing it.
    VESSEL* BallOnTheEndEffector() {
        const ATTACHMENTHANDLE ee = sts->GetRMS()->GetOwnAttachment();
        VECTOR3 pos, dir, rot;
        if (!ee || !sts->GetAttachmentParams(ee, pos, dir, rot)) return nullptr;
        char cfg[256];
        std::snprintf(cfg, sizeof cfg,
                      "Mass = 500\nSize = 1\nAttachment1 = P 0 0 0  %.9f %.9f %.9f  %.9f %.9f %.9f  G\n",
                      -dir.x, -dir.y, -dir.z, rot.x, rot.y, rot.z);
        test->addClass("Orvex_ArmBall", cfg);
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        if (!oapiCreateVesselEx("Ball", "Orvex_ArmBall", &vs)) return nullptr;
        VESSEL* ball = test->vessel("Ball");
        VECTOR3 ee_g, fixture_g;
        sts->Local2Global(pos, ee_g);
        ball->Local2Global(_V(0, 0, 0), fixture_g);
        ball->GetStatusEx(&vs);
        vs.rpos += ee_g - fixture_g;
        ball->DefSetStateEx(&vs);
        return ball;
    }
    OBJHANDLE OnArmPoint() const {
        return sts->GetAttachmentStatus(sts->GetAttachmentHandle(false, Atlantis::CA_ARM));
    }
};

struct MissionCase {
    const char* keys;
    bool arm, mpm;
};

TEST_F(ArmVesselTest, TheMissionFlagsCreateTheMechanismsAfterTheLatchGroupsAndKeepEveryPointNumber) {
    const MissionCase cases[] = {
        {"UseRMS = TRUE\nUseSTBDMPM = TRUE\n", true, true},
        {"UseRMS = TRUE\n", true, false},
        {"UseSTBDMPM = TRUE\n", false, true},
        {"UseODS = FALSE\n", false, false},
    };
    std::vector<std::string> after = {"XS", "XS", "APAS", "XS", "XS", "XS"};
    after.insert(after.end(), 12, "XS");
    after.insert(after.end(), {"Orvex_ET", "Orvex_SRB", "Orvex_SRB"});
    for (const MissionCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Restart();
        ASSERT_NE(LoadMission(c.keys), nullptr);
        EXPECT_EQ(sts->GetRMS() != nullptr, c.arm);
        EXPECT_EQ(sts->GetStbdMPM() != nullptr, c.mpm);
        EXPECT_EQ(sts->ArmExists(), c.arm);
        EXPECT_EQ(sts->StbdMPMExists(), c.mpm);

        std::vector<std::string> ids = {c.arm ? "G" : "INVALID", c.mpm ? "OBSS" : "INVALID"};
        ids.insert(ids.end(), after.begin(), after.end());
        EXPECT_EQ(ChildIds(), ids);
        if (c.arm) {
            EXPECT_EQ(sts->GetRMS()->GetOwnAttachment(), sts->GetAttachmentHandle(false, Atlantis::CA_ARM));
        }
        if (c.mpm) {
            EXPECT_EQ(sts->GetStbdMPM()->GetOwnAttachment(),
                      sts->GetAttachmentHandle(false, Atlantis::CA_STBD_MPM));
        }

        // Stepped and saved after the roster the constructor built, the arm before the MPM.
        const std::size_t latch2 = BlockAt("LATCH2"), rms = BlockAt("RMS"), mpm = BlockAt("STBD_MPM");
        ASSERT_NE(latch2, std::string::npos);
        EXPECT_EQ(rms != std::string::npos, c.arm);
        EXPECT_EQ(mpm != std::string::npos, c.mpm);
        if (c.arm) {
            EXPECT_GT(rms, latch2);
        }
        if (c.mpm) {
            EXPECT_GT(mpm, c.arm ? rms : latch2);
        }
        const std::string block = SavedVesselBlock();
        EXPECT_EQ(block.find("  RMS\n") != std::string::npos, c.arm);
        EXPECT_EQ(block.find("  STBD_MPM\n") != std::string::npos, c.mpm);
    }
}

TEST_F(ArmVesselTest, ScenarioLinesCreateEachMechanismOnceBesideTheMission) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n", "  RMS\n  STBD_MPM\n  STBD_MPM\n"), nullptr);
    ASSERT_NE(sts->GetRMS(), nullptr);
    ASSERT_NE(sts->GetStbdMPM(), nullptr);
    const std::string block = SavedVesselBlock();
    EXPECT_EQ(block.find("@SUBSYSTEM RMS\n"), block.rfind("@SUBSYSTEM RMS\n"));
    EXPECT_EQ(block.find("@SUBSYSTEM STBD_MPM\n"), block.rfind("@SUBSYSTEM STBD_MPM\n"));
    EXPECT_EQ(test->logCount("Added subsystem RMS."), 1);
    EXPECT_EQ(test->logCount("Added subsystem STBD_MPM."), 1);
}

TEST_F(ArmVesselTest, TheGrappleKeyGrapplesAPayloadInReachAndReleasesIt) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n"), nullptr);
    test->step(1);
    VESSEL* ball = BallOnTheEndEffector();
    ASSERT_NE(ball, nullptr);
    const double empty_kg = sts->GetEmptyMass();

    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);
    EXPECT_EQ(sts->GetRMS()->GetPayload(), ball);
    test->step(1);
    EXPECT_EQ(OnArmPoint(), ball->GetHandle());
    EXPECT_NEAR(sts->GetEmptyMass(), empty_kg + oapiGetMass(ball->GetHandle()), 1e-6);

    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);
    EXPECT_EQ(sts->GetRMS()->GetPayload(), nullptr);
    EXPECT_EQ(OnArmPoint(), nullptr);
    EXPECT_NEAR(sts->GetEmptyMass(), empty_kg, 1e-6);
    test->step(1);
    EXPECT_EQ(OnArmPoint(), nullptr);  // released for good, not joined again

    // Out of reach the key grapples nothing.
    VESSELSTATUS2 vs;
    ball->GetStatusEx(&vs);
    vs.rpos.x += 5.0;
    ball->DefSetStateEx(&vs);
    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);
    EXPECT_EQ(sts->GetRMS()->GetPayload(), nullptr);
}

TEST_F(ArmVesselTest, AGrappledPayloadTheHostDeletesLetsTheKeyGrappleAgain) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n"), nullptr);
    test->step(1);
    VESSEL* ball = BallOnTheEndEffector();
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(test->pressKey(OAPI_KEY_8), 1);
    test->step(1);
    ASSERT_EQ(OnArmPoint(), ball->GetHandle());
    ASSERT_TRUE(oapiDeleteVessel(ball->GetHandle()));
    test->step(1);
    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);  // nothing to release, nothing in reach
    EXPECT_EQ(sts->GetRMS()->GetPayload(), nullptr);
    EXPECT_TRUE(test->logContains("(RMS) The payload vessel no longer exists; dropped."));
    ASSERT_NE(BallOnTheEndEffector(), nullptr);
    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);
    EXPECT_EQ(sts->GetRMS()->GetPayload(), test->vessel("Ball"));
}

TEST_F(ArmVesselTest, CtrlOneTogglesTheArmsJointAngleDisplay) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n"), nullptr);
    test->step(1);
    EXPECT_EQ(test->pressKey(OAPI_KEY_1, {OAPI_KEY_LCONTROL}), 1);
    test->step(1);
    EXPECT_EQ(std::string(oapiDebugString()).rfind("SY:", 0), 0u) << oapiDebugString();
    EXPECT_EQ(test->pressKey(OAPI_KEY_1, {OAPI_KEY_LCONTROL}), 1);
    EXPECT_STREQ(oapiDebugString(), "");
}

TEST_F(ArmVesselTest, TheArmCamerasGiveTheViewOnlyAtTheirOwnPositions) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n"), nullptr);
    test->step(1);
    struct Step {
        int position;
        bool accepted;
        int cameraMode;  //!< 0 none, 1 end effector, 2 elbow
    } const steps[] = {{18, true, 1}, {17, true, 2}, {9, true, 0}, {18, true, 1}, {13, true, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(sts->clbkLoadVC(s.position), s.accepted) << s.position;
        EXPECT_EQ(sts->GetRMS()->GetCameraMode(), s.cameraMode) << s.position;
    }
}

TEST_F(ArmVesselTest, AtTheElbowCameraPositionTheCameraKeysPanTheArmsElbowCamera) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\n"), nullptr);
    SetLine(wiring::kRMS, 6, true);  // RMS select: the arm works only while it is set
    test->step(1);
    ASSERT_TRUE(sts->clbkLoadVC(Atlantis::VC_ARM_ELBOW_CAMERA));
    // Alt+Left held for 2 s pans left at 12 deg/s.
    test->keyDown(OAPI_KEY_LALT);
    ASSERT_EQ(test->keyDown(OAPI_KEY_LEFT), 1);
    RunFor(2.0);
    test->keyUp(OAPI_KEY_LEFT);
    test->keyUp(OAPI_KEY_LALT);
    test->step(1);  // the key lines reach the arm in the step after the one that drives them
    const double pan = sts->GetRMS()->GetElbowCamPan();
    EXPECT_NEAR(pan, -24.0, 1.0);
    EXPECT_EQ(sts->GetRMS()->GetElbowCamTilt(), 0.0);
    RunFor(1.0);
    EXPECT_EQ(sts->GetRMS()->GetElbowCamPan(), pan);  // released: the camera stands
}

TEST_F(ArmVesselTest, TheMechanismBlocksSurviveASaveAndALoad) {
    ASSERT_NE(LoadMission("UseRMS = TRUE\nUseSTBDMPM = TRUE\n"), nullptr);
    test->step(1);
    // Leave both mid-stroke: the starboard pedestals stowing, the arm's latches closing.
    SetLine(wiring::kStbdMPM, MPMSystem::STOW, true);
    SetLine(wiring::kRMSMRL, MPMSystem::MRL_LATCH, true);
    RunFor(3.0);
    SetLine(wiring::kStbdMPM, MPMSystem::STOW, false);
    SetLine(wiring::kRMSMRL, MPMSystem::MRL_LATCH, false);
    test->step(1);
    const AnimState mpmRollout = sts->GetStbdMPM()->GetRollout();
    const AnimState armMRL = sts->GetRMS()->GetMRL();
    ASSERT_EQ(mpmRollout.action, AnimState::CLOSING);
    ASSERT_EQ(armMRL.action, AnimState::CLOSING);
    const std::string first = host->saveScenarioText();

    Restart();
    ASSERT_TRUE(host->loadScenarioText(first));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    ASSERT_NE(sts->GetRMS(), nullptr);
    ASSERT_NE(sts->GetStbdMPM(), nullptr);
    EXPECT_EQ(host->saveScenarioText(), first);
    EXPECT_EQ(sts->GetStbdMPM()->GetRollout().action, mpmRollout.action);
    EXPECT_NEAR(sts->GetStbdMPM()->GetRollout().pos, mpmRollout.pos, 1e-4);
    EXPECT_EQ(sts->GetRMS()->GetMRL().action, armMRL.action);
    EXPECT_NEAR(sts->GetRMS()->GetMRL().pos, armMRL.pos, 1e-4);
    // One of each again: the vessel lines and the blocks did not make a second one.
    const std::string block = SavedVesselBlock();
    EXPECT_EQ(block.find("@SUBSYSTEM RMS\n"), block.rfind("@SUBSYSTEM RMS\n"));
    EXPECT_EQ(block.find("@SUBSYSTEM STBD_MPM\n"), block.rfind("@SUBSYSTEM STBD_MPM\n"));
}

// ---- the shipped boom scenario ----

class BoomScenarioTest : public orbiter_test::OrbiterFixture {
  protected:
    BoomScenarioTest() { trapFloatingPoint = true; }
    Atlantis* LoadShipped() {
        if (!host->loadScenarioFile("Scenarios/Orvex/BoomSensor.scn")) return nullptr;
        sts = Orbiter();
        return sts && sts->GetStbdMPM() ? sts : nullptr;
    }
    void Hold(const discsignals::BundleSpec& b, int line, double seconds) {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->CreateBundle(b);
        bundle->SetVoltage(line, 5.0f);
        test->runFor(seconds);
        bundle->SetVoltage(line, 0.0f);
        test->step(1);
    }
    bool IsSet(const discsignals::BundleSpec& b, int line) const {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->FindBundle(b.name);
        return bundle && bundle->GetVoltage(line) > discsignals::kSetThreshold;
    }
    OBJHANDLE OnMPM() const {
        return sts->GetAttachmentStatus(sts->GetAttachmentHandle(false, Atlantis::CA_STBD_MPM));
    }
    //! Frees the boom, stows and deploys the empty pedestals, latches the boom again.
    void SecondHalf() {
        Hold(wiring::kStbdMPM, MPMSystem::STOW, 35.0);
        Hold(wiring::kStbdMPM, MPMSystem::DEPLOY, 35.0);
        Hold(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCH, 9.0);
    }
    Atlantis* sts = nullptr;
};

TEST_F(BoomScenarioTest, TheBoomIsReleasedLeftBehindByThePedestalsAndLatchedAgainAcrossASave) {
    ASSERT_NE(LoadShipped(), nullptr);
    ASSERT_NE(sts->GetRMS(), nullptr);  // the mission flies the arm as well
    test->step(1);
    const OBJHANDLE boom = oapiGetVesselByName("Boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(OnMPM(), boom);
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_READY));

    Hold(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASE, 9.0);
    ASSERT_EQ(OnMPM(), nullptr);
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASED_SUMMARY));
    const std::string middle = host->saveScenarioText();

    SecondHalf();
    // The pedestals came back under the boom, which stayed where it was released.
    EXPECT_EQ(OnMPM(), boom);
    EXPECT_TRUE(IsSet(wiring::kStbdMPM, MPMSystem::DEPLOYED));
    const std::string end = SavedVesselBlock();

    Restart();
    ASSERT_TRUE(host->loadScenarioText(middle));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    test->step(1);
    EXPECT_EQ(OnMPM(), nullptr);
    SecondHalf();
    EXPECT_EQ(OnMPM(), oapiGetVesselByName("Boom"));
    const std::string resumed = SavedVesselBlock();
    for (const char* key : {"STBD_MPM_ROLLOUT", "STBD_MPM_LATCHES", "STBD_MPM_ATTACHED_PAYLOAD"}) {
        const auto line = [key](const std::string& text) {
            const auto at = text.find(key);
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        };
        EXPECT_FALSE(line(end).empty()) << key;
        EXPECT_EQ(line(resumed), line(end)) << key;
    }
}

TEST_F(BoomScenarioTest, TheArmTakesTheBoomOverWhenTheLatchesLetItGoAndEachHolderReleasesItOnce) {
    ASSERT_NE(LoadShipped(), nullptr);
    test->step(1);
    VESSEL* boom = test->vessel("Boom");
    ASSERT_EQ(OnMPM(), boom->GetHandle());
    const double withBoom_kg = sts->GetEmptyMass();
    // The arm's snares close on the boom's grapple fixture while the MPM still holds it.
    ASSERT_TRUE(sts->GetRMS()->AttachPayload(boom, boom->GetAttachmentHandle(true, 1)));
    EXPECT_TRUE(sts->GetStbdMPM()->PayloadAttachedElsewhere());
    test->step(1);
    const ATTACHMENTHANDLE armPoint = sts->GetAttachmentHandle(false, Atlantis::CA_ARM);
    EXPECT_EQ(sts->GetAttachmentStatus(armPoint), nullptr);  // joined only once it is free

    Hold(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASE, 9.0);
    EXPECT_EQ(OnMPM(), nullptr);
    EXPECT_EQ(sts->GetAttachmentStatus(armPoint), boom->GetHandle());
    EXPECT_FALSE(sts->GetStbdMPM()->PayloadAttachedElsewhere());
    EXPECT_NEAR(sts->GetEmptyMass(), withBoom_kg, 1e-6);

    EXPECT_EQ(test->pressKey(OAPI_KEY_8), 1);
    EXPECT_EQ(sts->GetAttachmentStatus(armPoint), nullptr);
    EXPECT_NEAR(sts->GetEmptyMass(), withBoom_kg - oapiGetMass(boom->GetHandle()), 1e-6);
    EXPECT_FALSE(test->logContains("did not release"));
}

}  // namespace
}  // namespace bay_test
