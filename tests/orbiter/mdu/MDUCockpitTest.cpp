// Display units in the cockpit: the host MFD each owns, the bezel clicks that work it, the button-label
// strip on the cockpit texture, the aft panel that carries unit "AFD", and a host MFD mode that shows a
// unit's page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MDUFixture.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "dps/IDP.h"
#include "panels/AftMDU.h"
#include "panels/MDU.h"

namespace orbiter_test {
namespace {

using orvex::host::cockpit::CockpitHost;
using orvex::host::cockpit::MfdState;

constexpr int kOrbitMode = 1;  // the host's first mode: labels REF TGT DST PRJ FRM, a second page
constexpr int kMapMode = 3;    // four labels, one page
//! The aft unit's MFD at the starboard workstation, where every unit but CDR1 and CDR2 has one.
constexpr int kAftMFD = 8;

class MDUCockpitTest : public MDUFixture {
  protected:
    void SetUp() override {
        MDUFixture::SetUp();
        test->step();  // the first frame loads cockpit position 0
        afd = sts->GetMDU(Atlantis::MDUID_AFD);  // the vessel's aft display panel builds it
        ASSERT_NE(afd, nullptr);
        aft = dynamic_cast<vc::AftMDU*>(afd->GetPanel());
        ASSERT_NE(aft, nullptr);
        // Cockpit placement comes with the cockpit callbacks of later work; the test places the panel.
        aft->DefineVC();
        aft->DefineVCAnimations(7);
    }
    CockpitHost& Cockpit() { return Host().cockpit(); }
    MfdState* Mfd(int index) { return Cockpit().mfd(index); }
    //! Loads a cockpit position and registers the aft panel's areas in it.
    void LoadPosition(int position) {
        Cockpit().loadVC(*hostVessel, position);
        aft->RegisterVC();
        // The vessel's load asks for the strips' redraws after its panels have registered their areas.
        afd->TriggerRedraw();
        Cockpit().deliverRedraws();
    }
    bool Click(int event, float u, float v) { return Cockpit().mouseEvent(*hostVessel, 1010, event, u, v); }
    //! u of the edge band at s across it, and a v inside the band.
    static float EdgeU(float s) { return 0.2237f + s * (0.7939f - 0.2237f); }
    static constexpr float kEdgeV = 0.94f;

    orvex::host::cockpit::VcArea* Strip() { return hostVessel->cockpit->area(afd->GetMDUID() + 1); }
    //! Label-coloured pixels of the strip within 12 px of a label centre.
    int LabelPixelsAt(int xCentre) {
        auto& px = Strip()->surface->pixels();
        int n = 0;
        for (int y = 20; y < 41; ++y)
            for (int x = xCentre - 12; x <= xCentre + 12; ++x) {
                const COLORREF c = orvex::host::cockpit::pixelToColour(px.pixel(x, y));
                n += GetRValue(c) < 40 && GetGValue(c) > 120 && GetBValue(c) > 100;
            }
        return n;
    }

    vc::AftMDU* aft = nullptr;
    vc::MDU* afd = nullptr;
};

TEST_F(MDUCockpitTest, CockpitLoadBindsTheUnitsOfThePositionToHostMFDs) {
    EXPECT_EQ(sts->GetMDU(Atlantis::MDUID_AFD), afd);
    vc::MDU* crt1 = sts->GetMDU(Atlantis::MDUID_CRT1);
    vc::MDU* crt4 = sts->GetMDU(Atlantis::MDUID_CRT4);
    ASSERT_NE(crt1, nullptr);
    ASSERT_NE(crt4, nullptr);
    // At the commander's seat the aft unit and CRT4 have no MFD; CDR1..PLT2 come before CRT1.
    LoadPosition(0);
    EXPECT_EQ(crt1->GetMFD(), 4);
    EXPECT_EQ(crt4->GetMFD(), -1);
    EXPECT_EQ(afd->GetMFD(), -1);
    ASSERT_TRUE(Mfd(4)->registered);
    const EXTMFDSPEC& spec = Mfd(4)->spec;
    EXPECT_EQ(spec.ngroup, 18u);
    EXPECT_EQ(spec.flag, MFD_SHOWMODELABELS);
    EXPECT_EQ(spec.nbt1, 5);
    EXPECT_EQ(spec.nbt2, 0);
    EXPECT_EQ(spec.bt_yofs, 42);
    EXPECT_EQ(spec.bt_ydist, 36);
    EXPECT_EQ(Mfd(4)->mode, kOrbitMode);  // a new MFD comes up in the host's first mode
    EXPECT_FALSE(Mfd(9)->registered);
    EXPECT_EQ(sts->GetLastCreatedMFD(), Atlantis::MDUID_MFD2);  // the last unit bound

    // At the starboard workstation CDR1 and CDR2 go without; the others count on from MFD 0 in id order.
    LoadPosition(7);
    EXPECT_EQ(crt1->GetMFD(), 2);
    EXPECT_EQ(crt4->GetMFD(), 5);
    EXPECT_EQ(afd->GetMFD(), kAftMFD);
    EXPECT_EQ(afd->GetMFDSpec().ngroup, vc::AftMDU::SCREEN_MESH_GROUP);
    EXPECT_EQ(afd->GetMFDSpec().nmesh, 7u);
    EXPECT_EQ(sts->GetLastCreatedMFD(), Atlantis::MDUID_AFD);
    // A mode change of an MFD repaints the strip of its unit only.
    const int before = Strip()->redraws;
    Cockpit().setMfdMode(kAftMFD, kMapMode);
    Cockpit().deliverRedraws();
    EXPECT_EQ(Strip()->redraws, before + 1);
    Cockpit().setMfdMode(0, kMapMode);
    Cockpit().deliverRedraws();
    EXPECT_EQ(Strip()->redraws, before + 1);
    sts->clbkMFDMode(11, kMapMode);  // an MFD no unit is bound to, and one beyond the table
    sts->clbkMFDMode(-1, kMapMode);
    EXPECT_EQ(Cockpit().deliverRedraws(), 0);
}

TEST_F(MDUCockpitTest, StripShowsTheLabelsOfTheBoundMFDsModeOrBlack) {
    LoadPosition(0);  // no MFD for the aft unit
    auto* strip = Strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->rect.top, 121);
    EXPECT_EQ(strip->rect.bottom, 162);
    EXPECT_EQ(strip->rect.right, 256);
    EXPECT_EQ(strip->mapMode, PANEL_MAP_BACKGROUND);
    EXPECT_EQ(strip->redrawMode, PANEL_REDRAW_USER);
    EXPECT_STREQ(oapiTextureName(strip->texture),
                 (std::string(oapiMeshName(sts->GetVCMeshTemplate())) + "#44").c_str());
    afd->TriggerRedraw();
    Cockpit().deliverRedraws();
    HDC dc = oapiGetDC(strip->surface.get());
    EXPECT_TRUE(IsBlack(dc, 0, 0, 256, 41));
    oapiReleaseDC(strip->surface.get(), dc);

    LoadPosition(7);  // the aft unit's MFD in the orbit mode: five labels and "PG"
    ASSERT_EQ(afd->GetMFD(), kAftMFD);
    ASSERT_GT(Strip()->redraws, 0);
    for (int i = 0; i < 5; ++i) EXPECT_GT(LabelPixelsAt(25 + 40 * i), 5) << i;
    EXPECT_GT(LabelPixelsAt(224), 5);

    Cockpit().setMfdMode(kAftMFD, kMapMode);  // four labels: the fifth place stays empty
    Cockpit().deliverRedraws();
    for (int i = 0; i < 4; ++i) EXPECT_GT(LabelPixelsAt(25 + 40 * i), 5) << i;
    EXPECT_EQ(LabelPixelsAt(185), 0);
    EXPECT_GT(LabelPixelsAt(224), 5);

    Cockpit().setMfdMode(kAftMFD, MFD_NONE);  // switched off: black
    Cockpit().deliverRedraws();
    dc = oapiGetDC(Strip()->surface.get());
    EXPECT_TRUE(IsBlack(dc, 0, 0, 256, 41));
    oapiReleaseDC(Strip()->surface.get(), dc);
}

TEST_F(MDUCockpitTest, BezelWorksPowerEdgeButtonsPageAndMode) {
    LoadPosition(7);
    ASSERT_EQ(afd->GetMFD(), kAftMFD);
    MfdState* mfd = Mfd(kAftMFD);

    // Edge buttons by their place s across the band; only a press is forwarded.
    struct Case {
        float s;
        int event;
        const char* press;  //!< recorded "button:event", or null for none
    } const cases[] = {
        {0.05f, PANEL_MOUSE_LBDOWN, "0:1"},   {0.0f, PANEL_MOUSE_LBDOWN, "0:1"},
        {0.23f, PANEL_MOUSE_LBDOWN, "1:1"},   {0.41f, PANEL_MOUSE_LBDOWN, "2:1"},
        {0.6f, PANEL_MOUSE_LBDOWN, "3:1"},    {0.77f, PANEL_MOUSE_LBDOWN, "4:1"},
        {0.15f, PANEL_MOUSE_LBDOWN, nullptr}, {0.86f, PANEL_MOUSE_LBDOWN, nullptr},
        {0.05f, PANEL_MOUSE_LBUP, nullptr},   {0.05f, PANEL_MOUSE_LBPRESSED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("s " + std::to_string(c.s) + " event " + std::to_string(c.event));
        mfd->buttonPresses.clear();
        EXPECT_TRUE(Click(c.event, EdgeU(c.s), kEdgeV));
        if (c.press) {
            ASSERT_EQ(mfd->buttonPresses.size(), 1u);
            EXPECT_EQ(mfd->buttonPresses[0], c.press);
        } else {
            EXPECT_TRUE(mfd->buttonPresses.empty());
        }
    }
    EXPECT_EQ(mfd->mode, kOrbitMode);

    // Button 6: a release without a press does nothing; press and release turns the page.
    EXPECT_TRUE(Click(PANEL_MOUSE_LBUP, EdgeU(0.95f), kEdgeV));
    EXPECT_EQ(mfd->page, 0);
    Click(PANEL_MOUSE_LBDOWN, EdgeU(0.95f), kEdgeV);
    EXPECT_EQ(mfd->page, 0);
    Click(PANEL_MOUSE_LBPRESSED, EdgeU(0.95f), kEdgeV);  // held briefly: still a page press
    Click(PANEL_MOUSE_LBUP, EdgeU(0.95f), kEdgeV);
    EXPECT_EQ(mfd->page, 1);
    EXPECT_STREQ(Host().debugString(), "MDU AftMDU::AFD BUTTON 6: SWITCH PAGE");

    // Held for a second it selects the next mode once, while still held; the release does nothing more.
    sts->SetLastCreatedMFD(0);
    Click(PANEL_MOUSE_LBDOWN, EdgeU(0.95f), kEdgeV);
    usleep(1050 * 1000);
    Click(PANEL_MOUSE_LBPRESSED, EdgeU(0.95f), kEdgeV);
    EXPECT_EQ(mfd->mode, kOrbitMode + 1);
    EXPECT_EQ(sts->GetLastCreatedMFD(), Atlantis::MDUID_AFD);
    Click(PANEL_MOUSE_LBPRESSED, EdgeU(0.95f), kEdgeV);
    Click(PANEL_MOUSE_LBUP, EdgeU(0.95f), kEdgeV);
    EXPECT_EQ(mfd->mode, kOrbitMode + 1);
    EXPECT_EQ(mfd->page, 0);

    // Brightness is only reported; power switches the MFD off and on, on a press only.
    Click(PANEL_MOUSE_LBDOWN, 0.95f, 0.87f);
    EXPECT_STREQ(Host().debugString(), "MDU AftMDU::AFD BRIGHTNESS");
    EXPECT_EQ(mfd->mode, kOrbitMode + 1);
    Click(PANEL_MOUSE_LBUP, 0.06f, 0.87f);
    EXPECT_EQ(mfd->mode, kOrbitMode + 1);
    sts->SetLastCreatedMFD(0);
    Click(PANEL_MOUSE_LBDOWN, 0.06f, 0.87f);
    EXPECT_EQ(mfd->mode, MFD_NONE);
    EXPECT_EQ(sts->GetLastCreatedMFD(), Atlantis::MDUID_AFD);
    EXPECT_STREQ(Host().debugString(), "MDU AftMDU::AFD POWER ON/OFF");
    Click(PANEL_MOUSE_LBDOWN, 0.06f, 0.87f);
    EXPECT_EQ(mfd->mode, kOrbitMode + 1);
}

TEST_F(MDUCockpitTest, AUnitWithoutMFDTakesEveryClickAndOnlyReportsIt) {
    LoadPosition(0);
    ASSERT_EQ(afd->GetMFD(), -1);
    auto* area = hostVessel->cockpit->area(vc::AftMDU::AREA_ID);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->quadrilateral);
    const VECTOR3& offset = sts->GetOrbiterCoGOffset();
    EXPECT_DOUBLE_EQ(area->corners[0].x, offset.x + 0.776);
    EXPECT_DOUBLE_EQ(area->corners[3].z, offset.z + 12.352);
    EXPECT_EQ(area->mouseMode, PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED);

    const std::vector<std::pair<float, float>> points = {
        {0.06f, 0.87f}, {EdgeU(0.05f), kEdgeV}, {0.5f, 0.5f}};
    for (const auto& [u, v] : points) {
        EXPECT_TRUE(Click(PANEL_MOUSE_LBDOWN, u, v));
        EXPECT_EQ(std::string(Host().debugString()).rfind("MDU AftMDU::AFD mouse event 1 (", 0), 0u);
    }
    for (int i = 0; i < MAXMFD; ++i) EXPECT_TRUE(Mfd(i)->buttonPresses.empty());

    // The panel's block holds no line of the unit, and reading it back changes nothing.
    const std::string saved = Host().saveScenarioText();
    const auto block = saved.find("@PANEL AftMDU\n");
    ASSERT_NE(block, std::string::npos);
    EXPECT_EQ(saved.find_first_not_of(' ', block + 14), saved.find("@ENDPANEL", block));
}

TEST_F(MDUCockpitTest, IdsWithoutAStripAndNegativeMFDIndicesAreRefused) {
    LoadPosition(0);
    vc::MDU stray(sts, "STRAY", 11);  // no place in the vessel's table nor on the cockpit textures
    EXPECT_EQ(sts->GetMDU(11), nullptr);
    stray.RegisterVC();
    EXPECT_TRUE(LoggedContaining("(MDU::RegisterVC) Unit STRAY has id 11, which has no button strip"));
    EXPECT_EQ(hostVessel->cockpit->area(12), nullptr);

    afd->SetMFD(-5);  // any negative index means no MFD
    EXPECT_EQ(afd->GetMFD(), -1);
    EXPECT_TRUE(Click(PANEL_MOUSE_LBDOWN, 0.06f, 0.87f));
    EXPECT_STREQ(Host().debugString(), "MDU AftMDU::AFD mouse event 1 (0.060000, 0.870000)");
    // The power button reached no MFD: every registered one keeps its mode.
    for (int i = 0; i < MAXMFD; ++i) {
        if (Mfd(i)->registered) {
            EXPECT_EQ(Mfd(i)->mode, kOrbitMode) << i;
        }
    }
}

TEST_F(MDUCockpitTest, AHostModeFindsItsUnitAndPaintsThePageOnTheMFDScreen) {
    // A display mode outside the orbiter: it asks the vessel which unit created it and paints that unit.
    orvex::host::cockpit::MfdModeSpec mode;
    mode.id = 40;
    mode.name = "CRT";
    mode.pages = {{"UP", "DN"}};
    Atlantis* orbiter = sts;
    mode.paint = [orbiter](HDC dc, int, int, int) {
        vc::MDU* unit = orbiter->GetMDU(orbiter->GetLastCreatedMFD());
        if (unit) unit->Paint(dc);
    };
    Cockpit().registerMfdMode(mode);
    LoadPosition(7);
    ASSERT_EQ(afd->GetMFD(), kAftMFD);
    ASSERT_TRUE(Cockpit().setMfdMode(kAftMFD, 40));

    ASSERT_NE(afd->GetDrivingIDPPointer(), nullptr);
    afd->GetDrivingIDPPointer()->PutKey(0, dps::IDP::KEY_ITEM);  // something on the scratch-pad row
    auto screen = Cockpit().paintMFD(kAftMFD);
    ASSERT_NE(screen, nullptr);
    // The screen shows the unit's own page, as the unit paints it into any device context.
    int lit = 0;
    EXPECT_EQ(DifferencesFromOwnPaint(*screen, *afd, lit), 0);
    EXPECT_GT(lit, 0);

    const std::filesystem::path png = test->runDir() / "mfd8.png";
    ASSERT_TRUE(Cockpit().snapshot("mfd:8", png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 100u);
}

}  // namespace
}  // namespace orbiter_test
