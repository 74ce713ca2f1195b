#!/usr/bin/env bash
# Runs the README's first program for a few seconds on the current X display
# and checks what it drew: its picture in the middle of its window on the
# background colour. Usage: first-program.sh EMULATOR EXE
set -uo pipefail
emulator=$1 exe=$2
title='My first halvex program'

# 300 frames at its limit of 60 a second: long enough to look at it once.
"$emulator" "$exe" 300 </dev/null >first-program.out 2>&1 &
pid=$!
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
verdict=""
if [ -z "$window" ]; then
  verdict="its window \"$title\" did not appear"
else
  # Let it draw a few frames; the X window holds the frame Wine draws too,
  # so the points are taken relative to its centre.
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1; }
  centre=$(pixel $((WIDTH / 2)) $((HEIGHT / 2 + 10)))
  corner=$(pixel $((WIDTH / 2 - 250)) $((HEIGHT / 2 + 170)))
  echo "centre $centre, corner $corner"
  [ "${centre^^}" = "#FFA000" ] || verdict="the middle of the window is $centre, not the picture's #FFA000"
  [ "${corner^^}" = "#1E1E3C" ] || verdict="${verdict:+$verdict; }the background is $corner, not #1E1E3C"
fi
code=""
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  verdict="${verdict:+$verdict; }it did not end after its 300 frames"
fi
wait "$pid"
code=$?
cat first-program.out
[ "$code" -eq 0 ] || verdict="${verdict:+$verdict; }it ended with exit code $code"
[ -s first-program.out ] && verdict="${verdict:+$verdict; }it wrote to its output"
if [ -n "$verdict" ]; then
  echo "first program: $verdict"
  exit 1
fi
echo "first program ran, drew its picture and ended by itself"
