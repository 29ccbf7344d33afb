// The launch job of scripts/launch.sh as runner options, for the tests and the benchmark that run it
// (keep it and the script the same).
#pragma once

#include <filesystem>

#include "runner/runner.h"

namespace orvex::testing {

inline runner::RunOptions LaunchJobOptions(const std::filesystem::path& out) {
    runner::RunOptions o;
    o.scenario = "Scenarios/Orvex/LaunchPad.scn";
    o.scriptFile = "Scripts/Orvex/Launch.lua";
    o.limitSeconds = 1500.0;
    o.traceFile = "trace.csv";
    o.outDir = out.string();
    o.quiet = true;
    return o;
}

}  // namespace orvex::testing
