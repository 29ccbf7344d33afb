// The orbiter module as the host loads it: a shared library found by the class configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/host.h"
#include "testing/test_host.h"

namespace {

namespace mission {
class Mission;
}
using MissionByName = mission::Mission* (*)(const std::string&);
using GpcStub = bool (*)(int, int, int*);

const char* const kTwoOrbiters =
    "BEGIN_ENVIRONMENT\n  MJD 60462.25\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  VESSEL Atlantis\nEND_FOCUS\n"
    "BEGIN_VESSELS\n"
    "Atlantis:OrvexVessel\n"
    "  MISSION Default\n"
    "  @SUBSYSTEM MTU\n    MET_RUNNING 1\n    MET0 120.5\n    MET1 120.5\n    MET2 120.5\n"
    "    EVENT_TIMER0 300.000000 DOWN STARTED\n    EVENT_TIMER1 0.000000 DOWN STOPPED\n"
    "  @ENDSUBSYSTEM\n"
    "END\n"
    "Discovery:OrvexVessel\n"
    "END\n"
    "END_VESSELS\n";

TEST(OrvexVesselModuleTest, HostLoadsTheModuleRunsTwoOrbitersAndUnloadsIt) {
    orvex::testing::TestHost t;
    ASSERT_TRUE(t.load(kTwoOrbiters));
    ASSERT_NE(t.vessel("Atlantis"), nullptr);
    ASSERT_NE(t.vessel("Discovery"), nullptr);
    EXPECT_STREQ(t.vessel("Atlantis")->GetClassName(), "OrvexVessel");
    EXPECT_EQ(t.logCount("Loading aerodynamic data from file"), 5);  // one InitModule for both
    EXPECT_FALSE(t.logContains("failed."));
    EXPECT_FALSE(t.logContains("ERROR"));
    EXPECT_EQ(t.host().unknownLines(), 0);

    // Other modules reach the mission cache through the exports.
    orvex::host::Module* module = t.host().findModule("OrvexVessel");
    ASSERT_NE(module, nullptr);
    auto getMission = reinterpret_cast<MissionByName>(module->symbol("orvexGetMission"));
    auto gpcRead = reinterpret_cast<GpcStub>(module->symbol("gpcReadValue"));
    ASSERT_NE(getMission, nullptr);
    ASSERT_NE(gpcRead, nullptr);
    ASSERT_NE(module->symbol("gpcSetValue"), nullptr);
    ASSERT_NE(module->symbol("orvexGetDefaultMission"), nullptr);
    // The scenario's mission was loaded by the first orbiter; another module gets the same object.
    const std::size_t mark = t.log().size();
    mission::Mission* m = getMission("Default");
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(getMission("Default"), m);
    EXPECT_EQ(t.logSince(mark),
              std::vector<std::string>(2, "(Mission File Management) Found loaded mission file."));
    int value = 7;
    EXPECT_FALSE(gpcRead(0, 0, &value));

    t.runFor(10.0);
    t.host().deleteVessel(*t.host().vesselByName("Discovery"));
    t.step(5);
    const std::string saved = t.save();
    EXPECT_NE(saved.find("MISSION Default"), std::string::npos) << saved;
    EXPECT_NE(saved.find("EVENT_TIMER0 289.9"), std::string::npos) << saved;  // counted down ~10.1 s
    // Written exactly: the clock sums its frames, a hair off 130.6 s.
    const auto met = saved.find("  MET0 ");
    ASSERT_NE(met, std::string::npos) << saved;
    EXPECT_NEAR(std::strtod(saved.c_str() + met + 7, nullptr), 130.6, 1e-9) << saved;
    EXPECT_EQ(saved.find("Discovery"), std::string::npos) << saved;
}

}  // namespace
