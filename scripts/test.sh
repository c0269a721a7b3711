#!/usr/bin/env bash
# Sets up a fresh machine (scripts/setup.sh), checks the formatting and the
# layers of the solver sources, then builds and runs every test in a normal
# and in a sanitizer build, runs the model corpus kept beside the project
# against the normal build, runs the tests that start threads in a
# thread-sanitizer build, and fuzzes every reader briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

. scripts/setup.sh

run_flavour() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DPython3_EXECUTABLE="$(command -v "$python")" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

echo "== formatting"
unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$unformatted" ]; then
  echo "not formatted with .clang-format (run clang-format -i on them):"
  echo "$unformatted"
  exit 1
fi

echo "== layers of the solver sources"
scripts/check_layers.sh

echo "== normal build"
# The lines of a stack, without full debug information, which cost a sixth of
# the libraries' build.
run_flavour build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== model corpus"
# Models written as users write them, with independent reference values;
# the corpus is kept beside the project, never in it (CORPUS names another).
corpus=${CORPUS:-$root/../shared/corpus}
if [ ! -f "$corpus/run.py" ]; then
  echo "corpus: no run.py in $corpus: the model corpus must stand beside the project"
  exit 1
fi
"$python" "$corpus/run.py" --module-dir build/release/bin --include-dir Common/Include
echo "== sanitizer build"
# A report needs the lines of its stack, not full debug information, which
# costs a tenth of this build.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_flavour build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF
echo "== thread-sanitizer build: the libraries, the tests that run threads and the guide's threaded host"
# The lines of a report's stacks, without full debug information.
TSAN_OPTIONS=halt_on_error=1 \
  run_flavour build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DENABLE_THREAD_SANITIZER=ON -DTEST_SET=threads \
  -DBUILD_BENCHMARKS=OFF
echo "== fuzzing, 30 s per target"
scripts/fuzz.sh 30
