// The landing autopilot's SPEC 50 ITEMs, its page and its HUD as the orbiter offers them, and the TAEM
// phase switches that the shipped approach scenario starts from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Atlantis.h"
#include "LitPixels.h"
#include "HUDRecordingSketchpad.h"
#include "cockpit/canvas.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/gdi_objects.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace entry_test {
namespace {

using namespace dps::landing;
using orbiter_test::LitPixels;

class HorizSitItemsTest : public orbiter_test::OrbiterFixture {
  protected:
    HorizSitItemsTest() { trapFloatingPoint = true; }

    //! The shipped approach scenario with some of its lines replaced.
    static std::string ApproachScenario(
        const std::vector<std::pair<std::string, std::string>>& replace = {}) {
        std::ifstream in(std::string(ORVEX_DATA_DIR) + "/Scenarios/Orvex/Approach.scn");
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        for (const auto& [from, to] : replace) {
            const std::size_t at = s.find(from);
            if (at != std::string::npos) s.replace(at, from.size(), to);
        }
        return s;
    }
    dps::AerojetDAP* LoadApproach(const std::vector<std::pair<std::string, std::string>>& replace = {}) {
        if (!host->loadScenarioText(ApproachScenario(replace))) return nullptr;
        sts = Orbiter();
        if (sts == nullptr) return nullptr;
        // 304 and the autopilot's initialisation step, the request for 305 below Mach 2.5, then 305.
        test->step(4);
        if (sts->GetGPCSystem()->GetMajorMode() != 305) return nullptr;
        return dynamic_cast<dps::AerojetDAP*>(sts->GetGPCSystem()->FindSoftware("AerojetDAP"));
    }
    Atlantis* sts = nullptr;
};

TEST_F(HorizSitItemsTest, ItemsSelectRunwaySiteAndApproach) {
    dps::AerojetDAP* dap = LoadApproach();
    ASSERT_NE(dap, nullptr);
    ASSERT_EQ(dap->GetTAEMPhase(), ACQ);
    struct Case {
        std::uint16_t spec;
        int item;
        const char* value;
        bool taken;
        bool sec;
        int site, mode;
    } const cases[] = {
        {50, 4, "", true, true, 0, 0},     // secondary runway
        {50, 3, "", true, false, 0, 0},    // primary runway
        {50, 41, "1", true, false, 0, 0},  // no such site: nothing changes
        {50, 41, "-1", true, false, 0, 0},    {50, 41, "x", true, false, 0, 0},
        {50, 41, nullptr, true, false, 0, 0}, {50, 41, "0", true, false, 0, 0},
        {50, 6, "", false, false, 0, 1},                                        // straight-in, offered on
        {50, 6, "", false, false, 0, 0},                                        // and back
        {50, 7, "", false, false, 0, 0},      {51, 4, "", false, false, 0, 0},  // another page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dap->ItemInput(c.spec, c.item, c.value), c.taken) << c.spec << " ITEM " << c.item;
        EXPECT_EQ(dap->IsSecondary(), c.sec) << c.item;
        EXPECT_EQ(dap->GetSiteID(), c.site) << c.item;
        EXPECT_EQ(dap->GetApproachMode(), c.mode) << c.item;
    }
}

TEST_F(HorizSitItemsTest, SecondaryRunwayTurnsTheLandingHeadingAndMovesTheThreshold) {
    dps::AerojetDAP* dap = LoadApproach();
    ASSERT_NE(dap, nullptr);
    const VECTOR3 before = dap->GetRunwayRelativePosition();
    EXPECT_NEAR(dap->GetRunwayFrame().heading, 150.2505, 1e-9);
    dap->ItemInput(50, 4, "");
    EXPECT_NEAR(dap->GetRunwayFrame().heading, 330.2505, 1e-9);
    const VECTOR3 after = dap->GetRunwayRelativePosition();
    // Seen from the other end the vessel lies beyond the far end, the runway's length farther away, on
    // the other side of the centreline.
    EXPECT_GT(after.x, -before.x + 4000);
    EXPECT_LT(after.x, -before.x + 5000);
    EXPECT_NEAR(after.y, -before.y, 200);
}

TEST_F(HorizSitItemsTest, ApproachModeChangesOnlyBeforeTheTurnOntoTheCone) {
    dps::AerojetDAP* dap = LoadApproach({{"TAEM_GUIDANCE 0", "TAEM_GUIDANCE 2"}});
    ASSERT_NE(dap, nullptr);
    ASSERT_GE(dap->GetTAEMPhase(), HDG);
    EXPECT_FALSE(dap->ItemInput(50, 6, ""));
    EXPECT_EQ(dap->GetApproachMode(), 0);
}

TEST_F(HorizSitItemsTest, StraightInTakesTheConeOnTheVesselsSide) {
    // The vessel is left of the centreline: overhead keeps the scenario's side, straight-in takes L.
    dps::AerojetDAP* dap = LoadApproach({{"SIDE L", "SIDE R"}});
    ASSERT_NE(dap, nullptr);
    ASSERT_LT(dap->GetRunwayRelativePosition().y, 0.0);
    EXPECT_TRUE(dap->IsSideR());
    dap->ItemInput(50, 6, "");
    EXPECT_EQ(dap->GetApproachMode(), 1);
    EXPECT_FALSE(dap->IsSideR());
}

TEST_F(HorizSitItemsTest, PageIsPaintedForSpec50Only) {
    dps::AerojetDAP* dap = LoadApproach();
    ASSERT_NE(dap, nullptr);
    vc::MDU mdu(nullptr, "CRT1", 4);
    EXPECT_FALSE(dap->OnPaint(18, &mdu));
    EXPECT_TRUE(mdu.lines.empty());
    ASSERT_TRUE(dap->OnPaint(50, &mdu));
    EXPECT_NE(mdu.GetRowText(0).find("HORIZ SIT"), std::string::npos);
    EXPECT_EQ(mdu.GetRowText(6).substr(0, 15), "PRI KSC15    3*");
    EXPECT_EQ(mdu.GetRowText(12).substr(0, 12), "G&N L OVHD 6");
    // Touchdown point, HAC, three predicted positions; the final and the orbiter symbol.
    EXPECT_EQ(mdu.ellipses.size(), 5u);
    EXPECT_EQ(mdu.lines.size(), 7u);
}

TEST_F(HorizSitItemsTest, HUDDrawsIn305AndNothingIn304) {
    dps::AerojetDAP* dap = LoadApproach();
    ASSERT_NE(dap, nullptr);
    HUDPAINTSPEC hps;
    hps.W = hps.H = 512;
    hps.CX = hps.CY = 256;
    hps.Scale = 12.8;
    {
        HUDRecordingSketchpad skp;
        EXPECT_TRUE(sts->clbkDrawHUD(HUD_SURFACE, &hps, &skp));
        EXPECT_TRUE(skp.HasText("ACQ"));
        EXPECT_TRUE(skp.HasText("GR-DN") || skp.HasText("//GR//") || !skp.HasText("GR"));
        EXPECT_GT(skp.CountStarting("line"), 10);
    }
    sts->GetGPCSystem()->SetMajorMode(304);
    test->step();
    ASSERT_EQ(sts->GetGPCSystem()->GetMajorMode(), 304u);
    HUDRecordingSketchpad skp;
    EXPECT_TRUE(dap->OnDrawHUD(&hps, &skp));
    EXPECT_TRUE(skp.calls.empty());
}

TEST_F(HorizSitItemsTest, PageAndHUDRenderAsPicturesDuringTheApproach) {
    dps::AerojetDAP* dap = LoadApproach();
    ASSERT_NE(dap, nullptr);
    test->runFor(5.0);
    // The aft display unit shows SPEC 50 (its display processor's page in the scenario), as it paints it.
    vc::MDU* afd = sts->GetMDU(Atlantis::MDUID_AFD);
    ASSERT_NE(afd, nullptr);
    auto page = std::make_shared<orvex::host::cockpit::Canvas>(vc::MDU::PAGE_PIXELS, vc::MDU::PAGE_PIXELS);
    HDC dc = orvex::host::cockpit::createSurfaceDC(page);
    afd->Paint(dc);
    orvex::host::cockpit::destroySurfaceDC(dc);
    EXPECT_NE(afd->GetRowText(0).find("HORIZ SIT"), std::string::npos);
    EXPECT_GT(LitPixels(*page), 100);  // the plan view (the glyphs need the module's font bitmap)
    EXPECT_TRUE(page->writePng((test->runDir() / "spec50.png").string()));
    // The HUD as the host draws it for the focus vessel.
    auto hud = orvex::host::cockpit::CockpitHost::current()->drawHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_GT(LitPixels(*hud), 500);
    EXPECT_TRUE(hud->writePng((test->runDir() / "hud.png").string()));
}

TEST_F(HorizSitItemsTest, PrefinalDirectlyFromAcquisitionWhenTheRangeIsShort) {
    // Just before the HAC exit on the centreline, 3.5 km up: already inside the prefinal range.
    // Loaded on a straight-in course, so that the cone radius the first steps leave is the exit
    // radius, then put close in.
    dps::AerojetDAP* dap = LoadApproach(
        {{"  RPOS -5277642.484 3565530.868 -557065.242", "  RPOS -5256369.689 3610026.420 -463820.214"},
         {"  RVEL 365.7508 447.5976 285.1165", "  RVEL -92.1355 -375.3945 -814.2776"},
         {"  AROT -29.208056 11.005230 58.020626", "  AROT 135.012537 -25.174666 116.802027"}});
    ASSERT_NE(dap, nullptr);
    const std::size_t mark = Log().size();
    // Put there through the host, flying along the runway at 150 m/s through the turning air.
    VESSELSTATUS2 vs;
    sts->GetStatusEx(&vs);
    const auto& site = dap->GetLandingSites()[0];
    const double R = oapiGetSize(sts->GetGravityRef());
    VECTOR3 t, f;
    oapiEquToGlobal(sts->GetGravityRef(), site.end1Longitude, site.end1Latitude, R, &t);
    oapiEquToGlobal(sts->GetGravityRef(), site.end2Longitude, site.end2Latitude, R, &f);
    const VECTOR3 along = unit(f - t);
    const VECTOR3 left = unit(crossp(along, unit(t)));  // toward the side-L cone
    VECTOR3 air, airGlobal;
    sts->GetShipAirspeedVector(air);
    sts->GlobalRot(air, airGlobal);
    vs.rpos = t - along * 14000.0 + left * 200.0 + unit(t) * 3500.0;
    vs.rvel = vs.rvel - airGlobal + along * 150.0;
    sts->DefSetStateEx(&vs);
    ASSERT_LT(dap->GetRunwayRelativePosition().y, 0.0);
    test->step();
    EXPECT_EQ(dap->GetTAEMPhase(), PRFNL);
    int lines = 0;
    for (std::size_t i = mark; i < Log().size(); ++i)
        lines += Log()[i].rfind("Starting PRFNL phase range:", 0) == 0;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace entry_test
