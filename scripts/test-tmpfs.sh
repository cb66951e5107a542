#!/usr/bin/env bash
# Runs the suite of a build folder (scripts/test.sh builds it) once more with its temporary folders on a tmpfs
# this script mounts, as /tmp is on Debian 13: a tmpfs has no device to wait for and stamps times with a
# coarse clock, both of which the tests must meet. Needs root to mount; where mounting is refused it says so
# and ends with status 0. Usage: scripts/test-tmpfs.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

tmp=$(mktemp -d)
if ! mount -t tmpfs -o size=4g,mode=1777 carrytune-test-tmp "$tmp" 2>"$tmp.err"; then
    echo "test-tmpfs: skipped, mounting a tmpfs was refused: $(head -1 "$tmp.err")"
    rm -rf "$tmp" "$tmp.err"
    exit 0
fi
cleanup() {
    umount "$tmp" 2>/dev/null || umount -l "$tmp" 2>/dev/null || true
    rm -rf "$tmp" "$tmp.err"
}
trap cleanup EXIT

echo "test-tmpfs: the suite with TMPDIR=$tmp (tmpfs)"
status=0
TMPDIR=$tmp QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure || status=$?
scripts/skip-reasons.sh "$build"
if ((status != 0)); then
    scripts/failure-lines.sh "$build"
fi
exit "$status"
