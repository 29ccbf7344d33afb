// The platform module as the host loads it from the module directory (no platform code linked in):
// created from a scenario, reached through its interface from this program, saved and unloaded.
#include <gtest/gtest.h>
#include <interop/Lookup.h>

#include <string>

#include "core/host.h"
#include "testing/test_host.h"

namespace {

const char* const kPlatformScenario =
    "BEGIN_ENVIRONMENT\n  MJD 51544.75\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  VESSEL MLP1\nEND_FOCUS\n"
    "BEGIN_VESSELS\n"
    "MLP1:Orvex_MLP\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\n  T0_UMB 4 0.25\nEND\n"
    "Crate:Orvex_Crate\n  STATUS Landed Earth\n  POS -80.6050 28.6083\n  HEADING 0\nEND\n"
    "END_VESSELS\n";

TEST(OrvexMLPModuleTest, HostLoadsThePlatformRunsItAndUnloadsIt) {
    std::string saved;
    {
        orvex::testing::TestHost t;
        ASSERT_TRUE(t.load(kPlatformScenario)) << t.log().back();
        ASSERT_NE(t.host().findModule("Orvex_MLP"), nullptr);
        VESSEL* v = t.vessel("MLP1");
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->GetClassName(), "Orvex_MLP");
        EXPECT_EQ(t.host().unknownLines(), 0);

        // Another module's view: the class name, then the interface.
        IOrvexMLP* platform = interop::AsLaunchPlatform(v);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(interop::AsLaunchPlatform(t.vessel("Crate")), nullptr);
        EXPECT_EQ(interop::AsLaunchTower(v), nullptr);
        platform->OnGPCStart();
        platform->ActivateSparks();
        platform->OnT0();
        t.runFor(2.0);
        ASSERT_EQ(t.host().recordedEvents().size(), 1u);
        EXPECT_EQ(t.host().recordedEvents()[0].type, "MLPGSE");
        EXPECT_EQ(t.host().recordedEvents()[0].event, "GPC START COMMAND");
        EXPECT_TRUE(t.logContains("MLP::OnT0() called"));
        saved = t.save();
        EXPECT_NE(saved.find("T0_UMB 2 1"), std::string::npos) << saved;
        t.host().deleteVessel(*t.host().vesselByName("MLP1"));
        t.step();
        EXPECT_EQ(t.vessel("MLP1"), nullptr);
    }
    orvex::testing::TestHost again;
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.save(), saved);
}

}  // namespace
