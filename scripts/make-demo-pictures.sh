#!/usr/bin/env bash
# Draws the demo's two pictures with ImageMagick. Each shows at a glance which
# way is up (an arrow and the word UP) and where its centre is (cross hairs and
# a ring), so that a rotation or a shift is obvious on screen.
# Usage: scripts/make-demo-pictures.sh [output folder]   (default: demo/resources)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$here/demo/resources}
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

picture() {
  local file=$1 label=$2 top=$3 bottom=$4 accent=$5
  convert -size 256x256 "gradient:$top-$bottom" \
    -stroke white -strokewidth 6 -fill none -draw "rectangle 3,3 252,252" \
    -stroke none -fill "$accent" -draw "rectangle 0,0 40,40" \
    -stroke white -strokewidth 2 -draw "line 128,96 128,160" -draw "line 96,128 160,128" \
    -fill none -stroke white -strokewidth 3 -draw "circle 128,128 128,148" \
    -stroke none -fill white -draw "polygon 128,24 168,78 142,78 142,96 114,96 114,78 88,78" \
    -font "$font" -pointsize 26 -fill white -gravity north -annotate +0+176 "UP" \
    -pointsize 34 -gravity south -annotate +0+12 "$label" \
    -quality 92 "$out/$file"
}

picture image1.jpg "1" "#1f5fbf" "#0b1e40" "#ff3030"
picture image2.jpg "2" "#2f9f4f" "#0c3318" "#ffd020"
echo "wrote $out/image1.jpg and $out/image2.jpg"
