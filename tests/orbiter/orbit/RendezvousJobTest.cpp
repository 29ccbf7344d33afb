// The rendezvous job through the runner, as a user runs it: the shipped scenario and its script, with
// the orbiter module loaded from the module directory. The run's saved scenario holds the targeted
// burn in the OMS burn software's block and the entries on the ORBIT TGT page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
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

//! The lines of one software block of a saved scenario, without its begin and end lines.
std::string SoftwareBlock(const std::string& saved, const std::string& name) {
    const std::string begin = "@BEGINSOFTWARE " + name + "\n";
    const auto at = saved.find(begin);
    if (at == std::string::npos) return {};
    const auto end = saved.find("@ENDSOFTWARE", at);
    return saved.substr(at + begin.size(), end - at - begin.size());
}

TEST(RendezvousJob, TheRunnerFliesTheCrewsTargetingIntoTheBurnSoftware) {
    const fs::path out = fs::temp_directory_path() / ("orvex-rendezvous-" + std::to_string(::getpid()));
    fs::remove_all(out);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/Rendezvous.scn";
    o.scriptFile = "Scripts/Orvex/Rendezvous.lua";
    o.limitSeconds = 60.0;
    o.outDir = out.string();
    o.quiet = true;
    std::ostringstream summary, errors;
    ASSERT_EQ(orvex::runner::run(o, summary, errors, false), orvex::runner::kOk) << errors.str();

    const std::string log = ReadWholeFile(out / "orvex.log");
    EXPECT_NE(log.find("Rendezvous job: COMPUTE T1 for T1 000/00:11:00"), std::string::npos);
    EXPECT_EQ(log.find("COMPUTE T1 refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("Targeting failed"), std::string::npos) << log;

    const std::string saved = ReadWholeFile(out / "saved.scn");
    EXPECT_NE(saved.find("  OPS 202\n"), std::string::npos);
    const std::string tgt = SoftwareBlock(saved, "OrbitTgtSoftware");
    EXPECT_NE(tgt.find("TIG_T1 0 0 11 0.0\n"), std::string::npos) << tgt;
    EXPECT_NE(tgt.find("DT 35\n"), std::string::npos) << tgt;
    EXPECT_NE(tgt.find("RELPOS_T2 -1.5 0 1\n"), std::string::npos) << tgt;
    const std::string oms = SoftwareBlock(saved, "OMSBurnSoftware");
    EXPECT_NE(oms.find("TIG 0 0 11 0.0\n"), std::string::npos) << oms;
    // A PEG 7 burn of tens of ft/s, mostly along and into the orbit (raise and catch up).
    double vx = 0, vy = 0, vz = 0;
    const auto peg7 = oms.find("PEG7 ");
    ASSERT_NE(peg7, std::string::npos) << oms;
    ASSERT_EQ(std::sscanf(oms.c_str() + peg7, "PEG7 %lf %lf %lf", &vx, &vy, &vz), 3);
    EXPECT_GT(std::sqrt(vx * vx + vy * vy + vz * vz), 5.0);
    EXPECT_LT(std::sqrt(vx * vx + vy * vy + vz * vz), 100.0);
    EXPECT_LT(std::fabs(vy), 5.0) << "the target flies in the orbiter's plane";
    fs::remove_all(out);
}

}  // namespace
