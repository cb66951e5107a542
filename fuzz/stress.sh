#!/usr/bin/env bash
# Writes inputs for a fuzz target that repeat one suspicious pattern at growing sizes (10^3 .. 10^6), so that
# an algorithm that is quadratic in some pattern runs past the per-input timeout: a finding, like a crash.
# Usage: fuzz/stress.sh TARGET OUTPUT_FOLDER
set -euo pipefail
target=$1
out=$2
mkdir -p "$out"

# repeat TEXT COUNT: TEXT written COUNT times, without a separator.
repeat() { head -c $((${#1} * $2)) < <(yes -- "$1" | tr -d '\n'); }
# lines PATTERN COUNT: COUNT lines, each PATTERN with %d replaced by the line's number.
lines() { seq 1 "$2" | sed "s/.*/$1/"; }

# Sizes in repetitions of the pattern; the biggest input is a few MB at most, which a linear pass reads well
# within the timeout even with the fuzzer's instrumentation.
case $target in
inifile)
    for n in 1000 10000 100000; do
        lines '[s&]' "$n" >"$out/sections-$n"                        # every section new: a search per header
        lines '[playlist]' "$n" >"$out/same-section-$n"              # one section opened again and again
        { echo '[playlist]'; lines 'File&=x' "$n"; } >"$out/keys-$n"  # many keys in the one section asked for
        { echo '[playlist]'; repeat 'File1=' "$n"; } >"$out/equals-$n"
    done
    for n in 1000 10000 100000 1000000; do
        { echo '[playlist]'; repeat ' ' "$n"; echo '=x'; } >"$out/blanks-$n"
        repeat $'\r' "$n" >"$out/carriage-returns-$n"
        repeat '[' "$n" >"$out/open-brackets-$n"
    done
    ;;
xmlrefs)
    for n in 1000 10000 100000 1000000; do
        repeat '&' "$n" >"$out/ampersands-$n"                        # no ";" anywhere after them
        repeat '&#' "$n" >"$out/hash-$n"
        repeat '&amp' "$n" >"$out/unterminated-$n"
        repeat '&amp;' "$n" >"$out/references-$n"
        { printf '&#x'; repeat '0' "$n"; printf ';'; } >"$out/long-number-$n"
        { repeat '&' "$n"; printf ';'; } >"$out/ampersands-then-semicolon-$n"
    done
    ;;
*)
    echo "stress.sh: no stress inputs for $target" >&2
    ;;
esac
