#!/usr/bin/env bash
# Renders the application icon's PNGs at the usual hicolor sizes from its SVG, with rsvg-convert (Debian
# package librsvg2-bin). Writes data/icons/hicolor/NxN/apps/; run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
icons=data/icons/hicolor
svg=$icons/scalable/apps/org.carrytune.Carrytune.svg
if ! command -v rsvg-convert >/dev/null; then
    echo "make-icons.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
fi
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$svg" -o "$icons/${size}x${size}/apps/org.carrytune.Carrytune.png"
done
echo "wrote $icons/*/apps/org.carrytune.Carrytune.png"
