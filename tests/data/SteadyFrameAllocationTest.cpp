// A steady frame allocates nothing: once a shipped scenario has run past its first frames (where
// vessels settle, meshes come in and buffers reach their size), a frame in which nothing is created,
// loaded or saved must not touch the heap. Each frame that does is listed with its count.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "ShippedScenarios.h"
#include "testing/alloc_counter.h"
#include "testing/test_host.h"

namespace {

//! [s] run before counting: long enough for every first-frame and first-second job to be done.
constexpr double kSettle_s = 5.0;
//! [s] the launch scenario from its start to 30 s after lift-off (boosters burning, guidance flying).
constexpr double kFlyingLaunch_s = 540.0 + 30.0;

struct SteadyCase {
    const char* file;          //!< under Scenarios/Orvex of the data root
    const char* extraVessels;  //!< vessel blocks added to the file's
    const char* what;
    double settle_s = kSettle_s;  //!< [s] run before counting
    const char* name = "";        //!< test-name suffix that tells cases of one file apart
};

//! The rest of the launch complex beside the stack on pad A: every ground vessel class standing.
const char kRestOfTheComplex[] = R"(LC39B:Orvex_Pad1985
  STATUS Landed Earth
  POS -80.6208 28.6272
  HEADING 0
END
Crawler:Orvex_CT
  STATUS Landed Earth
  POS -80.6214 28.5830
  HEADING 0
  VELOCITY 0
  TGT_VELOCITY 0
  JACK_HEIGHT 0.4
END
VAB:Orvex_VAB
  STATUS Landed Earth
  POS -80.6509 28.5862
  HEADING 0
END
Lights1:Orvex_Xenon_Lights
  STATUS Landed Earth
  POS -80.6060 28.6060
  HEADING 0
END
Lights2:Orvex_Xenon_Lights
  STATUS Landed Earth
  POS -80.6035 28.6110
  HEADING 180
END
)";

const SteadyCase kSteady[] = {
    {"LaunchPad.scn", "", "the launch stack standing on the pad"},
    {"LaunchPad.scn", kRestOfTheComplex, "the launch complex standing"},
    {"Crawler.scn", "", "the crawler standing"},
    {"Default.scn", "", "the orbiter in orbit"},
    {"LaunchPad.scn", "", "the launch stack flying", kFlyingLaunch_s, "Flying"},
};

void PrintTo(const SteadyCase& c, std::ostream* os) {
    *os << c.what;
}

//! Frames counted: half a minute, so work done once a second or every few seconds is in them too.
constexpr int kFrames = 1500;

class SteadyFrameAllocation : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyFrameAllocation, SteadyFramesMakeNoHeapAllocation) {
    const SteadyCase& c = GetParam();
    orvex::testing::TestHost t;
    std::string text = orvex::testing::ReadWholeFile(orvex::testing::ShippedScenarioDir() / c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    const std::size_t end = text.find("END_VESSELS");
    ASSERT_NE(end, std::string::npos) << c.file;
    text.insert(end, c.extraVessels);
    ASSERT_TRUE(t.load(text)) << c.file;
    t.runFor(c.settle_s);

    std::ostringstream allocating;
    std::uint64_t total = 0;
    int frames = 0, counted = 0;
    orvex::testing::AllocationScope frame;
    for (int i = 0; i < kFrames; ++i) {
        const std::size_t logged = t.log().size();
        frame.restart();
        t.step();
        const std::uint64_t n = frame.allocations();
        // The host keeps its log in memory: a frame that writes a line (the orbiter's state vector
        // every few seconds) stores it, which is output, not frame work.
        if (t.log().size() != logged) continue;
        ++counted;
        if (n == 0) continue;
        total += n;
        if (++frames <= 10) allocating << "  frame at t=" << t.host().simT() << " s: " << n << "\n";
    }
    EXPECT_GT(counted, kFrames / 2) << c.what << ": most frames write to the log, so few were counted";
    EXPECT_EQ(total, 0u) << c.what << " (" << c.file << "): " << total << " heap allocations in " << frames
                         << " of " << counted << " steady frames\n"
                         << allocating.str();
}

std::string CaseName(const ::testing::TestParamInfo<SteadyCase>& info) {
    std::string name = orvex::testing::ScenarioTestName(info.param.file);
    if (*info.param.extraVessels != '\0') name += "WithTheRestOfTheComplex";
    return name + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SteadyFrameAllocation, ::testing::ValuesIn(kSteady), CaseName);

// The counter itself: an allocation in the scope counts, one before it does not, a release does not.
TEST(AllocationScope, CountsTheAllocationsMadeWhileItLives) {
    // Through volatile pointers, so the compiler cannot drop a new and delete pair.
    int* volatile before = new int(1);
    orvex::testing::AllocationScope scope;
    EXPECT_EQ(scope.allocations(), 0u);
    std::string* volatile inside = new std::string(64, 'x');
    EXPECT_EQ(scope.allocations(), 2u) << "the string and its characters";
    scope.restart();
    EXPECT_EQ(scope.allocations(), 0u);
    delete inside;
    delete before;
    EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
