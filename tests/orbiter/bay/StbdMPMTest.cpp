// The starboard MPM and the boom it retains: the boom search, the capture tolerances of its latches,
// capture and release through the MRL lines, the point following the rollout, and booms the host
// creates or deletes while the orbiter flies.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../vessel/OrbiterFixture.h"
#include "OrbiterWiring.h"
#include "systems/StbdMPMSystem.h"

namespace bay_test {
namespace {

constexpr double kBoomMass_kg = 380.0;  // Config/Vessels/Orvex_OBSS.cfg
constexpr const char* kBoomClass = "Orvex_OBSS";

class StbdMPMTest : public orbiter_test::OrbiterFixture {
  protected:
    StbdMPMTest() { trapFloatingPoint = true; }

    //! An orbiter in orbit whose mission carries the starboard MPM, with extra orbiter lines and the
    //! given vessel blocks after it.
    Atlantis* LoadInOrbit(const std::string& orbiterLines = "", const std::string& otherVessels = "") {
        WriteRunFile("Missions/Orvex/StbdMPMTest.cfg", "UseSTBDMPM = TRUE\n");
        const std::string text =
            "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_FOCUS\n  VESSEL Atlantis\nEND_FOCUS\n"
            "BEGIN_VESSELS\nAtlantis:OrvexVessel\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n"
            "  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n  VROT 0 0 0\n  CONFIGURATION 3\n"
            "  MISSION StbdMPMTest\n" +
            orbiterLines + "END\n" + otherVessels + "END_VESSELS\n";
        if (!host->loadScenarioText(text)) return nullptr;
        sts = Orbiter();
        mpm = sts ? sts->GetStbdMPM() : nullptr;
        return mpm ? sts : nullptr;
    }
    //! The orbiter with the boom hanging on the MPM's point from the scenario.
    Atlantis* LoadWithBoomAttached(const std::string& orbiterLines = "") {
        return LoadInOrbit(orbiterLines, std::string("Boom:") + kBoomClass +
                                             "\n  STATUS Orbiting Earth\n  RPOS 6778000 0 20\n"
                                             "  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n"
                                             "  ATTACHED 0:" +
                                             std::to_string(Atlantis::CA_STBD_MPM) + ",Atlantis\nEND\n");
    }

    ATTACHMENTHANDLE OwnPoint() const { return sts->GetAttachmentHandle(false, Atlantis::CA_STBD_MPM); }
    OBJHANDLE OnPoint() const { return sts->GetAttachmentStatus(OwnPoint()); }
    //! The MPM's point and direction in global coordinates.
    void PointGlobal(VECTOR3& pos_g, VECTOR3& dir_g) const {
        VECTOR3 pos, dir, rot;
        sts->GetAttachmentParams(OwnPoint(), pos, dir, rot);
        sts->Local2Global(pos, pos_g);
        sts->GlobalRot(dir, dir_g);
    }
    //! The boom's retention point in global coordinates.
    static VECTOR3 BoomPointGlobal(VESSEL* boom) {
        VECTOR3 pos, dir, rot, pos_g;
        boom->GetAttachmentParams(boom->GetAttachmentHandle(true, 0), pos, dir, rot);
        boom->Local2Global(pos, pos_g);
        return pos_g;
    }

    //! Creates a boom "Boom" turned by tilt_deg about the orbiter's x axis, with its retention point
    //! offset_m from the MPM's point along the orbiter's x axis.
    VESSEL* CreateBoom(double offset_m, double tilt_deg = 0.0) {
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        vs.arot.x += tilt_deg * RAD;
        if (!oapiCreateVesselEx("Boom", kBoomClass, &vs)) return nullptr;
        VESSEL* boom = test->vessel("Boom");
        VECTOR3 point_g, dir_g, across_g;
        PointGlobal(point_g, dir_g);
        sts->GlobalRot(_V(1, 0, 0), across_g);
        // Moving the whole boom moves its point by the same vector.
        const VECTOR3 shift = point_g + across_g * offset_m - BoomPointGlobal(boom);
        boom->GetStatusEx(&vs);
        vs.rpos += shift;
        boom->DefSetStateEx(&vs);
        return boom;
    }

    void SetLine(const discsignals::BundleSpec& b, int line, bool on) {
        sts->GetBundleManager()->CreateBundle(b)->SetVoltage(line, on ? 5.0f : 0.0f);
    }
    bool IsSet(const discsignals::BundleSpec& b, int line) const {
        discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->FindBundle(b.name);
        return bundle && bundle->GetVoltage(line) > discsignals::kSetThreshold;
    }
    //! All three ready-to-latch lines set (true), all reset (false); a mix fails the test.
    bool ReadyToLatch() const {
        const bool fwd = IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_READY);
        EXPECT_EQ(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_READY + 1), fwd);
        EXPECT_EQ(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_READY + 2), fwd);
        return fwd;
    }
    //! Holds the MRL latch (or release) command for the time, then drops it.
    void HoldMRL(bool latch, double seconds) {
        SetLine(wiring::kStbdMPMMRL, latch ? MPMSystem::MRL_LATCH : MPMSystem::MRL_RELEASE, true);
        test->runFor(seconds);
        SetLine(wiring::kStbdMPMMRL, latch ? MPMSystem::MRL_LATCH : MPMSystem::MRL_RELEASE, false);
    }

    Atlantis* sts = nullptr;
    StbdMPMSystem* mpm = nullptr;
};

TEST_F(StbdMPMTest, WithoutABoomTheLatchesCloseOnNothing) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    test->step(2);
    EXPECT_EQ(mpm->CandidateCount(), 0u);
    EXPECT_FALSE(ReadyToLatch());
    HoldMRL(true, 9.0);
    test->step(2);
    EXPECT_EQ(mpm->GetMRL().action, AnimState::CLOSED);
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    EXPECT_EQ(mpm->GetPayload(), nullptr);
    EXPECT_EQ(OnPoint(), nullptr);
}

struct BoomCase {
    double offset_m;
    double tilt_deg;
    bool captured;
};

TEST_F(StbdMPMTest, TheLatchesCaptureABoomWithinATenthOfAMetreAndFiveDegrees) {
    // The global frame's rounding puts a point placed exactly 0.1 m away on either side of the limit:
    // the case just beyond it stands for 0.1 m.
    const BoomCase cases[] = {
        {0.0, 0.0, true}, {0.09, 0.0, true}, {0.1001, 0.0, false}, {0.05, 4.0, true}, {0.05, 6.0, false},
    };
    for (const BoomCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset_m) + " m, " + std::to_string(c.tilt_deg) + " deg");
        Restart();
        ASSERT_NE(LoadInOrbit(), nullptr);
        test->step(1);
        VESSEL* boom = CreateBoom(c.offset_m, c.tilt_deg);
        ASSERT_NE(boom, nullptr);
        test->step(1);
        EXPECT_EQ(mpm->CandidateCount(), 1u);
        EXPECT_EQ(ReadyToLatch(), c.captured);
        const double empty_kg = sts->GetEmptyMass();

        HoldMRL(true, 8.4);
        EXPECT_EQ(mpm->GetPayload(), nullptr);  // still closing
        HoldMRL(true, 0.2);
        ASSERT_EQ(mpm->GetMRL().action, AnimState::CLOSED);
        EXPECT_EQ(mpm->GetPayload(), c.captured ? boom : nullptr);
        test->step(1);
        EXPECT_EQ(OnPoint(), c.captured ? boom->GetHandle() : nullptr);
        EXPECT_NEAR(sts->GetEmptyMass(), empty_kg + (c.captured ? oapiGetMass(boom->GetHandle()) : 0.0),
                    1e-6);
    }
}

TEST_F(StbdMPMTest, ABoomTheScenarioHangsOnThePointArrivesLatchedAndOpeningTheLatchesReleasesIt) {
    ASSERT_NE(LoadWithBoomAttached(), nullptr);
    VESSEL* boom = test->vessel("Boom");
    ASSERT_NE(boom, nullptr);
    // Shown latched from the start, before any step.
    EXPECT_EQ(mpm->GetMRL().action, AnimState::CLOSED);
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    EXPECT_FALSE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASED_SUMMARY));
    test->step(1);
    EXPECT_EQ(mpm->GetPayload(), boom);
    EXPECT_TRUE(ReadyToLatch());
    const double withBoom_kg = sts->GetEmptyMass();

    HoldMRL(true, 1.0);  // already latched: nothing moves
    EXPECT_EQ(mpm->GetMRL().action, AnimState::CLOSED);
    HoldMRL(false, 4.0);
    EXPECT_EQ(OnPoint(), boom->GetHandle());  // released only when the latches arrive open
    EXPECT_FALSE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_LATCHED_SUMMARY));
    HoldMRL(false, 4.6);
    EXPECT_EQ(mpm->GetMRL().action, AnimState::OPEN);
    EXPECT_TRUE(IsSet(wiring::kStbdMPMMRL, MPMSystem::MRL_RELEASED_SUMMARY));
    EXPECT_EQ(OnPoint(), nullptr);
    EXPECT_EQ(mpm->GetPayload(), nullptr);
    EXPECT_NEAR(sts->GetEmptyMass(), withBoom_kg - kBoomMass_kg, 1e-6);
    // The released boom still lies at the point: ready to be latched again.
    test->step(1);
    EXPECT_TRUE(ReadyToLatch());
    HoldMRL(true, 8.6);
    test->step(1);
    EXPECT_EQ(OnPoint(), boom->GetHandle());
}

TEST_F(StbdMPMTest, RollingThePedestalsCarriesThePointAndTheBoomWithThem) {
    ASSERT_NE(LoadWithBoomAttached(), nullptr);
    VESSEL* boom = test->vessel("Boom");
    test->step(1);
    VECTOR3 deployed, deployedDir, pos, dir, rot;
    sts->GetAttachmentParams(OwnPoint(), deployed, deployedDir, rot);
    auto roll = [&](int line, double seconds) {
        SetLine(wiring::kStbdMPM, line, true);
        test->runFor(seconds);
        SetLine(wiring::kStbdMPM, line, false);
        test->step(1);
    };

    roll(MPMSystem::STOW, 35.0);
    ASSERT_EQ(mpm->GetRollout().action, AnimState::CLOSED);
    EXPECT_TRUE(IsSet(wiring::kStbdMPM, MPMSystem::STOWED));
    sts->GetAttachmentParams(OwnPoint(), pos, dir, rot);
    // The point swings about the rollout axis (z): its direction turns by the sweep, z stays.
    const double turned_deg = std::acos(std::clamp(dotp(dir, deployedDir), -1.0, 1.0)) * DEG;
    EXPECT_NEAR(turned_deg, std::fabs(StbdMPMSystem::ROLLOUT_SWEEP_deg), 1e-3);
    EXPECT_GT(length(pos - deployed), 0.1);
    EXPECT_NEAR(pos.z, deployed.z, 1e-9);
    // The boom hangs on the moved point.
    EXPECT_EQ(OnPoint(), boom->GetHandle());
    VECTOR3 point_g, dir_g;
    PointGlobal(point_g, dir_g);
    EXPECT_LT(length(BoomPointGlobal(boom) - point_g), 1e-6);

    roll(MPMSystem::DEPLOY, 35.0);
    ASSERT_EQ(mpm->GetRollout().action, AnimState::OPEN);
    sts->GetAttachmentParams(OwnPoint(), pos, dir, rot);
    EXPECT_LT(length(pos - deployed), 1e-9);
    EXPECT_LT(length(dir - deployedDir), 1e-9);
}

TEST_F(StbdMPMTest, AStowedRolloutFromTheScenarioPlacesThePointAtTheFirstStep) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    test->step(1);
    VECTOR3 deployed, dir, rot;
    sts->GetAttachmentParams(OwnPoint(), deployed, dir, rot);
    Restart();
    ASSERT_NE(LoadInOrbit("  @SUBSYSTEM STBD_MPM\n  STBD_MPM_ROLLOUT 1 0.0\n  @ENDSUBSYSTEM\n"), nullptr);
    test->step(1);
    VECTOR3 stowed;
    sts->GetAttachmentParams(OwnPoint(), stowed, dir, rot);
    EXPECT_GT(length(stowed - deployed), 0.1);
    EXPECT_TRUE(IsSet(wiring::kStbdMPM, MPMSystem::STOWED));
}

TEST_F(StbdMPMTest, ABoomCreatedAfterTheFirstStepsIsFound) {
    ASSERT_NE(LoadInOrbit(), nullptr);
    test->step(5);
    ASSERT_EQ(mpm->CandidateCount(), 0u);
    ASSERT_NE(CreateBoom(0.0), nullptr);
    test->step(1);
    EXPECT_EQ(mpm->CandidateCount(), 1u);
    EXPECT_TRUE(ReadyToLatch());
}

TEST_F(StbdMPMTest, ABoomTheHostDeletesIsDroppedAndNeverUsedAgain) {
    // Held on the point: the recorded payload goes with a log line and is not saved.
    ASSERT_NE(LoadWithBoomAttached(), nullptr);
    test->step(1);
    ASSERT_NE(mpm->GetPayload(), nullptr);
    ASSERT_TRUE(oapiDeleteVessel(oapiGetVesselByName("Boom")));
    test->step(2);
    EXPECT_EQ(mpm->GetPayload(), nullptr);
    EXPECT_EQ(mpm->CandidateCount(), 0u);
    EXPECT_TRUE(test->logContains("(STBD_MPM) The payload vessel no longer exists; dropped."));
    EXPECT_FALSE(ReadyToLatch());
    HoldMRL(false, 9.0);
    EXPECT_EQ(mpm->GetMRL().action, AnimState::OPEN);
    EXPECT_EQ(SavedVesselBlock().find("STBD_MPM_ATTACHED_PAYLOAD"), std::string::npos);

    // Only a candidate: deleted, it is no longer searched, and the latches close on nothing.
    Restart();
    ASSERT_NE(LoadInOrbit(), nullptr);
    test->step(1);
    ASSERT_NE(CreateBoom(0.0), nullptr);
    test->step(1);
    ASSERT_EQ(mpm->CandidateCount(), 1u);
    ASSERT_TRUE(oapiDeleteVessel(oapiGetVesselByName("Boom")));
    test->step(1);
    EXPECT_EQ(mpm->CandidateCount(), 0u);
    EXPECT_FALSE(ReadyToLatch());
    HoldMRL(true, 9.0);
    EXPECT_EQ(mpm->GetPayload(), nullptr);
}

TEST_F(StbdMPMTest, TheMechanismAndItsBoomSurviveASaveAndALoad) {
    ASSERT_NE(LoadWithBoomAttached(), nullptr);
    test->step(1);
    SetLine(wiring::kStbdMPM, MPMSystem::STOW, true);
    test->runFor(10.0);
    SetLine(wiring::kStbdMPM, MPMSystem::STOW, false);
    test->step(1);
    const std::string first = host->saveScenarioText();
    const double rollout = mpm->GetRollout().pos;
    VECTOR3 pos, dir, rot;
    sts->GetAttachmentParams(OwnPoint(), pos, dir, rot);

    Restart();
    ASSERT_TRUE(host->loadScenarioText(first));
    sts = Orbiter();
    ASSERT_NE(mpm = sts->GetStbdMPM(), nullptr);
    test->step(1);
    EXPECT_EQ(mpm->GetRollout().action, AnimState::CLOSING);
    EXPECT_NEAR(mpm->GetRollout().pos, rollout, 1e-4);
    EXPECT_EQ(mpm->GetMRL().action, AnimState::CLOSED);
    EXPECT_EQ(mpm->GetPayload(), test->vessel("Boom"));
    EXPECT_EQ(OnPoint(), oapiGetVesselByName("Boom"));
    VECTOR3 loaded;
    sts->GetAttachmentParams(OwnPoint(), loaded, dir, rot);
    EXPECT_LT(length(loaded - pos), 1e-3);
    EXPECT_NE(host->saveScenarioText().find("STBD_MPM_ATTACHED_PAYLOAD Boom 0"), std::string::npos);
}

}  // namespace
}  // namespace bay_test
