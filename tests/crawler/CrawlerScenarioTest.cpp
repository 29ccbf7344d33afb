// The crawler's scenario lines: every number checked on load, written so that it reads back exactly,
// and subsystem blocks kept from the host's parser.
#include <cmath>
#include <string>
#include <vector>

#include "CrawlerFixture.h"
#include "core/files.h"

namespace crawler_test {
namespace {

class CrawlerScenarioTest : public CrawlerFixture {
  protected:
    //! The saved line of a key ("  KEY ...\n"), or empty.
    std::string SavedLine(const std::string& key) {
        const std::string block = SavedCrawlerBlock();
        const auto at = block.find("\n  " + key + " ");
        if (at == std::string::npos) return {};
        return block.substr(at + 1, block.find('\n', at + 1) - at);
    }
};

// Regression: after the engine read its block, the block's header went on to the host's parser in a
// buffer the block's own (longer) lines had reused: freed memory, and a false "scenario line not
// understood" warning on every reload of a saved crawler.
TEST_F(CrawlerScenarioTest, SubsystemBlockHeaderIsNotHandedToTheHostAfterItsBlock) {
    const std::string longLine = "    ENGINE_POWER 0.25" + std::string(200, ' ') + "\n";
    Crawler* ct = Load(Scenario("  @SUBSYSTEM Engine\n" + longLine +
                                "    ENGINE_STATE 3\n  @ENDSUBSYSTEM\n"
                                "  @SUBSYSTEM Brakes\n    PRESSURE " +
                                std::string(300, '7') + "\n  @ENDSUBSYSTEM\n  VELOCITY 0.1\n"));
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->GetEngine()->GetPower(), 0.25);
    EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::RUNNING);
    EXPECT_EQ(ct->GetSpeed(), 0.1);
    EXPECT_EQ(host->unknownLines(), 0);
    EXPECT_FALSE(test->logContains("unknown scenario line"));

    // A saved crawler reloads without a warning.
    const std::string saved = host->saveScenarioText();
    Start();
    ASSERT_TRUE(host->loadScenarioText(saved));
    EXPECT_EQ(host->unknownLines(), 0);
}

TEST_F(CrawlerScenarioTest, NumbersOutsideTheirRangeAreRefusedWithTheKeysLineAndTheValueKept) {
    struct Case {
        const char* key;
        const char* good;
        std::vector<const char*> bad;
    };
    const Case cases[] = {
        {"VELOCITY", "0.3", {"1e308", "nan", "-inf", "2.5", "-2.01", "0.5 fast", ""}},
        {"TGT_VELOCITY", "0.3", {"-0.1", "inf", "1e9"}},
        {"STEERING_ACTUAL", "0.1 -0.2", {"0.1 nan", "1.5 0", "0.1"}},
        {"STEERING_COMMANDED", "0.1 -0.2", {"-1e9 0", "0 1.01"}},
        {"JACK_HEIGHT", "0.9", {"inf", "-0.1", "1e308", "2.1"}},
        {"ANGLE", "0.01 -0.02", {"1 0", "0 -0.2", "nan nan"}},
        {"TARGET_JACK_INDEX", "1", {"7", "-1", "1e9", "1.5"}},
        {"VIEWPOS", "4", {"7", "-1", "99999999999"}},
        {"STANDALONE", "1", {"2", "-1"}},
        {"GROUND_POS", "0.1 0.2 0.3", {"2 0 0", "0.1 7 0", "0.1 0.2 nan", "0.1 0.2"}},
    };
    for (const Case& c : cases) {
        for (const char* bad : c.bad) {
            const std::string badLine = std::string(c.key) + " " + bad;
            SCOPED_TRACE(badLine);
            Start();
            // Free, so the ground position is the crawler's own and is written as read.
            const std::string free =
                "BEGIN_VESSELS\nCT:Orvex_CT\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 "
                "7668.6\n";
            Crawler* ct = Load(free + "  " + c.key + " " + c.good + "\nEND\nEND_VESSELS\n");
            ASSERT_NE(ct, nullptr);
            const std::string kept = SavedLine(c.key);
            ASSERT_FALSE(kept.empty());
            Start();
            ct = Load(free + "  " + c.key + " " + c.good + "\n  " + badLine + "\nEND\nEND_VESSELS\n");
            EXPECT_TRUE(
                test->logContains("Crawler: bad value ignored: " + badLine + " (" + c.key + " takes "));
            EXPECT_EQ(SavedLine(c.key), kept);
        }
    }
}

TEST_F(CrawlerScenarioTest, EngineValuesOutsideTheirRangeAreRefusedAndKept) {
    Crawler* ct =
        Load(Scenario("  @SUBSYSTEM Engine\n    ENGINE_POWER 0.5\n    ENGINE_POWER 1e308\n"
                      "    ENGINE_POWER nan\n    ENGINE_STATE 3\n    ENGINE_STATE 4\n"
                      "    ENGINE_STATE\n  @ENDSUBSYSTEM\n"));
    EXPECT_EQ(ct->GetEngine()->GetPower(), 0.5);
    EXPECT_EQ(ct->GetEngine()->GetState(), CrawlerEngine::RUNNING);
    EXPECT_TRUE(test->logContains("CrawlerEngine: ENGINE_POWER 1e308 outside -1..1 ignored."));
    EXPECT_TRUE(test->logContains("CrawlerEngine: ENGINE_POWER nan outside -1..1 ignored."));
    EXPECT_TRUE(test->logContains("CrawlerEngine: ENGINE_STATE 4 outside 0..3 ignored."));
    EXPECT_TRUE(test->logContains("CrawlerEngine: ENGINE_STATE outside 0..3 ignored."));
}

TEST_F(CrawlerScenarioTest, SavedNumbersReadBackExactly) {
    // Values a fixed-point format would round (or print as 0.000000).
    const double speed = 0.12345678901234568, jack = 1.7999999999999998, angle = 1e-300;
    const double lat = 0.49899999999999999911, lng = -1.4070000000000000284, hdg = 6.2831853071795;
    const std::string free =
        "BEGIN_VESSELS\nCT:Orvex_CT\n  STATUS Orbiting Earth\n  RPOS 6778000 0 0\n  RVEL 0 0 7668.6\n";
    const std::string lines = "  VELOCITY " + orvex::FormatScenarioNumber(speed) + "\n  JACK_HEIGHT " +
                              orvex::FormatScenarioNumber(jack) + "\n  ANGLE " +
                              orvex::FormatScenarioNumbers({angle, -angle}) + "\n  GROUND_POS " +
                              orvex::FormatScenarioNumbers({lat, lng, hdg}) + "\n  STEERING_ACTUAL " +
                              orvex::FormatScenarioNumbers({1.0 / 3.0, -2.0 / 3.0}) + "\n";
    Load(free + lines + "END\nEND_VESSELS\n");
    const std::string saved = host->saveScenarioText();
    for (const std::string& l : orvex::host::splitLines(saved)) EXPECT_LT(l.size(), 100u) << l;
    Start();
    Crawler* ct = Load(saved);
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->GetSpeed(), speed);
    EXPECT_EQ(ct->GetJackHeight(), jack);
    EXPECT_EQ(ct->GetTruckAngle(0), angle);
    EXPECT_EQ(ct->GetTruckAngle(1), -angle);
    EXPECT_EQ(ct->GetActualSteering(0), 1.0 / 3.0);
    EXPECT_EQ(ct->GetActualSteering(1), -2.0 / 3.0);
    EXPECT_EQ(host->saveScenarioText(), saved);
}

}  // namespace
}  // namespace crawler_test
