// The jettisoned drag chute in-process: deflation, its drag and the saved inflation.
#include <OrvexChute.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "GroundTestHost.h"
#include "StackCarrier.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

struct ChuteHost {
    ChuteHost() : t(TrappingOptions(0.02)) {
        t.host().registerLinkedModule("OrvexChute", LinkedModule(ovcInit, ovcExit, InitModule, ExitModule));
        t.addClass("Orvex_Chute", "Module = OrvexChute\n");
    }
    OrvexChute* chute() { return t.vesselAs<OrvexChute>("Atlantis-Chute"); }
    TestHost t;
};

//! A chute over the runway, falling fast enough for its drag to show. (Faster, the host's frame
//! steps overshoot: 45 m^2 of drag on 10 kg stop 20 m/s within about one 0.02-s frame.)
std::string ChuteScenario(const std::string& lines = "") {
    return "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
           "BEGIN_VESSELS\n"
           "Atlantis-Chute:Orvex_Chute\n" +
           FlightState(2000.0, 20.0) + lines +
           "END\n"
           "END_VESSELS\n";
}

// A chute let go a few metres above the runway comes to lie on it; without touchdown points of its
// own it fell through the ground.
TEST(ChuteTest, JettisonedChuteComesToLieOnTheGround) {
    ChuteHost h;
    ASSERT_TRUE(
        h.t.load("BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\n"
                 "Atlantis-Chute:Orvex_Chute\n" +
                 FlightState(5.0, 3.0) + "END\nEND_VESSELS\n"));
    OrvexChute& c = *h.chute();
    double lowest = 1e9;
    for (int i = 0; i < 1500; ++i) {
        h.t.step();
        lowest = std::min(lowest, c.GetAltitude());
    }
    // A 10-kg chute meeting the ground at several metres a second sinks in for a moment.
    EXPECT_GT(lowest, -1.0);
    EXPECT_NEAR(c.GetAltitude(), OrvexChute::kGroundClearance, 0.01);
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
}

TEST(ChuteTest, FreshChuteCollapsesIn2Point5sAndItsDragGoesWithIt) {
    ChuteHost h;
    ASSERT_TRUE(h.t.load(ChuteScenario()));
    OrvexChute& c = *h.chute();
    EXPECT_DOUBLE_EQ(c.GetEmptyMass(), 10.0);
    EXPECT_STREQ(oapiMeshName(c.GetMeshTemplate(c.MeshIndex())), "Orvex/parachute");
    EXPECT_DOUBLE_EQ(c.Inflation(), 1.0);
    EXPECT_DOUBLE_EQ(c.GetAnimation(c.InflationAnimation()), 1.0);

    h.t.step();
    const double fullDrag = c.GetDrag();
    EXPECT_GT(fullDrag, 1000.0);
    EXPECT_STREQ(oapiDebugString(), "Chute size: 1.000000");
    h.t.runFor(1.0 - 0.02);
    EXPECT_NEAR(c.Inflation(), 0.6, 1e-9);
    EXPECT_NEAR(c.GetAnimation(c.InflationAnimation()), 0.6, 1e-9);
    h.t.runFor(1.5 - 0.04);
    EXPECT_NEAR(c.Inflation(), 0.016, 1e-9);  // 2.46 s
    h.t.step(3);                              // 2.5 s and a rounding step
    EXPECT_DOUBLE_EQ(c.Inflation(), 0.0);
    EXPECT_DOUBLE_EQ(c.GetAnimation(c.InflationAnimation()), 0.0);
    // Once collapsed it writes no debug line and has no drag of its own.
    oapiDebugString()[0] = '\0';
    h.t.step(5);
    EXPECT_STREQ(oapiDebugString(), "");
    EXPECT_LT(c.GetDrag(), 1e-3 * fullDrag);  // what is left is the small body drag of the packed chute
    EXPECT_DOUBLE_EQ(c.Inflation(), 0.0);
}

TEST(ChuteTest, InflationRoundTripsAndBadValuesAreRefused) {
    struct Case {
        const char* line;
        double inflation;
        bool logs;
    };
    const Case cases[] = {
        {"  CHUTE_INFLATION 0\n", 0.0, false},   {"  chute_inflation 0.35\n", 0.35, false},
        {"  CHUTE_INFLATION 1.7\n", 1.0, false}, {"  CHUTE_INFLATION soft\n", 1.0, true},
        {"  CHUTE_INFLATION nan\n", 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChuteHost h;
        ASSERT_TRUE(h.t.load(ChuteScenario(c.line)));
        EXPECT_DOUBLE_EQ(h.chute()->Inflation(), c.inflation);
        EXPECT_DOUBLE_EQ(h.chute()->GetAnimation(h.chute()->InflationAnimation()), c.inflation);
        EXPECT_EQ(h.t.logContains("bad CHUTE_INFLATION line"), c.logs);
        EXPECT_EQ(h.t.host().unknownLines(), 0);
    }

    // A collapsed chute stays collapsed and writes no debug line.
    std::string saved;
    {
        ChuteHost h;
        ASSERT_TRUE(h.t.load(ChuteScenario("  CHUTE_INFLATION 0\n")));
        oapiDebugString()[0] = '\0';
        h.t.runFor(1.0);
        EXPECT_DOUBLE_EQ(h.chute()->Inflation(), 0.0);
        EXPECT_STREQ(oapiDebugString(), "");
    }
    // Saved half way, the chute goes on from where it was.
    {
        ChuteHost h;
        ASSERT_TRUE(h.t.load(ChuteScenario()));
        h.t.runFor(1.0);
        saved = h.t.save();
        // Written exactly: fifty frames of collapse leave a hair off 0.6.
        const auto at = saved.find("  CHUTE_INFLATION ");
        ASSERT_NE(at, std::string::npos) << saved;
        EXPECT_NEAR(std::strtod(saved.c_str() + at + 18, nullptr), 0.6, 1e-12) << saved;
    }
    ChuteHost again;
    ASSERT_TRUE(again.t.load(saved));
    EXPECT_NEAR(again.chute()->Inflation(), 0.6, 1e-12);
    EXPECT_EQ(again.t.save(), saved);
    again.t.runFor(1.0);
    EXPECT_NEAR(again.chute()->Inflation(), 0.2, 1e-9);
}

}  // namespace
}  // namespace groundtest
