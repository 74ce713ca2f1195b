#!/usr/bin/env bash
# Builds and runs the benchmark programs under Wine (all of them, or those named).
# Usage: scripts/bench.sh [name ...]     e.g. scripts/bench.sh string_conversions
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
cd "$here"

"$here/scripts/deps.sh" "$build_root"
cmake --preset mingw >"$build_root/configure.log" 2>&1 || { cat "$build_root/configure.log"; exit 1; }
cmake --build --preset mingw -j6

. "$here/scripts/wine-env.sh"
trap hx_cleanup EXIT
hx_start_display always
hx_start_wine

bin=$build_root/mingw/bin
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$bin"/bench-*.exe; do
    [ -e "$f" ] || continue
    n=$(basename "$f" .exe)
    names+=("${n#bench-}")
  done
fi
for n in "${names[@]}"; do
  echo "== $n"
  (cd "$bin" && wine "./bench-$n.exe")
done
