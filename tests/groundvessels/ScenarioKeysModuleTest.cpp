// Every vessel module, as the host loads it, takes its scenario keys only as whole words: a line
// whose first word runs on past a key is no line of that key and goes to the host like any other.
#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

struct Case {
    const char* cls;
    const char* key;    //!< a key of the class
    const char* value;  //!< a value the key would take
};

// A landed vessel: the lines every class needs to stand somewhere.
const char* const kLanded = "  STATUS Landed Earth\n  POS -80.6040720 28.6083850\n  HEADING 0.0\n";

TEST(ScenarioKeysModuleTest, AKeyRunOnByMoreCharactersIsAnotherKey) {
    const Case cases[] = {
        {"Orvex_LSRB", "SECTION_COUNT", "2"},
        {"Orvex_Tank", "EMPTY_MASS", "30000"},
        {"Orvex_Tank", "ET_TEX_NAME", "Burnt"},
        {"Orvex_Chute", "CHUTE_INFLATION", "0.5"},
        {"Orvex_MLP", "T0_UMB", "0 0"},
        {"Orvex_Pad", "RSS", "0 0"},
        {"Orvex_Pad", "GVA", "0 0"},
        {"Orvex_Pad", "SHUTTLE", "Atlantis"},
        {"Orvex_Pad1985", "RBUS", "0 0"},
        {"Orvex_LCC", "LAUNCH_MJD", "51544.5"},
        {"Orvex_LCC", "PAD_NAME", "LC39A"},
        {"Orvex_CT", "VELOCITY", "0"},
        {"Orvex_CT", "@PANEL", "FWD_CAB_CTR"},
        {"OrvexVessel", "PAYLOAD_MASS", "100"},
        {"OrvexVessel", "ODS", ""},
    };
    for (const Case& c : cases) {
        const std::string line = std::string(c.key) + "X " + c.value;
        SCOPED_TRACE(std::string(c.cls) + ": " + line);
        TestHost t;
        ASSERT_TRUE(t.load(std::string("BEGIN_VESSELS\nV:") + c.cls + "\n" + kLanded + "  " + line +
                           "\nEND\nEND_VESSELS\n"))
            << t.log().back();
        EXPECT_EQ(t.host().unknownLines(), 1);
        EXPECT_FALSE(t.logContains(std::string("bad ") + c.key));
        EXPECT_FALSE(t.logContains("Bad value"));
    }
}

}  // namespace
}  // namespace groundtest
