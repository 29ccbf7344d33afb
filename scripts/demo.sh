#!/usr/bin/env bash
# Installs what is missing, builds Orvex and runs the default scenario headless.
# The saved scenario, the host log and a trace of the orbiter are written to run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
./build/host/runner/orvex run Scenarios/Orvex/Default.scn --for 60 --out run --trace trace.csv "$@"
