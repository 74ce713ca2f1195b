#!/usr/bin/env bash
# Runs a test program with the default sound device writing into a FIFO that
# a reader of ours drains at the device's byte rate, as a sound card would.
# Usage: paced.sh READER_SOURCE WORK_DIR BYTE_RATE COMMAND...
set -u
source=$1 dir=$2 rate=$3
shift 3
rm -rf "$dir"
mkdir -p "$dir"
compiler=$(command -v cc || command -v gcc || command -v clang) || {
  echo "paced.sh: no C compiler for the reader (scripts/deps.sh installs clang)" >&2
  exit 1
}
reader=$dir/paced-reader
"$compiler" -O2 -o "$reader" "$source" || exit 1
mkfifo "$dir/fifo"
cat >"$dir/alsa.conf" <<EOF
pcm.!default {
  type file
  slave { pcm { type null } }
  file "$dir/fifo"
  format "raw"
}
EOF
"$reader" "$dir/fifo" "$dir/session" "$rate" </dev/null >/dev/null 2>&1 &
pid=$!
ALSA_CONFIG_PATH=$dir/alsa.conf HX_PACED_DIR=$dir "$@"
status=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
