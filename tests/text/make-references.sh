#!/usr/bin/env bash
# Writes the outside references of the text tests into OUT: FreeType's own
# rendering of the glyphs of glyph-cases.txt (reference/GlyphReference.cpp,
# built here natively against the system's FreeType) and hb-shape's output for
# every run of shaping-cases.txt, each shaped with the line around it as context.
# Usage: make-references.sh OUT
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$1
fonts=/usr/share/fonts/truetype
mkdir -p "$out"

# shellcheck disable=SC2046
clang++ -O1 -std=c++17 "$here/reference/GlyphReference.cpp" $(pkg-config --cflags --libs freetype2) \
  -o "$out/glyph-reference"
"$out/glyph-reference" "$here/glyph-cases.txt" "$fonts" >"$out/glyphs.txt.new"
mv "$out/glyphs.txt.new" "$out/glyphs.txt"

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' <<<"$1"; }
: >"$out/shaping.txt.new"
while IFS='|' read -r name fontlist size text runs _; do
  name=$(trim "$name")
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
  read -ra fontfiles <<<"$fontlist"
  read -ra codes <<<"$text"
  size=$(trim "$size")
  index=0
  IFS=';' read -ra runlist <<<"$runs"
  for run in "${runlist[@]}"; do
    read -r span level script font <<<"$run"
    start=${span%+*}
    length=${span#*+}
    direction=ltr
    [ $((level % 2)) -eq 1 ] && direction=rtl
    join() { local IFS=,; echo "$*"; }
    before=$(join "${codes[@]:0:start}")
    after=$(join "${codes[@]:start+length}")
    glyphs=$(hb-shape --font-funcs=ot --font-size=$((size * 64)) --direction=$direction --script="$script" \
      --language=c --no-glyph-names ${before:+--unicodes-before="$before"} ${after:+--unicodes-after="$after"} \
      -u "$(join "${codes[@]:start:length}")" "$fonts/${fontfiles[$font]}")
    echo "$name $index $glyphs" >>"$out/shaping.txt.new"
    index=$((index + 1))
  done
done <"$here/shaping-cases.txt"
mv "$out/shaping.txt.new" "$out/shaping.txt"
echo "references in $out: $(grep -c '^glyph' "$out/glyphs.txt") glyphs, $(wc -l <"$out/shaping.txt") shaped runs"
