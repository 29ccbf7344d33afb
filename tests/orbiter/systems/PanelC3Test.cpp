// Panel C3: its levers arm the OMS engines and move the air data probes, its limit switch and guarded
// shut-down buttons drive their lines, its DAP indicators set and show the shared DAP lines, all through
// mouse events on the panel's area; its positions are kept in the scenario.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelMouse.h"
#include "SystemsFixture.h"
#include "panels/PanelC3.h"
#include "systems/AirDataProbeSystem.h"

namespace systems_test {
namespace {

// Drives one cockpit panel of a loaded orbiter and checks the lines, systems and saved text behind
// it. Each test starts with LoadWithCockpit(), which loads the vessel, looks up the panel and adds
// the visual; the other helpers rely on the pointers it sets. Clicks enter through the vessel's
// mouse callback, so its dispatch by area is exercised together with the panel. Button lines are
// read straight after the event, while lamps, probes and engine feeds are read after frames have
// run.
class PanelC3Test : public SystemsFixture {
  protected:
    // The lines given here let a test start from saved positions; without them the panel is fresh.
    // Null stands for a failed load or an absent panel, so callers assert on it before they touch
    // the panel.
    Atlantis* LoadWithCockpit(const std::string& lines = "") {
        if (LoadOrbiter(lines) == nullptr) return nullptr;
        panel = sts->GetPanelC3();
        if (panel == nullptr) return nullptr;
        sts->AddOrbiterVisual(_V(0, 0, 0));
        return sts;
    }
    vc::AtlantisVCComponent* Component(const std::string& name) const { return panel->FindComponent(name); }
    // Null for an unknown name and also for a component that is no BasicSwitch. The tests
    // dereference the result at once, so a name must match the panel's spelling exactly.
    vc::BasicSwitch* Control(const std::string& name) const {
        return dynamic_cast<vc::BasicSwitch*>(Component(name));
    }

    bool Mouse(int event, float u, float v) {
        VECTOR3 p = _V(u, v, 0);
        return sts->clbkVCMouseEvent(vc::PanelC3::AREA_ID, event, p);
    }
    //! A press and release in the middle of a component's rectangle.
    void Click(const std::string& name) {
        // The rectangle is probed again on every click, because a cover has a different one once
        // it is open. A failed ASSERT here ends only this helper, not the test that called it.
        const Box b = RectOf(*Component(name));
        ASSERT_FALSE(b.Empty()) << name << " has no mouse rectangle";
        Mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V());
        Mouse(PANEL_MOUSE_LBUP, b.U(), b.V());
    }
    void MoveTo(const std::string& name, unsigned short position) {
        // The qualified name is needed: inside the class, MoveTo finds this member and hides the
        // shared helper.
        systems_test::MoveTo(Control(name), name, position,
                             [this](int event, float u, float v) { return Mouse(event, u, v); });
    }
    AirDataProbeSystem& Probes() const {
        return *dynamic_cast<AirDataProbeSystem*>(sts->GetSubsystemDirector()->FindSubsystem("ADPS"));
    }

    //! The panel's "@PANEL" block of the saved scenario.
    std::string SavedPanelBlock() {
        // The block runs from its heading up to, but without, the end marker. A panel that saved
        // nothing gives an empty string.
        const std::string saved = SavedVesselBlock();
        const auto begin = saved.find("@PANEL C3");
        if (begin == std::string::npos) return {};
        return saved.substr(begin, saved.find("@ENDPANEL", begin) - begin);
    }

    // Not owned. Each LoadWithCockpit() sets it again, so after Restart() a test must load before
    // it uses the panel.
    vc::PanelC3* panel = nullptr;
};

TEST_F(PanelC3Test, AFreshPanelHasItsControlsInPlaceAndTheOMSArmLeversAtArmPress) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    EXPECT_EQ(panel->CountComponents(), 37u);
    EXPECT_EQ(Control("LOMS Arm")->GetPosition(), 1);
    EXPECT_EQ(Control("RADP Deploy")->GetPosition(), 1);
    EXPECT_EQ(Control("LADP Stow Enable")->GetPosition(), 0);
    EXPECT_EQ(Control("MAIN ENGINE LIMIT SHUT DN")->GetPosition(), 1);
    EXPECT_EQ(Control("SSME Ctr S/D PB Cover")->GetPosition(), 0);
    for (const char* oms : {"LOMS", "ROMS"}) {
        EXPECT_FALSE(IsSet(oms, 0)) << oms;
        EXPECT_TRUE(IsSet(oms, 1)) << oms;
    }
    // Both deploy levers start at DEPLOY.
    for (const char* adp : {"LADP", "RADP"}) {
        EXPECT_FALSE(IsSet(adp, 0)) << adp;
        EXPECT_FALSE(IsSet(adp, 1)) << adp;
        EXPECT_TRUE(IsSet(adp, 2)) << adp;
    }
    for (int line = 0; line < 5; ++line) EXPECT_FALSE(IsSet("C3_LIMITS_SSMEPB", line)) << line;
    EXPECT_EQ(Bundle("C3_LIMITS_SSMEPB")->CountLines(), 5);
    // The OMS bundles also carry each engine's fire and gimbal lines.
    EXPECT_EQ(Bundle("LOMS")->CountLines(), 5);
    EXPECT_EQ(Bundle("ROMS")->CountLines(), 5);
    EXPECT_EQ(Bundle("DAP_PBIS1")->CountLines(), 16);
}

TEST_F(PanelC3Test, LeversAndSwitchesDriveTheirLines) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    ExpectControlsDriveLines(
        {
            {"LOMS Arm", 2, {{"LOMS", 0, true}, {"LOMS", 1, false}, {"ROMS", 1, true}}},
            {"LOMS Arm", 0, {{"LOMS", 0, false}, {"LOMS", 1, false}}},
            {"LOMS Arm", 1, {{"LOMS", 0, false}, {"LOMS", 1, true}}},
            {"ROMS Arm", 0, {{"ROMS", 0, false}, {"ROMS", 1, false}, {"LOMS", 1, true}}},
            {"ROMS Arm", 2, {{"ROMS", 0, true}, {"ROMS", 1, false}}},
            {"LADP Deploy", 2, {{"LADP", 1, true}, {"LADP", 2, false}, {"RADP", 2, true}}},
            {"LADP Deploy", 0, {{"LADP", 1, false}, {"LADP", 2, false}}},
            {"LADP Stow Enable", 1, {{"LADP", 0, true}, {"RADP", 0, false}}},
            {"LADP Stow Enable", 0, {{"LADP", 0, false}}},
            {"RADP Stow Enable", 1, {{"RADP", 0, true}, {"LADP", 0, false}}},
            {"RADP Deploy", 2, {{"RADP", 1, true}, {"RADP", 2, false}}},
            {"RADP Deploy", 1, {{"RADP", 1, false}, {"RADP", 2, true}}},
            {"MAIN ENGINE LIMIT SHUT DN", 0, {{"C3_LIMITS_SSMEPB", 0, true}, {"C3_LIMITS_SSMEPB", 1, false}}},
            {"MAIN ENGINE LIMIT SHUT DN",
             1,
             {{"C3_LIMITS_SSMEPB", 0, false}, {"C3_LIMITS_SSMEPB", 1, false}}},
            {"MAIN ENGINE LIMIT SHUT DN", 2, {{"C3_LIMITS_SSMEPB", 0, false}, {"C3_LIMITS_SSMEPB", 1, true}}},
        },
        [this](const std::string& name, unsigned short position) { MoveTo(name, position); });
}

TEST_F(PanelC3Test, TheArmLeversFeedTheOMSEngines) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    sts->CreateOMSEngines();
    struct Case {
        unsigned short left, right;
        bool leftFed, rightFed;
    };
    // Positions 1 and 2 both feed an engine, and only 0 cuts it off. The first case moves nothing,
    // as both levers already start at 1, and so checks the fresh state.
    const Case cases[] = {{1, 1, true, true}, {0, 1, false, true}, {0, 0, false, false}, {2, 0, true, false}};
    for (const Case& c : cases) {
        MoveTo("LOMS Arm", c.left);
        MoveTo("ROMS Arm", c.right);
        Frames(1);
        // A thruster without a propellant resource counts as not fed. Thruster 0 goes with the
        // left lever, thruster 1 with the right.
        EXPECT_EQ(sts->GetThrusterResource(sts->GetOMSThruster(0)) != nullptr, c.leftFed) << c.left;
        EXPECT_EQ(sts->GetThrusterResource(sts->GetOMSThruster(1)) != nullptr, c.rightFed) << c.right;
    }
}

TEST_F(PanelC3Test, TheProbeLeversDeployAndStowTheProbes) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    using ADPS = AirDataProbeSystem;
    // At DEPLOY from the start: both probes go out.
    RunFor(16.0);
    EXPECT_EQ(Probes().GetState(ADPS::LEFT), ADPS::DEPLOYED);
    EXPECT_EQ(Probes().GetState(ADPS::RIGHT), ADPS::DEPLOYED);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::LEFT), 1.0);

    // STOW alone stows nothing: stowing must be enabled.
    MoveTo("LADP Deploy", 0);
    // The stow enable line is still reset here, so the probe must not have left DEPLOYED after two
    // seconds.
    RunFor(2.0);
    EXPECT_EQ(Probes().GetState(ADPS::LEFT), ADPS::DEPLOYED);
    MoveTo("LADP Stow Enable", 1);
    RunFor(16.0);
    EXPECT_EQ(Probes().GetState(ADPS::LEFT), ADPS::STOWED);
    EXPECT_EQ(sts->GetAirDataProbeAnimation(ADPS::LEFT), 0.0);
    // Only the left levers were moved, so the right probe has to be out still.
    EXPECT_EQ(Probes().GetState(ADPS::RIGHT), ADPS::DEPLOYED);

    // Stowing enabled while the lever is at DEPLOY/HEAT: the probe stays out.
    MoveTo("RADP Stow Enable", 1);
    MoveTo("RADP Deploy", 2);
    RunFor(2.0);
    EXPECT_EQ(Probes().GetState(ADPS::RIGHT), ADPS::DEPLOYED);
    // Stowing is still enabled from above, so moving the lever to STOW is all that was missing.
    // The drag from 2 to 0 passes through DEPLOY on its way.
    MoveTo("RADP Deploy", 0);
    RunFor(16.0);
    EXPECT_EQ(Probes().GetState(ADPS::RIGHT), ADPS::STOWED);
}

TEST_F(PanelC3Test, DAPButtonsSetTheirSharedLinesAndShowThem) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        int pbi;
        const char* bundle;
        int line;
    };
    const Case cases[] = {{1, "DAP_PBIS1", 0},   {6, "DAP_PBIS1", 5},  {10, "DAP_PBIS1", 9},
                          {16, "DAP_PBIS1", 15}, {17, "DAP_PBIS2", 0}, {24, "DAP_PBIS2", 7}};
    for (const Case& c : cases) {
        const std::string name = "A6_PBI" + std::to_string(c.pbi);
        EXPECT_FALSE(IsSet(c.bundle, c.line)) << name;
        Click(name);
        // Click() includes the release, so the line must outlast it, unlike that of a shut-down
        // button. The line is set at once, but the lamp is read only after a frame.
        EXPECT_TRUE(IsSet(c.bundle, c.line)) << name;
        Frames(1);
        EXPECT_TRUE(panel->GetPBI(c.pbi)->IsLit()) << name;
        // A second press keeps the line: the autopilot clears it.
        Click(name);
        EXPECT_TRUE(IsSet(c.bundle, c.line)) << name;
        // Plays the autopilot's part. The lamp going out afterwards shows that it follows the line
        // and not the press.
        SetLine(c.bundle, c.line, false);
        Frames(1);
        EXPECT_FALSE(panel->GetPBI(c.pbi)->IsLit()) << name;
    }
}

TEST_F(PanelC3Test, IndicatorsSevenToNineCannotBePressedButStillShowTheirLines) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    for (int n = 7; n <= 9; ++n) EXPECT_TRUE(RectOf(*panel->GetPBI(n)).Empty()) << n;
    // Where the second row's first three buttons sit, between the columns of rows one and three.
    for (float u : {0.09f, 0.145f, 0.197f}) {
        Mouse(PANEL_MOUSE_LBDOWN, u, 0.543f);
        Mouse(PANEL_MOUSE_LBUP, u, 0.543f);
    }
    for (int line = 0; line < 16; ++line) EXPECT_FALSE(IsSet("DAP_PBIS1", line)) << line;
    for (int line = 6; line <= 8; ++line) SetLine("DAP_PBIS1", line, true);
    Frames(1);
    for (int n = 7; n <= 9; ++n) EXPECT_TRUE(panel->GetPBI(n)->IsLit()) << n;
    EXPECT_FALSE(panel->GetPBI(10)->IsLit());
}

TEST_F(PanelC3Test, ACoverGuardsItsShutDownButton) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        const char* cover;
        const char* button;
        int line;
    };
    const Case cases[] = {{"SSME Left S/D PB Cover", "SSME Left S/D PB", 2},
                          {"SSME Ctr S/D PB Cover", "SSME Ctr S/D PB", 3},
                          {"SSME Right S/D PB Cover", "SSME Right S/D PB", 4}};
    for (const Case& c : cases) {
        // The component itself is asked for its rectangle, not the panel, so the closed cover
        // lying over the button does not hide it.
        const Box button = RectOf(*Component(c.button));
        ASSERT_FALSE(button.Empty()) << c.button;
        // Closed: the click on the button's place opens the cover and presses nothing.
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, button.U(), button.V()));
        EXPECT_EQ(Control(c.cover)->GetPosition(), 1) << c.cover;
        EXPECT_FALSE(IsSet("C3_LIMITS_SSMEPB", c.line)) << c.button;
        Mouse(PANEL_MOUSE_LBUP, button.U(), button.V());
        // Open: the button drives its line while held.
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, button.U(), button.V()));
        EXPECT_TRUE(IsSet("C3_LIMITS_SSMEPB", c.line)) << c.button;
        // A held-button event must neither clear the line nor act as a second press; only the
        // release clears it.
        Mouse(PANEL_MOUSE_LBPRESSED, button.U(), button.V());
        EXPECT_TRUE(IsSet("C3_LIMITS_SSMEPB", c.line)) << c.button;
        Mouse(PANEL_MOUSE_LBUP, button.U(), button.V());
        EXPECT_FALSE(IsSet("C3_LIMITS_SSMEPB", c.line)) << c.button;
        // The open cover is clicked on its own raised rectangle to close it again.
        Click(c.cover);
        EXPECT_EQ(Control(c.cover)->GetPosition(), 0) << c.cover;
    }
}

TEST_F(PanelC3Test, PositionsRoundTripThroughTheScenario) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    MoveTo("LOMS Arm", 2);
    MoveTo("ROMS Arm", 0);
    MoveTo("LADP Stow Enable", 1);
    MoveTo("RADP Deploy", 2);
    MoveTo("MAIN ENGINE LIMIT SHUT DN", 0);
    // A cover has no position names and is saved as a number in brackets, here [1] for open.
    Click("SSME Ctr S/D PB Cover");
    Click("A6_PBI3");  // not saved
    const std::string saved = SavedPanelBlock();
    for (const char* line : {"\"LOMS Arm\" ARM\n", "\"ROMS Arm\" OFF\n", "\"LADP Stow Enable\" ENABLE\n",
                             "\"RADP Deploy\" DEPLOY/HEAT\n", "\"MAIN ENGINE LIMIT SHUT DN\" INHIBIT\n",
                             "\"SSME Ctr S/D PB Cover\" [1]\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    EXPECT_EQ(saved.find("A6_PBI"), std::string::npos);

    // The whole vessel block is fed back, not just the panel's part, so the panel has to find its
    // own lines among the rest.
    const std::string vessel = SavedVesselBlock();
    Restart();
    ASSERT_NE(LoadWithCockpit(vessel), nullptr);
    Frames(1);
    // Equal text after saving, loading and saving again shows that no position is lost or changed
    // on the way.
    EXPECT_EQ(SavedPanelBlock(), saved);
    EXPECT_TRUE(IsSet("LOMS", 0));
    // A fresh panel has this line set, so finding it reset shows that the loaded OFF position has
    // reached the bundle and not only the lever.
    EXPECT_FALSE(IsSet("ROMS", 1));
    EXPECT_TRUE(IsSet("LADP", 0));
    EXPECT_TRUE(IsSet("RADP", 1));
    EXPECT_TRUE(IsSet("C3_LIMITS_SSMEPB", 0));
    // The loaded open cover no longer guards its button.
    Click("SSME Ctr S/D PB");
    EXPECT_EQ(Control("SSME Ctr S/D PB Cover")->GetPosition(), 1);
}

}  // namespace
}  // namespace systems_test
