#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test. Usage: scripts/test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCARRYTUNE_WERROR=ON
cmake --build "$build"
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure || status=$?
scripts/skip-reasons.sh "$build" # ctest says only "Skipped"
if ((status != 0)); then
    scripts/failure-lines.sh "$build"
fi
exit "$status"
