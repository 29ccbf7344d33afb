// The pad and launch control modules as the host loads them from the module directory, with the
// platform and the real orbiter module (no code of theirs linked in): created from a scenario,
// driven through the countdown, the keys and the dialog, saved, and unloaded cleanly.
#include <LaunchSiteLookup.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cockpit/cockpit_host.h"
#include "core/host.h"
#include "testing/test_host.h"

namespace {

std::string SiteScenario() {
    const double start = 51544.75;
    char lcc[256];
    std::snprintf(lcc, sizeof lcc, "  LAUNCH_MJD %.10f\n  PAD_NAME LC39A\n  SHUTTLE_NAME Atlantis\n",
                  start + 460.0 / 86400.0);
    const std::string at = "  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\n";
    return "BEGIN_ENVIRONMENT\n  MJD 51544.75\nEND_ENVIRONMENT\n"
           "BEGIN_FOCUS\n  VESSEL LC39A\nEND_FOCUS\n"
           "BEGIN_VESSELS\n"
           "LC39A:Orvex_Pad\n" +
           at +
           "  ACCESS_ARM 2 1\n  GVA 2 1\n  VENTHOOD 2 1\n  SHUTTLE Atlantis\nEND\n"
           "LC39B:Orvex_Pad1985\n" +
           at +
           "END\n"
           "MLP:Orvex_MLP\n" +
           at +
           "  ATTACHED 0:0,LC39A\nEND\n"
           "Atlantis:OrvexVessel\n" +
           at +
           "END\n"
           "LCC:Orvex_LCC\n" +
           at + lcc +
           "END\n"
           "END_VESSELS\n";
}

TEST(LaunchSiteModuleTest, HostLoadsThePadAndTheCenterRunsTheCountdownAndUnloadsThem) {
    std::string saved;
    {
        orvex::testing::TestHost t;
        t.host().setFrameLength(1.0);
        ASSERT_TRUE(t.load(SiteScenario())) << t.log().back();
        for (const char* m : {"Orvex_Pad", "Orvex_LCC", "Orvex_MLP", "OrvexVessel"})
            EXPECT_NE(t.host().findModule(m), nullptr) << m;
        EXPECT_EQ(t.host().unknownLines(), 0);
        EXPECT_NE(launchsite::AsLaunchTower(t.vessel("LC39A")), nullptr);
        EXPECT_NE(launchsite::AsLaunchTower(t.vessel("LC39B")), nullptr);
        EXPECT_EQ(launchsite::AsLaunchTower(t.vessel("LCC")), nullptr);
        EXPECT_TRUE(t.logContains("Shuttle name: Atlantis"));

        // T-450 s: the center retracts the pad's access arm.
        t.runFor(20);
        EXPECT_EQ(t.logCount("LCC: OAA"), 1);
        std::string text = t.save();
        EXPECT_NE(text.find("  ACCESS_ARM 3 "), std::string::npos) << text;

        // From T-245 s the orbiter must report hydraulic pressure; with its APUs off it does not,
        // so the countdown holds and no engine command goes out.
        t.host().setTimeAcceleration(50.0);
        t.step(4);
        EXPECT_STREQ(oapiDebugString(), "Launch aborted: No hydraulic pressure (check APUs)");
        EXPECT_EQ(t.logCount("LCC: PSN4"), 0);
        t.host().setTimeAcceleration(1.0);

        // The dialog of the module's own resources, pressed through the host.
        EXPECT_EQ(t.pressKey(OAPI_KEY_SPACE, {OAPI_KEY_LCONTROL}), 1);
        HWND dlg = t.host().cockpit().findDialog(101);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(t.host().cockpit().pressDialogButton(dlg, 1012));  // IAA deploy
        t.step();
        text = t.save();
        EXPECT_NE(text.find("  FSS_IAA 4 "), std::string::npos) << text;
        saved = text;

        t.host().deleteVessel(*t.host().vesselByName("LC39A"));  // with its dialog open
        t.step();
        EXPECT_EQ(t.host().cockpit().findDialog(101), nullptr);
        EXPECT_EQ(t.vessel("LC39A"), nullptr);
    }
    orvex::testing::TestHost again;
    ASSERT_TRUE(again.load(saved)) << again.log().back();
    EXPECT_EQ(again.save(), saved);
}

TEST(LaunchSiteModuleTest, TheLaunchPadScenarioLoadsAndCounts) {
    orvex::testing::TestHost t;
    ASSERT_TRUE(t.host().loadScenarioFile("Scenarios/Orvex/LaunchPad.scn")) << t.log().back();
    EXPECT_EQ(t.host().unknownLines(), 0);
    t.host().setFrameLength(1.0);
    t.runFor(160);  // past T-450 s
    EXPECT_EQ(t.logCount("LCC: OAA"), 1);
    EXPECT_NE(t.vessel("MLP")->GetAttachmentStatus(t.vessel("MLP")->GetAttachmentHandle(true, 0)), nullptr);
}

}  // namespace
