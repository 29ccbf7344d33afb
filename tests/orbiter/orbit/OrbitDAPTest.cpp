// The orbit autopilot's pieces and its crew interface on an orbiter in a headless host: the rotation
// axis at 0 and a half turn, null rates, jet levels, push buttons, ITEM entries, configuration edits and
// scenario keys.
#include <gtest/gtest.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gpcsw/OrbitDAP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using dps::OrbitDAP;
// Both values go into the tests as broken input. NaN compares unequal to everything, itself
// included, so an equality check against it fails.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- rotation axis ----

MATRIX3 AxisRotation(const VECTOR3& k, double angle) {
    // The columns of the result are the images of the three unit vectors, so multiplying it by a
    // vector gives what RotateVector gives. It is built without the autopilot's own code, which
    // keeps the check on GetEigenAxis independent.
    const VECTOR3 x = RotateVector(k, angle, _V(1, 0, 0)), y = RotateVector(k, angle, _V(0, 1, 0)),
                  z = RotateVector(k, angle, _V(0, 0, 1));
    return _M(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Each case builds a matrix from a known axis and angle and asks for both back. The usual way to
// the axis, the matrix minus its transpose, shrinks with the sine of the angle. It vanishes at a
// half turn, so the cases crowd around PI.
TEST(OrbitDAPEigenAxis, IsDefinedForEveryAngleUpToAHalfTurn) {
    struct Case {
        VECTOR3 axis;
        double angle;
    };
    // Three different components with mixed signs, so that a swapped component or a wrong relative
    // sign in the recovered axis shows.
    const VECTOR3 diag = unit(_V(1, -2, 0.5));
    const Case cases[] = {{_V(1, 0, 0), PI / 2},  {_V(0, 1, 0), PI / 2},   {_V(0, 0, 1), 1.0},
                          {diag, 0.3},            {_V(1, 0, 0), PI},       {_V(0, 1, 0), PI},
                          {_V(0, 0, 1), PI},      {diag, PI},              {diag, PI - 1e-7},
                          {diag, PI - 1e-4},      {diag, 2.5},             {_V(0, 0, -1), PI - 1e-9},
                          {diag, 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        VECTOR3 axis;
        const MATRIX3 m = AxisRotation(c.axis, c.angle);
        // The angle is the return value and the axis comes back through the reference argument.
        // The angle is expected in 0 to PI, with the direction of turn carried by the axis.
        const double angle = OrbitDAP::GetEigenAxis(m, axis);
        EXPECT_NEAR(angle, c.angle, 1e-6);
        EXPECT_NEAR(length(axis), 1.0, 1e-9);
        // The axis and angle give the matrix back (a half turn about k or −k is the same rotation).
        const MATRIX3 back = AxisRotation(axis, angle);
        // Comparing the effect on the three unit vectors checks whole matrices. The axis itself
        // can't be compared, because at a half turn either sign is a right answer.
        for (int i = 0; i < 3; ++i) {
            const VECTOR3 e = i == 0 ? _V(1, 0, 0) : i == 1 ? _V(0, 1, 0) : _V(0, 0, 1);
            EXPECT_LT(length(mul(back, e) - mul(m, e)), 1e-6);
        }
    }
}

TEST(OrbitDAPEigenAxis, NoRotationOrABrokenMatrixHasNoAxis) {
    // A start value that can't be a result: the zero length checked below proves that the axis is
    // written even when there is no rotation.
    VECTOR3 axis = _V(9, 9, 9);
    EXPECT_EQ(OrbitDAP::GetEigenAxis(identity(), axis), 0.0);
    EXPECT_EQ(length(axis), 0.0);
    MATRIX3 broken = identity();
    // One NaN element is enough to make the matrix unusable. The answer is then a zero angle with
    // a zero axis, not a NaN that would travel on into the rate commands.
    broken.m12 = kNaN;
    EXPECT_EQ(OrbitDAP::GetEigenAxis(broken, axis), 0.0);
    EXPECT_EQ(length(axis), 0.0);
}

// ---- null rates ----

TEST(OrbitDAPNullRates, AreZeroForAnOrbitWithoutAPeriod) {
    // Zero, negative, NaN and infinite periods all have to give exactly zero on each axis, so the
    // comparison has no tolerance.
    for (double period : {0.0, -5400.0, kNaN, kInf}) {
        const VECTOR3 n = OrbitDAP::NullRatesFor(identity(), period);
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.y, 0.0);
        EXPECT_EQ(n.z, 0.0);
    }
}

TEST(OrbitDAPNullRates, NoseForwardPitchesAtTheOrbitalRate) {
    const VECTOR3 n = OrbitDAP::NullRatesFor(identity(), 5400.0);
    // With the identity as target the whole orbital rate lies on the pitch axis, with a negative
    // sign: 360 / 5400 is about 0.067 deg/s.
    EXPECT_NEAR(n.x, -360.0 / 5400.0, 1e-12);
    EXPECT_NEAR(n.y, 0.0, 1e-12);
    EXPECT_NEAR(n.z, 0.0, 1e-12);
    // Any target: the rate vector's size is the orbital rate.
    const VECTOR3 m = OrbitDAP::NullRatesFor(GetMatrixFromEulerAngles(_V(0.4, 1.1, -0.7)), 5400.0);
    // A change of target attitude only rotates the rate vector into other axes, so its length
    // stays at 360 / period whatever the three angles are.
    EXPECT_NEAR(length(m), 360.0 / 5400.0, 1e-12);
}

// ---- jet levels ----

TEST(OrbitDAPJetLevel, FollowsTheRateErrorOverTheThreshold) {
    struct Case {
        double error, threshold;
        bool vernier;
        double timeAcc, level;
    };
    // The level goes in steps with the ratio of error to threshold and keeps the error's sign. A
    // ratio of 1.5 gives a third, 2.5 gives 0.667 and 6 gives full level. Vernier jets scale this
    // by 0.1, and time acceleration above 1 divides it: a third at acceleration 10 becomes 1/30.
    const Case cases[] = {
        {0.005, 0.2, false, 1, 0.0},        // inside the rate deadband
        {-0.2, 0.2, false, 1, 0.0},         // on the threshold
        {0.3, 0.2, false, 1, 1.0 / 3.0},    // ratio 1.5
        {-0.5, 0.2, false, 1, -0.667},      // ratio 2.5
        {1.2, 0.2, false, 1, 1.0},          // ratio 6
        {1.2, 0.2, false, 10, 0.1},         // time acceleration 10
        {-0.3, 0.2, false, 10, -1.0 / 30},  //
        {1.2, 0.2, true, 1, 0.1},           // vernier
        {1.2, 0.2, true, 10, 0.01},         //
        {1.2, 0.2, false, 0.1, 1.0},        // slow motion fires as at 1
        {kNaN, 0.2, false, 1, 0.0},         // a broken rate fires nothing
        {kInf, 0.2, false, 1, 0.0},         //
        {1.2, 0.2, false, kNaN, 1.0},       //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The tight tolerance fixes the middle step at 0.667 exactly; two thirds would miss it by
        // about 0.0003.
        EXPECT_NEAR(OrbitDAP::RCSLevel(c.error, c.threshold, c.vernier, c.timeAcc), c.level, 1e-12);
    }
}

// ---- the software in a host ----

class OrbitDAPTest : public OrbiterFixture {
  protected:
    // The constructor runs ahead of the test body, so the flag is already set when a test loads
    // its first scenario.
    OrbitDAPTest() { trapFloatingPoint = true; }

    //! An orbiter at rest in a 400-km orbit in that major mode, with extra software-block keys.
    OrbitDAP* LoadInOrbit(unsigned int mode = 201, const std::string& dapKeys = "") {
        // An empty dapKeys leaves the whole subsystem block out, so the software starts from its
        // defaults. Keys are pasted in as they are, so each one needs its own indentation and a
        // closing newline, or it runs into @ENDSOFTWARE.
        const std::string block =
            dapKeys.empty() ? ""
                            : "  @SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE OrbitDAP\n" + dapKeys +
                                  "  @ENDSOFTWARE\n  @ENDSUBSYSTEM\n";
        // The radius is 6378 km plus 400 km, and 7668.6 m/s is the circular speed there, so the
        // orbit has a period of about 5550 s. The mode number goes in as OPS.
        sts = Load("  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.6\n  AROT 0 0 0\n  VROT 0 0 0\n"
                   "  CONFIGURATION 3\n  OPS " +
                   std::to_string(mode) + "\n" + block);
        if (sts == nullptr) return nullptr;
        // One step lets the software run once before a test reads its state. The pointer returned
        // is good only until the next load or restart.
        test->step();
        return Dap();
    }
    // Looked up anew on each call, so after a reload it finds the autopilot of the orbiter that
    // sts points to now. It doesn't check sts, so a load must have succeeded first. The result is
    // null if the software found is of another type.
    OrbitDAP* Dap() const { return dynamic_cast<OrbitDAP*>(sts->GetGPCSystem()->FindSoftware("OrbitDAP")); }
    void Press(int button) {
        sts->GetBundleManager()
            ->CreateBundle(wiring::kDAPPBIs[button < 16 ? 0 : 1])
            ->SetVoltage(static_cast<unsigned short>(button % 16), 5.0f);
        test->step();
    }
    // Hands the entry straight to the software without going through the keyboard. The result says
    // whether the item belongs to the software on that display, not whether the value was
    // accepted. Items that take no data use the empty default.
    bool Item(std::uint16_t spec, int item, const char* value = "") { return Dap()->ItemInput(spec, item, value); }
    bool Ptg(int item, const char* value = "") { return Item(dps::SimpleGPCSoftware::NO_DISPLAY, item, value); }
    bool Config(int item, const char* value = "") { return Item(OrbitDAP::DAP_CONFIG_SPEC, item, value); }
    //! The page of that display number as the display unit shows it, row by row.
    std::vector<std::string> Page(std::uint16_t spec) {
        // A fresh display unit for each call, so that no text of an earlier page can stay behind
        // and satisfy a check.
        vc::MDU mdu(nullptr, "CRT1", Atlantis::MDUID_CRT1);
        Dap()->OnPaint(spec, &mdu);
        std::vector<std::string> rows;
        for (int r = 0; r < 26; ++r) rows.push_back(mdu.GetRowText(r));
        return rows;
    }
    // Row and column count from 0. The text must start exactly at that column, so blanks inside it
    // and at its end count too.
    struct PageText {
        int row, column;
        const char* text;
    };
    static bool RowHas(const std::vector<std::string>& rows, int row, int column, const std::string& text) {
        // Only as many characters as the text has are compared, so whatever follows on the row is
        // ignored. A row that ends early is a mismatch, but a column beyond the row's end makes
        // compare throw.
        return rows[row].compare(column, text.size(), text) == 0;
    }
    template <std::size_t N>
    static void ExpectPage(const std::vector<std::string>& rows, const PageText (&expected)[N]) {
        // Expectations rather than assertions: one run reports every wrong field, each with the
        // full row as it was painted.
        for (const PageText& e : expected)
            EXPECT_TRUE(RowHas(rows, e.row, e.column, e.text)) << "row " << e.row << ": [" << rows[e.row] << "]";
    }

    // Null until a scenario is loaded. A test that reloads by itself has to set it again before it
    // uses Dap, Press or the item helpers.
    Atlantis* sts = nullptr;
};

TEST_F(OrbitDAPTest, StartsInInertialHoldWithDAPAPrimary) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::INRTL);
    EXPECT_EQ(dap->GetDAPSelect(), OrbitDAP::DAP_A);
    EXPECT_EQ(dap->GetJetSelect(), OrbitDAP::PRI);
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_HOLDING);
    // Among the lit ones are 3 (INRTL), 12 (X translation NORM) and 16 (pitch DISC RATE).
    for (int lit : {0, 3, 9, 12, 13, 14, 15, 16, 17}) EXPECT_TRUE(dap->IsPBILit(lit)) << lit;
    // Among the dark ones are the alternatives to the lit ones: 2 (AUTO), 4 (LVLH), 5 (FREE), 10
    // (ALT), 11 (VERN) and 18 (X translation PULSE).
    for (int dark : {1, 2, 4, 5, 6, 7, 8, 10, 11, 18, 21}) EXPECT_FALSE(dap->IsPBILit(dark)) << dark;
    // The configured pulse is in ft/s and the getter answers in m/s: 0.1 ft/s is 0.03048 m/s.
    EXPECT_DOUBLE_EQ(dap->GetTranslationPulse(), 0.1 * 0.3048);
}

TEST_F(OrbitDAPTest, ALitButtonTakesNoPressAndAutoWithoutManeuverOnlyChangesTheMode) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    const double completion = dap->GetCompletionTime();
    // Lets the clock move on, so that a completion time worked out again by one of the presses
    // below would differ from the stored one.
    test->runFor(2.0);
    Press(3);  // INRTL, lit
    EXPECT_EQ(dap->GetCompletionTime(), completion);
    Press(2);  // AUTO, no CUR MNVR
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::AUTO);
    EXPECT_EQ(dap->GetCompletionTime(), completion);
    EXPECT_TRUE(dap->IsPBILit(2));
    EXPECT_FALSE(dap->IsPBILit(3));
}

// The same press is tried in two major modes: 104 ignores it and 201 takes it. In 201, NORM and
// PULSE of one axis exclude each other, so lighting 18 puts out 12.
TEST_F(OrbitDAPTest, TranslationPulseOnlyInOrbitCoastModes) {
    OrbitDAP* dap = LoadInOrbit(104);
    ASSERT_NE(dap, nullptr);
    Press(18);
    EXPECT_EQ(dap->GetTransMode(0), OrbitDAP::NORM);
    Restart();
    dap = LoadInOrbit(201);
    ASSERT_NE(dap, nullptr);
    Press(18);
    EXPECT_EQ(dap->GetTransMode(0), OrbitDAP::TRANS_PULSE);
    EXPECT_TRUE(dap->IsPBILit(18));
    EXPECT_FALSE(dap->IsPBILit(12));
    Press(12);
    EXPECT_EQ(dap->GetTransMode(0), OrbitDAP::NORM);
}

// Going to FREE switches all three axes from DISC RATE to PULSE in one go. Afterwards each axis
// can be set by itself: pitch goes back to DISC RATE while roll stays in PULSE and the mode stays
// FREE.
TEST_F(OrbitDAPTest, FreeMakesEveryRotationAxisPulse) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    Press(5);
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::FREE);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(dap->GetRotMode(axis), OrbitDAP::ROT_PULSE);
    Press(16);  // pitch DISC RATE
    EXPECT_EQ(dap->GetRotMode(OrbitDAP::PITCH), OrbitDAP::DISC_RATE);
    EXPECT_EQ(dap->GetRotMode(OrbitDAP::ROLL), OrbitDAP::ROT_PULSE);
}

// Changing the jet selection swaps deadbands and torques together. Vernier works with 1 deg and
// 0.02 deg/s, while ALT returns to a 5 deg attitude deadband and the large torque.
TEST_F(OrbitDAPTest, JetSelectionAppliesItsParameters) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    Press(11);  // VERN
    EXPECT_DOUBLE_EQ(dap->GetAttitudeDeadband(), 1.0);
    EXPECT_DOUBLE_EQ(dap->GetRateDeadband(), 0.02);
    EXPECT_DOUBLE_EQ(dap->GetTorques().z, 4180.0);
    Press(10);  // ALT
    EXPECT_DOUBLE_EQ(dap->GetAttitudeDeadband(), 5.0);
    EXPECT_DOUBLE_EQ(dap->GetTorques().x, 239900.0);
    Press(11);
    // Called right before the comparison so that the debug line holds this call's text. The string
    // is matched in full, down to the six decimals.
    dap->ApplyDAPConfig();
    EXPECT_STREQ(oapiDebugString(), "Rate: 0.200000 AttDb 1.000000 RateDb: 0.020000");
}

TEST_F(OrbitDAPTest, StartManeuverInThePastFliesAtOnceOnlyInAuto) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    // The start time is left at zero MET, which has already passed, so START MNVR makes the
    // maneuver current at once instead of putting it in the future slot.
    ASSERT_TRUE(Ptg(6, "+90"));
    ASSERT_TRUE(Ptg(18));
    EXPECT_TRUE(dap->GetCurrentManeuver().present);
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_HOLDING);  // INRTL: stored
    // Going to AUTO is what sets the stored maneuver in motion; no second START MNVR is needed.
    Press(2);
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_MANEUVERING);
    // Now in AUTO a new one starts at once.
    ASSERT_TRUE(Ptg(6, "+0"));
    const double before = dap->GetCompletionTime();
    ASSERT_TRUE(Ptg(18));
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_MANEUVERING);
    // The new target needs another time, so a changed completion time shows that the second
    // maneuver replaced the first. The state alone can't show it, as it was MANEUVERING already.
    EXPECT_NE(dap->GetCompletionTime(), before);
}

TEST_F(OrbitDAPTest, FutureManeuverWaitsForItsStartTime) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    Press(2);
    ASSERT_TRUE(Ptg(4, "+30"));  // 30 s MET
    ASSERT_TRUE(Ptg(6, "+45"));
    ASSERT_TRUE(Ptg(18));
    EXPECT_TRUE(dap->GetFutureManeuver().present);
    EXPECT_FALSE(dap->GetCurrentManeuver().present);
    // Column 33 of row 4 holds the marker of a future maneuver. The one for a current maneuver
    // stands in column 29 of the same row.
    EXPECT_EQ(Page(dps::SimpleGPCSoftware::NO_DISPLAY)[4].substr(33, 1), "*");
    // One second more than the 30 s start time, so the maneuver has moved from the future slot to
    // the current one and, in AUTO, is being flown.
    test->runFor(31.0);
    EXPECT_FALSE(dap->GetFutureManeuver().present);
    EXPECT_TRUE(dap->GetCurrentManeuver().present);
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_MANEUVERING);
}

// Target 4 can be entered, and the TRACK item is taken too, but neither maneuver slot is filled.
// Target 2 then starts a TRACK maneuver, and cancelling it empties the slot and drops the mode
// from AUTO to INRTL.
TEST_F(OrbitDAPTest, TrackWithTargetFourStartsNothing) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    Press(2);
    ASSERT_TRUE(Ptg(8, "+4"));
    ASSERT_TRUE(Ptg(19));
    EXPECT_FALSE(dap->GetCurrentManeuver().present);
    EXPECT_FALSE(dap->GetFutureManeuver().present);
    ASSERT_TRUE(Ptg(8, "+2"));
    ASSERT_TRUE(Ptg(19));
    EXPECT_TRUE(dap->GetCurrentManeuver().present);
    EXPECT_EQ(dap->GetManeuverType(), OrbitDAP::TRACK);
    ASSERT_TRUE(Ptg(21));  // CNCL
    EXPECT_FALSE(dap->GetCurrentManeuver().present);
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::INRTL);
}

// In major mode 202 both pages answer false, which means that the item was not handled, and the
// configuration keeps its value of 0.2.
TEST_F(OrbitDAPTest, ItemsOutsideOrbitCoastAreNotTaken) {
    OrbitDAP* dap = LoadInOrbit(202);
    ASSERT_NE(dap, nullptr);
    EXPECT_FALSE(Ptg(6, "+90"));
    EXPECT_FALSE(Config(10, "+1"));
    EXPECT_DOUBLE_EQ(dap->GetConfig(0).PRI_ROT_RATE, 0.2);
}

TEST_F(OrbitDAPTest, ItemLimitsRefuseValuesOutsideTheirRange) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    struct Case {
        int item;
        const char* value;
        bool taken;
    };
    // Items repeat every 20 numbers, one block for each column. Item 33 gives (33 - 10) / 20 = 1
    // and remainder 3, so PRI_ROT_PLS of DAP B; item 68 gives column 2 and remainder 18. An item
    // without a case yields NaN, which fails either comparison below.
    const auto Field = [dap](int item) {
        const OrbitDAP::DAPConfig& c = dap->GetConfig((item - 10) / 20);
        switch ((item - 10) % 20) {
            case 0: return c.PRI_ROT_RATE;
            case 1: return c.PRI_ATT_DB;
            case 2: return c.PRI_RATE_DB;
            case 3: return c.PRI_ROT_PLS;
            case 8: return c.ALT_RATE_DB;
            case 10: return static_cast<double>(c.ALT_JETS);
            case 13: return c.VERN_ROT_RATE;
            case 18: return static_cast<double>(c.VERN_CNTL_ACC);
            default: return kNaN;
        }
    };
    // The cases sit on the edges of the ranges. The attitude deadband must be above 0.1 and may
    // reach 40, ALT jets go up to 3, and the vernier control acceleration takes whole numbers up
    // to 9. Text and an empty entry are refused.
    const Case cases[] = {
        {11, "+0.1", false}, {11, "+0.11", true}, {11, "+40", true},   {11, "+40.01", false},
        {10, "+0.04", false}, {10, "+2", true},   {12, "+5.1", false}, {28, "+1.5", false},
        {30, "+4", false},    {30, "+1.5", true}, {20, "+4", false},   {20, "+3", true},
        {33, "+0.03", false}, {53, "+0.04", true}, {38, "+5.5", false}, {38, "+5", true},
        {48, "+10", false},   {68, "+9", true},   {48, "+1.5", false},
        {11, "x", false},     {11, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.value);
        // Read anew for each case, because accepted values stay in force: the refused 40.01 has to
        // leave the 40 of the case before it.
        const double before = Field(c.item);
        // True for refused values as well: the item belongs to this page, so it is used up here
        // even when nothing is stored.
        EXPECT_TRUE(Config(c.item, c.value));
        const double after = Field(c.item);
        if (c.taken) EXPECT_DOUBLE_EQ(after, std::atof(c.value));
        else EXPECT_EQ(after, before);
    }
}

TEST_F(OrbitDAPTest, EditsReapplyOnlyForTheSelectedDAP) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    ASSERT_TRUE(Config(30, "+1"));  // DAP B ROT RATE
    // DAP A is selected, so the edit of DAP B is only stored. It takes effect at the press of
    // button 1 below, which brings in the 1.0.
    EXPECT_DOUBLE_EQ(dap->GetRotationRate(), 0.2);
    ASSERT_TRUE(Config(10, "+0.5"));  // DAP A ROT RATE, PRI
    EXPECT_DOUBLE_EQ(dap->GetRotationRate(), 0.5);
    Press(1);  // DAP B
    EXPECT_DOUBLE_EQ(dap->GetRotationRate(), 1.0);
    // A translation pulse edit of the selected DAP counts in every jet selection.
    Press(11);
    // Vernier jets are selected at this point, yet the pulse of DAP B applies at once: 1 ft/s
    // reads back as 0.3048 m/s.
    ASSERT_TRUE(Config(37, "+1"));
    EXPECT_DOUBLE_EQ(dap->GetTranslationPulse(), 0.3048);
}

TEST_F(OrbitDAPTest, WorkingCopyLoadsAndSavesARecord) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    // Numbers the page has no item for are left to other software.
    for (int item : {1, 2, 6, 9, 29, 49, 69, 100}) EXPECT_FALSE(Config(item, "+1")) << item;
    // Also remembers DAP B as the place to save to. Item 5 writes the third column back there and
    // then forgets the source, so B goes from 5 to 12 and the later 20 stays in the third column.
    ASSERT_TRUE(Config(4));  // copy DAP B into the third column
    ASSERT_TRUE(Config(51, "+12"));   // its ATT DB
    EXPECT_DOUBLE_EQ(dap->GetConfig(1).PRI_ATT_DB, 5.0);
    ASSERT_TRUE(Config(5));
    EXPECT_DOUBLE_EQ(dap->GetConfig(1).PRI_ATT_DB, 12.0);
    ASSERT_TRUE(Config(51, "+20"));
    ASSERT_TRUE(Config(5));  // no edit source any more
    EXPECT_DOUBLE_EQ(dap->GetConfig(1).PRI_ATT_DB, 12.0);
}

// Item 15 steps the pitch option through ALL, NOSE, TAIL and back to ALL. With one end only the
// pitch torque halves, from 239900 to 119950. Item 19 has two states, ALL and TAIL.
TEST_F(OrbitDAPTest, JetOptionsCycleAndHalveTheTorque) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    ASSERT_TRUE(Config(15));
    EXPECT_EQ(dap->GetConfig(0).PRI_P_OPTION, OrbitDAP::OPT_NOSE);
    EXPECT_DOUBLE_EQ(dap->GetTorques().x, 119950.0);
    ASSERT_TRUE(Config(15));
    EXPECT_EQ(dap->GetConfig(0).PRI_P_OPTION, OrbitDAP::OPT_TAIL);
    ASSERT_TRUE(Config(15));
    EXPECT_EQ(dap->GetConfig(0).PRI_P_OPTION, OrbitDAP::OPT_ALL);
    EXPECT_DOUBLE_EQ(dap->GetTorques().x, 239900.0);
    ASSERT_TRUE(Config(19));
    EXPECT_EQ(dap->GetConfig(0).ALT_JET_OPT, OrbitDAP::OPT_TAIL);
    ASSERT_TRUE(Config(19));
    EXPECT_EQ(dap->GetConfig(0).ALT_JET_OPT, OrbitDAP::OPT_ALL);
}

// The scenario sets the mode without a button press, yet the three axes must end up in PULSE just
// as they do after pressing FREE.
TEST_F(OrbitDAPTest, ScenarioFreeModeMakesEveryAxisPulse) {
    OrbitDAP* dap = LoadInOrbit(201, "  CONTROL_MODE 3\n");
    ASSERT_NE(dap, nullptr);
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::FREE);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(dap->GetRotMode(axis), OrbitDAP::ROT_PULSE);
}

TEST_F(OrbitDAPTest, BadScenarioSelectionsAreRefusedWithALogLine) {
    // One bad value refuses its whole line. In DAP_MODE 5 1 the second number is a valid jet
    // selection, but the jets stay at PRI. Each refused key leaves the default in place and writes
    // its own log line.
    OrbitDAP* dap = LoadInOrbit(201,
                                "  DAP_MODE 5 1\n  ROT_MODE 0 7 1\n  TRANS_MODE 1 -1 0\n  CONTROL_MODE 9\n"
                                "  TGT_ID 3\n  BODY_VECT 0\n  PITCH nan\n  CUR_MNVR 2 0 0 0\n");
    ASSERT_NE(dap, nullptr);
    EXPECT_EQ(dap->GetDAPSelect(), OrbitDAP::DAP_A);
    EXPECT_EQ(dap->GetJetSelect(), OrbitDAP::PRI);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(dap->GetRotMode(axis), OrbitDAP::DISC_RATE);
        EXPECT_EQ(dap->GetTransMode(axis), OrbitDAP::NORM);
    }
    EXPECT_EQ(dap->GetActiveRotMode(), OrbitDAP::INRTL);
    EXPECT_FALSE(dap->GetCurrentManeuver().present);
    for (const char* key : {"DAP_MODE", "ROT_MODE", "TRANS_MODE", "CONTROL_MODE", "TGT_ID", "BODY_VECT",
                            "PITCH", "CUR_MNVR"})
        EXPECT_TRUE(LoggedContaining(std::string("(OrbitDAP) Bad ") + key)) << key;
}

TEST_F(OrbitDAPTest, SavedModesAndManeuversLoadBack) {
    OrbitDAP* dap = LoadInOrbit(201, "  DAP_MODE 1 2\n  ROT_MODE 1 0 1\n  TRANS_MODE 0 1 0\n");
    ASSERT_NE(dap, nullptr);
    EXPECT_EQ(dap->GetDAPSelect(), OrbitDAP::DAP_B);
    EXPECT_EQ(dap->GetJetSelect(), OrbitDAP::VERN);
    Press(2);
    ASSERT_TRUE(Ptg(5, "+10"));
    ASSERT_TRUE(Ptg(6, "+20"));
    ASSERT_TRUE(Ptg(7, "+300"));
    ASSERT_TRUE(Ptg(18));
    // Item 1 is the day of the start time, so the second maneuver is due at 86400 s. It goes into
    // the future slot and leaves the current one alone.
    ASSERT_TRUE(Ptg(1, "+1"));
    ASSERT_TRUE(Ptg(18));  // a future one, a day on
    const std::string block = SavedVesselBlock();
    // Each text is searched for anywhere in the saved block. CONTROL_MODE 0 is AUTO, and the space
    // after CUR_MNVR 0 makes sure that the 0 is the whole number.
    for (const char* line : {"DAP_MODE 1 2", "ROT_MODE 1 0 1", "TRANS_MODE 0 1 0", "CONTROL_MODE 0", "ROLL 10",
                             "PITCH 20", "YAW 300", "CUR_MNVR 0 ", "FUT_MNVR 0 ", "FUT_START_TIME 86400"})
        EXPECT_NE(block.find(line), std::string::npos) << line << "\n" << block;

    // Copied before the reload, since the old orbiter and its autopilot must not be used once the
    // new scenario is loaded. That is also why sts and dap are both fetched again below.
    const MATRIX3 saved = dap->GetCurrentManeuver().target;
    host->loadScenarioText(Scenario(block));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    test->step();
    dap = Dap();
    ASSERT_TRUE(dap->GetCurrentManeuver().present);
    ASSERT_TRUE(dap->GetFutureManeuver().present);
    EXPECT_DOUBLE_EQ(dap->GetFutureManeuver().startTime, 86400.0);
    const MATRIX3 loaded = dap->GetCurrentManeuver().target;
    // The attitude has to survive being written as text almost to full double precision; a few
    // printed decimals would not meet 1e-12.
    EXPECT_NEAR(loaded.m11, saved.m11, 1e-12);
    EXPECT_NEAR(loaded.m23, saved.m23, 1e-12);
    EXPECT_NEAR(loaded.m32, saved.m32, 1e-12);
    // AUTO with a current maneuver: the first step flies it.
    EXPECT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_MANEUVERING);
}

TEST_F(OrbitDAPTest, UnivPtgPageShowsTheEntries) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    ASSERT_TRUE(Ptg(5, "+12.5"));
    ASSERT_TRUE(Ptg(14, "+4"));
    ASSERT_TRUE(Ptg(18));
    const auto rows = Page(dps::SimpleGPCSoftware::NO_DISPLAY);
    EXPECT_TRUE(rows[0].find("UNIV PTG") != std::string::npos) << rows[0];
    // The blanks after 17 OM are part of the check: the field stays empty until item 17 is
    // entered, after which it shows 45.00.
    const PageText expected[] = {
        {1, 3, "CUR MNVR COMPL"}, {2, 1, "1 START TIME 000/00:00:00"}, {5, 1, "5 R  12.50"},
        {10, 1, "8 TGT ID 002"},  {18, 1, "14 BODY VECT 4"},           {20, 1, "15 P   90.00"},
        {21, 1, "16 Y   79.33"},  {22, 1, "17 OM           "},          {4, 29, "*"},  // CUR rotation
        {14, 26, "ROLL    PITCH    YAW"}, {17, 19, "ERR  "},            {12, 20, "ERR DAP 24"},
    };
    ExpectPage(rows, expected);
    ASSERT_TRUE(Ptg(17, "+45"));
    EXPECT_TRUE(RowHas(Page(dps::SimpleGPCSoftware::NO_DISPLAY), 22, 1, "17 OM  45.00"));
    // Not the base display of another mode.
    Restart();
    dap = LoadInOrbit(202);
    vc::MDU mdu(nullptr, "CRT1", Atlantis::MDUID_CRT1);
    // False tells the caller that this software did not paint the page. The DAP CONFIG page is
    // still painted in mode 202, although its items are not taken there.
    EXPECT_FALSE(dap->OnPaint(dps::SimpleGPCSoftware::NO_DISPLAY, &mdu));
    EXPECT_TRUE(dap->OnPaint(OrbitDAP::DAP_CONFIG_SPEC, &mdu));
}

TEST_F(OrbitDAPTest, DAPConfigPageShowsTheThreeColumns) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    // Item 55 is item 15 two columns on. One entry moves the third column to NOSE, while the first
    // column must go on showing ALL in the same row.
    ASSERT_TRUE(Config(55));  // third column P OPTION: NOSE
    const auto rows = Page(OrbitDAP::DAP_CONFIG_SPEC);
    EXPECT_TRUE(rows[0].find("DAP CONFIG") != std::string::npos) << rows[0];
    const PageText expected[] = {
        {2, 4, "PRI  1 DAP A"},      {2, 20, "2 DAP B"},       {3, 0, "ROT RATE 10 0.2000"},
        {3, 20, "30 0.2000"},        {4, 9, "11  05.00"},      {8, 9, "15    ALL"},
        {8, 31, "55   NOSE"},        {14, 9, "20      2"},     {23, 0, "CNTL ACC 28      0"},
        {17, 4, "VERN"},
    };
    ExpectPage(rows, expected);
}


// ---- control laws on the orbiter ----

class OrbitDAPLawTest : public OrbitDAPTest {
  protected:
    // Reads what the last step left on the line, so a test has to step between setting a state and
    // reading it.
    float Line(const discsignals::BundleSpec& bundle, unsigned short line) {
        return sts->GetBundleManager()->CreateBundle(bundle)->GetVoltage(line);
    }
    float Jet(unsigned short line) { return Line(wiring::kThrusterCmd, line); }
    //! The orbiter turned about its own axes from an attitude [deg: x pitch, y yaw, z roll in host axes].
    void Turn(const MATRIX3& from, double pitchDeg) { sts->SetRotationMatrix(mul(from, GetRotationMatrixX(pitchDeg * RAD))); }
    void SetRates(double pitch, double yaw, double roll) {  // [deg/s] as the autopilot reads them
        // Yaw has the opposite sign in the host's axes, so it is negated here to let tests speak
        // in the autopilot's terms. The host takes rad/s.
        sts->SetAngularVel(_V(pitch * RAD, -yaw * RAD, roll * RAD));
    }
};

TEST_F(OrbitDAPLawTest, HoldFiresOnlyBeyondTheAttitudeDeadband) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    ASSERT_EQ(dap->GetManeuverState(), OrbitDAP::MNVR_HOLDING);
    MATRIX3 held;
    sts->GetRotationMatrix(held);

    // Each turn starts from the held attitude, not from the present one, so the second call leaves
    // an error of 6 deg and not 10.
    Turn(held, 4.0);
    test->step();
    EXPECT_NEAR(std::fabs(dap->GetErrorAngles().x), 4.0, 0.01);
    EXPECT_NEAR(dap->GetErrorAngles().y, 0.0, 0.01);
    EXPECT_NEAR(dap->GetErrorAngles().z, 0.0, 0.01);
    EXPECT_EQ(dap->GetRateTargets().x, 0.0);
    EXPECT_EQ(Jet(0), 0.0f);

    // 6 deg: error / 5 = 1.2 deg/s, clamped to a tenth of the 0.2 deg/s rotation rate, toward the target.
    Turn(held, 6.0);
    test->step();
    const double error = dap->GetErrorAngles().x;
    EXPECT_NEAR(std::fabs(error), 6.0, 0.01);
    EXPECT_DOUBLE_EQ(dap->GetRateTargets().x, error > 0 ? 0.02 : -0.02);
    // The command must push towards the target, so it carries the sign of the error. Comparing
    // signs keeps the test free of the convention for that error.
    EXPECT_EQ(Jet(0) > 0, error > 0);
    EXPECT_NE(Jet(0), 0.0f);
}

TEST_F(OrbitDAPLawTest, JetLevelFollowsTheRateErrorAndTheTimeAcceleration) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    test->step();
    SetRates(0.15, 0.0, 0.0);  // inside the 0.2 deg/s rate deadband
    test->step();
    EXPECT_EQ(Jet(0), 0.0f);
    SetRates(1.2, 0.0, 0.0);  // six times the deadband: full level against the rate
    test->step();
    EXPECT_FLOAT_EQ(Jet(0), -1.0f);
    EXPECT_EQ(Jet(1), 0.0f);
    EXPECT_EQ(Jet(2), 0.0f);
    oapiSetTimeAcceleration(10.0);
    // Set again because the step before fired the jets and so changed the rate. The same 1.2 deg/s
    // now gives a tenth of the level, because each step lasts ten times as long.
    SetRates(1.2, 0.0, 0.0);
    test->step();
    EXPECT_FLOAT_EQ(Jet(0), -0.1f);
    // The acceleration belongs to the host and not to this autopilot, so it is put back before the
    // test ends.
    oapiSetTimeAcceleration(1.0);
}

TEST_F(OrbitDAPLawTest, OMSThrustVectorControlRollsWithTwoEnginesAndHandsSaturationToTheJets) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    test->step();
    dap->UseOMSTVC(0, _V(1, 1, 1));  // no engine: ignored
    EXPECT_EQ(dap->OMSEngineMask, 0);

    // Both engines: roll by differential pitch, no rotation jets.
    dap->UseOMSTVC(3, _V(0, 0, 0));
    SetRates(0.0, 0.0, 0.5);
    test->step();
    EXPECT_EQ(Jet(0), 0.0f);
    EXPECT_EQ(Jet(1), 0.0f);
    EXPECT_EQ(Jet(2), 0.0f);
    const float left = Line(wiring::kLOMS, wiring::kOMSPitch), right = Line(wiring::kROMS, wiring::kOMSPitch);
    EXPECT_NE(left, 0.0f);
    // Equal and opposite pitch of the two engines rolls the orbiter without a net pitch command.
    EXPECT_FLOAT_EQ(left, -right);

    // One engine: the jets hold roll.
    dap->UseOMSTVC(1, _V(0, 0, 0));
    SetRates(0.0, 0.0, 0.5);
    test->step();
    EXPECT_LT(Jet(2), 0.0f);

    // A pitch trim beyond the gimbal range: full deflection, and the jets take the step.
    dap->UseOMSTVC(3, _V(7, 0, 0));
    SetRates(0.0, 0.0, 0.5);
    test->step();
    // The roll correction takes the right engine back inside its range; the left one is beyond it.
    EXPECT_FLOAT_EQ(Line(wiring::kLOMS, wiring::kOMSPitch), 1.0f);
    EXPECT_LT(Line(wiring::kROMS, wiring::kOMSPitch), 1.0f);
    EXPECT_LT(Jet(2), 0.0f);

    dap->OMSEngineMask = 0;  // cut-off: back to the jets
    SetRates(0.0, 0.0, 0.0);
    test->runFor(1.0);
    EXPECT_EQ(Jet(2), 0.0f);
}

TEST_F(OrbitDAPLawTest, TranslationPulseGivesItsVelocityOncePerDeflection) {
    OrbitDAP* dap = LoadInOrbit();
    ASSERT_NE(dap, nullptr);
    Press(18);  // X PULSE
    ASSERT_EQ(dap->GetTransMode(0), OrbitDAP::TRANS_PULSE);
    discsignals::DiscreteBundle* hc = sts->GetBundleManager()->CreateBundle(wiring::kHCInput);
    const double dt = 0.02;
    // Holds the stick forward until the jets have fired and gone out again, at most 500 frames. It
    // returns the number of frames with thrust and the velocity gained, summed as thrust / mass *
    // dt. The dt above has to match the host's frame length.
    const auto Pulse = [&]() {
        double dv = 0.0;
        int onFrames = 0;
        for (int i = 0; i < 500; ++i) {
            hc->SetVoltage(wiring::kHCTranslation, 1.0f);  // held forward
            test->step();
            if (Jet(3) > 0.5f) {
                ++onFrames;
                VECTOR3 thrust;
                if (sts->GetThrustVector(thrust)) dv += thrust.z / sts->GetMass() * dt;
            } else if (onFrames > 0) {
                break;
            }
        }
        return std::make_pair(onFrames, dv);
    };
    const auto first = Pulse();
    EXPECT_GT(first.first, 0);
    // The target is 0.1 ft/s, or 0.03048 m/s. The jets fire for whole frames, so a fifth of that
    // is allowed either way.
    EXPECT_NEAR(first.second, 0.1 * 0.3048, 0.2 * 0.03048);
    // Still held: nothing more.
    for (int i = 0; i < 50; ++i) {
        // Written before every step, because a deflection that is not renewed counts as a release,
        // which the two bare steps below depend on.
        hc->SetVoltage(wiring::kHCTranslation, 1.0f);
        test->step();
        EXPECT_EQ(Jet(3), 0.0f);
    }
    test->step();  // released
    test->step();
    // Letting go has armed the pulse again, so a new deflection fires once more.
    EXPECT_GT(Pulse().first, 0);
}


TEST_F(OrbitDAPLawTest, LVLHHoldOnAnEscapeOrbitHasNoNullRates) {
    // Faster than escape speed: no orbital period, so nothing to turn with; the hold must stay sound.
    sts = Load("  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 12000\n  AROT 0 0 0\n  VROT 0 0 0\n"
               "  CONFIGURATION 3\n  OPS 201\n");
    ASSERT_NE(sts, nullptr);
    // Loaded directly, not through LoadInOrbit, which always starts on a circular orbit. Escape
    // speed at this radius is about 10845 m/s, well below the 12000 used here.
    test->step();
    OrbitDAP* dap = Dap();
    Press(4);  // LVLH
    ASSERT_EQ(dap->GetActiveRotMode(), OrbitDAP::LVLH);
    // A drift on all three axes gives the hold something to work on, so the finite checks below
    // cover live commands.
    SetRates(0.3, -0.2, 0.1);
    for (int i = 0; i < 200; ++i) {
        test->step();
        for (unsigned short line = 0; line < 6; ++line) ASSERT_TRUE(std::isfinite(Jet(line)));
    }
    // Exactly zero, the same answer NullRatesFor gives for a period that is not a positive finite
    // number.
    EXPECT_EQ(length(dap->GetNullRates()), 0.0);
    EXPECT_TRUE(std::isfinite(dap->GetCompletionTime()));
}

}  // namespace
}  // namespace orbiter_test
