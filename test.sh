#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest:
#   - unit and GL tests in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
#   - the thread hand-off tests in a ThreadSanitizer build,
#   - the file-format fuzzers (clang, libFuzzer) for a short time each,
#   - the end-to-end runs of the program in an optimised build, whose runtime tree gets the content and
#     the town clouds of the lidar scenes (left in build/release/runtime for playing any scene).
# GL tests need a display: everything runs under one virtual X server. Each stage runs as many jobs
# at a time as the cores and the memory available allow (oxu_jobs in scripts/common.sh; the
# end-to-end tests as far as the cores and the memory each one asks for go, oxu_resource_file).
set -euo pipefail
export OXU_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$OXU_ROOT"
bash scripts/setup.sh
. scripts/common.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Every stage runs each test once: a failure fails the script. A stage that finds no test fails too.
# run_ctest <dir> <tests at a time> <ctest options...>
run_ctest() {
  echo "test.sh: the tests of $1 run at most $2 at a time"
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$1" --output-on-failure --no-tests=error \
    -j "$2" "${@:3}"
}
# Prints how long the stage that has just ended took, from the script's own clock.
stage_started=$SECONDS
stage_done() {
  echo "test.sh: $1 took $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}

oxu_build build/asan "$oxu_asan_build_mb" -- -DOXU_SANITIZE=ON -DOXU_UNIT_TESTS=ON
run_ctest build/asan "$(oxu_jobs "$oxu_asan_test_mb")"
stage_done "the sanitizer build and its unit and GL tests"

if [ -f tests/tsan/CMakeLists.txt ]; then
  oxu_build build/tsan "$oxu_tsan_build_mb" tests/tsan/all -- -DOXU_TSAN=ON -DOXU_UNIT_TESTS=ON
  TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan "$(oxu_jobs "$oxu_tsan_test_mb")" -L tsan
  stage_done "the thread sanitizer build and its tests"
fi

if [ -f tests/fuzz/CMakeLists.txt ]; then
  oxu_build build/fuzz "$oxu_fuzz_build_mb" tests/fuzz/all -- -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DOXU_FUZZ=ON -DOXU_UNIT_TESTS=OFF
  if ! run_ctest build/fuzz "$(oxu_jobs "$oxu_fuzz_test_mb")" -L fuzz; then
    echo "test.sh: a fuzzer failed; its input is kept in $OXU_ROOT/build/fuzz/tests/fuzz/crashes/:"
    ls -l build/fuzz/tests/fuzz/crashes/ || true
    exit 1
  fi
  stage_done "the fuzz build and its fuzzers"
fi

if [ -f tests/e2e/CMakeLists.txt ]; then
  oxu_build build/release "$oxu_release_build_mb" -- -DCMAKE_BUILD_TYPE=Release -DOXU_UNIT_TESTS=OFF \
    -DOXU_E2E_TESTS=ON
  build/release/content/oxu_content build/release/runtime
  # The lidar scenes' town clouds; the end-to-end fixture runs the same helper, which then finds
  # them up to date.
  oxu_town_clouds build/release/runtime
  # The end-to-end tests play the whole program on the shared virtual display, side by side as far
  # as the cores and the memory go: each asks CTest for the cores and the memory it holds, and the
  # resource file hands CTest the machine's (oxu_resource_file; at least what the largest test asks).
  oxu_resource_file build/release/e2e_resources.json 2 "$oxu_e2e_run_mb"
  echo "test.sh: the end-to-end tests share $(tr -d '\n' < build/release/e2e_resources.json)"
  run_ctest build/release "$(oxu_cores_now)" -L e2e --resource-spec-file "$OXU_ROOT/build/release/e2e_resources.json"
  stage_done "the release build, the content and the end-to-end runs"
fi
