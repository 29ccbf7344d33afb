// The orbiter's pre-step: the stack's centre of gravity and the set-up after a load, the hand
// controllers, the RCS commands, the aerosurfaces and the lights.
#include <gtest/gtest.h>
#include <orvex/keys.h>
#include <orvex/oapi.h>

#include <cmath>
#include <string>
#include <vector>

#include "AtlantisGeometry.h"
#include "Atlantis_SRB.h"
#include "Atlantis_Tank.h"
#include "StackParts.h"
#include "StackStateFixture.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"

namespace orbiter_test {
namespace {

constexpr double kOrbitAltitude_m = 400000.0;
const std::vector<StackPart> kTankOnly = {{"ET", "Orvex_Tank", Atlantis::CA_TANK}};

class PreStepTest : public StackStateFixture {
  protected:
    //! The orbiter of the status in free flight with the parts on it; the orbiter, or null.
    Atlantis* LoadStack(int status, const std::vector<StackPart>& parts, const std::string& more = "") {
        host->loadScenarioText(StackScenario(
            "  CONFIGURATION " + std::to_string(status) + "\n" + FreeAt(kOrbitAltitude_m) + more, parts));
        return sts = Orbiter();
    }
    //! Where the orbiter's own origin (its meshes' zero) is, global frame.
    VECTOR3 OrbiterOrigin() const {
        VECTOR3 g;
        sts->Local2Global(sts->GetOrbiterCoGOffset(), g);
        return g;
    }
    VECTOR3 ThrusterRef(THRUSTER_HANDLE th) const {
        VECTOR3 p;
        sts->GetThrusterRef(th, p);
        return p;
    }
    double GroupLevel(Atlantis::RCSGroup g) const { return sts->GetThrusterGroupLevel(sts->GetRCSGroup(g)); }
    void SetLines(const std::string& bundle, std::initializer_list<int> set, int count) {
        for (int line = 0; line < count; ++line)
            SetLine(bundle, line, std::find(set.begin(), set.end(), line) != set.end());
    }
    float Voltage(const std::string& bundle, int line) const { return Bundle(bundle)->GetVoltage(line); }
};

// ---- the stack's mass ----

TEST_F(PreStepTest, TheCentreOfGravityMovesOnlyBeyondItsTolerance) {
    struct Case {
        double move_m;
        bool shifts;
    } const cases[] = {{0.09, false}, {0.11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move_m);
        Restart();
        ASSERT_NE(LoadStack(Atlantis::STACK_ET, kTankOnly), nullptr);
        Step();
        const VECTOR3 cog0 = sts->GetStackCoG();
        ASSERT_GT(length(cog0), 1.0);  // the full tank pulls it well away from the orbiter's origin
        const VECTOR3 origin0 = OrbiterOrigin();
        const VECTOR3 engine0 = ThrusterRef(sts->GetSSMEThruster(1));

        // Mass moved from the orbiter's point to the tank's moves the centre of gravity by the tank's
        // share along the line between them.
        VESSEL* tank = test->vessel("ET");
        const double moved_kg = c.move_m * sts->GetMass() / length(ET_COG_POS - ORBITER_COG_POS);
        tank->SetEmptyMass(tank->GetEmptyMass() + moved_kg);
        sts->UpdateMassAndCoG();

        const VECTOR3 move =
            (ET_COG_POS - ORBITER_COG_POS) * (c.move_m / length(ET_COG_POS - ORBITER_COG_POS));
        const VECTOR3 cog = c.shifts ? cog0 + move : cog0;
        EXPECT_NEAR(length(sts->GetStackCoG() - cog), 0.0, 1e-9);
        EXPECT_NEAR(length(sts->GetOrbiterCoGOffset() + cog), 0.0, 1e-9);
        EXPECT_NEAR(length(ThrusterRef(sts->GetSSMEThruster(1)) - (engine0 - (cog - cog0))), 0.0, 1e-9);
        // The structure stays where it is; only the point the host integrates moves.
        EXPECT_NEAR(length(OrbiterOrigin() - origin0), 0.0, 1e-6);
        // The main engines point through the centre of gravity.
        VECTOR3 dir;
        sts->GetThrusterDir(sts->GetSSMEThruster(1), dir);
        EXPECT_NEAR(length(dir + unit(ThrusterRef(sts->GetSSMEThruster(1)))), 0.0, 1e-9);
    }
}

TEST_F(PreStepTest, AStackBuiltAgainWithTheSamePartsIsBalancedAgainInItsNextPreStep) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ET, kTankOnly), nullptr);
    Step(2);
    const VECTOR3 cog0 = sts->GetStackCoG();
    ASSERT_GT(length(cog0), 1.0);
    const VECTOR3 engine0 = ThrusterRef(sts->GetSSMEThruster(1));
    // The configuration builds in the unshifted geometry; nothing of the mass has changed.
    sts->ConfigureTankStack();
    ASSERT_EQ(sts->GetStackCoG(), _V(0, 0, 0));
    Step();
    EXPECT_EQ(sts->GetStackCoG(), cog0);
    EXPECT_NEAR(length(ThrusterRef(sts->GetSSMEThruster(1)) - engine0), 0.0, 1e-9);
    // Propellant burnt while standing still in between moves it on.
    PROPELLANT_HANDLE et = sts->GetETPropellantResource();
    sts->SetPropellantMass(et, 0.5 * sts->GetPropellantMass(et));
    Step();
    EXPECT_GT(length(sts->GetStackCoG() - cog0), Atlantis::COG_TOLERANCE_m);
}

TEST_F(PreStepTest, TheFirstCentreOfGravityAfterALoadCountsTheStacksVessels) {
    // The host hangs the scenario's vessels on the points only after every vessel has loaded; the set-up
    // that counts their mass comes before the first centre of gravity, which then needs no correction.
    ASSERT_NE(LoadStack(Atlantis::STACK_PAD, kFullStack), nullptr);
    Step();
    double children_kg = 0.0;
    for (const char* name : {"ET", "LSRB", "RSRB"}) children_kg += test->vessel(name)->GetMass();
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), Atlantis::EMPTY_MASS_BASE_kg + children_kg);
    const VECTOR3 first = sts->GetStackCoG();
    Step(3);
    EXPECT_EQ(sts->GetStackCoG(), first);
    // Tank and boosters hang below the orbiter and behind its nose.
    EXPECT_LT(first.y, -1.0);
}

TEST_F(PreStepTest, ASavedStackLoadsWithItsStructureWhereItWas) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ET, kTankOnly), nullptr);
    Step();
    ASSERT_GT(length(sts->GetStackCoG()), 1.0);
    const VECTOR3 origin = OrbiterOrigin();
    const std::string saved = host->saveScenarioText();
    ASSERT_FALSE(saved.empty());
    Restart();
    ASSERT_TRUE(host->loadScenarioText(saved));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    Step();
    // One frame of free fall from rest moves it by millimetres, not by the centre of gravity's metres.
    EXPECT_LT(length(OrbiterOrigin() - origin), 0.05);
}

// Regression: the centre of gravity moves in steps beyond its tolerance, but a load started over from
// the centre the parts gave then, so the resumed stack stood up to the tolerance away from where the
// saved one was, its engines aimed elsewhere.
TEST_F(PreStepTest, CentreOfGravityWithinItsToleranceLostOverASaveAndALoad) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ET, kTankOnly), nullptr);
    Step();
    const VECTOR3 cog0 = sts->GetStackCoG();
    PROPELLANT_HANDLE et = sts->GetETPropellantResource();
    sts->SetPropellantMass(et, 0.99 * sts->GetPropellantMass(et));  // moves it, within the tolerance
    Step();
    ASSERT_EQ(sts->GetStackCoG(), cog0);
    VECTOR3 dir0;
    sts->GetThrusterDir(sts->GetSSMEThruster(1), dir0);
    const VECTOR3 engine0 = ThrusterRef(sts->GetSSMEThruster(1));
    const std::string saved = host->saveScenarioText();
    EXPECT_NE(saved.find("  STACK_COG "), std::string::npos);

    Restart();
    ASSERT_TRUE(host->loadScenarioText(saved));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    // Before the first frame, and after it, the geometry is the saved one.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(sts->GetStackCoG(), cog0);
        EXPECT_EQ(sts->GetOrbiterCoGOffset(), -cog0);
        EXPECT_NEAR(length(ThrusterRef(sts->GetSSMEThruster(1)) - engine0), 0.0, 1e-9);
        VECTOR3 dir;
        sts->GetThrusterDir(sts->GetSSMEThruster(1), dir);
        EXPECT_NEAR(length(dir - dir0), 0.0, 1e-12);
        Step();
    }
    auto cogLine = [](const std::string& text) {
        const auto at = text.find("  STACK_COG ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(cogLine(host->saveScenarioText()), cogLine(saved));

    // Without the line, the load starts from the centre the parts give now: a different one.
    std::string without = saved;
    const auto at = without.find("  STACK_COG ");
    without.erase(at, without.find('\n', at) + 1 - at);
    Restart();
    ASSERT_TRUE(host->loadScenarioText(without));
    sts = Orbiter();
    Step();
    EXPECT_GT(length(sts->GetStackCoG() - cog0), 0.01);
    EXPECT_LT(length(sts->GetStackCoG() - cog0), Atlantis::COG_TOLERANCE_m);
}

// Regression: the engines' gimbal was lost by a load, so a stack saved while its guidance steered
// pushed along other lines until the guidance's next command.
TEST_F(PreStepTest, EngineGimbalLostOverASaveAndALoad) {
    ASSERT_NE(LoadStack(Atlantis::STACK_SRB, kTankOnly, METFrom(30.0)), nullptr);
    Step();
    sts->SetSSMEGimbalAngles(2, 1.25, -0.5);
    sts->SetSRBGimbalAngles(1, -0.75, 0.25);
    auto dirs = [this] {
        std::vector<VECTOR3> d(5);
        for (unsigned short e = 1; e <= 3; ++e) sts->GetThrusterDir(sts->GetSSMEThruster(e), d[e - 1u]);
        for (int b = 0; b < 2; ++b) sts->GetThrusterDir(sts->GetSRBThruster(b), d[3 + b]);
        return d;
    };
    const std::vector<VECTOR3> before = dirs();
    const std::string saved = host->saveScenarioText();
    EXPECT_NE(saved.find("  SSME_GIMBAL 0 0 1.25 -0.5 0 0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  SRB_GIMBAL 0 0 -0.75 0.25\n"), std::string::npos) << saved;

    Restart();
    ASSERT_TRUE(host->loadScenarioText(saved));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    const std::vector<VECTOR3> after = dirs();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(length(after[i] - before[i]), 0.0, 1e-12) << i;
}

TEST_F(PreStepTest, AConfigurationAfterAShiftBuildsOnTheOrbitersOwnGeometry) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ET, kTankOnly), nullptr);
    Step();
    ASSERT_GT(length(sts->GetStackCoG()), 1.0);
    const VECTOR3 origin = OrbiterOrigin();
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_EQ(sts->GetOrbiterCoGOffset(), _V(0, 0, 0));
    EXPECT_NEAR(length(OrbiterOrigin() - origin), 0.0, 1e-6);
    Step(2);
    // The orbiter's airfoils act at its own origin and its chute where the chute is.
    ASSERT_EQ(Physics().airfoils.size(), 2u);
    for (const auto& af : Physics().airfoils) EXPECT_NEAR(length(af->ref), 0.0, 1e-9);
    bool chute = false;
    for (const auto& d : Physics().dragElements) chute = chute || length(d.ref - CHUTE_POS) < 1e-9;
    EXPECT_TRUE(chute);
}

TEST_F(PreStepTest, BoosterThrustAndLoadComeFromTheBoosterVesselsOnce) {
    const std::vector<StackPart> fwc = {{"ET", "Orvex_Tank", Atlantis::CA_TANK},
                                        {"LSRB", "Orvex_LSRB_FWC", Atlantis::CA_SRB},
                                        {"RSRB", "Orvex_RSRB_FWC", Atlantis::CA_SRB + 1}};
    ASSERT_NE(LoadStack(Atlantis::STACK_PAD, fwc), nullptr);
    Step();
    for (int b = 0; b < 2; ++b) {
        auto* srb = test->vesselAs<Atlantis_SRB>(b == 0 ? "LSRB" : "RSRB");
        ASSERT_TRUE(srb && srb->IsFWC());
        THRUSTER_HANDLE own = sts->GetSRBThruster(b);
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(own), srb->GetThrusterMax0(srb->MainThruster()));
        EXPECT_DOUBLE_EQ(sts->GetThrusterIsp0(own), srb->GetThrusterIsp0(srb->MainThruster()));
        EXPECT_DOUBLE_EQ(sts->GetThrusterIsp(own, 101400.0),
                         srb->GetThrusterIsp(srb->MainThruster(), 101400.0));
    }
    EXPECT_DOUBLE_EQ(sts->GetPropellantMaxMass(sts->GetSRBPropellantResource()),
                     2.0 * Atlantis_SRB::kFWCPropellant_kg);
}

TEST_F(PreStepTest, AnEmptyOrForeignBoosterPointIsLoggedOnceAndLeftOut) {
    ASSERT_NE(LoadStack(Atlantis::STACK_PAD, kTankOnly), nullptr);
    ASSERT_NE(HangCrate(*sts, "Crate", sts->GetSRBAttachment(0)), nullptr);
    const double thrust_N = sts->GetThrusterMax0(sts->GetSRBThruster(0));
    const double load_kg = sts->GetPropellantMaxMass(sts->GetSRBPropellantResource());
    Step(5);
    EXPECT_EQ(
        test->logCount("(Atlantis) Vessel \"Crate\" on booster point 0 is of class Orvex_Crate, no booster; "
                       "the stack goes on without it."),
        1);
    EXPECT_EQ(test->logCount("(Atlantis) Nothing hangs on booster point 1; the stack goes on without it."),
              1);
    EXPECT_FALSE(LoggedContaining("on the tank point"));
    // Nothing is copied from a vessel that is no booster, and the stack still balances.
    EXPECT_EQ(sts->GetThrusterMax0(sts->GetSRBThruster(0)), thrust_N);
    EXPECT_EQ(sts->GetPropellantMaxMass(sts->GetSRBPropellantResource()), load_kg);
    const VECTOR3 cog = sts->GetStackCoG();
    EXPECT_TRUE(std::isfinite(cog.x + cog.y + cog.z));
    EXPECT_EQ(test->logCount("In clbkPreStep"), 1);
}

// ---- hand controllers ----

TEST_F(PreStepTest, EachStationMapsTheHandControllersItsOwnWay) {
    // Host group levels, each pair with a difference of its own: pitch 0.8, yaw 0.3, roll 0.1, X 0.7,
    // Y 0.6, Z 0.5 at the forward station.
    const std::pair<THGROUP_TYPE, double> levels[] = {
        {THGROUP_ATT_PITCHUP, 0.9},  {THGROUP_ATT_PITCHDOWN, 0.1}, {THGROUP_ATT_YAWLEFT, 0.2},
        {THGROUP_ATT_YAWRIGHT, 0.5}, {THGROUP_ATT_BANKLEFT, 0.3},  {THGROUP_ATT_BANKRIGHT, 0.4},
        {THGROUP_ATT_RIGHT, 0.7},    {THGROUP_ATT_LEFT, 0.1},      {THGROUP_ATT_UP, 0.2},
        {THGROUP_ATT_DOWN, 0.7},     {THGROUP_ATT_FORWARD, 0.8},   {THGROUP_ATT_BACK, 0.1},
    };
    using HC = std::array<double, 6>;  // pitch, yaw, roll, X, Y, Z
    const HC forward = {0.8, 0.3, 0.1, 0.7, 0.6, 0.5};
    const HC aft = {-0.8, 0.3, -0.1, -0.7, -0.6, 0.5};
    const HC aftSwapped = {-0.8, -0.1, -0.3, -0.5, -0.6, -0.7};
    const HC none = {};
    struct Case {
        int position;
        std::initializer_list<int> controllers;  //!< "Controllers" lines set
        HC hc;
    } const cases[] = {
        {0, {1}, forward},       {0, {}, none},        {0, {2, 3}, none},       {1, {2}, forward},
        {1, {1}, none},          {2, {1, 2, 3}, none}, {3, {0, 1, 2, 3}, none}, {7, {3}, aft},
        {7, {0, 3}, aftSwapped}, {7, {0, 1, 2}, none}, {12, {3}, aft},
    };
    ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}), nullptr);
    Step();
    sts->SetAttitudeMode(RCS_LIN);  // the host's translation inputs are live
    for (const auto& [group, level] : levels) sts->SetThrusterGroupLevel(group, level);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", lines " << c.controllers.size());
        sts->clbkLoadVC(c.position);
        SetLines("Controllers", c.controllers, 4);
        sts->UpdateHandControllers();
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(Voltage("HC_INPUT", i), c.hc[static_cast<std::size_t>(i)], 1e-6) << i;
            EXPECT_EQ(Voltage("RMS_HC_INPUT", i), 0.0f) << i;
        }
    }
}

TEST_F(PreStepTest, OnlyRotationInputsLiveTheKeyboardTranslatesPerStation) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}), nullptr);
    Step();
    ASSERT_FALSE(sts->ControlSurfacesExist());
    sts->SetAttitudeMode(RCS_ROT);
    // X -1 (Insert), Y -1 (Left), Z +1 (Up), held.
    for (DWORD key : {OAPI_KEY_INSERT, OAPI_KEY_LEFT, OAPI_KEY_UP}) test->keyDown(key);
    ASSERT_EQ(sts->GetKeyboardTranslation(), (std::array<double, 3>{-1.0, -1.0, 1.0}));
    struct Case {
        int position;
        std::initializer_list<int> controllers;
        std::array<double, 3> xyz;
    } const cases[] = {{0, {1}, {-1, -1, 1}}, {7, {3}, {1, 1, 1}}, {7, {0, 3}, {-1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        sts->clbkLoadVC(c.position);
        SetLines("Controllers", c.controllers, 4);
        sts->UpdateHandControllers();
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Voltage("HC_INPUT", 3 + i),
                            static_cast<float>(c.xyz[static_cast<std::size_t>(i)]))
                << i;
    }
}

TEST_F(PreStepTest, InArmModeTheRCSHandControllersKeepTheirLastValues) {
    ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}), nullptr);
    Step();
    sts->clbkLoadVC(0);
    SetLine("Controllers", 1, true);
    sts->SetThrusterGroupLevel(THGROUP_ATT_YAWRIGHT, 0.4);
    sts->UpdateHandControllers();
    ASSERT_FLOAT_EQ(Voltage("HC_INPUT", 1), 0.4f);

    test->pressKey(OAPI_KEY_A, {OAPI_KEY_LCONTROL});
    ASSERT_TRUE(sts->ArmControlled());
    sts->SetThrusterGroupLevel(THGROUP_ATT_YAWRIGHT, 0.0);
    // The arm's joints: pitch beyond a half deflection drives single-joint line 8 or 9.
    struct Case {
        double pitchUp, pitchDown;
        bool line8, line9;
    } const cases[] = {{0.9, 0.0, true, false}, {0.0, 0.9, false, true}, {0.2, 0.0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitchUp - c.pitchDown);
        sts->SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, c.pitchUp);
        sts->SetThrusterGroupLevel(THGROUP_ATT_PITCHDOWN, c.pitchDown);
        sts->UpdateHandControllers();
        EXPECT_FLOAT_EQ(Voltage("RMS_HC_INPUT", 0), static_cast<float>((c.pitchUp - c.pitchDown) * 5.0));
        EXPECT_EQ(LineSet("RMS_SINGLE_JOINT", 8), c.line8);
        EXPECT_EQ(LineSet("RMS_SINGLE_JOINT", 9), c.line9);
        EXPECT_FLOAT_EQ(Voltage("HC_INPUT", 1), 0.4f);
        EXPECT_FLOAT_EQ(Voltage("HC_INPUT", 0), 0.0f);
    }
}

TEST_F(PreStepTest, TheThrustControllerReachesItsLineOnlyInAscentAndEntryModes) {
    struct Case {
        unsigned mode;
        bool passes;
    } const cases[] = {{101, false}, {102, true}, {103, true}, {201, false}, {304, true}, {305, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Restart();
        ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}, "  OPS " + std::to_string(c.mode) + "\n"), nullptr);
        Step();
        ASSERT_EQ(sts->GetGPCMajorMode(), static_cast<int>(c.mode));
        sts->SetThrusterGroupLevel(THGROUP_MAIN, 0.6);
        sts->UpdateHandControllers();
        EXPECT_FLOAT_EQ(Voltage("HC_INPUT", 6), c.passes ? 0.6f : 0.0f);
    }
}

// ---- RCS and aerosurfaces ----

class SimpleRCSPreStepTest : public PreStepTest {
  protected:
    void SetUp() override {
        PreStepTest::SetUp();
        // The RCS groups belong to the variant with one common feed.
        WriteRunFile("Config/Vessels/OrvexVessel.cfg",
                     "ClassName = OrvexVessel\nModule = OrvexVessel\nUseRealRCS = FALSE\n");
    }
};

TEST_F(SimpleRCSPreStepTest, ThrusterCommandsFireTheirGroupsBeyondTheDeadband) {
    struct Case {
        int line;
        float volts;
        Atlantis::RCSGroup plus, minus;
        double plusLevel, minusLevel;
    } const cases[] = {
        {0, 0.00005f, Atlantis::RCS_PITCH_UP, Atlantis::RCS_PITCH_DOWN, 0.0, 0.0},
        {0, 0.5f, Atlantis::RCS_PITCH_UP, Atlantis::RCS_PITCH_DOWN, 0.5, 0.0},
        {0, -0.7f, Atlantis::RCS_PITCH_UP, Atlantis::RCS_PITCH_DOWN, 0.0, 0.7},
        {1, 0.3f, Atlantis::RCS_YAW_RIGHT, Atlantis::RCS_YAW_LEFT, 0.3, 0.0},
        {2, -0.4f, Atlantis::RCS_BANK_RIGHT, Atlantis::RCS_BANK_LEFT, 0.0, 0.4},
        {3, -0.2f, Atlantis::RCS_FORWARD, Atlantis::RCS_BACK, 0.0, 1.0},
        {4, 0.2f, Atlantis::RCS_RIGHT, Atlantis::RCS_LEFT, 1.0, 0.0},
        {5, -0.00005f, Atlantis::RCS_DOWN, Atlantis::RCS_UP, 0.0, 0.0},
        {5, -0.2f, Atlantis::RCS_DOWN, Atlantis::RCS_UP, 0.0, 1.0},
    };
    ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}), nullptr);
    ASSERT_FALSE(sts->UsesRealRCS());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " at " << c.volts << " V");
        Bundle("THRUSTER_CMD")->SetVoltage(static_cast<unsigned short>(c.line), c.volts);
        Step();
        EXPECT_NEAR(GroupLevel(c.plus), c.plusLevel, 1e-6);
        EXPECT_NEAR(GroupLevel(c.minus), c.minusLevel, 1e-6);
        Bundle("THRUSTER_CMD")->SetVoltage(static_cast<unsigned short>(c.line), 0.0f);
    }
}

TEST_F(SimpleRCSPreStepTest, TheJetSoundStartsOncePerSense) {
    host->settings.soundEnabled = true;
    ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}), nullptr);
    struct Case {
        float volts;
        int plays;  //!< so far
    } const cases[] = {{0.5f, 1}, {0.5f, 1}, {0.8f, 1}, {-0.5f, 2}, {-0.5f, 2}, {0.00005f, 2}, {0.5f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volts);
        Bundle("THRUSTER_CMD")->SetVoltage(0, c.volts);
        Step();
        EXPECT_EQ(SoundPlays(Atlantis::WAVE_RCS_JET), c.plays);
    }
}

TEST_F(PreStepTest, TheEntryModesSetTheAerosurfacesOnlyWithHydraulicPressure) {
    struct Case {
        std::string lines;
        float elevon, aileron;
        Aerodynamics::AerosurfacePositions expected;
        double animation;
    } const cases[] = {
        // In 801 the lines are the test's own (in 304 and 305 the entry autopilot drives them).
        // Without pressure everything trails at 0.
        {"  OPS 801\n", 0.5f, 0.3f, {0, 0, 0, 0, 0}, 0.25},
        // Pitch 16.5 deg, roll 3 deg: the right elevon stops at its 18 deg limit.
        {"  OPS 801\n  APU1_HydPress 3000\n", 0.5f, 0.3f, {13.5, 18.0, 0, 50.0, 7.0}, 0.25},
        // A command beyond full deflection: both elevons at their upper limit, the animation at its end.
        {"  OPS 801\n  APU1_HydPress 3000\n", -3.0f, 0.0f, {-33.0, -33.0, 0, 50.0, 7.0}, 1.0},
        // Outside the entry modes the record is left alone.
        {"  OPS 201\n  APU1_HydPress 3000\n", 0.5f, 0.3f, {7.0, 7.0, 7.0, 7.0, 7.0}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Restart();
        ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}, c.lines + "  SPEEDBRAKE 1 0.5 0.5\n"), nullptr);
        Step();  // the major mode takes effect
        sts->GetAerosurfaces() = {7.0, 7.0, 7.0, 7.0, 7.0};
        Bundle("AEROSURFACE_CMD")->SetVoltage(0, c.elevon);
        Bundle("AEROSURFACE_CMD")->SetVoltage(1, c.aileron);
        Step();
        ASSERT_EQ(sts->HasHydraulicPressure(), c.lines.find("HydPress") != std::string::npos);
        const auto& a = sts->GetAerosurfaces();
        EXPECT_NEAR(a.leftElevon_deg, c.expected.leftElevon_deg, 1e-5);
        EXPECT_NEAR(a.rightElevon_deg, c.expected.rightElevon_deg, 1e-5);
        EXPECT_EQ(a.bodyFlap_deg, c.expected.bodyFlap_deg);
        EXPECT_DOUBLE_EQ(a.speedbrake_pct, c.expected.speedbrake_pct);
        EXPECT_EQ(a.spare, c.expected.spare);
        EXPECT_DOUBLE_EQ(sts->GetElevonAnimationState(), c.animation);
    }
    // 304 and 305 are entry modes too: without pressure the record trails at 0 there.
    for (const char* mode : {"  OPS 304\n", "  OPS 305\n"}) {
        SCOPED_TRACE(mode);
        Restart();
        ASSERT_NE(LoadStack(Atlantis::STACK_ORBITER, {}, std::string(mode) + "  SPEEDBRAKE 1 0.5 0.5\n"),
                  nullptr);
        Step();
        sts->GetAerosurfaces() = {7.0, 7.0, 7.0, 7.0, 7.0};
        Step();
        ASSERT_FALSE(sts->HasHydraulicPressure());
        EXPECT_EQ(sts->GetAerosurfaces().leftElevon_deg, 0.0);
        EXPECT_EQ(sts->GetAerosurfaces().speedbrake_pct, 0.0);
    }
}

// ---- lights ----

TEST_F(PreStepTest, LightsFollowThePayloadBayLightLinesSpotAndGlowTogether) {
    struct Case {
        bool bulkheadLights;
        std::initializer_list<int> lines;
        std::vector<int> on;  //!< light indices
    } const cases[] = {
        {false, {0, 3}, {0, 3}},
        {false, {6, 7, 8}, {}},
        {true, {6}, {Atlantis::LIGHT_BULKHEAD}},
        {true, {7}, {Atlantis::LIGHT_DOCKING_A}},
        {true, {8}, {Atlantis::LIGHT_DOCKING_A, Atlantis::LIGHT_DOCKING_B}},
        {true, {7, 8}, {Atlantis::LIGHT_DOCKING_A}},
        {true, {1, 5, 6}, {1, 5, Atlantis::LIGHT_BULKHEAD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "bulkhead lights " << c.bulkheadLights << ", lines " << c.lines.size());
        Restart();
        WriteRunFile("Missions/Orvex/BulkheadLights.cfg", "HasBulkheadFloodlights = TRUE\n");
        ASSERT_NE(
            LoadStack(Atlantis::STACK_ORBITER, {}, c.bulkheadLights ? "  MISSION BulkheadLights\n" : ""),
            nullptr);
        ASSERT_EQ(sts->GetMission()->HasBulkheadFloodlights(), c.bulkheadLights);
        Step();
        SetLines("PLBD_LIGHTS", c.lines, 9);
        Step();
        const auto& lights = Cockpit().lights;
        ASSERT_EQ(lights.size(), static_cast<std::size_t>(Atlantis::LIGHTS));
        for (int i = 0; i < Atlantis::LIGHTS; ++i) {
            const bool on = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            EXPECT_EQ(sts->IsLightOn(i), on) << i;
            EXPECT_EQ(lights[static_cast<std::size_t>(i)]->IsActive(), on) << i;
        }
    }
}

}  // namespace
}  // namespace orbiter_test
