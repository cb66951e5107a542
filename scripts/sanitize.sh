#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer (g++) and runs the whole
# suite: core, command line and window tests. Any report fails the run. Usage: scripts/sanitize.sh [BUILD_DIR]
#
# Suppressions (scripts/sanitizer/lsan.supp) are for third-party libraries only, each with its reason there.
# The tests that run carrytune-cli under strace run with leak detection off: LeakSanitizer can't work in a
# process under ptrace and would fail every such run; the same tests run unsanitized in scripts/test.sh, and
# every other run of the program here is checked for leaks.
#
# g++ 12's LeakSanitizer now and then crashes itself while it stops a Qt test's threads at exit ("Tracer caught
# signal 11", then "LeakSanitizer has encountered a fatal error"): a failure of the checker, not a report. A
# test whose output shows that crash and nothing else wrong runs once more; any other failure fails the run at
# once, without a second chance that could hide a flaky fault.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-sanitize}"

scripts/install-deps.sh
flags="-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S . -B "$build" -G Ninja -DCARRYTUNE_WERROR=ON -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0"

# tracer_crash FILE: true when the test output in FILE shows LeakSanitizer's tracer crashing and nothing else
# wrong: no sanitizer report ("ERROR: LeakSanitizer: detected memory leaks", any other "ERROR: ...Sanitizer",
# UndefinedBehaviorSanitizer's "runtime error:") and no failed test case (GoogleTest's "[  FAILED  ]", Qt
# Test's "FAIL!  :").
tracer_crash() {
    grep -qE 'Tracer caught signal|LeakSanitizer has encountered a fatal error' "$1" &&
        ! grep -qE 'ERROR: [A-Za-z]*Sanitizer|runtime error:|^\[  FAILED  \]|^FAIL!  :' "$1"
}

# run_tests NAME CTEST_ARGUMENTS...: runs the tests once; the tests that failed only by the tracer's crash run
# once more, and any other failure fails the run. Each failed test's output is kept in BUILD_DIR/NAME-failed.
run_tests() {
    local name=$1 junit failed
    junit=$(realpath "$build")/$name.junit.xml failed=$(realpath "$build")/$name-failed
    shift
    rm -rf "$failed"
    if ctest --test-dir "$build" --output-on-failure --test-output-size-failed 10000000 --output-junit "$junit" \
        "$@"; then
        return 0
    fi
    mkdir -p "$failed"
    # ctest's list of the failed tests ("7:core/x_test.Name" a line), then each one's output from the JUnit
    # file, as failed/1, failed/2, ... in the list's order.
    sed 's/^[0-9]*://' "$build/Testing/Temporary/LastTestsFailed.log" >"$failed/names"
    python3 - "$junit" "$failed" <<'EOF'
import sys
import xml.etree.ElementTree as ET
junit, failed = sys.argv[1:]
outputs = {case.get("name"): case.findtext("system-out") or "" for case in ET.parse(junit).iter("testcase")}
with open(f"{failed}/names") as names:
    for number, name in enumerate(names.read().splitlines(), 1):
        with open(f"{failed}/{number}", "w", encoding="utf-8", errors="replace") as out:
            out.write(outputs.get(name, ""))
EOF
    local again=() other=() number=0 test
    while IFS= read -r test; do
        number=$((number + 1))
        if tracer_crash "$failed/$number"; then
            again+=("$test")
        else
            other+=("$test")
        fi
    done <"$failed/names"
    if ((${#other[@]} > 0 || ${#again[@]} == 0)); then
        echo "sanitize.sh: ${other[*]:-ctest} failed, not by LeakSanitizer's tracer crash: not run again" >&2
        return 1
    fi
    echo "sanitize.sh: LeakSanitizer's tracer crashed in ${again[*]}: running that once more"
    local pattern
    pattern=$(printf '%s\n' "${again[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|')
    ctest --test-dir "$build" --output-on-failure -R "^($pattern)\$"
}

traced='^cli/(faults|kill)_test'
run_tests untraced -E "$traced"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" run_tests traced -R "$traced"
