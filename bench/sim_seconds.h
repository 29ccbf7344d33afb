// One simulated second per benchmark iteration, with the counters every scene benchmark reports:
//   wall_per_sim_s    wall seconds per simulated second (the iteration time, as a counter)
//   real_time_factor  simulated seconds per wall second (its inverse)
//   allocs_per_frame  heap allocations per frame, modules included (the executable links
//                     orvex_alloc_counter, whose operator new counts them)
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/host.h"
#include "testing/alloc_counter.h"
#include "testing/test_host.h"

namespace orvex::bench {

constexpr int kFramesPerSecond = 50;  //!< at the runner's default frame of 0.02 s

//! Steps t one simulated second per iteration and sets the counters above.
inline void SimulatedSeconds(benchmark::State& state, testing::TestHost& t) {
    std::uint64_t allocations = 0, frames = 0;
    double wall = 0.0, simulated = 0.0;
    for (auto _ : state) {
        const double from = t.host().simT();
        const testing::AllocationScope scope;
        const auto start = std::chrono::steady_clock::now();
        t.step(kFramesPerSecond);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += scope.allocations();
        frames += kFramesPerSecond;
        simulated += t.host().simT() - from;
        if (t.host().runFailed()) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["wall_per_sim_s"] = simulated > 0.0 ? wall / simulated : 0.0;
    state.counters["real_time_factor"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

//! The text of a scenario file of the benchmarks' own (bench/data); empty when it cannot be read.
inline std::string BenchScenario(const std::string& name) {
    std::ifstream in(std::string(ORVEX_BENCH_DATA_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace orvex::bench
