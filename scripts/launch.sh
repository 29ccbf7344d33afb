#!/usr/bin/env bash
# Installs what is missing, builds Orvex and flies the launch: the stack on LC-39A from T-9 min to
# 60 s after the orbiter enters major mode 104, headless. It prints the flight's timeline and the
# state at main-engine cut-off beside the mission's targets, and writes into run/launch/ the saved
# scenario, the host log, the trace (trace.csv) and a plot of it (launch.png).
# Extra arguments go to the runner (orvex --help), e.g. --out DIR or --echo-log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
out=run/launch
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  [ "${args[i]}" = "--out" ] && [ $((i + 1)) -lt ${#args[@]} ] && out=${args[i + 1]}
done
# --limit bounds a flight that never reaches major mode 104 (T-9 min .. T+16 min).
./build/host/runner/orvex run Scenarios/Orvex/LaunchPad.scn --script Scripts/Orvex/Launch.lua --limit 1500 \
  --out run/launch --trace trace.csv "$@"
gnuplot -e "trace='${out}/trace.csv'; output='${out}/launch.png'" scripts/launch-plot.gp
echo "plot       ${out}/launch.png"
