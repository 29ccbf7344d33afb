// Every shipped scenario run for ten minutes of simulated time through the runner, as `orvex run`
// makes its runs: the saved scenario, the host log and the trace must stay byte for byte those of
// the committed references. A change meant only to make the code faster or tidier leaves them as
// they are; one that moves them shows the first place they part.
//
// The only text rewritten before comparing is what names this checkout: the module directory, the
// data root and the run directory become <modules>, <data> and <run>. Nothing else varies between
// runs (the runner's wall-clock times go to its summary, which is not compared).
//
// Regenerating the references after a change that is meant to move them:
//   ORVEX_UPDATE_REFERENCE=1 <build>/tests/data/orvex_shipped_run_tests
// writes tests/data/reference/runs/<scenario>/ from this run; review the diff before committing it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedScenarios.h"
#include "core/files.h"
#include "core/host.h"
#include "runner/runner.h"

namespace {

namespace fs = std::filesystem;

struct ShippedRun {
    const char* file;    //!< under Scenarios/Orvex of the data root
    const char* script;  //!< empty, or the script that flies it (under the data root)
};

//! The launch sites stand still without the launch script; with it the countdown and the first
//! minute of flight are in the run.
const ShippedRun kRuns[] = {
    {"Crawler.scn", ""},
    {"Default.scn", ""},
    {"LaunchPad.scn", "Scripts/Orvex/Launch.lua"},
    {"LEO-plain.scn", ""},
    {"Plain.scn", ""},
    {"SLC6.scn", "Scripts/Orvex/Launch.lua"},
    {"CrawlerToPad.scn", "Scripts/Orvex/CrawlerToPad.lua"},
    {"PostInsertion.scn", "Scripts/Orvex/OMS2.lua"},
    {"Rendezvous.scn", "Scripts/Orvex/Rendezvous.lua"},
    {"EntryInterface.scn", ""},
    {"Approach.scn", ""},
    {"Docking.scn", "Scripts/Orvex/Docking.lua"},
    {"PayloadBay.scn", "Scripts/Orvex/PayloadBay.lua"},
    {"CockpitPanels.scn", ""},
    {"BoomSensor.scn", ""},
};

void PrintTo(const ShippedRun& c, std::ostream* os) {
    *os << c.file;
}

//! [s] simulated time of each run.
constexpr double kRun_s = 600.0;

const char* const kCompared[] = {"saved.scn", "orvex.log", "trace.csv"};

std::string Stem(const ShippedRun& c) {
    return fs::path(c.file).stem().string();
}

fs::path ReferenceDir(const ShippedRun& c) {
    return fs::path(ORVEX_REFERENCE_DIR) / "runs" / Stem(c);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

//! The text with the paths of this checkout and run named by placeholders, longest first so a
//! directory inside another is not cut in two.
std::string WithoutPaths(std::string text, const fs::path& runDir) {
    std::vector<std::pair<std::string, std::string>> paths = {
        {orvex::host::Host::defaultModuleDir().lexically_normal().string(), "<modules>"},
        {orvex::host::Host::defaultDataRoot().lexically_normal().string(), "<data>"},
        {runDir.lexically_normal().string(), "<run>"},
    };
    for (auto& [path, name] : paths)
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::sort(paths.begin(), paths.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [path, name] : paths) ReplaceAll(text, path, name);
    return text;
}

//! Empty when the texts are equal, else where they part: the first differing line with a few lines
//! of context on each side, and how many lines differ in all.
std::string Difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const std::vector<std::string> a = orvex::host::splitLines(expected), b = orvex::host::splitLines(actual);
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) ++differing;
    constexpr std::size_t kContext = 3;
    std::ostringstream s;
    s << "first difference at line " << first + 1 << " (" << differing << " of " << a.size()
      << " reference lines differ; the run has " << b.size() << ")\n";
    const std::size_t from = first > kContext ? first - kContext : 0;
    for (std::size_t i = from; i < first; ++i) s << "    " << a[i] << "\n";
    for (std::size_t i = first; i < std::min(a.size(), first + kContext + 1); ++i)
        s << "  - " << a[i] << "\n";
    for (std::size_t i = first; i < std::min(b.size(), first + kContext + 1); ++i)
        s << "  + " << b[i] << "\n";
    return s.str();
}

struct RunResult {
    bool finished = false;  //!< the run returned (no crash, no signal)
    int exitCode = -1;
};

//! The run in a child process, as `orvex run` makes it: a module keeps process-wide state from one
//! run to the next (the mission loaded into shared memory), so runs in one process are not alike.
RunResult RunInItsOwnProcess(const orvex::runner::RunOptions& o) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = ::fork();
    if (child == 0) {
        std::ostringstream out, err;
        const int code = orvex::runner::run(o, out, err, false);
        if (!err.str().empty()) std::fprintf(stderr, "%s", err.str().c_str());
        std::fflush(nullptr);
        ::_exit(code);
    }
    RunResult r;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return r;
    r.finished = WIFEXITED(status);
    r.exitCode = r.finished ? WEXITSTATUS(status) : -1;
    return r;
}

class ShippedRunReference : public ::testing::TestWithParam<ShippedRun> {};

TEST_P(ShippedRunReference, SaveLogAndTraceAfterTenMinutesMatchTheReference) {
    const ShippedRun& c = GetParam();
    const fs::path runDir =
        fs::temp_directory_path() / ("orvex-shipped-run-" + Stem(c) + "-" + std::to_string(::getpid()));
    fs::remove_all(runDir);

    orvex::runner::RunOptions o;
    o.scenario = std::string("Scenarios/Orvex/") + c.file;
    if (*c.script != '\0') {
        o.scriptFile = c.script;
        o.limitSeconds = kRun_s;
    } else {
        o.forSeconds = kRun_s;
    }
    o.traceFile = "trace.csv";
    o.outDir = runDir.string();
    o.quiet = true;
    const RunResult result = RunInItsOwnProcess(o);
    ASSERT_TRUE(result.finished) << c.file << ": the run did not end normally";
    // The launch script is still waiting for orbit when the run ends; that ends a run as failed
    // without touching what it wrote.
    if (*c.script == '\0') {
        EXPECT_EQ(result.exitCode, orvex::runner::kOk) << c.file;
    }

    const bool update = std::getenv("ORVEX_UPDATE_REFERENCE") != nullptr;
    for (const char* file : kCompared) {
        const fs::path produced = runDir / file;
        ASSERT_TRUE(fs::exists(produced)) << c.file << ": the run wrote no " << file;
        const std::string actual = WithoutPaths(orvex::testing::ReadWholeFile(produced), runDir);
        const fs::path reference = ReferenceDir(c) / file;
        if (update) {
            fs::create_directories(reference.parent_path());
            std::ofstream(reference, std::ios::binary) << actual;
            continue;
        }
        ASSERT_TRUE(fs::exists(reference))
            << "no reference " << reference << " (ORVEX_UPDATE_REFERENCE=1 writes it from this run)";
        const std::string expected = orvex::testing::ReadWholeFile(reference);
        const std::string difference = Difference(expected, actual);
        EXPECT_TRUE(difference.empty()) << c.file << ": " << file << " is not the reference " << reference
                                        << " (rerun with ORVEX_UPDATE_REFERENCE=1 when that is meant):\n"
                                        << difference;
    }
    if (!std::getenv("ORVEX_KEEP_RUNDIR")) fs::remove_all(runDir);
    if (update) GTEST_SKIP() << "wrote " << ReferenceDir(c);
}

std::string CaseName(const ::testing::TestParamInfo<ShippedRun>& info) {
    return orvex::testing::ScenarioTestName(info.param.file);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedRunReference, ::testing::ValuesIn(kRuns), CaseName);

TEST(ShippedRuns, EveryShippedScenarioHasAReferenceRun) {
    std::set<std::string> listed;
    for (const ShippedRun& c : kRuns) listed.insert(c.file);
    EXPECT_EQ(orvex::testing::ShippedScenarioFiles(), listed);
}

}  // namespace
