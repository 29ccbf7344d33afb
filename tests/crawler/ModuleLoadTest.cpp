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

}  // namespace
