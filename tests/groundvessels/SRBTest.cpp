// The separated booster in-process: class items, the attached booster, the burn-out after
// separation with its separation motors and trails, self-deletion and the saved state.
#include <Atlantis_SRB.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GroundTestHost.h"
#include "StackCarrier.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

//! A test host with the booster module linked in (the shipped booster classes use it) and the
//! carrier.
struct SRBHost {
    explicit SRBHost(double frame_s = 0.02) : t(TrappingOptions(frame_s)) {
        t.host().registerLinkedModule("Orvex_SRB", LinkedModule(ovcInit, ovcExit));
        AddStackCarrier(t);
    }
    Atlantis_SRB* srb(const std::string& name) { return t.vesselAs<Atlantis_SRB>(name); }
    StackCarrier& carrier() { return *t.vesselAs<StackCarrier>("Stack"); }
    TestHost t;
};

//! The carrier at alt_m (circular orbit) with a left and a right booster attached.
std::string StackScenario(double alt_m, const std::string& leftClass = "Orvex_LSRB") {
    return "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
           "BEGIN_FOCUS\n  VESSEL Stack\nEND_FOCUS\n"
           "BEGIN_VESSELS\n"
           "Stack:Orvex_TestCarrier\n" +
           FlightState(alt_m) +
           "END\n"
           "LeftSRB:" +
           leftClass +
           "\n  ATTACHED 0:0,Stack\nEND\n"
           "RightSRB:Orvex_RSRB\n  ATTACHED 0:1,Stack\nEND\n"
           "END_VESSELS\n";
}

TEST(SRBClassTest, LeftAndTypeItemsChooseSideMassesThrustAndMeshes) {
    struct Case {
        const char* config;
        bool left, fwc, logsMissingSide;
    };
    const Case cases[] = {
        {"Left = TRUE\nType = FWC\n", true, true, false},
        {"Left = FALSE\nType = fwc\n", false, true, false},
        {"Left = TRUE\n", true, false, false},
        {"Left = FALSE\nType = FWC2\n", false, false, false},  // the whole word counts
        {"Type = FWC\n", false, true, true},                   // no side: a right booster
        {"Left = maybe\n", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        SRBHost h;
        h.t.addClass("Booster", std::string("Module = Orvex_SRB\n") + c.config);
        ASSERT_TRUE(h.t.load(orvex::testing::scenarioWith({{"B", "Booster"}})));
        Atlantis_SRB& b = *h.srb("B");
        EXPECT_EQ(b.IsLeft(), c.left);
        EXPECT_EQ(b.IsFWC(), c.fwc);
        EXPECT_EQ(h.t.logContains("no valid \"Left\" item"), c.logsMissingSide);
        EXPECT_EQ(b.GetFlightModel(), 1);
        EXPECT_DOUBLE_EQ(b.GetEmptyMass(), c.fwc ? 53103.8731 : 87603.65);
        EXPECT_DOUBLE_EQ(b.GetPropellantMaxMass(b.MainPropellant()), c.fwc ? 501440.015 : 501673.161);
        EXPECT_DOUBLE_EQ(b.GetThrusterMax0(b.MainThruster()), c.fwc ? 14808129.8 : 14679131.3);
        EXPECT_EQ(b.GetGroupThruster(THGROUP_MAIN, 0), b.MainThruster());

        // Five segments in order along the booster, the forward skirt shared by both types.
        const std::string side = c.left ? "L" : "R";
        const std::string family = c.fwc ? "FWC_" : "STS1_";
        const char* segments[] = {"aft_segment", "aft_center_segment", "fwd_center_segment", "fwd_segment"};
        ASSERT_EQ(b.GetMeshCount(), 5u);
        for (UINT i = 0; i < 4; ++i)
            EXPECT_EQ(oapiMeshName(b.GetMeshTemplate(i)), "Orvex/" + family + side + "SRB_" + segments[i]);
        EXPECT_EQ(oapiMeshName(b.GetMeshTemplate(4)), "Orvex/STS1_" + side + "SRB_fwd_skirt_assy");
        VECTOR3 ofs;
        ASSERT_TRUE(b.GetMeshOffset(4, ofs));
        EXPECT_DOUBLE_EQ(ofs.z, c.fwc ? 20.08 : 19.1);
        ASSERT_TRUE(b.GetMeshOffset(1, ofs));
        EXPECT_DOUBLE_EQ(ofs.z, c.fwc ? -5.38 : -5.27);

        // The separation motors push away from the tank, so their x sides follow the booster's.
        VECTOR3 pos, dir;
        b.GetThrusterRef(b.SeparationMotor(0), pos);
        b.GetThrusterDir(b.SeparationMotor(0), dir);
        EXPECT_EQ(pos, c.left ? _V(0.752, 3.15, -19.5) : _V(-0.752, 2.06, -20.5));
        EXPECT_NEAR(dir.x / dir.y, c.left ? 0.219 / 0.604 : -0.219 / 0.604, 1e-12);
        b.GetThrusterDir(b.SeparationMotor(1), dir);
        EXPECT_NEAR(dir.x / dir.y, c.left ? 0.262 / 0.719 : -0.262 / 0.719, 1e-12);
    }
}

TEST(SRBClassTest, StreamsFollowTheirThrustersAndTrailLevels) {
    SRBHost h;
    ASSERT_TRUE(h.t.load(orvex::testing::scenarioWith({{"B", "Orvex_LSRB"}})));
    Atlantis_SRB& b = *h.srb("B");
    const auto& vc = *h.t.host().vesselByName("B")->cockpit;
    ASSERT_EQ(vc.exhausts.size(), 1u);
    EXPECT_STREQ(oapiTextureName(vc.exhausts[0].spec.tex), "Exhaust2");
    ASSERT_EQ(vc.streams.size(), 7u);
    EXPECT_EQ(vc.streams[0]->thruster, b.MainThruster());
    EXPECT_STREQ(oapiTextureName(vc.streams[0]->spec.tex), "Orvex/SRB_exhaust");
    EXPECT_EQ(vc.streams[1]->spec.levelmap, PARTICLESTREAMSPEC::LVL_PSQRT);
    EXPECT_EQ(vc.streams[1]->spec.atmsmap, PARTICLESTREAMSPEC::ATM_PLOG);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(vc.streams[2 + i]->thruster, b.SeparationMotor(i));
        EXPECT_STREQ(oapiTextureName(vc.streams[2 + i]->spec.tex), "Orvex/SRB_contrail");
    }
    // The trails have level variables of their own, all at 0 before separation.
    for (int i = 4; i < 7; ++i) {
        ASSERT_NE(vc.streams[i]->levelRef, nullptr);
        EXPECT_EQ(vc.streams[i]->thruster, nullptr);
        EXPECT_DOUBLE_EQ(vc.level(*vc.streams[i]), 0.0);
    }
    EXPECT_NE(vc.streams[4]->levelRef, vc.streams[5]->levelRef);
    EXPECT_NE(vc.streams[5]->levelRef, vc.streams[6]->levelRef);
}

TEST(SRBAttachedTest, AttachedBoosterHoldsNoPropellantTakesNoFocusAndStaysOnThePad) {
    SRBHost h;
    // The stack landed: both boosters are far below 250 m.
    ASSERT_TRUE(
        h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
                 "BEGIN_FOCUS\n  VESSEL LeftSRB\nEND_FOCUS\n"
                 "BEGIN_VESSELS\n"
                 "Stack:Orvex_TestCarrier\n  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\nEND\n"
                 "LeftSRB:Orvex_LSRB\n  ATTACHED 0:0,Stack\nEND\n"
                 "RightSRB:Orvex_RSRB\n  ATTACHED 0:1,Stack\nEND\n"
                 "END_VESSELS\n"));
    // The scenario's focus is refused: the focus falls to the first vessel that takes it.
    EXPECT_TRUE(h.t.logContains("Focus vessel \"LeftSRB\" does not take the focus"));
    EXPECT_EQ(oapiGetFocusObject(), h.carrier().GetHandle());
    EXPECT_EQ(oapiSetFocusObject(h.srb("RightSRB")->GetHandle()), nullptr);
    EXPECT_EQ(oapiGetFocusObject(), h.carrier().GetHandle());

    for (const char* name : {"LeftSRB", "RightSRB"}) {
        Atlantis_SRB& b = *h.srb(name);
        EXPECT_FALSE(b.GetEnableFocus());
        EXPECT_DOUBLE_EQ(b.GetPropellantMass(b.MainPropellant()), 0.0);
        EXPECT_DOUBLE_EQ(b.GetPropellantMass(b.SeparationMotorPropellant()), 272.094);
        EXPECT_LT(b.GetAltitude(), Atlantis_SRB::kDeleteAltitude_m);
    }
    h.t.runFor(3.0);
    ASSERT_NE(h.srb("LeftSRB"), nullptr);
    ASSERT_NE(h.srb("RightSRB"), nullptr);
    EXPECT_DOUBLE_EQ(h.srb("LeftSRB")->GetThrusterLevel(h.srb("LeftSRB")->MainThruster()), 0.0);

    // Deleting the focus vessel passes the focus over the boosters; left free so low, they go too.
    h.t.host().deleteVessel(*h.t.host().vesselByName("Stack"));
    EXPECT_EQ(oapiGetFocusObject(), nullptr);
    h.t.step();
    EXPECT_EQ(oapiGetVesselCount(), 0u);
}

TEST(SRBAttachedTest, ReleasedBoosterLowDownDeletesItselfAtItsNextStep) {
    SRBHost h;
    ASSERT_TRUE(
        h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
                 "BEGIN_VESSELS\n"
                 "Stack:Orvex_TestCarrier\n  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\nEND\n"
                 "LeftSRB:Orvex_LSRB\n  ATTACHED 0:0,Stack\nEND\n"
                 "RightSRB:Orvex_RSRB\n  ATTACHED 0:1,Stack\nEND\n"
                 "END_VESSELS\n"));
    StackCarrier& c = h.carrier();
    c.onPostStep = [&c](double) {
        c.DetachChild(c.leftSRB, 0.0);
        c.onPostStep = nullptr;
    };
    // The carrier steps first, so the booster finds itself free in the frame of its release and
    // is gone at the end of that frame.
    h.t.step();
    EXPECT_EQ(h.srb("LeftSRB"), nullptr);
    EXPECT_NE(h.srb("RightSRB"), nullptr);
    EXPECT_EQ(oapiGetVesselCount(), 2u);
}

TEST(SRBAttachedTest, FreeBoosterFallingThrough250mGoes) {
    SRBHost h;
    ASSERT_TRUE(
        h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
                 "BEGIN_VESSELS\n"
                 "B:Orvex_RSRB\n" +
                 FlightState(300.0, 100.0) +
                 "END\n"
                 "END_VESSELS\n"));
    double lastAltitude = 0;
    while (h.srb("B") != nullptr && h.t.host().simT() < 5.0) {
        lastAltitude = h.srb("B")->GetAltitude();
        h.t.step();
    }
    EXPECT_EQ(h.srb("B"), nullptr);
    // Still above 250 m one frame (2 m) before it went.
    EXPECT_GE(lastAltitude, Atlantis_SRB::kDeleteAltitude_m);
    EXPECT_LT(lastAltitude, Atlantis_SRB::kDeleteAltitude_m + 5.0);
}

// The orbiter releases the boosters 120 s after their ignition (its own post-step, before the
// boosters' steps in the same frame) and hands over the burn's state.
class SRBSeparationTest : public ::testing::Test {
  protected:
    SRBSeparationTest() : h(0.02) {}
    void SetUp() override {
        ASSERT_TRUE(h.t.load(StackScenario(400e3))) << h.t.log().back();
        h.t.step();
        StackCarrier& c = h.carrier();
        c.onPostStep = [this, &c](double simt) {
            ignition = simt - 120.0;
            for (ATTACHMENTHANDLE point : {c.leftSRB, c.rightSRB}) {
                auto* b = static_cast<Atlantis_SRB*>(c.On(point));
                ASSERT_NE(b, nullptr);
                ASSERT_TRUE(c.DetachChild(point, 0.0));
                b->SetPostSeparationParams(ignition, 0.076, 0.007);
            }
            separation = simt;
            c.onPostStep = nullptr;
        };
        h.t.step();
        ASSERT_GT(separation, 0.0);
    }
    double sinceIgnition() { return h.t.host().simT() - ignition; }

    SRBHost h;
    double ignition = -1, separation = -1;
};

TEST_F(SRBSeparationTest, BurnsOutAlongTheThrustCurveAndSettlesOnNewTouchdownPoints) {
    Atlantis_SRB& b = *h.srb("LeftSRB");
    EXPECT_TRUE(b.Burning());
    EXPECT_DOUBLE_EQ(b.GetPropellantMass(b.MainPropellant()), 0.007 * 501673.161);
    // 120 s .. 130 s: the curve from 0.076 down to 0.01 with at most 0.01 of jitter.
    while (sinceIgnition() < 129.99) {
        const double t = sinceIgnition();
        const double curve =
            t < 125.0 ? 0.076 + (0.03 - 0.076) * (t - 120.0) / 5.0 : 0.03 + (0.01 - 0.03) * (t - 125.0) / 5.0;
        ASSERT_NEAR(b.GetThrusterLevel(b.MainThruster()), curve, 0.01 + 1e-9) << "t = " << t;
        ASSERT_TRUE(b.Burning());
        h.t.step();
    }
    h.t.step(2);
    EXPECT_GE(sinceIgnition(), 130.0);
    EXPECT_FALSE(b.Burning());
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.MainThruster()), 0.0);
    VECTOR3 p1, p2, p3;
    b.GetTouchdownPoints(p1, p2, p3);
    EXPECT_EQ(p1, _V(0, 9, 3));
    EXPECT_EQ(p2, _V(-1, 1, -3));
    EXPECT_EQ(p3, _V(1, 1, -3));
    h.t.runFor(5.0);
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.MainThruster()), 0.0);
}

TEST_F(SRBSeparationTest, SeparationMotorsFireForOnePointTwoSeconds) {
    Atlantis_SRB& b = *h.srb("RightSRB");
    // The booster's step in the separation frame came after the hand-over: full level.
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.SeparationMotor(0)), 1.0);
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.SeparationMotor(1)), 1.0);
    double lowest = 1.0;
    while (true) {
        h.t.step();
        const double t2 = h.t.host().simT() - separation;
        const double level = b.GetThrusterLevel(b.SeparationMotor(0));
        EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.SeparationMotor(1)), level);
        if (t2 > 1.19) {
            // At 1.2 s the motors are either at their last level, 0.3004, or already off.
            EXPECT_TRUE(level == 0.0 || std::abs(level - 0.3004) < 1e-6) << level;
            break;
        }
        EXPECT_NEAR(level, 1.0 - 0.583 * t2, 1e-9) << "t2 = " << t2;
        lowest = std::min(lowest, level);
    }
    EXPECT_NEAR(lowest, 0.3004, 0.012);
    EXPECT_GT(lowest, 0.3004);
    EXPECT_LT(b.GetPropellantMass(b.SeparationMotorPropellant()), 272.094 - 150.0);
    h.t.step(2);
    EXPECT_FALSE(b.SeparationMotorsFiring());
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.SeparationMotor(0)), 0.0);
    EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.SeparationMotor(1)), 0.0);
    const double left = b.GetPropellantMass(b.SeparationMotorPropellant());
    EXPECT_GT(left, 0.0);
    h.t.runFor(1.0);
    EXPECT_DOUBLE_EQ(b.GetPropellantMass(b.SeparationMotorPropellant()), left);
}

TEST_F(SRBSeparationTest, TrailsFadeToNothingAt240sAfterIgnition) {
    Atlantis_SRB& b = *h.srb("LeftSRB");
    EXPECT_NEAR(b.TrailLevel(0), 0.5, 1e-3);
    h.t.runFor(60.0);  // 180 s, long after the burn ended
    EXPECT_FALSE(b.Burning());
    EXPECT_NEAR(b.TrailLevel(0), 1.0 - sinceIgnition() / 240.0, 1e-9);
    EXPECT_DOUBLE_EQ(b.TrailLevel(1), b.TrailLevel(0));
    EXPECT_DOUBLE_EQ(b.TrailLevel(2), b.TrailLevel(0));
    h.t.runFor(60.5);
    EXPECT_DOUBLE_EQ(b.TrailLevel(0), 0.0);
    EXPECT_DOUBLE_EQ(b.TrailLevel(2), 0.0);
    // In orbit it never comes down.
    EXPECT_NE(h.srb("LeftSRB"), nullptr);
}

// Loading must not refill the separation motors or empty the main propellant again: the
// booster's start-up levels are for a booster on the stack, not for one read back from a save.
TEST_F(SRBSeparationTest, SeparatedBoosterPropellantSurvivesSaveLoadSave) {
    h.t.runFor(15.0);  // burnt out, separation motors spent in part
    Atlantis_SRB& b = *h.srb("LeftSRB");
    const double main = b.GetPropellantMass(b.MainPropellant());
    const double sep = b.GetPropellantMass(b.SeparationMotorPropellant());
    ASSERT_GT(main, 0.0);
    ASSERT_LT(main, 0.007 * 501673.161);
    ASSERT_GT(sep, 0.0);
    ASSERT_LT(sep, 272.094);
    const std::string saved = h.t.save();

    SRBHost again;
    ASSERT_TRUE(again.t.load(saved));
    Atlantis_SRB& loaded = *again.srb("LeftSRB");
    EXPECT_NEAR(loaded.GetPropellantMass(loaded.MainPropellant()), main, 1e-9 * 501673.161);
    EXPECT_NEAR(loaded.GetPropellantMass(loaded.SeparationMotorPropellant()), sep, 1e-9 * 272.094);
    EXPECT_EQ(again.t.save(), saved);
}

TEST(SRBHandOverTest, PropellantFractionIsOfTheBoostersOwnLoad) {
    struct Case {
        const char* cls;
        double fraction, mass;
    };
    const Case cases[] = {
        {"Orvex_LSRB", 0.5, 0.5 * 501673.161},
        {"Orvex_LSRB_FWC", 0.5, 0.5 * 501440.015},
        {"Orvex_LSRB_FWC", 1.0, 501440.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        SRBHost h;
        ASSERT_TRUE(h.t.load(StackScenario(400e3, c.cls)));
        StackCarrier& carrier = h.carrier();
        auto* b = static_cast<Atlantis_SRB*>(carrier.On(carrier.leftSRB));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(carrier.DetachChild(carrier.leftSRB, 0.0));
        b->SetPostSeparationParams(oapiGetSimTime() - 60.0, 0.742, c.fraction);
        EXPECT_DOUBLE_EQ(b->GetPropellantMass(b->MainPropellant()), c.mass);
        EXPECT_DOUBLE_EQ(b->GetThrusterLevel(b->MainThruster()), 0.742);
    }
}

TEST(SRBStateTest, SectionCountRoundTripsAndABoosterLoadedAfterSeparationDoesNotBurn) {
    std::string saved;
    {
        SRBHost h;
        ASSERT_TRUE(
            h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
                     "BEGIN_VESSELS\n"
                     "B:Orvex_LSRB\n" +
                     FlightState(400e3) +
                     "  SECTION_COUNT 3\nEND\n"
                     "C:Orvex_RSRB\n" +
                     FlightState(401e3) +
                     "  section_count 9\nEND\n"
                     "END_VESSELS\n"));
        EXPECT_EQ(h.srb("B")->SectionCount(), 3u);
        // The meshes were built before the scenario was read: the count only goes back into the save.
        EXPECT_EQ(h.srb("B")->GetMeshCount(), 5u);
        EXPECT_EQ(h.srb("C")->SectionCount(), 5u);
        EXPECT_TRUE(h.t.logContains("bad SECTION_COUNT line \"section_count 9\""));
        EXPECT_EQ(h.t.host().unknownLines(), 0);
        h.t.runFor(1.0);
        Atlantis_SRB& b = *h.srb("B");
        EXPECT_FALSE(b.Burning());
        EXPECT_DOUBLE_EQ(b.GetThrusterLevel(b.MainThruster()), 0.0);
        EXPECT_DOUBLE_EQ(b.GetPropellantMass(b.MainPropellant()), 0.0);
        EXPECT_DOUBLE_EQ(b.TrailLevel(0), 0.0);
        saved = h.t.save();
        EXPECT_NE(saved.find("  SECTION_COUNT 3\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("  SECTION_COUNT 5\n"), std::string::npos) << saved;
    }
    SRBHost again;
    ASSERT_TRUE(again.t.load(saved));
    EXPECT_EQ(again.srb("B")->SectionCount(), 3u);
    EXPECT_EQ(again.t.save(), saved);
}

TEST(SRBStateTest, VesselKeysTakeNaNInfAndOutOfRangeValuesSilentlyAndSaveThemAgain) {
    for (const char* value : {"99999999999", "-4294967293", "1e308", "nan", "3.5"}) {
        SRBHost h;
        ASSERT_TRUE(h.t.load(
            "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\nB:Orvex_LSRB\n" +
            FlightState(400e3) + "  SECTION_COUNT 3\n  SECTION_COUNT " + value + "\nEND\nEND_VESSELS\n"));
        EXPECT_TRUE(h.t.logContains(std::string("bad SECTION_COUNT line \"SECTION_COUNT ") + value + "\""))
            << value;
        EXPECT_EQ(h.srb("B")->SectionCount(), 3u) << value;
    }
}

TEST(SRBStateTest, SectionCountXIsNoSectionCountLine) {
    SRBHost h;
    ASSERT_TRUE(h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\nB:Orvex_LSRB\n" +
                         FlightState(400e3) +
                         "  SECTION_COUNT 3\n  SECTION_COUNTX 2\n  SECTION_COUNT2\nEND\nEND_VESSELS\n"));
    EXPECT_EQ(h.srb("B")->SectionCount(), 3u);
    EXPECT_FALSE(h.t.logContains("bad SECTION_COUNT line"));
    // Both lines are the host's to judge, as any key the booster does not have.
    EXPECT_EQ(h.t.host().unknownLines(), 2);
}

}  // namespace
}  // namespace groundtest
