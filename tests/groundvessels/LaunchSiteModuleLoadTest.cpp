// The pad and launch control modules as the host loads them from the module directory, with the
// platform and the real orbiter module (no code of theirs linked in): created from a scenario,
// driven through the countdown, the keys and the dialog, saved, and unloaded cleanly.
#include <gtest/gtest.h>
#include <interop/Lookup.h>

#include <cstdio>
#include <string>

#include "cockpit/cockpit_host.h"
#include "core/host.h"
#include "testing/test_host.h"

namespace {

//! The launch site: pads LC39A (holding the platform, its hood on the tank) and LC39B, the
//! orbiter "Atlantis" and the center counting to a launch 460 s after the start; more blocks
//! (each ending in "END\n") follow the center's.
std::string SiteScenario(const std::string& more = "") {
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
           at + lcc + "END\n" + more + "END_VESSELS\n";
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
        EXPECT_NE(interop::AsLaunchTower(t.vessel("LC39A")), nullptr);
        EXPECT_NE(interop::AsLaunchTower(t.vessel("LC39B")), nullptr);
        EXPECT_EQ(interop::AsLaunchTower(t.vessel("LCC")), nullptr);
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

// A run directory may hold a class configuration that gives the orbiter's class name to a vessel
// of another module (here the host's test module) or of none. The pad and the launch control
// center take it as no orbiter, with one log line between them, and neither the pad's tank vent
// (its hood is down on the tank) nor the countdown's hydraulic check, PSN4 or T-31 calls into it.
TEST(LaunchSiteModuleTest, AnOrbiterClassServedByAnotherModuleOrByNoneIsNoOrbiterForThePadOrTheCenter) {
    struct Case {
        const char* what;
        const char* config;
        const char* why;
    };
    const Case cases[] = {
        {"another module", "Module = OrvexTestModule\nLogFrames = FALSE\n",
         "it is served by module OrvexTestModule"},
        {"no module", "Mass = 100000\n", "its class configuration names no module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvex::testing::TestHost t;
        t.host().setFrameLength(1.0);
        t.addClass("OrvexVessel", c.config);
        ASSERT_TRUE(t.load(SiteScenario())) << t.log().back();
        t.runFor(470);  // past T-0
        EXPECT_EQ(
            t.logCount(
                std::string("(Host) orvexGetModuleInstance: vessel \"Atlantis\" of class \"OrvexVessel\" "
                            "is no object of module OrvexVessel (") +
                c.why + "); it is taken as absent"),
            1);
        EXPECT_EQ(t.logCount("is no object of module"), 1);
        EXPECT_EQ(t.logCount("LCC: OAA"), 1);
        EXPECT_EQ(t.logCount("LCC: PSN4"), 0);
        EXPECT_EQ(t.logCount("LCC: T-31"), 0);
        EXPECT_EQ(t.logCount("launch scrubbed"), 0);
    }
}

// The launch tower and platform interfaces are reached by a cross-cast, sound for a vessel of any
// module: a tower or platform class name on a vessel of the host's test module or of none gives no
// interface, and the center's countdown runs to T-0 without a tower.
TEST(LaunchSiteModuleTest, ATowerOrPlatformClassServedByAnotherModuleOrByNoneHasNoInterface) {
    orvex::testing::TestHost t;
    t.host().setFrameLength(1.0);
    t.addClass("Orvex_Pad", "Module = OrvexTestModule\nLogFrames = FALSE\n");
    t.addClass("Orvex_MLP", "Mass = 1000\n");
    const std::string at = "  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\n";
    char lcc[160];
    std::snprintf(lcc, sizeof lcc, "  LAUNCH_MJD %.10f\n  PAD_NAME LC39A\n  SHUTTLE_NAME Atlantis\n",
                  51544.75 + 460.0 / 86400.0);
    ASSERT_TRUE(
        t.load("BEGIN_ENVIRONMENT\n  MJD 51544.75\nEND_ENVIRONMENT\nBEGIN_VESSELS\n"
               "LC39A:Orvex_Pad\n" +
               at +
               "END\n"
               "MLP:Orvex_MLP\n" +
               at +
               "END\n"
               "LCC:Orvex_LCC\n" +
               at + lcc +
               "END\n"
               "END_VESSELS\n"))
        << t.log().back();
    EXPECT_EQ(interop::AsLaunchTower(t.vessel("LC39A")), nullptr);
    EXPECT_EQ(interop::AsLaunchPlatform(t.vessel("MLP")), nullptr);
    EXPECT_EQ(interop::AsLaunchPlatform(t.vessel("LC39A")), nullptr);
    t.runFor(470);  // past T-0
    EXPECT_EQ(t.logCount("LCC: OAA"), 0);
    EXPECT_EQ(t.logCount("LCC: GVA"), 0);
}

// The host may delete the orbiter at any time: a module in its step (here the host's test module),
// or a caller between frames. The pad and the center then take it as absent, as if it had never
// been found, each with one log line: the hold on its missing hydraulic pressure ends, the tower's
// events go on to T-0, and no orbiter event goes out. Before, both kept the object found at
// post-creation and called into it after the host had freed it.
TEST(LaunchSiteModuleTest, OrbiterDeletedDuringTheCountdownIsAbsentForThePadAndTheCenter) {
    struct Case {
        const char* what;
        bool byModule;  //!< deleted in another module's pre-step, else by oapiDeleteVessel between frames
    };
    const Case cases[] = {{"by another module in its step", true}, {"between frames", false}};
    constexpr double kDeleteAt_s = 260.0;  // T-200 s, in the hold from T-245 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvex::testing::TestHost t;
        t.host().setFrameLength(1.0);
        t.addClass("Remover", "Module = OrvexTestModule\nLogFrames = FALSE\n");
        const std::string remover =
            "Remover:Remover\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  KILL_AT " +
            std::to_string(kDeleteAt_s) + " Atlantis\nEND\n";
        ASSERT_TRUE(t.load(SiteScenario(c.byModule ? remover : ""))) << t.log().back();
        ASSERT_NE(t.vessel("Atlantis"), nullptr);

        t.runFor(kDeleteAt_s - 1.0);
        EXPECT_STREQ(oapiDebugString(), "Launch aborted: No hydraulic pressure (check APUs)");
        if (c.byModule) {
            t.step();
        } else {
            ASSERT_TRUE(oapiDeleteVessel(t.vessel("Atlantis")->GetHandle()));
        }
        ASSERT_EQ(t.vessel("Atlantis"), nullptr);

        t.runFor(470.0 - kDeleteAt_s);  // past T-0
        for (const char* who : {"(OrvexPad::clbkPreStep) LC39A", "(OrvexLCC::clbkPreStep) LCC"}) {
            EXPECT_EQ(
                t.logCount(std::string(who) + ": orbiter \"Atlantis\" no longer exists; taken as absent"), 1)
                << who;
        }
        EXPECT_EQ(t.logCount("no longer exists"), 2);
        EXPECT_EQ(t.logCount("LCC: OAA"), 1);
        EXPECT_EQ(t.logCount("LCC: GVA"), 1);
        EXPECT_EQ(t.logCount("LCC: PSN4"), 0);
        EXPECT_EQ(t.logCount("LCC: T-31"), 0);
        EXPECT_EQ(t.logCount("launch scrubbed"), 0);
        // T-0 reached the tower: the GH2 vent line is detached.
        const std::string text = t.save();
        EXPECT_NE(text.find("  FSS_GH2 2 "), std::string::npos) << text;
    }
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
