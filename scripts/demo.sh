#!/usr/bin/env bash
# Installs what is missing, builds the demo and runs it. With no X display the
# demo runs on a private Xvfb for a few seconds and is then ended through its
# "Quit" button. Usage: scripts/demo.sh [seconds, for the unattended run]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
cd "$here"

"$here/scripts/deps.sh" "$build_root"

echo "[run] configuring"
cmake --preset mingw >"$build_root/configure.log" 2>&1 || { cat "$build_root/configure.log"; exit 1; }
echo "[run] building the demo"
cmake --build --preset mingw --target halvex-demo -j"$(nproc)"

. "$here/scripts/wine-env.sh"
trap hx_cleanup EXIT

bin=$build_root/mingw/bin
if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  hx_start_wine
  hx_say "running the demo on $DISPLAY; press Quit or close the window to end it"
  set +e
  (cd "$bin" && wine ./halvex-demo.exe)
  code=$?
  set -e
else
  hx_start_display always
  hx_start_wine
  seconds=${1:-5}
  hx_say "running the demo on a private Xvfb for $seconds s"
  set +e
  (cd "$bin" && exec wine ./halvex-demo.exe) &
  demo=$!
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --name '^HALVEX Win32$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    hx_say "the demo's window did not appear"
  else
    sleep "$seconds"
    # The Quit button sits at (560, 440) in the frameless host window, 80 x 40.
    hx_say "pressing Quit"
    xdotool mousemove --window "$window" 600 460 click 1
  fi
  for _ in $(seq 1 100); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$demo" 2>/dev/null; then
    hx_say "the demo did not end; stopping it"
    kill "$demo" 2>/dev/null
  fi
  wait "$demo"
  code=$?
  set -e
fi
hx_say "the demo ended with exit code $code"
exit "$code"
