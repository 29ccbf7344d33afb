// The entry autopilot as a software object: scenario keys, the initialisation step, the jets'
// hysteresis, the speedbrake schedule and the guards of its control laws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Atlantis.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "vessel/OrbiterFixture.h"

namespace entry_test {
namespace {

using dps::AerojetDAP;

// Exercises the entry autopilot both as part of a loaded orbiter and as bare control laws. Most
// tests have Load304 build a scenario around an AerojetDAP block and fetch the live software
// object from the vessel's GPC system; they then either step the host or call the object's laws
// directly. Tests of static functions need no vessel. Several tests feed one object a sequence of
// inputs, so the rows of those tables depend on the state left by the rows before them.
class AerojetDAPTest : public orbiter_test::OrbiterFixture {
  protected:
    // Each line in block must end with its own line break, because the text is pasted directly
    // before @ENDSOFTWARE. The result is null when the vessel does not load or the software found
    // is not an AerojetDAP, so callers assert on it before use. It also sets sts, which Line
    // depends on.
    AerojetDAP* Load304(const std::string& block = "") {
        sts = Load("OPS 304\n@SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE AerojetDAP\n" + block +
                   "  @ENDSOFTWARE\n@ENDSUBSYSTEM\n");
        if (sts == nullptr) return nullptr;
        return dynamic_cast<AerojetDAP*>(sts->GetGPCSystem()->FindSoftware("AerojetDAP"));
    }
    // Call only after Load304 has succeeded, since sts is null until then. The bundle is asked for
    // by name and width, and the line's present voltage is read from it.
    float Line(const char* bundle, int line) const {
        return sts->GetBundleManager()->CreateBundle(bundle, 16)->GetVoltage(line);
    }
    Atlantis* sts = nullptr;
};

// Each row lists the full expected state, so a key that disturbs another field fails too.
// Out-of-range phases such as 7 and -1 leave the value at 0, and SIDE is accepted in either case
// and as a whole word.
TEST_F(AerojetDAPTest, ScenarioKeysAreReadAsTheyStandAndBadValuesAreKept) {
    const struct {
        const char* line;
        int site, entry, taem;
        bool sideR, sec, firstRR;
        const char* log;
    } cases[] = {
        {"  SIDE l\n", 0, 0, 0, false, false, false, nullptr},
        {"  SIDE Right\n", 0, 0, 0, true, false, false, nullptr},
        {"  side L\n", 0, 0, 0, false, false, false, nullptr},
        {"  SEC TRUE\n  FIRST_RR TRUE\n", 0, 0, 0, false, true, true, nullptr},
        {"  ENTRY_GUIDANCE 3\n  TAEM_GUIDANCE 5\n", 0, 3, 5, false, false, false, nullptr},
        {"  ENTRY_GUIDANCE 7\n  TAEM_GUIDANCE -1\n", 0, 0, 0, false, false, false, nullptr},
        {"  SITE_ID 1\n", 0, 0, 0, false, false, false, "(AerojetDAP) SITE_ID: no landing site 1"},
        {"  SITE_ID -3\n", 0, 0, 0, false, false, false, "(AerojetDAP) SITE_ID: no landing site -3"},
        {"  SITE_ID\n", 0, 0, 0, false, false, false, "(AerojetDAP) SITE_ID without a number"},
        {"  SIDE\n", 0, 0, 0, false, false, false, "(AerojetDAP) SIDE without a value"},
    };
    for (const auto& c : cases) {
        Restart();
        AerojetDAP* dap = Load304(c.line);
        ASSERT_NE(dap, nullptr) << c.line;
        EXPECT_EQ(dap->GetSiteID(), c.site) << c.line;
        EXPECT_EQ(dap->GetEntryPhase(), c.entry) << c.line;
        EXPECT_EQ(dap->GetTAEMPhase(), c.taem) << c.line;
        EXPECT_EQ(dap->IsSideR(), c.sideR) << c.line;
        EXPECT_EQ(dap->IsSecondary(), c.sec) << c.line;
        EXPECT_EQ(dap->IsFirstRollReversalDone(), c.firstRR) << c.line;
        // A null log means only that the log is not checked for that row, not that it must be
        // empty.
        if (c.log) {
            EXPECT_TRUE(LoggedContaining(c.log)) << c.line;
        }
    }
}

// The values differ from the defaults except for SITE_ID 0, so a key that was dropped on loading
// would show up in the saved text.
TEST_F(AerojetDAPTest, SaveWritesItsKeysInOrderAndReadsBackTheSame) {
    ASSERT_NE(
        Load304(
            "  SITE_ID 0\n  SEC TRUE\n  SIDE R\n  FIRST_RR TRUE\n  ENTRY_GUIDANCE 2\n  TAEM_GUIDANCE 1\n"),
        nullptr);
    test->step();
    const std::string block = SavedVesselBlock();
    const auto at = block.find("@BEGINSOFTWARE AerojetDAP");
    ASSERT_NE(at, std::string::npos) << block;
    // The body runs from the opening marker up to, but not including, the closing one, which keeps
    // other software's keys out of the comparison.
    const std::string body = block.substr(at, block.find("@ENDSOFTWARE", at) - at);
    const char* order[] = {"SITE_ID 0",     "SEC TRUE",         "SIDE R",
                           "FIRST_RR TRUE", "ENTRY_GUIDANCE 2", "TAEM_GUIDANCE 1"};
    // Each search starts where the previous key was found, so a key written ahead of its
    // predecessor is not found and the order is enforced.
    std::size_t pos = 0;
    for (const char* key : order) {
        const auto p = body.find(key, pos);
        ASSERT_NE(p, std::string::npos) << key << "\n" << body;
        pos = p;
    }
    // The whole saved vessel block is loaded again and stepped once, as the first load was, so the
    // two saves are taken at the same point and must match character for character.
    Restart();
    host->loadScenarioText(Scenario(block));
    test->step();
    const std::string again = SavedVesselBlock();
    const auto at2 = again.find("@BEGINSOFTWARE AerojetDAP");
    ASSERT_NE(at2, std::string::npos);
    EXPECT_EQ(again.substr(at2, again.find("@ENDSOFTWARE", at2) - at2), body);
}

TEST_F(AerojetDAPTest, FirstPreStepOnlyInitialises) {
    AerojetDAP* dap = Load304();
    ASSERT_NE(dap, nullptr);
    EXPECT_TRUE(dap->IsInitStep());
    test->step();  // the container enters 304; the autopilot's first step
    EXPECT_FALSE(dap->IsInitStep());
    for (int line = 0; line < 3; ++line) EXPECT_EQ(Line("THRUSTER_CMD", line), 0.0f) << line;
    EXPECT_EQ(Line("AEROSURFACE_CMD", 0), 0.0f);
}

TEST_F(AerojetDAPTest, JetsStartAtOneTenthAndStopBelowFiveHundredthsOfADegreePerSecond) {
    AerojetDAP* dap = Load304();
    ASSERT_NE(dap, nullptr);
    dap->SetRateCommand(AerojetDAP::PITCH, 0.0);
    // The rows form one sequence. With a command of 0, a rate of -0.1 is an error of +0.1 and
    // starts the jet, which holds at -0.05 and stops at -0.049. The second -0.09 then gives 0,
    // because an error between the two thresholds keeps a running jet on but does not start one.
    const struct {
        double rate;
        int jet;
    } sequence[] = {{-0.09, 0},  {-0.1, 1},  {-0.06, 1}, {-0.05, 1},
                    {-0.049, 0}, {-0.09, 0}, {0.2, -1},  {0.06, -1}};
    for (const auto& s : sequence) {
        dap->SetRate(AerojetDAP::PITCH, s.rate);
        EXPECT_EQ(dap->GetJetCommand(AerojetDAP::PITCH, 0.02), s.jet) << s.rate;
    }
}

TEST_F(AerojetDAPTest, AutomaticSpeedbrakeFollowsTheMachSchedule) {
    AerojetDAP* dap = Load304();
    ASSERT_NE(dap, nullptr);
    // Between Mach 10 and 9 the command ramps from 0 to 81 percent, so Mach 9.5 gives half of
    // that, 40.5.
    const struct {
        double mach, altitude, pct;
    } cases[] = {{11.0, 50000, 0.0}, {10.0, 50000, 0.0}, {9.5, 50000, 40.5}, {9.0, 50000, 81.0},
                 {3.2, 30000, 81.0}, {2.5, 25000, 65.0}, {2.0, 20000, 65.0}, {0.5, 500, 15.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(dap->AutoSpeedbrakeCommand(c.mach, c.altitude, 0.0, 300.0, 0.1), c.pct, 1e-9) << c.mach;
}

TEST_F(AerojetDAPTest, RollCoordinationGainFollowsItsTable) {
    const struct {
        double mach, gain;
    } cases[] = {{0.5, 0.0}, {0.9, 0.2},  {1.5, 0.2},   {1.75, 0.35},
                 {3.0, 0.5}, {4.25, 1.4}, {6.25, 1.55}, {9.0, 1.7}};
    for (const auto& c : cases)
        EXPECT_NEAR(AerojetDAP::GetRollCoordinationGain(c.mach), c.gain, 1e-9) << c.mach;
}

TEST_F(AerojetDAPTest, RollCoordinationAtZeroAngleOfAttackGivesAFiniteRollRate) {
    AerojetDAP* dap = Load304();
    ASSERT_NE(dap, nullptr);
    // A yaw rate other than zero is needed so that the coordination has something to act on.
    dap->SetRate(AerojetDAP::YAW, 1.0);
    for (double alpha : {0.0, 1e-9, -1e-9}) {
        dap->CalculateRateCommands(2.0, alpha, 3.0);
        EXPECT_TRUE(std::isfinite(dap->GetRateCommands()[AerojetDAP::ROLL])) << alpha;
        // Near zero angle of attack a quotient can be finite and still enormous, so the size is
        // bounded as well.
        EXPECT_LT(std::fabs(dap->GetRateCommands()[AerojetDAP::ROLL]), 100.0) << alpha;
    }
}

TEST_F(AerojetDAPTest, RollReversalsWaitForTheDeadbandAndTurnTowardTheError) {
    AerojetDAP* dap = Load304("  ENTRY_GUIDANCE 1\n");
    ASSERT_NE(dap, nullptr);
    // Bank sign and the first-reversal flag carry over from row to row. At Mach 3 the deadband is
    // 10 + 0.2 * 6.25 = 11.25 deg, so 11.0 keeps the sign and 11.5 flips it to the opposite of the
    // error's sign.
    const struct {
        double mach, azimuthError, sign;
        bool first;
    } sequence[] = {
        {20.0, 10.0, 1.0, false},                           // inside 10.5 deg before the first reversal
        {20.0, 11.0, -1.0, true},                           // reversal: bank away from a positive error
        {20.0, -17.0, -1.0, true},                          // 17.5 deg after the first
        {20.0, -18.0, 1.0, true},  {3.0, 11.0, 1.0, true},  // 11.25 deg at Mach 3
        {3.0, 11.5, -1.0, true},
    };
    for (const auto& s : sequence) {
        dap->UpdateRollReversal(s.mach, s.azimuthError);
        EXPECT_EQ(dap->GetBankSign(), s.sign) << s.mach << " " << s.azimuthError;
        EXPECT_EQ(dap->IsFirstRollReversalDone(), s.first) << s.mach << " " << s.azimuthError;
    }
}

TEST(AerojetDAPClamp, NoNumberGivesTheLowLimit) {
    // Comparisons with NaN are false, so the order of the tests inside a clamp decides what comes
    // out; here it must be the low limit, never NaN.
    EXPECT_EQ(AerojetDAP::Clamp(-1.0, std::nan(""), 1.0), -1.0);
    EXPECT_EQ(AerojetDAP::Clamp(-1.0, 2.0, 1.0), 1.0);
    EXPECT_EQ(AerojetDAP::Clamp(-1.0, 0.25, 1.0), 0.25);
}

}  // namespace
}  // namespace entry_test
