// The wiring of every vessel class with discrete bundles, as the shipped scenarios make it with the real
// modules: asked for through the host's wiring message after post-creation, as `orvex --audit-wiring`
// asks. No bundle is asked for with two line counts and no port sits beyond its bundle's count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedScenarios.h"
#include "core/host.h"
#include "core/host_vessel.h"
#include "runner/runner.h"
#include "runner/vessel_text.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;

struct WiredVessel {
    const char* scenario;  //!< under Scenarios/Orvex of the data root
    const char* className;
};

const WiredVessel kWired[] = {
    {"LaunchPad.scn", "OrvexVessel"},  // the orbiter on the launch stack
    {"Default.scn", "OrvexVessel"},    // the orbiter alone in orbit
    {"Crawler.scn", "Orvex_CT"},
};

void PrintTo(const WiredVessel& c, std::ostream* os) {
    *os << c.scenario << " " << c.className;
}

std::string ReadScenario(const std::string& file) {
    return orvex::testing::ReadWholeFile(orvex::testing::ShippedScenarioDir() / file);
}

//! The audit's fault lines (conflicting counts, ports beyond a count); one-sided lines are remarks.
std::string Faults(const std::string& report) {
    std::istringstream lines(report);
    std::string faults;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("count conflict:", 0) == 0 || line.rfind("beyond count:", 0) == 0)
            faults += line + "\n";
    return faults;
}

class ShippedWiring : public ::testing::TestWithParam<WiredVessel> {};

TEST_P(ShippedWiring, HasNoConflictingCountAndNoPortBeyondACount) {
    const WiredVessel& c = GetParam();
    const std::string text = ReadScenario(c.scenario);
    ASSERT_FALSE(text.empty()) << c.scenario;
    orvex::testing::TestHost t;
    ASSERT_TRUE(t.load(text)) << c.scenario;
    int audited = 0;
    for (orvex::host::HostVessel* v : t.host().vessels()) {
        if (v->className != c.className) continue;
        const std::string report = orvex::runner::VesselWiringReport(*v);
        ASSERT_EQ(report.rfind("wiring: ", 0), 0u) << v->name << " gives no wiring audit:\n" << report;
        EXPECT_EQ(Faults(report), "") << v->name << " in " << c.scenario << ":\n" << report;
        // A line with ports on it is counted: the audit saw the vessel's parts connect.
        EXPECT_EQ(report.find(" 0 connected ports"), std::string::npos) << report;
        ++audited;
    }
    EXPECT_GT(audited, 0) << "no " << c.className << " in " << c.scenario;
    EXPECT_FALSE(t.logContains("(DiscreteBundleManager::CreateBundle)")) << c.scenario;
    EXPECT_FALSE(t.logContains("(DiscretePort::Connect)")) << c.scenario;
}

std::string CaseName(const ::testing::TestParamInfo<WiredVessel>& info) {
    std::string name = fs::path(info.param.scenario).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedWiring, ::testing::ValuesIn(kWired), CaseName);

TEST(RunnerWiringAudit, PrintsEachWiredVesselsAuditOnlyWhenAsked) {
    std::string error;
    bool help = false;
    const auto parsed = orvex::runner::parseArguments({"run", "x.scn", "--audit-wiring"}, error, help);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->auditWiring);
    EXPECT_NE(std::string(orvex::runner::usageText()).find("--audit-wiring"), std::string::npos);

    const fs::path dir = fs::temp_directory_path() / ("orvex-wiring-" + std::to_string(::getpid()));
    for (bool audit : {true, false}) {
        SCOPED_TRACE(audit);
        fs::remove_all(dir);
        orvex::runner::RunOptions o;
        o.scenario = "Scenarios/Orvex/Crawler.scn";
        o.forSeconds = 0.1;
        o.outDir = dir.string();
        o.quiet = true;
        o.auditWiring = audit;
        std::ostringstream out, err;
        EXPECT_EQ(orvex::runner::run(o, out, err, false), orvex::runner::kOk) << err.str();
        const std::size_t at = out.str().find("Wiring of Crawler (Orvex_CT)\n  wiring: 5 bundles, ");
        EXPECT_EQ(at != std::string::npos, audit) << out.str();
    }
    fs::remove_all(dir);
}

}  // namespace
