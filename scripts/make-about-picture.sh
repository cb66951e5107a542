#!/usr/bin/env bash
# Draws the About window's picture with ImageMagick: a vinyl record, a few notes and an equaliser over a
# night-blue gradient, 683 x 798 pixels. Writes src/gui/about.jpg; run it again after changing the drawing.
# The window shows the middle of the picture (about rows 137 to 660) and puts its credits over the top left,
# so the drawing keeps that corner calm and its main shapes inside the shown band.
set -euo pipefail
cd "$(dirname "$0")/.."
out=src/gui/about.jpg
width=683
height=798

# The record: a black disc with grooves, an orange centre label and the spindle hole.
cx=440
cy=380
radius=200
record=(-fill '#0b0b0e' -stroke '#2c2c34' -strokewidth 2
    -draw "circle $cx,$cy $((cx + radius)),$cy")
grooves=(-fill none -stroke '#23232a' -strokewidth 1)
for r in $(seq 86 7 192); do
    grooves+=(-draw "circle $cx,$cy $((cx + r)),$cy")
done
shine=(-fill none -stroke '#5a5a70' -strokewidth 3
    -draw "ellipse $cx,$cy 170,170 200,250"
    -draw "ellipse $cx,$cy 130,130 20,60")
label=(-stroke none -fill '#e8742a' -draw "circle $cx,$cy $((cx + 72)),$cy"
    -fill '#f3a04f' -draw "circle $cx,$cy $((cx + 40)),$cy"
    -fill '#1a1f44' -draw "circle $cx,$cy $((cx + 6)),$cy")

# Two notes on the left: a quarter note and a pair of beamed eighths.
notes=(-stroke none -fill '#f0fbff'
    -draw "translate 92,470 rotate -25 ellipse 0,0 17,12 0,360"
    -draw "rectangle 105,352 109,466"
    -draw "translate 160,430 rotate -25 ellipse 0,0 17,12 0,360"
    -draw "translate 232,410 rotate -25 ellipse 0,0 17,12 0,360"
    -draw "rectangle 173,310 177,426"
    -draw "rectangle 245,290 249,406"
    -draw "polygon 173,310 249,290 249,306 173,326")

# The equaliser: columns of lit segments, green at the foot, yellow, then red at the top.
levels=(5 7 9 6 8 10 7 5 8 9 6 4 7 8 5 3)
bar=30
gap=10
segment=9
step=12
foot=640
left=$(((width - ${#levels[@]} * (bar + gap) + gap) / 2))
equaliser=(-stroke none)
for i in "${!levels[@]}"; do
    x=$((left + i * (bar + gap)))
    for ((s = 0; s < levels[i]; s++)); do
        if ((s < 5)); then colour='#3ddc84'; elif ((s < 8)); then colour='#f4d03f'; else colour='#e74c3c'; fi
        y=$((foot - s * step))
        equaliser+=(-fill "$colour" -draw "rectangle $x,$((y - segment)) $((x + bar)),$y")
    done
done

convert -size "${width}x${height}" gradient:'#0f1b3d'-'#3a1552' \
    "${record[@]}" "${grooves[@]}" "${shine[@]}" "${label[@]}" "${notes[@]}" "${equaliser[@]}" \
    -strip -interlace none -sampling-factor 4:2:0 -quality 85 "$out"
echo "wrote $out"
