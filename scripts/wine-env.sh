# Sourced by the run scripts: a private Wine prefix, an X display and one
# persistent wineserver for a run, all stopped again by hx_cleanup.
# Needs $build_root (the build tree) set by the caller.

hx_started_pids=()

hx_say() { printf '[run] %s\n' "$*"; }

# hx_start_display [always]: use $DISPLAY when it works, unless "always" asks for a
# private server; a private Xvfb picks a free display number itself.
hx_start_display() {
  if [ "${1:-}" != always ] && [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
    hx_say "using display $DISPLAY"
    return 0
  fi
  local fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/halvex-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  hx_started_pids+=("$!")
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    hx_say "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$number"
  hx_private_display=1
  hx_say "started Xvfb on display $DISPLAY"
}

hx_start_wine() {
  # Wine names Unix files in the locale's character set: without a UTF-8 locale
  # (LANG unset, as under env -i) no file name outside ASCII can exist.
  if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
  fi
  # HX_WINEPREFIX gives a run its own prefix, and so its own server: the suite
  # runs the demo command that way beside its own, which it must not stop.
  export WINEPREFIX="${HX_WINEPREFIX:-$build_root/wineprefix}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    hx_say "creating the Wine prefix $WINEPREFIX"
    # A persistent server cannot start before its prefix folder exists, and one
    # started on a half-made prefix slowed later runs; so the prefix is made
    # first, under a passing server that is then stopped.
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # The persistent server first: one that a Wine process starts lives only as long
  # as its clients, and once the prefix's services end (as they may in mid-run),
  # every later process would start the server and the services again (~3 s).
  # With it, each process starts in ~50 ms.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # wineboot with no pipe attached: the services it starts inherit the standard
  # handles and would keep a pipe open for ever.
  wineboot -i </dev/null >/dev/null 2>&1 || true
  hx_wine_started=1
  # With no window manager to answer, Wine waits 2 s for every shown top-level
  # window it hides or destroys. A private Xvfb has none, so its windows are
  # left unmanaged; on a real desktop the manager keeps them (the prefix is shared).
  local managed=Y
  [ -n "${hx_private_display:-}" ] && managed=N
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f </dev/null >/dev/null 2>&1 || true
  hx_audio_capture
}

# --- audio: Wine's sound goes to files in the build tree, never to a speaker.
# Wine's driver is pinned to ALSA (it would pick PulseAudio whenever a server
# answers), and ALSA's whole configuration is ours: the default device is a
# file over a null sink, a new numbered file each time a stream opens it
# (cap_RATE_CHANNELS_FORMAT.raw, .raw.0001, ...). The tests read them there.
hx_audio_capture() {
  local dir=$build_root/audio
  mkdir -p "$dir/capture"
  cat >"$dir/alsa.conf" <<EOF
pcm.!default {
  type file
  slave { pcm { type null } }
  file "$dir/capture/cap_%r_%c_%f.raw"
  format "raw"
  truncate false
}
EOF
  export ALSA_CONFIG_PATH=$dir/alsa.conf
  export HX_AUDIO_CAPTURE_DIR=$dir/capture
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f </dev/null >/dev/null 2>&1 || true
}
# --- end of audio

hx_cleanup() {
  if [ -n "${hx_wine_started:-}" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    hx_wine_started=
  fi
  local pid
  for pid in "${hx_started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  hx_started_pids=()
}
