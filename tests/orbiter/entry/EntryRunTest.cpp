// The entry through the runner, as a user runs it: the shipped entry-interface scenario, the module as
// the host loads it, and the trace. Bounded to the first 300 s, where the jets still fly pitch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/runner.h"

namespace entry_test {
namespace {

TEST(EntryRun, TheEntryJobWritesItsTraceInMajorMode304) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "orvex-entry-run";
    std::filesystem::remove_all(out);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/EntryInterface.scn";
    o.forSeconds = 300.0;
    o.traceFile = "trace.csv";
    o.traceEvery = 10.0;
    o.outDir = out.string();
    o.quiet = true;
    std::ostringstream summary, err;
    ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk) << err.str() << summary.str();

    std::ifstream trace(out / "trace.csv");
    std::string header, line, last;
    std::getline(trace, header);
    int rows = 0;
    while (std::getline(trace, line)) {
        last = line;
        ++rows;
    }
    EXPECT_EQ(rows, 31);
    EXPECT_NE(last.find(",304,"), std::string::npos) << last;
    EXPECT_EQ(last.find("nan"), std::string::npos) << last;
}

}  // namespace
}  // namespace entry_test
