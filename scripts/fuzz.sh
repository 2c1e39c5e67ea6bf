#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and fuzzes each of them for a
# bounded time, one after another, with the dictionary fuzz/<target>.dict
# where there is one:
#
#     bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target defaults to 60; the targets default to all of fuzz/. Each
# target starts from its seed corpus in fuzz/corpus/<target>/, which is only
# read; the inputs it finds go to build-fuzz/corpus/<target>/. A crash, a broken
# property, a leak or a slow input is saved under build-fuzz/artifacts/ and
# makes the script fail once every target has run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS] [TARGET...]" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

bash scripts/install-deps.sh

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUMTRAIL_FUZZ=ON
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/artifacts"
    dictionary=()
    seeds=("fuzz/corpus/$target")
    if [ "$target" = fuzz_image ]; then
        seeds+=(tests/data/corpora/pngsuite)
    fi
    if [ -f "fuzz/$target.dict" ]; then
        dictionary=(-dict="fuzz/$target.dict")
    fi
    echo "Fuzzing $target for $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${dictionary[@]}" \
        "$build/corpus/$target" "${seeds[@]}"; then
        failed+=("$target")
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "No findings in ${targets[*]}"
