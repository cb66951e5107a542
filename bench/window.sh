#!/usr/bin/env bash
# Times a run in the window (bench/window_bench: the real main window, offscreen) beside carrytune-cli on the
# same work, and shows the window's longest time without answering (the GUI thread's largest gap between
# ticks of a 10 ms timer).
#
# Usage: bench/window.sh
# Environment: RUNS (repetitions of each case, default 3), STICK_RUNS (of the slow-stick cases, default 1),
# STICK_MBPS (the stick's speed in MB/s, default 10), CASES (which to run, default "fresh dialog missing
# stick-ext4 stick-exfat"), BUILD_DIR (default build-bench in the source tree), BENCH_DIR (where the
# fixtures go; default the first of $TMPDIR, /tmp, /var/tmp that is not in memory).
#
# Cases (the target is the window's time over the command line's):
#   fresh        10,000 x 4 KiB into an empty folder                                    <= 1.2
#   dialog       the same into the folder that holds the playlist, chosen in the dialog <= 1.2
#   missing      100,000 entries that name no file (a log of 100,001 lines)              <= 2.0
#   stick-ext4   10 x 50 MiB onto a slow stick (bench/slowstick, ext4; root only)       <= 1.1
#   stick-exfat  the same onto an exFAT stick (exfat-fuse)                               <= 1.1
# A case is one function call at the end of this script, `run_case NAME TARGET PLAYLIST DEST [window_bench
# options]`. Each repetition starts from an emptied destination after `sync`, outside the timing. The
# window's time runs from the click on "Start!" to the window's restoring, its summary time from the click to
# the summary line shown in the painted log (the ratio is taken on this one); the command line's is the
# whole process. On a stick the bar's lead over the device is the most the bar, as a share of the 500 MiB, ran
# ahead of what the stick's loop device had written since the click (its data, and the file system's own
# writes, which make the lead look a little smaller). Everything made is removed at the end, sticks included.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${RUNS:-3}
STICK_RUNS=${STICK_RUNS:-1}
STICK_MBPS=${STICK_MBPS:-10}
CASES=${CASES:-fresh dialog missing stick-ext4 stick-exfat}
BIG_FILES=10
BIG_MIB=50
SMALL_FILES=10000
MISSING=100000

say() { printf '%s\n' "$*" >&2; }
wanted() { [[ " $CASES " == *" $1 "* ]]; }
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi

# --- build ----------------------------------------------------------------------------------------------------
say "== building in $BUILD_DIR (Release)"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARRYTUNE_BENCHMARKS=ON \
    -DCARRYTUNE_GUI=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" --target carrytune-cli window_bench >/dev/null
CLI=$BUILD_DIR/src/cli/carrytune-cli
WINDOW=$BUILD_DIR/bench/window_bench
export QT_QPA_PLATFORM=offscreen

# --- fixtures -------------------------------------------------------------------------------------------------
# shellcheck source=bench/fixturefolder.sh
source "$ROOT/bench/fixturefolder.sh"
BENCH_DIR=$(fixture_folder "$BUILD_DIR")
WORK=$(mktemp -d "${BENCH_DIR:?no folder on disk for the fixtures}/carrytune-window.XXXXXX")
STICKS=()
cleanup() {
    for stick in "${STICKS[@]}"; do
        "$ROOT/bench/slowstick/slow-stick.sh" down "$stick" >&2 || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say "== fixtures in $WORK ($(stat -f -c %T "$WORK"))"
SRC=$WORK/src
mkdir -p "$SRC" "$WORK/out"
head -c $((SMALL_FILES * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=" - Title.mp3" - "$SRC/Track "

# Writes a PLS playlist $2 naming the lines of file $1.
make_pls() {
    awk 'BEGIN { print "[playlist]" } { printf "File%d=%s\n", NR, $0 } END { printf "NumberOfEntries=%d\nVersion=2\n", NR }' \
        "$1" >"$2"
}
find "$SRC" -maxdepth 1 -type f -printf '%p\n' | sort >"$WORK/small.list"
make_pls "$WORK/small.list" "$WORK/small.pls"
seq -f "$WORK/nowhere/Missing %06g.mp3" 1 "$MISSING" >"$WORK/missing.list"
make_pls "$WORK/missing.list" "$WORK/missing.pls"
if wanted stick-ext4 || wanted stick-exfat; then
    mkdir -p "$WORK/big"
    head -c $((BIG_FILES * BIG_MIB << 20)) /dev/urandom |
        split -b ${BIG_MIB}M -a 2 -d --additional-suffix=" - Live.flac" - "$WORK/big/Set "
    find "$WORK/big" -maxdepth 1 -type f -printf '%p\n' | sort >"$WORK/big.list"
    make_pls "$WORK/big.list" "$WORK/big.pls"
fi
sync

# --- timing ---------------------------------------------------------------------------------------------------
RESULTS=$WORK/results.tsv
: >"$RESULTS"
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -n | tail -1; }

# Empties folder $1, keeping the playlist $2 when it is inside it.
empty_dest() {
    local dest=$1 keep=${2:-}
    find "$dest" -mindepth 1 -maxdepth 1 ! -path "$keep" -exec rm -rf {} +
    sync
}

# run_case NAME TARGET PLAYLIST DEST [window_bench options]
run_case() {
    local name=$1 target=$2 playlist=$3 dest=$4 runs=${CASE_RUNS:-$RUNS}
    local options=("${@:5}")
    say "== $name: $runs runs each"
    mkdir -p "$dest"
    local cli=() window=() gap=() tail=() lead=() summary=() lines=0 start end row
    for ((i = 0; i < runs; i++)); do
        empty_dest "$dest" "$playlist"
        start=$(date +%s%N)
        "$CLI" "$playlist" "$dest" >"$WORK/cli.out" || true
        end=$(date +%s%N)
        cli+=("$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')")
        empty_dest "$dest" "$playlist"
        row=$("$WINDOW" "$playlist" "$dest" "${options[@]}" 2>/dev/null)
        window+=("$(cut -f1 <<<"$row")")
        gap+=("$(cut -f2 <<<"$row")")
        lines=$(cut -f3 <<<"$row")
        tail+=("$(cut -f4 <<<"$row")")
        lead+=("$(cut -f5 <<<"$row")")
        summary+=("$(cut -f6 <<<"$row")")
        if [[ $lines != "$(wc -l <"$WORK/cli.out")" ]]; then
            say "!! $name: the window logged $lines lines, the command line $(wc -l <"$WORK/cli.out")"
            exit 1
        fi
    done
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" \
        "$(printf '%s\n' "${cli[@]}" | median)" "$(printf '%s\n' "${window[@]}" | median)" \
        "$(printf '%s\n' "${gap[@]}" | maximum)" "$(printf '%s\n' "${tail[@]}" | median)" "$lines" "$target" \
        "$(printf '%s\n' "${lead[@]}" | maximum)" "$(printf '%s\n' "${summary[@]}" | median)" >>"$RESULTS"
    empty_dest "$dest" "$playlist"
}

# stick_case NAME FILE_SYSTEM: 10 x 50 MiB onto a slow stick of that file system, made for the case.
stick_case() {
    local name=$1 type=$2 folder=$WORK/$1 mount
    if ((EUID != 0)); then
        say "-- $name skipped: making a slow stick needs root"
        return
    fi
    STICKS+=("$folder")
    if ! mount=$("$ROOT/bench/slowstick/slow-stick.sh" up "$folder" "$STICK_MBPS" 1G "$type"); then
        say "-- $name skipped: the slow stick could not be made"
        return
    fi
    CASE_RUNS=$STICK_RUNS run_case "$name: $BIG_FILES x $BIG_MIB MiB, $STICK_MBPS MB/s" 1.1 "$WORK/big.pls" \
        "$mount/dest" --device "$(basename "$(cat "$folder/loop")")" --bytes $((BIG_FILES * BIG_MIB << 20))
}

if wanted fresh; then
    run_case "fresh: $SMALL_FILES x 4 KiB" 1.2 "$WORK/small.pls" "$WORK/out/fresh"
fi
if wanted dialog; then
    # The playlist lies in the destination, chosen there in the dialog: the dialog's last folder.
    mkdir -p "$WORK/out/beside"
    cp "$WORK/small.pls" "$WORK/out/beside/party.pls"
    run_case "dialog's folder: $SMALL_FILES x 4 KiB" 1.2 "$WORK/out/beside/party.pls" "$WORK/out/beside" \
        --choose-in-dialog
fi
if wanted missing; then
    run_case "missing: $MISSING entries" 2.0 "$WORK/missing.pls" "$WORK/out/missing"
fi
if wanted stick-ext4; then
    stick_case stick-ext4 ext4
fi
if wanted stick-exfat; then
    stick_case stick-exfat exfat
fi

# --- the table ------------------------------------------------------------------------------------------------
echo
echo "The window against carrytune-cli on the same work; medians of $RUNS runs ($STICK_RUNS on a stick), seconds;"
echo "longest gap and bar lead: the largest of all runs. $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg),"
echo "fixtures on $(stat -f -c %T "$WORK")."
awk -F'\t' 'BEGIN { printf "%-40s %8s %8s %8s %6s %7s %12s %14s %8s %9s\n", "case", "cli", "window", "summary",
                    "ratio", "target", "longest gap", "bar end->done", "lines", "bar lead" }
    { ratio = $9 / $2; lead = $8 == "-" ? "-" : sprintf("%.1f MiB", $8)
      printf "%-40s %8.3f %8.3f %8.3f %6.2f  <=%.1f %9.1f ms %11.1f ms %8d %9s %s\n",
        $1, $2, $3, $9, ratio, $7, $4, $5, $6, lead, ratio <= $7 ? "" : "MISSED" }' "$RESULTS"
