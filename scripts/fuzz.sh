#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, coverage) in build-fuzz/ and runs each for a
# bounded time from the shipped files. A crash, leak, hang, sanitizer report or failed build fails
# the script; crash inputs are written to build-fuzz/artifacts/.
#   scripts/fuzz.sh [TARGET...]        every target when none is named (scenario, class_config,
#                                      mission, aero_tables)
#   FUZZ_SECONDS=60                    time per target (-max_total_time)
#   FUZZ_MAX_LEN=N                     longest input (default per target, above its largest seed)
#   FUZZ_JOBS=N                        build jobs (default: nproc)
#   FUZZ_SEED=N                        libFuzzer's random seed (default 1, so CI runs repeat; 0: random)
#   ORVEX_FUZZ_STRICT=1                also fail on a non-finite number in a save, or a save that
#                                      does not load back to the same text
# Reproduce a finding: build-fuzz/tests/fuzz/orvex_fuzz_<target> build-fuzz/artifacts/<file>; with
# ORVEX_FUZZ_ECHO_LOG=1 the hosts' logs are printed, with ORVEX_FUZZ_TRAP_FP=1 the frames stop at
# the first invalid operation, division by zero or overflow.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh

dir=build-fuzz
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
# -O1 keeps the asserts (no NDEBUG) and runs fast enough to fuzz.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DORVEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DORVEX_BUILD_BENCH=OFF
cmake --build "$dir" -j "$jobs" --target orvex_fuzz

# Seeds are read in place; new inputs go to the corpus directory only (libFuzzer writes to its
# first directory). The run directories of the hosts go to a temporary directory of the build.
declare -A seeds=(
  [scenario]="data/Scenarios/Orvex/*.scn"
  [class_config]="data/Config/Vessels/*.cfg"
  [mission]="data/Missions/Orvex/*.cfg"
  [aero_tables]="data/Config/*.csv"
)
declare -A max_len=([scenario]=4096 [class_config]=2048 [mission]=4096 [aero_tables]=16384)

# Dictionaries from the sources, so they follow the code: the upper-case words a scenario block
# may start with (keys, "@SUBSYSTEM" headers, states) and the host's own scenario words for
# scenarios; the items read from configuration and mission files, with the class and module names.
dicts="$dir/dict"
mkdir -p "$dicts"
{
  grep -rhoE '"@?[A-Z][A-Z0-9_]{2,}"' --include=*.cpp --include=*.h orbiter crawler groundvessels framework host || true
  grep -rhoE '"[A-Za-z_][A-Za-z0-9_]{2,30}"' host/core/scenario.cpp host/core/records.cpp host/physics || true
  for f in data/Config/Vessels/*.cfg; do printf '"%s"\n' "$(basename "$f" .cfg)"; done
} | sort -u >"$dicts/scenario.dict"
{
  grep -rhoE 'oapiReadItem_[a-z]+\([A-Za-z_]+, "[A-Za-z0-9_]+"' --include=*.cpp --include=*.h orbiter crawler \
    groundvessels framework host | grep -oE '"[^"]+"' || true
  printf '"%s"\n' ClassName Module TRUE FALSE
  for f in "$dir"/modules/*.so; do printf '"%s"\n' "$(basename "$f" .so)"; done
  for f in data/Config/Vessels/*.cfg; do printf '"%s"\n' "$(basename "$f" .cfg)"; done
} | sort -u >"$dicts/config.dict"
declare -A dict=([scenario]=scenario [class_config]=config [mission]=config)
targets=("$@")
((${#targets[@]})) || targets=(scenario class_config mission aero_tables)

export TMPDIR="$root/$dir/tmp"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
mkdir -p "$TMPDIR" "$dir/artifacts" "$dir/logs"

failed=()
summary=()
for t in "${targets[@]}"; do
  bin="$dir/tests/fuzz/orvex_fuzz_$t"
  if [ ! -x "$bin" ] || [ -z "${seeds[$t]:-}" ]; then
    echo "fuzz: unknown target $t" >&2
    failed+=("$t")
    continue
  fi
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # the seed pattern is meant to be expanded
  seed_list=$(printf '%s,' $root/${seeds[$t]})
  log="$dir/logs/$t.log"
  echo "fuzz: $t for ${seconds}s (log $log)"
  rc=0
  dict_arg=()
  [ -n "${dict[$t]:-}" ] && dict_arg=(-dict="$dicts/${dict[$t]}.dict")
  "$bin" "$corpus" -seed_inputs="${seed_list%,}" "${dict_arg[@]}" -max_total_time="$seconds" \
    -max_len="${FUZZ_MAX_LEN:-${max_len[$t]}}" -seed="${FUZZ_SEED:-1}" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$root/$dir/artifacts/$t-" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)}
  if [ "$rc" -ne 0 ]; then
    failed+=("$t")
    summary+=("$t: FAILED (exit $rc) after ${runs:-?} runs; see $log")
    # The report from its first line (sanitizer, UBSan or harness) to the written input.
    awk '/==[0-9]+== ?ERROR|runtime error|==orvex-fuzz==|Test unit written/ {on = 1} on && n++ < 80' "$log" >&2
  else
    summary+=("$t: ${runs:-?} runs, no finding")
  fi
done

printf 'fuzz: %s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
