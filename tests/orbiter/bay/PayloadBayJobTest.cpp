// The payload-bay job through the runner, as a user runs it: the shipped payload-bay scenario with its
// script opens the doors (latch pairs, then the doors), deploys the radiators, releases the payload
// from the first latch group with panel A6 and berths it again. The same job saved after the release
// and loaded again ends where the unbroken job ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/ShippedScenarios.h"
#include "../LitPixels.h"
#include "../vessel/OrbiterFixture.h"
#include "runner/runner.h"

namespace bay_test {
namespace {

namespace fs = std::filesystem;

using orvex::testing::ReadWholeFile;

//! The lines of a saved scenario that hold the payload bay's state: the door panel's keys, the latch
//! groups' lines and the host's attachment lines.
std::string BayLines(const std::string& scenario) {
    static const char* const kKeys[] = {"CARGODOOR",    "RADIATOR", "RADLATCH", "KUBAND",
                                        "BAYDOORLATCH", "LATCH",    "ATTACHED", "@SUBSYSTEM LATCH"};
    std::istringstream lines(scenario);
    std::string line, out;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        for (const char* key : kKeys)
            if (line.compare(first, std::string(key).size(), key) == 0) {
                out += line.substr(first) + "\n";
                break;
            }
    }
    return out;
}

//! The simulation times of the job's "PayloadBay: <what> at <t> s" log lines, in order.
std::vector<std::string> JobSteps(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> steps;
    while (std::getline(lines, line))
        if (line.rfind("PayloadBay: ", 0) == 0) steps.push_back(line.substr(12, line.find(" at ") - 12));
    return steps;
}

class PayloadBayJobTest : public orbiter_test::OrbiterFixture {
  protected:
    fs::path Out(const std::string& tag) const {
        return fs::temp_directory_path() / ("orvex-bay-job-" + tag + "-" + std::to_string(::getpid()));
    }
    void Run(const std::string& scenario, const std::string& script, const fs::path& out) {
        fs::remove_all(out);
        orvex::runner::RunOptions o;
        o.scenario = scenario;
        o.scriptFile = script;
        o.limitSeconds = 600.0;
        o.outDir = out.string();
        o.quiet = true;
        std::ostringstream summary, err;
        ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk)
            << err.str() << summary.str();
    }
};

TEST_F(PayloadBayJobTest, TheJobOpensTheBayReleasesThePayloadAndBerthsItAgainAlsoAcrossASaveAndLoad) {
    const fs::path whole = Out("whole"), parts = Out("parts");
    ASSERT_NO_FATAL_FAILURE(Run("Scenarios/Orvex/PayloadBay.scn", "Scripts/Orvex/PayloadBay.lua", whole));
    const std::string log = ReadWholeFile(whole / "orvex.log");
    EXPECT_EQ(JobSteps(log), (std::vector<std::string>{"doors open", "radiators deployed", "payload released",
                                                       "payload latched"}));

    // After the release the bay is open, the radiators out, and the payload free of the orbiter.
    const std::string open = ReadWholeFile(whole / "PayloadBayOpen.scn");
    ASSERT_FALSE(open.empty());
    const std::string openBay = BayLines(open);
    for (const char* line : {"CARGODOOR 2 1\n", "RADIATOR 2 1\n", "RADLATCH 2 1\n", "BAYDOORLATCH0 2 1\n"})
        EXPECT_NE(openBay.find(line), std::string::npos) << line << openBay;
    EXPECT_EQ(openBay.find("ATTACHED"), std::string::npos) << openBay;
    const std::string events = ReadWholeFile(whole / "events.txt");
    EXPECT_NE(events.find("CARGODOOR\tOPEN"), std::string::npos) << events;
    EXPECT_NE(events.find("CARGODOOR\tISOPEN"), std::string::npos) << events;
    EXPECT_NE(events.find("RADIATOR\tISOPEN"), std::string::npos) << events;

    // Berthed: the first latch group holds the payload again, on its own point.
    const std::string berthed = BayLines(ReadWholeFile(whole / "PayloadBayBerthed.scn"));
    EXPECT_NE(berthed.find("LATCH0_ATTACHED_PAYLOAD Payload 0\n"), std::string::npos) << berthed;
    EXPECT_NE(berthed.find("ATTACHED 0:5,Atlantis\n"), std::string::npos) << berthed;
    for (int j = 1; j <= 5; ++j)
        EXPECT_GT(orbiter_test::LitPixels(whole / ("a6-latch" + std::to_string(j) + ".png")), 0) << j;

    // The second half on the save of the first ends in the same bay.
    ASSERT_NO_FATAL_FAILURE(
        Run((whole / "PayloadBayOpen.scn").string(), "Scripts/Orvex/PayloadBayBerth.lua", parts));
    EXPECT_EQ(BayLines(ReadWholeFile(parts / "PayloadBayBerthed.scn")), berthed);
    EXPECT_EQ(JobSteps(ReadWholeFile(parts / "orvex.log")), (std::vector<std::string>{"payload latched"}));
    fs::remove_all(whole);
    fs::remove_all(parts);
}

}  // namespace
}  // namespace bay_test
