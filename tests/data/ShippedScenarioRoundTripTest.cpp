// Every shipped scenario, with the real modules as the host loads them: saved at time 0 and after a
// few seconds of running, each save loads into a fresh host and saves again to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedScenarios.h"
#include "core/files.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;
using orvex::testing::ReadWholeFile;

struct ShippedScenario {
    const char* file;  //!< under Scenarios/Orvex of the data root
    //! Empty, or a fault of another part that breaks this scenario's round trip today, with its owner.
    //! Such a case is reported as skipped with the difference, and fails once the fault is gone.
    const char* knownFault;
};

const ShippedScenario kShipped[] = {
    {"Crawler.scn", ""},    {"Default.scn", ""},       {"LaunchPad.scn", ""},    {"LEO-plain.scn", ""},
    {"Plain.scn", ""},      {"SLC6.scn", ""},          {"Rendezvous.scn", ""},   {"EntryInterface.scn", ""},
    {"Approach.scn", ""},   {"PostInsertion.scn", ""}, {"CrawlerToPad.scn", ""}, {"Docking.scn", ""},
    {"PayloadBay.scn", ""}, {"CockpitPanels.scn", ""}, {"BoomSensor.scn", ""},
};

void PrintTo(const ShippedScenario& c, std::ostream* os) {
    *os << c.file;
}

//! [s] how long each scenario runs before its second save.
constexpr double kRun_s = 3.0;

const fs::path& ScenarioDir() {
    static const fs::path dir = [] {
        orvex::testing::TestHost t;
        return t.host().dataRoot() / "Scenarios" / "Orvex";
    }();
    return dir;
}

//! Empty when the texts are equal, else the first line where they part.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const std::vector<std::string> a = orvex::host::splitLines(expected), b = orvex::host::splitLines(actual);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::ostringstream s;
    s << "line " << i + 1 << ": saved \"" << (i < a.size() ? a[i] : "<end>") << "\", saved again \""
      << (i < b.size() ? b[i] : "<end>") << "\"";
    return s.str();
}

struct Saves {
    std::string atStart, afterRun;
};

//! Loads the scenario and saves it at time 0 and after kRun_s; empty texts when it does not load.
Saves SaveShipped(const std::string& scenario) {
    orvex::testing::TestHostOptions options;
    options.trapFloatingPoint = true;
    orvex::testing::TestHost t(options);
    if (!t.load(scenario)) return {};
    Saves s;
    s.atStart = t.save();
    t.runFor(kRun_s);
    s.afterRun = t.save();
    return s;
}

//! What a fresh host saves right after loading the text; "" when it does not load.
std::string SaveAgain(const std::string& saved) {
    orvex::testing::TestHost t;
    if (!t.load(saved)) return {};
    return t.save();
}

class ShippedScenarioRoundTrip : public ::testing::TestWithParam<ShippedScenario> {};

TEST_P(ShippedScenarioRoundTrip, SavedAtTimeZeroAndAfterRunningLoadsAndSavesTheSame) {
    const ShippedScenario& c = GetParam();
    const std::string text = ReadWholeFile(ScenarioDir() / c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    const Saves saves = SaveShipped(text);
    ASSERT_FALSE(saves.atStart.empty()) << c.file << " does not load or save";
    ASSERT_FALSE(saves.afterRun.empty()) << c.file << " does not save after " << kRun_s << " s";

    std::string faults;
    for (const auto& [when, saved] :
         {std::pair{"at time 0", &saves.atStart}, std::pair{"after the run", &saves.afterRun}}) {
        const std::string again = SaveAgain(*saved);
        const std::string difference =
            again.empty() ? "the save does not load" : FirstDifference(*saved, again);
        if (difference.empty()) continue;
        faults += std::string("saved ") + when + ", " + difference + "\n";
    }
    if (*c.knownFault != '\0') {
        if (!faults.empty()) GTEST_SKIP() << "known fault: " << c.knownFault << "\n" << faults;
        ADD_FAILURE() << c.file << " round-trips now; clear its known fault (" << c.knownFault << ")";
        return;
    }
    EXPECT_TRUE(faults.empty()) << c.file << "\n" << faults;
}

std::string CaseName(const ::testing::TestParamInfo<ShippedScenario>& info) {
    return orvex::testing::ScenarioTestName(info.param.file);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedScenarioRoundTrip, ::testing::ValuesIn(kShipped), CaseName);

TEST(ShippedScenarios, EveryShippedScenarioIsInTheRoundTripTable) {
    std::set<std::string> listed;
    for (const ShippedScenario& c : kShipped) listed.insert(c.file);
    EXPECT_EQ(orvex::testing::ShippedScenarioFiles(), listed);
}

}  // namespace
