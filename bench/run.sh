#!/usr/bin/env bash
# Times carrytune-cli against the same work done by `xargs cp -n -t DEST && sync -f DEST`, side by side on the
# same fixtures, then shows carrytune-cli's peak memory and runs the readers benchmark.
#
# Usage: bench/run.sh [--syscalls] [--no-readers]
#   --syscalls    also count the system calls per file of both tools on 10,000 x 4 KiB (needs strace)
#   --no-readers  skip the readers benchmark at the end
# Environment: RUNS (timed repetitions, default 5), RUNS_BIG (for 20 x 50 MiB, default 3), SCENARIOS (which to
# time, default "a b c d e"), HYPERFINE (the hyperfine to use; empty for a plain timing loop), BUILD_DIR (default build-bench in the source tree), BENCH_DIR (where the fixtures go;
# default the first of $TMPDIR, /tmp, /var/tmp that is not in memory).
#
# Each timed repetition starts from an emptied destination after `sync`, both outside the timing. A copy onto
# tmpfs needs root to mount one; without it that scenario is skipped with a message. Everything the script
# makes is removed when it ends, however it ends.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${RUNS:-5}
RUNS_BIG=${RUNS_BIG:-3}
SCENARIOS=${SCENARIOS:-a b c d e}
HYPERFINE=${HYPERFINE-hyperfine}
SMALL_FILES=10000
HUGE_ENTRIES=1000000
BIG_FILES=20
BIG_MIB=50

count_syscalls=0
run_readers=1
for arg in "$@"; do
    case $arg in
    --syscalls) count_syscalls=1 ;;
    --no-readers) run_readers=0 ;;
    -h | --help)
        sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "run.sh: unknown option $arg" >&2
        exit 2
        ;;
    esac
done

say() { printf '%s\n' "$*" >&2; }
wanted() { [[ " $SCENARIOS " == *" $1 "* ]]; }

# --- build ----------------------------------------------------------------------------------------------------
say "== building in $BUILD_DIR (Release)"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARRYTUNE_BENCHMARKS=ON \
    -DCARRYTUNE_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
build_log=$(mktemp)
if ! cmake --build "$BUILD_DIR" --target carrytune-cli readers_bench >"$build_log" 2>&1; then
    cat "$build_log" >&2 # the compiler's own words, instead of a silent stop
    rm -f "$build_log"
    exit 1
fi
rm -f "$build_log"
CLI=$BUILD_DIR/src/cli/carrytune-cli
READERS=$BUILD_DIR/bench/readers_bench

# --- fixtures -------------------------------------------------------------------------------------------------
# shellcheck source=bench/fixturefolder.sh
source "$ROOT/bench/fixturefolder.sh"
BENCH_DIR=$(fixture_folder "$BUILD_DIR")
WORK=$(mktemp -d "${BENCH_DIR:?no folder on disk for the fixtures}/carrytune-bench.XXXXXX")
MNT=$WORK/tmpfs
mounted=0
cleanup() {
    if ((mounted)); then
        umount "$MNT" 2>/dev/null || umount -l "$MNT" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say "== fixtures in $WORK ($(stat -f -c %T "$WORK"))"
SRC_SMALL=$WORK/src/small
SRC_BIG=$WORK/src/big
mkdir -p "$SRC_SMALL" "$SRC_BIG" "$WORK/out"
head -c $((SMALL_FILES * 4096)) /dev/urandom |
    split -b 4096 -a 5 -d --additional-suffix=" - Title.mp3" - "$SRC_SMALL/Track "
head -c $((BIG_FILES * BIG_MIB * 1048576)) /dev/urandom |
    split -b ${BIG_MIB}M -a 2 -d --additional-suffix=" - Live.flac" - "$SRC_BIG/Set "
# Sources a day old, so a kept modification time shows.
find "$WORK/src" -type f -exec touch -d '1 day ago' {} +

# Writes the absolute paths of the files in folder $1, repeated $2 times, to the list $3, a PLS playlist $4 and,
# when given, a WPL playlist $5.
make_lists() {
    local folder=$1 repeat=$2 list=$3 pls=$4 wpl=${5:-}
    find "$folder" -maxdepth 1 -type f -printf '%p\n' | sort >"$list.once"
    for ((i = 0; i < repeat; i++)); do cat "$list.once"; done >"$list"
    rm "$list.once"
    awk 'BEGIN { print "[playlist]" } { printf "File%d=%s\nTitle%d=Title %d\nLength%d=-1\n", NR, $0, NR, NR, NR }
         END { printf "NumberOfEntries=%d\nVersion=2\n", NR }' "$list" >"$pls"
    if [[ -n $wpl ]]; then
        awk 'BEGIN { print "<?wpl version=\"1.0\"?>\n<smil>\n  <body>\n    <seq>" }
             { gsub(/&/, "\\&amp;"); printf "      <media src=\"%s\" tid=\"{%08X-0000-0000-0000-000000000000}\"/>\n", $0, NR }
             END { print "    </seq>\n  </body>\n</smil>" }' "$list" >"$wpl"
    fi
}
make_lists "$SRC_SMALL" 1 "$WORK/small.list" "$WORK/small.pls"
make_lists "$SRC_BIG" 1 "$WORK/big.list" "$WORK/big.pls" "$WORK/big.wpl"
make_lists "$SRC_SMALL" 10 "$WORK/many.list" "$WORK/many.pls"
# A million entries in a PLS of over 100 MB, for the memory bound.
make_lists "$SRC_SMALL" $((HUGE_ENTRIES / SMALL_FILES)) "$WORK/huge.list" "$WORK/huge.pls"
sync

# --- checks ---------------------------------------------------------------------------------------------------
# Names, sizes, modification times, permission bits and contents of the files in a folder.
describe() { (cd "$1" && find . -maxdepth 1 -type f -printf '%P\t%s\t%T@\t%m\n' | sort && find . -maxdepth 1 -type f -print0 | sort -z | xargs -0 md5sum); }
# Fails unless folder $2 holds exactly the files of $1, and no temporary file.
check_copy() {
    local what=$1 from=$2 to=$3
    if ! cmp -s <(describe "$from") <(describe "$to"); then
        say "!! $what: the copy in $to differs from $from"
        diff <(describe "$from") <(describe "$to") | head -5 >&2
        exit 1
    fi
    say "   $what: copy checked (names, sizes, mtimes, modes, md5) - ok"
}

# --- timing ---------------------------------------------------------------------------------------------------
# Results, one line per scenario: label, carrytune median/min/max, cp median/min/max, target.
RESULTS=$WORK/results.tsv
: >"$RESULTS"

empty_dest() { printf 'rm -rf %q && mkdir %q && sync' "$1" "$1"; }
cli_cmd() { printf '%q %q %q >/dev/null' "$CLI" "$1" "$2"; }
cp_cmd() { printf 'xargs -d %q -a %q cp -n -t %q && sync -f %q' '\n' "$1" "$2" "$2"; }

median_of() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_pair LABEL TARGET RUNS PREPARE CARRYTUNE_COMMAND CP_COMMAND
time_pair() {
    local label=$1 target=$2 runs=$3 prepare=$4 ours=$5 theirs=$6
    say "== $label: $runs runs each"
    if [[ -n $HYPERFINE ]] && command -v "$HYPERFINE" >/dev/null; then
        local csv=$WORK/hyperfine.csv
        "$HYPERFINE" --shell=bash --style none --runs "$runs" --prepare "$prepare" --export-csv "$csv" \
            -n carrytune "$ours" -n cp "$theirs" >/dev/null
        # command,mean,stddev,median,user,system,min,max
        awk -F, -v label="$label" -v target="$target" '
            NR == 2 { c = $4 "\t" $7 "\t" $8 }
            NR == 3 { p = $4 "\t" $7 "\t" $8 }
            END { print label "\t" c "\t" p "\t" target }' "$csv" >>"$RESULTS"
    else
        # Alternate the two tools, so that load from elsewhere falls on both alike.
        local ours_times=() theirs_times=() start end
        for ((i = 0; i < runs; i++)); do
            bash -c "$prepare"
            start=$(date +%s%N); bash -c "$ours"; end=$(date +%s%N)
            ours_times+=("$(((end - start) / 1000))")
            bash -c "$prepare"
            start=$(date +%s%N); bash -c "$theirs"; end=$(date +%s%N)
            theirs_times+=("$(((end - start) / 1000))")
        done
        stats() { printf '%s\n' "$@" | awk '{ print $1 / 1e6 }' | sort -n | awk '{ v[NR] = $1 } END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m "\t" v[1] "\t" v[NR] }'; }
        printf '%s\t%s\t%s\t%s\n' "$label" "$(stats "${ours_times[@]}")" "$(stats "${theirs_times[@]}")" \
            "$target" >>"$RESULTS"
    fi
}

DEST=$WORK/out/dest

# (a) many small files onto the same ext4, and (c) its rerun with everything already there.
if wanted a || wanted c; then
    rm -rf "$DEST" && mkdir "$DEST" && "$CLI" "$WORK/small.pls" "$DEST" >/dev/null
    check_copy "(a) carrytune" "$SRC_SMALL" "$DEST"
fi
if wanted a; then
    time_pair "(a) $SMALL_FILES x 4 KiB" 0.95 "$RUNS" "$(empty_dest "$DEST")" \
        "$(cli_cmd "$WORK/small.pls" "$DEST")" "$(cp_cmd "$WORK/small.list" "$DEST")"
fi
if wanted c; then
    rm -rf "$DEST" && mkdir "$DEST" && "$CLI" "$WORK/small.pls" "$DEST" >/dev/null && sync
    time_pair "(c) (a) rerun, all present" 0.5 "$RUNS" "sync" \
        "$(cli_cmd "$WORK/small.pls" "$DEST")" "$(cp_cmd "$WORK/small.list" "$DEST")"
fi

# (e) (a) with the playlist written onto the destination, against (a) without: what writing it costs. Its
# own table, since both columns are carrytune.
PLAYLIST_RESULTS=$WORK/playlist.tsv
: >"$PLAYLIST_RESULTS"
if wanted e; then
    RESULTS=$PLAYLIST_RESULTS time_pair "(e) (a) --write-playlist=same" 1.01 "$RUNS" "$(empty_dest "$DEST")" \
        "$(printf '%q --write-playlist=same %q %q >/dev/null' "$CLI" "$WORK/small.pls" "$DEST")" \
        "$(cli_cmd "$WORK/small.pls" "$DEST")"
fi

# (b) a few big files onto the same ext4.
if wanted b; then
    rm -rf "$DEST" && mkdir "$DEST" && "$CLI" "$WORK/big.wpl" "$DEST" >/dev/null
    check_copy "(b) carrytune" "$SRC_BIG" "$DEST"
    time_pair "(b) $BIG_FILES x $BIG_MIB MiB" 1.0 "$RUNS_BIG" "$(empty_dest "$DEST")" \
        "$(cli_cmd "$WORK/big.wpl" "$DEST")" "$(cp_cmd "$WORK/big.list" "$DEST")"
fi
rm -rf "$DEST"

# (d) onto another file system: a tmpfs.
mkdir -p "$MNT"
if ! wanted d; then
    :
elif mount -t tmpfs -o size=$((BIG_FILES * BIG_MIB + 256))m carrytune-bench "$MNT" 2>"$WORK/mount.err"; then
    mounted=1
    TDEST=$MNT/dest
    mkdir "$TDEST" && "$CLI" "$WORK/small.pls" "$TDEST" >/dev/null
    check_copy "(d) carrytune" "$SRC_SMALL" "$TDEST"
    time_pair "(d) $SMALL_FILES x 4 KiB onto tmpfs" 1.0 "$RUNS" "$(empty_dest "$TDEST")" \
        "$(cli_cmd "$WORK/small.pls" "$TDEST")" "$(cp_cmd "$WORK/small.list" "$TDEST")"
    rm -rf "$TDEST" && mkdir "$TDEST" && "$CLI" "$WORK/big.wpl" "$TDEST" >/dev/null
    check_copy "(d') carrytune" "$SRC_BIG" "$TDEST"
    time_pair "(d') $BIG_FILES x $BIG_MIB MiB onto tmpfs" 1.0 "$RUNS_BIG" "$(empty_dest "$TDEST")" \
        "$(cli_cmd "$WORK/big.wpl" "$TDEST")" "$(cp_cmd "$WORK/big.list" "$TDEST")"
    rm -rf "$TDEST"
else
    say "-- (d) skipped: cannot mount a tmpfs ($(head -1 "$WORK/mount.err"))"
fi

# --- peak memory ----------------------------------------------------------------------------------------------
# Peak resident set of a command in KiB.
peak_kib() {
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f %M -o "$WORK/rss" "$@" >/dev/null
        tail -1 "$WORK/rss"
    else
        python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
    fi
}
say "== peak memory"
MEMORY=$WORK/memory.tsv
: >"$MEMORY"
# measure_peak LABEL PLAYLIST DESTINATION
measure_peak() {
    rm -rf "$3" && mkdir "$3"
    printf '%s\t%s\n' "$1" "$(peak_kib "$CLI" "$2" "$3")" >>"$MEMORY"
    rm -rf "$3"
}
measure_peak "$SMALL_FILES entries, $SMALL_FILES x 4 KiB" "$WORK/small.pls" "$DEST"
measure_peak "$((SMALL_FILES * 10)) entries (the 4 KiB files ten times)" "$WORK/many.pls" "$DEST"
measure_peak "$HUGE_ENTRIES entries, a $(($(stat -c %s "$WORK/huge.pls") / 1000000)) MB PLS (the 4 KiB files 100 times)" \
    "$WORK/huge.pls" "$DEST"
measure_peak "$BIG_FILES entries, $BIG_FILES x $BIG_MIB MiB" "$WORK/big.wpl" "$DEST"
if ((mounted)); then
    measure_peak "$BIG_FILES entries, $BIG_FILES x $BIG_MIB MiB onto tmpfs" "$WORK/big.wpl" "$MNT/dest"
fi

# --- system calls ---------------------------------------------------------------------------------------------
if ((count_syscalls)); then
    if command -v strace >/dev/null; then
        say "== system calls on (a)"
        for tool in carrytune cp; do
            rm -rf "$DEST" && mkdir "$DEST" && sync
            if [[ $tool == carrytune ]]; then command=$(cli_cmd "$WORK/small.pls" "$DEST"); else command=$(cp_cmd "$WORK/small.list" "$DEST"); fi
            strace -c -f -o "$WORK/strace.$tool" bash -c "$command"
        done
        rm -rf "$DEST"
    else
        say "-- system calls not counted: strace is not installed"
        count_syscalls=0
    fi
fi

# --- the table ------------------------------------------------------------------------------------------------
echo
echo "Carrytune copy engine against cp -n + sync -f; medians of $RUNS runs ($RUNS_BIG for big files), seconds."
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), fixtures on $(stat -f -c %T "$WORK")."
awk -F'\t' 'BEGIN { printf "%-34s %-24s %-24s %6s %7s\n", "scenario", "carrytune (min-max)", "cp -n (min-max)", "ratio", "target" }
    { ratio = $2 / $5; printf "%-34s %7.3f (%.3f-%.3f)    %7.3f (%.3f-%.3f)    %6.2f  <=%.2f %s\n",
        $1, $2, $3, $4, $5, $6, $7, ratio, $8, ratio <= $8 ? "" : "MISSED" }' "$RESULTS"
if [[ -s $PLAYLIST_RESULTS ]]; then
    echo
    echo "Writing the playlist: carrytune-cli with --write-playlist=same against without, seconds."
    awk -F'\t' '{ ratio = $2 / $5; printf "%-34s %7.3f (%.3f-%.3f)    %7.3f (%.3f-%.3f)    %6.3f  <=%.2f %s\n",
        $1, $2, $3, $4, $5, $6, $7, ratio, $8, ratio <= $8 ? "" : "MISSED" }' "$PLAYLIST_RESULTS"
fi
echo
echo "Peak memory of carrytune-cli (max RSS):"
awk -F'\t' '{ printf "  %-64s %8.1f MiB\n", $1, $2 / 1024 }' "$MEMORY"

if ((count_syscalls)); then
    echo
    echo "System calls per file on (a), $SMALL_FILES files (strace -c -f; the cp column includes xargs and sync):"
    printf '  %-20s %10s %10s\n' syscall carrytune "cp -n"
    awk -v files="$SMALL_FILES" '
        FNR == 1 { tool = FILENAME ~ /carrytune$/ ? 1 : 2 }
        $1 ~ /^[0-9.]+$/ && $NF != "total" { n[tool, $NF] += $4; names[$NF] = 1 }
        END {
            for (s in names) {
                a = n[1, s] / files; b = n[2, s] / files; ta += n[1, s]; tb += n[2, s]
                if (a >= 0.005 || b >= 0.005) printf "  %-20s %10.2f %10.2f\n", s, a, b
            }
            printf "  %-20s %10.2f %10.2f\n", "(all)", ta / files, tb / files
        }' "$WORK/strace.carrytune" "$WORK/strace.cp" | sort -k2,2nr -k3,3nr
fi

if ((run_readers)); then
    echo
    echo "Readers (items/s = entries/s; equal across sizes means linear):"
    TMPDIR=$WORK "$READERS" --benchmark_counters_tabular=true 2>/dev/null
fi
