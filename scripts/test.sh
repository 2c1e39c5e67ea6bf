#!/usr/bin/env bash
# Installs what is missing, builds sumtrail with its tests, runs every test and
# checks the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# Suites recognise side by side; the engine's OpenMP threads would spin on each
# other's cores until recognitions take minutes. One thread each gives the
# same text.
export OMP_THREAD_LIMIT=1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUMTRAIL_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/check-package.sh build

# Second pass: every suite again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; any report fails its test and so the run. Debug,
# because GCC's optimiser gives false -Wmaybe-uninitialized warnings in
# sanitized code. The options also reach the suites that test discovery runs
# during the build.
sanitizers=(
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSUMTRAIL_BUILD_TESTS=ON -DSUMTRAIL_SANITIZE=ON
env "${sanitizers[@]}" cmake --build build-asan -j "$jobs"
env "${sanitizers[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Third pass: each fuzz target once over its seed corpus, without mutation
# (scripts/fuzz.sh does the fuzzing).
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUMTRAIL_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
