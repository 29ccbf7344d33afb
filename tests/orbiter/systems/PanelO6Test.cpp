// Overhead panel O6: its computer, IPL-source and star-tracker switches drive their lines through mouse
// events on the panel's area, its covers guard the power and output switches, its IPL buttons hold
// their lines while pressed, and its positions are kept in the scenario.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <string>
#include <vector>

#include "PanelMouse.h"
#include "SystemsFixture.h"
#include "panels/PanelO6.h"

namespace systems_test {
namespace {

// Loads an orbiter, works one overhead panel through the vessel's mouse callback and reads the
// result from the line bundles, the switch positions and the saved scenario. LoadWithCockpit() has
// to come first in every test, as it sets the panel pointer the helpers use. MoveTo() adds cover
// handling to the shared mouse helper: it asks the panel what lies over the switch and clicks that
// away before moving it. Covers opened in this way stay open, which later shows in the saved
// positions.
class PanelO6Test : public SystemsFixture {
  protected:
    Atlantis* LoadWithCockpit(const std::string& lines = "") {
        if (LoadOrbiter(lines) == nullptr) return nullptr;
        panel = dynamic_cast<vc::PanelO6*>(sts->GetPanelGroup(Atlantis::PG_O6).FindPanel("O6"));
        if (panel == nullptr) return nullptr;
        sts->AddOrbiterVisual(_V(0, 0, 0));
        return sts;
    }
    vc::AtlantisVCComponent* Component(const std::string& name) const { return panel->FindComponent(name); }
    vc::BasicSwitch* Control(const std::string& name) const {
        return dynamic_cast<vc::BasicSwitch*>(Component(name));
    }
    bool Mouse(int event, float u, float v) {
        VECTOR3 p = _V(u, v, 0);
        return sts->clbkVCMouseEvent(vc::PanelO6::AREA_ID, event, p);
    }
    //! Moves a switch as a crew member would, first opening the cover over it (a click on the switch).
    void MoveTo(const std::string& name, unsigned short position) {
        // Checked before the rectangle is probed, because RectOf() needs a real component. The
        // name has to be that of a switch; for other components the cast gives null and the helper
        // stops here.
        vc::BasicSwitch* sw = Control(name);
        ASSERT_NE(sw, nullptr) << name;
        const Box b = RectOf(*sw);
        ASSERT_FALSE(b.Empty()) << name;
        vc::AtlantisVCComponent* hit = nullptr;
        VECTOR3 centre = _V(b.U(), b.V(), 0);
        // The panel names the component that would take a click at this point. If it is not the
        // switch, a closed cover is on top and gets one click. On later moves the open cover is
        // out of the way, so the switch itself is found and no extra click is sent.
        if (panel->FindComponentAt(centre, &hit) && hit != sw) {
            ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V())) << name;
            Mouse(PANEL_MOUSE_LBUP, b.U(), b.V());
        }
        systems_test::MoveTo(sw, name, position,
                             [this](int event, float u, float v) { return Mouse(event, u, v); });
    }
    std::string SavedPanelBlock() {
        const std::string saved = SavedVesselBlock();
        // The line break is part of the search text, so a panel whose name merely begins with O6
        // does not match.
        const auto begin = saved.find("@PANEL O6\n");
        if (begin == std::string::npos) return {};
        return saved.substr(begin, saved.find("@ENDPANEL", begin) - begin);
    }

    vc::PanelO6* panel = nullptr;
};

const char* const kColumnBundles[] = {"O6_GPC1", "O6_GPC2", "O6_GPC3", "O6_GPC4", "O6_GPC5"};

TEST_F(PanelO6Test, AFreshPanelLeavesEveryLineResetWithItsSwitchesAtTheirDefaults) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    EXPECT_EQ(panel->CountComponents(), 46u);
    for (int gpc = 1; gpc <= vc::PanelO6::GPCS; ++gpc) {
        EXPECT_EQ(panel->GetPowerSwitch(gpc)->GetPosition(), 0) << gpc;   // ON
        EXPECT_EQ(panel->GetOutputSwitch(gpc)->GetPosition(), 1) << gpc;  // NORMAL
        EXPECT_EQ(panel->GetModeSwitch(gpc)->GetPosition(), 1) << gpc;    // STBY
        EXPECT_EQ(panel->GetPowerCover(gpc)->GetPosition(), 0) << gpc;    // closed
    }
    for (const char* bundle : kColumnBundles)
        for (int line = 0; line < 6; ++line) EXPECT_FALSE(IsSet(bundle, line)) << bundle << " " << line;
    for (int line : {0, 1}) EXPECT_FALSE(IsSet("O6_IPL", line)) << line;
    for (int line : {0, 1, 4, 5}) EXPECT_FALSE(IsSet("FMCA_STARTRACKER", line)) << line;
    EXPECT_EQ(Control("L GLRSHLD FLOOD")->GetPosition(), 1);
}

TEST_F(PanelO6Test, SwitchesDriveTheirLines) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    ExpectControlsDriveLines(
        {
            {"GPC POWER 1", 1, {{"O6_GPC1", 0, true}, {"O6_GPC2", 0, false}}},
            {"GPC POWER 1", 0, {{"O6_GPC1", 0, false}}},
            {"GPC POWER 5", 1, {{"O6_GPC5", 0, true}, {"O6_GPC4", 0, false}}},
            {"GPC OUTPUT 2", 0, {{"O6_GPC2", 1, true}, {"O6_GPC2", 2, false}}},
            {"GPC OUTPUT 2", 2, {{"O6_GPC2", 1, false}, {"O6_GPC2", 2, true}, {"O6_GPC3", 2, false}}},
            {"GPC OUTPUT 2", 1, {{"O6_GPC2", 1, false}, {"O6_GPC2", 2, false}}},
            {"GPC MODE 3", 0, {{"O6_GPC3", 4, true}, {"O6_GPC3", 5, false}}},
            {"GPC MODE 3", 2, {{"O6_GPC3", 4, false}, {"O6_GPC3", 5, true}}},
            {"GPC MODE 4", 1, {{"O6_GPC4", 4, false}, {"O6_GPC4", 5, false}}},
            {"GPC MODE 4", 0, {{"O6_GPC4", 4, true}, {"O6_GPC3", 5, true}}},
            {"IPL SOURCE", 0, {{"O6_IPL", 0, true}, {"O6_IPL", 1, false}}},
            {"IPL SOURCE", 2, {{"O6_IPL", 0, false}, {"O6_IPL", 1, true}}},
            {"IPL SOURCE", 1, {{"O6_IPL", 0, false}, {"O6_IPL", 1, false}}},
            {"S TRK DR CNTL SYS1", 0, {{"FMCA_STARTRACKER", 0, true}, {"FMCA_STARTRACKER", 1, false}}},
            {"S TRK DR CNTL SYS1", 2, {{"FMCA_STARTRACKER", 0, false}, {"FMCA_STARTRACKER", 1, true}}},
            {"S TRK DR CNTL SYS2", 0, {{"FMCA_STARTRACKER", 4, true}, {"FMCA_STARTRACKER", 5, false}}},
            {"S TRK DR CNTL SYS2",
             2,
             {{"FMCA_STARTRACKER", 4, false}, {"FMCA_STARTRACKER", 5, true}, {"FMCA_STARTRACKER", 1, true}}},
        },
        [this](const std::string& name, unsigned short position) { MoveTo(name, position); });
}

TEST_F(PanelO6Test, AClosedCoverTakesTheFirstClickOnItsSwitch) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    struct Case {
        const char* cover;
        const char* guarded;
        unsigned short start;
    };
    // The start values are the fresh positions. The second click must add one: power goes from 0
    // to 1, output from 1 to 2.
    const Case cases[] = {{"GPC_POWER_3_COVER", "GPC POWER 3", 0}, {"GPC_OUTPUT_5_COVER", "GPC OUTPUT 5", 1}};
    for (const Case& c : cases) {
        // Probed on the switch itself, so the closed cover does not hide the rectangle.
        const Box sw = RectOf(*Component(c.guarded));
        ASSERT_FALSE(sw.Empty()) << c.guarded;
        // Closed: the click on the switch's upper part opens the cover, the switch stays.
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, sw.U(), sw.V(0.2f))) << c.cover;
        Mouse(PANEL_MOUSE_LBUP, sw.U(), sw.V(0.2f));
        EXPECT_EQ(Control(c.cover)->GetPosition(), 1) << c.cover;
        EXPECT_EQ(Control(c.guarded)->GetPosition(), c.start) << c.guarded;
        // Open: the same spot moves the switch up one position.
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, sw.U(), sw.V(0.2f))) << c.guarded;
        EXPECT_EQ(Control(c.guarded)->GetPosition(), c.start + 1) << c.guarded;
        EXPECT_EQ(Control(c.cover)->GetPosition(), 1) << c.cover;
        // The open cover is closed on its raised rectangle.
        const Box open = RectOf(*Component(c.cover));
        ASSERT_FALSE(open.Empty()) << c.cover;
        // v grows downwards, so the raised cover must end where the switch begins or above it. The
        // 0.001 allows for one step of the probing grid, which divides the area into 1000.
        EXPECT_LT(open.bottom, sw.top + 0.001f) << c.cover;
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, open.U(), open.V()));
        EXPECT_EQ(Control(c.cover)->GetPosition(), 0) << c.cover;
    }
}

TEST_F(PanelO6Test, AnIPLButtonHoldsItsColumnsLineWhilePressed) {
    ASSERT_NE(LoadWithCockpit(), nullptr);
    for (int gpc = 1; gpc <= vc::PanelO6::GPCS; ++gpc) {
        const Box b = RectOf(*panel->GetIPLButton(gpc));
        ASSERT_FALSE(b.Empty()) << gpc;
        ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, b.U(), b.V())) << gpc;
        // All five columns are checked on each press, so a button wired to a neighbour's bundle
        // fails as well as one that sets nothing.
        for (int other = 1; other <= vc::PanelO6::GPCS; ++other)
            EXPECT_EQ(IsSet(kColumnBundles[other - 1], 3), other == gpc) << gpc << " " << other;
        // The line must last through frames that bring no further mouse event, until the release
        // clears it.
        Frames(2);
        EXPECT_TRUE(IsSet(kColumnBundles[gpc - 1], 3)) << gpc;
        Mouse(PANEL_MOUSE_LBUP, b.U(), b.V());
        EXPECT_FALSE(IsSet(kColumnBundles[gpc - 1], 3)) << gpc;
    }
}

TEST_F(PanelO6Test, PositionsRoundTripThroughTheScenarioTheFloodLightSwitchIncluded) {
    ASSERT_NE(LoadWithCockpit("@PANEL O6\n  \"L GLRSHLD FLOOD\" BRIGHT\n@ENDPANEL\n"), nullptr);
    // It takes no clicks, but keeps its position.
    EXPECT_TRUE(RectOf(*Component("L GLRSHLD FLOOD")).Empty());
    // With no rectangle to click, the scenario is the only way this test can bring the switch to
    // 2; a fresh panel has it at 1.
    EXPECT_EQ(Control("L GLRSHLD FLOOD")->GetPosition(), 2);
    // This also opens the cover over the switch, which is why the saved block lists that cover as
    // [1]. GPC POWER 3 is never moved, yet its ON is expected too, as default positions are saved
    // as well.
    MoveTo("GPC POWER 2", 1);
    MoveTo("GPC OUTPUT 4", 2);
    MoveTo("GPC MODE 1", 0);
    MoveTo("IPL SOURCE", 2);
    MoveTo("S TRK DR CNTL SYS2", 0);
    const std::string saved = SavedPanelBlock();
    for (const char* line :
         {"\"L GLRSHLD FLOOD\" BRIGHT\n", "\"GPC_POWER_2_COVER\" [1]\n", "\"GPC POWER 2\" OFF\n",
          "\"GPC POWER 3\" ON\n", "\"GPC_OUTPUT_4_COVER\" [1]\n", "\"GPC OUTPUT 4\" TERMINATE\n",
          "\"GPC MODE 1\" RUN\n", "\"IPL SOURCE\" MMU2\n", "\"S TRK DR CNTL SYS2\" CLOSE\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    // Push buttons and talkbacks save nothing.
    EXPECT_EQ(saved.find("IPL1"), std::string::npos);
    EXPECT_EQ(saved.find("(tb)"), std::string::npos);

    const std::string vessel = SavedVesselBlock();
    Restart();
    ASSERT_NE(LoadWithCockpit(vessel), nullptr);
    // The lines are read without running a frame, so loading alone must have set them. Each one
    // belongs to a switch moved above: OFF, TERMINATE, RUN, MMU2 and CLOSE.
    EXPECT_TRUE(IsSet("O6_GPC2", 0));
    EXPECT_TRUE(IsSet("O6_GPC4", 2));
    EXPECT_TRUE(IsSet("O6_GPC1", 4));
    EXPECT_TRUE(IsSet("O6_IPL", 1));
    EXPECT_TRUE(IsSet("FMCA_STARTRACKER", 4));
    EXPECT_EQ(SavedPanelBlock(), saved);
    // The loaded open cover no longer guards its switch.
    const Box sw = RectOf(*Component("GPC POWER 2"));
    // The lower part of a switch moves it down, here from 1 to 0. Had the cover been loaded
    // closed, this click would have opened it and left the switch at 1.
    ASSERT_TRUE(Mouse(PANEL_MOUSE_LBDOWN, sw.U(), sw.V(0.8f)));
    EXPECT_EQ(Control("GPC POWER 2")->GetPosition(), 0);
    EXPECT_FALSE(IsSet("O6_GPC2", 0));
}

}  // namespace
}  // namespace systems_test
