// Wall time per simulated second of the launch, and the whole launch job (scripts/launch.sh) with its
// real-time factor, on one core.
//   BM_LaunchSecond/<T>    one simulated second of the launch scenario from T-0 + T (the stack's seven
//                          vessels with every module as the host loads it); counters as in sim_seconds.h
//   BM_LaunchJob           the whole job: T-9 min to 60 s after major mode 104 (or its --for bound);
//                          counters real_time_factor = simulated / wall seconds, wall_per_sim_s, and
//                          allocs_per_frame over the whole job (its load and output included)
// The orvex_speed_bench binary runs these beside the scene benchmarks (scene_bench.cpp), so the
// flying launch's real-time factor is shown next to the plain vessels' in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/host.h"
#include "orbiter/launch/LaunchJob.h"
#include "runner/runner.h"
#include "sim_seconds.h"
#include "testing/test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStartToLaunch_s = 540.0;  //!< the launch scenario starts at T-9 min

void BM_LaunchSecond(benchmark::State& state) {
    orvex::testing::TestHost t;
    if (!t.host().loadScenarioFile("Scenarios/Orvex/LaunchPad.scn")) {
        state.SkipWithError("the launch scenario does not load");
        return;
    }
    const double from = kStartToLaunch_s + static_cast<double>(state.range(0));
    t.runFor(from);
    orvex::bench::SimulatedSeconds(state, t);
}
// Pad (T-5 min), boosters burning (T+30 s), second stage (T+300 s).
BENCHMARK(BM_LaunchSecond)->Arg(-300)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_LaunchJob(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-launch-bench-" + std::to_string(::getpid()));
    double simulated = 0.0, wall = 0.0, frames = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        const orvex::testing::AllocationScope scope;
        const auto start = std::chrono::steady_clock::now();
        orvex::runner::run(orvex::testing::LaunchJobOptions(dir), out, err, false);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += scope.allocations();
        // The summary's first line: "simulated  <seconds> s in <frames> frames ...".
        const std::string text = out.str();
        const std::size_t at = text.find("simulated  ");
        if (at == std::string::npos) continue;
        std::istringstream summary(text.substr(at + 11));
        double seconds = 0.0, count = 0.0;
        std::string unit, in;
        if (summary >> seconds) simulated += seconds;
        if (summary >> unit >> in >> count) frames += count;
    }
    fs::remove_all(dir);
    state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["real_time_factor"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["wall_per_sim_s"] = simulated > 0.0 ? wall / simulated : 0.0;
    state.counters["allocs_per_frame"] = frames > 0.0 ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_LaunchJob)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
