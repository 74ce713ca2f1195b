#!/usr/bin/env bash
# Installs what is missing, builds the demo and runs it. With no X display the
# demo runs on a private Xvfb for a few seconds and is then ended by a real
# click on its "Quit" button. Usage: scripts/demo.sh [seconds, for the unattended run]
# The exit code is the demo's own; 3 when the script had to stop the demo.
set -euo pipefail
# Started with no environment (env -i), bash makes up a PATH but passes none on,
# and cmake then cannot find its own files.
printenv PATH >/dev/null || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
cd "$here"

"$here/scripts/deps.sh" --demo "$build_root"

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
  hx_say "the demo ended with exit code $code"
  exit "$code"
fi

# The helper asks Win32 where the button is; build it once with the same compiler.
finder=$build_root/quit-button.exe
if [ ! -x "$finder" ] || [ "$here/scripts/quit-button.cpp" -nt "$finder" ]; then
  x86_64-w64-mingw32-g++-posix -O2 -static -o "$finder" "$here/scripts/quit-button.cpp"
fi

hx_start_display always
hx_start_wine
seconds=${1:-5}
hx_say "running the demo on a private Xvfb for $seconds s"
set +e
(cd "$bin" && exec wine ./halvex-demo.exe) &
demo=$!
# "x y width height" of the button on the screen, or nothing; asked again
# each second until it shows or the demo has ended.
rect=""
for _ in $(seq 1 60); do
  kill -0 "$demo" 2>/dev/null || break
  rect=$(wine "$finder" 1 </dev/null 2>/dev/null | tr -d '\r')
  [ -n "$rect" ] && break
done
stopped=""
if [ -z "$rect" ]; then
  kill -0 "$demo" 2>/dev/null && hx_say "the demo's \"Quit\" button did not appear"
else
  sleep "$seconds"
  read -r x y width height <<<"$rect"
  cx=$((x + width / 2))
  cy=$((y + height / 2))
  hx_say "pressing Quit at ($cx, $cy) on the screen"
  xdotool mousemove "$cx" "$cy" click 1
fi
for _ in $(seq 1 200); do
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo" 2>/dev/null; then
  stopped=1
  kill "$demo" 2>/dev/null
fi
wait "$demo"
code=$?
set -e
if [ -n "$stopped" ]; then
  hx_say "FAILED: the demo did not end by itself; the script stopped it (its exit code would be $code)"
  exit 3
fi
hx_say "the demo ended with exit code $code"
exit "$code"
