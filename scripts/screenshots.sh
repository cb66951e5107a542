#!/usr/bin/env bash
# Pictures of the windows as a user sees them: on an Xvfb screen with a window manager (openbox), at
# 800x600 and 1920x1080, each at a scale of 1 and 2 (QT_SCALE_FACTOR), the main window idle, during a run onto
# a slow stick (bench/slowstick, 5 MB/s; root only, else onto a folder on disk), after the run, and About.
# They land in build/screenshots/screen-SIZE-xSCALE-{idle,running,after,about}.png.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build-bench; built with -DCARRYTUNE_BENCHMARKS=ON)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
OUT=$ROOT/build/screenshots
"$ROOT/scripts/install-deps.sh" --run
for tool in openbox import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (packages openbox, imagemagick)" >&2; exit 1; }
done
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARRYTUNE_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target window_shots >/dev/null
mkdir -p "$OUT"
WORK=$(mktemp -d)
STICK=
cleanup() {
    [[ -n $STICK ]] && "$ROOT/bench/slowstick/slow-stick.sh" down "$WORK/stick" >&2 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/music"
{
    echo "[playlist]"
    for i in 1 2 3 4 5 6; do
        head -c $((5 << 20)) /dev/urandom >"$WORK/music/Track 0$i - Live.flac"
        echo "File$i=$WORK/music/Track 0$i - Live.flac"
    done
    echo "File7=$WORK/music/Missing track.mp3"
    echo "NumberOfEntries=7"
} >"$WORK/party.pls"
if ((EUID == 0)) && DEST=$("$ROOT/bench/slowstick/slow-stick.sh" up "$WORK/stick" 5 256M ext4); then
    STICK=yes
else
    DEST=$WORK/dest
fi
mkdir -p "$DEST/Music" "$DEST/Podcasts"

for size in 800x600 1920x1080; do
    for scale in 1 2; do
        Xvfb :97 -screen 0 "${size}x24" -nolisten tcp &
        xvfb=$!
        sleep 1
        DISPLAY=:97 openbox &
        wm=$!
        sleep 1
        find "$DEST/Music" -mindepth 1 -delete
        DISPLAY=:97 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
            "$BUILD/bench/window_shots" "$OUT" "screen-$size-x$scale" "$WORK/party.pls" "$DEST/Music"
        kill "$wm" "$xvfb"
        wait "$wm" "$xvfb" 2>/dev/null || true
    done
done
