// The module-wide resources, with the module's code linked into the test and registered with
// the host under a module name whose embedded bitmaps the test chooses.
#include <gtest/gtest.h>
#include <vc/ControlParts.h>

#include "ModuleResources.h"
#include "OrvexVessel.h"
#include "core/host.h"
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
