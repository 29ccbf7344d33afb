// The docking job through the runner, as a user runs it: the shipped scenario and its script, with the
// orbiter module loaded from the module directory. The crew's clicks on panel A7A3/A8A3 run the ring
// out, the target is captured, and the ring draws it in; a run saved part-way and loaded again ends
// docked the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "../../data/ShippedScenarios.h"
#include "runner/runner.h"

namespace {

namespace fs = std::filesystem;
using orvex::testing::ReadWholeFile;

//! The lines of a vessel's block in a saved scenario.
std::string VesselBlock(const std::string& saved, const std::string& header) {
    const auto at = saved.find(header + "\n");
    if (at == std::string::npos) return {};
    return saved.substr(at, saved.find("\nEND\n", at) - at);
}

class DockingJob : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const fs::path& d : dirs_) fs::remove_all(d);
    }
    //! Runs the scenario with the docking script; the run directory.
    fs::path Run(const std::string& scenario, double limit_s, const std::string& tag) {
        const fs::path out = fs::temp_directory_path() / ("orvex-docking-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(out);
        dirs_.push_back(out);
        orvex::runner::RunOptions o;
        o.scenario = scenario;
        o.scriptFile = "Scripts/Orvex/Docking.lua";
        o.limitSeconds = limit_s;
        o.outDir = out.string();
        o.quiet = true;
        std::ostringstream summary, errors;
        EXPECT_EQ(orvex::runner::run(o, summary, errors, false), orvex::runner::kOk) << errors.str();
        return out;
    }
    std::vector<fs::path> dirs_;
};

TEST_F(DockingJob, TheCrewRunsTheRingOutCapturesTheTargetAndDrawsItIn) {
    const fs::path out = Run("Scenarios/Orvex/Docking.scn", 700.0, "full");
    const std::string log = ReadWholeFile(out / "orvex.log");
    EXPECT_NE(log.find("(ODS) Captured Target on the docking ring."), std::string::npos) << log;
    EXPECT_NE(log.find("Docking: the target is docked on the stowed ring"), std::string::npos) << log;
    const std::string saved = ReadWholeFile(out / "saved.scn");
    EXPECT_NE(VesselBlock(saved, "Target:Orvex_DockingTarget").find("ATTACHED 0:4,Atlantis"), std::string::npos);
    EXPECT_NE(VesselBlock(saved, "Atlantis:OrvexVessel").find("RING_STATE 1 0\n"), std::string::npos);
}

TEST_F(DockingJob, ARunSavedWhileTheRingDrawsTheTargetInEndsDockedTheSameWay) {
    const std::string full = ReadWholeFile(Run("Scenarios/Orvex/Docking.scn", 700.0, "whole") / "saved.scn");
    // 330 s: captured, the ring on its way in.
    const fs::path first = Run("Scenarios/Orvex/Docking.scn", 330.0, "first");
    const std::string midway = ReadWholeFile(first / "saved.scn");
    ASSERT_NE(VesselBlock(midway, "Target:Orvex_DockingTarget").find("ATTACHED 0:4,Atlantis"), std::string::npos);
    ASSERT_NE(VesselBlock(midway, "Atlantis:OrvexVessel").find("RING_STATE 3 "), std::string::npos) << "closing";
    const fs::path second = Run((first / "saved.scn").string(), 700.0, "second");
    const std::string end = ReadWholeFile(second / "saved.scn");
    EXPECT_NE(ReadWholeFile(second / "orvex.log").find("Docking: the target is docked on the stowed ring"),
              std::string::npos);
    for (const char* block : {"Target:Orvex_DockingTarget"})
        EXPECT_EQ(VesselBlock(end, block), VesselBlock(full, block));
    EXPECT_NE(VesselBlock(end, "Atlantis:OrvexVessel").find("RING_STATE 1 0\n"), std::string::npos);
}

}  // namespace
