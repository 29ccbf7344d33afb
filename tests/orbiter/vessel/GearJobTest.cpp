// The gear job through the runner, as a user runs it: the shipped approach scenario with the gear script,
// which lowers the gear with the keys and swings out the air data probes with their levers from the
// commander's seat, takes a HUD picture and saves. The save, loaded again, shows the gear and probes at
// the end of their animations from the first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LitPixels.h"
#include "OrbiterFixture.h"
#include "cockpit/vessel_cockpit.h"
#include "runner/runner.h"

namespace orbiter_test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

//! The numbers after "KEY " on the line of that key; empty when there is none.
std::vector<double> KeyNumbers(const std::string& scenario, const std::string& key) {
    std::istringstream lines(scenario);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != key) continue;
        std::vector<double> numbers;
        double n = 0;
        while (words >> n) numbers.push_back(n);
        return numbers;
    }
    return {};
}

class GearJobTest : public OrbiterFixture {};

TEST_F(GearJobTest, TheGearJobLowersTheGearDeploysTheProbesAndTheSaveKeepsThem) {
    const fs::path out = fs::temp_directory_path() / ("orvex-gear-job-" + std::to_string(::getpid()));
    fs::remove_all(out);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/Approach.scn";
    o.scriptFile = "Scripts/Orvex/GearDown.lua";
    o.limitSeconds = 60.0;
    o.outDir = out.string();
    o.quiet = true;
    std::ostringstream summary, err;
    ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk) << err.str() << summary.str();

    const std::string saved = ReadText(out / "GearDown.scn");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(KeyNumbers(saved, "GEAR"), (std::vector<double>{2, 1}));  // open, fully down
    for (const char* probe : {"LEFT_AIRDATAPROBE", "RIGHT_AIRDATAPROBE"})
        EXPECT_EQ(KeyNumbers(saved, probe), (std::vector<double>{0, 0, 1})) << probe;  // deployed, out
    EXPECT_GT(LitPixels(out / "hud-commander.png"), 200);
    const std::string animationLog = ReadText(out / "OrvexAnimation.log");
    EXPECT_EQ(animationLog.rfind("ANIMATION LOG\n", 0), 0u);
    EXPECT_NE(animationLog.find("\nanim_gear\t"), std::string::npos);
    EXPECT_NE(animationLog.find("\nanim_adpl\t"), std::string::npos);

    // The saved run, loaded again: before its first frame the animations already show it.
    host->loadScenarioText(saved);
    Atlantis* sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    const auto& animations = host->vesselByName("Atlantis")->cockpit->animations;
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    EXPECT_EQ(animations.get(ids.gear), 1.0);
    test->step();
    EXPECT_EQ(animations.get(ids.gear), 1.0);
    EXPECT_EQ(animations.get(ids.airDataProbe[0]), 1.0);
    EXPECT_EQ(animations.get(ids.airDataProbe[1]), 1.0);
    fs::remove_all(out);
}

}  // namespace
}  // namespace orbiter_test
