#!/usr/bin/env bash
# Installs what is missing, builds the window program and starts it. Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<'EOF'
carrytune: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
  To copy a playlist's files without a window, use the command line:
      scripts/install-deps.sh && cmake -S . -B build -G Ninja && cmake --build build --target carrytune-cli
      build/src/cli/carrytune-cli PLAYLIST DESTINATION
  To run the window on a virtual display (install-deps.sh --run installs xvfb-run):
      scripts/install-deps.sh --run && xvfb-run -a scripts/run.sh
EOF
    exit 1
fi

scripts/install-deps.sh --run
cmake -S . -B build -G Ninja
cmake --build build --target carrytune
exec build/src/gui/carrytune
