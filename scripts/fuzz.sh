#!/usr/bin/env bash
# A longer fuzzing run of every target: the native checks with more time each.
# Usage: scripts/fuzz.sh [seconds per target, default 600]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
HX_FUZZ_SEED=${HX_FUZZ_SEED:-0} HX_FUZZ_SECONDS=${1:-600} exec "$here/scripts/native-checks.sh"
