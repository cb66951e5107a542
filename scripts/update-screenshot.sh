#!/usr/bin/env bash
# Takes the main window's screenshot with the window tests and keeps it as data/screenshots/main.png: the
# picture the AppStream metadata shows, to be published at https://carrytune.org/screenshots/main.png.
# Usage: scripts/update-screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target gui_tform1_test
QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_tform1_test" screenshot >/dev/null
mkdir -p data/screenshots
cp "$build/screenshots/main.png" data/screenshots/main.png
echo "wrote data/screenshots/main.png"
