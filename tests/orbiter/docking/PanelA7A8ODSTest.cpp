// Panel A7A3/A8A3: its buttons command the docking system through the mouse as a crew member presses
// them, its lights follow the control unit's lines and the lamp test, and its switches keep their
// positions through a save.
#include <vc/AtlantisVC.h>

#include "DockingFixture.h"
#include "PanelMouse.h"
#include "panels/PanelA7A8ODS.h"

namespace systems_test {
namespace {

class PanelA7A8ODSTest : public DockingFixture {
  protected:
    // Returns null if either the orbiter or its panel is missing, so one assertion in a test
    // covers both. The panel pointer belongs to this load and must be fetched again after a
    // Restart().
    Atlantis* LoadWithPanel(const std::string& lines = "") {
        if (LoadInOrbit(lines) == nullptr) return nullptr;
        panel = sts->GetPanelA7A8ODS();
        return panel ? sts : nullptr;
    }
    bool Mouse(int event, float u, float v) {
        VECTOR3 p = _V(u, v, 0);
        return sts->clbkVCMouseEvent(vc::PanelA7A8ODS::AREA_MOUSE, event, p);
    }
    //! A press held for one frame, then released.
    void PressButton(int index) {
        const Box b = RectOf(*panel->GetButton(index));
        ASSERT_FALSE(b.Empty());
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V()));
        // The button has to stay down for a whole frame for the control unit to see its line. The
        // frame after the release lets the lights follow before a test reads them.
        Frames(1);
        Mouse(PANEL_MOUSE_LBUP, b.U(), b.V());
        Frames(1);
    }
    // The names come in light index order, so a test comparing the whole list also checks that
    // order.
    std::vector<std::string> LitLights() const {
        std::vector<std::string> lit;
        for (int i = 0; i < vc::PanelA7A8ODS::LIGHTS; ++i)
            if (panel->GetLight(i)->IsLit()) lit.push_back(panel->GetLight(i)->GetIdentifier());
        return lit;
    }

    vc::PanelA7A8ODS* panel = nullptr;
};

// The values are the panel's button indices for GetButton(), so their order must match the
// panel's. The control unit's command lines are named separately, in ODS::Command.
enum Button { LAMP_TEST = 0, POWER_ON, POWER_OFF, RING_OUT, RING_IN, CIRC_PROT_OFF, CLOSE_HOOKS, CLOSE_LATCHES, FIXER_OFF };

TEST_F(PanelA7A8ODSTest, LightsAreDarkUnpoweredAndTheLampTestLightsEveryOne) {
    ASSERT_NE(LoadWithPanel(), nullptr);
    Frames(2);
    EXPECT_TRUE(LitLights().empty());
    const Box b = RectOf(*panel->GetButton(LAMP_TEST));
    ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V()));
    Frames(1);
    // The lamp test works with the control unit unpowered. All 21 lights, indices 0 to 20, must
    // come on and go out again on release.
    EXPECT_EQ(LitLights().size(), 21u);
    Mouse(PANEL_MOUSE_LBUP, b.U(), b.V());
    Frames(1);
    EXPECT_TRUE(LitLights().empty());
}

TEST_F(PanelA7A8ODSTest, ButtonsPowerArmAndDriveTheRingAndTheLightsShowIt) {
    ASSERT_NE(LoadWithPanel(), nullptr);
    PressButton(POWER_ON);
    // These six lights come from power alone with the ring stowed; nothing has been armed or
    // commanded yet.
    EXPECT_EQ(LitLights(), (std::vector<std::string>{"POWER ON(light)", "RING ALIGNED", "HOOKS 1 OPEN",
                                                     "HOOKS 2 OPEN", "LATCHES CLOSED", "RING FINAL POSITION"}));
    PressButton(FIXER_OFF);
    EXPECT_TRUE(panel->GetLight(7)->IsLit()) << "FIXERS OFF";
    PressButton(CIRC_PROT_OFF);
    EXPECT_TRUE(panel->GetLight(4)->IsLit()) << "APDS CIRCUIT PROTECT OFF(light)";
    PressButton(RING_OUT);
    RunUntil([&] { return Ods().GetRingState().Stopped(); }, 300.0);
    EXPECT_NEAR(Ring(), ODS::RING_INITIAL_STOP, 0.001);
    // One more frame lets the lights catch up with the lines set as the ring stopped.
    Frames(1);
    EXPECT_TRUE(panel->GetLight(6)->IsLit()) << "RING INITIAL POSITION";
    EXPECT_FALSE(panel->GetLight(20)->IsLit()) << "RING FINAL POSITION";
    EXPECT_FALSE(panel->GetLight(7)->IsLit()) << "RING OUT puts the fixers on again";
    PressButton(POWER_OFF);
    EXPECT_TRUE(LitLights().empty());
}

TEST_F(PanelA7A8ODSTest, OnlyTheWiredSwitchesOperateAndEverySwitchKeepsItsPosition) {
    ASSERT_NE(LoadWithPanel(), nullptr);
    for (const char* name : {"SYSTEM POWER MNA", "PYRO POWER MNC", "LIGHTS C/L VESTIBULE STBD"}) {
        auto* sw = dynamic_cast<vc::BasicSwitch*>(panel->FindComponent(name));
        ASSERT_NE(sw, nullptr) << name;
        // An empty rectangle leaves the mouse nothing to hit, yet the switch still exists as a
        // component that can be found by name.
        EXPECT_TRUE(RectOf(*sw).Empty()) << name << " cannot be operated from the cockpit";
    }
    // "APDS PWR A" drives its line in ON; the position survives a save and load.
    auto* apds = dynamic_cast<vc::BasicSwitch*>(panel->FindComponent("APDS PWR A"));
    ASSERT_NE(apds, nullptr);
    // The switch is moved through the same mouse events as the buttons, so its clickable area is
    // exercised as well as its line.
    MoveTo(apds, "APDS PWR A", 1, [this](int e, float u, float v) { return Mouse(e, u, v); });
    EXPECT_TRUE(IsSet(kCommands, 9));
    const std::string saved = host->saveScenarioText();
    Restart();
    host->loadScenarioText(saved);
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    // No frame is run after loading, so restoring the saved position must itself set the command
    // line.
    EXPECT_TRUE(IsSet(kCommands, 9)) << "the loaded position drives the line";
    EXPECT_EQ(host->saveScenarioText(), saved);
}

}  // namespace
}  // namespace systems_test
