// The OMS burn software on an orbiter in a headless host: the MNVR page's items and EXEC, the burn's
// load, ignition at TIG and cut-off after TGO, mode changes, the countdown, and its scenario keys.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "AtlantisGeometry.h"
#include "OrbiterWiring.h"
#include "gpcsw/OMSBurnSoftware.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

// Goes in as the display number for ItemInput, ExecPressed and OnPaint alike.
constexpr std::uint16_t kMNVR = dps::SimpleGPCSoftware::NO_DISPLAY;
constexpr double kMET0 = 1000.0;  //!< [s] MET at load

// Brings up an orbiter with the OMS burn software and drives it through page items, EXEC and
// frames. LoadInOrbit sets both pointers the helpers use, so it has to succeed before any of them
// is called, and again after each Restart.
class OMSBurnFixture : public OrbiterFixture {
  protected:
    // Set in the constructor because googletest calls SetUp after it, so the flag is already in
    // place when the host is prepared.
    OMSBurnFixture() { trapFloatingPoint = true; }

    //! The orbiter alone in a 407-km orbit in that major mode, MET 1000 s, with software lines.
    Atlantis* LoadInOrbit(unsigned int mode, const std::string& softwareLines = "") {
        char met[200];
        std::snprintf(met, sizeof met,
                      "  @SUBSYSTEM MTU\n  MET_RUNNING 1\n  MET0 %.2f\n  MET1 %.2f\n  MET2 %.2f\n"
                      "  @ENDSUBSYSTEM\n",
                      kMET0, kMET0, kMET0);
        // The speed is the circular one for this radius, sqrt(mu / 6778 km), about 7668.6 m/s, so
        // any apsis difference a test sees comes from its burn. Every entry in softwareLines must
        // end with a newline, or the next key or @ENDSOFTWARE runs into it.
        sts = Load(
            "  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.635675197651\n"
            "  AROT 0 0 0\n  VROT 0 0 0\n  CONFIGURATION 3\n  OPS " +
            std::to_string(mode) + "\n" + met +
            "  @SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE OMSBurnSoftware\n" + softwareLines +
            "  @ENDSOFTWARE\n  @ENDSUBSYSTEM\n"
            "  @PANEL C3\n  \"LOMS Arm\" ARM/PRESS\n  \"ROMS Arm\" ARM/PRESS\n  @ENDPANEL\n");
        // Null stands for a failed load as well as for missing software, so a test's single
        // ASSERT_NE covers both pointers.
        if (!sts) return nullptr;
        test->step();
        oms = dynamic_cast<dps::OMSBurnSoftware*>(sts->GetGPCSystem()->FindSoftware("OMSBurnSoftware"));
        return oms ? sts : nullptr;
    }
    // The result tells whether the page takes the item in this mode, not whether the value was
    // kept; tests that care read the field back. Items such as LOAD (22) and TIMER (23) go without
    // a value.
    bool Item(int item, const char* value = "") { return oms->ItemInput(kMNVR, item, value); }
    //! TIG fields a number of seconds after the current MET.
    void SetTIGIn(double seconds) {
        // At MET 1000 s, 600 s ahead is 1600 s, entered as 0 days, 0 hours, 26 minutes and 40
        // seconds. The fraction survives in the seconds field alone. The tests send item 22
        // afterwards to load the burn with this TIG.
        const DHMS t = SecondsToDHMS(sts->GetMET() + seconds);
        Item(10, std::to_string(static_cast<int>(t.day)).c_str());
        Item(11, std::to_string(static_cast<int>(t.hour)).c_str());
        Item(12, std::to_string(static_cast<int>(t.minute)).c_str());
        Item(13, std::to_string(t.second).c_str());
    }
    void SwitchMode(unsigned int mode) {
        // The frame lets the software run once in the new mode before the test reads its outputs.
        sts->GetGPCSystem()->SetMajorMode(mode);
        test->step();
    }
    float Line(const discsignals::BundleSpec& bundle, unsigned short line) const {
        return sts->GetBundleManager()->CreateBundle(bundle)->GetVoltage(line);
    }
    // Reads the left engine's fire line, so it suits burns on both engines or on the left one; a
    // burn on the right engine alone would not show here.
    bool Firing() const { return Line(wiring::kLOMS, wiring::kOMSFire) > 2.5f; }
    //! The page rows as the software paints them.
    std::vector<std::string> Page() {
        // A display of its own, cleared first, so the rows hold just what this paint wrote. Tests
        // index the result by row and cut columns out with substr.
        vc::MDU mdu{nullptr, "CRT1", Atlantis::MDUID_CRT1};
        mdu.ClearPage();
        oms->OnPaint(kMNVR, &mdu);
        std::vector<std::string> rows;
        for (int row = 0; row < vc::MDU::ROWS; ++row) rows.push_back(mdu.GetRowText(row));
        return rows;
    }
    //! Steps until the engines fire or the time runs out; the MET then.
    double RunUntilFiring(double limit) {
        // The limit counts from the present MET. The return value is the MET in either case, so a
        // caller has to check Firing() to tell an ignition from a timeout.
        const double end = sts->GetMET() + limit;
        while (!Firing() && sts->GetMET() < end) test->step();
        return sts->GetMET();
    }

    Atlantis* sts = nullptr;
    dps::OMSBurnSoftware* oms = nullptr;
};

TEST_F(OMSBurnFixture, ItemsTakeValuesInRangeAndRefuseTheOthers) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    struct Case {
        int item;
        const char* value;
        bool taken;
    };
    // Listed items are taken even when their value is out of range; what changes is checked below.
    const Case cases[] = {
        {2, "", true},       {5, "360", true},    {5, "45.5", true},   {6, "6.5", true},
        {7, "-6", true},     {8, "2", true},      {9, "0", true},      {9, "-5", true},
        {9, "200000", true}, {10, "365", true},   {10, "-1", true},    {10, "1", true},
        {11, "23", true},    {12, "60", true},    {13, "59.5", true},  {14, "100", false},
        {17, "90", false},   {18, "", false},     {19, "10000", true}, {19, "-120.5", true},
        {20, "999.9", true}, {21, "-1000", true}, {24, "", false},     {26, "", false},
        {28, "", false},     {35, "", false},     {36, "", false},     {0, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Item(c.item, c.value), c.taken) << "ITEM " << c.item << " " << c.value;
    // The rows above run in order on one page, so the last accepted entry stands: item 9 gets 0,
    // -5 and 200000 and ends at 200000. Where the sole entry is out of range, the field keeps its
    // initial value, as with 60 minutes, a trim of 6.5 and -1000 for item 21.
    EXPECT_EQ(oms->GetOMSSelection(), 1);
    EXPECT_EQ(oms->GetTVRoll(), 45.5);
    EXPECT_EQ(oms->GetTrim().x, 0.0);
    EXPECT_EQ(oms->GetTrim().y, -6.0);
    EXPECT_EQ(oms->GetTrim().z, 2.0);
    EXPECT_EQ(oms->GetWT(), 200000.0) << "a weight of 0 or below is refused";
    EXPECT_EQ(oms->GetTIG().day, 1.0);
    EXPECT_EQ(oms->GetTIG().hour, 23.0);
    EXPECT_EQ(oms->GetTIG().minute, 0.0);
    EXPECT_EQ(oms->GetTIG().second, 59.5);
    EXPECT_EQ(oms->GetPEG7().x, -120.5);
    EXPECT_EQ(oms->GetPEG7().y, 999.9);
    EXPECT_EQ(oms->GetPEG7().z, 0.0);
    EXPECT_FALSE(oms->ItemInput(20, 2, "")) << "items of other displays are not this page's";
}

TEST_F(OMSBurnFixture, WeightIsTheVesselsWithoutAnEntry) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    // Mass is in kilograms and the page's weight in pounds, hence the factor 2.205.
    EXPECT_NEAR(oms->GetWT(), sts->GetMass() * 2.205, 1e-6);
}

TEST_F(OMSBurnFixture, LoadIn202IsPEG7AndIn104StartsPEG4) {
    {
        // The scenario brings PEG 4 values along to show that mode 202 ignores them: item 22 loads
        // the PEG 7 burn at once, with no frame in between.
        ASSERT_NE(LoadInOrbit(202, "  PEG4 14998 -0.6 65.8 90\n"), nullptr);
        SetTIGIn(600);
        Item(19, "100");
        Item(22);
        EXPECT_TRUE(oms->IsLoaded());
        EXPECT_FALSE(oms->IsPEG4Pending());
    }
    Restart();
    {
        ASSERT_NE(LoadInOrbit(104), nullptr);
        SetTIGIn(600);
        Item(14, "14998");
        Item(15, "-0.6");
        Item(16, "65.8");
        Item(17, "160");
        Item(22);
        EXPECT_TRUE(oms->IsPEG4Pending());
        EXPECT_FALSE(oms->IsLoaded());
        // PEG 4 targeting is spread over frames, so item 22 merely starts it and the burn counts
        // as loaded after it converges. The bound of 2000 frames ends the test if it never does.
        for (int i = 0; i < 2000 && oms->IsPEG4Pending(); ++i) test->step();
        EXPECT_FALSE(oms->IsPEG4Pending());
        ASSERT_TRUE(oms->GetPEG4Targeting().Converged());
        EXPECT_TRUE(oms->IsLoaded());
        // A deorbit: retrograde, in the orbit plane.
        EXPECT_LT(oms->GetPEG7().x, -100.0);
        EXPECT_LT(std::fabs(oms->GetPEG7().y), 1.0);
        EXPECT_GT(oms->GetTGO(), 0.0);
    }
}

TEST_F(OMSBurnFixture, PEG4WithAnUnreachableConditionLoadsNothing) {
    // The 5 ft/s is a marker: if the failed targeting wrote its result to the page, this value
    // would be gone.
    ASSERT_NE(LoadInOrbit(104, "  PEG7 5 0 0\n"), nullptr);
    SetTIGIn(600);
    Item(15, "9");
    Item(16, "100");
    Item(17, "90");
    Item(22);
    for (int i = 0; i < 200 && oms->IsPEG4Pending(); ++i) test->step();
    EXPECT_FALSE(oms->IsPEG4Pending());
    EXPECT_FALSE(oms->IsLoaded());
    EXPECT_EQ(oms->GetPEG7().x, 5.0) << "the page keeps the earlier PEG 7 values";
    EXPECT_TRUE(std::isfinite(oms->GetPEG7().y));
}

TEST_F(OMSBurnFixture, ExecArmsOnlyWithinFifteenSecondsOfTIG) {
    struct Case {
        double toTIG;
        bool armed;
    };
    // No frame runs between SetTIGIn and ExecPressed, so the time to TIG at EXEC is still toTIG; a
    // step in between would shift the cases at the 15 s limit. The last case shows that a TIG
    // already 5 s past can still be armed. Each case starts on a fresh host so that no armed burn
    // carries over.
    for (const Case& c : {Case{16.1, false}, Case{14.9, true}, Case{-5.0, true}}) {
        Restart();
        ASSERT_NE(LoadInOrbit(202), nullptr);
        SetTIGIn(c.toTIG);
        Item(19, "10");
        Item(22);
        ASSERT_TRUE(oms->IsLoaded());
        oms->ExecPressed(kMNVR);
        EXPECT_EQ(oms->IsArmed(), c.armed) << c.toTIG << " s before TIG";
    }
}

TEST_F(OMSBurnFixture, BurnIgnitesAtTIGAndCutsOffAfterTGO) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(10);
    Item(19, "20");
    Item(22);
    const double tig = oms->GetTIGSeconds();
    const double tgo = oms->GetTGO();
    ASSERT_GT(tgo, 5.0);
    oms->ExecPressed(kMNVR);
    // TIG is 10 s ahead, so 30 s leaves ample room and a missed ignition ends in the assertion
    // below instead of an endless loop.
    const double ignition = RunUntilFiring(30);
    ASSERT_TRUE(Firing());
    // Ignition and cut-off are seen at frame ends, so both can lag the planned time by a fraction
    // of a frame or so; the tolerance allows for that.
    EXPECT_NEAR(ignition, tig, 0.05);
    EXPECT_GT(Line(wiring::kROMS, wiring::kOMSFire), 2.5f);
    double cutoff = ignition;
    // The extra 10 s bound the loop, so engines that never cut off fail the next check instead of
    // hanging the test.
    while (Firing() && sts->GetMET() < tig + tgo + 10) {
        test->step();
        cutoff = sts->GetMET();
    }
    EXPECT_FALSE(Firing());
    EXPECT_NEAR(cutoff - ignition, tgo, 0.05);
    EXPECT_TRUE(oms->IsBurnDone());
    // The velocity to go was counted down from the sensed thrust, near zero at cut-off.
    EXPECT_LT(std::fabs(oms->GetVGO().x), 2.0);
}

TEST_F(OMSBurnFixture, BurnTimeScalesWithTheEngines) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(600);
    Item(19, "100");
    Item(1);
    Item(22);
    const double both = oms->GetTGO();
    // Items 1, 2 and 4 select both engines, the left one and the RCS. Each needs a new LOAD before
    // GetTGO is read, because the burn time is planned there.
    Item(2);
    Item(22);
    const double left = oms->GetTGO();
    Item(4);
    Item(22);
    const double rcs = oms->GetTGO();
    VECTOR3 d0, d1;
    CalcOMSThrustDir(d0, 0, 0, 0);
    CalcOMSThrustDir(d1, 1, 0, 0);
    // The engines do not push along parallel lines, so two of them give k times the thrust of one,
    // with k below 2. Unit vectors 10 degrees apart, for instance, would give 2 cos 5° = 1.992. A
    // burn on one engine therefore lasts k times as long, not twice as long.
    const double k = length(d0 + d1);
    EXPECT_NEAR(left, k * both, 1e-9);
    EXPECT_NEAR(rcs, left, 1e-9);
}

TEST_F(OMSBurnFixture, GimbalTrimGoesOutAsVolts) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(600);
    Item(19, "10");
    Item(6, "6");
    Item(7, "3.5");
    Item(8, "-7");  // beyond the limit: refused
    Item(22);
    // No frame runs after item 22, so the volts must be on the lines already. Pitch 6 gives 1 V on
    // both engines, while the left yaw of 3.5 gives 0.5 V, which is 7 per volt. The right yaw
    // stays at 0 V because its entry was refused.
    EXPECT_FLOAT_EQ(Line(wiring::kLOMS, wiring::kOMSPitch), 1.0f);
    EXPECT_FLOAT_EQ(Line(wiring::kROMS, wiring::kOMSPitch), 1.0f);
    EXPECT_FLOAT_EQ(Line(wiring::kLOMS, wiring::kOMSYaw), 0.5f);
    EXPECT_FLOAT_EQ(Line(wiring::kROMS, wiring::kOMSYaw), 0.0f);
}

TEST_F(OMSBurnFixture, ModeChangeDuringABurnCutsTheEnginesOff) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(5);
    Item(19, "50");
    Item(22);
    oms->ExecPressed(kMNVR);
    RunUntilFiring(20);
    ASSERT_TRUE(Firing());
    // SwitchMode runs a single frame, so the fire command has to drop within it, long before TGO
    // would end the burn.
    SwitchMode(201);
    EXPECT_FALSE(Firing());
    EXPECT_FALSE(oms->IsBurnStarted());
}

TEST_F(OMSBurnFixture, ArmedBurnNeverStartsInCoastModes) {
    for (unsigned int mode : {106u, 301u, 303u}) {
        Restart();
        ASSERT_NE(LoadInOrbit(105), nullptr);
        SetTIGIn(5);
        Item(19, "10");
        Item(22);
        oms->ExecPressed(kMNVR);
        // Without this check the test could pass for the wrong reason, since a burn that was never
        // armed would not fire either.
        ASSERT_TRUE(oms->IsArmed());
        SwitchMode(mode);
        // TIG is 5 s ahead, so the 10 s run goes well past it. Here the timeout is the expected
        // outcome.
        RunUntilFiring(10);
        EXPECT_FALSE(Firing()) << "major mode " << mode;
        EXPECT_FALSE(oms->IsBurnStarted());
    }
}

TEST_F(OMSBurnFixture, SecondBurnAfterAFirstOneIgnites) {
    ASSERT_NE(LoadInOrbit(104), nullptr);
    SetTIGIn(5);
    Item(19, "5");
    Item(22);
    oms->ExecPressed(kMNVR);
    RunUntilFiring(20);
    ASSERT_TRUE(Firing());
    while (Firing()) test->step();
    ASSERT_TRUE(oms->IsBurnDone());

    // The first TIG is now in the past, so the second burn needs a new one as well as a new LOAD;
    // the done mark of the first burn has to go with that LOAD.
    SwitchMode(105);
    SetTIGIn(5);
    Item(19, "5");
    Item(22);
    EXPECT_FALSE(oms->IsBurnDone()) << "a new load plans a new burn";
    oms->ExecPressed(kMNVR);
    EXPECT_TRUE(oms->IsArmed());
    RunUntilFiring(20);
    EXPECT_TRUE(Firing());
}

TEST_F(OMSBurnFixture, DoneBurnIsNotArmedAgainWithoutALoad) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(3);
    Item(19, "5");
    Item(22);
    oms->ExecPressed(kMNVR);
    RunUntilFiring(20);
    while (Firing()) test->step();
    ASSERT_TRUE(oms->IsBurnDone());
    // A loaded burn a few seconds past its TIG could still be armed, so it is the done mark that
    // must hold this EXEC back. The 2 s that follow give a wrongly armed burn time to ignite.
    oms->ExecPressed(kMNVR);
    test->runFor(2);
    EXPECT_FALSE(Firing());
}

TEST_F(OMSBurnFixture, PageShowsTheBurnAndTheCountdown) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(3723.4);
    Item(19, "100");
    Item(22);
    Item(23);
    // Painted with no frame after SetTIGIn, so the countdown still shows the full 3723.4 s. A step
    // before this would change the expected digits.
    const std::vector<std::string> page = Page();
    EXPECT_NE(page[0].find("ORBIT MNVR EXEC"), std::string::npos) << page[0];
    // 1 h 2 min 3.4 s ahead, one second added before the fraction is dropped.
    EXPECT_EQ(page[1].substr(38, 12), "000/01:02:04");
    EXPECT_EQ(page[23].substr(0, 17), "LOAD  22/TIMER 23");
    EXPECT_EQ(page[20].substr(9, 7), " +100.0");
    EXPECT_EQ(page[3].substr(37, 13), "VTOT   100.00");
    EXPECT_EQ(page[1].substr(11, 1), "*");
    // A prograde 100 ft/s raises the apoapsis and keeps the periapsis at about 219 nmi.
    const std::string tgt = page[11].substr(36, 14);
    // 100 ft/s is 30.48 m/s. On a circular orbit it raises the far side by about 4·a·Δv/v = 4 ·
    // 6778 km · 30.48 / 7669, or 108 km, roughly 58 nmi. The check for more than 20 nmi leaves
    // room, yet fails if the burn is left out of the prediction.
    int ha = 0, hp = 0;
    ASSERT_EQ(std::sscanf(tgt.c_str(), "TGT %d %d", &ha, &hp), 2) << tgt;
    EXPECT_GT(ha, hp + 20);
    EXPECT_NEAR(hp, 219, 3);
}

TEST_F(OMSBurnFixture, ScenarioKeysRoundTripAndBadValuesAreRefused) {
    ASSERT_NE(LoadInOrbit(104,
                          "  OMS 2\n  PEG7 10 -2 3\n  PEG4 14998 -0.6 65.8 160\n  Trim 1 2 3\n"
                          "  BURN_ATT 10 20 30\n  WT 200000\n  TIG 0 1 2 3.5\n  TV_ROLL 180\n"
                          "  MNVR 0 1\n  TIMER\n"),
              nullptr);
    EXPECT_EQ(oms->GetOMSSelection(), 2);
    EXPECT_EQ(oms->GetTVRoll(), 180.0);
    EXPECT_TRUE(oms->IsTimerSet());
    EXPECT_TRUE(oms->IsManeuverSet());
    const std::string block = SavedVesselBlock();
    // Compares exact text, so key order and number format count: PEG4 is written with six
    // decimals, the other keys in short form. The match stops at WT because that number is the
    // vessel's own weight, not the 200000 loaded.
    EXPECT_NE(block.find("  OMS 2\n  PEG7 10 -2 3\n  PEG4 14998.000000 -0.600000 65.800000 160.000000\n"
                         "  Trim 1 2 3\n  BURN_ATT 10 20 30\n  WT "),
              std::string::npos)
        << block;
    EXPECT_NE(block.find("\n  TIG 0 1 2 3.5\n  TV_ROLL 180\n  MNVR 0 1\n  TIMER"), std::string::npos)
        << block;
    // Entering the major mode takes the vessel's weight.
    EXPECT_NEAR(oms->GetWT(), sts->GetMass() * 2.205, 1e-6);

    Restart();
    ASSERT_NE(LoadInOrbit(202, "  OMS 7\n  PEG4 14998 -0.6 65.8 160\n  WT -3\n  TIG 0 -1 0 0\n"), nullptr);
    EXPECT_EQ(oms->GetOMSSelection(), 0) << "a selection outside 0..3 is refused";
    // The refused -3 leaves the vessel's own weight in pounds, which is far above this bound.
    EXPECT_GT(oms->GetWT(), 100000.0);
    EXPECT_EQ(oms->GetTIG().hour, 0.0);
    const std::string saved = SavedVesselBlock();
    EXPECT_EQ(saved.find("PEG4"), std::string::npos) << "not written in 202";
    (void)Page();  // a bad selection never paints outside the page
}

TEST_F(OMSBurnFixture, BurnLoadedFromAScenarioIsPlannedOnceTheStateVectorsExist) {
    // A prograde 100 ft/s half an hour ahead, as a save during the coast to TIG holds it.
    ASSERT_NE(LoadInOrbit(202, "  PEG7 100 0 0\n  TIG 0 0 46 40\n  MNVR 1 0\n"), nullptr);
    // The first MNVR number restores the loaded mark, and the second, as in the round-trip test,
    // the maneuver mark. The TIG of 46 min 40 s is 2800 s, which is 1800 s after the MET at load.
    ASSERT_TRUE(oms->IsLoaded());
    // Past the first minute's refresh, which reads the propagated burn; then the same burn loaded
    // by the crew, with the state vectors there.
    test->runFor(62);
    // Kept before item 22 plans the burn anew, as the getters return the new plan from then on.
    const double apoapsis = oms->GetTargetApoapsis(), periapsis = oms->GetTargetPeriapsis();
    Item(22);
    test->runFor(62);
    // Makes the comparison below meaningful: two plans that both left out the burn would agree
    // too, but their apsides would lie close together.
    EXPECT_GT(oms->GetTargetApoapsis() - oms->GetTargetPeriapsis(), 20 * 1852.0);
    // Apsides of conics from other nodes under J2 differ by some km; a plan made before the MET and the
    // state vectors were known misses the apoapsis by about 30 nmi.
    EXPECT_NEAR(apoapsis, oms->GetTargetApoapsis(), 15e3);
    // 15 km is about 8 nmi, wide enough for the J2 differences and well short of the 30 nmi error
    // of a plan made too early.
    EXPECT_NEAR(periapsis, oms->GetTargetPeriapsis(), 15e3);
}

TEST_F(OMSBurnFixture, MnvrSendsTheAutopilotToTheBurnAttitudeOnce) {
    ASSERT_NE(LoadInOrbit(202), nullptr);
    SetTIGIn(600);
    Item(19, "100");
    Item(22);
    EXPECT_TRUE(Item(27));
    EXPECT_TRUE(oms->IsManeuverSet());
    EXPECT_TRUE(Item(27)) << "taken, and nothing sent again";
    test->step();
    // Page() returns text alone, and this test also needs a cell's attribute, so it paints a
    // display of its own.
    vc::MDU mdu{nullptr, "CRT1", Atlantis::MDUID_CRT1};
    mdu.ClearPage();
    oms->OnPaint(kMNVR, &mdu);
    EXPECT_EQ(mdu.GetRowText(6).substr(20, 8), "MNVR 27*");
    // The autopilot's rotation mode beside it, marked while it is not AUTO.
    const std::string mode = mdu.GetRowText(6).substr(30, 5);
    EXPECT_TRUE(mode == "AUTO " || mode == "INRTL" || mode == "LVLH " || mode == "FREE ")
        << "[" << mdu.GetRowText(6) << "]";
    // GetCell takes the column first and then the row, the reverse of picking a row and cutting it
    // with substr; this is the first character of the mode text. The names are padded to five
    // characters, hence the blank in "AUTO ".
    EXPECT_EQ(mdu.GetCell(30, 6).attribute, mode == "AUTO " ? 0 : 1);
    const VECTOR3 att = oms->GetBurnAttitude();
    EXPECT_TRUE(std::isfinite(att.x) && std::isfinite(att.y) && std::isfinite(att.z));
}

TEST_F(OMSBurnFixture, DeorbitCoastWithoutEntryInterfaceShowsNoTimeAndNoNaN) {
    // A circular orbit never reaches 400 000 ft.
    ASSERT_NE(LoadInOrbit(302), nullptr);
    test->runFor(1);
    SwitchMode(303);
    test->runFor(1);
    // The orbit lies near 407 km and 400 000 ft is about 122 km, so there is no crossing to time.
    // The result has to be an empty optional, and the attitude must stay finite without it.
    EXPECT_FALSE(oms->GetEntryInterfaceTime().has_value());
    EXPECT_FALSE(oms->IsManeuverSet());
    const VECTOR3 att = oms->GetBurnAttitude();
    EXPECT_TRUE(std::isfinite(att.x) && std::isfinite(att.y) && std::isfinite(att.z));
    const std::vector<std::string> page = Page();
    EXPECT_NE(page[0].find("DEORB MNVR COAST"), std::string::npos) << page[0];
    EXPECT_EQ(page[9].find("TFF"), std::string::npos) << page[9];
    // True says that the page knows the item; the check after it shows that no burn was loaded.
    EXPECT_TRUE(Item(22)) << "LOAD does nothing in 303";
    EXPECT_FALSE(oms->IsLoaded());
}

}  // namespace
}  // namespace orbiter_test
