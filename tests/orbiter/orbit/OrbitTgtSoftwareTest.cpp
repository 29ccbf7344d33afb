// The ORBIT TGT page on an orbiter in a headless host: its items, its page, COMPUTE T1 and its
// refusals, its scenario keys, and the crew's rendezvous targeting in the shipped scenario from the
// keyboard to the MNVR page.
#include <discsignals/BoundedText.h>
#include <gtest/gtest.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "ReferenceCoast.h"
#include "cockpit/canvas.h"
#include "cockpit/gdi_objects.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "dps/CrewEntryFixture.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "gpcsw/OMSBurnSoftware.h"
#include "gpcsw/OrbitTgtSoftware.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "gpcsw/StateVectorSoftware.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

namespace fs = std::filesystem;

constexpr double kFeetPerMetre = 3.280839895;

//! The orbiter alone in a 407-km orbit in 201, with the given lines in its GPC software block.
std::string AloneInOrbit(const std::string& softwareLines) {
    return "BEGIN_VESSELS\nAtlantis:OrvexVessel\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n"
           "  RVEL 0 0 7668.635675197651\n  AROT 0 0 0\n  VROT 0 0 0\n  CONFIGURATION 3\n  OPS 201\n"
           "  @SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE OrbitTgtSoftware\n" +
           softwareLines + "  @ENDSOFTWARE\n  @ENDSUBSYSTEM\nEND\nEND_VESSELS\n";
}

class OrbitTgtSoftwareTest : public OrbiterTestHost {
  protected:
    OrbitTgtSoftwareTest() { trapFloatingPoint = true; }
    void SetUp() override {
        OrbiterTestHost::SetUp();
        // With the module's resources: the page is painted into pixels too.
        Host().registerLinkedModule("OrvexVessel", orvex::host::ModuleExports{InitModule, ExitModule, ovcInit,
                                                                              ovcExit, orvexInstance});
    }

    //! A fresh host (and run directory) in place of the current one.
    void Restart() {
        TearDown();
        SetUp();
    }
    //! Loads scenario text (or the shipped file, by its data-root path) and steps once.
    Atlantis* LoadText(const std::string& text) {
        if (!Host().loadScenarioText(text)) return nullptr;
        return Reached();
    }
    Atlantis* LoadShipped() {
        if (!Host().loadScenarioFile("Scenarios/Orvex/Rendezvous.scn")) return nullptr;
        return Reached();
    }
    Atlantis* Reached() {
        orvex::host::HostVessel* hv = Host().vesselByName("Atlantis");
        sts = hv ? dynamic_cast<Atlantis*>(hv->iface) : nullptr;
        if (!sts) return nullptr;
        test->step();
        tgt = dynamic_cast<dps::OrbitTgtSoftware*>(sts->GetGPCSystem()->FindSoftware("OrbitTgtSoftware"));
        crt.SetPrimaryIDP(sts->GetIDP(3));  // the left keyboard's display processor
        return tgt ? sts : nullptr;
    }

    //! Clicks blank-separated keys on the left keyboard ("SPEC 34 PRO").
    void ClickKeys(const std::string& keys) {
        for (int code : KeyCodes(keys))
            test->click("Atlantis", Keyboard::AREA_LEFT, PANEL_MOUSE_LBDOWN, (code % 4 + 0.5) / 4.0,
                        (code / 4 + 0.5) / 8.0);
    }
    //! The page as the left keyboard's CRT shows it now.
    std::vector<std::string> Page() {
        crt.RefreshDisplay();
        std::vector<std::string> rows;
        for (int row = 0; row < vc::MDU::ROWS; ++row) rows.push_back(crt.GetRowText(row));
        return rows;
    }
    //! Text of the page at a row and column, of that length.
    std::string At(int row, int column, std::size_t length) { return Page()[row].substr(column, length); }
    //! Steps until the targeting has ended (at most two minutes).
    void RunTargeting() {
        for (int i = 0; i < 6000 && tgt->IsComputing(); ++i) test->step();
    }

    Atlantis* sts = nullptr;
    dps::OrbitTgtSoftware* tgt = nullptr;
    vc::MDU crt{nullptr, "CRT3", Atlantis::MDUID_CRT3};
};

struct Entry {
    int item;
    const char* value;
    bool taken;
};
struct ItemCase {
    const char* what;
    std::vector<Entry> entries;
    DHMS t1, t2;
    double deltaT;
    VECTOR3 relPos;
};

bool SameTime(const DHMS& a, const DHMS& b) {
    return a.day == b.day && a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

TEST_F(OrbitTgtSoftwareTest, ItemsSetTheTimesTheTransferAndTheAimPoint) {
    const ItemCase cases[] = {
        {"ΔT after T1 gives T2", {{3, "+1", true}, {17, "+45", true}}, {0, 1, 0, 0}, {0, 1, 45, 0}, 45, {}},
        {"T2 after T1 gives ΔT",
         {{3, "+1", true}, {14, "+2", true}, {15, "+0", true}, {16, "+0", true}},
         {0, 1, 0, 0},
         {0, 2, 0, 0},
         60,
         {}},
        {"a later T1 keeps ΔT and moves T2",
         {{17, "+30", true}, {4, "+20", true}},
         {0, 0, 20, 0},
         {0, 0, 50, 0},
         30,
         {}},
        {"T2 before T1 gives a negative ΔT",
         {{4, "+30", true}, {15, "+10", true}},
         {0, 0, 30, 0},
         {0, 0, 10, 0},
         -20,
         {}},
        {"the aim point",
         {{18, "-1.5", true}, {19, "+0.25", true}, {20, "+1", true}},
         {},
         {},
         0,
         {-1.5, 0.25, 1}},
        {"a day and a second", {{2, "+2", true}, {5, "+59", true}}, {2, 0, 0, 59}, {2, 0, 0, 59}, 0, {}},
        {"fractions of the time fields are dropped", {{2, "+1.7", true}}, {1, 0, 0, 0}, {1, 0, 0, 0}, 0, {}},
        {"time fields outside the page's digits are refused",
         {{2, "+1000", false}, {3, "+24", false}, {4, "+60", false}, {5, "-1", false}, {14, "+24", false}},
         {},
         {},
         0,
         {}},
        {"numbers that are none, or too large, are refused",
         {{2, "", false},
          {17, "abc", false},
          {17, "+1441", false},
          {18, "+10000", false},
          {20, "nan", false}},
         {},
         {},
         0,
         {}},
        {"items of the page that do nothing, and items off it, are refused",
         {{0, "+1", false},
          {1, "+1", false},
          {6, "+1", false},
          {7, "+1", false},
          {8, "+1", false},
          {9, "+1", false},
          {10, "+1", false},
          {11, "+1", false},
          {12, "+1", false},
          {25, "+1", false},
          {26, "+1", false},
          {27, "+1", false},
          {29, "", false},
          {30, "+1", false}},
         {},
         {},
         0,
         {}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NE(LoadText(AloneInOrbit("")), nullptr);
        for (const Entry& e : c.entries) {
            SCOPED_TRACE(e.item);
            EXPECT_EQ(tgt->ItemInput(dps::OrbitTgtSoftware::SPEC, e.item, e.value), e.taken);
        }
        EXPECT_TRUE(SameTime(tgt->GetT1(), c.t1));
        EXPECT_TRUE(SameTime(tgt->GetT2(), c.t2)) << tgt->GetT2().day << "/" << tgt->GetT2().hour << ":"
                                                  << tgt->GetT2().minute << ":" << tgt->GetT2().second;
        EXPECT_DOUBLE_EQ(tgt->GetDeltaT(), c.deltaT);
        EXPECT_EQ(tgt->GetRelativePosition(), c.relPos);
        EXPECT_FALSE(tgt->IsComputing());
    }
}

TEST_F(OrbitTgtSoftwareTest, OtherPagesAreNotItsOwn) {
    ASSERT_NE(LoadText(AloneInOrbit("")), nullptr);
    for (std::uint16_t spec : {std::uint16_t{33}, std::uint16_t{35}, dps::SimpleGPCSoftware::NO_DISPLAY}) {
        SCOPED_TRACE(spec);
        EXPECT_FALSE(tgt->ItemInput(spec, 2, "+1"));
        EXPECT_FALSE(tgt->ItemInput(spec, 28, ""));
        EXPECT_FALSE(tgt->OnPaint(spec, &crt));
    }
    EXPECT_FALSE(tgt->IsComputing());
    // Inactive outside 201 and 202.
    for (unsigned int mode : {104u, 105u, 202u, 301u, 801u})
        EXPECT_EQ(tgt->OnMajorModeChange(mode), mode == 202u) << mode;
}

TEST_F(OrbitTgtSoftwareTest, PageShowsTheEntries) {
    ASSERT_NE(LoadText(AloneInOrbit("")), nullptr);
    ClickKeys("SPEC 34 PRO");
    ClickKeys("ITEM 3 +1 +5 +30 EXEC");
    ClickKeys("ITEM 17 +45 EXEC");
    ClickKeys("ITEM 18 -1.5 +0.25 +10 +1 +2 +3 +4 EXEC");
    struct Cell {
        int row, column;
        const char* text;
    };
    const std::string blank(51, ' ');
    const Cell cells[] = {
        {2, 1, "MNVR"},
        {2, 11, "TIG"},
        {2, 23, "VX"},
        {2, 45, "VT"},
        {3, 0, blank.c_str()},  // no solution yet
        {6, 1, "INPUTS"},
        {7, 1, "1 TGT NO"},
        {8, 1, "2 T1 TIG    000/01:05:30"},
        {9, 1, "6   EL"},
        {10, 1, "7    X/DNRNG"},
        {12, 1, "9    Z/ H"},
        {13, 0, "10    X"},
        {15, 0, "12    Z"},
        {16, 0, "13 T2 TIG    000/01:50:30"},
        {17, 0, "17    T   "},
        {17, 18, " +45.0"},
        {18, 0, "18    X   "},
        {18, 18, "  -1.50"},
        {19, 0, "19    Y   "},
        {19, 18, "  +0.25"},
        {20, 0, "20    Z   "},
        {20, 18, " +10.00"},
        {21, 0, "21 BASE TIME 001/02:03:04"},
        {6, 37, "CONTROLS"},
        {9, 37, "COMPUTE T1 28 "},
        {10, 37, "COMPUTE T2 29"},
        {dps::OrbitTgtSoftware::MESSAGE_ROW, 0, blank.c_str()},
    };
    const std::vector<std::string> page = Page();
    EXPECT_NE(page[0].find("ORBIT TGT"), std::string::npos) << page[0];
    EXPECT_EQ(page[0].substr(0, 9), "2011/034/");
    for (const Cell& c : cells) {
        const std::string text = c.text;
        EXPECT_EQ(page[c.row].substr(c.column, text.size()), text) << "row " << c.row << ": " << page[c.row];
    }
    // Δ before ten labels, the H and the four ΔV columns; the three rate dots.
    EXPECT_EQ(crt.lines.size(), 3u * 15u);
    EXPECT_EQ(crt.ellipses.size(), 3u);
    EXPECT_EQ(crt.ellipses[0].y2, 118);
}

TEST_F(OrbitTgtSoftwareTest, ComputeWithoutATargetIsRefusedOnThePage) {
    ASSERT_NE(LoadText(AloneInOrbit("  TIG_T1 0 0 10 0\n  DT 45\n")), nullptr);
    ClickKeys("SPEC 34 PRO");
    ClickKeys("ITEM 28 EXEC");
    EXPECT_FALSE(tgt->IsComputing());
    EXPECT_FALSE(tgt->IsSolutionValid());
    EXPECT_EQ(At(dps::OrbitTgtSoftware::MESSAGE_ROW, 1, 9), "NO TARGET");
    EXPECT_EQ(At(9, 50, 1), " ");
    EXPECT_TRUE(LoggedContaining("(OrbitTgtSoftware::ComputeT1) No target vessel: COMPUTE T1 refused"));
    test->runFor(1);
    EXPECT_FALSE(tgt->IsComputing());
}

TEST_F(OrbitTgtSoftwareTest, ComputeWithoutATransferTimeIsRefused) {
    ASSERT_NE(LoadShipped(), nullptr);
    ClickKeys("SPEC 34 PRO");
    for (const char* dt : {"+0", "-10"}) {
        SCOPED_TRACE(dt);
        ClickKeys(std::string("ITEM 17 ") + dt + " EXEC");
        ClickKeys("ITEM 28 EXEC");
        EXPECT_FALSE(tgt->IsComputing());
        EXPECT_EQ(At(dps::OrbitTgtSoftware::MESSAGE_ROW, 1, 15), "DT NOT POSITIVE");
    }
}

TEST_F(OrbitTgtSoftwareTest, AnUnreachableTransferFailsOnThePageAndLeavesTheBurnAlone) {
    ASSERT_NE(LoadShipped(), nullptr);
    auto* oms = dynamic_cast<dps::OMSBurnSoftware*>(sts->GetGPCSystem()->FindSoftware("OMSBurnSoftware"));
    ASSERT_NE(oms, nullptr);
    const VECTOR3 peg7 = oms->GetPEG7();
    ClickKeys("SPEC 34 PRO");
    // Six seconds to the target, some 60 km ahead: faster than any ellipse.
    ClickKeys("ITEM 4 +10 EXEC");
    ClickKeys("ITEM 17 +0.1 EXEC");
    ClickKeys("ITEM 28 EXEC");
    EXPECT_TRUE(tgt->IsComputing());
    EXPECT_EQ(At(9, 50, 1), "*");
    RunTargeting();
    EXPECT_FALSE(tgt->IsComputing());
    EXPECT_FALSE(tgt->IsSolutionValid());
    EXPECT_EQ(At(dps::OrbitTgtSoftware::MESSAGE_ROW, 1, 13), "TGT ITER FAIL");
    EXPECT_EQ(At(3, 0, 51), std::string(51, ' '));
    EXPECT_TRUE(LoggedContaining("(OrbitTgtSoftware) Targeting failed"));
    EXPECT_EQ(oms->GetPEG7(), peg7);
}

TEST_F(OrbitTgtSoftwareTest, ScenarioKeysRoundTrip) {
    ASSERT_NE(
        LoadText(AloneInOrbit("  TIG_T1 0 1 2 3.5\n  dt 45\n  RELPOS_T2 -1.5 0 1\n  BASE_TIME 1 2 3 4\n")),
        nullptr);
    EXPECT_TRUE(SameTime(tgt->GetT1(), {0, 1, 2, 3.5}));
    EXPECT_TRUE(SameTime(tgt->GetT2(), {0, 1, 47, 3.5})) << "T2 derived at realisation";
    EXPECT_DOUBLE_EQ(tgt->GetDeltaT(), 45);
    EXPECT_EQ(tgt->GetRelativePosition(), _V(-1.5, 0, 1));
    EXPECT_TRUE(SameTime(tgt->GetBaseTime(), {1, 2, 3, 4}));
    const std::string saved = Host().saveScenarioText();
    const std::string block =
        "  @BEGINSOFTWARE OrbitTgtSoftware\n  TIG_T1 0 1 2 3.5\n  DT 45\n"
        "  RELPOS_T2 -1.5 0 1\n  BASE_TIME 1 2 3 4.0\n  @ENDSOFTWARE";
    EXPECT_NE(saved.find(block), std::string::npos) << saved;
    Restart();
    ASSERT_TRUE(Host().loadScenarioText(saved));
    EXPECT_EQ(Host().saveScenarioText(), saved);
}

TEST_F(OrbitTgtSoftwareTest, BadScenarioValuesAreLoggedAndKept) {
    ASSERT_NE(LoadText(AloneInOrbit("  TIG_T1 0 1 2 3\n  TIG_T1 0 nan 2 3\n  DT 1e300\n  RELPOS_T2 1 2\n"
                                    "  BASE_TIME -1 0 0 0\n")),
              nullptr);
    EXPECT_TRUE(SameTime(tgt->GetT1(), {0, 1, 2, 3}));
    EXPECT_EQ(tgt->GetDeltaT(), 0);
    EXPECT_EQ(tgt->GetRelativePosition(), _V(0, 0, 0));
    for (const char* key : {"TIG_T1", "DT", "RELPOS_T2", "BASE_TIME"})
        EXPECT_TRUE(LoggedContaining(std::string("(OrbitTgtSoftware) Bad ") + key)) << key;
    EXPECT_EQ(Host().saveScenarioText().find("nan"), std::string::npos);
}

//! Writes the display unit's page as the cockpit shows it into a PNG of the run directory; the number
//! of lit pixels.
int WritePagePNG(vc::MDU& unit, const fs::path& file) {
    auto canvas = std::make_shared<orvex::host::cockpit::Canvas>(vc::MDU::PAGE_PIXELS, vc::MDU::PAGE_PIXELS);
    HDC dc = orvex::host::cockpit::createSurfaceDC(canvas);
    unit.Paint(dc);
    orvex::host::cockpit::destroySurfaceDC(dc);
    int lit = 0;
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x) lit += canvas->pixel(x, y) != 0;
    return canvas->writePng(file.string()) ? lit : -1;
}

TEST_F(OrbitTgtSoftwareTest, CrewTargetsTheRendezvousBurnOntoTheMNVRPage) {
    ASSERT_NE(LoadShipped(), nullptr);
    auto* oms = dynamic_cast<dps::OMSBurnSoftware*>(sts->GetGPCSystem()->FindSoftware("OMSBurnSoftware"));
    ASSERT_NE(oms, nullptr);
    const auto* sv = dynamic_cast<const dps::StateVectorSoftware*>(
        sts->GetGPCSystem()->FindSoftware("StateVectorSoftware"));
    ASSERT_NE(sv, nullptr);
    ASSERT_TRUE(sv->HasTarget());

    // The crew's sequence as the shipped job types it: T1 ten whole minutes ahead, 35 minutes to a
    // point 1500 ft behind and 1000 ft below the target, COMPUTE T1, then OPS 202.
    std::ifstream in(Host().defaultDataRoot() / "Scripts/Orvex/Rendezvous.lua");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(test->runScript(script)) << test->scriptError();
    EXPECT_EQ(sts->GetGPCMajorMode(), 202);
    ASSERT_FALSE(tgt->IsComputing());
    ASSERT_TRUE(tgt->IsSolutionValid()) << tgt->GetMessage();
    EXPECT_TRUE(tgt->GetMessage().empty());
    EXPECT_TRUE(SameTime(tgt->GetT1(), {0, 0, 11, 0}));
    EXPECT_LE(tgt->GetTargeting().GetCorrectionCount(), 10);

    // The burn software holds it as a PEG 7 burn at T1, not loaded.
    EXPECT_TRUE(SameTime(oms->GetTIG(), tgt->GetT1()));
    const VECTOR3 dv_fps = tgt->GetDeltaV() * kFeetPerMetre;
    EXPECT_LT(length(oms->GetPEG7() - dv_fps), 1e-9);
    EXPECT_GT(length(dv_fps), 1.0);
    EXPECT_LT(length(dv_fps), 300.0) << "a rendezvous burn of tens of ft/s, not a wild one";

    // The solution flown from the predicted state at T1, J2 included, ends 1500 ft behind and 1000 ft
    // below the target as predicted now. (Computed at once after the load, before the predictions
    // had reached T2, it missed by some 100 000 ft: the aim came from a conic without J2.)
    VECTOR3 V1, V2, pt, vt;
    tgt->GetTargeting().GetSolution(V1, V2);
    const double t1 = DHMSToSeconds(tgt->GetT1()), t2 = DHMSToSeconds(tgt->GetT2());
    VECTOR3 r = tgt->GetOwnPositionAtT1();
    ASSERT_TRUE(sv->GetPropagatedTargetStateVectors(t2, pt, vt));
    const auto& own = sv->GetOwnPropagator();
    OBJHANDLE earth = sts->GetGravityRef();
    orbit_test::ReferenceCoast({own.GetMuTotal(), oapiGetSize(earth), oapiGetPlanetJCoeff(earth, 0)}, r, V1,
                               t2 - t1);
    const MATRIX3 L = GetGlobalToLVLHMatrix(pt, vt, true);
    const VECTOR3 relative_ft = mul(L, r - pt) * kFeetPerMetre;
    EXPECT_NEAR(relative_ft.x, -1500, 300) << relative_ft.y << " " << relative_ft.z;
    EXPECT_NEAR(relative_ft.y, 0, 300);
    EXPECT_NEAR(relative_ft.z, 1000, 300);

    // The MNVR page (the base display of 202) shows TIG and the components.
    ClickKeys("RESUME");
    const std::vector<std::string> mnvr = Page();
    const std::string all = [&] {
        std::string text;
        for (const std::string& row : mnvr) text += row + "\n";
        return text;
    }();
    EXPECT_NE(all.find("ORBIT MNVR EXEC"), std::string::npos) << all;
    EXPECT_NE(all.find("TGT PEG 7"), std::string::npos) << all;
    EXPECT_NE(all.find(fw::BoundedFormat(16, "%+7.1f", dv_fps.x)), std::string::npos) << all;
    EXPECT_NE(all.find(fw::BoundedFormat(16, "%+6.1f", dv_fps.y)), std::string::npos) << all;
    EXPECT_NE(all.find(fw::BoundedFormat(16, "%+6.1f", dv_fps.z)), std::string::npos) << all;
    EXPECT_NE(all.find("000/00:11:00"), std::string::npos) << all;

    // Back on ORBIT TGT the solution row shows T1 and the ΔV in ft/s; the page renders into pixels.
    ClickKeys("SPEC 34 PRO");
    EXPECT_EQ(At(3, 6, 12), "000/00:11:00");
    EXPECT_EQ(At(3, 20, 6), fw::BoundedFormat(16, "%+6.1f", dv_fps.x));
    EXPECT_EQ(At(3, 28, 5), fw::BoundedFormat(16, "%+5.1f", dv_fps.y));
    EXPECT_EQ(At(3, 35, 5), fw::BoundedFormat(16, "%+5.1f", dv_fps.z));
    EXPECT_EQ(At(3, 42, 6), fw::BoundedFormat(16, "%+6.1f", length(dv_fps)));
    EXPECT_EQ(At(3, 4, 1), " ") << "T1 is still ahead";
    const fs::path png = test->runDir() / "orbit-tgt.png";
    EXPECT_GT(WritePagePNG(crt, png), 1000);
    EXPECT_GT(fs::file_size(png), 100u);

    // Once T1 has passed the solution row is marked.
    test->runFor(DHMSToSeconds(tgt->GetT1()) - sts->GetMET() + 1);
    EXPECT_EQ(At(3, 4, 1), "*");
}

}  // namespace
}  // namespace orbiter_test
