#!/usr/bin/env bash
# Runs one group of the desktop tests in a Wine prefix of their own (made once,
# kept in the build tree): its screen set to 144 DPI, and a virtual controller
# of SDL's played by a library preloaded into Wine's device host, so that it
# reaches the program through Wine's gamepad bus and its real XInput.
# Usage: run-in-prefix.sh TEST_PROGRAM GROUP HOST_TOOLS_DIR PREFIX
set -euo pipefail
program=$1 group=$2 tools=$3 prefix=$4

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
state=$(mktemp -d "${TMPDIR:-/tmp}/halvex-prefix.XXXXXX")
export HX_PAD_CONTROL=$state/control HX_PAD_RUMBLE=$state/rumble HX_PAD_APPLIED=$state/applied
export LD_PRELOAD=$tools/libvirtual_pad.so

cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT

# A server left by a run that died would keep the old environment.
wineserver -k </dev/null >/dev/null 2>&1 || true
mkdir -p "$prefix"
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
if [ ! -f "$prefix/.halvex-dpi" ]; then
  # Wine reads the screen's DPI from LogPixels once a process starts its
  # display driver; both the current and the older key are set.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
  touch "$prefix/.halvex-dpi"
fi
# No window manager on a private Xvfb: unmanaged windows, as in the main prefix.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

cd "$(dirname "$program")"
case $group in
  gamepad) filter='Gamepad*' ;;
  scale) filter='Scale*' ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
wine "$program" --gtest_filter="$filter" </dev/null
