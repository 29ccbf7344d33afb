// The shipped scenario with the forward and overhead panels set up: it loads and saves every panel's
// block unchanged, and in the cockpit the host loads a crew member's clicks on the glareshield, O6,
// A4 and R11 reach the panels and show on their areas.
#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DrawingFixture.h"
#include "ModuleResources.h"
#include "PanelMouse.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "panels/GlareshieldPanel.h"
#include "panels/PanelA4.h"
#include "panels/PanelF2.h"
#include "panels/PanelO6.h"
#include "panels/PanelR11.h"

namespace systems_test {
namespace {

constexpr const char* kScenario = "Scenarios/Orvex/CockpitPanels.scn";
constexpr const char* kPanels[] = {"F2", "F4", "O6", "R11"};

class CockpitPanelsScenarioTest : public DrawingFixture {
  protected:
    Atlantis* LoadShipped() {
        if (!host->loadScenarioFile(kScenario)) return nullptr;
        sts = Orbiter();
        hostVessel = host->vesselByName("Atlantis");
        return hostVessel ? sts : nullptr;
    }
    static std::string Block(const std::string& text, const std::string& panel) {
        const auto begin = text.find("@PANEL " + panel + "\n");
        if (begin == std::string::npos) return {};
        const auto end = text.find("@ENDPANEL", begin);
        return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
    }
    std::string ShippedText() const {
        std::ifstream in(host->dataRoot() / kScenario, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    vc::AtlantisPanel* Panel(Atlantis::PanelGroupIndex group, const char* name) const {
        return sts->GetPanelGroup(group).FindPanel(name);
    }
    //! A crew member's press and release in the middle of a component, on its panel's area.
    bool Click(int area, const vc::AtlantisVCComponent& c) {
        const Box b = RectOf(c);
        if (b.Empty()) return false;
        auto& cockpit = Host().cockpit();
        const bool taken = cockpit.mouseEvent(*hostVessel, area, PANEL_MOUSE_LBDOWN, b.U(), b.V(0.2f));
        cockpit.mouseEvent(*hostVessel, area, PANEL_MOUSE_LBUP, b.U(), b.V(0.2f));
        return taken;
    }
    //! True when the area's w x h block at (0, 0) equals the source surface's block at (sx, sy).
    bool AreaShows(int area, SURFHANDLE source, int sx, int sy, int w, int h) const {
        const auto* a = hostVessel->cockpit->area(area);
        if (a == nullptr || !a->surface || source == nullptr) return false;
        auto& px = a->surface->pixels();
        auto& src = source->pixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px.pixel(x, y) != src.pixel(sx + x, sy + y)) return false;
        return true;
    }

    orvex::host::HostVessel* hostVessel = nullptr;
};

TEST_F(CockpitPanelsScenarioTest, EveryPanelBlockLoadsAndSavesUnchangedAndTheSaveLoadsToTheSameText) {
    const std::string shipped = ShippedText();
    ASSERT_FALSE(shipped.empty());
    ASSERT_NE(LoadShipped(), nullptr);
    // The restored positions drive their lines.
    EXPECT_TRUE(IsSet("CSS_CONTROLS", 1));
    EXPECT_TRUE(IsSet("CSS_CONTROLS", 2));
    EXPECT_FALSE(IsSet("CSS_CONTROLS", 0));
    EXPECT_TRUE(IsSet("O6_GPC5", 0));
    EXPECT_TRUE(IsSet("O6_GPC5", 5));
    EXPECT_TRUE(IsSet("O6_GPC4", 1));
    EXPECT_TRUE(IsSet("O6_GPC1", 4));
    EXPECT_TRUE(IsSet("O6_IPL", 0));
    EXPECT_TRUE(IsSet("FMCA_STARTRACKER", 1));

    const std::string atStart = host->saveScenarioText();
    RunFor(3.0);
    const std::string afterRun = host->saveScenarioText();
    for (const char* panel : kPanels) {
        const std::string block = Block(shipped, panel);
        ASSERT_FALSE(block.empty()) << panel;
        EXPECT_EQ(Block(atStart, panel), block) << panel;
        EXPECT_EQ(Block(afterRun, panel), block) << panel;
    }

    for (const std::string* saved : {&atStart, &afterRun}) {
        Restart();
        ASSERT_TRUE(host->loadScenarioText(*saved));
        EXPECT_EQ(host->saveScenarioText(), *saved);
    }
}

TEST_F(CockpitPanelsScenarioTest, ClicksInTheLoadedCockpitReachThePanelsAndShowOnTheirAreas) {
    ASSERT_NE(LoadShipped(), nullptr);
    Frames(1);  // the first frame loads the commander's seat
    using GP = vc::GlareshieldPanel;
    auto* f2 = dynamic_cast<GP*>(Panel(Atlantis::PG_FORWARD, "F2"));
    auto* f4 = dynamic_cast<GP*>(Panel(Atlantis::PG_FORWARD, "F4"));
    auto* o6 = dynamic_cast<vc::PanelO6*>(Panel(Atlantis::PG_O6, "O6"));
    ASSERT_TRUE(f2 && f4 && o6);
    const SURFHANDLE lights = GetModuleResources().pbiLightsSurface;
    ASSERT_NE(lights, nullptr);
    const int f4PitchAuto = f4->GetLayout().places[GP::PITCH_AUTO].area;
    const int f4PitchCSS = f4->GetLayout().places[GP::PITCH_CSS].area;
    EXPECT_TRUE(AreaShows(f4PitchCSS, lights, 0, 0, 42, 14)) << "lit";

    // The commander takes pitch back to AUTO: both glareshields follow, the pilot's lights included.
    EXPECT_TRUE(Click(vc::PanelF2::AREA_ID, *f2->GetButton(GP::PITCH_AUTO)));
    Frames(1);
    EXPECT_TRUE(IsSet("CSS_CONTROLS", 0));
    EXPECT_FALSE(IsSet("CSS_CONTROLS", 1));
    EXPECT_TRUE(f4->GetLight(GP::PITCH_AUTO)->IsLit());
    EXPECT_TRUE(AreaShows(f4PitchAuto, lights, 0, 0, 42, 14)) << "lit";
    EXPECT_TRUE(AreaShows(f4PitchCSS, lights, 0, 14, 42, 14)) << "unlit";

    // Computer 5: its power cover is open, so the click reaches the switch.
    const Box power5 = RectOf(*o6->GetPowerSwitch(5));
    EXPECT_TRUE(Host().cockpit().mouseEvent(*hostVessel, vc::PanelO6::AREA_ID, PANEL_MOUSE_LBDOWN, power5.U(),
                                            power5.V(0.8f)));
    EXPECT_EQ(o6->GetPowerSwitch(5)->GetPosition(), 0);
    EXPECT_EQ(o6->GetPowerCover(5)->GetPosition(), 1);
    EXPECT_FALSE(IsSet("O6_GPC5", 0));

    // A4's selector to GMT.
    auto* a4 = dynamic_cast<PanelA4*>(sts->GetOldStylePanels().Get(OldStylePanels::A4));
    ASSERT_NE(a4, nullptr);
    Host().cockpit().mouseEvent(*hostVessel, PanelA4::AREA_SWITCH, PANEL_MOUSE_LBDOWN, 0.12, 0.2);
    EXPECT_EQ(a4->GetDisplay(), PanelA4::GMT);

    // R11 is seen from the mission specialist's seat; its area beside the display takes no click.
    ASSERT_TRUE(Host().cockpit().loadVC(*hostVessel, 3));
    ASSERT_NE(hostVessel->cockpit->area(vc::PanelR11::AREA_ID), nullptr);
    EXPECT_FALSE(
        Host().cockpit().mouseEvent(*hostVessel, vc::PanelR11::AREA_ID, PANEL_MOUSE_LBDOWN, 0.8, 0.2));

    const std::string saved = SavedVesselBlock();
    EXPECT_NE(Block(saved, "F4").find("\"F4_PITCH_AUTO\" 1"), std::string::npos) << Block(saved, "F4");
    EXPECT_NE(Block(saved, "O6").find("\"GPC POWER 5\" ON"), std::string::npos) << Block(saved, "O6");
}

}  // namespace
}  // namespace systems_test
