#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
cd "$here"

"$here/scripts/deps.sh" "$build_root"

echo "[run] configuring"
cmake --preset mingw -DHALVEX_WARNINGS_AS_ERRORS=ON >"$build_root/configure.log" 2>&1 ||
  { cat "$build_root/configure.log"; exit 1; }
echo "[run] building"
cmake --build --preset mingw -j"$(nproc)"

echo "[run] native checks: sanitised unit tests and fuzzing of the portable code (scripts/native-checks.sh)"
"$here/scripts/native-checks.sh"

. "$here/scripts/wine-env.sh"
trap hx_cleanup EXIT
# Tests always get a private screen of a known size, whatever $DISPLAY is.
hx_start_display always
hx_start_wine

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
echo "[run] testing"
ctest --preset mingw -j"$jobs" "$@"
