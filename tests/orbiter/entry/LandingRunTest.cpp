// The approach job through the runner, as a user runs it: the shipped approach scenario with its script
// (which waits for the orbiter to come to rest on the ground), the trace and HUD pictures at stated
// times of the flight. Bounded to the first 20 s of TAEM (the landing to wheel stop is
// LandingApproachTest's, on the same scenario).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../LitPixels.h"
#include "RunTrace.h"
#include "runner/runner.h"
#include "testing/test_host.h"

namespace entry_test {
namespace {

using orbiter_test::LitPixels;

TEST(LandingRun, TheApproachJobWritesItsTraceAndHUDPictures) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("orvex-landing-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/Approach.scn";
    o.scriptFile = "Scripts/Orvex/Approach.lua";
    o.limitSeconds = 20.0;
    o.traceFile = "trace.csv";
    o.outDir = out.string();
    o.quiet = true;
    // In TAEM: the flight-path box, the guidance diamond toward the cone, the ladder and the scales.
    o.snapshots = {{2.0, "hud", "hud-taem.png"}, {10.0, "hud", "hud-acq.png"}};
    std::ostringstream summary, err;
    ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk) << err.str() << summary.str();

    const TraceTail trace = ReadTraceTail(out / "trace.csv");
    const std::string& last = trace.last;
    EXPECT_EQ(trace.rows, 21);
    EXPECT_NE(last.find(",flight,"), std::string::npos) << last;
    for (const char* png : {"hud-taem.png", "hud-acq.png"}) EXPECT_GT(LitPixels(out / png), 200) << png;
}

}  // namespace
}  // namespace entry_test
