#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for SECONDS each, as many at
# once as the cores hold, in the fuzz flavour build/fuzz (clang, ASan, UBSan,
# libFuzzer).
#   scripts/fuzz.sh [SECONDS] [TARGET...]        (default 180 s, all targets)
# Each target grows its working corpus in build/fuzz/corpus/<target> from the
# seeds and regression inputs of fuzz/<target>; what it finds (crashes,
# hangs, leaks, failed checks) is kept in build/fuzz/findings/<target>. A
# fixed finding's input belongs in fuzz/<target>/regressions, which the
# normal test run replays. Exits non-zero when any target found something.
# FUZZ_JOBS=n runs n jobs per target in libFuzzer's fork mode, which goes on
# after a finding: a campaign that collects every finding of its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-180}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(model modelobject plots xml xmlmodel numbers sparse)
fi
build=build/fuzz
cc=${FUZZ_CC:-clang-16}
cxx=${FUZZ_CXX:-clang++-16}

# Longest input per target: enough for the structures each reader meets.
declare -A max_len=([model]=4096 [modelobject]=4096 [plots]=4096 [xml]=8192 [xmlmodel]=8192 [numbers]=256 [sparse]=2048)
# Seeds that live elsewhere in the repository (as in fuzz/Targets.cmake).
declare -A more_seeds=([model]=examples/models [modelobject]="examples/models fuzz/model/corpus" [plots]=fuzz/model/corpus)
# A dictionary that serves other targets too.
declare -A dictionary=([modelobject]=fuzz/model.dict [plots]=fuzz/model.dict)

. scripts/setup.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  # The flags fuzzing services build with: optimised enough to run fast, line
  # tables for the stacks of a finding.
  flags="-O1 -gline-tables-only -DNDEBUG"
  CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DENABLE_FUZZING=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Fuzzes one target; its report goes to $build/reports/<target>, and the
# exit status says whether it found something.
fuzz_target() {
  local target=$1
  local corpus=$build/corpus/$target findings=$build/findings/$target log=$build/logs/$target.log
  local report=$build/reports/$target
  mkdir -p "$corpus" "$findings" "$(dirname "$log")" "$(dirname "$report")"
  local seeds=(fuzz/"$target"/corpus ${more_seeds[$target]:-})
  [ -d fuzz/"$target"/regressions ] && seeds+=(fuzz/"$target"/regressions)
  local options=()
  local dict=${dictionary[$target]:-fuzz/$target.dict}
  [ -f "$dict" ] && options+=(-dict="$dict")
  [ -n "${FUZZ_JOBS:-}" ] && options+=(-fork="$FUZZ_JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local found_before status=0
  found_before=$(find "$findings" -type f | wc -l)
  "$build/bin/fuzz_$target" "$corpus" "${seeds[@]}" "${options[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len="${max_len[$target]:-4096}" -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$log" 2>&1 || status=$?
  {
    echo "== fuzz $target for ${seconds} s"
    grep -E '^#[0-9]+(:|[[:space:]]+DONE)' "$log" | tail -1 || true
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" || true
  } >"$report"
  if [ $status -ne 0 ] || [ "$(find "$findings" -type f | wc -l)" -ne "$found_before" ]; then
    {
      echo "fuzz_$target found a fault (exit $status); its input is in $findings, the end of its log:"
      grep -v -E '^#[0-9]+[[:space:]]' "$log" | tail -40
    } >>"$report"
    return 1
  fi
}

# As many targets at once as the cores hold (each takes FUZZ_JOBS of them, or
# one): the time given is each target's, not the run's.
at_once=$(( $(nproc) / ${FUZZ_JOBS:-1} ))
[ $at_once -ge 1 ] || at_once=1
declare -A pid_of
running=0
for target in "${targets[@]}"; do
  if [ $running -ge $at_once ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  pid_of[$target]=$!
  running=$((running + 1))
done
failed=()
for target in "${targets[@]}"; do
  wait "${pid_of[$target]}" || failed+=("$target")
  cat "$build/reports/$target" 2>/dev/null || echo "fuzz_$target stopped before its report"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}"
  exit 1
fi
