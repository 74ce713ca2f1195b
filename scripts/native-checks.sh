#!/usr/bin/env bash
# Builds the portable code natively with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/native, runs its unit tests, then runs
# each fuzz target over its seed corpus and kept regression inputs for a fixed
# time. Then the same for the image loader under MemorySanitizer, in
# build/native-msan, over the loader tests' fixtures, the seeds and the kept
# inputs, and fuzzed for a third of that time. Any crash, leak, sanitizer
# report or broken check fails the script.
# Usage: scripts/native-checks.sh          HX_FUZZ_SECONDS=10 for a quick run
set -euo pipefail
# Started with no environment (env -i), bash makes up a PATH but passes none on,
# and cmake then cannot find its own files.
printenv PATH >/dev/null || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=$here/build
native=$build_root/native
msan=$build_root/native-msan
seconds=${HX_FUZZ_SECONDS:-60}
msan_seconds=$((seconds / 3 > 5 ? seconds / 3 : 5))

"$here/scripts/deps.sh" "$build_root" >/dev/null

say() { printf '[native] %s\n' "$*"; }

say "configuring and building the sanitised native build in $native"
cmake -S "$here/tests/native" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALVEX_JPEG_NATIVE="$build_root/deps/native/jpeg" -DHALVEX_AUDIO_NATIVE="$build_root/deps/native" \
  -DHALVEX_FREETYPE_NATIVE="$build_root/deps/native/freetype" \
  -DHALVEX_FREETYPE_FUZZ="$build_root/deps/native/freetype-fuzz" >"$native-configure.log" 2>&1 ||
  { cat "$native-configure.log"; exit 1; }
cmake --build "$native" -j"$(nproc)" >"$native-build.log" 2>&1 || { tail -60 "$native-build.log"; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

say "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd "$native" && ./halvex-native-tests --gtest_brief=1) >"$native/unit.log" 2>&1 ||
  { tail -80 "$native/unit.log"; say "unit tests FAILED"; exit 1; }
tail -1 "$native/unit.log"
(cd "$native" && ./halvex-native-audio-tests --gtest_brief=1) >"$native/audio-unit.log" 2>&1 ||
  { tail -80 "$native/audio-unit.log"; say "audio unit tests FAILED"; exit 1; }
tail -1 "$native/audio-unit.log"

rm -rf "$native/corpus"
"$native/make-fuzz-seeds" "$native/corpus" >/dev/null
"$native/make-audio-seeds" "$native/corpus" >/dev/null
status=0
# The loaders' targets cap the declared picture size themselves, so the
# default memory limit holds; the kept inputs run under the same limits.
limits=(-timeout=10 -rss_limit_mb=2048)
# A fixed seed makes the short run explore the same inputs on every machine
# (a slower one explores a prefix of them), so it cannot turn red by luck;
# scripts/fuzz.sh sets HX_FUZZ_SEED=0 for fresh random runs.
seed=${HX_FUZZ_SEED:-1}
# fuzz_target BINARY TARGET SECONDS: the kept inputs of TARGET one by one, so
# that a regression names its file, then a timed run from the seeds.
fuzz_target() {
  local binary=$1 target=$2 time=$3 tree
  tree=$(dirname "$binary")
  local name=${binary##*/}
  local work=$tree/fuzzing/work/$name
  local artifacts=$tree/fuzzing/artifacts/$name
  local regressions=$here/tests/fuzz/regressions/$target
  local log=$tree/fuzzing/$name.log
  # A fresh working corpus, so that every run starts from the same inputs.
  rm -rf "$work"
  mkdir -p "$work" "$artifacts" "$regressions"
  say "fuzzing $name for ${time}s (seeds: $(ls "$native/corpus/$target" | wc -l), regressions: $(ls "$regressions" | wc -l))"
  local input
  for input in "$regressions"/*; do
    [ -f "$input" ] || continue
    "$binary" "${limits[@]}" "$input" >"$log" 2>&1 || { tail -40 "$log"; say "regression $input FAILED"; status=1; }
  done
  # Then the timed run; the working corpus grows in the build tree only.
  if "$binary" -max_total_time="$time" -seed="$seed" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$native/corpus/$target" "$regressions" \
    >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    say "$name: $runs runs, working corpus $(ls "$work" | wc -l) inputs, no finding"
  else
    grep -E 'ERROR|WARNING: MemorySanitizer|runtime error|check failed|SUMMARY|Test unit written' "$log" | head -20
    say "$name FAILED: the input is in $artifacts/"
    status=1
  fi
}

for binary in "$native"/fuzz-*; do
  [ -f "$binary" ] && [ -x "$binary" ] || continue
  fuzz_target "$binary" "${binary##*/fuzz-}" "$seconds"
done

# MemorySanitizer sees what AddressSanitizer cannot: decoded pixels made of
# uninitialised memory. scripts/deps.sh built libjpeg-turbo for it without SIMD.
say "configuring and building the MemorySanitizer harnesses in $msan"
cmake -S "$here/tests/native" -B "$msan" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHALVEX_NATIVE_MSAN=ON \
  -DHALVEX_JPEG_NATIVE="$build_root/deps/native/jpeg-msan" >"$msan-configure.log" 2>&1 || { cat "$msan-configure.log"; exit 1; }
cmake --build "$msan" -j"$(nproc)" >"$msan-build.log" 2>&1 || { tail -60 "$msan-build.log"; exit 1; }

export MSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=1
for target in load_memory load_stream; do
  binary=$msan/msan-$target
  # Every seed, the loader tests' fixtures among them, decoded once.
  log=$msan/$target-seeds.log
  if "$binary" -runs=0 "${limits[@]}" "$native/corpus/$target" >"$log" 2>&1; then
    say "msan-$target: $(ls "$native/corpus/$target" | wc -l) seeds and fixtures, no finding"
  else
    grep -E 'WARNING: MemorySanitizer|Running: |SUMMARY|#[0-9] ' "$log" | head -24
    say "msan-$target FAILED on a seed or fixture (log: $log)"
    status=1
  fi
  fuzz_target "$binary" "$target" "$msan_seconds"
done
[ "$status" -eq 0 ] && say "all native checks passed" || say "native checks FAILED"
exit "$status"
