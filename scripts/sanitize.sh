#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer (g++) and runs the whole
# suite: core, command line and window tests. Any report fails the run. Usage: scripts/sanitize.sh [BUILD_DIR]
#
# Suppressions (scripts/sanitizer/lsan.supp) are for third-party libraries only, each with its reason there.
# The tests that run carrytune-cli under strace run with leak detection off: LeakSanitizer can't work in a
# process under ptrace and would fail every such run; the same tests run unsanitized in scripts/test.sh, and
# every other run of the program here is checked for leaks.
#
# A test that fails runs once more (--repeat until-pass:2): g++ 12's LeakSanitizer now and then crashes itself
# while it stops a Qt test's threads at exit ("Tracer caught signal 11", then "LeakSanitizer has encountered a
# fatal error"), a failure of the checker, not a report. A real report fails the second run as well.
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
traced='^cli/(faults|kill)_test'
ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 -E "$traced"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 \
    -R "$traced"
