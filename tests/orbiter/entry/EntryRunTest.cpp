// The entry through the runner, as a user runs it: the shipped entry-interface scenario, the module as
// the host loads it, and the trace, from entry interface to just before the TAEM interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RunTrace.h"
#include "runner/runner.h"

namespace entry_test {
namespace {

TEST(EntryRun, TheEntryJobWritesItsTraceInMajorMode304) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("orvex-entry-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/EntryInterface.scn";
    o.forSeconds = 1480.0;
    o.traceFile = "trace.csv";
    o.traceEvery = 10.0;
    o.outDir = out.string();
    o.quiet = true;
    std::ostringstream summary, err;
    ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk) << err.str() << summary.str();

    const TraceTail trace = ReadTraceTail(out / "trace.csv");
    const std::string& last = trace.last;
    const std::string& header = trace.header;
    EXPECT_EQ(trace.rows, 149);
    EXPECT_NE(last.find(",304,"), std::string::npos) << last;
    EXPECT_EQ(last.find("nan"), std::string::npos) << last;
    // Still in entry, but down near the TAEM interface: low supersonic, about 26 km up.
    const double altitude = Column(header, last, "altitude_m");
    EXPECT_GT(altitude, 20e3) << last;
    EXPECT_LT(altitude, 35e3) << last;
    EXPECT_LT(Column(header, last, "airspeed_m_s"), 1200.0) << last;
}

}  // namespace
}  // namespace entry_test
