// The crawler driven as a user drives it, through the runner with the shipped scenario and script
// (Scenarios/Orvex/CrawlerToPad.scn, Scripts/Orvex/CrawlerToPad.lua): FWD and crab steering from the
// forward cab, the laser docking display's needle to line the crawler's platform point up under
// LC-39A's, then neutral, the brake and pictures of both cabs' displays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../data/ShippedScenarios.h"
#include "runner/runner.h"

namespace {

namespace fs = std::filesystem;
using orvex::testing::ReadWholeFile;

TEST(CrawlerToPad, TheCabControlsAndTheDockingNeedleBringThePointUnderThePadsAndTheDisplaysArePictured) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-crawler-to-pad-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    orvex::runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/CrawlerToPad.scn";
    o.scriptFile = "Scripts/Orvex/CrawlerToPad.lua";
    o.limitSeconds = 900.0;
    o.traceFile = "trace.csv";
    o.outDir = dir.string();
    o.quiet = true;
    std::ostringstream out, err;
    ASSERT_EQ(orvex::runner::run(o, out, err, false), orvex::runner::kOk) << err.str() << out.str();
    EXPECT_EQ(out.str().find("still waiting"), std::string::npos) << out.str();

    const std::string log = ReadWholeFile(dir / "orvex.log");
    const auto at = log.find("CrawlerToPad: stopped ");
    ASSERT_NE(at, std::string::npos) << log;
    double ahead = NAN, side = NAN, needle = NAN;
    ASSERT_EQ(std::sscanf(log.c_str() + at,
                          "CrawlerToPad: stopped %lf m from the point, %lf m to the side, needle %lf", &ahead,
                          &side, &needle),
              3);
    // Within the pick-up tolerances (5 m on the ground grid) with room to spare; the needle centred on
    // the 1-m range, where 0.1 m moves it by 0.05.
    EXPECT_LT(std::fabs(ahead), 0.5);
    EXPECT_LT(std::fabs(side), 0.05);
    EXPECT_NEAR(needle, 0.5, 0.025);

    // The trace shows the offset coming in from the side it started on.
    std::istringstream trace(ReadWholeFile(dir / "trace.csv"));
    std::string header, row;
    std::getline(trace, header);
    const auto column = [](const std::string& line, std::size_t index) {
        std::istringstream cells(line);
        std::string cell;
        for (std::size_t i = 0; i <= index && std::getline(cells, cell, ','); ++i) {
        }
        return cell.empty() ? NAN : std::stod(cell);
    };
    std::size_t index = 0;
    {
        std::istringstream names(header);
        std::string name;
        while (std::getline(names, name, ',') && name != "lds_offset_m") ++index;
        ASSERT_EQ(name, "lds_offset_m") << header;
    }
    std::vector<double> offsets;
    while (std::getline(trace, row)) offsets.push_back(column(row, index));
    ASSERT_GT(offsets.size(), 100u);
    EXPECT_NEAR(offsets.front(), 0.8, 0.01);
    EXPECT_LT(std::fabs(offsets.back()), 0.05);

    for (const char* cab : {"forward", "rear"})
        for (const char* display : {"speed-gauge-rolling", "speed-rolling", "steering-rolling", "height-gauge-stopped"}) {
            const fs::path png = dir / (std::string(cab) + "-" + display + ".png");
            EXPECT_TRUE(fs::exists(png) && fs::file_size(png) > 0) << png;
        }
    if (!std::getenv("ORVEX_KEEP_RUNDIR")) fs::remove_all(dir);
}

}  // namespace
