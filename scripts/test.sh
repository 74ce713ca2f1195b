#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests under Wine.
# Usage: scripts/test.sh [--native] [ctest arguments]
#   no arguments: every Wine test, and beside them the native sanitiser checks
#   and fuzzing (scripts/native-checks.sh);
#   ctest arguments (-L window, -R Image, ...): just those tests, no native checks;
#   --native: the native checks too, or alone when no ctest argument follows.
set -euo pipefail
# Started with no environment (env -i), bash makes up a PATH but passes none on,
# and cmake then cannot find its own files.
printenv PATH >/dev/null || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
cd "$here"

native=""
wine_tests=1
if [ $# -eq 0 ]; then
  native=1
elif [ "$1" = --native ]; then
  native=1
  shift
  [ $# -eq 0 ] && wine_tests=""
fi

"$here/scripts/deps.sh" "$build_root"

if [ -z "$wine_tests" ]; then
  exec "$here/scripts/native-checks.sh"
fi

echo "[run] configuring"
cmake --preset mingw -DHALVEX_WARNINGS_AS_ERRORS=ON >"$build_root/configure.log" 2>&1 ||
  { cat "$build_root/configure.log"; exit 1; }
echo "[run] building"
cmake --build --preset mingw -j"$(nproc)"

. "$here/scripts/wine-env.sh"
native_pid=""
native_log=$build_root/native-checks.log
stop_native() {
  if [ -n "$native_pid" ]; then
    # its own process group: the builds and fuzzers it started go with it
    kill -- "-$native_pid" 2>/dev/null || true
    wait "$native_pid" 2>/dev/null || true
  fi
}
trap 'stop_native; hx_cleanup' EXIT

if [ -n "$native" ]; then
  # Beside the Wine tests, at a lower priority so that their timing tests keep
  # the CPU they measure; the fuzzers run for a fixed time, so they only try
  # fewer inputs on a busy machine. The log is shown whole once both are done.
  echo "[run] native checks: sanitised unit tests and fuzzing of the portable code, beside the Wine tests (log: $native_log)"
  setsid -w nice -n 10 "$here/scripts/native-checks.sh" </dev/null >"$native_log" 2>&1 &
  native_pid=$!
fi

# Tests always get a private screen of a known size, whatever $DISPLAY is.
hx_start_display always
hx_start_wine

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
echo "[run] testing"
set +e
ctest --preset mingw -j"$jobs" "$@"
wine_status=$?
set -e

status=$wine_status
if [ -n "$native_pid" ]; then
  kill -0 "$native_pid" 2>/dev/null && echo "[run] waiting for the native checks"
  set +e
  wait "$native_pid"
  native_status=$?
  set -e
  native_pid=""
  echo "[run] native checks (scripts/native-checks.sh):"
  cat "$native_log"
  [ "$native_status" -eq 0 ] || status=$native_status
  if [ "$wine_status" -ne 0 ] || [ "$native_status" -ne 0 ]; then
    echo "[run] FAILED: Wine tests exit $wine_status, native checks exit $native_status"
  fi
fi
exit "$status"
