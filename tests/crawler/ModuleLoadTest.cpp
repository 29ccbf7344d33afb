// The crawler module as the host loads it: a shared library named by the class configurations.
#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "testing/test_host.h"

namespace {

TEST(CrawlerModuleTest, HostLoadsTheModuleFromTheCrawlerScenarioDrivesAndSaves) {
    {
        orvex::testing::TestHost t;
        ASSERT_TRUE(t.host().loadScenarioFile("Scenarios/Orvex/Crawler.scn"));
        VESSEL* ct = t.vessel("Crawler");
        ASSERT_NE(ct, nullptr);
        EXPECT_STREQ(ct->GetClassName(), "Orvex_CT");
        EXPECT_EQ(t.host().unknownLines(), 0);
        EXPECT_FALSE(t.logContains("ERROR"));
        EXPECT_FALSE(t.logContains("failed"));
        t.runFor(5.0);
        const std::string saved = t.save();
        EXPECT_NE(saved.find("  JACK_HEIGHT 0.4\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("@SUBSYSTEM Engine"), std::string::npos) << saved;
    }

    // One module for two crawlers of the two classes (one host at a time: the module's surfaces are
    // the current host's).
    orvex::testing::TestHost t2;
    ASSERT_TRUE(t2.load(orvex::testing::scenarioWith({{"CT1", "Orvex_CT_1980"}, {"CT2", "Orvex_CT"}})));
    t2.step(10);
    EXPECT_NE(t2.vessel("CT1"), nullptr);
    EXPECT_NE(t2.vessel("CT2"), nullptr);
    EXPECT_EQ(t2.logCount("Added subsystem Engine."), 2);
}

// Faults found by fuzzing, end to end through the module the host loads: a subsystem block whose lines
// are longer than its header (its header went on to the host in a reused buffer), and numbers no
// crawler can hold (1e308 m/s moved its latitude to 1e302, and the save could not be loaded).
TEST(CrawlerModuleTest, AbsurdNumbersAndLongBlockLinesLoadRunSaveAndReloadCleanly) {
    const std::string scenario =
        "BEGIN_VESSELS\nCT:Orvex_CT\n  STATUS Landed Earth\n  POS -80.62 28.58\n  HEADING 30\n"
        "  VELOCITY 1e308\n  TGT_VELOCITY nan\n  JACK_HEIGHT inf\n  STEERING_ACTUAL 1e300 0\n"
        "  GROUND_POS 1e302 0 0\n  @SUBSYSTEM Engine\n    ENGINE_POWER 0.25" +
        std::string(200, ' ') + "\n    ENGINE_STATE 1e9\n  @ENDSUBSYSTEM\nEND\nEND_VESSELS\n";
    std::string saved;
    {
        orvex::testing::TestHost t;
        ASSERT_TRUE(t.load(scenario));
        EXPECT_EQ(t.host().unknownLines(), 0);
        for (const char* key : {"VELOCITY 1e308", "TGT_VELOCITY nan", "JACK_HEIGHT inf",
                                "STEERING_ACTUAL 1e300 0", "GROUND_POS 1e302 0 0"})
            EXPECT_TRUE(t.logContains(std::string("Crawler: bad value ignored: ") + key)) << key;
        EXPECT_TRUE(t.logContains("ENGINE_STATE 1e9 outside 0..3 ignored."));
        t.runFor(10.0);
        EXPECT_FALSE(t.host().runFailed()) << t.host().runFailure();
        VESSELSTATUS2 st;
        t.vessel("CT")->GetStatusEx(&st);
        EXPECT_NEAR(st.surf_lat, 28.58 * RAD, 1e-6);
        saved = t.save();
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(saved.find("  VELOCITY 0\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("  ENGINE_STATE 0\n"), std::string::npos) << saved;
    }
    orvex::testing::TestHost again;
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.host().unknownLines(), 0);
    EXPECT_FALSE(again.logContains("bad value ignored"));
    EXPECT_EQ(again.save(), saved);
}

}  // namespace
