// The forward display panels F6, F7 and F8 in the orbiter: their display units with the display
// processors that drive them, the flight-controller power switches, the main-engine status lights, the
// event-timer read-out and the orbiter's "CRT" MFD mode that shows a unit's page on its screen.
#include <gtest/gtest.h>

#include <string>

#include "ForwardPanelsFixture.h"
#include "MDUDisplayMode.h"
#include "MDUFixture.h"
#include "OrbiterWiring.h"
#include "dps/CrewEntryFixture.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "dps/MasterTimingUnit.h"
#include "panels/MDU.h"
#include "panels/PanelF7.h"
#include "panels/SeatDisplayPanel.h"
#include "panels/SevenSegmentDigits.h"
#include "systems/PanelMouse.h"

namespace orbiter_test {
namespace {

using systems_test::RectOf;

// Drives the forward panels with simulated mouse clicks, wiring lines and timer calls, then checks
// the outcome in switch positions, line voltages, log lines, redraw counts and pixels of the drawn
// surfaces. Input takes effect through frames: a test changes a line or the timer, steps the
// simulation, and where it reads pixels of a panel area the pending redraws must have been
// delivered first. The tests share the vessel pointer that the fixture sets up, and the one that
// reloads a scenario has to look its vessel up again. Log lines and redraw counters accumulate, so
// most checks compare them with a value taken just before the action.
class ForwardPanelsTest : public ForwardPanelsFixture {
  protected:
    // Repaints the unit before reading, so the text is that of the page as it stands now and not
    // of an earlier paint. Row 0 is the top row, where the page's title is searched for.
    std::string PageTitle(vc::MDU* unit) {
        unit->RefreshDisplay();
        return unit->GetRowText(0);
    }
    // Null when the group has no panel of that name or it is of another class, so callers check
    // the result before use.
    vc::PanelF7* F7() {
        return dynamic_cast<vc::PanelF7*>(sts->GetPanelGroup(Atlantis::PG_FORWARD).FindPanel("F7"));
    }
};

TEST_F(ForwardPanelsTest, EachUnitShowsThePageOfItsDisplayProcessor) {
    // The left keyboard drives display processor 3: SPEC 20 there calls up DAP CONFIG on the units that
    // processor drives; every other unit keeps the major mode's UNIV PTG.
    for (const char* key : {"SPEC", "2", "0", "PRO"}) {
        // FindKey fills in the key's cell, which the click below turns into area coordinates.
        int row = 0, column = 0;
        ASSERT_TRUE(FindKey(key, row, column)) << key;
        // The keyboard area is a grid of 4 columns by 8 rows and the half aims at the middle of a
        // key: row 2, column 1 gives u = 1.5 / 4 = 0.375 and v = 2.5 / 8 = 0.3125.
        test->click("Atlantis", Keyboard::AREA_LEFT, PANEL_MOUSE_LBDOWN, (column + 0.5) / 4.0,
                    (row + 0.5) / 8.0);
    }
    struct Case {
        std::uint16_t id;
        const char* name;
        const char* panel;
        const char* page;
    } const cases[] = {
        {Atlantis::MDUID_CDR1, "CDR1", "F6", "DAP CONFIG"},
        {Atlantis::MDUID_CDR2, "CDR2", "F6", "UNIV PTG"},
        {Atlantis::MDUID_PLT1, "PLT1", "F8", "UNIV PTG"},
        {Atlantis::MDUID_PLT2, "PLT2", "F8", "DAP CONFIG"},
        {Atlantis::MDUID_CRT1, "CRT1", "F7", "UNIV PTG"},
        {Atlantis::MDUID_CRT2, "CRT2", "F7", "UNIV PTG"},
        {Atlantis::MDUID_CRT3, "CRT3", "F7", "DAP CONFIG"},
        {Atlantis::MDUID_MFD1, "MFD1", "F7", "UNIV PTG"},
        {Atlantis::MDUID_MFD2, "MFD2", "F7", "UNIV PTG"},
    };
    // The three units expected to change, CDR1, PLT2 and CRT3, sit on three different panels, so
    // this also shows that the choice of processor does not go by panel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vc::MDU* unit = sts->GetMDU(c.id);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetIdentifier(), c.name);
        ASSERT_NE(unit->GetPanel(), nullptr);
        EXPECT_EQ(unit->GetPanel()->GetIdentifier(), c.panel);
        EXPECT_NE(PageTitle(unit).find(c.page), std::string::npos) << PageTitle(unit);
    }
}

TEST_F(ForwardPanelsTest, FlightControllerPowerSwitchesDriveTheirControllersLines) {
    discsignals::DiscInPort lines[3];
    // Port n listens to line n of the controllers' bundle, so a wiring constant can index the
    // array directly and must stay below 3.
    for (unsigned short n = 0; n < 3; ++n)
        lines[n].Connect(sts->GetBundleManager()->CreateBundle(wiring::kControllers), n);
    struct Case {
        const char* panel;
        int area;
        unsigned short line;
    } const cases[] = {{"F6", vc::PanelF6::AREA_ID, wiring::kControllersCdrPower},
                       {"F8", vc::PanelF8::AREA_ID, wiring::kControllersPltPower}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        auto* panel =
            dynamic_cast<vc::SeatDisplayPanel*>(sts->GetPanelGroup(Atlantis::PG_FORWARD).FindPanel(c.panel));
        ASSERT_NE(panel, nullptr);
        vc::StdSwitch2* power = panel->GetPowerSwitch();
        EXPECT_EQ(power->GetPosition(), 0);
        EXPECT_FALSE(lines[c.line].IsSet());
        // MoveTo operates the switch through this callback, so the event travels through the
        // vessel's click handling with the area of the panel under test.
        auto mouse = [&](int event, float u, float v) {
            return test->click("Atlantis", c.area, event, u, v);
        };
        systems_test::MoveTo(power, c.panel, 1, mouse);
        EXPECT_EQ(lines[c.line].GetVoltage(), 5.0f);
        // The other two lines must stay at 0 V, which catches a switch wired to its neighbour's
        // line.
        for (unsigned short other = 0; other < 3; ++other)
            if (other != c.line) {
                EXPECT_EQ(lines[other].GetVoltage(), 0.0f) << other;
            }
        // Besides checking the way back, this leaves the switch off for the next case, which
        // expects the other lines to be dead.
        systems_test::MoveTo(power, c.panel, 0, mouse);
        EXPECT_EQ(lines[c.line].GetVoltage(), 0.0f);
    }
}

TEST_F(ForwardPanelsTest, PowerSwitchPositionsSurviveSaveAndLoad) {
    for (const char* name : {"F6", "F8"}) {
        auto* panel =
            dynamic_cast<vc::SeatDisplayPanel*>(sts->GetPanelGroup(Atlantis::PG_FORWARD).FindPanel(name));
        ASSERT_NE(panel, nullptr) << name;
        const int area = std::string(name) == "F6" ? vc::PanelF6::AREA_ID : vc::PanelF8::AREA_ID;
        systems_test::MoveTo(panel->GetPowerSwitch(), name, 1, [&](int event, float u, float v) {
            return test->click("Atlantis", area, event, u, v);
        });
    }
    // The switches were moved by mouse, so the saved text proves that a position reached by a
    // click is what gets written.
    const std::string saved = Host().saveScenarioText();
    EXPECT_NE(saved.find("  @PANEL F6\n  \"Cdr Flt Cntlr Pwr\" ON\n  @ENDPANEL"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  @PANEL F8\n  \"Plt Flt Cntlr Pwr\" ON\n  @ENDPANEL"), std::string::npos) << saved;
    // F7 writes its block even though there is nothing between the opening and closing lines.
    EXPECT_NE(saved.find("  @PANEL F7\n  @ENDPANEL"), std::string::npos) << saved;

    // The old host goes before a new one is set up. From here on sts belongs to the discarded
    // session and must not be used.
    test.reset();
    // Only the base set-up runs, because the fixture's own would load its default scenario instead
    // of the saved one. The new host needs the vessel module registered again before it can load
    // the text.
    OrbiterTestHost::SetUp();
    Host().registerLinkedModule("OrvexVessel",
                                orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
    ASSERT_TRUE(Host().loadScenarioText(saved));
    auto* again = dynamic_cast<Atlantis*>(Host().vesselByName("Atlantis")->iface);
    ASSERT_NE(again, nullptr);
    // One frame runs before the lines are read, so the loaded positions are judged by what they
    // drive and not only by the switches' own state.
    test->step();
    discsignals::DiscInPort cdr, plt;
    cdr.Connect(again->GetBundleManager()->CreateBundle(wiring::kControllers), wiring::kControllersCdrPower);
    plt.Connect(again->GetBundleManager()->CreateBundle(wiring::kControllers), wiring::kControllersPltPower);
    EXPECT_TRUE(cdr.IsSet());
    EXPECT_TRUE(plt.IsSet());
}

TEST_F(ForwardPanelsTest, EachStatusLightShowsItsLine) {
    vc::PanelF7* f7 = F7();
    ASSERT_NE(f7, nullptr);
    discsignals::DiscreteBundle* bundle = sts->GetBundleManager()->CreateBundle(wiring::kMPSStatusLights);
    discsignals::DiscOutPort out[vc::PanelF7::LIGHTS];
    // The test drives the lines itself, one output port per light, with the port's index equal to
    // the line and to the light's number.
    for (unsigned short n = 0; n < vc::PanelF7::LIGHTS; ++n) out[n].Connect(bundle, n);
    const SURFHANDLE sheet = GetModuleResources().ssmeLightsSurface;
    ASSERT_NE(sheet, nullptr);
    // Lit images on the sheet, by line: red of engines 1..3, yellow of engines 1..3.
    const int litX[vc::PanelF7::LIGHTS] = {0, 130, 260, 65, 195, 325};
    // One line is raised at a time and lowered again before the next, so a light that follows the
    // wrong line shows up at once.
    for (int lit = 0; lit < vc::PanelF7::LIGHTS; ++lit) {
        SCOPED_TRACE("line " + std::to_string(lit));
        const int area = vc::PanelF7::LIGHT_AREAS[static_cast<std::size_t>(lit)];
        out[lit].SetLine();
        // The order matters: the frame lets the light take up its line, and only then can the
        // delivered redraw paint the new image.
        test->step();
        Cockpit().deliverRedraws();
        for (int n = 0; n < vc::PanelF7::LIGHTS; ++n)
            EXPECT_EQ(f7->GetStatusLight(n)->IsLit(), n == lit) << n;
        EXPECT_TRUE(AreaShows(area, 0, 0, sheet, litX[lit], 0, 65, 30));
        out[lit].ResetLine();
        test->step();
        Cockpit().deliverRedraws();
        EXPECT_FALSE(f7->GetStatusLight(lit)->IsLit());
        // The unlit image at x = 390 is the same for all the lights.
        EXPECT_TRUE(AreaShows(area, 0, 0, sheet, 390, 0, 65, 30));
    }
}

TEST_F(ForwardPanelsTest, EventTimerDigitsFollowTheTimerAndStayOnTheSheet) {
    dps::MasterTimingUnit* mtu = sts->GetMTU();
    ASSERT_NE(mtu, nullptr);
    const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
    ASSERT_NE(sheet, nullptr);
    // Counts the log entries equal to the whole line; each comparison adds 1 or 0.
    auto countLog = [&](const char* line) {
        int n = 0;
        for (const std::string& l : Log()) n += l == line;
        return n;
    };
    // A timer standing still at 00:00 asks for nothing.
    test->step(5);
    EXPECT_EQ(countLog("PanelF7::OnPostStep called"), 0);

    struct Case {
        short minutes, seconds;
        int mode;  //!< -1: leave the mode
        int digits[4];
    } const cases[] = {
        {5, 30, -1, {0, 5, 3, 0}},
        {59, 9, -1, {5, 9, 0, 9}},
        {123, 45, -1, {2, 3, 4, 5}},  // minutes past 99 show their last two digits
        {1, 2, 2, {8, 8, 8, 8}},      // test mode
    };
    // Each case changes the digits shown by the one before, so each must cause exactly one redraw.
    // The test-mode case comes last because the mode is not set back afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
        mtu->SetEventTimer(0, c.minutes, c.seconds);
        if (c.mode >= 0) mtu->SetEventTimerMode(0, c.mode);
        // The log keeps the lines of earlier cases, so both counts are taken before the frames
        // run.
        const int before = countLog("PanelF7::OnPostStep called");
        const int drawn = countLog("PanelF7::OnVCRedrawEvent called");
        test->step(2);  // the host delivers the redraw at the end of the frame
        EXPECT_EQ(countLog("PanelF7::OnPostStep called"), before + 1);
        EXPECT_EQ(countLog("PanelF7::OnVCRedrawEvent called"), drawn + 1);
        for (int i = 0; i < 4; ++i) {
            // The digits lie side by side in cells of 64 pixels: for 5:30 the digit 3 has index 2
            // and is looked for at x = 128.
            const digits7seg::Cell cell = digits7seg::CellOf(c.digits[i]);
            EXPECT_TRUE(AreaShows(vc::PanelF7::AREA_TIMER, 64 * i, 0, sheet, cell.x, cell.y, 64, 64)) << i;
        }
        // Standing still again: no further line.
        test->step(3);
        EXPECT_EQ(countLog("PanelF7::OnPostStep called"), before + 1);
    }
}

TEST_F(ForwardPanelsTest, AClickBetweenTheCentreUnitsReachesNone) {
    // The vessel answers false for the panel's area whoever takes the click, so the units' debug line
    // tells which unit got it. Between CRT1 (u up to 0.33) and CRT3 (from u 0.34, v from 0.26): none.
    test->click("Atlantis", vc::PanelF7::AREA_ID, PANEL_MOUSE_LBDOWN, 0.335, 0.1);
    // The gap is tried first, before a click on a unit in this test can leave its line in the
    // debug string.
    EXPECT_EQ(std::string(Host().debugString()).find("MDU "), std::string::npos) << Host().debugString();
    struct Case {
        double u, v;
        const char* unit;
    } const cases[] = {{0.1, 0.1, "F7::CRT1"},
                       {0.8, 0.1, "F7::CRT2"},
                       {0.5, 0.5, "F7::CRT3"},
                       {0.1, 0.9, "F7::MFD1"},
                       {0.8, 0.9, "F7::MFD2"}};
    for (const Case& c : cases) {
        test->click("Atlantis", vc::PanelF7::AREA_ID, PANEL_MOUSE_LBDOWN, c.u, c.v);
        // rfind with start position 0 can match only at the beginning, so the result is 0 exactly
        // when the string starts with this text; the coordinates after the bracket are left open.
        EXPECT_EQ(
            std::string(Host().debugString()).rfind(std::string("MDU ") + c.unit + " mouse event 1 (", 0), 0u)
            << c.unit << ": " << Host().debugString();
    }
}

TEST_F(ForwardPanelsTest, AModeChangeRepaintsTheStripOfTheUnitOnThatMFDOnly) {
    // At the commander's seat units 7 (CRT4) and 10 (AFD) have no MFD, so MFD 7 is unit 8's (MFD1),
    // whose strip is area 9; MFD 9 and 10 have no unit.
    struct Case {
        int mfd;
        int strip;  //!< 0: none
    } const cases[] = {{7, 9}, {0, 1}, {6, 7}, {8, 10}, {9, 0}, {10, 0}, {11, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("MFD " + std::to_string(c.mfd));
        if (c.strip != 0) {
            ASSERT_NE(Area(c.strip), nullptr);
        }
        // Areas are numbered from 1, hence the extra element; index 0 stays unused.
        int before[Atlantis::MDU_COUNT + 1] = {};
        // An area may be absent at this seat. It is skipped here and again in the comparison.
        for (int area = 1; area <= Atlantis::MDU_COUNT; ++area)
            if (Area(area)) before[area] = Area(area)->redraws;
        sts->clbkMFDMode(c.mfd, 3);
        Cockpit().deliverRedraws();
        for (int area = 1; area <= Atlantis::MDU_COUNT; ++area) {
            if (Area(area) == nullptr) continue;
            // The strip's counter must rise by exactly one and the others not at all. With strip 0
            // no area matches, so an MFD without a unit, or a number such as -1, must repaint
            // nothing.
            EXPECT_EQ(Area(area)->redraws, before[area] + (area == c.strip ? 1 : 0)) << "area " << area;
        }
    }
}

TEST_F(ForwardPanelsTest, TheCRTModeShowsTheUnitBoundToTheMFD) {
    // At the commander's seat CRT1 (unit 4) has MFD 4 and MFD2 (unit 9) MFD 8.
    ASSERT_EQ(sts->GetMDU(Atlantis::MDUID_CRT1)->GetMFD(), 4);
    ASSERT_EQ(sts->GetMDU(Atlantis::MDUID_MFD2)->GetMFD(), 8);
    const orvex::host::cockpit::MfdModeSpec* crtMode = nullptr;
    // The mode is found by its name, since the host hands out the id.
    for (const auto& mode : Cockpit().mfdModes())
        if (mode.name == mdu_display_mode::NAME) crtMode = &mode;
    ASSERT_NE(crtMode, nullptr);
    const int id = crtMode->id;
    EXPECT_EQ(mdu_display_mode::Register(), id);  // offered again under the same id
    // Two MFDs are tried because MFD 4 and unit 4 share a number while MFD 8 belongs to unit 9:
    // taking the MFD number for the unit's would pass the first and fail the second.
    for (int mfd : {4, 8}) {
        SCOPED_TRACE("MFD " + std::to_string(mfd));
        ASSERT_TRUE(Cockpit().setMfdMode(mfd, id));
        auto screen = Cockpit().paintMFD(mfd);
        ASSERT_NE(screen, nullptr);
        vc::MDU* unit = sts->GetMDU(mfd == 4 ? Atlantis::MDUID_CRT1 : Atlantis::MDUID_MFD2);
        int lit = 0;
        EXPECT_EQ(DifferencesFromOwnPaint(*screen, *unit, lit), 0);
        // Two blank pictures would also agree, so enough of the screen has to be lit for the
        // comparison to mean something.
        EXPECT_GT(lit, 100);  // the UNIV PTG page
    }
}

}  // namespace
}  // namespace orbiter_test
