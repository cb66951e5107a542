#!/usr/bin/env bash
# Writes inputs for a fuzz target that repeat one suspicious pattern at growing sizes (10^3 .. 10^6), so that
# an algorithm that is quadratic in some pattern runs past the per-input timeout: a finding, like a crash.
# Usage: fuzz/stress.sh TARGET OUTPUT_FOLDER
set -euo pipefail
target=$1
out=$2
mkdir -p "$out"

# repeat TEXT COUNT: TEXT (without a line break) written COUNT times, without a separator.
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
pls)
    for n in 1000 10000 100000; do
        { echo '[playlist]'; seq "$n" -1 1 | sed 's/.*/File&=x/'; } >"$out/keys-backwards-$n" # sorted by number
        { echo '[playlist]'; lines 'File1=&' "$n"; } >"$out/same-key-$n"
        { echo '[playlist]'; seq "$n" -1 1 | sed 's/.*/Title&=t\nLength&=1/'; lines 'File&=x' "$n"; } >"$out/details-backwards-$n"
        lines '[s&]' "$n" >"$out/sections-$n"
    done
    for n in 1000 10000 100000 1000000; do
        { echo '[playlist]'; printf 'File'; repeat '0' "$n"; echo '1=x'; } >"$out/leading-zeros-$n"
    done
    ;;
m3u)
    for n in 1000 10000 100000 1000000; do
        head -c "$n" /dev/zero | tr '\0' '\n' >"$out/empty-lines-$n"
        repeat $'\r' "$n" >"$out/carriage-returns-$n"
        { repeat ' ' "$n"; echo 'a.mp3'; } >"$out/blanks-$n"
        repeat '#EXTINF:1,x' "$n" >"$out/one-long-comment-$n"
        { printf '#EXTINF:1 '; repeat '"' "$n"; printf ',t\na.mp3\n'; } >"$out/extinf-quotes-$n"   # a title after them
    done
    for n in 1000 10000 100000; do
        lines '#EXTINF:&,T\na&.mp3' "$n" >"$out/entries-$n"
    done
    ;;
wpl | xspf | xml)
    if [[ $target == xspf ]]; then
        open='<playlist><trackList><track><location>' close='</location></track></trackList></playlist>'
        list='<playlist><trackList>' unlist='</trackList></playlist>' element='<track><location>a.mp3</location></track>'
    else
        open='<smil><body><seq><media src="' close='"/></seq></body></smil>'
        list='<smil><body><seq>' unlist='</seq></body></smil>' element='<media src="a.mp3"/>'
    fi
    for n in 1000 10000 100000 1000000; do
        { printf '%s' "$open"; repeat '&' "$n"; printf '%s' "$close"; } >"$out/ampersands-$n"
        { printf '%s' "$open"; repeat '&amp;' "$n"; printf '%s' "$close"; } >"$out/references-$n"
        { printf '<r><!--'; repeat 'a' "$n"; printf -- '--></r>'; } >"$out/long-comment-$n"
    done
    for n in 1000 10000 100000; do
        { printf '%s' "$list"; repeat "$element" "$n"; printf '%s' "$unlist"; } >"$out/elements-$n"
        { repeat '<a>' "$n"; repeat '</a>' "$n"; } >"$out/nesting-$n"
        { printf '<media '; seq 1 "$n" | sed 's/.*/a&="1"/' | tr '\n' ' '; printf '/>'; } >"$out/attributes-$n"
        { printf '<!DOCTYPE r [<!ENTITY e "x">]><r>'; repeat '&e;' "$n"; printf '</r>'; } >"$out/entities-$n"
    done
    ;;
writers)
    for n in 1000 10000 100000 1000000; do
        repeat '%' "$n" >"$out/one-entry-to-escape-$n"                      # every byte escaped in a location
        { printf 'a\001'; repeat '&' "$n"; } >"$out/long-title-$n"
    done
    for n in 1000 10000 100000; do
        head -c $((2 * n)) < <(yes a | tr '\n' '\0') >"$out/entries-$n"      # many entries, each written 4 times
    done
    ;;
names)
    for n in 1000 10000 100000; do
        # different names that all clean to one: each claims it again, so the numbers must not restart
        seq -w 0 "$n" | tr '0-9' '<>:"\\|?*/\001' | tr '\n' '\0' >"$out/same-clean-name-$n"
    done
    for n in 1000 10000 100000 1000000; do
        repeat $'\xc3\xa9' "$n" >"$out/long-name-$n"                          # cut to 255 units
        repeat '.' "$n" >"$out/dots-$n"
    done
    ;;
*)
    echo "stress.sh: no stress inputs for $target" >&2
    ;;
esac
