// The module-wide resources, with the module's code linked into the test and registered with
// the host under a module name whose embedded bitmaps the test chooses.
#include <gtest/gtest.h>
#include <vc/ControlParts.h>

#include "Atlantis.h"
#include "ModuleResources.h"
#include "OrvexVessel.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "core/host_vessel.h"
#include "core/host.h"
#include "panels/PanelR2.h"
#include "testing/test_host.h"

namespace {

const orvex::host::ModuleExports kExports{InitModule, ExitModule, ovcInit, ovcExit};

std::string Scenario(const std::string& className, const std::vector<std::string>& names) {
    std::string s = "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\n";
    for (const std::string& n : names) s += n + ":" + className + "\nEND\n";
    return s + "END_VESSELS\n";
}

//! Sum of one colour channel over a rectangle of a device context.
long ChannelSum(HDC dc, int x0, int y0, int w, int h, int (*channel)(COLORREF)) {
    long sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) sum += channel(GetPixel(dc, x, y));
    return sum;
}

TEST(ModuleResourcesTest, TwoOrbitersShareOneResourceSetUntilTheModuleUnloads) {
    auto t = std::make_unique<orvex::testing::TestHost>();
    t->host().registerLinkedModule("OrvexVessel", kExports);
    ASSERT_TRUE(t->load(Scenario("OrvexVessel", {"Atlantis", "Discovery"})));
    const ModuleResources& r = GetModuleResources();
    EXPECT_NE(r.moduleInstance, nullptr);
    EXPECT_NE(r.talkbackSurface, nullptr);
    EXPECT_EQ(vc::GetTalkbackSurface(), r.talkbackSurface);
    EXPECT_NE(r.pbiLightsSurface, nullptr);
    EXPECT_NE(r.clockDigitsSurface, nullptr);
    EXPECT_NE(r.digits7SegSurface, nullptr);
    EXPECT_NE(r.odsButtonsSurface, nullptr);
    EXPECT_NE(r.ssmeLightsSurface, nullptr);
    EXPECT_NE(r.mduFontBitmap, nullptr);
    EXPECT_NE(r.mduLabelFont, nullptr);
    ASSERT_NE(r.mduFontDC, nullptr);
    EXPECT_FALSE(t->logContains("Loading bitmap"));
    EXPECT_EQ(t->logCount("Loading aerodynamic data from file"), 5);

    // The glyph sheet is shrunk into the top-left 80 x 144 pixels: 5 x 9 cells, code c at
    // (5 (c mod 16), 9 (c div 16)). The blank is dark, 'A' is drawn.
    EXPECT_EQ(ChannelSum(r.mduFontDC, 0, 18, 5, 9, GetGValue), 0);
    EXPECT_GT(ChannelSum(r.mduFontDC, 5, 36, 5, 9, GetGValue), 5 * 255);

    // Destroying one orbiter leaves the shared set to the other.
    const ModuleResources before = r;
    t->host().deleteVessel(*t->host().vesselByName("Atlantis"));
    t->step(2);
    EXPECT_EQ(GetModuleResources().talkbackSurface, before.talkbackSurface);
    EXPECT_EQ(GetModuleResources().mduFontDC, before.mduFontDC);
    EXPECT_NE(t->vessel("Discovery"), nullptr);

    t.reset();  // ExitModule after the last orbiter
    EXPECT_EQ(GetModuleResources().talkbackSurface, nullptr);
    EXPECT_EQ(vc::GetTalkbackSurface(), nullptr);
    EXPECT_EQ(GetModuleResources().mduFontDC, nullptr);
    EXPECT_EQ(GetModuleResources().mduLabelFont, nullptr);
}

// Each host of a process initialises the modules its vessels use, but the module's resources exist
// once: a second host with an orbiter must neither replace them (leaking the first set) nor lose
// them when the first host, the one that made them, shuts down.
TEST(ModuleResourcesTest, TwoLiveHostsWithOrbitersShareOneResourceSetUntilTheLastHostGoes) {
    auto first = std::make_unique<orvex::testing::TestHost>();
    first->host().registerLinkedModule("OrvexVessel", kExports);
    ASSERT_TRUE(first->load(Scenario("OrvexVessel", {"Atlantis"})));
    const ModuleResources made = GetModuleResources();
    ASSERT_NE(made.mduFontDC, nullptr);
    ASSERT_NE(made.talkbackSurface, nullptr);

    // The newest host is the one that acts: the second loads while the first is alive.
    auto second = std::make_unique<orvex::testing::TestHost>();
    second->host().registerLinkedModule("OrvexVessel", kExports);
    ASSERT_TRUE(second->load(Scenario("OrvexVessel", {"Discovery"})));
    EXPECT_EQ(second->logCount("Loading aerodynamic data from file"), 0);  // no second InitModule
    auto same = [&](const ModuleResources& r) {
        return r.moduleInstance == made.moduleInstance && r.talkbackSurface == made.talkbackSurface &&
               r.pbiLightsSurface == made.pbiLightsSurface && r.clockDigitsSurface == made.clockDigitsSurface &&
               r.digits7SegSurface == made.digits7SegSurface && r.odsButtonsSurface == made.odsButtonsSurface &&
               r.ssmeLightsSurface == made.ssmeLightsSurface && r.mduFontBitmap == made.mduFontBitmap &&
               r.mduFontDC == made.mduFontDC && r.mduLabelFont == made.mduLabelFont;
    };
    EXPECT_TRUE(same(GetModuleResources()));

    first.reset();  // its orbiter and its share of the module go; the resources stay
    EXPECT_TRUE(same(GetModuleResources()));
    EXPECT_EQ(vc::GetTalkbackSurface(), made.talkbackSurface);
    EXPECT_EQ(orvex::host::moduleNameOf(GetModuleResources().moduleInstance), "OrvexVessel");
    int w = 0, h = 0;
    EXPECT_TRUE(oapiGetSurfaceSize(made.talkbackSurface, &w, &h));
    EXPECT_GT(ChannelSum(made.mduFontDC, 5, 36, 5, 9, GetGValue), 5 * 255);  // 'A' still on the sheet

    // The other host flies on and draws its panels from the shared set: the cockpit of panel R2,
    // every area of it redrawn.
    orvex::host::HostVessel& discovery = *second->host().vesselByName("Discovery");
    Atlantis* sts = second->vesselAs<Atlantis>("Discovery");
    ASSERT_NE(sts, nullptr);
    second->step(5);
    sts->AddOrbiterVisual(_V(0, 0, 0));
    ASSERT_TRUE(second->host().cockpit().loadVC(discovery, 0));
    sts->GetPanelR2()->RegisterVC();
    ASSERT_FALSE(discovery.cockpit->areas.empty());
    for (const auto& [id, area] : discovery.cockpit->areas) oapiVCTriggerRedrawArea(-1, id);
    EXPECT_GT(second->host().cockpit().deliverRedraws(), 0);
    second->step(5);
    EXPECT_FALSE(second->logContains("Loading bitmap"));

    second.reset();  // the last host: ExitModule
    EXPECT_EQ(GetModuleResources().talkbackSurface, nullptr);
    EXPECT_EQ(GetModuleResources().mduFontDC, nullptr);
    EXPECT_EQ(vc::GetTalkbackSurface(), nullptr);
}

TEST(ModuleResourcesTest, MissingBitmapsLeaveNullResourcesAndTheirLogLines) {
    // This module name carries every bitmap but the talkback strip (113) and the PBI lights (118).
    auto t = std::make_unique<orvex::testing::TestHost>();
    t->addClass("OrvexNoPBI", "Module = OrvexVesselNoPBI\n");
    t->host().registerLinkedModule("OrvexVesselNoPBI", kExports);
    ASSERT_TRUE(t->load(Scenario("OrvexNoPBI", {"Atlantis"})));
    EXPECT_EQ(t->logCount("Loading bitmap"), 1);
    EXPECT_EQ(t->logCount("Loading bitmap \"PBI_LIGHTS\" failed."), 1);
    const ModuleResources& r = GetModuleResources();
    EXPECT_EQ(r.talkbackSurface, nullptr);  // silently
    EXPECT_EQ(r.pbiLightsSurface, nullptr);
    EXPECT_NE(r.clockDigitsSurface, nullptr);
    EXPECT_NE(r.digits7SegSurface, nullptr);
    EXPECT_NE(r.odsButtonsSurface, nullptr);
    EXPECT_NE(r.ssmeLightsSurface, nullptr);
    EXPECT_NE(r.mduFontBitmap, nullptr);
    t->step(1);
    t.reset();  // ExitModule skips the null surfaces
    EXPECT_EQ(GetModuleResources().clockDigitsSurface, nullptr);
}

TEST(ModuleResourcesTest, ExportStubsAndNullExit) {
    int value = 3;
    EXPECT_FALSE(gpcReadValue(1, 2, &value));
    EXPECT_FALSE(gpcReadValue(0, 0, nullptr));
    EXPECT_FALSE(gpcSetValue(1, 2, 3));
    EXPECT_EQ(value, 3);
    ovcExit(nullptr);
}

}  // namespace
