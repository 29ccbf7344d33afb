// The floodlight trailer and assembly building modules as the host loads them from the module
// directory (no module code linked in): created from a scenario, run, driven by a script, saved,
// unloaded, and loaded again from the save.
#include <gtest/gtest.h>

#include <string>

#include "cockpit/vessel_cockpit.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "testing/test_host.h"

namespace {

// 01:00 local time at the Kennedy pads: night.
const char* const kSiteScenario =
    "BEGIN_ENVIRONMENT\n  MJD 51544.25\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  VESSEL VAB\nEND_FOCUS\n"
    "BEGIN_VESSELS\n"
    "VAB:Orvex_VAB\n  STATUS Landed Earth\n  POS -80.6509 28.5862\n  HEADING 0\nEND\n"
    "Lights1:Orvex_Xenon_Lights\n  STATUS Landed Earth\n  POS -80.6050 28.6070\n  HEADING 30\nEND\n"
    "END_VESSELS\n";

TEST(XenonVABModuleTest, HostLoadsBothModulesRunsThemAndUnloadsThem) {
    std::string saved;
    {
        orvex::testing::TestHost t;
        ASSERT_TRUE(t.load(kSiteScenario)) << t.log().back();
        ASSERT_NE(t.host().findModule("Orvex_VAB"), nullptr);
        ASSERT_NE(t.host().findModule("Orvex_Xenon_Lights"), nullptr);
        EXPECT_EQ(t.host().unknownLines(), 0);
        t.runFor(1.0);

        // By night the trailer's two spotlights shine, aimed ahead with no orbiter about.
        const auto& lights = t.host().vesselByName("Lights1")->cockpit->lights;
        ASSERT_EQ(lights.size(), 2u);
        for (const auto& le : lights) {
            EXPECT_TRUE(le->IsActive());
            EXPECT_EQ(le->GetDirection(), _V(0, 0, 1));
        }

        ASSERT_TRUE(t.runScript(R"(
            local v = vessel.get_interface("VAB")
            assert(v:get_classname() == "Orvex_VAB")
            assert(v:OpenVLCDoor(1, 1) == false)
            local n, state, pos = v:GetVLCDoorPos(2)
            assert(n == 0 and state == "stopped" and pos == 0)
            assert(not pcall(v.GetVLCDoorPos, v, {}))
            assert(vessel.get_interface("Lights1").OpenVLCDoor == nil)
        )")) << t.scriptError();

        saved = t.save();
        t.host().deleteVessel(*t.host().vesselByName("Lights1"));
        t.host().deleteVessel(*t.host().vesselByName("VAB"));
        t.step();
        EXPECT_EQ(t.vessel("VAB"), nullptr);
        EXPECT_EQ(t.vessel("Lights1"), nullptr);
    }
    orvex::testing::TestHost again;
    ASSERT_TRUE(again.load(saved)) << again.log().back();
    EXPECT_EQ(again.host().unknownLines(), 0);
    EXPECT_EQ(again.save(), saved);
}

}  // namespace
