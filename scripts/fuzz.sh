#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer on), runs
# each on its stress inputs (fuzz/stress.sh: one pattern repeated at growing sizes, each within a timeout)
# and then fuzzes it for a fixed time from its seeds: a playlist reader's from its test fixtures in
# tests/data/playlists/KIND, the other targets' from fuzz/seeds/TARGET. Any crash, sanitizer report, timeout
# or memory blow-up fails the run; the input that caused it is kept in BUILD_DIR/findings.
# Usage: scripts/fuzz.sh [BUILD_DIR]   Environment: FUZZ_SECONDS (per target, default 30), FUZZ_JOBS (targets
# fuzzed at once, default 2), FUZZ_TIMEOUT (seconds one input may take, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-2}
timeout=${FUZZ_TIMEOUT:-30}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCARRYTUNE_FUZZ=ON -DCARRYTUNE_GUI=OFF \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
targets=$(sed -n 's/^set(fuzz_targets \(.*\))$/\1/p' fuzz/CMakeLists.txt)
cmake --build "$build" --target $(printf 'fuzz_%s ' $targets)

work="$build/fuzz-work"
rm -rf "$work" && mkdir -p "$work" "$build/findings"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
common=(-timeout="$timeout" -rss_limit_mb=2560 -artifact_prefix="$build/findings/")

# seed_folder NAME: where a target's seeds are. A reader's are the fixtures its tests check, so every seed
# has known entries and every new case is a seed.
seed_folder() {
    if [[ -d tests/data/playlists/$1 ]]; then
        echo "tests/data/playlists/$1"
    else
        echo "fuzz/seeds/$1"
    fi
}

# run_target NAME: the stress inputs once each, then fuzzing; the log in $work/NAME.log.
run_target() {
    local name=$1 binary=$build/fuzz/fuzz_$1 log=$work/$1.log
    fuzz/stress.sh "$name" "$work/$name-stress"
    local stress=("$work/$name-stress"/*)
    if [[ -e ${stress[0]} ]]; then
        "$binary" "${common[@]}" "${stress[@]}" >"$log" 2>&1 || { echo "stress inputs failed" >>"$log"; return 1; }
    fi
    mkdir -p "$work/$name-corpus"
    "$binary" "${common[@]}" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        "$work/$name-corpus" "$(seed_folder "$name")" >>"$log" 2>&1
}

failed=0
pids=()
names=()
for name in $targets; do
    run_target "$name" &
    pids+=($!)
    names+=("$name")
    if ((${#pids[@]} >= jobs)); then
        wait "${pids[0]}" || { failed=1; echo "!! fuzz_${names[0]} failed:"; tail -40 "$work/${names[0]}.log"; }
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { failed=1; echo "!! fuzz_${names[$i]} failed:"; tail -40 "$work/${names[$i]}.log"; }
done

echo "Fuzzing, $seconds s per target (executions; edges covered in the core; features):"
for name in $targets; do
    log=$work/$name.log
    runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1 || true)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
    stress=$(find "$work/$name-stress" -type f 2>/dev/null | wc -l || true)
    seeds=$(find "$(seed_folder "$name")" -type f 2>/dev/null | wc -l || true)
    printf '  %-10s %12s runs   %-22s %3s stress inputs   %3s seeds in %s\n' "$name" "${runs:-?}" "${cov:-?}" \
        "$stress" "$seeds" "$(seed_folder "$name")"
done
if ((failed)); then
    echo "fuzzing found a fault: the inputs are in $build/findings" >&2
    exit 1
fi
