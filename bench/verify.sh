#!/bin/bash
# What --verify and the room check cost carrytune-cli, in one table (see bench/README.md, "Checking the
# destination"): 20 files of 5 MiB copied with and without --verify onto the local disk and onto a slow stick
# (root), one read of the copies from the local disk to compare, and 10,000 files of 4 KiB copied by this
# tree's carrytune-cli and by BASELINE_CLI (one built from a tree without the room check), alternately.
#
#   BASELINE_CLI=/path/to/old/carrytune-cli bench/verify.sh
#   RUNS=5 bench/verify.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
runs=${RUNS:-5}
cli=$build/src/cli/carrytune-cli
if [[ ! -x $cli ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARRYTUNE_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target carrytune-cli >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/carrytune-verify-bench.XXXXXX")
stick=""
cleanup() {
    [[ -n $stick ]] && "$here/slowstick/slow-stick.sh" down "$stick" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# Fixtures: big/ 20 x 5 MiB, small/ 10,000 x 4 KiB.
mkdir -p "$work/big" "$work/small"
for i in $(seq 1 20); do head -c $((5 << 20)) /dev/urandom >"$work/big/$i.mp3"; done
ls "$work/big"/*.mp3 >"$work/big.m3u"
for i in $(seq 1 10000); do head -c 4096 /dev/urandom >"$work/small/$i.mp3"; done
ls "$work/small"/*.mp3 >"$work/small.m3u"
sync

# The median of RUNS timings, in seconds, of: carrytune-cli ARGS... into DEST, emptied and synced before each.
median() {
    local dest=$1 bin=$2
    shift 2
    local times=()
    for _ in $(seq 1 "$runs"); do
        find "$dest" -mindepth 1 -delete
        sync
        echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
        local start end
        start=$(date +%s.%N)
        "$bin" "$@" "$dest" >/dev/null
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc)")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

row() { printf '%-44s %10s %10s %8s\n' "$@"; }
row "case" "plain s" "checked s" "ratio"

mkdir -p "$work/dest"
plain=$(median "$work/dest" "$cli" "$work/big.m3u")
verify=$(median "$work/dest" "$cli" --verify "$work/big.m3u")
row "100 MiB, local disk: --verify" "$plain" "$verify" "$(echo "scale=2; $verify / $plain" | bc)"
# One read of the copies from the device, to set beside what --verify added: caches dropped, then cat.
sync
echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
start=$(date +%s.%N)
cat "$work/dest"/* >/dev/null
end=$(date +%s.%N)
row "100 MiB, local disk: one read of the copies" "" "$(echo "$end - $start" | bc)" ""

if [[ $(id -u) == 0 ]] && "$here/slowstick/slow-stick.sh" up "$work/slow" "${STICK_MBPS:-10}" 256M >/dev/null 2>&1; then
    stick=$work/slow
    plain=$(median "$stick/stick" "$cli" "$work/big.m3u")
    verify=$(median "$stick/stick" "$cli" --verify "$work/big.m3u")
    row "100 MiB, slow stick: --verify" "$plain" "$verify" "$(echo "scale=2; $verify / $plain" | bc)"
else
    echo "(no slow stick: needs root and FUSE)"
fi

if [[ -n ${BASELINE_CLI:-} ]]; then
    base=$(median "$work/dest" "$BASELINE_CLI" "$work/small.m3u")
    ours=$(median "$work/dest" "$cli" "$work/small.m3u")
    base2=$(median "$work/dest" "$BASELINE_CLI" "$work/small.m3u")
    ours2=$(median "$work/dest" "$cli" "$work/small.m3u")
    row "10^4 x 4 KiB: room check (baseline, ours)" "$base/$base2" "$ours/$ours2" \
        "$(echo "scale=3; ($ours + $ours2) / ($base + $base2)" | bc)"
fi
